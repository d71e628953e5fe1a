/*
 * Answers the host's questions about ports, parameters, state, latency and tail from the JUCE
 * processor. The host fetches a table of C functions through getExtension, and each function
 * passes through callPlugin to the ClapPlugin method that does the work. Apart from getExtension,
 * flushParams and tail, these methods need isReadyOnMainThread to hold and otherwise answer zero
 * or false. Structures handed in by the host are cleared before they are filled, so a field not
 * set here reads as zero.
 */
#include "plugin/clap/ClapPlugin.h"

#include "plugin/clap/ClapCalls.h"
#include "plugin/clap/ClapGui.h"

#include "core/HalcyraProcessor.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace clapabi;

// A host stream longer than this is not a state of ours.
constexpr uint64_t maxStateBytes = 64u * 1024u * 1024u;

// Texts the host asks for are short; this bounds what is asked of getText.
constexpr uint32_t maxTextLength = 1024;

bool isSame (const char* a, const char* b) noexcept
{
    return std::strcmp (a, b) == 0;
}

// Channel counts other than 1 and 2 give null, which CLAP reads as an unspecified port type.
const char* portTypeFor (int channels) noexcept
{
    if (channels == 1)
        return CLAP_PORT_MONO;

    return channels == 2 ? CLAP_PORT_STEREO : nullptr;
}

//==============================================================================
uint32_t portsCount (const clap_plugin* p, bool isInput)
{
    // The failure value also fixes the result type: 0u makes it unsigned, and a null or foreign
    // pointer then reads as a plug-in without ports.
    return callPlugin (p, 0u, [=] (ClapPlugin& c)
                       { return c.audioPortCount (isInput); });
}

bool portsGet (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.audioPortInfo (index, isInput, info); });
}

// The extension tables hold no instance data. One constant table serves all instances, and the
// plug-in pointer passed with each call picks the instance.
const clap_plugin_audio_ports audioPortsExtension{portsCount, portsGet};

uint32_t configsCount (const clap_plugin* p)
{
    return callPlugin (p, 0u, [] (ClapPlugin& c)
                       { return c.portConfigCount(); });
}

bool configsGet (const clap_plugin* p, uint32_t index, clap_audio_ports_config* config)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.portConfig (index, config); });
}

bool configsSelect (const clap_plugin* p, clap_id id)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.selectPortConfig (id); });
}

const clap_plugin_audio_ports_config audioPortsConfigExtension{configsCount, configsGet, configsSelect};

uint32_t paramsCount (const clap_plugin* p)
{
    return callPlugin (p, 0u, [] (ClapPlugin& c)
                       { return c.paramCount(); });
}

bool paramsGetInfo (const clap_plugin* p, uint32_t index, clap_param_info* info)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.paramInfo (index, info); });
}

bool paramsGetValue (const clap_plugin* p, clap_id id, double* value)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.paramValue (id, value); });
}

bool paramsValueToText (const clap_plugin* p, clap_id id, double value, char* buffer, uint32_t capacity)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.paramValueToText (id, value, buffer, capacity); });
}

bool paramsTextToValue (const clap_plugin* p, clap_id id, const char* text, double* value)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.paramTextToValue (id, text, value); });
}

void paramsFlush (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
{
    // Without a failure value this takes the void overload of callPlugin, which simply drops a
    // call it cannot make.
    callPlugin (p, [=] (ClapPlugin& c)
                { c.flushParams (in, out); });
}

const clap_plugin_params paramsExtension{paramsCount, paramsGetInfo, paramsGetValue, paramsValueToText, paramsTextToValue, paramsFlush};

bool stateSave (const clap_plugin* p, const clap_ostream* stream)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.saveState (stream); });
}

bool stateLoad (const clap_plugin* p, const clap_istream* stream)
{
    return callPlugin (p, false, [=] (ClapPlugin& c)
                       { return c.loadState (stream); });
}

const clap_plugin_state stateExtension{stateSave, stateLoad};

uint32_t latencyGet (const clap_plugin* p)
{
    return callPlugin (p, 0u, [] (ClapPlugin& c)
                       { return c.latency(); });
}

const clap_plugin_latency latencyExtension{latencyGet};

uint32_t tailGet (const clap_plugin* p)
{
    return callPlugin (p, 0u, [] (ClapPlugin& c)
                       { return c.tail(); });
}

const clap_plugin_tail tailExtension{tailGet};

void timerFired (const clap_plugin* p, clap_id id)
{
    callPlugin (p, [=] (ClapPlugin& c)
                { c.onTimer (id); });
}

const clap_plugin_timer_support timerExtension{timerFired};
} // namespace

//==============================================================================
const void* ClapPlugin::getExtension (const char* id) const
{
    // The null check protects the string comparisons below, the ones in ClapGui::extension
    // included. Until initialised is set, the host gets null for every id.
    if (id == nullptr || !initialised.load())
        return nullptr;

    if (isSame (id, CLAP_EXT_AUDIO_PORTS))
        return &audioPortsExtension;

    if (isSame (id, CLAP_EXT_AUDIO_PORTS_CONFIG))
        return &audioPortsConfigExtension;

    if (isSame (id, CLAP_EXT_PARAMS))
        return &paramsExtension;

    if (isSame (id, CLAP_EXT_STATE))
        return &stateExtension;

    if (isSame (id, CLAP_EXT_LATENCY))
        return &latencyExtension;

    if (isSame (id, CLAP_EXT_TAIL))
        return &tailExtension;

    if (isSame (id, CLAP_EXT_TIMER_SUPPORT))
        return &timerExtension;

    return ClapGui::extension (id);
}

//==============================================================================
uint32_t ClapPlugin::audioPortCount (bool) const
{
    // The direction is ignored because one port is reported on each side, standing for the
    // processor's bus 0.
    return isReadyOnMainThread() ? 1u : 0u;
}

bool ClapPlugin::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info* info) const
{
    if (!isReadyOnMainThread() || index != 0 || info == nullptr)
        return false;

    const auto* bus = processor->getBus (isInput, 0);

    if (bus == nullptr)
        return false;

    const auto channels = bus->getNumberOfChannels();
    // The opposite bus decides about in-place processing. Stereo in and stereo out pair port 0
    // with port 0, so the host may use one buffer for both; mono in and stereo out give
    // CLAP_INVALID_ID and need separate buffers.
    const auto pairedChannels = processor->getChannelCountOfBus (!isInput, 0);

    *info = {};
    info->id = 0;
    bus->getName().copyToUTF8 (info->name, CLAP_NAME_SIZE);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = static_cast<uint32_t> (channels);
    info->port_type = portTypeFor (channels);
    info->in_place_pair = channels == pairedChannels ? 0 : CLAP_INVALID_ID;
    return true;
}

uint32_t ClapPlugin::portConfigCount() const
{
    return isReadyOnMainThread() ? static_cast<uint32_t> (portConfigs.size()) : 0u;
}

bool ClapPlugin::portConfig (uint32_t index, clap_audio_ports_config* config) const
{
    if (!isReadyOnMainThread() || config == nullptr || index >= portConfigs.size())
        return false;

    const auto& chosen = portConfigs[index];

    *config = {};
    config->id = chosen.id;
    // strncpy writes no terminator when the name fills the limit. The structure was cleared above
    // and the last byte is left out of the copy, so the name ends in a zero at any length.
    std::strncpy (config->name, chosen.name, CLAP_NAME_SIZE - 1);
    config->input_port_count = 1;
    config->output_port_count = 1;
    config->has_main_input = true;
    config->main_input_channel_count = static_cast<uint32_t> (chosen.inputs);
    config->main_input_port_type = portTypeFor (chosen.inputs);
    config->has_main_output = true;
    config->main_output_channel_count = static_cast<uint32_t> (chosen.outputs);
    config->main_output_port_type = portTypeFor (chosen.outputs);
    return true;
}

// Applies a configuration by its id and answers with the processor's own verdict on the layout. It
// is refused while the plug-in is active, since channel counts must not change under running
// audio. An unknown id changes nothing and answers false.
bool ClapPlugin::selectPortConfig (clap_id configId)
{
    if (!isReadyOnMainThread() || active.load())
        return false;

    for (const auto& config : portConfigs)
    {
        if (config.id != configId)
            continue;

        // Starting from the present layout changes only bus 0 on each side and leaves any further
        // buses as they are.
        auto layout = processor->getBusesLayout();
        layout.inputBuses.getReference (0) = config.inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.outputBuses.getReference (0) = config.outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        return processor->setBusesLayout (layout);
    }

    return false;
}

//==============================================================================
uint32_t ClapPlugin::paramCount() const
{
    return isReadyOnMainThread() ? static_cast<uint32_t> (params.size()) : 0u;
}

bool ClapPlugin::paramInfo (uint32_t index, clap_param_info* info) const
{
    if (!isReadyOnMainThread() || info == nullptr || index >= params.size())
        return false;

    const auto* param = params[index];

    *info = {};
    // One index addresses both params and paramIds, so the two must keep the same length and
    // order; otherwise the host would get one parameter's name with another's id.
    info->id = paramIds[index];
    info->flags = param->isAutomatable() ? CLAP_PARAM_IS_AUTOMATABLE : 0u;

    if (param == processor->getBypassParameter())
        info->flags |= CLAP_PARAM_IS_BYPASS;

    info->cookie = nullptr;
    param->getName (static_cast<int> (CLAP_NAME_SIZE) - 1).copyToUTF8 (info->name, CLAP_NAME_SIZE);
    // The host sees JUCE's normalised range of 0 to 1 for each parameter. Real units appear only
    // in the texts, which is why the conversions below hold to the same range.
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = static_cast<double> (param->getDefaultValue());
    return true;
}

bool ClapPlugin::paramValue (clap_id paramId, double* value) const
{
    const auto* param = paramFor (paramId);

    if (!isReadyOnMainThread() || value == nullptr || param == nullptr)
        return false;

    *value = static_cast<double> (param->getValue());
    return true;
}

bool ClapPlugin::paramValueToText (clap_id paramId, double value, char* buffer, uint32_t capacity) const
{
    const auto* param = paramFor (paramId);

    // A capacity of 0 must be refused here, because the length below subtracts 1 from it. NaN and
    // infinity are refused along with values outside 0 to 1; both ends of the range are allowed.
    if (!isReadyOnMainThread() || buffer == nullptr || capacity == 0 || param == nullptr || !std::isfinite (value) || value < 0.0 || value > 1.0)
        return false;

    // One place is kept for the terminating zero: a capacity of 32 asks for 31 characters, and one
    // of 5000 is first cut to 1024 and asks for 1023. The copy is still bounded by capacity in
    // bytes, since a UTF-8 character can take several.
    const auto length = static_cast<int> (juce::jmin (capacity, maxTextLength)) - 1;
    param->getText (static_cast<float> (value), length).copyToUTF8 (buffer, capacity);
    return true;
}

bool ClapPlugin::paramTextToValue (clap_id paramId, const char* text, double* value) const
{
    const auto* param = paramFor (paramId);

    if (!isReadyOnMainThread() || text == nullptr || value == nullptr || param == nullptr)
        return false;

    const auto read = static_cast<double> (param->getValueForText (juce::String::fromUTF8 (text)));

    // A reading that is not finite is refused before the host's value is written. A finite one
    // outside the range is clamped instead, so 1.2 becomes 1.0.
    if (!std::isfinite (read))
        return false;

    *value = juce::jlimit (0.0, 1.0, read);
    return true;
}

// Exchanges parameter changes with the host outside of audio processing: the host's events are
// applied first, then the plug-in's own pending changes are sent. A call on the wrong thread for
// the present active state does nothing.
void ClapPlugin::flushParams (const clap_input_events* in, const clap_output_events* out)
{
    if (!initialised.load())
        return;

    // [active ? audio-thread : main-thread]
    if (active.load (std::memory_order_acquire) ? !isAudioThread() : !isMainThread())
        return;

    if (in != nullptr && in->size != nullptr)
        applyEvents (in, 0, in->size (in));

    // Runs even when the host brought no events, so a flush with a null input list still delivers
    // what is pending here.
    sendPendingChanges (out);
}

//==============================================================================
// The state is exactly the processor's own chunk, so a CLAP project and a
// project of another format hold the same bytes.
bool ClapPlugin::saveState (const clap_ostream* stream)
{
    if (!isReadyOnMainThread() || stream == nullptr || stream->write == nullptr)
        return false;

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    auto* bytes = static_cast<const char*> (chunk.getData());
    auto left = static_cast<uint64_t> (chunk.getSize());

    // A stream may take fewer bytes than it is offered, so writing goes on from where it stopped.
    // If it takes at most 4 bytes a call, a chunk of 10 leaves 6, then 2, then 0. An empty chunk
    // writes nothing and succeeds.
    while (left > 0)
    {
        const auto written = stream->write (stream, bytes, left);

        // Zero counts as a failure because the loop would otherwise never end, and a count above
        // left would wrap the unsigned subtraction below.
        if (written <= 0 || static_cast<uint64_t> (written) > left)
            return false;

        bytes += written;
        left -= static_cast<uint64_t> (written);
    }

    return true;
}

// Gathers the whole stream before it touches the processor, so a read error or an oversized stream
// leaves the current state in place.
bool ClapPlugin::loadState (const clap_istream* stream)
{
    if (!isReadyOnMainThread() || stream == nullptr || stream->read == nullptr)
        return false;

    juce::MemoryBlock chunk;
    std::array<char, 16384> buffer{};

    for (;;)
    {
        const auto got = stream->read (stream, buffer.data(), buffer.size());

        // A read of 0 is the end of the stream; a negative one is an error and is caught below.
        if (got == 0)
            break;

        // The sum is checked before the append, so the chunk stays within maxStateBytes. That
        // limit, 67108864 bytes, also fits an int, which the casts below depend on.
        if (got < 0 || static_cast<uint64_t> (got) > buffer.size() || chunk.getSize() + static_cast<uint64_t> (got) > maxStateBytes)
            return false;

        chunk.append (buffer.data(), static_cast<size_t> (got));
    }

    // The host is told when the bytes were not a state of ours.
    if (auto* halcyra = dynamic_cast<HalcyraProcessor*> (processor.get()))
    {
        if (!halcyra->restoreState (chunk.getData(), static_cast<int> (chunk.getSize())))
            return false;
    }
    else
    {
        // setStateInformation returns nothing, so with another kind of processor a chunk it cannot
        // use still counts as loaded.
        processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    // The parameters changed without the host's doing, so it is asked to read their values and
    // texts again. A state refused by restoreState returns earlier and causes no rescan.
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);

    return true;
}

//==============================================================================
uint32_t ClapPlugin::latency() const
{
    // A negative latency is raised to 0 first, because the unsigned cast would turn it into a huge
    // one.
    return isReadyOnMainThread() ? static_cast<uint32_t> (juce::jmax (0, processor->getLatencySamples())) : 0u;
}

uint32_t ClapPlugin::tail() const
{
    // Only initialisation is checked, not the thread, because CLAP lets the host ask for the tail
    // from the audio thread too.
    if (!initialised.load())
        return 0;

    const auto seconds = processor->getTailLengthSeconds();
    const auto samples = seconds * processor->getSampleRate();
    // CLAP takes a tail of INT32_MAX samples or more as infinite.
    constexpr auto infinite = static_cast<uint32_t> (std::numeric_limits<int32_t>::max());

    // An infinite tail multiplied by a sample rate of 0 gives NaN, which is reported as no tail.
    if (std::isnan (samples) || samples <= 0.0)
        return 0;

    // The limit is compared before the cast, since converting an infinite or too large double to
    // an integer is undefined. Other values round up so that a last partial sample counts: 22050.5
    // becomes 22051.
    return samples >= static_cast<double> (infinite) ? infinite : static_cast<uint32_t> (std::ceil (samples));
}
