#pragma once

#include "core/ControlMailbox.h"
#include "core/FloatParameter.h"
#include "core/Identity.h"
#include "core/ParameterTable.h"
#include "core/PluginSettings.h"
#include "core/VerdelProcessor.h"
#include "engine/CorrelationMeter.h"
#include "engine/LinearSmoother.h"
#include "notifications/PluginNotifications.h"

#include <array>
#include <atomic>
#include <memory>

class ModuleChain;

// The product's processor: owns the 25 parameters, the engines and the
// master path. Created by the plug-in factory on the message thread.
class HalcyraProcessor final : public VerdelProcessor
{
public:
    HalcyraProcessor();
    ~HalcyraProcessor() override;

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Called by FloatParameter::setValue on whatever thread sets the value.
    void driveControl (int parameterIndex, float value) noexcept;

    // Message thread: the processor's copy and the chain's copy together.
    void setModuleOrder (const std::array<int, 6>& newOrder) noexcept;

    // Sizes the work and dry buffers without shrinking their allocation.
    void prepareBuffers (int numSamples);

    // The master path on a two-channel buffer, in place; audio thread.
    void processStereo (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Presets, message thread. The preset element carries the 25 values, the
    // module order and the version; the text form is the preset file's and
    // the clipboard's. A preset file leaves locked parameters unchanged; the
    // clipboard and the host state change every parameter.
    std::unique_ptr<juce::XmlElement> createPresetXml();
    juce::String createPresetText();

    // How a load tells the host about each value. A preset the user chose is
    // an edit, so each value comes inside a change gesture; a load the host
    // asked for (its own state, the Init preset at construction) sends the
    // values alone, or a host recording in touch or latch mode would write
    // them as automation.
    enum class LoadGestures
    {
        wrapEachValue,
        none
    };

    void applyPresetXml (const juce::XmlElement* xml, bool fromPresetFile, LoadGestures gestures = LoadGestures::wrapEachValue);
    void loadPresetFile (const juce::String& path, LoadGestures gestures = LoadGestures::wrapEachValue);
    void loadPresetFromText (const juce::String& text);
    void loadPresetFromClipboard();
    void loadInitPreset();

    // Message thread. loadSettings reads both settings files into the
    // settings members; saveSettings writes the per-product ones that this
    // instance changed since it last loaded or saved them (and any the file
    // lacks), so options saved meanwhile by another instance survive.
    // saveSettings returns whether the file was written.
    void loadSettings();
    bool saveSettings();

    std::array<FloatParameter*, ParameterIndex::count> parameters {};
    std::unique_ptr<ModuleChain> moduleChain;

    // Written by the editor, read by the audio thread.
    std::atomic<bool> limiting { false };
    std::atomic<bool> stereoCorrelation { true };

    LinearSmoother gainSmoother;
    LinearSmoother mixSmoother;
    juce::AudioBuffer<float> dryBuffer;
    bool allowModulesToMove = true;
    std::array<int, 6> moduleOrder { 0, 1, 2, 3, 4, 5 };
    CorrelationMeter correlationMeter;

    // The news worker; its start-up check is the constructor's last step,
    // and it is destroyed after the settings store.
    verdel::PluginNotifications notifications { identity::productName };
    verdel::PluginSettings settings;

private:
    static BusesProperties mainBuses();

    void buildEngines();

    // Audio thread (or prepare): applies the values posted since the last block.
    void applyPendingControls() noexcept;
    void applyControl (int parameterIndex, float value) noexcept;

    ControlMailbox<ParameterIndex::count> pendingControls;

    // The per-product settings members as last loaded or saved.
    struct SavedSettings
    {
        double windowScale = 1.0;
        bool allowModulesToMove = true;
        bool limiting = false;
        bool stereoCorrelation = false;
        float brightness = 0.0f;
        float contrast = 0.0f;
    };

    SavedSettings savedSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraProcessor)
};

// Adds both channels of `source` into `destination`, sample by sample.
void addStereoBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, int numSamples) noexcept;
