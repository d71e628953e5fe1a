#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The kit's caption label. With `onClick` set it acts as a link: a pointing
// hand over it and the function called on a press; without, presses are
// swallowed and the cursor stays as it is. Message thread.
class VerdelLabel : public juce::Label
{
public:
    using juce::Label::Label;
    ~VerdelLabel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void (const juce::MouseEvent&)> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelLabel)
};
