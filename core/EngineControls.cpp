#include "core/HalcyraProcessor.h"

#include "core/ValueMapping.h"
#include "engine/ModuleChain.h"

#include <cmath>

namespace
{
double gainOfDecibels (float decibels) noexcept
{
    return FloatParameter::gainFromDecibels (static_cast<double> (decibels));
}

ModuleCode moduleOfSwitch (int parameterIndex) noexcept
{
    using namespace ParameterIndex;

    switch (parameterIndex)
    {
        case vibeBypass:     return ModuleCode::vibe;
        case slapbackBypass: return ModuleCode::slapback;
        case ambienceBypass: return ModuleCode::ambience;
        case ensembleBypass: return ModuleCode::ensemble;
        case stereoBypass:   return ModuleCode::stereo;
        default:             return ModuleCode::contour;
    }
}
} // namespace

void HalcyraProcessor::driveControl (int parameterIndex, float value) noexcept
{
    // Before the engines exist nothing but the stored value changes;
    // prepareToPlay pushes every value again.
    if (moduleChain == nullptr)
        return;

    if (parameterIndex == ParameterIndex::masterBypass)
    {
        setBypass (value >= 0.5f);
        return;
    }

    pendingControls.post (parameterIndex);
}

void HalcyraProcessor::applyPendingControls() noexcept
{
    pendingControls.take ([this] (int index)
                          { applyControl (index, parameters[static_cast<size_t> (index)]->getValue()); });
}

void HalcyraProcessor::applyControl (int parameterIndex, float v) noexcept
{
    using namespace ParameterIndex;

    auto& chain = *moduleChain;

    if (isModuleSwitch (parameterIndex))
    {
        const auto module = moduleOfSwitch (parameterIndex);
        chain.setEnabled (module, v >= 0.5f);

        // Ambience keeps its tail so it resumes when switched back on.
        if (v < 0.5f && module != ModuleCode::ambience)
            chain.resetEngine (module);

        return;
    }

    switch (parameterIndex)
    {
        case contourLow:
            chain.contour->setLowGain (gainOfDecibels (12.0f * v * v));
            break;

        case contourHigh:
            // The scale shows 12 dB; the filter tops out at 6/7 of it.
            chain.contour->setHighGain (FloatParameter::gainFromDecibels (static_cast<double> (12.0f * v * v) * 0.8571428571428571));
            break;

        case vibeDepth:
            chain.vibe->setDepthRatio (static_cast<double> (std::pow (2.0f, 50.0f * v / 1200.0f) - 1.0f));
            break;

        case vibeRate:
            chain.vibe->setRate (static_cast<double> (juce::jmax (0.05f, 0.05f + 9.95f * v)));
            break;

        case vibeSpread:
            chain.vibe->setSpread (static_cast<double> (180.0f * v));
            break;

        case slapbackLevel:
            chain.slapback->setLevel (static_cast<double> (0.7f * v * v));
            break;

        case slapbackDelay:
            chain.slapback->setDelayTime (static_cast<double> (juce::jmax (30.0f, 30.0f + 270.0f * v)));
            break;

        case slapbackSpread:
            chain.slapback->setSpreadMode (v < 0.33f ? 2 : (v < 0.66f ? 1 : 0));
            break;

        case ambienceLevel:
            chain.ambience->setLevel (static_cast<double> (v * v));
            break;

        case ambienceSize:
            chain.ambience->setSize (static_cast<double> (v), 100.0);
            break;

        case ambienceDamping:
            chain.ambience->setDamping (static_cast<double> (verdel::normalisedToLog (v, 500.0f, 20000.0f)));
            break;

        case ensembleAmount:
            chain.ensemble->setWetDry (static_cast<double> (std::sqrt (v)), static_cast<double> (std::sqrt (1.0f - v)));
            break;

        case ensembleDepth:
            chain.ensemble->setDepthCents (static_cast<double> (15.0f + 25.0f * v));
            break;

        case ensembleSpread:
            chain.ensemble->setSpread (static_cast<double> (180.0f * v));
            break;

        case stereoSideLevel:
            chain.stereo->setSideGain (gainOfDecibels (12.0f * v * v));
            break;

        case stereoMonoBass:
            chain.stereo->setMonoBass (static_cast<double> (verdel::normalisedToLog (v, 20.0f, 500.0f)), 100.0);
            break;

        case masterMix:
            mixSmoother.setTargetValue (v);
            break;

        case masterGain:
            gainSmoother.setTargetValue (FloatParameter::linearMasterGain (v));
            break;

        default:
            break;
    }
}
