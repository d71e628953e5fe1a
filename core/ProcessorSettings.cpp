/*
 * Moves the user's options between the settings files and the running session. Loading bounds the
 * numbers, keeps the result in savedSettings as a baseline and hands it to the session. Saving
 * reads the product file again and writes an option only if it differs from the baseline, was
 * explicitly chosen or is absent from the file, so that instances do not undo each other's
 * changes. The two global options are read here but not written.
 */
#include "core/HalcyraProcessor.h"

#include <cmath>

namespace
{
namespace key
{
constexpr char leftHandedMouse[] = "BX-LHMouse";
constexpr char accelerateGui[] = "BX-AccelerateGUI";
constexpr char windowSize[] = "WindowSize";
constexpr char allowModulesToMove[] = "AllowModulesToMove";
constexpr char limiting[] = "Limiting";
constexpr char stereoCorrelation[] = "StereoCorrelation";
constexpr char brightness[] = "Brightness";
constexpr char contrast[] = "Contrast";
} // namespace key

// Gives 2.0 for 3.0, 0.5 for 0.1 and 1.0 for NaN. The finite test is needed because jlimit would
// let NaN through.
double boundedWindowScale (double scale)
{
    return std::isfinite (scale) ? juce::jlimit (0.5, 2.0, scale) : 1.0;
}

// Needs no finite test, since getProductDouble has already replaced such values with the default
// of 0.
float boundedTint (double value)
{
    return static_cast<float> (juce::jlimit (-0.5, 0.5, value));
}
} // namespace

void HalcyraProcessor::loadSettings()
{
    settings.loadGlobalSettings();
    session.setLeftHandedMouse (settings.getGlobalBool (key::leftHandedMouse, false));
    session.setAccelerateGui (settings.getGlobalBool (key::accelerateGui, false));

    settings.loadProductSettings();
    // The values are assigned by position, so their order has to follow the fields of
    // SavedSettings; two swapped switches would still compile.
    savedSettings = {boundedWindowScale (settings.getProductDouble (key::windowSize, 1.0)),
                     settings.getProductBool (key::allowModulesToMove, true),
                     settings.getProductBool (key::limiting, false),
                     settings.getProductBool (key::stereoCorrelation, false),
                     boundedTint (settings.getProductDouble (key::brightness, 0.0)),
                     boundedTint (settings.getProductDouble (key::contrast, 0.0))};

    session.setWindowScale (savedSettings.windowScale);
    session.setAllowModulesToMove (savedSettings.allowModulesToMove);
    limiting = savedSettings.limiting;
    stereoCorrelation = savedSettings.stereoCorrelation;
    session.setBrightness (savedSettings.brightness);
    session.setContrast (savedSettings.contrast);

    const auto brightness = savedSettings.brightness;
    const auto contrast = savedSettings.contrast;

    // Zero is the neutral value of both, so an untinted session skips the call.
    if ((brightness != 0.0f || contrast != 0.0f) && sharedData != nullptr && gui.retintInline != nullptr)
        gui.retintInline (*sharedData, brightness, contrast);
}

// chosenSettings combines ChosenSetting bits and forces a write even when the value equals the
// baseline. If this instance loaded 1.0, another saved 1.5 and the user picks 1.0 here again, only
// the bit gets 1.0 into the file.
bool HalcyraProcessor::saveSettings (int chosenSettings)
{
    // Fresh from the file, so keys this call does not set, including those
    // another instance wrote since, stay as they are.
    const auto* fileSettings = settings.loadProductSettings();

    // A value this instance has not changed is left to whoever saved it last;
    // a key the file lacks is written so that a fresh file holds them all.
    const auto shouldWrite = [fileSettings] (const char* name, bool changed)
    { return changed || !fileSettings->hasAttribute (name); };
    const auto chosen = [chosenSettings] (ChosenSetting setting)
    { return (chosenSettings & setting) != 0; };

    // One snapshot serves the comparison, the write and the new baseline, so a change made
    // meanwhile is still seen as a change by the next save.
    const SavedSettings current{session.windowScale(), session.allowModulesToMove(), limiting, stereoCorrelation,
                                session.brightness(), session.contrast()};

    // fileSettings points into the document the setters change, so each key is tested before it is
    // set. Another load in between would leave the pointer dangling.
    if (shouldWrite (key::windowSize, current.windowScale != savedSettings.windowScale || chosen (chosenWindowScale)))
        settings.setProductDouble (key::windowSize, boundedWindowScale (current.windowScale));

    if (shouldWrite (key::allowModulesToMove, current.allowModulesToMove != savedSettings.allowModulesToMove))
        settings.setProductInt (key::allowModulesToMove, current.allowModulesToMove ? 1 : 0);

    if (shouldWrite (key::limiting, current.limiting != savedSettings.limiting))
        settings.setProductInt (key::limiting, current.limiting ? 1 : 0);

    if (shouldWrite (key::stereoCorrelation, current.stereoCorrelation != savedSettings.stereoCorrelation))
        settings.setProductInt (key::stereoCorrelation, current.stereoCorrelation ? 1 : 0);

    if (shouldWrite (key::brightness, current.brightness != savedSettings.brightness || chosen (chosenBrightness)))
        settings.setProductDouble (key::brightness, current.brightness);

    if (shouldWrite (key::contrast, current.contrast != savedSettings.contrast || chosen (chosenContrast)))
        settings.setProductDouble (key::contrast, current.contrast);

    if (!settings.saveProductSettings())
        return false;

    // The baseline moves only after a successful write, so a failed save leaves the same changes
    // pending for the next one.
    savedSettings = current;
    return true;
}
