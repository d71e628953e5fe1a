#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The frame drawn over a module panel while it is dragged.
class Indicator final : public juce::Component
{
public:
    Indicator();
    ~Indicator() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Indicator)
};
