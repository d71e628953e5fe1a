#pragma once

#include "kit/VerdelBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The About overlay over the whole window: a light rounded box in the middle
// with the maker logo, the product, the version and the credits; the rest
// stays transparent. It fades in when shown, and the first press outside
// the logo band and the bubble fades it out. Presses on the logo count up
// and wake a hidden speech bubble. Message thread only.
class AboutWindow : public juce::Component
{
public:
    static constexpr int fadeMs = 35;
    static constexpr int bubbleFadeMs = 300;

    AboutWindow();
    ~AboutWindow() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Lays out afresh, fades in, restarts the counters and hides the bubble.
    void show();
    // The outside press's fade-out, when the box is not already transparent.
    void hide();

    // Builds the content at the current box position.
    void createLabels();

    std::unique_ptr<juce::Drawable> logo;
    juce::Label productLabel;
    juce::Label versionLabel;
    std::array<juce::Label, 4> creditHeadings;
    std::array<juce::Label, 4> creditNames;
    juce::Label legalLabel;
    verdel::VerdelBubble bubble{0.99f};
    juce::ComponentAnimator animator;
    int boxWidth = 240;
    int boxHeight = 354;
    int boxX = 1;
    int boxY = 1;
    int outsideClickCount = 0;
    int closeClickLimit = 1;
    int logoClickCount = 0;

private:
    void fadeOutAndHide();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
