/*
 * Keeps one parameter's normalised value and default in atomics and passes each accepted value on
 * to the processor. The table index ties it together: it tells driveControl which control to move
 * and selects the row that converts between values and text.
 */
#include "core/FloatParameter.h"

#include "core/HalcyraProcessor.h"
#include "core/ParameterTable.h"

#include <cmath>

FloatParameter::FloatParameter (float initialValue, const juce::String& parameterName, int tableIndex, HalcyraProcessor& owner)
    : juce::AudioProcessorParameter (1),
      defaultValue (initialValue),
      value (initialValue),
      index (tableIndex),
      name (parameterName),
      processor (owner)
{
    // Sends the starting value through the same checks as later ones. This already calls the
    // owner, whose driveControl returns early while it has no module chain.
    setValue (initialValue);
}

float FloatParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void FloatParameter::setValue (float newValue)
{
    // Hosts, presets and typed texts can all deliver values outside 0..1 or
    // not a number; no engine control may ever see them.
    if (std::isnan (newValue))
        newValue = defaultValue.load (std::memory_order_relaxed);

    // Has to follow the NaN test, since jlimit would let NaN through; 1.7 becomes 1.
    newValue = juce::jlimit (0.0f, 1.0f, newValue);
    // Stored before driveControl posts the mark, otherwise the audio thread could take the mark
    // and apply the old value.
    value.store (newValue, std::memory_order_relaxed);
    processor.driveControl (index, newValue);
}

float FloatParameter::getDefaultValue() const
{
    return defaultValue.load (std::memory_order_relaxed);
}

void FloatParameter::setDefaultValue (float newDefault) noexcept
{
    defaultValue.store (newDefault, std::memory_order_relaxed);
}

juce::String FloatParameter::getName (int) const
{
    return name;
}

juce::String FloatParameter::getLabel() const
{
    return {};
}

juce::String FloatParameter::getText (float normalisedValue, int) const
{
    return textForValue (index, normalisedValue);
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    return valueForText (index, text);
}

float FloatParameter::linearMasterGain (float v) noexcept
{
    // The leading :: is essential: without it the function would call itself without end.
    return ::linearMasterGain (v);
}

double FloatParameter::gainFromDecibels (double decibels) noexcept
{
    return ::gainFromDecibels (decibels);
}

juce::String FloatParameter::textForValue (int tableIndex, float v)
{
    if (tableIndex < 0 || tableIndex >= ParameterIndex::count)
        return "NA";

    return parameterTable[static_cast<size_t> (tableIndex)].text (v);
}

float FloatParameter::valueForText (int tableIndex, const juce::String& text)
{
    if (tableIndex < 0 || tableIndex >= ParameterIndex::count)
        return 0.0f;

    return parameterTable[static_cast<size_t> (tableIndex)].valueForText (text);
}
