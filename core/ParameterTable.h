#pragma once

#include <array>

// The 25 automatable parameters in host order. The names are part of the
// preset format (blanks removed they become attribute names), so
// "Stere Mono Bass" stays as it is.
namespace ParameterIndex
{
enum : int
{
    contourLow = 0,
    contourHigh,
    contourBypass,
    vibeDepth,
    vibeRate,
    vibeSpread,
    vibeBypass,
    slapbackLevel,
    slapbackDelay,
    slapbackSpread,
    slapbackBypass,
    ambienceLevel,
    ambienceSize,
    ambienceDamping,
    ambienceBypass,
    ensembleAmount,
    ensembleDepth,
    ensembleSpread,
    ensembleBypass,
    stereoSideLevel,
    stereoMonoBass,
    stereoBypass,
    masterMix,
    masterGain,
    masterBypass,
    count
};
} // namespace ParameterIndex

struct ParameterInfo
{
    const char* name;
    float initialValue;
};

constexpr std::array<ParameterInfo, ParameterIndex::count> parameterTable { {
    { "Contour Low", 0.28f },
    { "Contour High", 0.40f },
    { "Contour Bypass", 1.0f },
    { "Vibe Depth", 0.20f },
    { "Vibe Rate", 0.09f },
    { "Vibe Spread", 0.50f },
    { "Vibe Bypass", 1.0f },
    { "Slapback Level", 0.30f },
    { "Slapback Delay", 0.26f },
    { "Slapback Spread", 0.50f },
    { "Slapback Bypass", 1.0f },
    { "Ambience Level", 0.50f },
    { "Ambience Size", 0.50f },
    { "Ambience Damping", 0.66f },
    { "Ambience Bypass", 1.0f },
    { "Ensemble Amount", 0.25f },
    { "Ensemble Depth", 0.30f },
    { "Ensemble Spread", 0.50f },
    { "Ensemble Bypass", 1.0f },
    { "Stereo SideLevel", 0.30f },
    { "Stere Mono Bass", 0.50f },
    { "Stereo Bypass", 1.0f },
    { "Master Mix", 1.0f },
    { "Master Gain", 0.71f },
    { "Master Bypass", 0.0f },
} };

// A module's own switch parameter; 0.5 or more means the module is on.
constexpr bool isModuleSwitch (int index) noexcept
{
    return index == ParameterIndex::contourBypass || index == ParameterIndex::vibeBypass
        || index == ParameterIndex::slapbackBypass || index == ParameterIndex::ambienceBypass
        || index == ParameterIndex::ensembleBypass || index == ParameterIndex::stereoBypass;
}
