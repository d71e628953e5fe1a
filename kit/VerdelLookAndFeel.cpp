/*
 * Draws and measures the plugin's widgets in one style, from buttons and popup menus to labels and
 * tooltips. The constructor loads a colour table, and the drawing methods look colours up by id,
 * either here or through the widget, where a colour set on that widget wins. JUCE calls the
 * overrides during layout and painting, so pairs of them must agree: the tooltip is sized with the
 * same text layout that later paints it, and a combo box's label height becomes the item height of
 * its menu. Several methods choose by component name, so renaming a component can change its look.
 */
#include "kit/VerdelLookAndFeel.h"

#include "kit/EmbeddedTypefaces.h"

#include <BinaryData.h>

namespace verdel
{
namespace
{
// Scales red, green and blue by `factor`, truncating; alpha kept.
juce::Colour scaledRgb (juce::Colour c, float factor)
{
    // Nothing is clamped here, so the factor must not lift a channel above 255, where the cast
    // would lose the value. For example, 210 times 0.86956525 is 182.6, which becomes 182.
    auto scale = [factor] (juce::uint8 v)
    { return static_cast<juce::uint8> (static_cast<int> (static_cast<float> (v) * factor)); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

juce::uint8 alphaByte (float a)
{
    // The limits come first because a value outside 0 to 1 would not fit the byte. Inside them 0.6
    // becomes 153.
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (juce::roundToInt (a * 255.0f));
}

juce::Colour withScaledAlpha (juce::Colour c, float factor)
{
    // Scales the alpha the colour already has instead of replacing it: 128 at 0.5 gives 64. The
    // cap keeps factors above 1 within a byte.
    return c.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (static_cast<float> (c.getAlpha()) * factor))));
}

juce::Font regularFont (float height)
{
    return juce::Font (getRegularTypeface()).withHeight (height);
}

bool isLargeComboBox (const juce::String& name)
{
    // Matched against the component name. These boxes get 16 high text, the others 14.
    return name == "SpringType" || name == "NoiseType" || name == "Type" || name == "MaterialSwitch";
}

struct ColourRow
{
    int id;
    juce::uint32 argb;
};

// Values are ARGB, so 0x80d2d2d2 is about half transparent. The popup menu background is fully
// transparent because JUCE treats the menu window as opaque when that colour is; the visible fill
// is painted by drawPopupMenuBackground from the highlight colour.
const ColourRow colourTable[] = {
    {juce::PopupMenu::backgroundColourId, 0x00000000},
    {juce::PopupMenu::textColourId, 0xff202020},
    {juce::PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2},
    {juce::PopupMenu::highlightedTextColourId, 0xff151515},
    {juce::PopupMenu::headerTextColourId, 0xff202020},
    {juce::Label::textColourId, 0xff202020},
    {juce::Label::textWhenEditingColourId, 0xff202020},
    {juce::ComboBox::textColourId, 0xffd2d2d2},
    {juce::ComboBox::arrowColourId, 0xffd2d2d2},
    {juce::BubbleComponent::backgroundColourId, 0xf2d2d2d2},
    {juce::BubbleComponent::outlineColourId, 0x73969696},
    {juce::TooltipWindow::backgroundColourId, 0xffd2d2d2},
    {juce::TooltipWindow::textColourId, 0xff202020},
    {juce::TextButton::buttonColourId, 0x80d2d2d2},
    {juce::TextButton::buttonOnColourId, 0xff3b3b3b},
    {juce::TextButton::textColourOffId, 0xff000000},
    {juce::TextButton::textColourOnId, 0xff202020},
    {juce::ToggleButton::textColourId, 0xff202020},
    {juce::ToggleButton::tickColourId, 0xff202020},
    {juce::TextEditor::backgroundColourId, 0x00000000},
    {juce::TextEditor::textColourId, 0xff202020},
    {juce::TextEditor::outlineColourId, 0x00000000},
    {juce::TextEditor::focusedOutlineColourId, 0x00000000},
    {juce::TextEditor::highlightColourId, 0xffa1a1a1},
    {juce::TextEditor::highlightedTextColourId, 0xff181818},
    {juce::CaretComponent::caretColourId, 0xff535353},
    {juce::ScrollBar::thumbColourId, 0xffa1a1a1},
    {juce::ListBox::backgroundColourId, 0x00000000},
    {juce::ListBox::textColourId, 0xff202020},
    {juce::Slider::thumbColourId, 0xff788593},
    {juce::Slider::trackColourId, 0xff35495e},
    {juce::Slider::backgroundColourId, 0xff18191a},
};
} // namespace

VerdelLookAndFeel::VerdelLookAndFeel()
{
    setUsingNativeAlertWindows (true);

    for (const auto& row : colourTable)
        setColour (row.id, juce::Colour (row.argb));
}

int VerdelLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // The smaller side is the bar's thickness in either orientation, so a bar 8 wide keeps a thumb
    // at least 16 long.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

juce::Typeface::Ptr VerdelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The flags are compared as a whole, so bold alone selects the bold face, while bold combined
    // with italic or underline gets the regular one.
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

void VerdelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool isHighlighted,
                                              bool isDown)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    // The path below is one pixel smaller than the button, so at a size of 1 or less there is
    // nothing to draw.
    if (w - 1 <= 0 || h - 1 <= 0)
        return;

    // With the table's button colour, alpha 128 becomes 115 when enabled and 64 when disabled.
    auto fill = withScaledAlpha (backgroundColour, button.isEnabled() ? 0.9f : 0.5f);
    if (isHighlighted)
        fill = scaledRgb (fill, 0.86956525f);

    // Looked up here and not on the button, so an outline colour set on a single button has no
    // effect.
    auto outline = findColour (juce::TextButton::textColourOffId);
    if (isDown)
        outline = scaledRgb (outline, 0.8333333f);

    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();

    juce::Path path;
    // A corner is rounded only if neither of its two sides touches a neighbour, so joined buttons
    // form one block. The half-pixel offset puts the one-pixel outline on whole pixels.
    path.addRoundedRectangle (0.5f, 0.5f, static_cast<float> (w - 1), static_cast<float> (h - 1), 6.0f, 6.0f, !(left || top), !(right || top),
                              !(left || bottom), !(right || bottom));

    g.setColour (fill);
    g.fillPath (path);
    g.setColour (outline);
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font VerdelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return regularFont (16.0f);
}

void VerdelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (withScaledAlpha (button.findColour (juce::TextButton::textColourOnId), button.isEnabled() ? 1.0f : 0.5f));

    const int w = button.getWidth();
    const int h = button.getHeight();
    // The indents shrink with small buttons. At 80 by 24 they are 4 vertically and 24 / 8 + 2 = 5
    // at the sides, which leaves 70 by 16 for the text.
    const int yIndent = juce::jmin (4, juce::roundToInt (static_cast<float> (h) * 0.5f));
    const int leftIndent = juce::jmin (juce::jmin (w, h) / 8 + 2, juce::roundToInt (font.getHeight()));

    g.drawText (button.getButtonText(),
                juce::Rectangle<float> (static_cast<float> (leftIndent), static_cast<float> (yIndent), static_cast<float> (w - 2 * leftIndent),
                                        static_cast<float> (h - 2 * yIndent)),
                juce::Justification::centred, true);
}

void VerdelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const int w = button.getWidth();
    const int h = button.getHeight();

    // The true also counts focus held by a child. With the table's transparent outline colour this
    // frame is invisible.
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, w, h, 1);
    }

    // This size only scales the tick; the caption is always 16 high. At h = 24 it is 14, so the
    // tick box is 15.4 wide and starts at y = 4.3.
    const float fontSize = juce::jmin (static_cast<float> (h) * 0.75f, 14.0f);
    const float tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, (static_cast<float> (h) - tickWidth) * 0.5f, tickWidth, tickWidth, button.getToggleState(), button.isEnabled(),
                 isHighlighted, isDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (regularFont (16.0f));

    // Must follow setColour, which would reset the opacity.
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    const int tick = static_cast<int> (tickWidth);
    g.drawFittedText (button.getButtonText(), tick + 5, 0, w - tick - 7, h, juce::Justification::centredLeft, 10, 0.0f);
}

void VerdelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    // The circle takes 70 percent of the box and is centred vertically, then moved down half a
    // pixel. A box of 15.4 gives a diameter of 10.78.
    const float d = w * 0.7f;
    const float outlineY = y - 0.5f + (h - d) * 0.5f + 1.0f;

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (x - 2.0f, outlineY, d, d, 1.0f);

    if (ticked)
    {
        g.setColour (findColour (juce::ToggleButton::tickColourId));
        // The dot sits 3 inside the ring on each side, so 10.78 leaves 4.78. The floor of 0 stops
        // a tiny box from giving a negative size.
        const float inner = juce::jmax (d - 6.0f, 0.0f);
        g.fillEllipse (x + 1.0f, outlineY + 3.0f, inner, inner);
    }
}

void VerdelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto area = juce::Rectangle<int> (width, height).toFloat();
    // The fill is the highlight colour with its alpha replaced by menuAlpha, which also sets the
    // alpha of the highlighted item's box.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (alphaByte (menuAlpha)));
    g.fillRoundedRectangle (area, 2.0f);
    // A fixed colour, so changing the bubble outline in the table does not change this border.
    g.setColour (juce::Colour (0x73969696));
    g.drawRoundedRectangle (area, 2.0f, 1.0f);
}

void VerdelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                                           bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    const float rx = static_cast<float> (area.getX() + 1);
    const float ry = static_cast<float> (area.getY() + 1);
    const float rw = static_cast<float> (juce::jmax (area.getWidth() - 2, 0));
    const float rh = static_cast<float> (juce::jmax (area.getHeight() - 2, 0));

    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (isSeparator)
    {
        const int h0 = juce::jmax (area.getHeight(), 0);
        // Finds the middle row: a height of 9 gives cut = 4 and a line one pixel high there. A
        // height of 0 gives an empty rectangle.
        const int cut = juce::jmin (h0, juce::roundToInt (static_cast<float> (h0) * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (static_cast<juce::uint8> (0x4c)));
        g.fillRect (area.getX() + 5, area.getY() + cut, juce::jmax (area.getWidth() - 10, 0), juce::jmin (h0 - cut, 1));
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        // A darkening of 0 keeps the colour, and 0.25 scales it by 0.8.
        const auto box = scaledRgb (findColour (juce::PopupMenu::highlightedBackgroundColourId), 1.0f / (1.0f + highlightDarkening))
                             .withAlpha (alphaByte (menuAlpha));
        g.setColour (box);
        // Placed from the origin and not from the area, so it relies on the area starting at 0, 0,
        // as it does when JUCE passes an item's local bounds. An item of 200 by 24 gets a box of
        // 190 by 18. The tick dot below relies on the same thing.
        g.fillRoundedRectangle (5.0f, 3.0f, rw - 8.0f, rh - 4.0f, 3.0f);
        // A highlighted item ignores the caller's text colour.
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    // Comes after the colour is chosen, since setColour resets the opacity. It dims the tick,
    // arrow and text drawn below, but not the icon, which is drawn at its own opacity of 1.
    if (!isActive)
        g.setOpacity (0.3f);

    // Reserves a square column at the left for the icon or tick. At 200 by 24, s is 22, tx is 23
    // and rem, the width left for text, is 176.
    const float s = juce::jmin (rw, rh);
    const float tx = rx + s;
    float rem = rw - s;

    // An icon takes the place of the tick, so a ticked item with an icon shows no dot.
    if (icon != nullptr)
    {
        const float iw = juce::jmax (juce::jmax (s - 2.0f, 0.0f) - 6.0f, 0.0f);
        const float ih = juce::jmax (juce::jmax (rh - 2.0f, 0.0f) - 6.0f, 0.0f);
        icon->drawWithin (g, {rx + 8.0f, ry + 4.0f, iw, ih}, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillEllipse (juce::jmax (s - 2.0f, 0.0f) * 0.5f + 4.0f, juce::jmax (rh - 2.0f, 0.0f) * 0.5f - 2.0f + tickYOffset, 6.0f, 6.0f);
    }

    if (hasSubMenu)
    {
        const float a = 0.65f * font.getAscent();
        // The arrow takes whole pixels from the remaining width, and never more than there is.
        // With an ascent of 12, a is 7.8 and c is 7.
        const float c = juce::jmin (rem, static_cast<float> (static_cast<int> (a)));
        const float ax = tx + rem - c - 5.0f;
        const float cy = ry + rh * 0.5f;
        juce::Path arrow;
        arrow.addTriangle (ax, cy - a * 0.5f, ax, cy + a * 0.5f, ax + 0.6f * a, cy);
        g.fillPath (arrow);
        rem -= c;
    }

    // Keeps a right margin without letting the width go below 0. Without a submenu, 176 becomes
    // 167, so the text runs from 30 to 197 in an item 200 wide.
    rem -= juce::jmin (rem, 9.0f);
    const float x = tx + 7.0f;
    const float y = static_cast<float> (area.getY());

    // The final 0 selects JUCE's default limit for squeezing text; it does not allow squeezing
    // down to nothing.
    g.drawFittedText (text, juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (rem), juce::roundToInt (rh), juce::Justification::centredLeft, 1,
                      0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (menuAlpha));
        g.drawText (shortcutKeyText, juce::Rectangle<float> (x, y, rem, rh), juce::Justification::centredRight, true);
    }
}

void VerdelLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (juce::Font (getBoldTypeface()).withHeight (16.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text sits at the bottom of the upper 80 percent, which leaves a gap above the first
    // item: a height of 24 uses 19.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, static_cast<int> (static_cast<float> (area.getHeight()) * 0.8f),
                      juce::Justification::bottomLeft, 1, 0.0f);
}

juce::Font VerdelLookAndFeel::getPopupMenuFont()
{
    return regularFont (16.0f).withExtraKerningFactor (0.01f);
}

// Left empty so that scrolling menus show no arrows.
void VerdelLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

int VerdelLookAndFeel::getDefaultMenuBarHeight()
{
    return 24;
}

juce::Component* VerdelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
    {
        // This box opens its menu four levels up instead of in its direct parent. The first three
        // levels must exist, or the direct parent is used as for other targets. The fourth may be
        // null, and then the menu gets no parent and JUCE opens it in a window of its own.
        if (target->getName() == "MaterialSwitch")
            if (auto* first = target->getParentComponent())
                if (auto* second = first->getParentComponent())
                    if (auto* third = second->getParentComponent())
                        return third->getParentComponent();

        if (auto* parent = target->getParentComponent())
            return parent;
    }

    return options.getParentComponent();
}

int VerdelLookAndFeel::getPopupMenuBorderSize()
{
    return 2;
}

// Paints nothing, so a combo box shows only its label and whatever lies behind it.
void VerdelLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font VerdelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return regularFont (isLargeComboBox (box.getName()) ? 16.0f : 14.0f).withExtraKerningFactor (0.01f);
}

void VerdelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label takes the full width, since no arrow needs room. A box 26 high gives a label of
    // 24, which also becomes the menu's item height.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options VerdelLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (box.getName() == "NoiseType" ? 2 : 1)
        .withStandardItemHeight (label.getHeight());
}

juce::Font VerdelLookAndFeel::getLabelFont (juce::Label& label)
{
    // The name decides here, and the label's own font is ignored.
    if (label.getName() == "pluginName")
        return juce::Font (getBoldTypeface()).withHeight (27.0f).withExtraKerningFactor (0.01f);

    const auto own = label.getFont();
    if (label.getName() == "ignoreFont")
        return own;

    // Keeps the label's size and its choice of bold or regular, but starts from a new font, so its
    // kerning and horizontal scale are lost. A label that needs them has to be named ignoreFont.
    return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
}

juce::Font VerdelLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // The knob's popups also measure their text with this font, so changing it resizes them.
    return juce::Font (14.0f).withExtraKerningFactor (0.01f);
}

void VerdelLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    // Parsed again for each paint, because replaceColour below changes the drawing: a kept copy
    // would have no black left to replace when the hover state changes.
    auto corner = juce::Drawable::createFromImageData (BinaryData::corner_svg, static_cast<size_t> (BinaryData::corner_svgSize));
    if (corner == nullptr)
        return;

    const juce::Rectangle<float> area (2.0f, 2.0f, static_cast<float> (w - 4), static_cast<float> (h - 4));
    // At 4 pixels or less on a side there is no area to fit into, so the transform is left alone.
    if (!area.isEmpty())
        corner->setTransformToFit (area, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit));

    const juce::Colour grey (0xffd3d3d3);
    corner->replaceColour (juce::Colours::black, isMouseOver ? grey : grey.withAlpha (static_cast<juce::uint8> (0x4c)));
    corner->draw (g, 1.0f);
}

// Left empty so that resizable windows get no frame.
void VerdelLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

juce::TextLayout VerdelLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, getPopupMenuFont(), colour);

    juce::TextLayout layout;
    // Lines wrap at 400 wide and are balanced, so the last one is not left much shorter.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> VerdelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // The colour has no effect on the size, so any will do here.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const int w = static_cast<int> (layout.getWidth() + 18.0f);
    const int h = static_cast<int> (layout.getHeight() + 9.0f);
    // The tooltip opens towards the middle of the area. With a width of 138 in an area from 0 to
    // 1000, a pointer at x = 800 gives 650 and one at 200 gives 224. The result is then moved
    // inside the area if it sticks out.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - w - 12 : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - 6 : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void VerdelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 3.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (width - 1, 0)), static_cast<float> (juce::jmax (height - 1, 0)), 3.0f, 1.0f);

    // Must use the same layout as getTooltipBounds, or the text would not fit the box. Centring
    // spreads the extra 18 by 9 evenly around it.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<int> (width, height).toFloat());
}
} // namespace verdel
