/*
 * Tests the About box and the links menu of an editor that OpenEditor builds off screen. Presses
 * go straight to mouseDown, and fades are completed by hand, so no test has to wait for time to
 * pass. The links menu runs its actions into a recording function instead of a browser, and its
 * icons are drawn into an image to read their colour. One further test writes PNG snapshots when
 * an environment variable names a folder.
 */
#include "tests/editor/CommandTestSupport.h"

#include "core/maker/Identity.h"
#include "tests/support/DisplayWindow.h"

#include <gtest/gtest.h>

using commandtest::OpenEditor;

namespace
{
// A press on the About box at a point of its own, as from the box itself
// or (the bubble's presses reach the box as its mouse listener) from the
// bubble.
void pressAt (AboutWindow& about, juce::Component& source, juce::Point<int> inAbout)
{
    // A mouse event holds its position relative to the component it came from, so the point is
    // converted from the box's coordinates to those of the source.
    const auto local = source.getLocalPoint (&about, inAbout).toFloat();
    about.mouseDown (controltest::mouseAt (source, local, juce::ModifierKeys::leftButtonModifier, local));
}

// Finishes the running fades at once, as if their time had passed.
void finishFades (AboutWindow& about)
{
    // Passing true moves each component to its final state instead of leaving it halfway. The box
    // and the bubble have separate animators, so both are finished.
    about.animator.cancelAllAnimations (true);
    about.bubble.animator.cancelAllAnimations (true);
}

// Within one step per channel: the images hold premultiplied colours.
bool isNear (juce::Colour actual, juce::uint32 expected)
{
    // At alpha 242 a channel of 210 is stored as about 199, and 199 * 255 / 242 gives 209.7, which
    // may come back as 209.
    const juce::Colour e (expected);
    const auto near = [] (int a, int b)
    { return std::abs (a - b) <= 1; };
    return near (actual.getAlpha(), e.getAlpha()) && near (actual.getRed(), e.getRed()) && near (actual.getGreen(), e.getGreen()) && near (actual.getBlue(), e.getBlue());
}

void savePng (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    juce::File file (juce::File (folder).getChildFile (name));
    // FileOutputStream appends to a file that exists, so an old snapshot has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST (AboutWindow, ShowLaysTheBoxOutAndFadesIn)
{
    OpenEditor open;
    open.open();
    auto& about = open.window().aboutWindow;

    about.show();
    // The box is centred: margins of 330 on both sides of its 240 pixels make up the width of 900.
    EXPECT_EQ (about.boxX, 330);
    EXPECT_EQ (about.boxY, 45);
    EXPECT_TRUE (about.isVisible());
    // The fade has been started, but no timer callback has run yet, so the alpha is still at its
    // start value.
    EXPECT_EQ (about.getAlpha(), 0.0f);
    EXPECT_TRUE (about.animator.isAnimating (&about));
    EXPECT_FALSE (about.bubble.isVisible());
    EXPECT_EQ (about.productLabel.getText(), "Halcyra");
    EXPECT_EQ (about.versionLabel.getText(), juce::String ("Version 1.3.0 (build ") + identity::buildTag + ")");
    EXPECT_EQ (about.productLabel.getBounds(), juce::Rectangle<int> (330, 45 + 73, 240, 20));
    EXPECT_EQ (about.legalLabel.getBounds(), juce::Rectangle<int> (330, 45 + 308, 240, 42));
    // Both start as true, so the false below must come from the label. Clicks pass through it to
    // the box, which lets a press on the product name close the box.
    bool labelTakesClicks = true, childrenTakeClicks = true;
    about.productLabel.getInterceptsMouseClicks (labelTakesClicks, childrenTakeClicks);
    EXPECT_FALSE (labelTakesClicks);

    finishFades (about);
    EXPECT_EQ (about.getAlpha(), 1.0f);

    // The box is drawn at (331, 46), 238 x 352; the rest stays transparent.
    auto image = about.createComponentSnapshot (about.getLocalBounds(), false);
    // The box covers x 331 to 568 and y 46 to 397. The samples at 334 and 566 lie just inside, and
    // those at x 329 and 571 and at y 43 and 400 lie just outside, a little away from the edges.
    EXPECT_TRUE (isNear (image.getPixelAt (334, 250), 0xf2d2d2d2)) << image.getPixelAt (334, 250).toString();
    EXPECT_TRUE (isNear (image.getPixelAt (566, 250), 0xf2d2d2d2)) << image.getPixelAt (566, 250).toString();
    EXPECT_EQ (image.getPixelAt (329, 250).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (571, 250).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (450, 43).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (450, 400).getAlpha(), 0);
}

// A press outside the logo band and the bubble closes the box, also on the
// product name; presses on the logo count up and wake the bubble.
TEST (AboutWindow, PressesOutsideCloseAndLogoPressesWakeTheBubble)
{
    OpenEditor open;
    open.open();
    auto& about = open.window().aboutWindow;
    const juce::Point<int> logo{450, 45 + 11};
    const juce::Point<int> productName{450, 45 + 80};

    about.show();
    finishFades (about);
    pressAt (about, about, productName);
    EXPECT_FALSE (about.isVisible());

    // The count is the running total of logo presses and not the number to add.
    struct Step
    {
        int count;
        bool bubbleVisible;
        const char* text;
    };

    about.show();
    finishFades (about);
    // The fourth press shows the bubble, and the text changes at 6, 8, 10, 38 and 42. Pairs such
    // as 10 and 37 check that a text holds until the next change, and 43 checks that the last one
    // stays.
    const Step steps[] = {{1, false, "You are uncommonly curious!"},
                          {3, false, "You are uncommonly curious!"},
                          {4, true, "You are uncommonly curious!"},
                          {5, true, "You are uncommonly curious!"},
                          {6, true, "Look behind you,\na Three-Headed Monkey!"},
                          {8, true, "Banana Hammock."},
                          {10, true, "What happens if you\nclick it 42 times?"},
                          {37, true, "What happens if you\nclick it 42 times?"},
                          {38, true, "The answer is..."},
                          {42, true, "42"},
                          {43, true, "42"}};
    for (const auto& step : steps)
    {
        // Presses alternate between a point near the top of the logo band and one at its right
        // edge lower down, so both must count as logo presses.
        while (about.logoClickCount < step.count)
            pressAt (about, about, about.logoClickCount % 2 == 0 ? logo : juce::Point<int>{about.boxX + 240, 45 + 59});
        EXPECT_EQ (about.bubble.isVisible(), step.bubbleVisible) << step.count;
        EXPECT_EQ (about.bubble.text, step.text) << step.count;
        EXPECT_TRUE (about.isVisible());
    }

    // A press on the bubble hides the bubble and keeps the box.
    finishFades (about);
    pressAt (about, about.bubble, about.bubble.getBounds().getCentre());
    EXPECT_FALSE (about.bubble.isVisible());
    EXPECT_TRUE (about.isVisible());
    // The press on the bubble must not count as one outside.
    EXPECT_EQ (about.outsideClickCount, 0);

    // Showing again hides the bubble and counts from zero.
    pressAt (about, about, logo);
    // Called while the box is still open, so the reset must not depend on hiding it first.
    about.show();
    EXPECT_EQ (about.logoClickCount, 0);
    EXPECT_EQ (about.outsideClickCount, 0);
    EXPECT_FALSE (about.bubble.isVisible());
    EXPECT_EQ (about.bubble.text, "You are uncommonly curious!");

    finishFades (about);
    about.hide();
    EXPECT_FALSE (about.isVisible());
}

TEST (AboutWindow, SnapshotsAtThreeScales)
{
    if (juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {}).isEmpty())
        GTEST_SKIP() << "HALCYRA_SNAPSHOT_DIR not set";

    for (const auto scale : {0.5, 1.0, 2.0})
    {
        OpenEditor open;
        open.open();
        // The sizes are cut to whole pixels: at 0.5 the height of 222.5 becomes 222.
        open.editor->setSize (static_cast<int> (900 * scale), static_cast<int> (445 * scale));
        auto& about = open.window().aboutWindow;
        about.show();
        finishFades (about);
        savePng (open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 1.0f),
                 "about-" + juce::String (scale, 1) + ".png");

        // Six presses are enough to show the bubble with its second text.
        for (int i = 0; i < 6; ++i)
            pressAt (about, about, {450, 60});
        finishFades (about);
        savePng (open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 1.0f),
                 "about-bubble-" + juce::String (scale, 1) + ".png");
    }
}

TEST (LinksMenu, SixLinksOneSeparatorAndOnlyTheBuildSettingsOpen)
{
    OpenEditor open;
    open.open();
    auto& window = open.window();
    juce::StringArray opened;
    // Replaces the launcher, so choosing a link records its address and opens no browser.
    window.launchLink = [&opened] (const juce::URL& url)
    { opened.add (url.toString (true)); };

    // A second fill (a graphics refresh rebuilds the top bar) replaces the items.
    window.fillLinksMenu();
    window.fillLinksMenu();
    EXPECT_EQ (controltest::walk (window.linksMenu), "1:www.brindlemax.example* - 2:Join our Discord server* 3:Follow us on Instagram* "
                                                     "4:Follow us on Bluesky* 5:Follow us on Facebook* 6:Watch us on Youtube*");

    // The separator has no action and is passed over, so the recorded addresses follow the order
    // of the six links.
    for (juce::PopupMenu::MenuItemIterator it (window.linksMenu); it.next();)
        if (it.getItem().action)
            it.getItem().action();

    EXPECT_EQ (opened, juce::StringArray ({identity::vendorUrl, identity::discordUrl, identity::instagramUrl, identity::blueskyUrl,
                                           identity::facebookUrl, identity::youtubeUrl}));
}

// The icons show in 0xff202020 whatever the menu's background.
TEST (LinksMenu, IconsAreDrawnInTheMenuTextColour)
{
    OpenEditor open;
    open.open();
    auto& window = open.window();
    window.fillLinksMenu();

    for (juce::PopupMenu::MenuItemIterator it (window.linksMenu); it.next();)
    {
        const auto* icon = it.getItem().image.get();
        if (it.getItem().isSeparator)
            continue;
        ASSERT_NE (icon, nullptr) << it.getItem().text;

        juce::Image image (juce::Image::ARGB, 64, 64, true);
        {
            // The inner scope ends the drawing before the pixels are read.
            juce::Graphics g (image);
            icon->drawWithin (g, {0.0f, 0.0f, 64.0f, 64.0f}, juce::RectanglePlacement::centred, 1.0f);
        }

        int opaque = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // Edge pixels are partly transparent and may be rounded, so only fully opaque ones
                // are compared.
                if (pixel.getAlpha() == 255)
                {
                    ++opaque;
                    EXPECT_TRUE (isNear (pixel, 0xff202020)) << it.getItem().text << " at " << x << "," << y << ": " << pixel.toString();
                }
            }
        // Without a minimum, an icon that drew nothing would pass, as the colour check would never
        // run.
        EXPECT_GT (opaque, 50) << it.getItem().text;
    }
}
