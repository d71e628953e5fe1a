#pragma once

#include <juce_core/juce_core.h>

#include <array>

class MasterPath;
class ModuleChain;
class VerdelProcessor;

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

// What a normalised value v means. The shape decides the text shown for v,
// how a typed text becomes a value and the quantity handed to the engine
// setter (in brackets):
// - onOff: "on"/"off" around 0.5 [1 from 0.5, else 0]
// - percent: int(100·v) + "%" [v]
// - squaredDecibels: 12·v² dB with one decimal [the decibels]
// - linear: offset + span·v with its prefix and unit [at least the offset]
// - logarithmic: a frequency spread logarithmically over a range [hertz]
// - threeWayChoice: one of three texts, split at 0.33 and 0.66 [0, 1 or 2]
// - masterGain: decibels of the output gain [the linear gain]
enum class ParameterShape
{
    onOff,
    percent,
    squaredDecibels,
    linear,
    logarithmic,
    threeWayChoice,
    masterGain
};

// The three settings of "Slapback Spread", in the order of their values.
enum class SlapbackSpread : int
{
    wide = 0,
    stereo,
    mono
};

// The numbers a shape needs; each shape reads only its own fields.
struct ShapeNumbers
{
    // onOff: whether the text says "on" from 0.5 (a module's switch) or
    // below it (the master bypass, whose "on" means the effect runs).
    bool isOnAtTop = true;

    // linear: the shown number is offset + span·v. A typed number n reads as
    // (n − offset)·typedFactor, or divided by span when typedFactor is 0,
    // and is bounded to 0..1 when typedIsBounded. The text has one decimal
    // (two below 0.1) when showsDecimals, else the number cut toward zero.
    float offset = 0.0f;
    float span = 1.0f;
    float typedFactor = 0.0f;
    bool typedIsBounded = false;
    bool showsDecimals = false;
    const char* prefix = ""; // UTF-8
    const char* unit = "";

    // logarithmic: the range in hertz; with showsKilohertz, 1000 Hz and up
    // read as kilohertz and a typed "k" after the number multiplies by 1000.
    float minimumHz = 1.0f;
    float maximumHz = 1.0f;
    bool showsKilohertz = false;

    // threeWayChoice: the texts of the three settings.
    std::array<const char*, 3> choices{"", "", ""};
};

// The engine controls a setter reaches.
struct EngineTargets
{
    ModuleChain& chain;
    MasterPath& masterPath;
    VerdelProcessor& processor;
};

// Hands the quantity of the shape (see ParameterShape) to one engine control.
using EngineSetter = void (*) (EngineTargets&, float quantity) noexcept;

// The engine setter of each parameter; defined in EngineControls.cpp.
namespace engineSetters
{
void contourLow (EngineTargets&, float decibels) noexcept;
void contourHigh (EngineTargets&, float decibels) noexcept;
void contourOn (EngineTargets&, float isOn) noexcept;
void vibeDepth (EngineTargets&, float cents) noexcept;
void vibeRate (EngineTargets&, float hz) noexcept;
void vibeSpread (EngineTargets&, float fraction) noexcept;
void vibeOn (EngineTargets&, float isOn) noexcept;
void slapbackLevel (EngineTargets&, float fraction) noexcept;
void slapbackDelay (EngineTargets&, float ms) noexcept;
void slapbackSpread (EngineTargets&, float choice) noexcept;
void slapbackOn (EngineTargets&, float isOn) noexcept;
void ambienceLevel (EngineTargets&, float fraction) noexcept;
void ambienceSize (EngineTargets&, float fraction) noexcept;
void ambienceDamping (EngineTargets&, float hz) noexcept;
void ambienceOn (EngineTargets&, float isOn) noexcept;
void ensembleAmount (EngineTargets&, float fraction) noexcept;
void ensembleDepth (EngineTargets&, float fraction) noexcept;
void ensembleSpread (EngineTargets&, float fraction) noexcept;
void ensembleOn (EngineTargets&, float isOn) noexcept;
void stereoSideLevel (EngineTargets&, float decibels) noexcept;
void stereoMonoBass (EngineTargets&, float hz) noexcept;
void stereoOn (EngineTargets&, float isOn) noexcept;
void masterMix (EngineTargets&, float fraction) noexcept;
void masterGain (EngineTargets&, float gain) noexcept;
void masterBypass (EngineTargets&, float isBypassed) noexcept;
} // namespace engineSetters

// One parameter: its name, initial value, shape and engine setter. Texts,
// text reading and the engine quantity all follow from the shape.
struct ParameterInfo
{
    const char* name;
    float initialValue;
    ParameterShape shape;
    ShapeNumbers numbers;
    EngineSetter setter;

    // The master bypass is set at once on the calling thread (its crossfade
    // takes the change over by itself); every other control is handed to the
    // audio thread.
    bool setsAtOnce = false;

    // The text shown for v; any v, in range or not.
    juce::String text (float v) const;

    // The normalised value of a typed text; not bounded unless the shape says so.
    float valueForText (const juce::String& typed) const;

    // The quantity the engine setter takes for v.
    float engineQuantity (float v) const noexcept;
};

// Rows of each shape, as the table below writes them.
namespace parameterRows
{
constexpr ParameterInfo onOff (const char* name, float initialValue, EngineSetter setter, bool isOnAtTop = true)
{
    ShapeNumbers numbers;
    numbers.isOnAtTop = isOnAtTop;
    return {name, initialValue, ParameterShape::onOff, numbers, setter};
}

constexpr ParameterInfo percent (const char* name, float initialValue, EngineSetter setter)
{
    return {name, initialValue, ParameterShape::percent, {}, setter};
}

constexpr ParameterInfo squaredDecibels (const char* name, float initialValue, EngineSetter setter)
{
    return {name, initialValue, ParameterShape::squaredDecibels, {}, setter};
}

struct LinearScale
{
    float offset;
    float span;
    float typedFactor;
    bool typedIsBounded;
    bool showsDecimals;
    const char* prefix;
    const char* unit;
};

constexpr ParameterInfo linear (const char* name, float initialValue, LinearScale scale, EngineSetter setter)
{
    ShapeNumbers numbers;
    numbers.offset = scale.offset;
    numbers.span = scale.span;
    numbers.typedFactor = scale.typedFactor;
    numbers.typedIsBounded = scale.typedIsBounded;
    numbers.showsDecimals = scale.showsDecimals;
    numbers.prefix = scale.prefix;
    numbers.unit = scale.unit;
    return {name, initialValue, ParameterShape::linear, numbers, setter};
}

constexpr ParameterInfo logarithmic (const char* name, float initialValue, float minimumHz, float maximumHz, bool showsKilohertz, EngineSetter setter)
{
    ShapeNumbers numbers;
    numbers.minimumHz = minimumHz;
    numbers.maximumHz = maximumHz;
    numbers.showsKilohertz = showsKilohertz;
    return {name, initialValue, ParameterShape::logarithmic, numbers, setter};
}

constexpr ParameterInfo threeWayChoice (const char* name, float initialValue, std::array<const char*, 3> choices, EngineSetter setter)
{
    ShapeNumbers numbers;
    numbers.choices = choices;
    return {name, initialValue, ParameterShape::threeWayChoice, numbers, setter};
}

constexpr ParameterInfo masterGain (const char* name, float initialValue, EngineSetter setter)
{
    return {name, initialValue, ParameterShape::masterGain, {}, setter};
}

constexpr ParameterInfo setAtOnce (ParameterInfo info)
{
    info.setsAtOnce = true;
    return info;
}

// 1/9.95 and 1/270, rounded as the typed rates and delays have always been read.
constexpr float typedRateFactor = 0.10050251f;
constexpr float typedDelayFactor = 0.0037037036f;

constexpr std::array<ParameterInfo, ParameterIndex::count> makeTable()
{
    return {{
        squaredDecibels ("Contour Low", 0.28f, engineSetters::contourLow),
        squaredDecibels ("Contour High", 0.40f, engineSetters::contourHigh),
        onOff ("Contour Bypass", 1.0f, engineSetters::contourOn),
        linear ("Vibe Depth", 0.20f, {0.0f, 50.0f, 0.0f, true, false, "\xc2\xb1", "cents"}, engineSetters::vibeDepth),
        linear ("Vibe Rate", 0.09f, {0.05f, 9.95f, typedRateFactor, false, true, "", "Hz"}, engineSetters::vibeRate),
        percent ("Vibe Spread", 0.50f, engineSetters::vibeSpread),
        onOff ("Vibe Bypass", 1.0f, engineSetters::vibeOn),
        percent ("Slapback Level", 0.30f, engineSetters::slapbackLevel),
        linear ("Slapback Delay", 0.26f, {30.0f, 270.0f, typedDelayFactor, false, false, "", "ms"}, engineSetters::slapbackDelay),
        threeWayChoice ("Slapback Spread", 0.50f, {"Wide", "Stereo", "Mono"}, engineSetters::slapbackSpread),
        onOff ("Slapback Bypass", 1.0f, engineSetters::slapbackOn),
        percent ("Ambience Level", 0.50f, engineSetters::ambienceLevel),
        percent ("Ambience Size", 0.50f, engineSetters::ambienceSize),
        logarithmic ("Ambience Damping", 0.66f, 500.0f, 20000.0f, true, engineSetters::ambienceDamping),
        onOff ("Ambience Bypass", 1.0f, engineSetters::ambienceOn),
        percent ("Ensemble Amount", 0.25f, engineSetters::ensembleAmount),
        percent ("Ensemble Depth", 0.30f, engineSetters::ensembleDepth),
        percent ("Ensemble Spread", 0.50f, engineSetters::ensembleSpread),
        onOff ("Ensemble Bypass", 1.0f, engineSetters::ensembleOn),
        squaredDecibels ("Stereo SideLevel", 0.30f, engineSetters::stereoSideLevel),
        logarithmic ("Stere Mono Bass", 0.50f, 20.0f, 500.0f, false, engineSetters::stereoMonoBass),
        onOff ("Stereo Bypass", 1.0f, engineSetters::stereoOn),
        percent ("Master Mix", 1.0f, engineSetters::masterMix),
        masterGain ("Master Gain", 0.71f, engineSetters::masterGain),
        setAtOnce (onOff ("Master Bypass", 0.0f, engineSetters::masterBypass, false)),
    }};
}
} // namespace parameterRows

constexpr std::array<ParameterInfo, ParameterIndex::count> parameterTable = parameterRows::makeTable();

// A module's own switch parameter; 0.5 or more means the module is on.
constexpr bool isModuleSwitch (int index) noexcept
{
    return index >= 0 && index < ParameterIndex::masterBypass && parameterTable[static_cast<size_t> (index)].shape == ParameterShape::onOff;
}

// The setting of "Slapback Spread" for v, and the value each setting is set
// to (the editor's three labels, the typed texts).
SlapbackSpread slapbackSpreadFor (float v) noexcept;
float valueOfSlapbackSpread (SlapbackSpread spread) noexcept;

// The linear output gain of "Master Gain": 0 is silence, 0.71 unity, 1.0 a gain of 2.
float linearMasterGain (float v) noexcept;

// Decibels to a linear gain; silence at -144.5 dB and below.
double gainFromDecibels (double decibels) noexcept;
