#include "core/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace ParameterIndex;

struct QuantityCase
{
    int index;
    float value;
    float quantity;
};

// The quantity each engine setter receives, at the ends of the ranges and
// around the switch and choice thresholds.
TEST (ParameterTable, EngineQuantitiesFollowTheShapes)
{
    const QuantityCase cases[] = {
        {contourLow, 0.5f, 3.0f},
        {contourHigh, 1.0f, 12.0f},
        {stereoSideLevel, 0.0f, 0.0f},
        {contourBypass, 0.49f, 0.0f},
        {contourBypass, 0.5f, 1.0f},
        {masterBypass, 0.5f, 1.0f},
        {masterBypass, 0.2f, 0.0f},
        {vibeDepth, 0.2f, 10.0f},
        {vibeDepth, 1.0f, 50.0f},
        {vibeRate, 0.0f, 0.05f},
        {vibeRate, 1.0f, 10.0f},
        {slapbackDelay, 0.0f, 30.0f},
        {slapbackDelay, 1.0f, 300.0f},
        {slapbackSpread, 0.32f, 0.0f},
        {slapbackSpread, 0.33f, 1.0f},
        {slapbackSpread, 0.65f, 1.0f},
        {slapbackSpread, 0.66f, 2.0f},
        {ambienceDamping, 0.0f, 500.0f},
        {ambienceDamping, 1.0f, 20000.0f},
        {stereoMonoBass, 0.0f, 20.0f},
        {stereoMonoBass, 1.0f, 500.0f},
        {masterGain, 0.0f, 0.0f},
        {masterGain, 0.71f, 1.0f},
        {masterGain, 1.0f, 2.0f},
        {masterMix, 0.37f, 0.37f},
        {ensembleAmount, 0.25f, 0.25f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (parameterTable[(size_t)c.index].engineQuantity (c.value), c.quantity, 1.0e-3f * std::max (1.0f, c.quantity))
            << parameterTable[(size_t)c.index].name << " at " << c.value;
}

// The spread's three settings, as the editor's labels set them, read back
// as the same setting, text and engine choice.
TEST (ParameterTable, SlapbackSpreadSettingsRoundTrip)
{
    const auto& row = parameterTable[slapbackSpread];
    const struct
    {
        SlapbackSpread spread;
        const char* text;
    } settings[] = {{SlapbackSpread::wide, "Wide"}, {SlapbackSpread::stereo, "Stereo"}, {SlapbackSpread::mono, "Mono"}};

    for (const auto& s : settings)
    {
        const auto v = valueOfSlapbackSpread (s.spread);
        EXPECT_EQ (slapbackSpreadFor (v), s.spread) << s.text;
        EXPECT_EQ (row.text (v), s.text);
        EXPECT_EQ (row.valueForText (s.text), v);
        EXPECT_EQ (row.engineQuantity (v), static_cast<float> (static_cast<int> (s.spread)));
    }
}

// Exactly the six module switches are switches that a module owns, and only
// the master bypass is set on the calling thread.
TEST (ParameterTable, SwitchesAndTheirThreads)
{
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto& row = parameterTable[(size_t)i];
        const juce::String name (row.name);
        EXPECT_EQ (isModuleSwitch (i), name.endsWith ("Bypass") && i != masterBypass) << row.name;
        EXPECT_EQ (row.setsAtOnce, i == masterBypass) << row.name;
        EXPECT_NE (row.setter, nullptr) << row.name;
    }
}
} // namespace
