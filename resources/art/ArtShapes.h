#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace art
{
// One filled shape of an icon. Even-odd shapes carry their holes as
// sub-paths, so the SVG needs no second colour.
struct Shape
{
    juce::Path path;
    bool evenOdd = false;
};

using Icon = std::vector<Shape>;

// The vector glyphs, each in its own view box (width, height), drawn in
// opaque black only: the GUI recolours that one colour at run time.
Icon cornerMark();       // 512 x 512
Icon makerLogo();        // 1500 x 1500
Icon chatService();      // 640 x 512
Icon cameraService();    // 448 x 512
Icon butterflyService(); // 512 x 512
Icon peopleService();    // 512 x 512
Icon videoService();     // 576 x 512
Icon downloadGlyph();    // 512 x 512
Icon blankFace();        // 496 x 512
Icon newspaper();        // 576 x 512
Icon padlock (bool open, float width, float height);

// The top-bar glyphs in pixels of their images.
Icon upTriangle (float w, float h);
Icon downTriangle (float w, float h);
Icon floppyDisk (float w, float h);
Icon wasteBin (float w, float h);
Icon dieFive (float w, float h);
Icon bell (float w, float h);
Icon threeBars (float w, float h);
Icon powerSymbol (float w, float h);

// A stroke turned into a filled outline.
juce::Path strokeOf (const juce::Path& centreLine, float thickness, bool roundEnds = true);

juce::String toSvg (const Icon& icon, float viewWidth, float viewHeight, const juce::String& sizeUnit = {});
void fillIcon (juce::Graphics& g, const Icon& icon, juce::Colour colour);

// The raster art; each returns the finished image at its stored size.
juce::Image windowBackground();
juce::Image panelBackground();
juce::Image knobStrip (juce::Colour cap, int frames);
juce::Image threePositionKnob (juce::Colour cap);
juce::Image moduleSwitch (bool on);
juce::Image padlockImage (bool open);
juce::Image topBarIcon (const Icon& icon, int w, int h, juce::Colour colour);

constexpr int knobFrameSize = 126;
constexpr int knobFrames = 129;
} // namespace art
