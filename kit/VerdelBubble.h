#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdel
{
// A small speech bubble that starts hidden and transparent; its owner fades
// it in. A press (or fadeOut) hides it at once while a fading copy vanishes
// over 300 ms, and a change message tells listeners it has gone.
class VerdelBubble : public juce::Component, public juce::ChangeBroadcaster
{
public:
    explicit VerdelBubble (float opacity);
    ~VerdelBubble() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void setText (const juce::String& newText);
    void setFont (const juce::Font& newFont);
    void fadeOut();

    juce::Font font;
    juce::String text;
    float opacity;
    bool showArrow = false;
    // 1: arrow at the top; 2: at the bottom.
    int arrowSide = 2;
    float bubbleWidth = 100.0f;
    float bubbleHeight = 20.0f;
    float arrowSize = 10.0f;
    float arrowX = 12.5f;
    juce::Rectangle<float> bodyArea;
    juce::Point<float> arrowTip;
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelBubble)
};
} // namespace verdel
