/*
 * Lays out and paints the About box, and sorts each press into the logo band, the bubble or
 * anywhere else. resized centres the box and has createLabels place the contents from boxX and
 * boxY; paint and mouseDown use the same two values, so what is drawn and what is pressed agree.
 * show runs the layout itself before it fades in and resets the counters that mouseDown raises.
 */
#include "editor/AboutWindow.h"

#include "core/maker/Identity.h"

#include <BinaryData.h>

namespace
{
constexpr juce::uint32 boxFill = 0xf2d2d2d2;
constexpr juce::uint32 boxOutline = 0x73969696;
constexpr float cornerSize = 9.0f;

// The logo band, relative to the box's top: presses here count up.
constexpr int logoTop = 11;
constexpr int logoHeight = 48;

constexpr char firstBubbleText[] = "You are uncommonly curious!";

struct Credit
{
    const char* heading;
    const char* names;
    int y;
};

// createLabels indexes this by the size of creditHeadings, so both need the same length. Rows are
// 45 apart, and "%s" is swapped for the company name by a plain replace, not by printf.
const Credit credits[] = {
    {"DSP & Code", "The %s audio team", 125},
    {"Additional DSP", "The %s research lab", 170},
    {"Design", "The %s design studio", 215},
    {"QA", "Our patient beta testers", 260},
};

// The bubble's text for a count of logo presses; empty for counts that
// change nothing.
juce::String bubbleTextFor (int count)
{
    switch (count)
    {
        case 4:
            return firstBubbleText;
        case 6:
            return "Look behind you,\na Three-Headed Monkey!";
        case 8:
            return "Banana Hammock.";
        case 10:
            return "What happens if you\nclick it 42 times?";
        case 38:
            return "The answer is...";
        case 42:
            return "42";
        default:
            return {};
    }
}

void placeLabel (juce::Component& owner, juce::Label& label, juce::Rectangle<int> bounds, const juce::Font& font, const juce::String& text)
{
    label.setBounds (bounds);
    label.setFont (font);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    // Lets presses fall through to the window, so one on a label counts like one beside it.
    label.setInterceptsMouseClicks (false, false);
    owner.addAndMakeVisible (label);
}
} // namespace

AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);
}

AboutWindow::~AboutWindow()
{
    bubble.removeMouseListener (this);
}

void AboutWindow::resized()
{
    // In a window 500 wide, boxX is (500 - 240) / 2 = 130. Both must be set before createLabels
    // reads them.
    boxX = (getWidth() - boxWidth) / 2;
    boxY = (getHeight() - boxHeight) / 2;
    createLabels();
}

void AboutWindow::createLabels()
{
    const auto x = boxX;
    const auto y = boxY;
    const auto w = boxWidth;

    // Runs at each layout: the old drawable is destroyed here and, as a component, leaves its
    // parent. On null the band stays empty but still counts presses.
    logo = juce::Drawable::createFromImageData (BinaryData::brindlemaxlogo_svg, static_cast<size_t> (BinaryData::brindlemaxlogo_svgSize));
    if (logo != nullptr)
    {
        logo->replaceColour (juce::Colour (0xff000000), findColour (juce::Label::textColourId));
        if (w > 0)
            logo->setTransformToFit (juce::Rectangle<int> (x, y + logoTop, w, logoHeight).toFloat(), juce::RectanglePlacement::centred);
        addAndMakeVisible (*logo);
    }

    const juce::Font bold14 (14.0f, juce::Font::bold);
    const juce::Font plain14 (14.0f, juce::Font::plain);

    placeLabel (*this, productLabel, {x, y + 73, w, 20}, juce::Font (16.0f, juce::Font::bold), identity::productName);
    placeLabel (*this, versionLabel, {x, y + 93, w, 20}, juce::Font (12.0f, juce::Font::plain),
                juce::String ("Version ") + identity::versionString + " (build " + identity::buildTag + ")");

    for (size_t i = 0; i < creditHeadings.size(); ++i)
    {
        const auto& credit = credits[i];
        placeLabel (*this, creditHeadings[i], {x, y + credit.y, w, 22}, bold14, credit.heading);
        placeLabel (*this, creditNames[i], {x, y + credit.y + 16, w, 22}, plain14,
                    juce::String (credit.names).replace ("%s", identity::companyName));
    }

    placeLabel (*this, legalLabel, {x, y + 308, w, 42}, plain14,
                juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 2026 ")) + identity::companyName + ".\nAll rights reserved.");

    bubble.setBounds (x + 15, y + 78, w - 30, 38);
    bubble.setText (firstBubbleText);
    addChildComponent (bubble);
    bubble.setFont (plain14);
    // With true, presses on the bubble's own children reach mouseDown as well.
    bubble.addMouseListener (this, true);
}

void AboutWindow::paint (juce::Graphics& g)
{
    const auto box = juce::Rectangle<int> (boxX + 1, boxY + 1, boxWidth - 2, boxHeight - 2).toFloat();
    g.setColour (juce::Colour (boxFill));
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (juce::Colour (boxOutline));
    g.drawRoundedRectangle (box, cornerSize, 1.0f);
}

void AboutWindow::show()
{
    // Called directly because setting unchanged bounds would not trigger it.
    resized();
    animator.fadeIn (this, fadeMs);
    closeClickLimit = 1;
    logoClickCount = 0;
    outsideClickCount = 0;
    bubble.fadeOut();
}

void AboutWindow::hide()
{
    if (getAlpha() > 0.0f)
        fadeOutAndHide();
}

void AboutWindow::fadeOutAndHide()
{
    // A proxy image carries the fade while on screen; the box itself is
    // hidden at once.
    animator.fadeOut (this, fadeMs);
}

void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the bubble arrive here too, in the bubble's coordinates.
    const auto position = event.getEventRelativeTo (this).getPosition();
    // The band spans the box's full width, edges included, however narrow the logo; with boxY at
    // 100 it covers y from 111 to 159.
    const auto inLogoBand = position.x >= boxX && position.x <= boxX + boxWidth && position.y >= boxY + logoTop && position.y <= boxY + logoTop + logoHeight;

    if (inLogoBand)
    {
        ++logoClickCount;
        const auto text = bubbleTextFor (logoClickCount);
        if (text.isNotEmpty())
            bubble.setText (text);
        // No later count starts this fade-in, so once the bubble is dismissed, show has to restart
        // the count before a press fades it in again.
        if (logoClickCount == 4)
            animator.fadeIn (&bubble, bubbleFadeMs);
        return;
    }

    const auto* source = event.eventComponent;
    if (source == &bubble || bubble.isParentOf (source))
    {
        bubble.fadeOut();
        return;
    }

    // The rest of the box counts as outside too: with closeClickLimit at 1, a press on the credits
    // closes the window.
    ++outsideClickCount;
    if (outsideClickCount >= closeClickLimit && getAlpha() > 0.0f)
        fadeOutAndHide();
}
