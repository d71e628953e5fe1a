/*
 * Drives the knob and its helpers directly, with no running message loop: tests set public fields,
 * send synthetic mouse events and call timerCallback themselves where a delay would have to pass.
 * Painting goes into small images that are read back by pixel. Bubbles and popups take their
 * timing from knob events, so a press has to come before the release or wheel step whose timer
 * interval is checked. The parameter passed on attaching is null throughout.
 */
#include "kit/VerdelKnob.h"
#include "tests/support/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The frame is truncated, not rounded: 129 frames, value v paints trunc(v * 128).
TEST (KnobFrames, ValueMapsToTruncatedFrame)
{
    verdel::VerdelKnob knob ("k");
    knob.attachToParameter (nullptr, controltest::frameStrip (129, 4), 129, 0, 0);
    ASSERT_EQ (knob.getWidth(), 4);

    struct Row
    {
        double value;
        int frame;
    };
    // 0.001 * 128 = 0.128 gives frame 0, and 0.999 * 128 = 127.87 gives 127 where rounding would
    // give 128. Only 1.0 reaches the last frame, 128.
    for (const auto row : {Row{0.0, 0}, Row{0.001, 0}, Row{0.5, 64}, Row{0.999, 127}, Row{1.0, 128}})
    {
        knob.setValue (row.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameForValue(), row.frame) << row.value;

        juce::Image painted (juce::Image::ARGB, 4, 4, true);
        {
            juce::Graphics g (painted);
            knob.paint (g);
        }
        // The red channel carries the frame number, so this proves which frame was drawn, not just
        // which was computed.
        EXPECT_EQ (painted.getPixelAt (2, 2).getRed(), row.frame) << "painted frame for " << row.value;
    }
}

TEST (KnobFrames, InvalidImagePaintsNothing)
{
    verdel::VerdelKnob knob ("k");
    knob.attachToParameter (nullptr, juce::Image(), 129, 0, 0);
    // The requested 129 frames are dropped for an invalid image, which leaves paint with nothing
    // to draw.
    EXPECT_EQ (knob.numFrames, 0);
    juce::Image painted (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (painted);
    knob.paint (g);
    EXPECT_EQ (painted.getPixelAt (1, 1).getAlpha(), 0);
}

TEST (KnobBubbles, GeometryFollowsKnobAndOffsets)
{
    juce::Component parent;
    parent.setSize (400, 300);
    verdel::VerdelKnob knob ("k");
    parent.addAndMakeVisible (knob);
    knob.setBounds (100, 50, 63, 63);
    knob.bubbleOffsetX = 1.0f;
    knob.bubbleOffsetY = 2.0f;

    verdel::VerdelKnob::VerdelBubbleKnob bubble (&knob, 0.95f);
    bubble.setText ({});
    const auto height = 3 + static_cast<int> (1.6f * bubble.font.getHeight());
    // The minimum text width is 20, and (63 - 20) / 2 is 21 in integers, so x is 100 + 21 + 1 =
    // 122. The top is 50 + 63 + 5 + 2 = 120: the knob's bottom, a gap of 5 and the Y offset.
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (100 + (63 - 20) / 2 + 1, 50 + 63 + 5 + 2, 21, height));

    verdel::VerdelKnob::VerdelBubbleEditValueKnob edit (&knob, 0.95f);
    knob.editBubbleWidth = 66;
    edit.setText ("1");
    // A bubble wider than the knob is still centred: (63 - 66) / 2 truncates to -1, so x is 100
    // after the offset.
    EXPECT_EQ (edit.getBounds(), juce::Rectangle<int> (100 + 1 - 1, 120, 66, 28));

    // With -1 the width comes out as 50. Under a 40 pixel knob that moves x by -5 to 96, and the
    // top is 50 + 40 + 5 + 2 = 97.
    knob.editBubbleWidth = -1;
    knob.setBounds (100, 50, 40, 40);
    edit.setText ("1");
    EXPECT_EQ (edit.getBounds(), juce::Rectangle<int> (100 + 1 - 5, 97, 50, 28));
}

// A fade-out timer that fires while the bubble is not on screen must leave
// it hidden and transparent, or the next fade-in (which starts only from
// opacity 0) would never show it again.
template <typename Bubble>
void expectOffScreenFadeOutEndsHidden()
{
    verdel::VerdelKnob knob ("k");
    Bubble bubble (&knob, 0.95f);
    bubble.fadeIn();
    // Passing true jumps to the animation's end state, so the bubble is at full opacity without
    // waiting for animation ticks.
    bubble.animator.cancelAnimation (&bubble, true);
    ASSERT_TRUE (bubble.isVisible());
    ASSERT_GT (bubble.getAlpha(), 0.9f);
    // The bubble has no parent and is not on the desktop, so it can be visible yet not showing,
    // which is the case under test.
    ASSERT_FALSE (bubble.isShowing());

    bubble.timerCallback();
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);
    EXPECT_FALSE (bubble.isTimerRunning());

    bubble.fadeIn();
    EXPECT_TRUE (bubble.isVisible()) << "it can appear again";
}

TEST (KnobBubbles, ValueBubbleFadeOutOffScreenEndsHidden)
{
    expectOffScreenFadeOutEndsHidden<verdel::VerdelKnob::VerdelBubbleKnob>();
}

TEST (KnobBubbles, EditBubbleFadeOutOffScreenEndsHidden)
{
    expectOffScreenFadeOutEndsHidden<verdel::VerdelKnob::VerdelBubbleEditValueKnob>();
}

// setText ends a running fade at once, so a refresh during a fade-out
// fades the bubble in again.
TEST (KnobBubbles, RefreshDuringFadeInFinishesIt)
{
    verdel::VerdelKnob knob ("k");
    verdel::VerdelKnob::VerdelBubbleKnob bubble (&knob, 0.95f);
    bubble.fadeIn();
    EXPECT_TRUE (bubble.animator.isAnimating (&bubble));
    bubble.setText ("0.50");
    EXPECT_FALSE (bubble.animator.isAnimating (&bubble));
    // 0.95 * 255 = 242.25, and a component stores its opacity in 8 bits, so 242 / 255 is read back
    // instead of 0.95.
    EXPECT_NEAR (bubble.getAlpha(), 242.0f / 255.0f, 1.0e-6f);
}

TEST (KnobLock, MarkFollowsLockAndVisibility)
{
    juce::Component parent;
    verdel::VerdelKnob knob ("k");
    parent.addAndMakeVisible (knob);
    // The mark is a sibling of the knob, not its child, so hiding the knob does not hide it by
    // itself.
    parent.addChildComponent (knob.lockMark);

    knob.randomLockEnabled = true;
    // The two locks have separate enable flags: one call sets randomLocked but leaves locked
    // false, and the mark stays hidden with it.
    knob.setLocked (true);
    EXPECT_FALSE (knob.locked) << "lock is off until attached";
    EXPECT_TRUE (knob.randomLocked);
    EXPECT_FALSE (knob.lockMark.isVisible());

    knob.lockEnabled = true;
    knob.setLocked (true);
    EXPECT_TRUE (knob.lockMark.isVisible());
    knob.setVisible (false);
    EXPECT_FALSE (knob.lockMark.isVisible()) << "a hidden knob hides its mark";
    knob.setVisible (true);
    EXPECT_TRUE (knob.lockMark.isVisible());
}

// The value bubble waits 500 ms after a release and 600 ms after a wheel step.
TEST (KnobBubbles, FadeOutDelays)
{
    juce::Component parent;
    parent.setSize (200, 200);
    verdel::VerdelKnob knob ("k");
    parent.addAndMakeVisible (knob);
    knob.popupStyle = 2;
    // The bubble becomes a child of this component, so it has to be set before the press.
    knob.popupParent = &parent;
    knob.attachToParameter (nullptr, controltest::frameStrip (129, 4), 129, 10, 10);

    const juce::Point<float> at (2.0f, 2.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (controltest::mouseAt (knob, at, left, at));
    ASSERT_NE (knob.valueBubble, nullptr);
    EXPECT_EQ (knob.valueBubble->getParentComponent(), &parent);
    EXPECT_FALSE (knob.valueBubble->isTimerRunning()) << "no fade-out while pressed";
    knob.mouseUp (controltest::mouseAt (knob, at, left, at));
    EXPECT_EQ (knob.valueBubble->getTimerInterval(), 500);

    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    knob.mouseWheelMove (controltest::mouseAt (knob, at, {}, at), wheel);
    EXPECT_EQ (knob.valueBubble->getTimerInterval(), 600);
    // Ends the pending 600 ms wait, so no fade-out is left running when the knob goes away.
    knob.valueBubble->stopTimer();
}

// Style 1: the popup appears on a press, waits 500 ms after the release and
// is deleted when its timer fires.
TEST (KnobPopupDisplay, LivesFromPressTo500MsAfterRelease)
{
    juce::Component parent;
    parent.setSize (200, 200);
    verdel::VerdelKnob knob ("k");
    parent.addAndMakeVisible (knob);
    knob.popupParent = &parent;
    knob.attachToParameter (nullptr, controltest::frameStrip (129, 40), 129, 60, 60);

    const juce::Point<float> at (2.0f, 2.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (controltest::mouseAt (knob, at, left, at));
    ASSERT_NE (knob.popupDisplay, nullptr);
    // This reference dies with the popup: after timerCallback below, only knob.popupDisplay may be
    // looked at.
    auto& popup = *knob.popupDisplay;
    EXPECT_EQ (popup.getParentComponent(), &parent);
    EXPECT_TRUE (popup.isVisible());
    // Without a parameter there is no value to format, and the text falls back to this.
    EXPECT_EQ (popup.text, "na");

    int w = 0, h = 0;
    popup.getContentSize (w, h);
    // The text width is rounded up before the 18 pixels are added, while the height of 1.6 font
    // heights is truncated.
    EXPECT_EQ (w, static_cast<int> (std::ceil (popup.font.getStringWidthFloat ("na"))) + 18);
    EXPECT_EQ (h, static_cast<int> (popup.font.getHeight() * 1.6f));

    knob.mouseUp (controltest::mouseAt (knob, at, left, at));
    EXPECT_EQ (popup.getTimerInterval(), 500);
    popup.timerCallback();
    EXPECT_EQ (knob.popupDisplay, nullptr);
}

TEST (KnobEditBubble, EscapeAndFocusLossCloseAfterTheirDelays)
{
    verdel::VerdelKnob knob ("k");
    verdel::VerdelKnob::VerdelBubbleEditValueKnob bubble (&knob, 0.95f);
    bubble.textEditorEscapeKeyPressed (bubble.editor);
    EXPECT_EQ (bubble.getTimerInterval(), 250);
    // The timer is still set to 250 ms from Escape; losing focus restarts it with the longer
    // delay, so the later event wins.
    bubble.textEditorFocusLost (bubble.editor);
    EXPECT_EQ (bubble.getTimerInterval(), 500);
    bubble.stopTimer();
}
} // namespace
