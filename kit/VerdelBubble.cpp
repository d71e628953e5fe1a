/*
 * Paints a single line of text in a small floating bubble, with or without an arrow. It starts
 * hidden and fully transparent, so showing it takes both visibility and a raised alpha. A click or
 * a call to fadeOut dismisses it and notifies change listeners.
 */
#include "kit/VerdelBubble.h"

namespace verdel
{
VerdelBubble::VerdelBubble (float bubbleOpacity)
    : opacity (bubbleOpacity)
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);

    // Side 1 moves the body down by arrowSize to leave room for a tip at the top edge; side 2
    // keeps the body at the top.
    if (arrowSide == 1)
    {
        bodyArea = {0.5f, arrowSize + 0.5f, bubbleWidth, bubbleHeight};
        arrowTip = {arrowX, 0.0f};
    }
    else if (arrowSide == 2)
    {
        bodyArea = {0.5f, 0.5f, bubbleWidth, bubbleHeight};
        arrowTip = {arrowX, static_cast<float> (getHeight()) - arrowSize};
    }
}

VerdelBubble::~VerdelBubble() = default;

void VerdelBubble::mouseDown (const juce::MouseEvent&)
{
    fadeOut();
}

void VerdelBubble::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto background = findColour (juce::BubbleComponent::backgroundColourId);
    const auto outline = findColour (juce::BubbleComponent::outlineColourId);
    auto textArea = getLocalBounds();

    if (showArrow)
    {
        juce::Path bubble;
        bubble.addBubble (bodyArea, {0.0f, 0.0f, w, h}, arrowTip, 4.0f, 5.0f);
        g.setColour (background);
        g.fillPath (bubble);
        g.setColour (outline);
        g.strokePath (bubble, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // Centres the text on the body alone, so the strip kept for the arrow does not shift it.
        textArea = bodyArea.toNearestInt();
    }
    else
    {
        g.setColour (background);
        g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 1.0f);
    }

    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, textArea, juce::Justification::centred, 1, 0.0f);
}

void VerdelBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void VerdelBubble::setFont (const juce::Font& newFont)
{
    if (newFont != font)
    {
        font = newFont;
        repaint();
    }
}

void VerdelBubble::fadeOut()
{
    // A fully transparent bubble counts as dismissed already, so repeated calls send no further
    // change message.
    if (getAlpha() <= 0.0f)
        return;

    // Hides the bubble at once; a proxy image carries the fade.
    animator.fadeOut (this, 300);
    sendChangeMessage();
}
} // namespace verdel
