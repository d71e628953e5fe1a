/*
 * Runs one CLAP plug-in instance on top of a JUCE processor. The host's C callbacks arrive in
 * small free functions, which pass through callPlugin to a method of the instance. create builds
 * it, init fetches the host's extensions and registers the timer, activate and startProcessing
 * open the way for process, and destroy ends it by deleting it. The atomics initialised, active
 * and processing record how far it has come, and the methods check them before acting. Host
 * parameter events go into the processor during process, while the processor's own changes collect
 * in pendingChanges and leave as output events.
 */
#include "plugin/clap/ClapPlugin.h"

#include "core/HalcyraProcessor.h"
#include "plugin/clap/ClapCalls.h"
#include "plugin/clap/ClapGui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace clapabi;

// Longest block handed to processBlock. Longer host blocks are processed in
// pieces, so a huge announced maximum costs no huge buffer.
constexpr uint32_t maxBlockLimit = 32768;

// How often JUCE's queued messages and timers run on the main thread.
constexpr uint32_t messageTimerMs = 20;

// The host's main thread calls every instance, so it becomes JUCE's message
// thread (created there by the first instance's JUCE initialisation).
void attachMessageThread()
{
    // Null means no message manager exists yet, so there is nothing to take over.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (!messageManager->isThisTheMessageThread())
            messageManager->setCurrentThreadAsMessageThread();
}

std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    // This comes before the processor is built, so that its constructor already finds the calling
    // thread to be JUCE's message thread.
    attachMessageThread();
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

// The pointers are borrowed from the processor and keep its order, so one index serves params,
// paramIds and the slots of pendingChanges alike.
std::vector<juce::AudioProcessorParameter*> parametersOf (const juce::AudioProcessor* processor)
{
    if (processor == nullptr)
        return {};

    const auto& all = processor->getParameters();
    return {all.begin(), all.end()};
}

// JUCE's string hash of the index in decimal, as the plug-in's other formats
// name their parameters.
std::vector<clap_id> idsFor (size_t count)
{
    std::vector<clap_id> ids;

    // The text "0" hashes to 48 and "10" to 49 * 31 + 48 = 1567. An id depends on the position
    // alone, so moving a parameter in the processor's list gives it another id.
    for (size_t i = 0; i < count; ++i)
        ids.push_back (static_cast<clap_id> (juce::String (static_cast<int> (i)).hashCode()));

    return ids;
}

// Takes a copy because sorting the caller's list would break its match between index and id.
// Sorting brings equal ids together: 48, 49, 48 becomes 48, 48, 49 and is refused. CLAP_INVALID_ID
// is refused too, since it cannot name a parameter.
bool areUnique (std::vector<clap_id> ids)
{
    std::sort (ids.begin(), ids.end());
    return std::adjacent_find (ids.begin(), ids.end()) == ids.end() && std::find (ids.begin(), ids.end(), CLAP_INVALID_ID) == ids.end();
}

juce::AudioChannelSet channelSetFor (int channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// The candidates in the order the host lists them; their ids stay the same
// whichever the processor accepts.
constexpr std::array<ClapPlugin::PortConfig, 4> candidateConfigs{{
    {0, "Stereo", 2, 2},
    {1, "Mono", 1, 1},
    {2, "Mono to Stereo", 1, 2},
    {3, "Stereo to Mono", 2, 1},
}};

std::vector<ClapPlugin::PortConfig> configsAcceptedBy (const juce::AudioProcessor* processor)
{
    std::vector<ClapPlugin::PortConfig> accepted;

    // Only a processor with exactly one input bus and one output bus qualifies. For others the
    // list stays empty, and create then gives up the instance.
    if (processor == nullptr || processor->getBusCount (true) != 1 || processor->getBusCount (false) != 1)
        return accepted;

    for (const auto& config : candidateConfigs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSetFor (config.inputs));
        layout.outputBuses.add (channelSetFor (config.outputs));

        // This only asks whether the layout would do; the processor's current layout stays as it
        // is.
        if (processor->checkBusesLayoutSupported (layout))
            accepted.push_back (config);
    }

    return accepted;
}

bool hasChannels (const clap_audio_buffer& buffer, int channels) noexcept
{
    // The count must match exactly. A buffer that carries only 64-bit data has no data32 and is
    // refused here.
    if (buffer.data32 == nullptr || buffer.channel_count != static_cast<uint32_t> (channels))
        return false;

    for (int c = 0; c < channels; ++c)
        if (buffer.data32[c] == nullptr)
            return false;

    return true;
}

//==============================================================================
bool pluginInit (const clap_plugin* p)
{
    return callPlugin (p, false, [] (ClapPlugin& c)
                       { return c.init(); });
}

void pluginDestroy (const clap_plugin* p)
{
    // destroy may delete the instance, and the clap_plugin struct is a member of it, so neither c
    // nor p may be used after this call.
    callPlugin (p, [] (ClapPlugin& c)
                { c.destroy(); });
}

bool pluginActivate (const clap_plugin* p, double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.activate (sampleRate, minFrames, maxFrames); });
}

void pluginDeactivate (const clap_plugin* p)
{
    callPlugin (p, [] (ClapPlugin& c)
                { c.deactivate(); });
}

bool pluginStartProcessing (const clap_plugin* p)
{
    return callPlugin (p, false, [] (ClapPlugin& c)
                       { return c.startProcessing(); });
}

void pluginStopProcessing (const clap_plugin* p)
{
    callPlugin (p, [] (ClapPlugin& c)
                { c.stopProcessing(); });
}

void pluginReset (const clap_plugin* p)
{
    callPlugin (p, [] (ClapPlugin& c)
                { c.reset(); });
}

clap_process_status pluginProcess (const clap_plugin* p, const clap_process* data)
{
    return callPlugin (p, clap_process_status{CLAP_PROCESS_ERROR}, [data] (ClapPlugin& c)
                       { return c.process (data); });
}

const void* pluginGetExtension (const clap_plugin* p, const char* id)
{
    return callPlugin (p, static_cast<const void*> (nullptr), [id] (ClapPlugin& c)
                       { return c.getExtension (id); });
}

void pluginOnMainThread (const clap_plugin* p)
{
    callPlugin (p, [] (ClapPlugin& c)
                { c.onMainThread(); });
}
} // namespace

//==============================================================================
ClapPlugin* ClapPlugin::create (const clap_host& hostToUse, const clap_plugin_descriptor& descriptor) noexcept
{
    // create is noexcept, so an exception leaving it would end the host process. One thrown while
    // the instance is being built becomes a null result instead.
    try
    {
        auto* instance = new ClapPlugin (hostToUse, descriptor);

        if (instance->processor != nullptr && !instance->portConfigs.empty() && areUnique (instance->paramIds))
            return instance;

        delete instance;
    }
    catch (...)
    {
    }

    return nullptr;
}

// Members are initialised in the order the class declares them, whatever the order here. processor
// has to be declared before params and portConfigs, and params before paramIds and pendingChanges.
ClapPlugin::ClapPlugin (const clap_host& hostToUse, const clap_plugin_descriptor& descriptor)
    : host (hostToUse),
      processor (makeProcessor()),
      params (parametersOf (processor.get())),
      paramIds (idsFor (params.size())),
      portConfigs (configsAcceptedBy (processor.get())),
      pendingChanges (static_cast<int> (params.size()))
{
    plugin.desc = &descriptor;
    // Together with the address of plugin this is how fromClap finds the instance again, so the
    // object must stay where it was allocated.
    plugin.plugin_data = this;
    plugin.init = pluginInit;
    plugin.destroy = pluginDestroy;
    plugin.activate = pluginActivate;
    plugin.deactivate = pluginDeactivate;
    plugin.start_processing = pluginStartProcessing;
    plugin.stop_processing = pluginStopProcessing;
    plugin.reset = pluginReset;
    plugin.process = pluginProcess;
    plugin.get_extension = pluginGetExtension;
    plugin.on_main_thread = pluginOnMainThread;

    // Added last, when pendingChanges exists to take what the listener callbacks mark.
    if (processor != nullptr)
        processor->addListener (this);
}

ClapPlugin::~ClapPlugin()
{
    // Removed first, so that the processor cannot call back into an instance that is being torn
    // down.
    if (processor != nullptr)
        processor->removeListener (this);

    // Through the processor's virtual destructor, while JUCE is still up.
    processor.reset();
}

ClapPlugin* ClapPlugin::fromClap (const clap_plugin* clapPlugin) noexcept
{
    if (clapPlugin == nullptr)
        return nullptr;

    auto* instance = static_cast<ClapPlugin*> (clapPlugin->plugin_data);
    // The handle must be this instance's own plugin member. A copy of the struct carries the same
    // plugin_data but has another address, and gives null.
    return instance != nullptr && &instance->plugin == clapPlugin ? instance : nullptr;
}

template <typename Extension>
const Extension* ClapPlugin::hostExtension (const char* id) const
{
    // The cast is unchecked, so Extension has to be the struct that belongs to id. Null means the
    // host does not offer it, which callers must test for, along with each function pointer
    // inside.
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

bool ClapPlugin::isMainThread() const noexcept
{
    if (hostThreadCheck != nullptr && hostThreadCheck->is_main_thread != nullptr)
        return hostThreadCheck->is_main_thread (&host);

    // The ABI keeps the main thread the same for the instance's whole life.
    return std::this_thread::get_id() == creationThread;
}

bool ClapPlugin::isAudioThread() const noexcept
{
    if (hostThreadCheck != nullptr && hostThreadCheck->is_audio_thread != nullptr)
        return hostThreadCheck->is_audio_thread (&host);

    // The audio thread is symbolic; without the host's word any thread may be it.
    return true;
}

bool ClapPlugin::isReadyOnMainThread() const noexcept
{
    // The acquire pairs with the release store at the end of init: whoever reads true also sees
    // the host extensions, timerId and gui set before it. The flag is tested first for that
    // reason.
    return initialised.load (std::memory_order_acquire) && isMainThread();
}

ClapGui* ClapPlugin::guiOnMainThread() const noexcept
{
    return isReadyOnMainThread() ? gui.get() : nullptr;
}

int ClapPlugin::indexOfParam (clap_id paramId) const noexcept
{
    // A plain search without locks or allocation, as it runs on the audio thread for parameter
    // events. create has made sure the ids are unique, so the first match is the only one.
    for (size_t i = 0; i < paramIds.size(); ++i)
        if (paramIds[i] == paramId)
            return static_cast<int> (i);

    return -1;
}

juce::AudioProcessorParameter* ClapPlugin::paramFor (clap_id paramId) const noexcept
{
    const auto index = indexOfParam (paramId);
    return index >= 0 ? params[static_cast<size_t> (index)] : nullptr;
}

//==============================================================================
bool ClapPlugin::init()
{
    if (initialised.load())
        return false;

    // Fetched before the others because isMainThread uses it on the very next check.
    hostThreadCheck = hostExtension<clap_host_thread_check> (CLAP_EXT_THREAD_CHECK);

    if (!isMainThread())
        return false;

    hostParams = hostExtension<clap_host_params> (CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state> (CLAP_EXT_STATE);
    hostLatency = hostExtension<clap_host_latency> (CLAP_EXT_LATENCY);
    hostTimers = hostExtension<clap_host_timer_support> (CLAP_EXT_TIMER_SUPPORT);

    // Both functions are required, since destroy must be able to cancel what is registered here.
    if (hostTimers != nullptr && hostTimers->register_timer != nullptr && hostTimers->unregister_timer != nullptr)
    {
        clap_id id = CLAP_INVALID_ID;

        // timerId is set only on success. Elsewhere CLAP_INVALID_ID in it stands for no timer,
        // which is also what the editor's holder is told below.
        if (hostTimers->register_timer (&host, messageTimerMs, &id))
            timerId = id;
    }

    gui = std::make_unique<ClapGui> (host, *processor, timerId != CLAP_INVALID_ID);

    // Stored last: from here on the main thread calls are let through and tellHostLater may ask
    // the host for a callback.
    initialised.store (true, std::memory_order_release);
    return true;
}

void ClapPlugin::destroy()
{
    // Deleting JUCE objects off the main thread is not safe; such a call is ignored.
    if (!isMainThread())
        return;

    // The editor goes before the processor it shows.
    gui.reset();

    if (active.load())
        deactivate();

    // The timer is cancelled while the instance still exists, so the host has no reason to call
    // on_timer for a deleted one. init has already checked that unregister_timer is there.
    if (timerId != CLAP_INVALID_ID && hostTimers != nullptr)
        hostTimers->unregister_timer (&host, timerId);

    // No member may be touched after this line.
    delete this;
}

bool ClapPlugin::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    if (!isReadyOnMainThread() || active.load())
        return false;

    // The upper limit keeps the frame count within a signed 32-bit integer.
    if (!std::isfinite (sampleRate) || sampleRate <= 0.0 || maxFrames == 0 || minFrames > maxFrames || maxFrames > static_cast<uint32_t> (std::numeric_limits<int32_t>::max()))
        return false;

    // A host maximum of 100000 gives a block of 32768; process then runs such a call, if no event
    // splits it further, as three pieces of 32768 and one of 1696.
    const auto block = static_cast<int> (juce::jmin (maxFrames, maxBlockLimit));

    activeInputs = processor->getTotalNumInputChannels();
    activeOutputs = processor->getTotalNumOutputChannels();
    // One buffer serves as both input and output, so it needs the larger of the two channel
    // counts: 2 for mono to stereo. It is allocated here to keep process free of that.
    work.setSize (juce::jmax (activeInputs, activeOutputs), block, false, true, false);
    // Reserves room now, so that events the processor adds during processBlock need no allocation
    // while they fit.
    midi.ensureSize (2048);
    maxBlock = block;

    processor->setRateAndBufferSizeDetails (sampleRate, block);
    processor->prepareToPlay (sampleRate, block);

    // A processor that could not build for this rate is not active; the
    // next activation builds again.
    if (const auto* halcyra = dynamic_cast<const HalcyraProcessor*> (processor.get()); halcyra != nullptr && !halcyra->isPrepared())
        return false;

    // The release pairs with the acquire loads on the audio thread, which then see the finished
    // work buffer, channel counts and maxBlock.
    active.store (true, std::memory_order_release);
    return true;
}

void ClapPlugin::deactivate()
{
    if (!isMainThread() || !active.load())
        return;

    // Cleared here as well, in case the host did not stop processing first. Both flags drop before
    // the resources go, so a later process call returns an error.
    processing.store (false);
    active.store (false, std::memory_order_release);
    processor->releaseResources();
}

bool ClapPlugin::startProcessing()
{
    if (!active.load (std::memory_order_acquire) || processing.load() || !isAudioThread())
        return false;

    processing.store (true);
    return true;
}

void ClapPlugin::stopProcessing()
{
    if (!active.load (std::memory_order_acquire) || !processing.load() || !isAudioThread())
        return;

    // From now on requestFlushIfIdle asks the host for a flush again, as no process call will
    // carry the changes.
    processing.store (false);
}

void ClapPlugin::reset()
{
    if (!active.load (std::memory_order_acquire) || !isAudioThread())
        return;

    processor->reset();
}

//==============================================================================
// Parameter events take effect at their sample: the block is split at each
// event time and processBlock runs on the pieces between them. Events at the
// same time are applied together before the sample they point at.
clap_process_status ClapPlugin::process (const clap_process* data)
{
    if (data == nullptr || !active.load (std::memory_order_acquire) || !processing.load() || !isAudioThread())
        return CLAP_PROCESS_ERROR;

    const auto* events = data->in_events;
    // A missing list or function counts as no events, and events->get is then never reached in the
    // loop below.
    const bool hasEvents = events != nullptr && events->size != nullptr && events->get != nullptr;
    const uint32_t eventCount = hasEvents ? events->size (events) : 0;
    const uint64_t frames = data->frames_count;

    // A call without samples only carries events.
    if (frames == 0)
    {
        applyEvents (events, 0, eventCount);
        sendPendingChanges (data->out_events);
        return CLAP_PROCESS_CONTINUE;
    }

    // One main port each way, 32-bit only (the ports never offer 64-bit).
    if (data->audio_inputs_count != 1 || data->audio_outputs_count != 1 || data->audio_inputs == nullptr || data->audio_outputs == nullptr)
        return CLAP_PROCESS_ERROR;

    const auto& in = data->audio_inputs[0];
    auto& out = data->audio_outputs[0];

    // The counts must be those read at activation; processSegment relies on this check and indexes
    // the channel pointers without testing them.
    if (!hasChannels (in, activeInputs) || !hasChannels (out, activeOutputs))
        return CLAP_PROCESS_ERROR;

    juce::ScopedNoDenormals noDenormals;

    // A state load on the main thread holds the callback lock; the audio
    // thread does not wait for it but outputs silence meanwhile.
    const juce::ScopedTryLock callbackLock (processor->getCallbackLock());
    // When this is false the block is silent, but parameter events are still applied and pending
    // changes still sent.
    const bool canRun = callbackLock.isLocked() && !processor->isSuspended();

    uint32_t next = 0;
    uint64_t position = 0;

    // With 512 frames, a maxBlock of 512 and events at 0, 100 and 100, the first is applied at
    // once and samples 0 to 99 run. Then both others are applied and the remaining 412 samples
    // run.
    while (position < frames)
    {
        auto end = juce::jmin (frames, position + static_cast<uint64_t> (maxBlock));

        while (next < eventCount)
        {
            const auto* event = events->get (events, next);

            // Relies on the events being sorted by time. One that is later than position ends the
            // piece and stays at next for the following round; one at or before it is applied
            // immediately. As its time is greater than position, each piece has at least one
            // sample.
            if (event != nullptr && event->time > position)
            {
                end = juce::jmin (end, static_cast<uint64_t> (event->time));
                break;
            }

            applyEvent (event);
            ++next;
        }

        processSegment (in, out, static_cast<uint32_t> (position), static_cast<uint32_t> (end - position), canRun);
        position = end;
    }

    // Events at or past the block's end still take effect.
    applyEvents (events, next, eventCount);

    // Clears the marks for constant channels, so the host reads every output sample.
    out.constant_mask = 0;
    sendPendingChanges (data->out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::processSegment (const clap_audio_buffer& in, clap_audio_buffer& out, uint32_t start, uint32_t length, bool canRun)
{
    const auto numSamples = static_cast<int> (length);
    const auto channels = work.getNumChannels();

    // Copied through the work buffer: the host may process in place, and a
    // mono input feeds a stereo output.
    for (int c = 0; c < channels; ++c)
    {
        // For mono to stereo, channel 0 gets the input and channel 1 starts silent, leaving the
        // spread to the processor. For stereo to mono both are copied in and only channel 0 is
        // copied out.
        if (c < activeInputs)
            work.copyFrom (c, 0, in.data32[c] + start, numSamples);
        else
            work.clear (c, 0, numSamples);
    }

    if (canRun)
    {
        // Refers to the memory of work without copying, and is exactly as long as the piece, so
        // the processor sees the right sample count.
        juce::AudioBuffer<float> piece (work.getArrayOfWritePointers(), channels, 0, numSamples);
        // Emptied for each piece, so that events left by the processor are not fed back to it.
        midi.clear();
        processor->processBlock (piece, midi);
    }
    else
    {
        work.clear (0, numSamples);
    }

    // start offsets only the host's pointers; a piece always begins at sample 0 of work.
    for (int c = 0; c < activeOutputs; ++c)
        std::memcpy (out.data32[c] + start, work.getReadPointer (c), sizeof (float) * length);
}

void ClapPlugin::applyEvents (const clap_input_events* in, uint32_t first, uint32_t end)
{
    if (in == nullptr || in->get == nullptr)
        return;

    for (auto i = first; i < end; ++i)
        applyEvent (in->get (in, i));
}

// Host changes reach the processor through setValue alone: lock-free on the
// audio thread, and the editor reads the values it shows.
void ClapPlugin::applyEvent (const clap_event_header* event)
{
    // The space is checked as well as the type, because type numbers have meaning only within
    // their space. The size check makes sure a whole clap_event_param_value is there before the
    // cast.
    if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE || event->size < sizeof (clap_event_param_value))
        return;

    const auto& change = *reinterpret_cast<const clap_event_param_value*> (event);

    // Tested before the clamp, because NaN fails every comparison and would pass through jlimit
    // unchanged.
    if (!std::isfinite (change.value))
        return;

    // Ids that match no parameter are ignored. Values outside the range are clamped: 1.5 becomes
    // 1.0.
    if (auto* param = paramFor (change.param_id))
        param->setValue (static_cast<float> (juce::jlimit (0.0, 1.0, change.value)));
}

void ClapPlugin::sendPendingChanges (const clap_output_events* out) noexcept
{
    // Returns before draining, so without an output list the changes stay pending.
    if (out == nullptr || out->try_push == nullptr)
        return;

    pendingChanges.drain ([this, out] (int index, uint32_t flags, float value)
                          {
        const auto id = paramIds[static_cast<size_t> (index)];
        // Holds the flags still to be sent, in the order begin, value, end. A refused push stops
        // there and returns the rest: with all three set (7), if begin is taken and the value
        // refused, 6 goes back to the slot and the next drain resumes with the value.
        auto unsent = flags;

        const auto pushGesture = [out, id] (uint16_t type) {
            clap_event_param_gesture gesture {};
            // Time 0 places the event at the start of the block, since pendingChanges does not
            // record when a change happened.
            gesture.header = { sizeof (gesture), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
            gesture.param_id = id;
            return out->try_push (out, &gesture.header);
        };

        if ((unsent & ClapPendingChanges::gestureBegin) != 0)
        {
            if (! pushGesture (CLAP_EVENT_PARAM_GESTURE_BEGIN))
                return unsent;

            unsent &= ~static_cast<uint32_t> (ClapPendingChanges::gestureBegin);
        }

        if ((unsent & ClapPendingChanges::valueChanged) != 0)
        {
            clap_event_param_value change {};
            change.header = { sizeof (change), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            change.param_id = id;
            // -1 in these four fields is CLAP's wildcard: the change applies to the whole
            // parameter and not to one note, port, channel or key.
            change.note_id = -1;
            change.port_index = -1;
            change.channel = -1;
            change.key = -1;
            change.value = static_cast<double> (value);

            if (! out->try_push (out, &change.header))
                return unsent;

            unsent &= ~static_cast<uint32_t> (ClapPendingChanges::valueChanged);
        }

        // A refused end keeps its flag and is returned below, so the gesture is still closed by a
        // later drain.
        if ((unsent & ClapPendingChanges::gestureEnd) != 0 && pushGesture (CLAP_EVENT_PARAM_GESTURE_END))
            unsent &= ~static_cast<uint32_t> (ClapPendingChanges::gestureEnd);

        return unsent; });
}
