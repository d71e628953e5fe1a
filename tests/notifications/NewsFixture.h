#pragma once

#include "LoopbackServer.h"

#include "notifications/PluginNotifications.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// A fresh home folder (and so a fresh maker folder) and a loopback news
// server for each test. The folder is named by the process too, since CTest
// runs each test in its own process, several at once.
class NewsFixture : public testing::Test
{
protected:
    // How long a test waits for a fetch that should end by itself.
    static constexpr int fetchWaitMs = 30000;

    void SetUp() override
    {
        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-news-test");
        home = temporaryHome->folder();
        ASSERT_TRUE (temporaryHome->wasCreated());

        // A proxy set for the machine must not see loopback requests.
        setenv ("no_proxy", "127.0.0.1", 1);

        server = std::make_unique<LoopbackServer>();
    }

    void TearDown() override
    {
        server.reset();
        temporaryHome.reset();
    }

    juce::File makerFolder() const { return home.getChildFile ("Documents/Brindlemax"); }
    juce::File cacheFile() const { return makerFolder().getChildFile ("Temp/News/Halcyra.bxn"); }
    juce::File globalSettingsFile() const { return makerFolder().getChildFile ("Settings/Brindlemax.bxs"); }

    // A connection time-out short enough that a test waiting for it to end a
    // stalled request does not wait out the product's own.
    static constexpr int shortConnectionTimeoutMs = 500;

    std::unique_ptr<verdel::PluginNotifications> makeWorker (int connectionTimeoutMs = verdel::PluginNotifications::connectionTimeoutMs) const
    {
        return std::make_unique<verdel::PluginNotifications> ("Halcyra", juce::String (server->newsBaseUrl()), connectionTimeoutMs);
    }

    static juce::String unreachableBaseUrl()
    {
        return "http://127.0.0.1:" + juce::String (LoopbackServer::closedPort()) + "/news/";
    }

    // The start-up check, then the whole fetch.
    static void checkAndWait (verdel::PluginNotifications& worker)
    {
        worker.checkForNotifications();
        ASSERT_TRUE (worker.waitForThreadToExit (fetchWaitMs));
    }

    void serve (const std::string& body, int status = 200) const
    {
        LoopbackServer::Reply reply;
        reply.status = status;
        reply.body = body;
        server->setReply (reply);
    }

    static void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (testsupport::writeBytes (file, bytes));
    }

    static std::string bytesOf (const juce::File& file) { return testsupport::bytesOf (file); }

    // A cache written `ageHours` ago (negative: in the future).
    void writeCache (const std::string& bytes, double ageHours) const
    {
        writeBytes (cacheFile(), bytes);
        const auto writtenMs = juce::Time::currentTimeMillis() - static_cast<juce::int64> (ageHours * 3600.0 * 1000.0);
        ASSERT_TRUE (cacheFile().setLastModificationTime (juce::Time (writtenMs)));
    }

    static std::string titles (const verdel::PluginNotifications& worker)
    {
        std::string joined;

        for (const auto& notification : worker.getNotifications())
            joined += notification.title.toStdString() + ";";

        return joined;
    }

    juce::File home;
    std::unique_ptr<testsupport::TemporaryHome> temporaryHome;
    std::unique_ptr<LoopbackServer> server;
};
