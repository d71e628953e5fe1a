#include "core/FloatParameter.h"

#include "core/HalcyraProcessor.h"
#include "core/NumberText.h"
#include "core/ParameterTable.h"
#include "core/ValueMapping.h"

#include <cmath>
#include <limits>

namespace
{
// int(x) of the value texts: toward zero, and safe for values a host may
// pass that no int can hold.
int truncated (float x) noexcept
{
    if (std::isnan (x))
        return 0;

    if (x >= static_cast<float> (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();

    if (x <= static_cast<float> (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();

    return static_cast<int> (x);
}

juce::String withDecimals (double x, int decimals)
{
    return juce::String (x, decimals);
}

juce::String decibelText (float v)
{
    return withDecimals (12.0f * v * v, 1) + "dB";
}

juce::String percentText (float v)
{
    return juce::String (truncated (100.0f * v)) + "%";
}

juce::String switchText (float v)
{
    return v < 0.5f ? "off" : "on";
}

const juce::String plusMinus = juce::String::charToString (static_cast<juce::juce_wchar> (0x00b1));

juce::String masterGainText (float v)
{
    const auto g = FloatParameter::linearMasterGain (v);
    auto d = g > 0.0f ? 20.0 * std::log10 (static_cast<double> (g)) : -100.0;
    d = juce::jmax (d, -100.0);

    auto t = withDecimals (d, 1);

    // A gain a hair under unity must not read as "-0.0".
    if (t == "-0.0")
        t = "0.0";

    if (verdel::leadingNumber (t) > 0.0)
        return "+" + t + "dB";

    if (t.contains ("-100"))
        t = "-inf ";
    else if (t.equalsIgnoreCase ("-6.1"))
        t = "-6.0";

    return t + "dB";
}

// What follows the number at the start of a typed text ("kHz" in "5.7kHz").
juce::String unitAfterNumber (const juce::String& text)
{
    const auto t = text.trimStart();
    auto p = t.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    while (juce::CharacterFunctions::isDigit (*p) || *p == '.')
        ++p;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;

        if (*q == '+' || *q == '-')
            ++q;

        if (juce::CharacterFunctions::isDigit (*q))
        {
            while (juce::CharacterFunctions::isDigit (*q))
                ++q;

            p = q;
        }
    }

    return juce::String (p).trimStart();
}

float typedNumber (const juce::String& text)
{
    return static_cast<float> (verdel::leadingNumber (text));
}

float typedDecibelValue (const juce::String& text)
{
    const auto n = typedNumber (text);
    return n > 0.0f ? std::sqrt (n / 12.0f) : 0.0f;
}

float typedSwitch (const juce::String& text, float onValue)
{
    const auto t = text.trim();

    if (t.equalsIgnoreCase ("on"))
        return onValue;

    if (t.equalsIgnoreCase ("off"))
        return 1.0f - onValue;

    return 0.0f;
}

float typedMasterGain (const juce::String& text)
{
    const auto n = typedNumber (text);
    const auto e = n > -100.0f ? std::pow (10.0f, n * 0.05f) : 0.0f;
    const auto v = e < 1.0f ? 0.71f * std::sqrt (e) : 0.71f + (e - 1.0f) * 0.29f;
    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

FloatParameter::FloatParameter (float initialValue, const juce::String& parameterName, int tableIndex, HalcyraProcessor& owner)
    : juce::AudioProcessorParameter (1),
      defaultValue (initialValue),
      value (initialValue),
      index (tableIndex),
      name (parameterName),
      processor (owner)
{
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

    newValue = juce::jlimit (0.0f, 1.0f, newValue);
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
    // Divided rather than multiplied by the rounded 1/0.71, so that the
    // default lands exactly on unity gain.
    if (v <= 0.71f)
    {
        const auto g = v / 0.71f;
        return g * g;
    }

    return 1.0f + (v - 0.71f) * 3.4482756f;
}

double FloatParameter::gainFromDecibels (double decibels) noexcept
{
    return decibels > -144.5 ? std::exp (decibels * 0.115129254649702) : 0.0;
}

juce::String FloatParameter::textForValue (int tableIndex, float v)
{
    using namespace ParameterIndex;

    switch (tableIndex)
    {
        case contourLow:
        case contourHigh:
        case stereoSideLevel:
            return decibelText (v);

        case contourBypass:
        case vibeBypass:
        case slapbackBypass:
        case ambienceBypass:
        case ensembleBypass:
        case stereoBypass:
            return switchText (v);

        case vibeDepth:
            return plusMinus + juce::String (truncated (50.0f * v)) + "cents";

        case vibeRate:
        {
            const auto rate = 0.05f + 9.95f * v;
            return withDecimals (rate, rate < 0.1f ? 2 : 1) + "Hz";
        }

        case vibeSpread:
        case slapbackLevel:
        case ambienceLevel:
        case ambienceSize:
        case ensembleAmount:
        case ensembleDepth:
        case ensembleSpread:
        case masterMix:
            return percentText (v);

        case slapbackDelay:
            return juce::String (truncated (30.0f + 270.0f * v)) + "ms";

        case slapbackSpread:
            return v < 0.33f ? "Wide" : (v < 0.66f ? "Stereo" : "Mono");

        case ambienceDamping:
        {
            const auto hz = verdel::normalisedToLog (v, 500.0f, 20000.0f);

            if (hz < 1000.0f)
                return juce::String (truncated (hz)) + "Hz";

            return withDecimals (hz / 1000.0f, 1) + "kHz";
        }

        case stereoMonoBass:
            return juce::String (truncated (verdel::normalisedToLog (v, 20.0f, 500.0f))) + "Hz";

        case masterGain:
            return masterGainText (v);

        case masterBypass:
            return v < 0.5f ? "on" : "off";

        default:
            return "NA";
    }
}

float FloatParameter::valueForText (int tableIndex, const juce::String& text)
{
    using namespace ParameterIndex;

    switch (tableIndex)
    {
        case contourLow:
        case contourHigh:
        case stereoSideLevel:
            return typedDecibelValue (text);

        case contourBypass:
        case vibeBypass:
        case slapbackBypass:
        case ambienceBypass:
        case ensembleBypass:
        case stereoBypass:
            return typedSwitch (text, 1.0f);

        case vibeDepth:
        {
            // The shown text starts with "±", which is no part of the number.
            auto t = text.trimStart();

            if (t.startsWith (plusMinus))
                t = t.substring (1);

            return juce::jlimit (0.0f, 1.0f, typedNumber (t) / 50.0f);
        }

        case vibeRate:
            return (typedNumber (text) - 0.05f) * 0.10050251f;

        case vibeSpread:
        case slapbackLevel:
        case ambienceLevel:
        case ambienceSize:
        case ensembleAmount:
        case ensembleDepth:
        case ensembleSpread:
        case masterMix:
            return typedNumber (text) / 100.0f;

        case slapbackDelay:
            return (typedNumber (text) - 30.0f) * 0.0037037036f;

        case slapbackSpread:
        {
            const auto t = text.trim();

            if (t.equalsIgnoreCase ("Stereo"))
                return 0.5f;

            if (t.equalsIgnoreCase ("Mono"))
                return 1.0f;

            return 0.0f;
        }

        case ambienceDamping:
        {
            auto hz = typedNumber (text);

            if (unitAfterNumber (text).startsWithIgnoreCase ("k"))
                hz *= 1000.0f;

            return juce::jlimit (0.0f, 1.0f, verdel::logToNormalised (hz, 500.0f, 20000.0f));
        }

        case stereoMonoBass:
            return juce::jlimit (0.0f, 1.0f, verdel::logToNormalised (typedNumber (text), 20.0f, 500.0f));

        case masterGain:
            return typedMasterGain (text);

        case masterBypass:
            return typedSwitch (text, 0.0f);

        default:
            return 0.0f;
    }
}
