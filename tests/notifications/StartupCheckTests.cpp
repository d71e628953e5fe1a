/*
 * Covers what a worker does when its check starts: it obeys the on/off setting, parses a fresh
 * enough cache at once, and then fetches on its own thread, once per instance. The tests tell the
 * two sources apart by giving the cache and the server different documents, or by using an address
 * that cannot be reached. Settings, cache and reply have to be in place before
 * checkForNotifications is called.
 */
#include "NewsFixture.h"

#include <cstdlib>

namespace
{
// Already ends in CR LF, so the worker's line-end conversion changes nothing and the cache can be
// compared with this text byte for byte.
const std::string newerDocument = "<bxnews version=\"1.4\" kind=\"update\"/>\r\n";
const std::string equalDocument = "<bxnews version=\"1.3.0\" kind=\"update\"/>\r\n";

class StartupCheck : public NewsFixture
{
protected:
    // Writes the whole global settings file with BX-pn1 as "1" or "0". Tests that never call this
    // show that notifications are on by default.
    void switchNotifications (bool isOn) const
    {
        writeBytes (globalSettingsFile(), std::string ("<BRINDLEMAX_GLOBAL_SETTINGS BX-pn1=\"") + (isOn ? "1" : "0") + "\"/>");
    }
};

TEST_F (StartupCheck, TheWorkerThreadIsNamedForTheMaker)
{
    auto worker = makeWorker();
    EXPECT_EQ (worker->getThreadName(), "BrindlemaxPN");
    EXPECT_FALSE (worker->isThreadRunning());
}

TEST_F (StartupCheck, SwitchedOffFetchesAndParsesNothing)
{
    switchNotifications (false);
    writeCache (newerDocument, 1.0);
    serve (newerDocument);

    {
        // The inner scope destroys the worker before the server's requests are counted, so it can
        // no longer add one after the check.
        auto worker = makeWorker();
        worker->checkForNotifications();

        EXPECT_FALSE (worker->isThreadRunning());
        EXPECT_EQ (worker->getNumNotifications(), 0);
        EXPECT_EQ (worker->getNewCount(), 0);
    }

    EXPECT_TRUE (server->requests().empty());
    EXPECT_EQ (bytesOf (cacheFile()), newerDocument);
}

TEST_F (StartupCheck, SwitchedOffCreatesNoCache)
{
    switchNotifications (false);
    auto worker = makeWorker();
    worker->checkForNotifications();

    EXPECT_FALSE (cacheFile().exists());
}

TEST_F (StartupCheck, SwitchedOnExplicitlyFetches)
{
    switchNotifications (true);
    serve (newerDocument);
    auto worker = makeWorker();
    checkAndWait (*worker);

    EXPECT_EQ (server->requests().size(), 1u);
    EXPECT_EQ (worker->getNumNotifications(), 1);
}

TEST_F (StartupCheck, OneRequestPerInstance)
{
    serve (newerDocument);

    auto first = makeWorker();
    checkAndWait (*first);
    checkAndWait (*first);
    EXPECT_EQ (server->requests().size(), 1u);

    // The second check parsed the fresh cache again.
    EXPECT_EQ (first->getNumNotifications(), 1);

    auto second = makeWorker();
    checkAndWait (*second);
    EXPECT_EQ (server->requests().size(), 2u);
}

// The fetch fails here, so the list is what the start-up check parsed.
struct AgeCase
{
    double ageHours;
    int expectedNotifications;
};

TEST_F (StartupCheck, ACacheAtMost36HoursOldIsShownAtOnce)
{
    // The ages sit on both sides of the 36-hour limit, 35.99 and 36.01, and reach 24 * 365 * 30 =
    // 262800 hours, about thirty years.
    const AgeCase cases[] = {
        {0.0, 1},
        {35.0, 1},
        {35.99, 1},
        {36.01, 0},
        {37.0, 0},
        {24.0 * 365.0 * 30.0, 0},
        {-5.0, 1}, // written in the future: fresh
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ageHours);
        writeCache (newerDocument, c.ageHours);

        verdel::PluginNotifications worker ("Halcyra", unreachableBaseUrl());
        checkAndWait (worker);

        EXPECT_EQ (worker.getNumNotifications(), c.expectedNotifications);
        // The list and the count share one expected number because the cached document is of kind
        // "update", so a listed notice is also counted.
        EXPECT_EQ (worker.getNewCount(), c.expectedNotifications);
        EXPECT_EQ (bytesOf (cacheFile()), newerDocument);
    }
}

TEST_F (StartupCheck, AFreshCacheIsFetchedAgainAndReplaced)
{
    // 35 hours is still fresh enough to show, yet the request must go out all the same: freshness
    // decides what is shown, not whether to fetch.
    writeCache (newerDocument, 35.0);
    serve (equalDocument);

    auto worker = makeWorker();
    checkAndWait (*worker);

    EXPECT_EQ (server->requests().size(), 1u);
    EXPECT_EQ (bytesOf (cacheFile()), equalDocument);
    // The difference is in milliseconds, so the limit is one hour. The old file was dated 35 hours
    // back, and only a newly written one can pass.
    EXPECT_LT (std::abs (juce::Time::getCurrentTime().toMilliseconds() - cacheFile().getLastModificationTime().toMilliseconds()), 3600 * 1000);
}

TEST_F (StartupCheck, TheCountOutlivesALaterListWithoutNews)
{
    writeCache (newerDocument, 1.0);
    serve (equalDocument);

    auto worker = makeWorker();
    worker->checkForNotifications();
    EXPECT_EQ (worker->getNewCount(), 1); // from the start-up parse, before any fetch can land
    ASSERT_TRUE (worker->waitForThreadToExit (fetchWaitMs));

    // The fetched document has an equal version and empties the list, but the count from the
    // start-up parse stays until resetNewCount is called.
    EXPECT_EQ (worker->getNumNotifications(), 0);
    EXPECT_EQ (worker->getNewCount(), 1);

    worker->resetNewCount();
    EXPECT_EQ (worker->getNewCount(), 0);
}

TEST_F (StartupCheck, LeavesNoTemporaryFileBehind)
{
    serve (newerDocument);
    auto worker = makeWorker();
    checkAndWait (*worker);

    // Lists files and folders directly inside the cache's folder, so anything left over from
    // writing the cache would make the size more than 1.
    const auto inNewsFolder = cacheFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (inNewsFolder.size(), 1);
    EXPECT_EQ (inNewsFolder[0], cacheFile());
}
} // namespace
