/*
 * Builds icons from JUCE path geometry and outputs them either as SVG text or straight into a
 * Graphics context. An Icon is an ordered run of shapes, each a path with an evenOdd flag. holes()
 * cuts openings by even-odd filling, while strokeOf() turns centre lines into outlines, so both
 * outputs only ever have to fill. Some icons use fixed coordinates; those that take w and h place
 * their points as fractions of them. No state is kept between calls. toSvg() and fillIcon() each
 * translate the evenOdd flag on their own, so a change to the fill rule has to reach both.
 */
#include "ArtShapes.h"

namespace art
{
namespace
{
// Rounds through an integer count of hundredths: 470.126 becomes 47013 and then 470.13. The scaled
// value has to fit an int, which limits v to about 21 million either way.
juce::String number (float v)
{
    // Two decimals, C locale: JUCE's String formatting never uses the locale.
    return juce::String (static_cast<float> (juce::roundToInt (v * 100.0f)) / 100.0f);
}

// Writes one absolute SVG command per path element, control points before the end point. The fill
// rule is not part of this text; toSvg() adds it from the shape. An empty path gives an empty
// string.
juce::String svgPathData (const juce::Path& path)
{
    juce::String d;
    juce::Path::Iterator it (path);

    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                d << "M" << number (it.x1) << " " << number (it.y1) << " ";
                break;
            case juce::Path::Iterator::lineTo:
                d << "L" << number (it.x1) << " " << number (it.y1) << " ";
                break;
            case juce::Path::Iterator::quadraticTo:
                d << "Q" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2) << " ";
                break;
            case juce::Path::Iterator::cubicTo:
                d << "C" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2) << " "
                  << number (it.x3) << " " << number (it.y3) << " ";
                break;
            case juce::Path::Iterator::closePath:
                d << "Z ";
                break;
            default:
                break;
        }
    }

    // Each command ends in a space to separate it from the next, so the last one leaves a space to
    // trim.
    return d.trimEnd();
}

// The outer path is taken by value, so the cut-outs are appended to a copy. Under even-odd filling
// a point inside both outer and a cut-out is enclosed twice and stays empty. Cut-outs must
// therefore lie inside outer and not overlap each other: a third enclosure would fill the area
// again.
Shape holes (juce::Path outer, std::initializer_list<juce::Path> cutOuts)
{
    for (const auto& p : cutOuts)
        outer.addPath (p);

    return {outer, true};
}

juce::Path roundedRect (float x, float y, float w, float h, float r)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, r);
    return p;
}

juce::Path ellipse (float cx, float cy, float rx, float ry)
{
    juce::Path p;
    p.addEllipse (cx - rx, cy - ry, 2.0f * rx, 2.0f * ry);
    return p;
}

juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, float cornerRadius)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    return p.createPathWithRoundedCorners (cornerRadius);
}
} // namespace

// Returns the outline of the stroke, not the line itself. Shapes made from it carry evenOdd false,
// because strokes that cross or touch would otherwise show gaps where they overlap. Without round
// ends the outline stops flat at the end points.
juce::Path strokeOf (const juce::Path& centreLine, float thickness, bool roundEnds)
{
    juce::Path out;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, roundEnds ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt)
        .createStrokedPath (out, centreLine);
    return out;
}

// The view size is written twice, with the unit as the physical size and without it as the
// viewBox, so one path unit equals one sizeUnit. For example, 10 by 20 with "mm" gives width 10mm,
// height 20mm and a viewBox of 0 0 10 20. An icon without shapes still gives a complete, empty svg
// element.
juce::String toSvg (const Icon& icon, float viewWidth, float viewHeight, const juce::String& sizeUnit)
{
    juce::String s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number (viewWidth) << sizeUnit << "\" height=\""
      << number (viewHeight) << sizeUnit << "\" viewBox=\"0 0 " << number (viewWidth) << " " << number (viewHeight) << "\">\n";

    for (const auto& shape : icon)
        s << "<path fill=\"#000000\"" << (shape.evenOdd ? " fill-rule=\"evenodd\"" : "") << " d=\"" << svgPathData (shape.path) << "\"/>\n";

    s << "</svg>\n";
    return s;
}

void fillIcon (juce::Graphics& g, const Icon& icon, juce::Colour colour)
{
    g.setColour (colour);

    // Copied on purpose: the winding rule is stored in the path itself, and the caller's icon is
    // const.
    for (auto shape : icon)
    {
        shape.path.setUsingNonZeroWinding (!shape.evenOdd);
        g.fillPath (shape.path);
    }
}

Icon cornerMark()
{
    // A rounded corner bracket with two grip lines, in the lower right.
    juce::Path bracket;
    // The quadratic's control point is the corner where both straight legs would meet, so the
    // curve leaves and enters them without a kink.
    bracket.startNewSubPath (470.0f, 120.0f);
    bracket.lineTo (470.0f, 380.0f);
    bracket.quadraticTo (470.0f, 470.0f, 380.0f, 470.0f);
    bracket.lineTo (120.0f, 470.0f);

    juce::Path grips;
    grips.startNewSubPath (380.0f, 250.0f);
    grips.lineTo (250.0f, 380.0f);
    // A new subpath lifts the pen, so the two diagonals stay separate lines within one stroke.
    grips.startNewSubPath (380.0f, 360.0f);
    grips.lineTo (360.0f, 380.0f);

    juce::Path all = strokeOf (bracket, 44.0f);
    all.addPath (strokeOf (grips, 40.0f));
    return {{all, false}};
}

Icon makerLogo()
{
    // A ring crossed by one rising wave: the maker's mark.
    const auto ring = ellipse (750.0f, 750.0f, 640.0f, 640.0f);
    // The radii 640 and 540 leave a band 100 units wide.
    const auto inner = ellipse (750.0f, 750.0f, 540.0f, 540.0f);

    juce::Path wave;
    wave.startNewSubPath (250.0f, 820.0f);
    // Neighbouring curves have control points level with the point they share, such as 450 and 790
    // at y 420 on either side of 620, so the wave turns smoothly there.
    wave.cubicTo (400.0f, 820.0f, 450.0f, 420.0f, 620.0f, 420.0f);
    wave.cubicTo (790.0f, 420.0f, 760.0f, 1080.0f, 930.0f, 1080.0f);
    wave.cubicTo (1080.0f, 1080.0f, 1120.0f, 680.0f, 1250.0f, 680.0f);

    // The wave and its end dot stay out of the even-odd shape. The dot reaches about 585 units
    // from the centre, past the ring's inner edge at 540, and would cut a notch into the ring if
    // it were one of the holes.
    return {holes (ring, {inner}), {strokeOf (wave, 90.0f), false}, {ellipse (1250.0f, 680.0f, 80.0f, 80.0f), false}};
}

Icon chatService()
{
    // A speech bubble with three dots: a voice-and-chat community.
    juce::Path tail;
    // The tail starts at y 340, inside the bubble that ends at 386, so no seam shows. It is a
    // shape of its own because the overlap would turn into a hole under the bubble's even-odd
    // rule.
    tail.addTriangle (150.0f, 340.0f, 270.0f, 340.0f, 120.0f, 470.0f);

    return {holes (roundedRect (40.0f, 56.0f, 560.0f, 330.0f, 110.0f),
                   {ellipse (210.0f, 221.0f, 40.0f, 40.0f), ellipse (320.0f, 221.0f, 40.0f, 40.0f), ellipse (430.0f, 221.0f, 40.0f, 40.0f)}),
            {tail, false}};
}

Icon cameraService()
{
    // A photo camera: body with a viewfinder hump, lens ring and a flash dot.
    return {{roundedRect (140.0f, 96.0f, 168.0f, 80.0f, 24.0f), false},
            holes (roundedRect (24.0f, 150.0f, 400.0f, 280.0f, 56.0f), {ellipse (224.0f, 296.0f, 104.0f, 104.0f)}),
            holes (ellipse (224.0f, 296.0f, 76.0f, 76.0f), {ellipse (224.0f, 296.0f, 40.0f, 40.0f)}),
            {ellipse (360.0f, 196.0f, 18.0f, 18.0f), false}};
}

Icon butterflyService()
{
    // Four rounded wings, clear of each other, around a slim body.
    juce::Path upper;
    // The wings are centred on the origin so that each rotation turns them about their own middle
    // before the translation puts them in place.
    upper.addEllipse (-105.0f, -80.0f, 210.0f, 160.0f);
    juce::Path lower;
    lower.addEllipse (-75.0f, -60.0f, 150.0f, 120.0f);

    juce::Path wings;
    // The pairs mirror each other about x 256, the middle of the body: 140 and 372 for the upper
    // wings, 172 and 340 for the lower. Moving one wing means moving its partner and negating the
    // angle.
    wings.addPath (upper, juce::AffineTransform::rotation (-0.5f).translated (140.0f, 180.0f));
    wings.addPath (upper, juce::AffineTransform::rotation (0.5f).translated (372.0f, 180.0f));
    wings.addPath (lower, juce::AffineTransform::rotation (0.6f).translated (172.0f, 350.0f));
    wings.addPath (lower, juce::AffineTransform::rotation (-0.6f).translated (340.0f, 350.0f));

    juce::Path body;
    body.addRoundedRectangle (247.0f, 150.0f, 18.0f, 250.0f, 9.0f);
    juce::Path antennae;
    antennae.startNewSubPath (250.0f, 160.0f);
    antennae.quadraticTo (236.0f, 110.0f, 206.0f, 86.0f);
    antennae.startNewSubPath (262.0f, 160.0f);
    antennae.quadraticTo (276.0f, 110.0f, 306.0f, 86.0f);

    return {{wings, false}, {body, false}, {strokeOf (antennae, 12.0f), false}};
}

Icon peopleService()
{
    // Two people in a rounded tile: a social network.
    juce::Path people;
    // All four outlines go into one cut-out, which works only because they are disjoint: the first
    // head ends at y 256 and its body starts at 276.
    people.addPath (ellipse (200.0f, 200.0f, 56.0f, 56.0f));
    people.addPath (roundedRect (120.0f, 276.0f, 160.0f, 140.0f, 70.0f));
    people.addPath (ellipse (330.0f, 220.0f, 46.0f, 46.0f));
    people.addPath (roundedRect (300.0f, 286.0f, 110.0f, 120.0f, 55.0f));
    return {holes (roundedRect (16.0f, 16.0f, 480.0f, 480.0f, 96.0f), {people})};
}

Icon videoService()
{
    // A wide screen with a play arrow.
    return {holes (roundedRect (16.0f, 80.0f, 544.0f, 352.0f, 90.0f),
                   {triangle ({230.0f, 170.0f}, {390.0f, 256.0f}, {230.0f, 342.0f}, 18.0f)})};
}

Icon downloadGlyph()
{
    juce::Path arrow;
    arrow.startNewSubPath (256.0f, 40.0f);
    // The shaft stops at 300, just short of the head's tip at 306, so its end is buried in the
    // head's stroke.
    arrow.lineTo (256.0f, 300.0f);
    arrow.startNewSubPath (150.0f, 200.0f);
    arrow.lineTo (256.0f, 306.0f);
    arrow.lineTo (362.0f, 200.0f);

    juce::Path tray;
    tray.startNewSubPath (48.0f, 330.0f);
    tray.lineTo (48.0f, 440.0f);
    tray.lineTo (464.0f, 440.0f);
    tray.lineTo (464.0f, 330.0f);

    juce::Path all = strokeOf (arrow, 56.0f);
    all.addPath (strokeOf (tray, 56.0f));
    return {{all, false}};
}

Icon blankFace()
{
    // The eyes sit 72 units to either side of the face's centre at x 248.
    return {holes (ellipse (248.0f, 256.0f, 232.0f, 232.0f), {ellipse (176.0f, 206.0f, 32.0f, 32.0f), ellipse (320.0f, 206.0f, 32.0f, 32.0f)})};
}

Icon newspaper()
{
    // A folded-out page: a column behind, the front page with a picture
    // and four lines of text cut out.
    return {{roundedRect (24.0f, 144.0f, 110.0f, 304.0f, 40.0f), false},
            holes (roundedRect (96.0f, 64.0f, 456.0f, 384.0f, 40.0f),
                   {roundedRect (144.0f, 112.0f, 168.0f, 128.0f, 14.0f),
                    roundedRect (344.0f, 120.0f, 160.0f, 28.0f, 14.0f),
                    roundedRect (344.0f, 196.0f, 160.0f, 28.0f, 14.0f),
                    roundedRect (144.0f, 280.0f, 360.0f, 28.0f, 14.0f),
                    roundedRect (144.0f, 360.0f, 360.0f, 28.0f, 14.0f)}),
            {roundedRect (164.0f, 132.0f, 128.0f, 88.0f, 6.0f), false}};
}

// With w and h both 100 the body starts at y 45. Closed, the shackle's legs stand at x 22 and 78;
// open, it moves 18 to the right and 10 up.
Icon padlock (bool open, float w, float h)
{
    // Body in the lower 55 %, shackle above; an open shackle rises and
    // swings its free leg clear of the body.
    const float bodyTop = h * 0.45f;
    const float bodyX = w * 0.08f;
    const float bodyW = w * 0.84f;
    const float shackleW = w * 0.56f;
    const float thickness = w * 0.13f;
    const float lift = open ? h * 0.10f : 0.0f;
    const float shackleX = open ? (w - shackleW) * 0.5f + w * 0.18f : (w - shackleW) * 0.5f;

    juce::Path shackle;
    const float r = shackleW * 0.5f;
    const float top = h * 0.06f - lift + thickness * 0.5f;
    // A closed leg runs half a thickness into the body, which hides its flat end. In the 100 by
    // 100 example that is y 51.5; when open, the left leg ends at 31.5 instead, above the body.
    shackle.startNewSubPath (shackleX, bodyTop + thickness * 0.5f - (open ? lift * 2.0f : 0.0f));
    shackle.lineTo (shackleX, top + r);
    // JUCE measures arc angles clockwise from the top, so this runs from the left leg over the top
    // to the right one, continuing the same subpath.
    shackle.addCentredArc (shackleX + r, top + r, r, r, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
    shackle.lineTo (shackleX + shackleW, bodyTop + thickness * 0.5f);

    const float keyW = w * 0.11f;
    const float keyCy = bodyTop + (h - bodyTop) * 0.45f;
    juce::Path keyhole;
    keyhole.addEllipse (w * 0.5f - keyW, keyCy - keyW, 2.0f * keyW, 2.0f * keyW);
    // The slot starts 1.3 radii below the circle's centre, leaving a small bridge. Letting it
    // touch the circle would fill the overlap again under the even-odd rule.
    keyhole.addRoundedRectangle (w * 0.5f - keyW * 0.4f, keyCy + keyW * 1.3f, keyW * 0.8f, (h - bodyTop) * 0.22f, keyW * 0.3f);

    return {{strokeOf (shackle, thickness, false), false},
            holes (roundedRect (bodyX, bodyTop, bodyW, h - bodyTop - h * 0.02f, w * 0.1f), {keyhole})};
}

Icon upTriangle (float w, float h)
{
    return {{triangle ({w * 0.5f, h * 0.22f}, {w * 0.72f, h * 0.78f}, {w * 0.28f, h * 0.78f}, 2.0f), false}};
}

Icon downTriangle (float w, float h)
{
    return {{triangle ({w * 0.28f, h * 0.22f}, {w * 0.72f, h * 0.22f}, {w * 0.5f, h * 0.78f}, 2.0f), false}};
}

Icon floppyDisk (float w, float h)
{
    // The side depends on the height alone, so the disk stays square and centred in a wide button:
    // 140 by 100 gives a side of 70 at x 35, y 15.
    const float s = h * 0.7f;
    const float x = (w - s) * 0.5f;
    const float y = (h - s) * 0.5f;
    const float cut = s * 0.2f;

    juce::Path body;
    body.startNewSubPath (x, y);
    body.lineTo (x + s - cut, y);
    body.lineTo (x + s, y + cut);
    body.lineTo (x + s, y + s);
    body.lineTo (x, y + s);
    body.closeSubPath();
    // The outline is closed before rounding so that the corner where it starts is treated like the
    // others.
    body = body.createPathWithRoundedCorners (3.0f);

    return {holes (body, {roundedRect (x + s * 0.22f, y + s * 0.1f, s * 0.5f, s * 0.26f, 1.5f),
                          roundedRect (x + s * 0.16f, y + s * 0.52f, s * 0.68f, s * 0.36f, 2.0f)}),
            {roundedRect (x + s * 0.52f, y + s * 0.13f, s * 0.12f, s * 0.2f, 1.0f), false}};
}

Icon wasteBin (float w, float h)
{
    // Horizontal offsets are fractions of h around the centre, so a wider area moves the bin
    // without stretching it.
    const float cx = w * 0.5f;
    juce::Path body;
    body.startNewSubPath (cx - h * 0.28f, h * 0.3f);
    body.lineTo (cx + h * 0.28f, h * 0.3f);
    body.lineTo (cx + h * 0.23f, h * 0.88f);
    body.lineTo (cx - h * 0.23f, h * 0.88f);
    body.closeSubPath();
    body = body.createPathWithRoundedCorners (3.0f);

    juce::Path lid;
    lid.addRoundedRectangle (cx - h * 0.34f, h * 0.17f, h * 0.68f, h * 0.08f, 2.0f);
    // The handle dips 0.02 h into the lid; non-zero winding keeps the two solid.
    lid.addRoundedRectangle (cx - h * 0.1f, h * 0.09f, h * 0.2f, h * 0.1f, 2.0f);

    return {{lid, false},
            holes (body, {roundedRect (cx - h * 0.15f, h * 0.38f, h * 0.06f, h * 0.4f, 1.5f),
                          roundedRect (cx - h * 0.03f, h * 0.38f, h * 0.06f, h * 0.4f, 1.5f),
                          roundedRect (cx + h * 0.09f, h * 0.38f, h * 0.06f, h * 0.4f, 1.5f)})};
}

Icon dieFive (float w, float h)
{
    const float s = h * 0.68f;
    const float x = (w - s) * 0.5f;
    const float y = (h - s) * 0.5f;
    const float pip = s * 0.09f;
    // Maps fractions of the die's side to a pip, so 0.5, 0.5 is the centre whatever the size.
    auto at = [&] (float fx, float fy)
    { return ellipse (x + s * fx, y + s * fy, pip, pip); };

    return {holes (roundedRect (x, y, s, s, s * 0.2f), {at (0.27f, 0.27f), at (0.73f, 0.27f), at (0.5f, 0.5f), at (0.27f, 0.73f), at (0.73f, 0.73f)})};
}

Icon bell (float w, float h)
{
    const float cx = w * 0.5f;
    juce::Path body;
    body.startNewSubPath (cx - w * 0.3f, h * 0.72f);
    body.cubicTo (cx - w * 0.22f, h * 0.6f, cx - w * 0.24f, h * 0.5f, cx - w * 0.22f, h * 0.4f);
    // The control points lie at 0.2 h, but the curve covers only three quarters of the way to
    // them: starting from 0.4 h, the dome peaks at 0.25 h.
    body.cubicTo (cx - w * 0.2f, h * 0.2f, cx + w * 0.2f, h * 0.2f, cx + w * 0.22f, h * 0.4f);
    body.cubicTo (cx + w * 0.24f, h * 0.5f, cx + w * 0.22f, h * 0.6f, cx + w * 0.3f, h * 0.72f);
    body.closeSubPath();

    juce::Path parts = body;
    parts.addRoundedRectangle (cx - w * 0.33f, h * 0.7f, w * 0.66f, h * 0.07f, h * 0.035f);
    parts.addEllipse (cx - w * 0.08f, h * 0.77f, w * 0.16f, h * 0.11f);
    parts.addEllipse (cx - w * 0.05f, h * 0.13f, w * 0.1f, h * 0.1f);
    return {{parts, false}};
}

Icon threeBars (float w, float h)
{
    juce::Path bars;
    for (int i = 0; i < 3; ++i)
        bars.addRoundedRectangle (w * 0.24f, h * (0.28f + 0.2f * static_cast<float> (i)), w * 0.52f, h * 0.09f, h * 0.045f);

    return {{bars, false}};
}

Icon powerSymbol (float w, float h)
{
    const float cx = w * 0.5f;
    const float cy = h * 0.54f;
    const float r = w * 0.29f;
    const float gap = 0.7f;

    juce::Path arc;
    // Angles start at the top, so leaving out 0.7 radians on either side opens about 80 degrees
    // there for the stem. The last argument starts a new subpath, without which a line would lead
    // into the arc.
    arc.addCentredArc (cx, cy, r, r, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);

    juce::Path stem;
    stem.startNewSubPath (cx, h * 0.16f);
    stem.lineTo (cx, h * 0.5f);

    juce::Path all = strokeOf (arc, w * 0.09f);
    all.addPath (strokeOf (stem, w * 0.09f));
    return {{all, false}};
}
} // namespace art
