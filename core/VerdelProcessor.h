#pragma once

#include "core/SessionState.h"
#include "engine/MasterPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The kit's processor base: the maker's generic state shared by every
// product (bypass crossfade, preset path, GUI settings, lock lists) and the
// host's simple questions.
class VerdelProcessor : public virtual juce::AudioProcessor
{
public:
    VerdelProcessor();
    ~VerdelProcessor() override;

    // Any thread, no lock. A change restarts the crossfade ramps of its
    // direction once; the audio thread takes the restart over at its next block.
    virtual void setBypass (bool shouldBypass);

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The preset path, the lock lists and the GUI options, shared by the
    // editor and the host's state calls.
    SessionState session;

protected:
    // The bypass crossfade, the work buffers and the rest of the audio work
    // around the product's modules.
    MasterPath masterPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelProcessor)
};
