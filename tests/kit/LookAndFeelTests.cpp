/*
 * Checks the look and feel by calling its drawing and sizing methods directly, without opening a
 * window. Drawing goes into transparent images, and chosen pixels are then compared with exact
 * colours or, where blending rounds, with a small tolerance. Fonts, popup options and tooltip
 * bounds are checked through their return values. The last test is separate: it nests two scopes
 * that replace JUCE's process-wide default look and feel and checks that the default is given back
 * when the outer one ends.
 */
#include "kit/EmbeddedTypefaces.h"
#include "kit/ScopedDefaultLookAndFeel.h"
#include "kit/VerdelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Every test gets its own look and feel, so a change made in one cannot reach another. The helpers
// turn a drawing call into an image and an image into a single answer.
class LookAndFeel : public testing::Test
{
protected:
    // Paints into a transparent ARGB image the size of `w` x `h`.
    template <typename Paint>
    static juce::Image paint (int w, int h, Paint&& fn)
    {
        // The final true clears the image. Pixels that nothing draws on keep alpha 0, and isEmpty
        // depends on that.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        fn (g);
        return image;
    }

    static bool isEmpty (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    static int darkestRed (const juce::Image& image, juce::Rectangle<int> area)
    {
        int darkest = 256;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                darkest = juce::jmin (darkest, static_cast<int> (image.getPixelAt (x, y).getRed()));
        return darkest;
    }

    verdel::VerdelLookAndFeel lf;
};

TEST_F (LookAndFeel, ReplacesItsColourTableAndKeepsTheRest)
{
    // Each row holds a JUCE colour id and the full ARGB value expected for it. Alpha is part of
    // the check: 0xf2d2d2d2 is the grey d2 at 242 / 255 opacity, which is a different result from
    // 0xffd2d2d2.
    const struct
    {
        int id;
        juce::uint32 argb;
    } rows[] = {
        {0x1000700, 0x00000000},
        {0x1000600, 0xff202020},
        {0x1000900, 0xffd2d2d2},
        {0x1000800, 0xff151515},
        {0x1000601, 0xff202020},
        {0x1000281, 0xff202020},
        {0x1000284, 0xff202020},
        {0x1000a00, 0xffd2d2d2},
        {0x1000e00, 0xffd2d2d2},
        {0x1000af0, 0xf2d2d2d2},
        {0x1000af1, 0x73969696},
        {0x1001b00, 0xffd2d2d2},
        {0x1001c00, 0xff202020},
        {0x1000100, 0x80d2d2d2},
        {0x1000101, 0xff3b3b3b},
        {0x1000102, 0xff000000},
        {0x1000103, 0xff202020},
        {0x1006501, 0xff202020},
        {0x1006502, 0xff202020},
        {0x1000200, 0x00000000},
        {0x1000201, 0xff202020},
        {0x1000205, 0x00000000},
        {0x1000206, 0x00000000},
        {0x1000202, 0xffa1a1a1},
        {0x1000203, 0xff181818},
        {0x1000204, 0xff535353},
        {0x1000400, 0xffa1a1a1},
        {0x1002800, 0x00000000},
        {0x1002820, 0xff202020},
        {0x1001300, 0xff788593},
        {0x1001310, 0xff35495e},
        {0x1001200, 0xff18191a},
    };

    for (const auto& row : rows)
        EXPECT_EQ (lf.findColour (row.id).getARGB(), row.argb) << std::hex << row.id;

    // An unmodified JUCE look and feel supplies the expected values for ids outside the table, so
    // no JUCE default has to be written down here.
    juce::LookAndFeel_V4 base;
    for (int id : {int (juce::ResizableWindow::backgroundColourId), int (juce::TooltipWindow::outlineColourId), int (juce::TextEditor::shadowColourId)})
        EXPECT_EQ (lf.findColour (id), base.findColour (id)) << std::hex << id;
}

TEST_F (LookAndFeel, LabelFontsFollowTheLabelName)
{
    juce::Label label;
    // The face, the height of 23 and the italic style all differ from what the named cases return,
    // so it shows whether the label's own font was used or replaced.
    label.setFont (juce::Font ("Serif", 23.0f, juce::Font::italic));

    label.setName ("ignoreFont");
    EXPECT_EQ (lf.getLabelFont (label), label.getFont());

    label.setName ("pluginName");
    // This name gets a fixed font: the label's height of 23 and its italic style have no effect on
    // the result.
    auto font = lf.getLabelFont (label);
    EXPECT_EQ (font.getTypefacePtr(), verdel::getBoldTypeface());
    EXPECT_FLOAT_EQ (font.getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.01f);

    // The bold typeface needs the style to be exactly bold. Bold combined with italic or
    // underlined falls back to the regular typeface, so a test of the bold bit alone would give a
    // different result for the last two rows.
    const struct
    {
        int style;
        bool bold;
    } rows[] = {{juce::Font::plain, false}, {juce::Font::bold, true}, {juce::Font::bold | juce::Font::italic, false}, {juce::Font::bold | juce::Font::underlined, false}};

    label.setName ("caption");
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.style);
        label.setFont (juce::Font ("Serif", 20.0f, row.style));
        font = lf.getLabelFont (label);
        EXPECT_EQ (font.getTypefacePtr(), row.bold ? verdel::getBoldTypeface() : verdel::getRegularTypeface());
        // The size is compared in points because the factor between a font's height and its point
        // size depends on the typeface, and the typeface has just been swapped. The heights
        // themselves may therefore differ from the label's 20.
        EXPECT_NEAR (font.getHeightInPoints(), label.getFont().getHeightInPoints(), 1e-4);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    }
}

TEST_F (LookAndFeel, ComboBoxFontHeightByExactName)
{
    const struct
    {
        // The comparison is case-sensitive and covers the whole name: "Type" gives 16, while
        // "type" and an empty name give the ordinary 14.
        const char* name;
        float height;
    } rows[] = {{"Type", 16.0f}, {"type", 14.0f}, {"SpringType", 16.0f}, {"NoiseType", 16.0f}, {"MaterialSwitch", 16.0f}, {"", 14.0f}};

    for (const auto& row : rows)
    {
        juce::ComboBox box (row.name);
        EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), row.height) << row.name;
    }

    juce::ComboBox noise ("NoiseType");
    juce::Label label;
    label.setSize (10, 19);
    noise.setSize (120, 20);
    // The popup takes its measurements from the controls: it is at least as wide as the 120 pixel
    // box, and a row is as high as the 19 pixel label. The two columns go with this box's name.
    const auto options = lf.getOptionsForComboBoxPopupMenu (noise, label);
    EXPECT_EQ (options.getMaximumNumColumns(), 2);
    EXPECT_EQ (options.getMinimumWidth(), 120);
    EXPECT_EQ (options.getStandardItemHeight(), 19);
}

TEST_F (LookAndFeel, MaterialSwitchMenusOpenInTheFourthAncestor)
{
    // The chain is a > b > c > d > target, so a is the fourth ancestor counted from the target.
    // Removing links further down shortens the chain from the top.
    juce::Component a, b, c, d;
    juce::Component target ("MaterialSwitch");
    a.addChildComponent (b);
    b.addChildComponent (c);
    c.addChildComponent (d);
    d.addChildComponent (target);

    auto parentFor = [this, &target]
    { return lf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&target)); };
    EXPECT_EQ (parentFor(), &a);

    a.removeChildComponent (&b);
    EXPECT_EQ (parentFor(), nullptr) << "three ancestors but no fourth: the desktop";

    // Now d is the target's only ancestor.
    c.removeChildComponent (&d);
    EXPECT_EQ (parentFor(), &d) << "fewer than three ancestors: the direct parent";

    // With d back under c, and c still under b, the target again has three ancestors. Under the
    // name "MaterialSwitch" that gave a null parent, so getting d here shows that the special rule
    // depends on the name.
    target.setName ("Other");
    c.addChildComponent (d);
    EXPECT_EQ (parentFor(), &d);
}

TEST_F (LookAndFeel, HighlightedMenuItemBoxShowsEvenWhenInactive)
{
    const juce::Colour box (0xffc6c6c6); // 0xd2 / 1.06, truncated

    for (bool active : {true, false})
    {
        SCOPED_TRACE (active);
        // The five flags after the area are, in order, separator, active, highlighted, ticked and
        // has sub-menu. The later calls use the same order.
        const auto image = paint (200, 24, [&] (juce::Graphics& g)
                                  { lf.drawPopupMenuItem (g, {0, 0, 200, 24}, false, active, true, false, false, "Preset", {}, nullptr, nullptr); });
        // This point is inside the highlight box but left of the text, so no glyph edge can blend
        // into the colour.
        EXPECT_EQ (image.getPixelAt (8, 12), box);
    }

    const auto active = paint (200, 24, [&] (juce::Graphics& g)
                               { lf.drawPopupMenuItem (g, {0, 0, 200, 24}, false, true, false, false, false, "Preset", {}, nullptr, nullptr); });
    const auto inactive = paint (200, 24, [&] (juce::Graphics& g)
                                 { lf.drawPopupMenuItem (g, {0, 0, 200, 24}, false, false, false, false, false, "Preset", {}, nullptr, nullptr); });
    // Text colour 0xff202020 on transparent: inactive text is at 0.3 opacity.
    int activeAlpha = 0;
    int inactiveAlpha = 0;
    // Glyph edges are antialiased and fainter than their insides. The highest alpha in the text
    // area comes from the best covered pixel, so it is the one that reflects the text's opacity.
    // The scan starts at x = 30, clear of the tick column.
    for (int y = 0; y < 24; ++y)
        for (int x = 30; x < 100; ++x)
        {
            activeAlpha = juce::jmax (activeAlpha, static_cast<int> (active.getPixelAt (x, y).getAlpha()));
            inactiveAlpha = juce::jmax (inactiveAlpha, static_cast<int> (inactive.getPixelAt (x, y).getAlpha()));
        }
    // Makes sure solid text was found in the first place; two blank images would otherwise satisfy
    // the ratio check below. At an alpha of 255 the inactive text should come to about 76.
    EXPECT_GT (activeAlpha, 200);
    EXPECT_NEAR (inactiveAlpha, activeAlpha * 0.3, 3.0);
}

TEST_F (LookAndFeel, TickedItemShowsItsIconInsteadOfTheDot)
{
    const auto dot = paint (200, 24, [&] (juce::Graphics& g)
                            { lf.drawPopupMenuItem (g, {0, 0, 200, 24}, false, true, false, true, false, "A", {}, nullptr, nullptr); });
    // Without an icon, a tick is a dot in the text colour, and this point lies inside it.
    EXPECT_EQ (dot.getPixelAt (17, 11), juce::Colour (0xff202020));

    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    icon.setFill (juce::Colours::red);
    const auto withIcon = paint (200, 24, [&] (juce::Graphics& g)
                                 { lf.drawPopupMenuItem (g, {0, 0, 200, 24}, false, true, false, true, false, "A", {}, &icon, nullptr); });
    EXPECT_EQ (withIcon.getPixelAt (16, 12), juce::Colours::red);
    // The red pixel alone would not rule out a dot drawn beside or under the icon, so the whole
    // tick column is searched for the dot's colour. It stops at x = 28, before the item text,
    // which uses that same colour.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 28; ++x)
            EXPECT_NE (withIcon.getPixelAt (x, y).getARGB(), 0xff202020u) << x << ", " << y;
}

TEST_F (LookAndFeel, SeparatorIsOneFaintLineAcrossTheMiddle)
{
    const auto image = paint (100, 9, [&] (juce::Graphics& g)
                              { lf.drawPopupMenuItem (g, {0, 0, 100, 9}, true, true, false, false, false, {}, {}, nullptr, nullptr); });
    // 0x4c is 76, about 0.3 of 255. In an item 9 pixels high the line sits on row 4 and is one
    // pixel thick, with rows 3 and 5 untouched. It is also inset: columns 4 and 95, equally far
    // from the two ends, stay empty.
    EXPECT_EQ (image.getPixelAt (50, 4).getAlpha(), 0x4c);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (95, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), 0);
}

TEST_F (LookAndFeel, MenuBackgroundIsTheHighlightGreyWithAGreyOutline)
{
    const auto image = paint (80, 40, [&] (juce::Graphics& g)
                              { lf.drawPopupMenuBackground (g, 80, 40); });
    EXPECT_EQ (image.getPixelAt (40, 20), juce::Colour (0xffd2d2d2));
    EXPECT_NE (image.getPixelAt (40, 0), juce::Colour (0xffd2d2d2)) << "outline on the edge";
}

TEST_F (LookAndFeel, FramesArrowsAndComboBoxesDrawNothing)
{
    juce::ComboBox box;
    // isEmpty fails on a single pixel with any alpha, so even a faint outline or arrow would be
    // caught here.
    EXPECT_TRUE (isEmpty (paint (60, 30, [&] (juce::Graphics& g)
                                 { lf.drawComboBox (g, 60, 30, true, 40, 0, 20, 30, box); })));
    EXPECT_TRUE (isEmpty (paint (60, 30, [&] (juce::Graphics& g)
                                 { lf.drawResizableFrame (g, 60, 30, juce::BorderSize<int> (4)); })));
    EXPECT_TRUE (isEmpty (paint (60, 30, [&] (juce::Graphics& g)
                                 { lf.drawPopupMenuUpDownArrow (g, 60, 30, true); })));
}

TEST_F (LookAndFeel, TextButtonBackgroundAndCaption)
{
    juce::TextButton button ("Save");
    button.setSize (60, 30);

    const auto plain = paint (60, 30, [&] (juce::Graphics& g)
                              { lf.drawButtonBackground (g, button, juce::Colour (0xff808080), false, false); });
    const auto lit = paint (60, 30, [&] (juce::Graphics& g)
                            { lf.drawButtonBackground (g, button, juce::Colour (0xff808080), true, false); });
    // The fill is translucent: 0.9 * 255 = 229.5 gives 230. Pixels are stored with their colour
    // multiplied by alpha, so reading the colour back can be one step off, hence the tolerance on
    // red.
    EXPECT_EQ (plain.getPixelAt (30, 15).getAlpha(), 230);
    EXPECT_NEAR (plain.getPixelAt (30, 15).getRed(), 128, 1);
    // Highlighting darkens the button, from 128 to about 111, instead of lightening it.
    EXPECT_NEAR (lit.getPixelAt (30, 15).getRed(), 111, 1);
    EXPECT_EQ (plain.getPixelAt (30, 0).getRed(), 0) << "black outline";

    // The image is still 60 x 30, but the drawing goes by the button's own size. At a width of 1
    // nothing is painted, not even the outline.
    button.setSize (1, 30);
    EXPECT_TRUE (isEmpty (paint (60, 30, [&] (juce::Graphics& g)
                                 { lf.drawButtonBackground (g, button, juce::Colours::white, false, false); })));

    button.setSize (60, 30);
    auto caption = [&] (bool on)
    {
        // The state is set without notification, so the two images differ in nothing but the
        // toggle state passed to the drawing code.
        button.setToggleState (on, juce::dontSendNotification);
        return paint (60, 30, [&] (juce::Graphics& g)
                      { lf.drawButtonText (g, button, false, false); });
    };
    const auto off = caption (false);
    const auto on = caption (true);
    // Two blank images would also be equal, so the caption has to be there before the comparison
    // means anything.
    EXPECT_FALSE (isEmpty (off));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (off.getPixelAt (x, y), on.getPixelAt (x, y));
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 100).getHeight(), 16.0f);
}

TEST_F (LookAndFeel, CornerResizerLightensUnderTheMouse)
{
    // Finds the pixel with the highest alpha, which is the one least affected by antialiasing. The
    // search starts from a transparent colour, so an image with nothing in it returns transparent
    // black and fails the checks below.
    auto strongest = [] (const juce::Image& image)
    {
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };

    const auto over = paint (24, 24, [&] (juce::Graphics& g)
                             { lf.drawCornerResizer (g, 24, 24, true, false); });
    const auto away = paint (24, 24, [&] (juce::Graphics& g)
                             { lf.drawCornerResizer (g, 24, 24, false, false); });
    EXPECT_EQ (strongest (over), juce::Colour (0xffd3d3d3));
    // Away from the mouse the same grey is drawn at about 0.3 opacity. Red gets a wider tolerance
    // than alpha because undoing the multiplication at such a low alpha magnifies the rounding.
    EXPECT_NEAR (strongest (away).getAlpha(), 0x4c, 1);
    EXPECT_NEAR (strongest (away).getRed(), 0xd3, 2);
}

TEST_F (LookAndFeel, TooltipSitsBesideTheMouseAwayFromTheFarEdges)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const auto nearTopLeft = lf.getTooltipBounds ("Lock", {100, 100}, parent);
    // With room to spare, the tooltip goes right of and below the mouse, by 24 and 6 pixels.
    EXPECT_EQ (nearTopLeft.getPosition(), juce::Point<int> (124, 106));

    const auto nearBottomRight = lf.getTooltipBounds ("Lock", {900, 700}, parent);
    // Near the far corner it flips to the left and above. The gap to the left is 12, not the 24
    // used on the right; the vertical gap stays 6.
    EXPECT_EQ (nearBottomRight.getRight(), 900 - 12);
    EXPECT_EQ (nearBottomRight.getBottom(), 700 - 6);
    // The width is that of the laid-out text plus 18, with the fraction cut off.
    EXPECT_EQ (nearBottomRight.getWidth(), static_cast<int> (lf.layoutTooltipText ("Lock", juce::Colours::black).getWidth() + 18.0f));

    // 1000 characters are far too long for one line, so the text wraps at 400 and the tooltip is
    // at most 418 wide. The mouse at x = 990 also tests that the result stays inside the parent.
    const auto tooWide = lf.getTooltipBounds (juce::String::repeatedString ("word ", 200), {990, 10}, parent);
    EXPECT_TRUE (parent.contains (tooWide));
    EXPECT_LE (tooWide.getWidth(), 400 + 18);
}

TEST_F (LookAndFeel, MiscellaneousSizes)
{
    juce::ScrollBar bar (true);
    bar.setSize (10, 300);
    EXPECT_EQ (lf.getMinimumScrollbarThumbSize (bar), 20);
    EXPECT_EQ (lf.getDefaultMenuBarHeight(), 24);
    EXPECT_EQ (lf.getPopupMenuBorderSize(), 2);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 16.0f);

    juce::Slider slider;
    const auto popup = lf.getSliderPopupFont (slider);
    EXPECT_FLOAT_EQ (popup.getHeight(), 14.0f);
    // This font keeps JUCE's generic sans-serif name and sets no typeface itself, so the real
    // typeface is looked up through the default look and feel.
    EXPECT_EQ (popup.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

// Text with no typeface of its own resolves through the default look and
// feel: Open Sans while an editor (and its scope) exists.
TEST (DefaultLookAndFeel, FontsWithoutTypefaceAreOpenSansWhileAScopeExists)
{
    {
        const verdel::ScopedDefaultLookAndFeel outer;
        {
            const verdel::ScopedDefaultLookAndFeel inner;
            // A new Font is made for each check, because a Font keeps the typeface it has once
            // looked up and would hide a later change of the default.
            EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), verdel::getRegularTypeface());
        }
        // The inner scope has ended, but the outer one still holds the default, so ending one of
        // several scopes must not restore the old one.
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), verdel::getRegularTypeface()) << "still one editor open";
        EXPECT_EQ (juce::Font (14.0f, juce::Font::bold).getTypefacePtr(), verdel::getBoldTypeface());
        EXPECT_NE (dynamic_cast<verdel::VerdelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }

    // Both scopes are gone by now, so the default is no longer the kit's and plain fonts resolve
    // to something else again.
    EXPECT_EQ (dynamic_cast<verdel::VerdelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr(), verdel::getRegularTypeface());
}
} // namespace
