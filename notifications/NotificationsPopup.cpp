/*
 * Fills the popup and keeps the badge and the news worker's count in step with what was shown. The
 * overload taking the worker copies its list once, passes that copy to the other overload and then
 * decides on the count from it.
 */
#include "notifications/NotificationsPopup.h"

#include "notifications/NotificationList.h"
#include "notifications/NotificationWindow.h"
#include "notifications/VerdelTopNotificationAmount.h"

namespace verdel
{
void fillAndShowNotifications (NotificationWindow& popup, VerdelTopNotificationAmount& badge,
                               const juce::Array<PluginNotifications::Notification>& notifications, bool isEnabled)
{
    popup.clearNotifications();

    if (!isEnabled)
    {
        // "#" is not an https address, so this row stays inert.
        popup.addNotification ("Notifications Disabled", "Please, enable the notifications to get news and updates.", "#",
                               NotificationList::faceIconWord);
        popup.updateAndShow();

        if (notifications.isEmpty())
            badge.setAmount (0);

        return;
    }

    for (const auto& n : notifications)
        popup.addNotification (n.title, n.text, n.link, n.kind);

    if (notifications.isEmpty())
        popup.addNotification ("No News Today", "Please, check back later to get news and updates.", "#", NotificationList::faceIconWord);

    popup.updateAndShow();
    badge.setAmount (0);
}

void fillAndShowNotifications (NotificationWindow& popup, VerdelTopNotificationAmount& badge, PluginNotifications& news, bool isEnabled)
{
    const auto notifications = news.getNotifications();
    fillAndShowNotifications (popup, badge, notifications, isEnabled);

    // The same condition under which the other overload clears the badge: with the switch off and
    // one notification waiting, both keep their value.
    if (isEnabled || notifications.isEmpty())
        news.resetNewCount();
}

int shownNewsCount (const PluginNotifications& news)
{
    // A count of 1 over an empty list gives 0.
    return news.getNumNotifications() > 0 ? news.getNewCount() : 0;
}
} // namespace verdel
