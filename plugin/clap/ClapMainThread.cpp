#include "plugin/clap/ClapPlugin.h"

// What the instance does on the host's main thread between the host's own
// calls: it runs JUCE's queued messages and timers, and passes on what the
// processor reported (parameter changes from its editor, changed texts or
// latency) as the ABI asks.
namespace juce
{
// Runs what is ready in JUCE's Linux message queue; JUCE's own plug-in
// wrappers declare it the same way where they drive the loop from the host.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace clapabi;

// Bounds one dispatch so a message that posts itself cannot hold the host.
constexpr int maxDispatchRounds = 64;

void dispatchJuceMessages()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || !messageManager->isThisTheMessageThread())
        return;

    for (int round = 0; round < maxDispatchRounds && juce::dispatchNextMessageOnSystemQueue (true); ++round)
    {
    }
}
} // namespace

void ClapPlugin::onMainThread()
{
    if (!isReadyOnMainThread())
        return;

    dispatchJuceMessages();
    tellHostNow();
}

void ClapPlugin::onTimer (clap_id id)
{
    if (!isReadyOnMainThread() || id == CLAP_INVALID_ID || id != timerId)
        return;

    dispatchJuceMessages();
    tellHostNow();
}

// Any thread: what the processor reported reaches the host from the main
// thread, in on_main_thread.
void ClapPlugin::tellHostLater (uint32_t rescanFlags, bool stateDirty, bool latencyChanged)
{
    if (rescanFlags != 0)
        pendingRescan.fetch_or (rescanFlags);

    if (stateDirty)
        pendingDirty.store (true);

    if (latencyChanged)
        pendingLatency.store (true);

    if (initialised.load() && host.request_callback != nullptr)
        host.request_callback (&host);
}

// Main thread.
void ClapPlugin::tellHostNow()
{
    if (const auto rescan = pendingRescan.exchange (0); rescan != 0 && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, rescan);

    if (pendingDirty.exchange (false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty (&host);

    if (pendingLatency.exchange (false))
    {
        // The latency may only change while the plug-in is inactive.
        if (active.load())
        {
            if (host.request_restart != nullptr)
                host.request_restart (&host);
        }
        else if (hostLatency != nullptr && hostLatency->changed != nullptr)
        {
            hostLatency->changed (&host);
        }
    }
}

void ClapPlugin::requestFlushIfIdle() const
{
    // While processing, the next process call sends the change.
    if (initialised.load() && !processing.load() && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    pendingChanges.mark (parameterIndex, ClapPendingChanges::valueChanged, newValue);
    requestFlushIfIdle();
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    pendingChanges.mark (parameterIndex, ClapPendingChanges::gestureBegin);
    requestFlushIfIdle();
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    pendingChanges.mark (parameterIndex, ClapPendingChanges::gestureEnd);
    requestFlushIfIdle();
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    uint32_t rescan = 0;

    if (details.parameterInfoChanged)
        rescan |= CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_VALUES;

    if (details.programChanged)
        rescan |= CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_VALUES;

    tellHostLater (rescan, details.nonParameterStateChanged, details.latencyChanged);
}
