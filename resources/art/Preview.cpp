/*
 * A command-line viewer that loads the generated PNG and SVG files from one folder and composes
 * them into contact sheets in another. main draws the window mock-up at three scales, then a sheet
 * of knob frames, switches and locks, then a sheet of icons. Images are fetched by file name
 * through load, strips are cut by frame, and save writes the results, so the art has to be
 * generated before this runs.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
juce::Image load (const juce::File& folder, const char* name)
{
    return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
}

// Strips are square frames stacked downwards, so the strip's width is also the frame height: with
// a width of 126, frame 90 starts at y = 11340. The clipped image refers to the strip's pixels
// instead of copying them.
juce::Image frame (const juce::Image& strip, int index)
{
    return strip.getClippedImage ({0, index * strip.getWidth(), strip.getWidth(), strip.getWidth()});
}

// The art is stored at twice its size in the window, so a stored length is halved to get its
// length in mock-up units.
float half (int v)
{
    return static_cast<float> (v) * 0.5f;
}

void save (const juce::Image& image, const juce::File& file)
{
    // The stream would otherwise append to a sheet left by an earlier run.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

// Composes the generated art into review sheets: a window mock-up at a given
// scale, the knob frames and the icons. Not part of the build's products.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s art-folder output-folder\n", argv[0]);
        return 2;
    }

    // Keeps JUCE's GUI side initialised until main returns, while the fonts and drawables below
    // are in use.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File art (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    out.createDirectory();

    // The order matters twice: the mock-up gives entries 1 to 6 to the six modules and loads black
    // by name for the right-hand knobs, and the knob sheet uses all seven as its rows.
    const char* knobs[] = {"knob_black.png", "knob_blue.png", "knob_green.png", "knob_purple.png", "knob_orange.png", "knob_red.png", "knob_yellow.png"};

    for (float scale : {0.5f, 1.0f, 2.0f})
    {
        juce::Image mock (juce::Image::ARGB, juce::roundToInt (900 * scale), juce::roundToInt (445 * scale), true);
        juce::Graphics g (mock);
        // Everything below is laid out in 900 x 445 units whatever the scale. At scale 2 the sheet
        // is 1800 x 890, the stored size of the background.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (load (art, "background.png"), {0.0f, 0.0f, 900.0f, 445.0f});

        const auto panel = load (art, "plain_varn.png");
        const auto on = load (art, "switch_on.png");
        const auto off = load (art, "switch_off.png");

        for (int s = 0; s < 6; ++s)
        {
            // Six columns of 120 from x = 31 end at 751, which is where the background's tray ends
            // at half size.
            const float x = 31.0f + 120.0f * static_cast<float> (s);
            g.drawImage (panel, {x, 45.0f, 120.0f, 398.0f});
            g.setColour (juce::Colour (0xffc1c1c1));
            g.setFont (juce::Font (18.0f, juce::Font::bold));
            g.drawText (juce::String ("MODULE ") + juce::String (s + 1), juce::Rectangle<float> (x, 52.0f, 120.0f, 22.0f), juce::Justification::centred);
            g.drawImage ((s % 2 == 0) ? on : off, {x + 44.0f, 80.0f, 32.5f, 16.5f});

            const auto strip = load (art, knobs[s + 1]);
            for (int k = 0; k < 3; ++k)
            {
                const float y = 120.0f + 105.0f * static_cast<float> (k);
                // Spreads the pointers over different positions; the modulo by the 129 frames
                // keeps the index inside the strip. For s = 5 and k = 2, 285 becomes frame 27. The
                // offset 28.5 centres a 63-wide knob in the 120-wide panel.
                g.drawImage (frame (strip, (s * 37 + k * 50) % 129), {x + 28.5f, y, 63.0f, 63.0f});
                g.setFont (14.0f);
                g.drawText ("Level", juce::Rectangle<float> (x, y + 66.0f, 120.0f, 18.0f), juce::Justification::centred);
            }
        }

        const auto black = load (art, "knob_black.png");
        g.drawImage (frame (black, 90), {794.0f, 110.0f, 63.0f, 63.0f});
        g.drawImage (frame (black, 30), {794.0f, 230.0f, 63.0f, 63.0f});
        g.drawImage (load (art, "bypass_on_2x.png"), {815.0f, 350.0f, 20.0f, 20.0f});

        float x = 300.0f;
        for (const char* name : {"prev_on_2x.png", "next_off_2x.png"})
        {
            const auto img = load (art, name);
            g.drawImage (img, {x, 11.0f, half (img.getWidth()), half (img.getHeight())});
            x += 26.0f;
        }
        for (const char* name : {"save_on_2x.png", "delete_off_2x.png", "random_on_2x.png", "bell_off_2x.png", "more_on_2x.png", "lock.png"})
        {
            const auto img = load (art, name);
            // Centres the icon on y = 22.5, the middle of the 45-high top bar: a 50-pixel icon is
            // drawn 25 high, so it starts at y = 10.
            g.drawImage (img, {x, 22.5f - half (img.getHeight()) * 0.5f, half (img.getWidth()), half (img.getHeight())});
            x += half (img.getWidth()) + 10.0f;
        }

        // The scale is part of the name so the three mock-ups do not overwrite one another.
        save (mock, out.getChildFile ("mockup_x" + juce::String (scale) + ".png"));
    }

    // Knob sheet: frames 0, 32, 64, 96, 128 of each colour, and knob_3.
    {
        juce::Image sheet (juce::Image::ARGB, 126 * 5, 126 * 8, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff2c2c2d));
        for (int c = 0; c < 7; ++c)
        {
            const auto strip = load (art, knobs[c]);
            for (int i = 0; i < 5; ++i)
                g.drawImageAt (frame (strip, i * 32), i * 126, c * 126);
        }
        const auto three = load (art, "knob_3.png");
        for (int i = 0; i < 3; ++i)
            g.drawImageAt (frame (three, i), i * 126, 7 * 126);
        g.drawImageAt (load (art, "switch_on.png"), 3 * 126 + 30, 7 * 126 + 20);
        g.drawImageAt (load (art, "switch_off.png"), 3 * 126 + 30, 7 * 126 + 70);
        g.drawImageAt (load (art, "lock.png"), 4 * 126 + 0, 7 * 126 + 30);
        // The 62-pixel offset lets this 64-wide image end at x = 630, the sheet's right edge.
        g.drawImageAt (load (art, "unlock.png"), 4 * 126 + 62, 7 * 126 + 30);
        save (sheet, out.getChildFile ("knobs.png"));
    }

    // Icon sheet: each SVG in light grey, as the GUI recolours it.
    {
        const char* svgs[] = {"corner.svg", "brindlemaxlogo.svg", "discord.svg", "instagram.svg", "twitter.svg", "facebook.svg",
                              "youtube.svg", "download.svg", "mehblank.svg", "newspaper.svg", "locksolid.svg", "unlocksolid.svg"};
        juce::Image sheet (juce::Image::ARGB, 6 * 110, 2 * 110 + 60, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff2c2c2d));
        int i = 0;
        for (const char* name : svgs)
        {
            auto drawable = juce::Drawable::createFromSVGFile (art.getChildFile (name));
            if (drawable == nullptr)
            {
                // Leaves before icons.png is saved; the mock-ups and the knob sheet are already
                // written by then.
                std::fprintf (stderr, "%s does not parse\n", name);
                return 1;
            }
            // Replaces fills that are exactly black, so a shape in another colour would keep it
            // and stand out on the sheet.
            drawable->replaceColour (juce::Colours::black, juce::Colour (0xffd3d3d3));
            // Six cells of 110 per row, with a 90-wide box in each: icon 7 falls in column 1 of
            // row 1, so its box starts at (120, 120).
            drawable->drawWithin (g, juce::Rectangle<float> (static_cast<float> ((i % 6) * 110 + 10), static_cast<float> ((i / 6) * 110 + 10), 90.0f, 90.0f),
                                  juce::RectanglePlacement::centred, 1.0f);
            ++i;
        }
        float x = 10.0f;
        for (const char* name : {"prev_on_2x.png", "prev_off_2x.png", "next_on_2x.png", "next_off_2x.png", "save_on_2x.png", "save_off_2x.png", "delete_on_2x.png",
                                 "delete_off_2x.png", "random_on_2x.png", "random_off_2x.png", "bell_on_2x.png", "bell_off_2x.png", "more_on_2x.png", "more_off_2x.png",
                                 "bypass_on_2x.png", "bypass_off_2x.png"})
        {
            const auto img = load (art, name);
            g.drawImageAt (img, juce::roundToInt (x), 230);
            x += static_cast<float> (img.getWidth()) - 2.0f;
        }
        save (sheet, out.getChildFile ("icons.png"));
    }

    return 0;
}
