#include "notifications/PluginNotifications.h"

#include "core/maker/Identity.h"
#include "core/maker/XmlFiles.h"
#include "notifications/OpenableLink.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace verdel
{
namespace
{
// A cache this young is shown at start-up, before the fetch.
constexpr double maxCacheAgeHours = 36.0;

constexpr int readChunkBytes = 2048;
constexpr int cacheWriteBufferBytes = 16384;

// Redirections curl follows before giving up.
constexpr int maxRedirections = 5;

bool isWebAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://");
}

// The version as the notice shows it: no control characters, bounded length.
juce::String shownVersion (const juce::String& version)
{
    juce::String shown;

    for (auto p = version.getCharPointer(); !p.isEmpty() && shown.length() < PluginNotifications::maxShownVersionLength; ++p)
        if (*p >= 0x20 && *p != 0x7f)
            shown += juce::String::charToString (*p);

    return shown;
}

double hoursSinceLastWrite (const juce::File& file)
{
    // An unreadable time is 0, which makes the cache very old.
    const auto lastWriteMs = file.getLastModificationTime().toMilliseconds();
    const auto nowMs = juce::Time::currentTimeMillis();
    return static_cast<double> (nowMs - lastWriteMs) * 0.001 / 3600.0;
}
} // namespace

// What the worker uses. The worker and the instance share it, so either may
// go first; once the instance has gone only the worker touches it.
struct PluginNotifications::State
{
    State (const juce::String& productNameToUse,
           const juce::String& newsBaseUrlToUse,
           int connectionTimeoutMsToUse,
           int stopTimeoutMsToUse)
        : productName (productNameToUse),
          settings (productNameToUse, identity::companyName),
          newsBaseUrl (newsBaseUrlToUse),
          connectionTimeoutMs (connectionTimeoutMsToUse),
          stopTimeoutMs (stopTimeoutMsToUse)
    {
    }

    // Worker: fetch, cache, parse, unless told to stop.
    void run (const juce::Thread& thread);

    // The reply body, or nothing when the request failed or was cancelled.
    bool fetchReply (const juce::Thread& thread, juce::MemoryBlock& reply);
    void writeCache (const juce::MemoryBlock& reply);
    void parseNotificationsFile();
    void cancelRequest();

    const juce::String productName;
    int newCount = 0;
    PluginSettings settings;
    juce::Array<Notification> notifications;
    juce::CriticalSection listLock;

    const juce::String newsBaseUrl;
    const int connectionTimeoutMs;
    const int stopTimeoutMs;

    // The stream the worker is waiting on, so a request can be cancelled.
    juce::CriticalSection requestLock;
    juce::WebInputStream* activeRequest = nullptr;
};

// The thread of one fetch. It holds its share of the state, so it can
// outlive the instance that started it.
class PluginNotifications::Worker final : public juce::Thread
{
public:
    Worker (const juce::String& name, std::shared_ptr<State> stateToUse)
        : juce::Thread (name), state (std::move (stateToUse))
    {
    }

    // A worker still running is stopped: its request cancelled, then a
    // bounded wait. One that has ended goes at once.
    ~Worker() override
    {
        stop();
        stopThread (state->stopTimeoutMs);
    }

    void stop()
    {
        signalThreadShouldExit();
        state->cancelRequest();
    }

    void run() override { state->run (*this); }

private:
    std::shared_ptr<State> state;
};

// Keeps the workers of destroyed instances until their threads end. JUCE
// deletes it at its shutdown, which its plug-in wrappers run when the last
// instance goes or the library is unloaded, while its code and everything the
// workers use are still there; it then stops every worker still running with
// the bounded wait of ~Worker.
class PluginNotifications::Keeper final : private juce::DeletedAtShutdown
{
public:
    static void adopt (std::unique_ptr<Worker> worker)
    {
        std::vector<std::unique_ptr<Worker>> ended;

        {
            const std::lock_guard<std::mutex> lock (keeperMutex());

            if (current == nullptr)
                current = new Keeper();

            auto& workers = current->workers;

            for (auto& kept : workers)
                if (!kept->isThreadRunning())
                    ended.push_back (std::move (kept));

            workers.erase (std::remove (workers.begin(), workers.end(), nullptr), workers.end());
            workers.push_back (std::move (worker));
        }

        // Their threads have ended, so this does not wait.
        ended.clear();
    }

    ~Keeper() override
    {
        std::vector<std::unique_ptr<Worker>> remaining;

        {
            const std::lock_guard<std::mutex> lock (keeperMutex());
            remaining.swap (workers);
            current = nullptr;
        }

        // All cancelled first, so they end together rather than one by one.
        for (auto& abandoned : remaining)
            abandoned->stop();

        remaining.clear();
    }

private:
    Keeper() = default;

    static std::mutex& keeperMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    static inline Keeper* current = nullptr;
    std::vector<std::unique_ptr<Worker>> workers;
};

PluginNotifications::PluginNotifications (const juce::String& productNameToUse)
    : PluginNotifications (productNameToUse, identity::newsUrl)
{
}

PluginNotifications::PluginNotifications (const juce::String& productNameToUse,
                                          const juce::String& newsBaseUrlToUse,
                                          int connectionTimeoutMsToUse,
                                          int stopTimeoutMsToUse)
    : threadName (juce::String (identity::companyName) + "PN"),
      state (std::make_shared<State> (productNameToUse, newsBaseUrlToUse, connectionTimeoutMsToUse, stopTimeoutMsToUse))
{
}

PluginNotifications::~PluginNotifications()
{
    if (worker == nullptr)
        return;

    // A worker that has not opened its request opens none; one reading stops
    // after its next read; one waiting on a silent server waits on, owning
    // what it uses, until the server or its time-out ends the request.
    worker->signalThreadShouldExit();

    if (worker->isThreadRunning())
        Keeper::adopt (std::move (worker));
}

bool PluginNotifications::isThreadRunning() const
{
    return worker != nullptr && worker->isThreadRunning();
}

bool PluginNotifications::waitForThreadToExit (int timeoutMs) const
{
    return worker == nullptr || worker->waitForThreadToExit (timeoutMs);
}

void PluginNotifications::checkForNotifications()
{
    {
        const juce::ScopedLock lock (state->listLock);
        state->notifications.clearQuick();
    }

    auto& settings = state->settings;
    settings.loadGlobalSettings();
    settings.loadProductSettings();

    if (!settings.getGlobalBool ("BX-pn1", true))
        return;

    const auto cache = settings.getNotificationsFile();

    if (!cache.existsAsFile())
        cache.create();
    else if (hoursSinceLastWrite (cache) <= maxCacheAgeHours)
        parseNotificationsFile();

    if (hasStartedFetch)
        return;

    hasStartedFetch = true;
    worker = std::make_unique<Worker> (threadName, state);
    worker->startThread();
}

void PluginNotifications::parseNotificationsFile()
{
    state->parseNotificationsFile();
}

void PluginNotifications::State::run (const juce::Thread& thread)
{
    juce::MemoryBlock reply;

    if (!fetchReply (thread, reply) || thread.threadShouldExit())
        return;

    // JUCE asserts on malformed UTF-8; such a reply is no news document.
    if (!juce::CharPointer_UTF8::isValidString (static_cast<const char*> (reply.getData()), static_cast<int> (reply.getSize())))
        return;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (reply.getData()), static_cast<int> (reply.getSize()));

    // Servers answer failures with pages that mention an error; such a reply
    // must not replace a good cache.
    if (text.containsIgnoreCase ("error"))
        return;

    writeCache (reply);
    parseNotificationsFile();
}

bool PluginNotifications::State::fetchReply (const juce::Thread& thread, juce::MemoryBlock& reply)
{
    const auto address = newsBaseUrl + productName + ".bxn";

    // curl would also read files and other schemes; news comes over the web.
    if (!isWebAddress (address) || thread.threadShouldExit())
        return false;

    // The address's query parameters, if any, go form-encoded in the body.
    juce::WebInputStream stream (juce::URL (address), true);
    stream.withConnectionTimeout (connectionTimeoutMs);
    stream.withNumRedirectsToFollow (maxRedirections);

    {
        const juce::ScopedLock lock (requestLock);

        if (thread.threadShouldExit())
            return false;

        activeRequest = &stream;
    }

    const auto forgetRequest = [this]
    {
        const juce::ScopedLock lock (requestLock);
        activeRequest = nullptr;
    };

    // Blocks until the headers arrive, the request fails or is cancelled.
    const bool isConnected = stream.connect (nullptr);

    if (!isConnected || thread.threadShouldExit() || stream.getStatusCode() != 200)
    {
        forgetRequest();
        return false;
    }

    // Small reads, so a cancelled or stopped worker ends after one of them.
    char chunk[readChunkBytes];
    bool isComplete = false;

    while (!thread.threadShouldExit())
    {
        const auto bytesRead = stream.read (chunk, readChunkBytes);

        if (bytesRead <= 0)
        {
            isComplete = !thread.threadShouldExit() && !stream.isError();
            break;
        }

        // The text ends at the first NUL.
        const auto* nul = static_cast<const char*> (std::memchr (chunk, 0, static_cast<size_t> (bytesRead)));
        const auto textBytes = nul != nullptr ? static_cast<size_t> (nul - chunk) : static_cast<size_t> (bytesRead);

        if (reply.getSize() + textBytes > static_cast<size_t> (maxReplyBytes))
            break;

        reply.append (chunk, textBytes);

        if (nul != nullptr)
        {
            isComplete = true;
            break;
        }
    }

    forgetRequest();

    if (!isComplete)
        return false;

    // A byte order mark is not part of the text.
    if (reply.getSize() >= 3 && juce::CharPointer_UTF8::isByteOrderMark (reply.getData()))
        reply.removeSection (0, 3);

    return true;
}

void PluginNotifications::State::writeCache (const juce::MemoryBlock& reply)
{
    const auto cache = settings.getNotificationsFile();
    juce::TemporaryFile temporary (cache, juce::TemporaryFile::useHiddenFile);
    juce::int64 bytesWritten = 0;

    {
        juce::FileOutputStream out (temporary.getFile(), cacheWriteBufferBytes);

        if (!out.openedOk())
            return;

        // Every LF not preceded by CR becomes CR LF; the reply holds no NUL.
        const auto* bytes = static_cast<const char*> (reply.getData());
        char previous = 0;

        for (size_t i = 0; i < reply.getSize(); ++i)
        {
            const auto c = bytes[i];

            if (c == '\n' && previous != '\r')
            {
                out.writeByte ('\r');
                ++bytesWritten;
            }

            out.writeByte (c);
            ++bytesWritten;
            previous = c;
        }

        out.flush();

        if (out.getStatus().failed())
            return;
    }

    // JUCE's stream reports a short write as success; compare the size.
    if (temporary.getFile().getSize() != bytesWritten)
        return;

    temporary.overwriteTargetFileWithTemporary();
}

void PluginNotifications::State::parseNotificationsFile()
{
    juce::Array<Notification> parsed;
    bool raisesBadge = false;

    const auto root = parseXmlFile (settings.getNotificationsFile());

    if (root != nullptr && root->getTagName().equalsIgnoreCase (newsRootTag))
    {
        // Only the root's attributes count; the rest of the document is ignored.
        const auto version = root->getStringAttribute (versionAttribute);
        const auto kind = root->getStringAttribute (kindAttribute);

        if (isNewerVersion (version, identity::versionString))
        {
            const auto accountPage = juce::String (identity::vendorUrl) + identity::accountPath;

            Notification notice;
            notice.title = newVersionTitle + shownVersion (version);
            notice.text = newVersionText;
            notice.link = isOpenableLink (accountPage) ? accountPage : juce::String();
            notice.kind = kind;
            parsed.add (notice);

            raisesBadge = kind.isNotEmpty() && kind.contains (badgeWord);
        }
    }

    const juce::ScopedLock lock (listLock);
    notifications.swapWith (parsed);

    if (raisesBadge)
        newCount = 1;
}

juce::Array<PluginNotifications::Notification> PluginNotifications::getNotifications() const
{
    const juce::ScopedLock lock (state->listLock);
    return state->notifications;
}

int PluginNotifications::getNumNotifications() const
{
    const juce::ScopedLock lock (state->listLock);
    return state->notifications.size();
}

int PluginNotifications::getNewCount() const
{
    const juce::ScopedLock lock (state->listLock);
    return state->newCount;
}

void PluginNotifications::resetNewCount()
{
    const juce::ScopedLock lock (state->listLock);
    state->newCount = 0;
}

void PluginNotifications::State::cancelRequest()
{
    const juce::ScopedLock lock (requestLock);

    if (activeRequest != nullptr)
        activeRequest->cancel();
}
} // namespace verdel
