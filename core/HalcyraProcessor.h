#pragma once

#include "core/FloatParameter.h"
#include "core/ParameterTable.h"
#include "core/PluginSettings.h"
#include "core/VerdelProcessor.h"

#include <array>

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

    // Message thread. loadSettings reads both settings files into the
    // settings members; saveSettings writes the per-product ones that this
    // instance changed since it last loaded or saved them (and any the file
    // lacks), so options saved meanwhile by another instance survive.
    // saveSettings returns whether the file was written.
    void loadSettings();
    bool saveSettings();

    std::array<FloatParameter*, ParameterIndex::count> parameters {};

    // Written by the editor, read by the audio thread.
    std::atomic<bool> limiting { false };
    std::atomic<bool> stereoCorrelation { true };

    bool allowModulesToMove = true;
    std::array<int, 6> moduleOrder { 0, 1, 2, 3, 4, 5 };

    verdel::PluginSettings settings;

private:
    static BusesProperties mainBuses();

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
