/*
 * Paints the GUI's bitmaps with JUCE's software-independent drawing calls: the window and panel
 * plates, the knob strips, the module switch, the padlocks and the tinted top-bar icons. Public
 * functions create an image, draw into it back to front and return it; the knob functions share
 * drawCap, and the two plates share screw and addGrain. Knob angles run clockwise from twelve
 * o'clock in radians, and onCircle turns them into points, so ticks, rings, lamps and pointers
 * agree. Sizes are in stored pixels, twice those of the window layout.
 */
#include "ArtShapes.h"

#include <cmath>

namespace art
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The knob's travel: 270 degrees, frame 0 at the lower left.
constexpr float startAngle = -0.75f * pi;
constexpr float endAngle = 0.75f * pi;

// Angle 0 gives the point above the centre and pi / 2 the one to its right; the cosine is
// subtracted because y grows downwards. addCentredArc measures angles the same way, so arcs and
// points built from one angle line up.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return {centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)};
}

// Fine, fixed-seed grain so large flat areas do not band.
void addGrain (juce::Image& image, juce::Rectangle<int> area, int amount, juce::int64 seed)
{
    // The fixed seed makes repeated runs produce the same pixels.
    juce::Random random (seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            // Fully clear pixels stay untouched, so the area outside a plate's rounded corners
            // remains clear.
            if (c.getAlpha() == 0)
                continue;

            // One offset serves all three channels, which shifts brightness and hardly the hue.
            // With amount 2, nextInt (5) - 2 gives -2 to 2.
            const int d = random.nextInt (2 * amount + 1) - amount;
            // The sum is made as an int and clamped before the cast; 254 + 2 would otherwise wrap
            // round to 0 and leave a black speck.
            auto channel = [d] (juce::uint8 v)
            { return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (v) + d)); };
            pixels.setPixelColour (x, y, juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha()));
        }
}

// A radial fade that reaches zero at the ellipse's own edge, so no rim shows. The second gradient
// point merely sets the radius. A strength of 0.75 falls to 0.45 at 60 per cent of the way out.
void softShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float strength)
{
    juce::ColourGradient shade (juce::Colours::black.withAlpha (strength), centre, juce::Colours::transparentBlack,
                                centre.translated (radius, 0.0f), true);
    shade.addColour (0.6, juce::Colours::black.withAlpha (strength * 0.6f));
    g.setGradientFill (shade);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

void screw (juce::Graphics& g, juce::Point<float> c, float r)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5c60), c.translated (-r, -r), juce::Colour (0xff1e1f21), c.translated (r, r), false));
    g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c));
    g.setColour (juce::Colour (0xff121314));
    g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c), 1.0f);
    g.setColour (juce::Colour (0xff16171a));
    // The slot joins two opposite points of a circle, so it passes through the screw's centre.
    g.drawLine ({onCircle (c, r * 0.65f, 0.8f), onCircle (c, r * 0.65f, 0.8f + pi)}, 1.6f);
}

// A cap of `radius` with its own shadow, skirt, tinted top and highlight,
// pointing at `angle` (0 at twelve o'clock, clockwise).
void drawCap (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour cap, float angle)
{
    // The shadow sits lower than the cap and is a quarter larger. At radius 40 it reaches 4.8 + 50
    // = 54.8 below the centre, inside the 63 pixels to the frame's edge, so it does not spill into
    // the next frame of a strip.
    softShadow (g, c.translated (0.0f, radius * 0.12f), radius * 1.25f, 0.75f);

    // The knurled skirt, darker than the top and lit from above.
    const auto skirt = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4c50), c.translated (0.0f, -radius), juce::Colour (0xff0c0c0d),
                                             c.translated (0.0f, radius), false));
    g.fillEllipse (skirt);

    // The 48 grooves are counted from the pointer's angle, so the skirt turns together with the
    // cap from frame to frame. They lie between 0.86 and 0.995 of the radius, clear of the top,
    // which ends at 0.82.
    for (int i = 0; i < 48; ++i)
    {
        const float a = angle + 2.0f * pi * static_cast<float> (i) / 48.0f;
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawLine ({onCircle (c, radius * 0.86f, a), onCircle (c, radius * 0.995f, a)}, 1.0f);
    }

    const float topR = radius * 0.82f;
    const auto top = juce::Rectangle<float> (2.0f * topR, 2.0f * topR).withCentre (c);
    // The cap colour itself sits at 45 per cent of the gradient, between a lighter upper left and
    // a darker lower right.
    juce::ColourGradient face (cap.brighter (0.45f), c.translated (-topR * 0.7f, -topR * 0.8f), cap.darker (0.55f),
                               c.translated (topR * 0.6f, topR * 0.9f), false);
    face.addColour (0.45, cap);
    g.setGradientFill (face);
    g.fillEllipse (top);

    // Soft light from the upper left.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.32f), c.translated (-topR * 0.35f, -topR * 0.45f),
                                juce::Colours::white.withAlpha (0.0f), c.translated (topR * 0.45f, topR * 0.35f), true);
    g.setGradientFill (sheen);
    g.fillEllipse (top);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (top, 1.2f);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    juce::Path rim;
    // A thin highlight just inside the edge, from about -109 to 52 degrees, so it faces the same
    // upper-left light as the sheen.
    rim.addCentredArc (c.x, c.y, topR - 1.0f, topR - 1.0f, 0.0f, -1.9f, 0.9f, true);
    g.strokePath (rim, juce::PathStrokeType (1.2f));

    // The pointer: dark on light caps, light on dark ones.
    const bool lightCap = cap.getPerceivedBrightness() > 0.62f;
    // The yellow cap 0xffe7c536 has a perceived brightness of about 0.78 and gets the dark
    // pointer; the near-black 0xff2b2c2f gets the light one.
    const auto pointerColour = lightCap ? juce::Colour (0xff1c1c1e) : juce::Colour (0xfff4f4f4);
    const juce::Line<float> pointer (onCircle (c, topR * 0.28f, angle), onCircle (c, topR * 0.9f, angle));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Drawn first, one pixel lower and wider than the pointer (5.6 against 3.6 at radius 40), so a
    // dark edge remains visible around it.
    g.drawLine ({pointer.getStart().translated (0.0f, 1.0f), pointer.getEnd().translated (0.0f, 1.0f)}, radius * 0.14f);
    g.setColour (pointerColour);
    juce::Path line;
    line.startNewSubPath (pointer.getStart());
    line.lineTo (pointer.getEnd());
    g.strokePath (line, juce::PathStrokeType (radius * 0.09f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Used for the value ring and the selected lamp. The cap 0xff2b2c2f has a perceived brightness of
// about 0.17 and takes the white branch; the other caps in Main.cpp take the brightened one.
juce::Colour ringColour (juce::Colour cap)
{
    // A near-black cap lights its ring in neutral white.
    return cap.getPerceivedBrightness() < 0.25f ? juce::Colour (0xffe2e2e2) : cap.brighter (0.35f).withMultipliedSaturation (1.1f);
}

// Draws one knob for a proportion from 0 to 1; 0.5 gives angle 0, straight up. The radii are
// nested to fit the 126-pixel frame: cap 40, ring 50, ticks 56 to 62, frame edge 63. Enlarging one
// of them means checking its neighbours.
void drawKnobFrame (juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour cap, float proportion)
{
    const auto c = frame.getCentre();
    const float angle = startAngle + proportion * (endAngle - startAngle);

    // Scale ticks around the travel.
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks lie 27 degrees apart; numbers 0, 5 and 10 are the longer, brighter ones at
        // both ends and the top.
        const float a = startAngle + (endAngle - startAngle) * static_cast<float> (i) / 10.0f;
        const bool major = i % 5 == 0;
        g.setColour (juce::Colour (major ? 0xff8d9096 : 0xff55585d));
        g.drawLine ({onCircle (c, 56.0f, a), onCircle (c, major ? 62.0f : 60.0f, a)}, major ? 2.2f : 1.6f);
    }

    // The value ring: a recessed track and the lit part up to the value.
    const float ringR = 50.0f;
    juce::Path track;
    track.addCentredArc (c.x, c.y, ringR, ringR, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (0xff0d0e10));
    g.strokePath (track, juce::PathStrokeType (5.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xff26282c));
    // The narrower second stroke leaves the darker first one showing as an edge on both sides,
    // which makes the track look recessed.
    g.strokePath (track, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // At zero the lit arc would start and end at the same angle, so frame 0 shows the bare track.
    if (proportion > 0.0f)
    {
        juce::Path lit;
        lit.addCentredArc (c.x, c.y, ringR, ringR, 0.0f, startAngle, angle, true);
        const auto glow = ringColour (cap);
        // The wide translucent stroke goes under the solid one; at 7 pixels it spills slightly
        // over the 5.5-pixel track and reads as a glow.
        g.setColour (glow.withAlpha (0.25f));
        g.strokePath (lit, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (glow);
        g.strokePath (lit, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Comes last so that the cap's shadow falls over the lower part of the ring.
    drawCap (g, c, 40.0f, cap, angle);
}
} // namespace

juce::Image windowBackground()
{
    constexpr int w = 1800;
    constexpr int h = 890;
    constexpr int topBar = 90;

    // RGB without alpha suffices because the first gradient covers the whole image.
    juce::Image image (juce::Image::RGB, w, h, true);
    {
        // The inner block ends the Graphics context before addGrain opens the same image's pixels.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff222326), 0.0f, 0.0f, juce::Colour (0xff17181a), 0.0f, static_cast<float> (h), false));
        g.fillAll();

        // Top bar: a raised strip with a lit lower edge.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e3033), 0.0f, 0.0f, juce::Colour (0xff242528), 0.0f, topBar, false));
        g.fillRect (0, 0, w, topBar);
        g.setColour (juce::Colour (0xff0e0f10));
        // The dark line takes the bar's last two rows and the light one the first row below it,
        // which together form the raised edge.
        g.fillRect (0, topBar - 2, w, 2);
        g.setColour (juce::Colour (0xff3a3c40));
        g.fillRect (0, topBar, w, 1);

        // A recessed tray behind the six module slots.
        const juce::Rectangle<float> tray (50.0f, 98.0f, 1452.0f, 786.0f);
        g.setColour (juce::Colour (0xff131416));
        g.fillRoundedRectangle (tray, 16.0f);
        g.setColour (juce::Colour (0xff2a2c2f));
        // Expanding by half a pixel puts the one-pixel outline just outside the tray's fill.
        g.drawRoundedRectangle (tray.expanded (0.5f), 16.0f, 1.0f);

        // The master section's plate on the right.
        const juce::Rectangle<float> master (1516.0f, 104.0f, 270.0f, 774.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2f31), master.getTopLeft(), juce::Colour (0xff262729), master.getBottomLeft(), false));
        g.fillRoundedRectangle (master, 14.0f);
        g.setColour (juce::Colour (0xff0f1011));
        g.drawRoundedRectangle (master, 14.0f, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        // The highlight is inset by 14, the plate's corner radius, so it stays on the straight
        // part of the top edge.
        g.drawLine (master.getX() + 14.0f, master.getY() + 1.5f, master.getRight() - 14.0f, master.getY() + 1.5f, 1.0f);
        g.setColour (juce::Colour (0xff1c1d1f));
        g.drawLine (master.getX() + 24.0f, master.getY() + 64.0f, master.getRight() - 24.0f, master.getY() + 64.0f, 1.0f);
        for (auto p : {master.getTopLeft().translated (16.0f, 16.0f), master.getTopRight().translated (-16.0f, 16.0f),
                       master.getBottomLeft().translated (16.0f, -16.0f), master.getBottomRight().translated (-16.0f, -16.0f)})
            screw (g, p, 6.0f);

        // Vignette.
        juce::ColourGradient vignette (juce::Colours::transparentBlack, w * 0.5f, h * 0.5f, juce::Colours::black.withAlpha (0.35f), 0.0f, 0.0f, true);
        // The gradient's radius is the distance from the centre to a corner, about 1004 pixels, so
        // the full 0.35 is reached only in the corners; the middle of the left edge gets about
        // 0.31.
        g.setGradientFill (vignette);
        g.fillAll();
    }

    // Applied after all drawing, so the grain covers the gradients and the vignette alike.
    addGrain (image, image.getBounds(), 2, 1800);
    return image;
}

juce::Image panelBackground()
{
    constexpr int w = 240;
    constexpr int h = 796;
    // Needs alpha: the margin around the plate shows the window background through it.
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        const juce::Rectangle<float> plate (4.0f, 2.0f, 232.0f, 790.0f);

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // Moved down 3 and grown by 1, the shadow ends at y = 796, the image's last row. Changing
        // the plate or the offset without the image height would cut it off. Its corner radius
        // grows by the same 1, from 13 to 14.
        g.fillRoundedRectangle (plate.translated (0.0f, 3.0f).expanded (1.0f), 14.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff323335), plate.getTopLeft(), juce::Colour (0xff29292a), plate.getBottomLeft(), false));
        g.fillRoundedRectangle (plate, 13.0f);

        // The title band, a shade darker, with a seam below it.
        juce::Path band;
        // The four flags round the top corners only, matching the plate's radius of 13, while the
        // lower edge stays straight against the seam.
        band.addRoundedRectangle (plate.getX(), plate.getY(), plate.getWidth(), 66.0f, 13.0f, 13.0f, true, true, false, false);
        g.setColour (juce::Colour (0xff262728));
        g.fillPath (band);
        g.setColour (juce::Colour (0xff1a1a1b));
        // A dark line with a faint light one directly below it reads as a groove.
        g.fillRect (plate.getX(), plate.getY() + 66.0f, plate.getWidth(), 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (plate.getX(), plate.getY() + 67.5f, plate.getWidth(), 1.0f);

        g.setColour (juce::Colour (0xff131314));
        // Follows the title band so that the outline lies over the band's edges too.
        g.drawRoundedRectangle (plate, 13.0f, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawLine (plate.getX() + 13.0f, plate.getY() + 1.5f, plate.getRight() - 13.0f, plate.getY() + 1.5f, 1.0f);

        for (auto p : {plate.getBottomLeft().translated (16.0f, -16.0f), plate.getBottomRight().translated (-16.0f, -16.0f)})
            screw (g, p, 5.5f);
    }

    addGrain (image, image.getBounds(), 2, 240);
    return image;
}

// Stacks the frames downwards from proportion 0 to 1, so a frame index maps straight to a value.
// Needs at least two frames, as the proportion divides by frames - 1: with 129, frame 64 is 64 /
// 128 = 0.5 and points straight up.
juce::Image knobStrip (juce::Colour cap, int frames)
{
    juce::Image image (juce::Image::ARGB, knobFrameSize, knobFrameSize * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        const auto frame = juce::Rectangle<float> (0.0f, static_cast<float> (i * knobFrameSize), knobFrameSize, knobFrameSize);
        drawKnobFrame (g, frame, cap, static_cast<float> (i) / static_cast<float> (frames - 1));
    }

    return image;
}

juce::Image threePositionKnob (juce::Colour cap)
{
    juce::Image image (juce::Image::ARGB, knobFrameSize, knobFrameSize * 3, true);
    juce::Graphics g (image);
    // The spread labels sit under the knob: frame 0 points down to the
    // right ("wide"), frame 1 straight down, frame 2 down to the left.
    const float positions[] = {0.7f * pi, pi, 1.3f * pi};

    for (int i = 0; i < 3; ++i)
    {
        // Each frame has its own centre in the strip; frame 1 has it at (63, 189).
        const auto c = juce::Rectangle<float> (0.0f, static_cast<float> (i * knobFrameSize), knobFrameSize, knobFrameSize).getCentre();

        // One lamp per position; the selected one lit.
        for (int p = 0; p < 3; ++p)
        {
            // At radius 53 the lamps clear the cap of 40, and the 14-wide glow reaches 60, still
            // inside the frame's 63.
            const auto at = onCircle (c, 53.0f, positions[p]);
            const bool lit = p == i;
            if (lit)
            {
                g.setColour (ringColour (cap).withAlpha (0.3f));
                g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (at));
            }
            g.setColour (lit ? ringColour (cap) : juce::Colour (0xff303236));
            g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (at));
            g.setColour (juce::Colour (0xff0d0e10));
            g.drawEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (at), 1.0f);
        }

        drawCap (g, c, 40.0f, cap, positions[i]);
    }

    return image;
}

// The stored size is twice the 32.5 x 16.5 at which the switch is shown. The layers go from the
// track through the groove to the handle, which must come last to cover the groove.
juce::Image moduleSwitch (bool on)
{
    juce::Image image (juce::Image::ARGB, 65, 33, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> track (2.0f, 4.0f, 61.0f, 25.0f);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // One pixel lower than the track, so that just a faint light lip remains visible under it.
    g.fillRoundedRectangle (track.translated (0.0f, 1.0f), 12.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0b0c), track.getTopLeft(), juce::Colour (0xff1d1e20), track.getBottomLeft(), false));
    g.fillRoundedRectangle (track, 12.5f);

    // The lit groove shows only when on.
    const auto groove = track.reduced (7.0f, 10.0f).withTrimmedRight (22.0f);
    // The groove runs from x = 9 to 34. When on, the handle covers 37 to 59 and leaves it in full
    // view; when off, it covers 6 to 28 and hides most of it. Both branches leave the colour set
    // for the shared fill below.
    if (on)
    {
        g.setColour (juce::Colour (0xff69d37e).withAlpha (0.35f));
        g.fillRoundedRectangle (groove.expanded (2.5f), 4.0f);
        g.setColour (juce::Colour (0xff7fe592));
    }
    else
    {
        g.setColour (juce::Colour (0xff2c2e31));
    }
    g.fillRoundedRectangle (groove, 2.5f);

    g.setColour (juce::Colour (0xff050505));
    g.drawRoundedRectangle (track, 12.5f, 1.0f);

    // Both positions keep the handle's centre 15 pixels from the nearer end of the track, and 16.5
    // is the track's middle height.
    const juce::Point<float> handle (on ? 48.0f : 17.0f, 16.5f);
    softShadow (g, handle.translated (0.0f, 1.5f), 14.0f, 0.7f);
    const auto knob = juce::Rectangle<float> (22.0f, 22.0f).withCentre (handle);
    const auto hi = on ? juce::Colour (0xffeeeeee) : juce::Colour (0xffa9aaac);
    const auto lo = on ? juce::Colour (0xff9c9da0) : juce::Colour (0xff5e5f62);
    g.setGradientFill (juce::ColourGradient (hi, knob.getTopLeft(), lo, knob.getBottomRight(), false));
    g.fillEllipse (knob);
    g.setColour (juce::Colour (0xff101010));
    g.drawEllipse (knob, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.drawEllipse (knob.reduced (5.0f), 1.0f);
    return image;
}

juce::Image padlockImage (bool open)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    const auto shape = padlock (open, 44.0f, 50.0f);
    // Puts the 44 x 50 lock at (10, 8), leaving a margin that has room for its shadow.
    const auto place = juce::AffineTransform::translation (10.0f, 8.0f);

    // Iterates over copies, since the path is moved and its winding rule changed in place.
    for (auto part : shape)
    {
        part.path.applyTransform (place);
        // The shape's flag has to reach the path before filling, or an even-odd hole could be
        // filled in.
        part.path.setUsingNonZeroWinding (!part.evenOdd);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillPath (part.path, juce::AffineTransform::translation (0.0f, 1.5f));
        // The gradient runs from y = 8 to 58, the lock's full height in the image, so separate
        // parts share one continuous shading.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7d964), 0.0f, 8.0f, juce::Colour (0xffc99a12), 0.0f, 58.0f, false));
        g.fillPath (part.path);
    }

    return image;
}

// Draws on a clear canvas without scaling, so the icon has to be built for the same w and h; a
// smaller canvas would cut it off.
juce::Image topBarIcon (const Icon& icon, int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    fillIcon (g, icon, colour);
    return image;
}
} // namespace art
