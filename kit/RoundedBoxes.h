#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdel
{
// The dark rounded frame behind groups of top-bar controls. It lets every
// click through to what lies behind it and its children. The owner may set
// the colours before showing it.
class VerdelTopBox : public juce::Component
{
public:
    VerdelTopBox();
    ~VerdelTopBox() override;

    void paint (juce::Graphics&) override;

    int cornerSize = 3;
    juce::Colour fillColour{0xff1f2020};
    juce::Colour outlineColour{0xff000000};
    // Drawn first and one pixel taller, so it shows along the bottom edge.
    juce::Colour lowerOutlineColour{0xff1f2122};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelTopBox)
};

// A rounded panel drawn like VerdelTopBox, with an animator for its fades.
// Its owner sets every value.
class RoundedBox : public juce::Component
{
public:
    RoundedBox();
    ~RoundedBox() override;

    void paint (juce::Graphics&) override;

    int cornerSize = 3;
    juce::Colour fillColour{0xff1f2020};
    juce::Colour outlineColour{0xff000000};
    juce::Colour lowerOutlineColour{0xff1f2122};
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedBox)
};
} // namespace verdel
