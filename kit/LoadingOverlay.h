#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdel
{
// The translucent cover shown over the whole window while the GUI images
// are re-rendered: a caption, animated dots and a dashed frame. The owner
// shows it, starts the timer (350 ms) and hides it; `dots` keeps counting
// across shows. Message thread.
class LoadingOverlay : public juce::Component, private juce::Timer
{
public:
    LoadingOverlay();
    ~LoadingOverlay() override;

    void paint (juce::Graphics&) override;

    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;

    // One step of the cycle ".", "..", "...", "".
    void timerCallback() override;

    juce::String dots;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};
} // namespace verdel
