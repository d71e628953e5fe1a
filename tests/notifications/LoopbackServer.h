#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 at a port the system picks, run on its own
// threads (one per connection) for the length of one test. It answers each
// connection with the reply set for the request's path (or the default reply)
// and records every request. Every wait in it is bounded, and the destructor
// stops it promptly.
class LoopbackServer
{
public:
    enum class Behaviour
    {
        answer,             // status, headers and the whole body
        stallBeforeHeaders, // reads the request, then sends nothing until the client hangs up or the test releases it
        stallInBody,        // sends the headers and half the body, then the same
        closeInBody         // sends the headers and half the body, then closes
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        std::string extraHeaders; // each line ending in "\r\n"
        Behaviour behaviour = Behaviour::answer;
    };

    struct Request
    {
        std::string method;
        std::string path;
        std::string headers;
        std::string body;
    };

    LoopbackServer();
    ~LoopbackServer();

    void setReply (const Reply& reply);
    void setReplyFor (const std::string& path, const Reply& reply);

    // "http://127.0.0.1:<port>/news/": the worker appends the document name.
    std::string newsBaseUrl() const;
    int port() const { return listenPort; }

    std::vector<Request> requests() const;
    bool waitForRequests (size_t count, int timeoutMs) const;

    // Stalled connections whose client has not hung up (the server looks at
    // each connection itself, so a client's hang-up counts at once).
    size_t openStalledConnections() const;

    // Every stalled connection, and any that stalls later, sends the rest of
    // its reply and closes.
    void releaseStalled();

    // Waits until no more than `count` connections are stalled.
    bool waitForStalledConnections (size_t count, int timeoutMs) const;

    // A loopback port that nothing listens on.
    static int closedPort();

private:
    void serve();
    void handle (int connection);
    bool readRequest (int connection, Request& request);
    // True when the connection was released rather than hung up or stopped.
    bool stall (int connection);

    int listener = -1;
    int listenPort = 0;
    std::atomic<bool> isStopping{false};

    mutable std::mutex mutex;
    mutable std::condition_variable requestArrived;
    Reply defaultReply;
    std::map<std::string, Reply> repliesByPath;
    std::vector<Request> received;
    std::vector<int> stalled;
    mutable std::condition_variable stallEnded;
    std::atomic<bool> isReleased{false};

    std::thread thread;
    std::vector<std::thread> handlers; // touched by the serving thread only
};
