/*
 * A command-line generator that renders the glyphs and raster art declared in ArtShapes.h and
 * writes them out as PNG and SVG files. main creates the output folder, then sends images through
 * the png lambda to writePng and icons through the svg lambda, toSvg and writeText. Both lambdas
 * fold their results into one ok flag, which decides the exit code at the end.
 */
#include "ArtShapes.h"

#include <cstdio>

namespace
{
// True when the file opened, the encoder finished and the stream reports no error after its flush.
bool writePng (const juce::File& folder, const char* name, const juce::Image& image)
{
    const auto file = folder.getChildFile (name);
    // FileOutputStream continues at the end of an existing file, so a PNG from an earlier run has
    // to go first or the new data would land behind it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // Output is buffered, so a write error may surface only at the flush; the status is read after
    // it.
    return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

// UTF-8 without a byte order mark and with fixed line ends, so the text does not vary with the
// platform.
bool writeText (const juce::File& folder, const char* name, const juce::String& text)
{
    return folder.getChildFile (name).replaceWithText (text, false, false, "\n");
}
} // namespace

// Draws every image and icon of the GUI into the folder given as the only
// argument. The build runs it and embeds what it writes.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s output-folder\n", argv[0]);
        return 2;
    }

    // getChildFile keeps an absolute argument as it is, so the folder may be given either way.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!folder.createDirectory())
        return 1;

    using namespace art;
    bool ok = true;
    // The write stands left of && so that it still runs after an earlier failure; swapped, one
    // failed file would skip all later ones.
    auto png = [&] (const char* name, const juce::Image& image)
    { ok = writePng (folder, name, image) && ok; };
    auto svg = [&] (const char* name, const Icon& icon, float w, float h, const char* unit = "")
    { ok = writeText (folder, name, toSvg (icon, w, h, unit)) && ok; };

    png ("background.png", windowBackground());
    png ("plain_varn.png", panelBackground());

    const struct
    {
        const char* name;
        juce::uint32 cap;
    } knobs[] = {
        {"knob_black.png", 0xff2b2c2f},
        {"knob_blue.png", 0xff3f7fd8},
        {"knob_green.png", 0xff3fa862},
        {"knob_purple.png", 0xff8b5fcb},
        {"knob_orange.png", 0xffe8832c},
        {"knob_red.png", 0xffd6403c},
        {"knob_yellow.png", 0xffe7c536},
    };

    for (const auto& k : knobs)
        png (k.name, knobStrip (juce::Colour (k.cap), knobFrames));

    png ("knob_3.png", threePositionKnob (juce::Colour (0xffe8832c)));
    png ("switch_on.png", moduleSwitch (true));
    png ("switch_off.png", moduleSwitch (false));
    png ("lock.png", padlockImage (false));
    png ("unlock.png", padlockImage (true));

    // Top-bar pairs: "on" is the lighter of the two.
    const juce::Colour onColour (0xfff2f2f2);
    const juce::Colour offColour (0xff8e9093);
    // Each glyph is built once and tinted twice. w and h repeat the size given to the glyph
    // function, because topBarIcon makes its canvas from them and does not scale the icon.
    const struct
    {
        const char* on;
        const char* off;
        Icon icon;
        int w, h;
        juce::Colour onTint, offTint;
    } pairs[] = {
        {"prev_on_2x.png", "prev_off_2x.png", upTriangle (42, 24), 42, 24, onColour, offColour},
        {"next_on_2x.png", "next_off_2x.png", downTriangle (42, 24), 42, 24, onColour, offColour},
        {"save_on_2x.png", "save_off_2x.png", floppyDisk (62, 50), 62, 50, juce::Colour (0xffe6e6e6), offColour},
        {"delete_on_2x.png", "delete_off_2x.png", wasteBin (62, 50), 62, 50, onColour, offColour},
        {"random_on_2x.png", "random_off_2x.png", dieFive (62, 50), 62, 50, onColour, offColour},
        {"bell_on_2x.png", "bell_off_2x.png", bell (40, 40), 40, 40, onColour, offColour},
        {"more_on_2x.png", "more_off_2x.png", threeBars (40, 40), 40, 40, onColour, offColour},
        {"bypass_on_2x.png", "bypass_off_2x.png", powerSymbol (40, 40), 40, 40, juce::Colour (0xffdcdcdc), juce::Colour (0xff55575a)},
    };

    for (const auto& p : pairs)
    {
        png (p.on, topBarIcon (p.icon, p.w, p.h, p.onTint));
        png (p.off, topBarIcon (p.icon, p.w, p.h, p.offTint));
    }

    svg ("corner.svg", cornerMark(), 512, 512);
    svg ("brindlemaxlogo.svg", makerLogo(), 1500, 1500, "pt");
    svg ("discord.svg", chatService(), 640, 512);
    svg ("instagram.svg", cameraService(), 448, 512);
    svg ("twitter.svg", butterflyService(), 512, 512);
    svg ("facebook.svg", peopleService(), 512, 512);
    svg ("youtube.svg", videoService(), 576, 512);
    svg ("download.svg", downloadGlyph(), 512, 512);
    svg ("mehblank.svg", blankFace(), 496, 512);
    svg ("newspaper.svg", newspaper(), 576, 512);
    svg ("locksolid.svg", padlock (false, 448, 512), 448, 512);
    svg ("unlocksolid.svg", padlock (true, 448, 512), 448, 512);

    if (!ok)
        std::fprintf (stderr, "could not write every file into %s\n", folder.getFullPathName().toRawUTF8());

    return ok ? 0 : 1;
}
