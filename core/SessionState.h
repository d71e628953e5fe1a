#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// The processor's state that is not a parameter: the preset path, the two
// lock lists with their texts, whether modules may move, and the GUI
// options. The editor writes it on the message thread; the host's state
// calls read and write it on whatever thread the host uses. Every call takes
// one small lock, held only to copy values in or out; the audio thread reads
// none of this and never takes it. Getters return copies.
class SessionState
{
public:
    // The preset file last loaded or saved; the state's "Preset".
    juce::String currentPresetPath() const;
    void setCurrentPresetPath (const juce::String& path);

    // Each list changes together with its text, the names joined with "|".
    // Loading a preset file leaves the parameters in `parameterLocks` as they
    // are; the panels mark the controls of both lists when they are built.
    juce::StringArray parameterLocks() const;
    juce::String parameterLockText() const;
    void setParameterLocks (const juce::StringArray& names);

    juce::StringArray randomLocks() const;
    juce::String randomLockText() const;
    void setRandomLocks (const juce::StringArray& names);

    // The texts a state chunk carries, read or written in one step so that a
    // host's save never mixes an old path with new locks.
    struct SavedTexts
    {
        juce::String currentPresetPath;
        juce::String parameterLockText;
        juce::String randomLockText;
    };

    SavedTexts savedTexts() const;

    // Each text is kept as it came, so it is saved back byte for byte; each
    // list becomes the text's names split at "|", empty names dropped.
    void restoreSavedTexts (const SavedTexts& texts);

    // The user may reorder modules, and presets carry the module order.
    bool allowModulesToMove() const;
    void setAllowModulesToMove (bool shouldAllow);

    // The GUI options, held as the settings files give them.
    double windowScale() const;
    void setWindowScale (double newScale);
    float brightness() const;
    void setBrightness (float value);
    float contrast() const;
    void setContrast (float value);
    bool leftHandedMouse() const;
    void setLeftHandedMouse (bool isLeftHanded);
    bool accelerateGui() const;
    void setAccelerateGui (bool shouldAccelerate);

    // The period of the editor window's refresh timer, in milliseconds.
    static constexpr int guiRefreshInterval = 55;

private:
    // A mutex, not a spin lock: copying a list may allocate.
    mutable std::mutex lock;

    juce::String presetPath;
    juce::StringArray parameterLockNames;
    juce::StringArray randomLockNames;
    juce::String parameterLockJoined;
    juce::String randomLockJoined;
    bool modulesMayMove = true;
    double scale = 1.0;
    float brightnessValue = 0.0f;
    float contrastValue = 0.0f;
    bool isLeftHandedMouse = false;
    bool isGuiAccelerated = false;
};
