#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 at a port the system picks, run on its own
// thread for the length of one test. It answers each connection with the
// reply set for the request's path (or the default reply) and records every
// request. Every wait in it is bounded, and the destructor stops it promptly.
class LoopbackServer
{
public:
    enum class Behaviour
    {
        answer,             // status, headers and the whole body
        stallBeforeHeaders, // reads the request, then sends nothing until the client hangs up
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

    // A loopback port that nothing listens on.
    static int closedPort();

private:
    void serve();
    void handle (int connection);
    bool readRequest (int connection, Request& request);
    void stall (int connection) const;

    int listener = -1;
    int listenPort = 0;
    std::atomic<bool> isStopping{false};

    mutable std::mutex mutex;
    mutable std::condition_variable requestArrived;
    Reply defaultReply;
    std::map<std::string, Reply> repliesByPath;
    std::vector<Request> received;

    std::thread thread;
};
