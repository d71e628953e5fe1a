/*
 * Carries parameter changes to the engines. driveControl receives a new value and either runs the
 * parameter's setter right there or marks its index in the mailbox; applyPendingControls later
 * takes the marks and runs the remaining setters through applyControl. On both roads
 * engineQuantity turns the stored value into the setter's unit first, and the functions in
 * engineSetters do the last conversion into what an engine or the master path expects.
 */
#include "core/HalcyraProcessor.h"

#include "engine/ModuleChain.h"

#include <cmath>

namespace
{
// A module switched off starts from rest when it is switched on again.
void switchModule (EngineTargets& targets, ModuleCode module, float isOn) noexcept
{
    // Switches arrive as floats, so anything above 0.5 counts as on. The reset comes with
    // switching off, and a repeated off resets the engine again.
    const auto on = isOn > 0.5f;
    targets.chain.setEnabled (module, on);

    if (!on)
        targets.chain.resetEngine (module);
}

SlapbackEngine::SpreadMode spreadMode (SlapbackSpread spread) noexcept
{
    switch (spread)
    {
        case SlapbackSpread::wide:
            return SlapbackEngine::SpreadMode::wide;
        case SlapbackSpread::stereo:
            return SlapbackEngine::SpreadMode::stereo;
        case SlapbackSpread::mono:
            return SlapbackEngine::SpreadMode::mono;
    }

    // Reached when slapbackSpread casts a number that matches no enumerator; stereo is the
    // fallback.
    return SlapbackEngine::SpreadMode::stereo;
}
} // namespace

namespace engineSetters
{
void contourLow (EngineTargets& t, float decibels) noexcept
{
    t.chain.contour->setLowGain (gainFromDecibels (static_cast<double> (decibels)));
}

// A full 12 dB on the scale therefore asks the filter for about 10.29 dB.
void contourHigh (EngineTargets& t, float decibels) noexcept
{
    // The scale shows 12 dB; the filter tops out at 6/7 of it.
    t.chain.contour->setHighGain (gainFromDecibels (static_cast<double> (decibels) * 0.8571428571428571));
}

void contourOn (EngineTargets& t, float isOn) noexcept
{
    switchModule (t, ModuleCode::contour, isOn);
}

void vibeDepth (EngineTargets& t, float cents) noexcept
{
    // Cents become a frequency ratio less one, so no depth gives 0, 100 cents about 0.059 and 1200
    // cents, an octave, exactly 1.
    t.chain.vibe->setDepthRatio (static_cast<double> (std::pow (2.0f, cents / 1200.0f) - 1.0f));
}

void vibeRate (EngineTargets& t, float hz) noexcept
{
    t.chain.vibe->setRate (static_cast<double> (hz));
}

void vibeSpread (EngineTargets& t, float fraction) noexcept
{
    t.chain.vibe->setSpread (static_cast<double> (180.0f * fraction));
}

void vibeOn (EngineTargets& t, float isOn) noexcept
{
    switchModule (t, ModuleCode::vibe, isOn);
}

void slapbackLevel (EngineTargets& t, float fraction) noexcept
{
    // Squaring gives finer steps at the low end, and 0.7 is the ceiling: half way up yields 0.175.
    t.chain.slapback->setLevel (static_cast<double> (0.7f * fraction * fraction));
}

void slapbackDelay (EngineTargets& t, float ms) noexcept
{
    t.chain.slapback->setDelayTime (static_cast<double> (ms));
}

void slapbackSpread (EngineTargets& t, float choice) noexcept
{
    // The cast to int drops any fraction, so 1.9 selects choice 1.
    const auto spread = static_cast<SlapbackSpread> (static_cast<int> (choice));
    t.chain.slapback->setSpreadMode (static_cast<int> (spreadMode (spread)));
}

void slapbackOn (EngineTargets& t, float isOn) noexcept
{
    switchModule (t, ModuleCode::slapback, isOn);
}

void ambienceLevel (EngineTargets& t, float fraction) noexcept
{
    t.chain.ambience->setLevel (static_cast<double> (fraction * fraction));
}

void ambienceSize (EngineTargets& t, float fraction) noexcept
{
    t.chain.ambience->setSize (static_cast<double> (fraction), 100.0);
}

void ambienceDamping (EngineTargets& t, float hz) noexcept
{
    t.chain.ambience->setDamping (static_cast<double> (hz));
}

void ambienceOn (EngineTargets& t, float isOn) noexcept
{
    // Ambience keeps its tail so it resumes when switched back on.
    t.chain.setEnabled (ModuleCode::ambience, isOn > 0.5f);
}

void ensembleAmount (EngineTargets& t, float fraction) noexcept
{
    // Equal-power blend: the squares of the two gains add up to 1, so 0.5 gives about 0.707 for
    // each. The fraction has to stay within 0..1, as a negative root would send not a number to
    // the engine.
    t.chain.ensemble->setWetDry (static_cast<double> (std::sqrt (fraction)), static_cast<double> (std::sqrt (1.0f - fraction)));
}

void ensembleDepth (EngineTargets& t, float fraction) noexcept
{
    // Runs from 15 to 40 cents, so the lowest setting still detunes; 0.5 gives 27.5.
    t.chain.ensemble->setDepthCents (static_cast<double> (15.0f + 25.0f * fraction));
}

void ensembleSpread (EngineTargets& t, float fraction) noexcept
{
    t.chain.ensemble->setSpread (static_cast<double> (180.0f * fraction));
}

void ensembleOn (EngineTargets& t, float isOn) noexcept
{
    switchModule (t, ModuleCode::ensemble, isOn);
}

void stereoSideLevel (EngineTargets& t, float decibels) noexcept
{
    t.chain.stereo->setSideGain (gainFromDecibels (static_cast<double> (decibels)));
}

void stereoMonoBass (EngineTargets& t, float hz) noexcept
{
    t.chain.stereo->setMonoBass (static_cast<double> (hz), 100.0);
}

void stereoOn (EngineTargets& t, float isOn) noexcept
{
    switchModule (t, ModuleCode::stereo, isOn);
}

void masterMix (EngineTargets& t, float fraction) noexcept
{
    t.masterPath.setMixTarget (fraction);
}

void masterGain (EngineTargets& t, float gain) noexcept
{
    // Passed on as it comes, with no decibel conversion here, unlike the contour gains.
    t.masterPath.setGainTarget (gain);
}

void masterBypass (EngineTargets& t, float isBypassed) noexcept
{
    t.processor.setBypass (isBypassed > 0.5f);
}
} // namespace engineSetters

void HalcyraProcessor::driveControl (int parameterIndex, float value) noexcept
{
    // Before the engines exist nothing but the stored value changes;
    // prepareToPlay pushes every value again.
    if (moduleChain == nullptr || parameterIndex < 0 || parameterIndex >= ParameterIndex::count)
        return;

    const auto& info = parameterTable[static_cast<size_t> (parameterIndex)];

    // These setters run on whichever thread delivered the value and never pass through the
    // mailbox.
    if (info.setsAtOnce)
    {
        EngineTargets targets{*moduleChain, masterPath, *this};
        info.setter (targets, info.engineQuantity (value));
        return;
    }

    // Only the index travels, so the parameter must hold its new value before this call. Several
    // changes before the next take collapse into one setter call.
    pendingControls.post (parameterIndex);
}

void HalcyraProcessor::applyPendingControls() noexcept
{
    // Setters run in rising index order, not in the order the changes arrived, and each gets the
    // value current at that moment.
    pendingControls.take ([this] (int index)
                          { applyControl (index, parameters[static_cast<size_t> (index)]->getValue()); });
}

void HalcyraProcessor::applyControl (int parameterIndex, float v) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= ParameterIndex::count)
        return;

    const auto& info = parameterTable[static_cast<size_t> (parameterIndex)];

    // Those were set when the value arrived.
    if (info.setsAtOnce)
        return;

    // Dereferences moduleChain unchecked, so the chain must exist by now; driveControl posts no
    // mark before it does.
    EngineTargets targets{*moduleChain, masterPath, *this};
    info.setter (targets, info.engineQuantity (v));
}
