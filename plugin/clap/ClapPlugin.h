#pragma once

#include "plugin/clap/ClapAbi.h"
#include "plugin/clap/ClapPendingChanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class ClapGui;

// One CLAP plug-in instance around one processor made by createPluginFilter,
// reached only through juce::AudioProcessor. Created and destroyed on the
// host's main thread. Every entry point checks its thread and the instance's
// state as the ABI assigns them and answers a bad call with the ABI's
// failure value.
//
// JUCE's message thread is the host's main thread: the first instance
// initialises JUCE there, and the ABI keeps that thread for the instance's
// whole life, so construction, state, parameters and the editor run
// where JUCE expects them without a lock. JUCE's queued messages and timers
// run from a host timer (timer-support) every 20 ms and on on_main_thread; a
// host without timer-support leaves them waiting until its next callback.
// While the editor is open, the host's posix-fd-support runs them as their
// descriptors become ready (ClapGui).
class ClapPlugin final : private juce::AudioProcessorListener
{
public:
    // Main thread. Null when the processor cannot be made.
    static ClapPlugin* create (const clapabi::clap_host& host, const clapabi::clap_plugin_descriptor& descriptor) noexcept;

    const clapabi::clap_plugin* getClapPlugin() const noexcept { return &plugin; }

    // The instance behind a plug-in pointer from the host; null for none.
    static ClapPlugin* fromClap (const clapabi::clap_plugin* clapPlugin) noexcept;

    // The plug-in's own functions.
    bool init();
    void destroy();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clapabi::clap_process_status process (const clapabi::clap_process* data);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Extensions (ClapExtensions.cpp).
    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clapabi::clap_audio_port_info* info) const;
    uint32_t portConfigCount() const;
    bool portConfig (uint32_t index, clapabi::clap_audio_ports_config* config) const;
    bool selectPortConfig (clapabi::clap_id configId);
    uint32_t paramCount() const;
    bool paramInfo (uint32_t index, clapabi::clap_param_info* info) const;
    bool paramValue (clapabi::clap_id paramId, double* value) const;
    bool paramValueToText (clapabi::clap_id paramId, double value, char* buffer, uint32_t capacity) const;
    bool paramTextToValue (clapabi::clap_id paramId, const char* text, double* value) const;
    void flushParams (const clapabi::clap_input_events* in, const clapabi::clap_output_events* out);
    bool saveState (const clapabi::clap_ostream* stream);
    bool loadState (const clapabi::clap_istream* stream);
    uint32_t latency() const;
    uint32_t tail() const;
    void onTimer (clapabi::clap_id timerId);

    // The editor's extensions (ClapGui.cpp); null off the main thread or
    // before init.
    ClapGui* guiOnMainThread() const noexcept;

    // A main layout the processor accepts, offered as a port configuration.
    struct PortConfig
    {
        clapabi::clap_id id;
        const char* name;
        int inputs;
        int outputs;
    };

private:
    ClapPlugin (const clapabi::clap_host& host, const clapabi::clap_plugin_descriptor& descriptor);
    ~ClapPlugin() override;

    template <typename Extension>
    const Extension* hostExtension (const char* id) const;

    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;
    bool isReadyOnMainThread() const noexcept;
    int indexOfParam (clapabi::clap_id paramId) const noexcept;
    juce::AudioProcessorParameter* paramFor (clapabi::clap_id paramId) const noexcept;

    void applyEvents (const clapabi::clap_input_events* in, uint32_t first, uint32_t end);
    void applyEvent (const clapabi::clap_event_header* event);
    void sendPendingChanges (const clapabi::clap_output_events* out) noexcept;
    void processSegment (const clapabi::clap_audio_buffer& in, clapabi::clap_audio_buffer& out, uint32_t start, uint32_t length, bool canRun);
    void tellHostLater (uint32_t rescanFlags, bool stateDirty, bool latencyChanged);
    void tellHostNow();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void requestFlushIfIdle() const;

    // JUCE stays initialised while the instance lives, so this is declared first.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const clapabi::clap_host& host;
    clapabi::clap_plugin plugin{};
    const std::thread::id creationThread = std::this_thread::get_id();

    std::unique_ptr<juce::AudioProcessor> processor;
    std::vector<juce::AudioProcessorParameter*> params;
    std::vector<clapabi::clap_id> paramIds;
    std::vector<PortConfig> portConfigs;
    ClapPendingChanges pendingChanges;

    const clapabi::clap_host_thread_check* hostThreadCheck = nullptr;
    const clapabi::clap_host_params* hostParams = nullptr;
    const clapabi::clap_host_state* hostState = nullptr;
    const clapabi::clap_host_latency* hostLatency = nullptr;
    const clapabi::clap_host_timer_support* hostTimers = nullptr;
    clapabi::clap_id timerId = clapabi::CLAP_INVALID_ID;
    std::unique_ptr<ClapGui> gui;

    std::atomic<bool> initialised{false};
    std::atomic<bool> active{false};
    std::atomic<bool> processing{false};

    // Set by activate before `active`, read by the audio thread after it.
    int activeInputs = 0;
    int activeOutputs = 0;
    int maxBlock = 0;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;

    // What the main thread still has to tell the host (see tellHostLater).
    std::atomic<uint32_t> pendingRescan{0};
    std::atomic<bool> pendingDirty{false};
    std::atomic<bool> pendingLatency{false};

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
