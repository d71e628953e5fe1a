#pragma once

#include "core/FloatParameter.h"
#include "core/ParameterTable.h"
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

    std::array<FloatParameter*, ParameterIndex::count> parameters {};
    std::array<int, 6> moduleOrder { 0, 1, 2, 3, 4, 5 };

private:
    static BusesProperties mainBuses();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraProcessor)
};
