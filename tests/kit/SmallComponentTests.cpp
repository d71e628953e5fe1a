/*
 * Tests the small GUI components without opening a window, by calling their handlers directly and
 * by painting them into off-screen images whose pixels are then probed. snapshot() does the
 * painting, so a component must have its size first, and any colours, look and feel or arrow
 * geometry set beforehand. Change messages are delivered by hand, which keeps the tests free of
 * timers and of a running message loop.
 */
#include "kit/LoadingOverlay.h"
#include "kit/RoundedBoxes.h"
#include "kit/VerdelBubble.h"
#include "kit/VerdelLabel.h"
#include "kit/VerdelLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Calls paint() directly, so visibility and component alpha play no part: a hidden bubble can be
// drawn as well. Child components are not painted. The image starts transparent, so untouched
// pixels have alpha 0.
juce::Image snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

// Asks for an exact match including alpha, so blended edge pixels do not count.
bool rowHas (const juce::Image& image, int y, juce::Colour colour)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, y) == colour)
            return true;
    return false;
}

TEST (LoadingOverlay, DotsCycleThroughThreeAndEmpty)
{
    verdel::LoadingOverlay overlay;
    EXPECT_TRUE (overlay.isAlwaysOnTop());

    // The fifth step shows that the cycle starts again after the empty text.
    const char* expected[] = {".", "..", "...", "", "."};
    for (const char* dots : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.dots, juce::String (dots));
    }
}

TEST (LoadingOverlay, DrawsADashedFrameAndMeetsItsDotsRightOfCentre)
{
    verdel::LoadingOverlay overlay;
    overlay.setSize (900, 445);
    const auto image = snapshot (overlay);
    // The cover, 0x8cc9c9c9, give or take the premultiplied round trip.
    const auto isCover = [] (juce::Colour c)
    { return c.getAlpha() == 0x8c && std::abs (c.getRed() - 0xc9) <= 1; };

    // Dashes of 12 on and 12 off along the top, starting with a dash at x = 7.
    EXPECT_FALSE (isCover (image.getPixelAt (10, 7)));
    // The first dash runs from x = 7 to 19 and the gap to 31, so 25 shows plain cover and 34,
    // below, lies in the second dash.
    EXPECT_TRUE (isCover (image.getPixelAt (25, 7)));
    EXPECT_FALSE (isCover (image.getPixelAt (34, 7)));
    EXPECT_FALSE (isCover (image.getPixelAt (893, 10))) << "right side";
    EXPECT_FALSE (isCover (image.getPixelAt (7, 430))) << "left side";
    EXPECT_TRUE (isCover (image.getPixelAt (13, 13))) << "the frame is 5 wide";
    // Both points lie well inside the frame, above and below the middle of the 445 pixel height,
    // and must show the same colour.
    EXPECT_EQ (image.getPixelAt (450, 200), image.getPixelAt (450, 300)) << "no frame inside";

    // With no dots yet, all ink of the caption lies left of x = 500.
    int rightmostInk = 0;
    // Scans a band around the caption. If nothing was drawn the result stays 0 and fails the lower
    // limit of 470; the upper limit of 500 keeps room for the dots to its right.
    for (int y = 200; y < 245; ++y)
        for (int x = 300; x < 700; ++x)
            if (!isCover (image.getPixelAt (x, y)))
                rightmostInk = juce::jmax (rightmostInk, x);
    EXPECT_GT (rightmostInk, 470);
    EXPECT_LE (rightmostInk, 500);
}

TEST (TopBox, FillsAllButItsLowerEdgeAndLetsClicksThrough)
{
    verdel::VerdelTopBox box;
    box.setSize (60, 29);
    // Three pure colours, so the channels of a pixel tell which of fill, main outline and lower
    // outline painted it.
    box.fillColour = juce::Colours::red;
    box.outlineColour = juce::Colours::blue;
    box.lowerOutlineColour = juce::Colours::lime;
    const auto image = snapshot (box);

    EXPECT_EQ (image.getPixelAt (30, 14), juce::Colours::red);
    // Compares channels instead of asking for pure blue, since the line may be blended with the
    // fill at this row.
    EXPECT_GT (image.getPixelAt (30, 27).getBlue(), image.getPixelAt (30, 27).getRed()) << "the main outline runs along y = 27";
    bool lowerOnly = false;
    // Leaves out 5 pixels at either end, where the corners are. Green without any blue means the
    // main outline did not touch that pixel of the last row, y = 28.
    for (int x = 5; x < 55; ++x)
        lowerOnly = lowerOnly || (image.getPixelAt (x, 28).getGreen() > 0 && image.getPixelAt (x, 28).getBlue() == 0);
    EXPECT_TRUE (lowerOnly) << "the lower outline shows one pixel further down";
    EXPECT_FALSE (rowHas (image, 28, juce::Colours::red));

    // Preset to true, so the checks below pass just when the getter has really written false.
    bool self = true;
    bool children = true;
    box.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (Bubble, StartsHiddenWithItsArrowTipAboveAnUnsizedBody)
{
    verdel::VerdelBubble bubble (0.99f);
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_FLOAT_EQ (bubble.getAlpha(), 0.0f);
    EXPECT_TRUE (bubble.isAlwaysOnTop());
    // The opacity given to the constructor is kept apart from the current alpha, which starts at
    // 0.
    EXPECT_FLOAT_EQ (bubble.opacity, 0.99f);
    EXPECT_EQ (bubble.arrowTip, juce::Point<float> (12.5f, -10.0f));
    EXPECT_EQ (bubble.bodyArea, juce::Rectangle<float> (0.5f, 0.5f, 100.0f, 20.0f));
}

class ChangeCounter final : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

TEST (Bubble, PressHidesAVisibleBubbleAndTellsListeners)
{
    // Declared before the bubble and so destroyed after it.
    juce::Component parent;
    parent.setSize (300, 200);
    verdel::VerdelBubble bubble (0.99f);
    parent.addChildComponent (bubble);
    bubble.setBounds (10, 10, 101, 31);

    ChangeCounter listener;
    bubble.addChangeListener (&listener);

    bubble.fadeOut();
    // Change messages are asynchronous. Delivering them here makes the count of 0 mean that none
    // was sent, not that one is still waiting.
    bubble.dispatchPendingMessages();
    EXPECT_EQ (listener.count, 0) << "never faded in: nothing to do";

    // Sets the shown state directly, so the test does not depend on a fade running.
    bubble.setAlpha (1.0f);
    bubble.setVisible (true);
    bubble.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bubble, &bubble,
                                        juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FALSE (bubble.isVisible());
    bubble.dispatchPendingMessages();
    // Messages still pending are merged into one callback, so this shows that listeners were told,
    // not how often the bubble asked for it.
    EXPECT_EQ (listener.count, 1);
    // The listener is destroyed before the bubble, which would otherwise be left with a dangling
    // pointer.
    bubble.removeChangeListener (&listener);
}

TEST (Bubble, PaintsTheLookAndFeelsBubbleColours)
{
    verdel::VerdelLookAndFeel lf;
    verdel::VerdelBubble bubble (0.99f);
    bubble.setLookAndFeel (&lf);
    bubble.setSize (100, 40);

    const auto plain = snapshot (bubble);
    EXPECT_EQ (plain.getPixelAt (50, 20).getAlpha(), 0xf2);
    // One step of tolerance, because the colour is stored premultiplied with alpha 0xf2 and
    // rounded on the way back.
    EXPECT_NEAR (plain.getPixelAt (50, 20).getRed(), 0xd2, 1);

    bubble.showArrow = true;
    // The body ends at y = 25.5 and the tip is at y = 38, so row 33 lies between them: at x = 20
    // it crosses the arrow, at x = 80 it must stay empty.
    bubble.arrowTip = {20.0f, 38.0f};
    bubble.bodyArea = {0.5f, 0.5f, 99.0f, 25.0f};
    const auto arrow = snapshot (bubble);
    EXPECT_GT (arrow.getPixelAt (20, 33).getAlpha(), 0) << "the arrow reaches towards its tip";
    EXPECT_EQ (arrow.getPixelAt (80, 33).getAlpha(), 0);
    // Detached while both objects still exist, so no component refers to the look and feel when it
    // is destroyed.
    bubble.setLookAndFeel (nullptr);
}

TEST (Label, LinkCursorAndPressesOnlyWithOnClick)
{
    VerdelLabel label ("spread", "L");
    int presses = 0;
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &label, &label,
                                  juce::Time(), {}, juce::Time(), 1, false);

    // With no onClick set, entering must leave the normal cursor and a press must be harmless.
    label.mouseEnter (event);
    label.mouseDown (event);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    label.onClick = [&presses] (const juce::MouseEvent&)
    { ++presses; };
    // Entered again because onClick was set after the first enter.
    label.mouseEnter (event);
    label.mouseDown (event);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (presses, 1);
}
} // namespace
