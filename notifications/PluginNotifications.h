#pragma once

#include "core/maker/PluginSettings.h"
#include "notifications/VersionCompare.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace verdel
{
// The news worker of one processor instance: fetches the maker's news
// document once (only while the company-wide switch "BX-pn1" is on), keeps
// the last accepted reply in the news cache file shared by every instance,
// and parses it into at most one notification and a badge count of 0 or 1.
// The start-up check runs on the constructing thread; the message thread
// reads the list and the count through the getters.
//
// The fetch runs on a thread of its own that owns, with this object, all the
// state it uses. Destruction does not wait for it: it tells the thread to
// stop and hands it to a process-wide keeper, so the thread finishes or gives
// up by its time-outs without touching this object and without writing the
// cache. JUCE's shutdown (when the last instance goes or the library is
// unloaded) deletes the keeper, which then cancels every request still
// running and waits for each thread a bounded time, so no thread outlives the
// code it runs.
class PluginNotifications final
{
public:
    struct Notification
    {
        juce::String title;
        juce::String text;
        juce::String link;
        juce::String kind;
    };

    // The news document's root tag and the root attributes read from it.
    static constexpr char newsRootTag[] = "bxnews";
    static constexpr char versionAttribute[] = "version";
    static constexpr char kindAttribute[] = "kind";

    // A kind containing this word (exact case) raises the badge.
    static constexpr char badgeWord[] = "update";

    static constexpr char newVersionTitle[] = "New Version Available: v.";
    static constexpr char newVersionText[] = "Log in to your account to download the new version.";

    // Longer version texts are cut for the notice's title.
    static constexpr int maxShownVersionLength = 32;

    // A reply larger than this is a failed request.
    static constexpr int maxReplyBytes = 256 * 1024;

    // Bounds a silent server: curl gives up on a connection, or on a reply
    // slower than 100 bytes a second, after this long.
    static constexpr int connectionTimeoutMs = 10000;

    // How long a worker still running at JUCE's shutdown is waited for after
    // its request is cancelled. A cancelled request ends
    // within about a second; only a worker still running after this is
    // stopped by force.
    static constexpr int stopTimeoutMs = 5000;

    // The news endpoint is the build's; tests give their own base address
    // and may shorten the time-outs. The product name names the document and
    // the cache file.
    explicit PluginNotifications (const juce::String& productNameToUse);
    PluginNotifications (const juce::String& productNameToUse,
                         const juce::String& newsBaseUrlToUse,
                         int connectionTimeoutMsToUse = connectionTimeoutMs,
                         int stopTimeoutMsToUse = stopTimeoutMs);

    // Returns at once, whatever the worker is doing.
    ~PluginNotifications();

    // Constructing thread. Parses a cache at most 36 hours old at once and
    // starts the one fetch of this instance while the switch is on.
    void checkForNotifications();

    // Either thread: replaces the list with the cache's notice (if any).
    void parseNotificationsFile();

    // The worker thread: its name, whether it runs, and a bounded wait for
    // its end (true when it has ended or never started).
    const juce::String& getThreadName() const noexcept { return threadName; }
    bool isThreadRunning() const;
    bool waitForThreadToExit (int timeoutMs) const;

    static bool isNewerVersion (const juce::String& latest, const juce::String& current)
    {
        return verdel::isNewerVersion (latest, current);
    }

    // Message thread; each takes listLock.
    juce::Array<Notification> getNotifications() const;
    int getNumNotifications() const;
    int getNewCount() const;
    void resetNewCount();

private:
    // Everything the worker touches, shared by this object and the worker.
    struct State;
    class Worker;
    class Keeper;

    const juce::String threadName;
    std::shared_ptr<State> state;
    std::unique_ptr<Worker> worker;

    // One fetch per instance, however often the start-up check runs.
    bool hasStartedFetch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};
} // namespace verdel
