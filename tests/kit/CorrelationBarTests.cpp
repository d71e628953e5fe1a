/*
 * Tests the correlation meter by painting it into an image and reading single pixels, and renders
 * the meter, the preset box and its menu to PNG files. paintMeter sets the value directly, which
 * bypasses setMeasurement, so clamping and smoothing have a test of their own. The pixel positions
 * assume a 100 x 30 meter with its centre at x = 50, where y = 15 runs through the groove and y =
 * 11 hits the track above it.
 */
#include "editor/CorrelationBarComponent.h"
#include "kit/ComboboxSubmenu.h"
#include "kit/VerdelLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
juce::Image paintMeter (float value)
{
    CorrelationBarComponent meter;
    meter.setSize (100, 30);
    meter.value = value;
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    juce::Graphics g (image);
    // Painting straight into a cleared image needs no window, and whatever the meter leaves
    // undrawn keeps alpha 0, which the tests check for.
    meter.paint (g);
    return image;
}

bool near (juce::Colour a, juce::Colour b)
{
    // Allows 2 steps per colour channel for blending, so 0x2b matches 0x2d but not 0x2e. Alpha
    // must be equal, so an undrawn pixel never passes for the opaque track.
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
}

const juce::Colour track (0xff2b2b2b);
const juce::Colour groove (0xff3e3e3e);

TEST (CorrelationBar, ZeroDrawsTrackGrooveAndMarkerButNoBar)
{
    const auto image = paintMeter (0.0f);
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), 0);
    EXPECT_TRUE (near (image.getPixelAt (20, 11), track));
    for (int x : {20, 40, 60, 80})
        EXPECT_TRUE (near (image.getPixelAt (x, 15), groove)) << x;
    // The marker straddles x = 50.
    const auto marker = image.getPixelAt (49, 15);
    // Track and groove are greys with equal channels, so a lead of 40 in blue can't come from
    // them.
    EXPECT_GT (marker.getBlue(), marker.getRed() + 40);
}

TEST (CorrelationBar, BarGrowsFromTheCentreTowardsTheValueInItsColour)
{
    struct Row
    {
        float value;
        int insideX, outsideX;
        bool greenWins;
    };
    // +1: bright green from 50 to 92; -1: bright red from 8 to 50.
    const Row rows[] = {{1.0f, 85, 20, true}, {-1.0f, 15, 80, false}, {0.5f, 66, 35, true}, {-0.5f, 34, 65, false}};
    // With 42 points on each side, half a deflection ends near 71 or 29, so 66 and 34 lie inside
    // the bar with some margin. outsideX is across the centre, where the groove must stay bare.
    for (const auto& row : rows)
    {
        const auto image = paintMeter (row.value);
        const auto bar = image.getPixelAt (row.insideX, 15);
        EXPECT_FALSE (near (bar, groove)) << row.value;
        EXPECT_EQ (bar.getGreen() > bar.getRed(), row.greenWins) << row.value;
        EXPECT_TRUE (near (image.getPixelAt (row.outsideX, 15), groove)) << row.value;
    }
    // The bar stays inside the groove.
    const auto full = paintMeter (1.0f);
    // Even at full deflection the track above the groove keeps its colour, and x = 95 lies beyond
    // everything drawn.
    EXPECT_TRUE (near (full.getPixelAt (85, 11), track));
    EXPECT_EQ (full.getPixelAt (95, 15).getAlpha(), 0);
}

TEST (CorrelationBar, MeasurementsAreClampedAndSmoothed)
{
    CorrelationBarComponent meter;
    const std::pair<float, float> rows[] = {{0.25f, 0.25f}, {3.0f, 1.0f}, {-7.0f, -1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    // One meter takes all rows in turn, so each result must equal its clamped input whatever came
    // before: by default nothing is smoothed. NaN counts as 0.
    for (const auto& [measured, shown] : rows)
    {
        meter.setMeasurement (measured);
        EXPECT_FLOAT_EQ (meter.value, shown) << measured;
    }
    // The NaN row left the value at 0, so a factor of 0.5 moves it halfway to 1. A change in the
    // order of the rows would change this start.
    meter.smoothingFactor = 0.5f;
    meter.setMeasurement (1.0f);
    EXPECT_FLOAT_EQ (meter.value, 0.5f);
    // An out-of-range value paints like the nearest end.
    EXPECT_EQ (paintMeter (5.0f).getPixelAt (85, 15), paintMeter (1.0f).getPixelAt (85, 15));
}

// With HALCYRA_SNAPSHOT_DIR set, the meter and the preset box are saved as
// PNG files at the editor's smallest, normal and largest scale for a look.
TEST (KitSnapshots, MeterAndPresetBoxAtThreeScales)
{
    const auto* dir = std::getenv ("HALCYRA_SNAPSHOT_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "HALCYRA_SNAPSHOT_DIR not set";
    const juce::File folder (juce::String::fromUTF8 (dir));
    folder.createDirectory();

    verdel::VerdelLookAndFeel lookAndFeel;
    // A dark backdrop, since the meter leaves part of its area transparent.
    struct Frame final : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff232323)); }
    };

    Frame meterFrame;
    meterFrame.setSize (100, 30 * 5);
    CorrelationBarComponent meters[5];
    const float values[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        meters[i].value = values[i];
        meters[i].setBounds (0, 30 * i, 100, 30);
        meterFrame.addAndMakeVisible (meters[i]);
    }

    Frame boxFrame;
    boxFrame.setLookAndFeel (&lookAndFeel);
    boxFrame.setSize (202, 25);
    verdel::ComboboxSubmenu box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 202, 25);
    box.setCurrentPreset ("Warm Room 2", true, false);
    boxFrame.addAndMakeVisible (box);

    // The top level of a built menu, drawn item by item as the popup would.
    const auto presets = folder.getChildFile ("presets");
    // Clears what an earlier run left, so the menu is built from just the four files below.
    presets.deleteRecursively();
    // The names cover a subfolder, the numbers 2 and 10, which plain text order would put the
    // other way round, and an upper-case extension.
    for (const auto* name : {"Factory/Bright.bxp", "Warm Room 2.bxp", "Warm Room 10.bxp", "DRY.BXP"})
    {
        presets.getChildFile (name).getParentDirectory().createDirectory();
        presets.getChildFile (name).replaceWithText ("<x/>");
    }
    box.presetsFolderPath = presets.getFullPathName();
    box.currentIndex = 3;
    box.rebuildPresetMenu (false);
    // The files can go once the menu is built, because the sheet below draws from the menu and not
    // from the disk.
    presets.deleteRecursively();

    // Draws a menu through the look-and-feel without opening a popup. It holds only a reference,
    // so the box that owns the menu must outlive it.
    struct MenuSheet final : public juce::Component
    {
        explicit MenuSheet (const juce::PopupMenu& m)
            : menu (m)
        {
            // The height grows from 0 item by item: three entries and a separator make 3 * 24 + 8
            // = 80. paint() uses the same two heights, and they must stay equal or the last items
            // are cut off.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                setSize (202, getHeight() + (it.getItem().isSeparator ? 8 : 24));
        }
        void paint (juce::Graphics& g) override
        {
            getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
            int y = 0;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                const auto h = item.isSeparator ? 8 : 24;
                // Each item draws in its own coordinates, as in the popup.
                juce::Graphics::ScopedSaveState state (g);
                // y counts from the top of the sheet, and the saved state undoes this shift after
                // each item. Without that the shifts would add up and push later items too far
                // down.
                g.setOrigin (0, y);
                // The fixed false is the highlight flag: no item is drawn as if under the mouse.
                getLookAndFeel().drawPopupMenuItem (g, {0, 0, getWidth(), h}, item.isSeparator, item.isEnabled, false, item.isTicked,
                                                    item.subMenu != nullptr, item.text, {}, nullptr, nullptr);
                y += h;
            }
        }
        const juce::PopupMenu& menu;
    };
    MenuSheet sheet (box.presetMenu);
    sheet.setLookAndFeel (&lookAndFeel);

    juce::PNGImageFormat png;
    for (const float scale : {0.5f, 1.0f, 2.0f})
    {
        for (auto [component, name] : {std::pair<juce::Component*, const char*>{&meterFrame, "meter"}, {&boxFrame, "preset-box"}, {&sheet, "preset-menu"}})
        {
            const auto image = component->createComponentSnapshot (component->getLocalBounds(), true, scale);
            // One decimal keeps the names distinct, for example "meter-0.5.png" and
            // "meter-2.0.png".
            auto file = folder.getChildFile (juce::String (name) + "-" + juce::String (scale, 1) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (png.writeImageToStream (image, out));
        }
    }
    // The components let go of lookAndFeel before it is destroyed at the end of the test.
    sheet.setLookAndFeel (nullptr);
    box.setLookAndFeel (nullptr);
    boxFrame.setLookAndFeel (nullptr);
}
} // namespace
