#pragma once

#include "core/PluginSettings.h"
#include "notifications/VersionCompare.h"

#include <juce_core/juce_core.h>

namespace verdel
{
// The news worker of one processor instance: fetches the maker's news
// document once (only while the company-wide switch "BX-pn1" is on), keeps
// the last accepted reply in the news cache file shared by every instance,
// and parses it into at most one notification and a badge count of 0 or 1.
// The start-up check runs on the constructing thread; the message thread
// reads the list and the count through the getters. Destruction cancels a
// request in flight and waits for the worker a bounded time.
class PluginNotifications final : public juce::Thread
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

    // How long the destructor waits for the worker after cancelling its
    // request. A cancelled request ends within about a second; only a worker
    // still running after this is stopped by force.
    static constexpr int stopTimeoutMs = 5000;

    // The news endpoint is the build's; tests give their own base address.
    // The product name names the document and the cache file.
    explicit PluginNotifications (const juce::String& productNameToUse);
    PluginNotifications (const juce::String& productNameToUse, const juce::String& newsBaseUrlToUse);
    ~PluginNotifications() override;

    // Constructing thread. Parses a cache at most 36 hours old at once and
    // starts the one fetch of this instance while the switch is on.
    void checkForNotifications();

    // Worker: fetch, cache, parse.
    void run() override;

    // Either thread: replaces the list with the cache's notice (if any).
    void parseNotificationsFile();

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
    // The reply body, or nothing when the request failed or was cancelled.
    bool fetchReply (juce::MemoryBlock& reply);
    void writeCache (const juce::MemoryBlock& reply);
    void cancelRequest();

    const juce::String productName;
    int newCount = 0;
    PluginSettings settings;
    juce::Array<Notification> notifications;
    mutable juce::CriticalSection listLock;

    const juce::String newsBaseUrl;

    // The stream the worker is waiting on, so the destructor can cancel it.
    juce::CriticalSection requestLock;
    juce::WebInputStream* activeRequest = nullptr;

    // One fetch per instance, however often the start-up check runs.
    bool hasStartedFetch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};
} // namespace verdel
