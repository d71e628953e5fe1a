#pragma once

#include "core/SessionState.h"
#include "engine/FadeRamp.h"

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

    // Audio thread: applies a bypass change made since the last call.
    void takeBypassChange() noexcept;

    // The direction the audio thread is fading in; follows `bypassed`.
    bool isFadingTowardBypass() const noexcept { return fadeTowardBypass; }

    FadeRamp wetFadeIn = FadeRamp::fadeInRamp();
    FadeRamp dryFadeIn = FadeRamp::fadeInRamp();
    FadeRamp wetFadeOut = FadeRamp::fadeOutRamp();
    FadeRamp dryFadeOut = FadeRamp::fadeOutRamp();

    // The master bypass state as last set.
    std::atomic<bool> bypassed { false };

    // Set on the audio thread once the fade into bypass has finished; from
    // then on blocks pass through untouched.
    std::atomic<bool> bypassFadeDone { false };

    // The preset path, the lock lists and the GUI options, shared by the
    // editor and the host's state calls.
    SessionState session;

    double sampleRate = 44100.0;
    int blockSize = 256;
    juce::AudioBuffer<float> workBuffer;

private:
    enum PendingFade : int
    {
        noFadeChange = 0,
        fadeIntoBypass,
        fadeOutOfBypass
    };

    std::atomic<int> pendingFade { noFadeChange };
    bool fadeTowardBypass = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelProcessor)
};
