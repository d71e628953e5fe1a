#include "core/HalcyraProcessor.h"

#include "editor/HalcyraEditor.h"

namespace
{
// Shown as the preset name until a preset is loaded or state restored.
constexpr char noPresetPath[] = "None";
} // namespace

HalcyraProcessor::HalcyraProcessor()
    : juce::AudioProcessor (mainBuses())
{
    currentPresetPath = noPresetPath;
    setBypass (false);
    loadSettings();

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto& info = parameterTable[static_cast<size_t> (i)];
        auto parameter = std::make_unique<FloatParameter> (info.initialValue, info.name, i, *this);
        parameters[static_cast<size_t> (i)] = parameter.get();
        addParameter (parameter.release());
    }
}

HalcyraProcessor::~HalcyraProcessor() = default;

juce::AudioProcessor::BusesProperties HalcyraProcessor::mainBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

juce::int32 HalcyraProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                              const juce::AudioChannelSet& mainOutputLayout,
                                                              bool idForAudioSuite) const
{
    const juce::int32 base = idForAudioSuite ? 0x6a796161 : 0x6a636161;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    if (mainInputLayout == stereo && mainOutputLayout == stereo)
        return base;

    if (mainInputLayout == mono && mainOutputLayout == stereo)
        return base + 1;

    if (mainInputLayout == mono && mainOutputLayout == mono)
        return base + 2;

    return base;
}

void HalcyraProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = maximumBlockSize > 0 ? maximumBlockSize : 256;
}

void HalcyraProcessor::releaseResources() {}

void HalcyraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();

    for (auto channel = juce::jmin (ins, 2); channel < outs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* HalcyraProcessor::createEditor()
{
    return new HalcyraEditor (*this);
}

void HalcyraProcessor::getStateInformation (juce::MemoryBlock&) {}

void HalcyraProcessor::setStateInformation (const void*, int) {}

void HalcyraProcessor::driveControl (int, float) noexcept {}
