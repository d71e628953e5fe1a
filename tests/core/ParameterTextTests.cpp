/*
 * Checks both directions between a parameter's unit-range value and the text shown for it, then
 * the bounding of stored values and the list the processor gives the host. The helpers text() and
 * reading() call FloatParameter's static functions by index, so the text tests need no processor;
 * the ParameterValue fixture builds one for the tests of setValue() and host order. Tables pin
 * single values, and a sweep feeds shown texts back through the reader. The initial texts depend
 * on the index order in ParameterIndex.
 */
#include "core/FloatParameter.h"
#include "core/HalcyraProcessor.h"
#include "core/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ParameterIndex;

juce::String text (int index, float v)
{
    return FloatParameter::textForValue (index, v);
}

// Decodes the typed bytes as UTF-8, since the plus-minus sign in the cents texts takes two bytes.
float reading (int index, const char* typed)
{
    return FloatParameter::valueForText (index, juce::String::fromUTF8 (typed));
}

// One text per parameter in index order, so moving or adding a parameter means doing the same
// here. The cents literal is split because a hex escape takes in the hex digits after it and would
// swallow the 1, the 0 and the c.
const char* const initialTexts[ParameterIndex::count] = {
    "0.9dB", "1.9dB", "on", "\xc2\xb1" "10cents", "0.9Hz", "50%", "on", "30%", "100ms", "Stereo", "on", "50%", "50%",
    "5.7kHz", "on", "25%", "30%", "50%", "on", "1.1dB", "100Hz", "on", "100%", "0.0dB", "on"
};

TEST (ParameterText, InitialValuesShowTheirTexts)
{
    for (int i = 0; i < ParameterIndex::count; ++i)
        EXPECT_EQ (text (i, parameterTable[(size_t) i].initialValue), juce::String::fromUTF8 (initialTexts[i])) << "index " << i;
}

struct TextCase
{
    int index;
    float value;
    const char* expected;
};

// googletest finds this through the argument's namespace, so it must stay beside TextCase; a
// failure then names the index and value instead of dumping the struct's bytes.
void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << "index " << c.index << " value " << c.value;
}

class ParameterTextTable : public testing::TestWithParam<TextCase> {};

TEST_P (ParameterTextTable, ShowsText)
{
    const auto& c = GetParam();
    EXPECT_EQ (text (c.index, c.value), juce::String::fromUTF8 (c.expected));
}

INSTANTIATE_TEST_SUITE_P (RangeEnds, ParameterTextTable, testing::Values (
    TextCase { vibeRate, 0.0f, "0.05Hz" },
    TextCase { vibeRate, 1.0f, "10.0Hz" },
    TextCase { slapbackDelay, 1.0f, "300ms" },
    TextCase { slapbackDelay, 0.0f, "30ms" },
    TextCase { ambienceDamping, 0.0f, "500Hz" },
    TextCase { ambienceDamping, 1.0f, "20.0kHz" },
    TextCase { stereoMonoBass, 0.0f, "20Hz" },
    TextCase { stereoMonoBass, 1.0f, "500Hz" },
    TextCase { contourLow, 1.0f, "12.0dB" },
    TextCase { contourLow, 0.0f, "0.0dB" },
    TextCase { vibeSpread, 0.999f, "99%" },
    TextCase { vibeDepth, 0.999f, "\xc2\xb1" "49cents" },
    TextCase { slapbackSpread, 0.32f, "Wide" },
    TextCase { slapbackSpread, 0.33f, "Stereo" },
    TextCase { slapbackSpread, 0.66f, "Mono" },
    TextCase { slapbackSpread, 1.0f, "Mono" },
    TextCase { contourBypass, 0.49f, "off" },
    TextCase { contourBypass, 0.5f, "on" },
    TextCase { masterBypass, 0.49f, "on" },
    TextCase { masterBypass, 0.5f, "off" },
    TextCase { masterGain, 0.0f, "-inf dB" },
    TextCase { masterGain, 0.5f, "-6.0dB" },
    TextCase { masterGain, 0.71f, "0.0dB" },
    TextCase { masterGain, 1.0f, "+6.0dB" },
    TextCase { 25, 0.5f, "NA" },
    TextCase { -1, 0.5f, "NA" }));

struct ReadingCase
{
    int index;
    const char* typed;
    float expected;
};

void PrintTo (const ReadingCase& c, std::ostream* os)
{
    *os << "index " << c.index << " text " << c.typed;
}

class ParameterReadingTable : public testing::TestWithParam<ReadingCase> {};

TEST_P (ParameterReadingTable, ReadsTypedText)
{
    const auto& c = GetParam();
    // The expected values are rounded to about five decimals, hence a tolerance and not equality.
    EXPECT_NEAR (reading (c.index, c.typed), c.expected, 1.0e-4f) << "typed \"" << c.typed << "\"";
}

// Readings invert the display curves: 200 ms gives (200 - 30) / 270 = 0.62963, and +3 dB is a gain
// of 1.41254, so 0.71 + 0.29 * 0.41254 = 0.82964. The Vibe Spread percentage is not bounded here,
// 150 giving 1.5, while depth stops at 1. A gain of -120 must read as 0, not as the 0.00071 that
// the square law would give. Unknown words land on Wide for the spread and on 0 dB for the gain.
INSTANTIATE_TEST_SUITE_P (TypedTexts, ParameterReadingTable, testing::Values (
    ReadingCase { vibeSpread, "75", 0.75f },
    ReadingCase { vibeSpread, "150", 1.5f },
    ReadingCase { slapbackDelay, "200ms", 0.62963f },
    ReadingCase { vibeDepth, "12", 0.24f },
    ReadingCase { vibeDepth, "\xc2\xb1" "10cents", 0.2f },
    ReadingCase { vibeDepth, "100", 1.0f },
    ReadingCase { vibeRate, "0.05", 0.0f },
    ReadingCase { vibeRate, "10", 1.0f },
    ReadingCase { ambienceDamping, "1000", 0.18790f },
    ReadingCase { ambienceDamping, "30000", 1.0f },
    ReadingCase { ambienceDamping, "5.7kHz", 0.6597f },
    ReadingCase { ambienceDamping, "500Hz", 0.0f },
    ReadingCase { stereoMonoBass, "100Hz", 0.5f },
    ReadingCase { contourLow, "12", 1.0f },
    ReadingCase { contourLow, "-3", 0.0f },
    ReadingCase { contourHigh, "-0.5", 0.0f },
    ReadingCase { stereoSideLevel, "-12dB", 0.0f },
    ReadingCase { slapbackSpread, "mono", 1.0f },
    ReadingCase { slapbackSpread, "Stereo", 0.5f },
    ReadingCase { slapbackSpread, "WIDE", 0.0f },
    ReadingCase { slapbackSpread, "other", 0.0f },
    ReadingCase { masterGain, "0", 0.71f },
    ReadingCase { masterGain, "+3", 0.82964f },
    ReadingCase { masterGain, "+6.0", 0.99860f },
    ReadingCase { masterGain, "-6", 0.50264f },
    ReadingCase { masterGain, "-120", 0.0f },
    ReadingCase { masterGain, "-inf", 0.0f },
    ReadingCase { masterGain, "loud", 0.71f },
    ReadingCase { 25, "0.5", 0.0f }));

// Every shown text reads back to (about) the value that produced it, so a
// host's text entry round-trips.
TEST (ParameterText, SwitchTextsReadBackToTheirValues)
{
    for (int index : { contourBypass, vibeBypass, slapbackBypass, ambienceBypass, ensembleBypass, stereoBypass })
    {
        EXPECT_EQ (reading (index, "on"), 1.0f) << index;
        EXPECT_EQ (reading (index, "off"), 0.0f) << index;
        EXPECT_EQ (reading (index, " ON "), 1.0f) << index;
    }

    // The text tells whether processing runs, so a master bypass at 1 reads as off.
    EXPECT_EQ (reading (masterBypass, "on"), 0.0f);
    EXPECT_EQ (reading (masterBypass, "off"), 1.0f);
}

// A shown text reads back to a value that shows the same text (or sits on
// the edge of it, where a truncated text and the float reading meet), so
// typing what the host displays never moves the parameter elsewhere.
TEST (ParameterText, ShownTextsReadBackToTheSameText)
{
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        for (int step = 0; step <= 100; ++step)
        {
            const auto v = (float) step / 100.0f;
            const auto shown = text (index, v);
            const auto readBack = FloatParameter::valueForText (index, shown);
            // Cut texts make the exact edge fragile: 14 cents reads as 0.28, and if 0.28 * 50 came
            // out just under 14 the display would drop to 13. The nudge of 0.00002 is worth 0.001
            // cents there, enough to cross a rounding error but not to hide a wrong reading.
            const auto showsSame = text (index, readBack) == shown || text (index, readBack + 2.0e-5f) == shown
                                || text (index, readBack - 2.0e-5f) == shown;
            EXPECT_TRUE (showsSame) << "index " << index << " value " << v << " text " << shown << " reads back as " << readBack;
        }
    }
}

TEST (ParameterText, MasterGainIsContinuousAndUnityAtItsDefault)
{
    EXPECT_FLOAT_EQ (FloatParameter::linearMasterGain (0.0f), 0.0f);
    EXPECT_EQ (FloatParameter::linearMasterGain (0.71f), 1.0f) << "the default is exactly unity";
    EXPECT_NEAR (FloatParameter::linearMasterGain (1.0f), 2.0f, 1.0e-6f);
    // The curve changes shape at 0.71, so a tiny step past that point would expose a jump between
    // its two parts.
    EXPECT_NEAR (FloatParameter::linearMasterGain (0.7100001f), FloatParameter::linearMasterGain (0.71f), 1.0e-5f);

    // typing the shown text gives back the value: "+3.0dB" from "+3"
    EXPECT_EQ (text (masterGain, reading (masterGain, "+3")), "+3.0dB");
}

class ParameterValue : public testing::Test
{
protected:
    HalcyraProcessor processor;
};

TEST_F (ParameterValue, SetValueBoundsToTheUnitRange)
{
    auto& p = *processor.parameters[slapbackDelay];

    const std::pair<float, float> rows[] = {
        { 0.5f, 0.5f },
        { -1.0f, 0.0f },
        { 2.0f, 1.0f },
        { 1.0e30f, 1.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.26f },
    };

    // One parameter takes the rows in turn. The not-a-number row follows one that stored 0, so
    // 0.26 proves a fall back to the default and not a kept value.
    for (const auto& [given, stored] : rows)
    {
        p.setValue (given);
        EXPECT_FLOAT_EQ (p.getValue(), stored) << "given " << given;
    }
}

TEST_F (ParameterValue, TableMatchesTheHostOrder)
{
    const auto& params = processor.getParameters();
    // A wrong count must stop the test, because the loop below indexes both lists.
    ASSERT_EQ (params.size(), ParameterIndex::count);

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto* p = params[i];
        // Compares pointers: the processor's own array and the host's list must hold the same
        // objects in the same order.
        EXPECT_EQ (p, processor.parameters[(size_t) i]);
        EXPECT_EQ (p->getName (4), parameterTable[(size_t) i].name) << "the whole name, whatever the maximum";
        EXPECT_FLOAT_EQ (p->getValue(), parameterTable[(size_t) i].initialValue);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), parameterTable[(size_t) i].initialValue);
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isDiscrete());
        EXPECT_EQ (p->getVersionHint(), 1);
    }

    // The saved state's attribute list has the same letters without the spaces, StereMonoBass, so
    // the two spellings must stay in step.
    EXPECT_EQ (params[20]->getName (100), "Stere Mono Bass");
}
} // namespace
