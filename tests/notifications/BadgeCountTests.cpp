/*
 * Checks what the news badge counts and when opening the popup clears it. The tests feed a worker
 * by writing its cache file and parsing that directly, without a fetch, then pass worker, badge
 * and popup to fillAndShowNotifications. The worker's raw count can outlive its list, so
 * shownNewsCount and the worker's own count are checked separately.
 */
#include "NewsFixture.h"

#include "notifications/NotificationWindow.h"
#include "notifications/NotificationsPopup.h"
#include "notifications/VerdelTopNotificationAmount.h"

namespace
{
// A worker whose cache first announced a newer version and then one that is
// not: the worker keeps its raised count over the emptied list.
class BadgeCount : public NewsFixture
{
protected:
    // Leaves the worker with an empty list and a count of 1. Version 99.0.0 counts as newer and
    // raises the count; 0.1 does not, and parsing it removes the notice without lowering the
    // count.
    void raiseThenEmpty (verdel::PluginNotifications& worker)
    {
        writeBytes (cacheFile(), "<bxnews version=\"99.0.0\" kind=\"update\"/>");
        worker.parseNotificationsFile();
        ASSERT_EQ (worker.getNumNotifications(), 1);
        ASSERT_EQ (worker.getNewCount(), 1);
        EXPECT_EQ (verdel::shownNewsCount (worker), 1);

        writeBytes (cacheFile(), "<bxnews version=\"0.1\" kind=\"update\"/>");
        worker.parseNotificationsFile();
        ASSERT_EQ (worker.getNumNotifications(), 0);
        ASSERT_EQ (worker.getNewCount(), 1);
    }

    verdel::NotificationWindow popup;
    verdel::VerdelTopNotificationAmount badge;
};

TEST_F (BadgeCount, AnEmptiedListShowsNoCount)
{
    auto worker = makeWorker();
    raiseThenEmpty (*worker);
    EXPECT_EQ (verdel::shownNewsCount (*worker), 0);
}

TEST_F (BadgeCount, OpeningWithTheSwitchOffClearsACountWithNothingBehindIt)
{
    struct Row
    {
        bool isEmptied;
        int badgeAfter, countAfter;
    };
    // With the switch off, a notice still in the list stays unread, so badge and count remain 1.
    // With the list emptied, both drop to 0.
    for (const auto row : {Row{true, 0, 0}, Row{false, 1, 1}})
    {
        SCOPED_TRACE (row.isEmptied ? "emptied list" : "list with the notice");
        auto worker = makeWorker();
        if (row.isEmptied)
            raiseThenEmpty (*worker);
        else
        {
            writeBytes (cacheFile(), "<bxnews version=\"99.0.0\" kind=\"update\"/>");
            worker->parseNotificationsFile();
        }

        // Set by hand in both rows, so a 0 afterwards can only come from opening the popup.
        badge.setAmount (1);
        verdel::fillAndShowNotifications (popup, badge, *worker, false);
        popup.animator.cancelAllAnimations (true);
        EXPECT_EQ (badge.getAmount(), row.badgeAfter);
        EXPECT_EQ (worker->getNewCount(), row.countAfter);
    }
}

TEST_F (BadgeCount, OpeningWithTheSwitchOnClearsBadgeAndCount)
{
    auto worker = makeWorker();
    writeBytes (cacheFile(), "<bxnews version=\"99.0.0\" kind=\"update\"/>");
    worker->parseNotificationsFile();
    badge.setAmount (verdel::shownNewsCount (*worker));
    ASSERT_EQ (badge.getAmount(), 1);

    verdel::fillAndShowNotifications (popup, badge, *worker, true);
    popup.animator.cancelAllAnimations (true);
    EXPECT_EQ (popup.list.entries.size(), 1);
    EXPECT_TRUE (popup.list.entries[0]->content.getText().startsWith ("New Version Available: v.99.0.0\n"));
    EXPECT_EQ (badge.getAmount(), 0);
    EXPECT_EQ (worker->getNewCount(), 0);
}
} // namespace
