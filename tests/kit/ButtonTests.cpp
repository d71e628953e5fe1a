/*
 * Checks how a button derives its bounds from image size and scale, and that a knob and a button
 * attached to parameters draw at three render scales. The second test puts both in one parent,
 * brings them into a fixed state (value bubble open, button locked) and then renders that parent
 * repeatedly. Its pixel checks ask only whether something was drawn.
 */
#include "kit/SharedData.h"
#include "kit/VerdelButton.h"
#include "kit/VerdelKnob.h"
#include "kit/VerdelLookAndFeel.h"
#include "tests/support/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (ButtonSizes, ImageSizeOverScale)
{
    struct Row
    {
        int w, h, scale, expectedW, expectedH;
    };
    // Division rounds down: 65 x 33 at scale 2 gives 32 x 16. Scales 0 and 4 are expected to leave
    // the full image size.
    for (const auto row : {Row{65, 33, 1, 65, 33}, Row{40, 40, 2, 20, 20}, Row{65, 33, 2, 32, 16}, Row{65, 33, 0, 65, 33},
                           Row{65, 33, 4, 65, 33}})
    {
        verdel::VerdelButton button;
        juce::Image image (juce::Image::ARGB, row.w, row.h, true);
        button.setUpWithoutParameter (image, image, 3, 4, nullptr);
        button.setImageScale (row.scale);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (3, 4, row.expectedW, row.expectedH)) << row.w << "x" << row.h << " at " << row.scale;
    }
}

// Renders the real knob strip and switch at three scales; the pictures are
// written out when HALCYRA_SNAPSHOT_DIR names a folder.
TEST (ControlSnapshots, KnobAndButtonDrawAtEveryScale)
{
    auto store = verdel::getSharedData();
    verdel::VerdelLookAndFeel lookAndFeel;
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (140, 100);

    controltest::TestProcessor processor;
    auto& depth = processor.add (0.7f, 0.5f);
    auto& power = processor.add (1.0f, 1.0f, 2);

    verdel::VerdelKnob knob ("k");
    parent.addAndMakeVisible (knob);
    knob.imageScale = 2;
    knob.popupStyle = 2;
    knob.popupParent = &parent;
    knob.attachToParameter (&depth, store->knobBlue, 129, 2, 2);
    // From (2, 2) with a side of 63, the knob's centre is near (33, 33), the point sampled below.
    ASSERT_EQ (knob.getBounds(), juce::Rectangle<int> (2, 2, 63, 63));
    const juce::Point<float> at (30.0f, 30.0f);
    knob.mouseDown (controltest::mouseAt (knob, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at));
    ASSERT_NE (knob.valueBubble, nullptr);
    // Jumps the animation to its end, so the pictures don't depend on timing.
    knob.valueBubble->animator.cancelAnimation (knob.valueBubble.get(), true);

    verdel::VerdelButton button;
    parent.addAndMakeVisible (button);
    button.attachToParameter (&power, store->switchOff, store->switchOn, 75, 2);
    button.setImageScale (2);
    button.setLocked (true);
    ASSERT_TRUE (button.lockMark.isVisible());

    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});
    for (const auto scale : {0.5f, 1.0f, 2.0f})
    {
        const auto image = parent.createComponentSnapshot (parent.getLocalBounds(), true, scale);
        EXPECT_EQ (image.getWidth(), static_cast<int> (std::lround (140 * scale)));
        // Sample points are parent coordinates times the scale: (33, 33) is read at (16, 16) for
        // 0.5 and at (66, 66) for 2.
        const auto knobCentre = image.getPixelAt (static_cast<int> (33 * scale), static_cast<int> (33 * scale));
        EXPECT_GT (knobCentre.getAlpha(), 0) << "the knob drew at scale " << scale;
        const auto buttonCentre = image.getPixelAt (static_cast<int> ((75 + button.getWidth() / 2) * scale), static_cast<int> (10 * scale));
        EXPECT_GT (buttonCentre.getAlpha(), 0) << "the button drew at scale " << scale;

        if (folder.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (folder).getChildFile ("controls-" + juce::String (scale, 1) + ".png"));
            // The stream opens at the end of an existing file; rewinding and truncating makes the
            // new picture replace the old one.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
    // JUCE expects no component to use a look-and-feel when it is destroyed, so the parent lets go
    // first.
    parent.setLookAndFeel (nullptr);
}
} // namespace
