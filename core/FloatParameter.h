#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class HalcyraProcessor;

// One automatable parameter: a normalised value, its default, its index and
// name. The index selects the parameter's row in the parameter table, whose
// shape gives the value text, the typed-text reading and the engine control
// the value drives. setValue runs on any thread and takes no lock.
class FloatParameter final : public juce::AudioProcessorParameter
{
public:
    FloatParameter (float initialValue, const juce::String& parameterName, int tableIndex, HalcyraProcessor& owner);

    float getValue() const override;

    // Stores a finite value bounded to 0..1 (not a number gives the default)
    // and hands it to the engine control of the index.
    void setValue (float newValue) override;

    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    // Set by the initial preset; message thread.
    void setDefaultValue (float newDefault) noexcept;

    int getTableIndex() const noexcept { return index; }

    // The table row's text and reading; "NA" and 0 outside the table.
    static juce::String textForValue (int tableIndex, float v);
    static float valueForText (int tableIndex, const juce::String& text);

    // As the parameter table gives them.
    static float linearMasterGain (float v) noexcept;
    static double gainFromDecibels (double decibels) noexcept;

private:
    std::atomic<float> defaultValue;
    std::atomic<float> value;
    const int index;
    const juce::String name;
    HalcyraProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatParameter)
};
