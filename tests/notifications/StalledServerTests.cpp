#include "NewsFixture.h"

#include <chrono>
#include <vector>

namespace
{
using Behaviour = LoopbackServer::Behaviour;

const std::string earlierCache = "<bxnews version=\"1.3.5\" kind=\"update\"/>\r\n";

class StalledServer : public NewsFixture
{
protected:
    void stallWith (Behaviour behaviour) const
    {
        LoopbackServer::Reply reply;
        reply.body = "<bxnews version=\"1.9\" kind=\"update\"/>" + std::string (4000, ' ');
        reply.behaviour = behaviour;
        server->setReply (reply);
    }
};

// The host destroys the processor, and with it the worker, on its message
// thread: that must not wait for the server.
TEST_F (StalledServer, AWorkerDestroyedMidRequestIsGoneWithinTheBound)
{
    for (const auto behaviour : {Behaviour::stallBeforeHeaders, Behaviour::stallInBody})
    {
        SCOPED_TRACE (behaviour == Behaviour::stallBeforeHeaders ? "before the headers" : "in the body");
        writeCache (earlierCache, 1.0);
        stallWith (behaviour);
        const auto requestsBefore = server->requests().size();

        auto worker = makeWorker();
        worker->checkForNotifications();
        ASSERT_TRUE (server->waitForRequests (requestsBefore + 1, fetchWaitMs));
        ASSERT_TRUE (worker->isThreadRunning());

        const auto start = std::chrono::steady_clock::now();
        worker.reset();
        const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

        // Past the bound the thread would have been killed; it must end by itself.
        EXPECT_LT (elapsedMs, verdel::PluginNotifications::stopTimeoutMs);
        EXPECT_EQ (bytesOf (cacheFile()), earlierCache);
    }
}

// With nobody destroying it, the connection time-out ends the request.
TEST_F (StalledServer, ASilentServerEndsTheRequestByItself)
{
    writeCache (earlierCache, 1.0);
    stallWith (Behaviour::stallBeforeHeaders);

    auto worker = makeWorker (shortConnectionTimeoutMs);
    worker->checkForNotifications();
    ASSERT_TRUE (server->waitForRequests (1, fetchWaitMs));

    EXPECT_TRUE (worker->waitForThreadToExit (fetchWaitMs));
    EXPECT_EQ (bytesOf (cacheFile()), earlierCache);
    EXPECT_EQ (worker->getNumNotifications(), 1);
}
// Destroying instances does not wait for their workers: with the server
// silent before its headers, every destructor has returned while the server
// still holds each request open, so none waited for a worker to hang up. A
// worker stalled in the body may still be reading what it was sent; it stops
// after that read and may hang up at once, so there only the outcome is
// checked. The abandoned workers end on their own once the server answers,
// and write no cache for the instances that are gone.
TEST_F (StalledServer, DestroyingReturnsWhileTheServerStillHoldsTheRequests)
{
    constexpr size_t instances = 8;

    for (const auto behaviour : {Behaviour::stallBeforeHeaders, Behaviour::stallInBody})
    {
        SCOPED_TRACE (behaviour == Behaviour::stallBeforeHeaders ? "before the headers" : "in the body");
        server = std::make_unique<LoopbackServer>();
        writeCache (earlierCache, 1.0);
        stallWith (behaviour);

        std::vector<std::unique_ptr<verdel::PluginNotifications>> workers;

        for (size_t i = 0; i < instances; ++i)
        {
            workers.push_back (makeWorker());
            workers.back()->checkForNotifications();
        }

        ASSERT_TRUE (server->waitForRequests (instances, fetchWaitMs));

        workers.clear();

        if (behaviour == Behaviour::stallBeforeHeaders)
        {
            EXPECT_EQ (server->openStalledConnections(), instances);
        }

        server->releaseStalled();
        EXPECT_TRUE (server->waitForStalledConnections (0, fetchWaitMs));
        EXPECT_EQ (bytesOf (cacheFile()), earlierCache);
    }
}
} // namespace
