/*
 * Serves one HTTP request per connection and can hold back or cut short the reply. The serving
 * thread accepts connections and starts a handler thread for each, which reads the request, picks
 * the reply, records the request and then sends, stalls or closes as the reply's behaviour says.
 * Replies, recorded requests and the list of stalled sockets are shared with the test's thread
 * under one mutex. Stopping and releasing go through atomic flags that the polling loops look at
 * between short waits.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{
// Sets how late a loop can notice a stop or a release while its socket is quiet.
constexpr int pollMs = 20;

// A stalled reply gives up after this even if no one stops the server.
constexpr auto maxStall = std::chrono::seconds (60);

// A request must arrive whole within this.
constexpr auto maxRequestTime = std::chrono::seconds (10);

// A request that grows to this size is dropped without a reply.
constexpr size_t maxRequestBytes = 64 * 1024;

// Binds to port 0, which lets the system choose a free port, and reads the choice back into port.
// The socket is not listening yet, and the caller must close it.
int boundLoopbackSocket (int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);

    if (fd < 0)
        throw std::runtime_error ("socket failed");

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind failed");
    }

    socklen_t length = sizeof (address);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);
    return fd;
}

// A single send may take only part of the bytes, so it repeats from where the last one stopped.
// MSG_NOSIGNAL turns a client's hang-up into a false result instead of a signal that would end the
// test process.
bool sendAll (int connection, const std::string& bytes)
{
    size_t sent = 0;

    while (sent < bytes.size())
    {
        const auto n = ::send (connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        sent += static_cast<size_t> (n);
    }

    return true;
}

std::string reasonFor (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Header names ignore case, so the search runs on a lowered copy. The leading line break keeps it
// from matching inside another header's name, and 17 is the length of the search text. No such
// header means a length of 0.
size_t contentLengthOf (const std::string& headers)
{
    std::string lower (headers);

    for (auto& c : lower)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));

    const auto at = lower.find ("\r\ncontent-length:");

    if (at == std::string::npos)
        return 0;

    return static_cast<size_t> (std::strtoul (lower.c_str() + at + 17, nullptr, 10));
}
} // namespace

LoopbackServer::LoopbackServer()
{
    listener = boundLoopbackSocket (listenPort);

    if (::listen (listener, 8) != 0)
    {
        ::close (listener);
        throw std::runtime_error ("listen failed");
    }

    // Started last, because serve() reads the listener at once.
    thread = std::thread ([this]
                          { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    isStopping = true;
    // Joined before the handlers, since the serving thread is what adds to them; after this the
    // list can no longer grow.
    thread.join();

    for (auto& handler : handlers)
        handler.join();

    ::close (listener);
}

void LoopbackServer::setReply (const Reply& reply)
{
    const std::lock_guard<std::mutex> lock (mutex);
    defaultReply = reply;
}

// The key is compared with the whole request target, so a query string must be part of it.
void LoopbackServer::setReplyFor (const std::string& path, const Reply& reply)
{
    const std::lock_guard<std::mutex> lock (mutex);
    repliesByPath[path] = reply;
}

std::string LoopbackServer::newsBaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string (listenPort) + "/news/";
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

// Counts requests since the server was made, not since the last call.
bool LoopbackServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return requestArrived.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&]
                                    { return received.size() >= count; });
}

// The port was free a moment ago and its socket is closed again, so a connection to it should be
// refused.
int LoopbackServer::closedPort()
{
    int port = 0;
    ::close (boundLoopbackSocket (port));
    return port;
}

void LoopbackServer::serve()
{
    while (!isStopping)
    {
        pollfd waiting{listener, POLLIN, 0};

        // Waiting here with a time limit, not in accept, lets the loop see isStopping when no
        // client comes.
        if (::poll (&waiting, 1, pollMs) <= 0)
            continue;

        const int connection = ::accept (listener, nullptr, nullptr);

        if (connection < 0)
            continue;

        // A handler that has finished stays in the list until the destructor joins it.
        handlers.emplace_back ([this, connection]
                               {
            handle (connection);
            ::close (connection); });
    }
}

void LoopbackServer::handle (int connection)
{
    Request request;

    if (!readRequest (connection, request))
        return;

    Reply reply;

    {
        // Choosing the reply and recording the request under one lock means that a test which sees
        // the request also sees its stall.
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = repliesByPath.find (request.path);
        reply = found != repliesByPath.end() ? found->second : defaultReply;
        received.push_back (request);

        // Counted as stalled from the moment its request is seen.
        if (reply.behaviour == Behaviour::stallBeforeHeaders || reply.behaviour == Behaviour::stallInBody)
            stalled.push_back (connection);
    }

    requestArrived.notify_all();

    // The length given is that of the whole body even when only half is sent, so the client can
    // tell that the rest is missing.
    const std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status) + "\r\n" + "Content-Type: text/xml\r\n" + "Content-Length: " + std::to_string (reply.body.size()) + "\r\n" + "Connection: close\r\n" + reply.extraHeaders + "\r\n";

    if (reply.behaviour == Behaviour::stallBeforeHeaders)
    {
        if (stall (connection))
            sendAll (connection, head + reply.body);

        return;
    }

    if (reply.behaviour == Behaviour::answer)
    {
        sendAll (connection, head + reply.body);
        return;
    }

    // A body of 5 bytes goes out as 2 now and, if released, 3 later.
    sendAll (connection, head + reply.body.substr (0, reply.body.size() / 2));

    if (reply.behaviour == Behaviour::stallInBody && stall (connection))
        sendAll (connection, reply.body.substr (reply.body.size() / 2));
}

// Checks what has arrived before waiting for more, since a request may come in pieces. Returns
// false on a hang-up, a stop, the deadline or the size limit.
bool LoopbackServer::readRequest (int connection, Request& request)
{
    const auto deadline = std::chrono::steady_clock::now() + maxRequestTime;
    std::string bytes;
    size_t headerEnd = std::string::npos;

    while (!isStopping && std::chrono::steady_clock::now() < deadline && bytes.size() < maxRequestBytes)
    {
        if (headerEnd == std::string::npos)
            headerEnd = bytes.find ("\r\n\r\n");

        // With the blank line at 100 and a Content-Length of 20, the request is whole at 124
        // bytes; the 4 covers the blank line's own marker.
        if (headerEnd != std::string::npos && bytes.size() >= headerEnd + 4 + contentLengthOf (bytes.substr (0, headerEnd + 2)))
        {
            const auto requestLineEnd = bytes.find ("\r\n");
            const auto requestLine = bytes.substr (0, requestLineEnd);
            const auto firstSpace = requestLine.find (' ');
            const auto secondSpace = requestLine.find (' ', firstSpace + 1);

            request.method = requestLine.substr (0, firstSpace);
            // In "GET /news/a HTTP/1.1" the spaces stand at 3 and 11, so the path is the 7
            // characters from 4.
            request.path = requestLine.substr (firstSpace + 1, secondSpace - firstSpace - 1);
            request.headers = bytes.substr (requestLineEnd + 2, headerEnd - requestLineEnd);
            request.body = bytes.substr (headerEnd + 4);
            return true;
        }

        pollfd waiting{connection, POLLIN, 0};

        if (::poll (&waiting, 1, pollMs) <= 0)
            continue;

        char chunk[4096];
        const auto n = ::recv (connection, chunk, sizeof (chunk), 0);

        if (n <= 0)
            return false;

        bytes.append (chunk, static_cast<size_t> (n));
    }

    return false;
}

// The connection must already be in the stalled list, as handle() puts it there before calling.
bool LoopbackServer::stall (int connection)
{
    const auto deadline = std::chrono::steady_clock::now() + maxStall;
    bool released = false;

    // Until the client hangs up, the test releases it, the server is stopped,
    // or the time is up.
    while (!isStopping && std::chrono::steady_clock::now() < deadline)
    {
        if (isReleased)
        {
            released = true;
            break;
        }

        pollfd waiting{connection, POLLIN, 0};

        if (::poll (&waiting, 1, pollMs) <= 0)
            continue;

        char ignored[256];

        if (::recv (connection, ignored, sizeof (ignored), 0) <= 0)
            break;
    }

    {
        // Taken off the list before the handler closes the socket, so openStalledConnections never
        // peeks at a descriptor that is closed or reused.
        const std::lock_guard<std::mutex> lock (mutex);
        stalled.erase (std::find (stalled.begin(), stalled.end(), connection));
    }

    stallEnded.notify_all();
    return released;
}

size_t LoopbackServer::openStalledConnections() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    size_t open = 0;

    // A hang-up shows as end of stream to a peek that does not wait.
    for (const auto connection : stalled)
    {
        char next = 0;

        // Only 0 means the client has closed. Waiting data, or the error for nothing to read yet,
        // counts as open.
        if (::recv (connection, &next, 1, MSG_PEEK | MSG_DONTWAIT) != 0)
            ++open;
    }

    return open;
}

void LoopbackServer::releaseStalled()
{
    isReleased = true;
}

bool LoopbackServer::waitForStalledConnections (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return stallEnded.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&]
                                { return stalled.size() <= count; });
}
