/*
 * Stores and hands out the session's values under one mutex. Lock names are kept twice, as a list
 * for lookups and as joined text for saving, and both forms are replaced within a single hold of
 * the mutex. std::mutex is not recursive, so a method that holds it must not call another public
 * method of the class.
 */
#include "core/SessionState.h"

namespace
{
using Guard = std::lock_guard<std::mutex>;

// "Mix||Gain|" gives the two names Mix and Gain. Blanks inside a name stay, as the lookup by full
// parameter name needs them.
juce::StringArray lockNames (const juce::String& text)
{
    juce::StringArray names;
    names.addTokens (text, "|", {});
    names.removeEmptyStrings();
    return names;
}
} // namespace

juce::String SessionState::currentPresetPath() const
{
    const Guard guard (lock);
    // The copy is made before the guard is destroyed, so it is still protected.
    return presetPath;
}

void SessionState::setCurrentPresetPath (const juce::String& path)
{
    const Guard guard (lock);
    presetPath = path;
}

juce::StringArray SessionState::parameterLocks() const
{
    const Guard guard (lock);
    return parameterLockNames;
}

juce::String SessionState::parameterLockText() const
{
    const Guard guard (lock);
    return parameterLockJoined;
}

// A name must not contain "|": joined and restored, "A|B" would come back as two names.
void SessionState::setParameterLocks (const juce::StringArray& names)
{
    // Joined outside the lock; the lock only swaps the values in.
    auto text = names.joinIntoString ("|");
    const Guard guard (lock);
    parameterLockNames = names;
    parameterLockJoined = std::move (text);
}

juce::StringArray SessionState::randomLocks() const
{
    const Guard guard (lock);
    return randomLockNames;
}

juce::String SessionState::randomLockText() const
{
    const Guard guard (lock);
    return randomLockJoined;
}

// Loading a preset does not consult these names; applyPresetXml asks for the parameter locks only.
void SessionState::setRandomLocks (const juce::StringArray& names)
{
    auto text = names.joinIntoString ("|");
    const Guard guard (lock);
    randomLockNames = names;
    randomLockJoined = std::move (text);
}

SessionState::SavedTexts SessionState::savedTexts() const
{
    const Guard guard (lock);
    // Three strings filled by position, so the order has to match SavedTexts.
    return {presetPath, parameterLockJoined, randomLockJoined};
}

void SessionState::restoreSavedTexts (const SavedTexts& texts)
{
    // Both texts are split before the mutex is taken, which keeps the hold short.
    auto parameterNames = lockNames (texts.parameterLockText);
    auto randomNames = lockNames (texts.randomLockText);
    const Guard guard (lock);
    presetPath = texts.currentPresetPath;
    parameterLockJoined = texts.parameterLockText;
    parameterLockNames = std::move (parameterNames);
    randomLockJoined = texts.randomLockText;
    randomLockNames = std::move (randomNames);
}

bool SessionState::allowModulesToMove() const
{
    const Guard guard (lock);
    return modulesMayMove;
}

// While this is false, applyPresetXml skips the module attributes and the current order stays.
void SessionState::setAllowModulesToMove (bool shouldAllow)
{
    const Guard guard (lock);
    modulesMayMove = shouldAllow;
}

double SessionState::windowScale() const
{
    const Guard guard (lock);
    return scale;
}

// Stored as given; loadSettings bounds the scale to 0.5 to 2 before it calls this.
void SessionState::setWindowScale (double newScale)
{
    const Guard guard (lock);
    scale = newScale;
}

float SessionState::brightness() const
{
    const Guard guard (lock);
    return brightnessValue;
}

// No range is enforced here either; loadSettings passes values from -0.5 to 0.5.
void SessionState::setBrightness (float value)
{
    const Guard guard (lock);
    brightnessValue = value;
}

float SessionState::contrast() const
{
    const Guard guard (lock);
    return contrastValue;
}

void SessionState::setContrast (float value)
{
    const Guard guard (lock);
    contrastValue = value;
}

bool SessionState::leftHandedMouse() const
{
    const Guard guard (lock);
    return isLeftHandedMouse;
}

void SessionState::setLeftHandedMouse (bool isLeftHanded)
{
    const Guard guard (lock);
    isLeftHandedMouse = isLeftHanded;
}

bool SessionState::accelerateGui() const
{
    const Guard guard (lock);
    return isGuiAccelerated;
}

void SessionState::setAccelerateGui (bool shouldAccelerate)
{
    const Guard guard (lock);
    isGuiAccelerated = shouldAccelerate;
}
