/*
 * Converts a parameter's normalised value to display text and to the quantity the engine works
 * with, and typed text back to a normalised value. Three ParameterInfo methods branch on the
 * parameter's shape and read their constants from its numbers; the more involved shapes delegate
 * to paired helpers, one writing the text and one reading it. The three-way choice and the master
 * gain curve are shared by text and engine, so what is shown matches what is heard. No function
 * here keeps state between calls.
 */
#include "core/ParameterTable.h"

#include "core/ValueMapping.h"
#include "core/maker/NumberText.h"

#include <cmath>
#include <limits>

namespace
{
// The thresholds of the three-way choice, in its text and its engine setting alike.
constexpr float firstChoiceBelow = 0.33f;
constexpr float secondChoiceBelow = 0.66f;

// The top of the squared-decibel scales: 12·v² dB.
constexpr float squaredDecibelRange = 12.0f;

// int(x) of the value texts: toward zero, and safe for values a host may
// pass that no int can hold.
int truncated (float x) noexcept
{
    // NaN has to be caught first: it fails both range tests below and would reach the cast, which
    // is undefined for it.
    if (std::isnan (x))
        return 0;

    // As a float the largest int rounds up to 2147483648, so equality must count as too large as
    // well.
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

int choiceIndex (float v) noexcept
{
    // A value on a threshold belongs to the upper choice: 0.33 gives 1 and 0.66 gives 2.
    return v < firstChoiceBelow ? 0 : (v < secondChoiceBelow ? 1 : 2);
}

// What follows the number at the start of a typed text ("kHz" in "5.7kHz").
juce::String unitAfterNumber (const juce::String& text)
{
    // The pointer walks inside t, so t must live until the remainder has been copied into the
    // returned string.
    const auto t = text.trimStart();
    auto p = t.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    while (juce::CharacterFunctions::isDigit (*p) || *p == '.')
        ++p;

    // An exponent is skipped only when a digit follows it: "5e3kHz" leaves "kHz", while "5eV"
    // leaves "eV".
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

juce::String onOffText (const ShapeNumbers& numbers, float v)
{
    const auto isSet = !(v < 0.5f);
    return isSet == numbers.isOnAtTop ? "on" : "off";
}

float typedOnOff (const ShapeNumbers& numbers, const juce::String& text)
{
    const auto onValue = numbers.isOnAtTop ? 1.0f : 0.0f;
    const auto t = text.trim();

    if (t.equalsIgnoreCase ("on"))
        return onValue;

    if (t.equalsIgnoreCase ("off"))
        return 1.0f - onValue;

    return 0.0f;
}

juce::String linearText (const ShapeNumbers& numbers, float v)
{
    const auto x = numbers.offset + numbers.span * v;
    // Anything below 0.1, negative numbers included, gets two decimals, so 0.05 isn't rounded away
    // to one.
    const auto number = numbers.showsDecimals ? withDecimals (x, x < 0.1f ? 2 : 1) : juce::String (truncated (x));
    return juce::String::fromUTF8 (numbers.prefix) + number + numbers.unit;
}

float typedLinear (const ShapeNumbers& numbers, const juce::String& text)
{
    auto t = text;
    const auto prefix = juce::String::fromUTF8 (numbers.prefix);

    // The shown text starts with the prefix ("±"), which is no part of the number.
    if (prefix.isNotEmpty())
    {
        t = t.trimStart();

        if (t.startsWith (prefix))
            t = t.substring (prefix.length());
    }

    const auto n = typedNumber (t) - numbers.offset;
    // A non-zero typedFactor replaces the division by the span. Without one, an offset of 20 and a
    // span of 80 turn a typed 60 into (60 - 20) / 80 = 0.5.
    const auto v = numbers.typedFactor != 0.0f ? n * numbers.typedFactor : n / numbers.span;
    return numbers.typedIsBounded ? juce::jlimit (0.0f, 1.0f, v) : v;
}

juce::String logarithmicText (const ShapeNumbers& numbers, float v)
{
    const auto hz = verdel::normalisedToLog (v, numbers.minimumHz, numbers.maximumHz);

    if (!numbers.showsKilohertz || hz < 1000.0f)
        return juce::String (truncated (hz)) + "Hz";

    return withDecimals (hz / 1000.0f, 1) + "kHz";
}

float typedLogarithmic (const ShapeNumbers& numbers, const juce::String& text)
{
    auto hz = typedNumber (text);

    // The number is taken as hertz unless its unit starts with k: "5.7k" becomes 5700, a plain
    // "5.7" stays 5.7.
    if (numbers.showsKilohertz && unitAfterNumber (text).startsWithIgnoreCase ("k"))
        hz *= 1000.0f;

    return juce::jlimit (0.0f, 1.0f, verdel::logToNormalised (hz, numbers.minimumHz, numbers.maximumHz));
}

float typedChoice (const ShapeNumbers& numbers, const juce::String& text)
{
    const auto t = text.trim();

    // 0.5 and 1.0 fall inside the ranges choiceIndex gives to choices 1 and 2, so the text
    // survives a round trip. Unmatched text selects the first choice.
    if (t.equalsIgnoreCase (numbers.choices[1]))
        return 0.5f;

    if (t.equalsIgnoreCase (numbers.choices[2]))
        return 1.0f;

    return 0.0f;
}

juce::String masterGainText (float v)
{
    const auto g = linearMasterGain (v);
    // Zero gain has no logarithm, so it takes the -100 dB floor directly.
    auto d = g > 0.0f ? 20.0 * std::log10 (static_cast<double> (g)) : -100.0;
    d = juce::jmax (d, -100.0);

    auto t = withDecimals (d, 1);

    // A gain a hair under unity must not read as "-0.0".
    if (t == "-0.0")
        t = "0.0";

    if (verdel::leadingNumber (t) > 0.0)
        return "+" + t + "dB";

    // The floor reads as "-inf dB". At v = 0.5 the gain is about 0.496, or -6.09 dB, which would
    // round to "-6.1" and is shown as "-6.0".
    if (t.contains ("-100"))
        t = "-inf ";
    else if (t.equalsIgnoreCase ("-6.1"))
        t = "-6.0";

    return t + "dB";
}

float typedMasterGain (const juce::String& text)
{
    const auto n = typedNumber (text);
    const auto e = n > -100.0f ? std::pow (10.0f, n * 0.05f) : 0.0f;
    // Inverts linearMasterGain piece by piece: -12 dB is a gain of about 0.251, giving 0.71 *
    // 0.501 = 0.356.
    const auto v = e < 1.0f ? 0.71f * std::sqrt (e) : 0.71f + (e - 1.0f) * 0.29f;
    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

juce::String ParameterInfo::text (float v) const
{
    switch (shape)
    {
        case ParameterShape::onOff:
            return onOffText (numbers, v);
        case ParameterShape::percent:
            return juce::String (truncated (100.0f * v)) + "%";
        case ParameterShape::squaredDecibels:
            return withDecimals (squaredDecibelRange * v * v, 1) + "dB";
        case ParameterShape::linear:
            return linearText (numbers, v);
        case ParameterShape::logarithmic:
            return logarithmicText (numbers, v);
        case ParameterShape::threeWayChoice:
            return numbers.choices[static_cast<size_t> (choiceIndex (v))];
        case ParameterShape::masterGain:
            return masterGainText (v);
    }

    return "NA";
}

// Percent, squared-decibel and unbounded linear results may exceed 1: "150%" gives 1.5.
float ParameterInfo::valueForText (const juce::String& typed) const
{
    switch (shape)
    {
        case ParameterShape::onOff:
            return typedOnOff (numbers, typed);
        case ParameterShape::percent:
            return typedNumber (typed) / 100.0f;

        case ParameterShape::squaredDecibels:
        {
            const auto n = typedNumber (typed);
            // Inverts 12·v²: 3 dB gives sqrt(0.25) = 0.5. Zero and negative numbers give 0, which
            // keeps the root defined.
            return n > 0.0f ? std::sqrt (n / squaredDecibelRange) : 0.0f;
        }

        case ParameterShape::linear:
            return typedLinear (numbers, typed);
        case ParameterShape::logarithmic:
            return typedLogarithmic (numbers, typed);
        case ParameterShape::threeWayChoice:
            return typedChoice (numbers, typed);
        case ParameterShape::masterGain:
            return typedMasterGain (typed);
    }

    return 0.0f;
}

float ParameterInfo::engineQuantity (float v) const noexcept
{
    switch (shape)
    {
        case ParameterShape::onOff:
            // This is the raw switch position; isOnAtTop affects only the texts.
            return v >= 0.5f ? 1.0f : 0.0f;
        case ParameterShape::percent:
            return v;
        case ParameterShape::squaredDecibels:
            return squaredDecibelRange * v * v;
        case ParameterShape::linear:
            // With a positive span, a value below 0 can't take the quantity under the offset;
            // there is no matching upper limit.
            return juce::jmax (numbers.offset, numbers.offset + numbers.span * v);
        case ParameterShape::logarithmic:
            return verdel::normalisedToLog (v, numbers.minimumHz, numbers.maximumHz);
        case ParameterShape::threeWayChoice:
            return static_cast<float> (choiceIndex (v));
        case ParameterShape::masterGain:
            return linearMasterGain (v);
    }

    return 0.0f;
}

SlapbackSpread slapbackSpreadFor (float v) noexcept
{
    // The cast relies on the enumerators being numbered 0 wide, 1 stereo, 2 mono, or
    // valueOfSlapbackSpread would no longer invert it.
    return static_cast<SlapbackSpread> (choiceIndex (v));
}

float valueOfSlapbackSpread (SlapbackSpread spread) noexcept
{
    switch (spread)
    {
        case SlapbackSpread::wide:
            return 0.0f;
        case SlapbackSpread::stereo:
            return 0.5f;
        case SlapbackSpread::mono:
            return 1.0f;
    }

    return 0.0f;
}

float linearMasterGain (float v) noexcept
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

double gainFromDecibels (double decibels) noexcept
{
    // The factor is ln(10) / 20, so -6 dB gives about 0.501. At -144.5 dB and below the result is
    // exact silence.
    return decibels > -144.5 ? std::exp (decibels * 0.115129254649702) : 0.0;
}
