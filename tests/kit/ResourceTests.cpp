/*
 * Checks the assets compiled into the binary against tables of expected sizes and view boxes, and
 * against simple facts about how they look. Tests fetch an asset by name through resource(), and
 * the image tests go on through decode() to a juce::Image. meanLight() then reduces an image to
 * one number, so that frames and on/off pairs can be compared without reference pictures. The
 * vector icons are parsed and also rendered, while the fonts are loaded as typefaces. The tests
 * share constant tables and no other state, so they can run in any order.
 */
#include <BinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct ImageRow
{
    const char* name;
    int width;
    int height;
    // A strip of n frames is n times as high as it is wide: 129 frames of 126 pixels give 16254,
    // and 3 frames give 378.
    int frames; // stacked top to bottom, square frames
};

const ImageRow imageRows[] = {
    {"background_png", 1800, 890, 1},
    {"plain_varn_png", 240, 796, 1},
    {"knob_black_png", 126, 16254, 129},
    {"knob_blue_png", 126, 16254, 129},
    {"knob_green_png", 126, 16254, 129},
    {"knob_purple_png", 126, 16254, 129},
    {"knob_orange_png", 126, 16254, 129},
    {"knob_red_png", 126, 16254, 129},
    {"knob_yellow_png", 126, 16254, 129},
    {"knob_3_png", 126, 378, 3},
    {"switch_on_png", 65, 33, 1},
    {"switch_off_png", 65, 33, 1},
    {"lock_png", 64, 64, 1},
    {"unlock_png", 64, 64, 1},
    {"prev_on_2x_png", 42, 24, 1},
    {"prev_off_2x_png", 42, 24, 1},
    {"next_on_2x_png", 42, 24, 1},
    {"next_off_2x_png", 42, 24, 1},
    {"save_on_2x_png", 62, 50, 1},
    {"save_off_2x_png", 62, 50, 1},
    {"delete_on_2x_png", 62, 50, 1},
    {"delete_off_2x_png", 62, 50, 1},
    {"random_on_2x_png", 62, 50, 1},
    {"random_off_2x_png", 62, 50, 1},
    {"bell_on_2x_png", 40, 40, 1},
    {"bell_off_2x_png", 40, 40, 1},
    {"more_on_2x_png", 40, 40, 1},
    {"more_off_2x_png", 40, 40, 1},
    {"bypass_on_2x_png", 40, 40, 1},
    {"bypass_off_2x_png", 40, 40, 1},
};

struct SvgRow
{
    const char* name;
    const char* viewBox;
};

const SvgRow svgRows[] = {
    {"corner_svg", "0 0 512 512"},
    {"brindlemaxlogo_svg", "0 0 1500 1500"},
    {"discord_svg", "0 0 640 512"},
    {"instagram_svg", "0 0 448 512"},
    {"twitter_svg", "0 0 512 512"},
    {"facebook_svg", "0 0 512 512"},
    {"youtube_svg", "0 0 576 512"},
    {"download_svg", "0 0 512 512"},
    {"mehblank_svg", "0 0 496 512"},
    {"newspaper_svg", "0 0 576 512"},
    {"locksolid_svg", "0 0 448 512"},
    {"unlocksolid_svg", "0 0 448 512"},
};

// An unknown name gives an empty block instead of a null pointer. Callers see it as a size of zero
// or, after decode(), as an invalid image, so a renamed asset fails its own row and does not crash
// the run.
juce::MemoryBlock resource (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::MemoryBlock (data, static_cast<size_t> (size)) : juce::MemoryBlock();
}

juce::Image decode (const char* name)
{
    const auto bytes = resource (name);
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

// Mean perceived brightness weighted by alpha, so clear margins around a glyph do not darken the
// result. One opaque white pixel beside a transparent one gives 1.0, not 0.5. A fully transparent
// or empty image has no weight and gives 0 instead of dividing by zero.
double meanLight (const juce::Image& image)
{
    double sum = 0.0;
    double weight = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getPerceivedBrightness() * c.getFloatAlpha();
            weight += c.getFloatAlpha();
        }
    return weight > 0.0 ? sum / weight : 0.0;
}

TEST (Resources, EveryImageHasItsSizeAndFrames)
{
    for (const auto& row : imageRows)
    {
        SCOPED_TRACE (row.name);
        const auto image = decode (row.name);
        // ASSERT leaves the whole test, so rows after an undecodable image are not checked; the
        // EXPECT lines below let the loop go on.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), row.width);
        EXPECT_EQ (image.getHeight(), row.height);

        // Tests the table itself: a strip's height must be frames times width, as frames are
        // square. For a single image the height is compared with itself, so such rows may have any
        // shape.
        EXPECT_EQ (row.height, row.frames > 1 ? row.frames * row.width : row.height);
    }
}

// Frame 0 is the range start: the lit value ring grows frame by frame.
TEST (Resources, KnobFramesRunFromTheRangeStart)
{
    for (const char* name : {"knob_black_png", "knob_blue_png", "knob_green_png", "knob_purple_png", "knob_orange_png", "knob_red_png", "knob_yellow_png"})
    {
        SCOPED_TRACE (name);
        const auto strip = decode (name);
        // Frame n starts at y = n * 126, so frame 64 starts at 8064 and frame 128, the last, ends
        // at 16254.
        auto frameLight = [&] (int index)
        { return meanLight (strip.getClippedImage ({0, index * 126, 126, 126})); };
        // First, middle and last frame must get strictly lighter. A strip stored in reverse order,
        // or one with equal frames, fails.
        EXPECT_LT (frameLight (0), frameLight (64));
        EXPECT_LT (frameLight (64), frameLight (128));
    }
}

TEST (Resources, OnImagesAreTheLighterOfEachPair)
{
    for (const char* stem : {"prev", "next", "save", "delete", "random", "bell", "more", "bypass"})
    {
        SCOPED_TRACE (stem);
        // The temporary string lives until the end of the full expression, so its raw pointer
        // stays valid while decode() runs.
        const auto on = decode ((juce::String (stem) + "_on_2x_png").toRawUTF8());
        const auto off = decode ((juce::String (stem) + "_off_2x_png").toRawUTF8());
        // The margin of 0.1 makes the two states differ visibly, not just by rounding or
        // compression noise.
        EXPECT_GT (meanLight (on), meanLight (off) + 0.1);
    }
}

TEST (Resources, SwitchHandleSitsRightWhenOn)
{
    // The handle is the lightest grey of the switch (the lamp is green).
    auto handleX = [] (const juce::Image& image)
    {
        // Starts below zero so that even a black pixel can be taken; -1 is returned when no pixel
        // of the row is grey enough.
        float best = -1.0f;
        int at = -1;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Row 16 is the middle of the 33 pixel high image.
            const auto c = image.getPixelAt (x, 16);
            // The saturation limit leaves out the coloured lamp, which could otherwise outshine
            // the handle. The strict comparison keeps the leftmost of equally bright pixels.
            if (c.getSaturation() < 0.15f && c.getPerceivedBrightness() > best)
                best = c.getPerceivedBrightness(), at = x;
        }
        return at;
    };

    // The image is 65 wide with its centre column at 32, so the two limits put the handle on
    // opposite sides of it.
    EXPECT_GT (handleX (decode ("switch_on_png")), 33);
    EXPECT_LT (handleX (decode ("switch_off_png")), 32);
}

// Parses, has the view box of its table row, and paints nothing but black
// (the GUI swaps that one colour for its own).
TEST (Resources, SvgsParseAndUseOnlyOpaqueBlack)
{
    for (const auto& row : svgRows)
    {
        SCOPED_TRACE (row.name);
        const auto bytes = resource (row.name);
        ASSERT_GT (bytes.getSize(), 0u);

        const auto xml = juce::parseXML (bytes.toString());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), juce::String (row.viewBox));

        // Visits the direct children of the root and asks each for an explicit fill. The rendering
        // below catches colours that come from anywhere else.
        for (auto* element : xml->getChildIterator())
        {
            EXPECT_EQ (element->getStringAttribute ("fill"), juce::String ("#000000"));
            EXPECT_FALSE (element->hasAttribute ("stroke"));
            EXPECT_FALSE (element->hasAttribute ("opacity"));
        }

        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);

        // Starts fully transparent, so whatever is found in it later was painted by the drawable.
        juce::Image image (juce::Image::ARGB, 96, 96, true);
        {
            // The inner scope ends the drawing context before the pixels are read.
            juce::Graphics g (image);
            drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }

        int opaque = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Masks out alpha: antialiased edges are black with partial alpha and pass, as do
                // untouched pixels, which are zero.
                ASSERT_EQ (c.getARGB() & 0x00ffffffu, 0u) << "at " << x << ", " << y;
                opaque += c.getAlpha() == 0xff ? 1 : 0;
            }
        // 96 * 96 / 20 is 460 in whole numbers, so about a twentieth of the box must be fully
        // opaque. This catches a drawing that parses but paints nothing.
        EXPECT_GT (opaque, 96 * 96 / 20) << "the glyph covers part of its box";
    }
}

TEST (Resources, FontsAreOpenSans)
{
    const struct
    {
        const char* name;
        const char* style;
    } rows[] = {{"OpenSansRegular_ttf", "Regular"}, {"OpenSansBold_ttf", "Bold"}};

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto bytes = resource (row.name);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
        ASSERT_NE (typeface, nullptr);
        // Name and style come from the font data, so swapped regular and bold files are caught
        // although both would load.
        EXPECT_EQ (typeface->getName(), juce::String ("Open Sans"));
        EXPECT_EQ (typeface->getStyle(), juce::String (row.style));
    }
}
} // namespace
