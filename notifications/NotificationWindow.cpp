/*
 * Lays out, shows and hides the popup. addNotification only stores a row; updateAndShow then sizes
 * the box from the row count, lays it out and fades it in. setAnchor belongs before the first row,
 * since its layout gives the list the width that rows copy.
 */
#include "notifications/NotificationWindow.h"

namespace verdel
{
NotificationWindow::NotificationWindow()
    : viewport (juce::String())
{
    setAlwaysOnTop (true);
}

NotificationWindow::~NotificationWindow()
{
    animator.cancelAllAnimations (false);
    // The list is declared after the viewport and so destroyed first; the viewport has to let go
    // of it here.
    viewport.setViewedComponent (nullptr, false);
}

void NotificationWindow::addNotification (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& kind)
{
    list.addEntry (title, text, link, kind);
}

void NotificationWindow::clearNotifications()
{
    list.clearEntries();
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchorX = x;
    anchorY = y;
    resized();
}

void NotificationWindow::updateAndShow()
{
    const auto n = list.entries.size();
    // One row of 64 gives a box of 66, two give 130; a third keeps 130 and turns scrolling on.
    widthDelta = n <= 2 ? -10 : 0;
    boxHeight = n < 2 ? 66 : 130;

    const auto canScroll = n > 2;
    viewport.setScrollBarsShown (canScroll, false, canScroll, false);

    resized();
    repaint();

    animator.fadeIn (this, fadeMs);
    clickCount = 0;
    clickLimit = 1;
}

void NotificationWindow::layoutList()
{
    addAndMakeVisible (viewport);
    // The viewport is 294 wide; less 12 for the scroll bar that leaves 282, exactly the list's
    // width.
    viewport.setBounds (boxX + 4, boxY + 4, boxWidth - 6, boxHeight - 8);
    viewport.setScrollBarThickness (12);

    list.setBounds (boxX + 6, boxY + 6, boxWidth - 18, list.entries.size() * NotificationList::rowHeight);
    if (viewport.getViewedComponent() != &list)
        viewport.setViewedComponent (&list, false);
    list.setTopLeftPosition (0, 0);
}

void NotificationWindow::fadeOutAndHide()
{
    if (isShowing())
        animator.fadeOut (this, fadeMs);

    // fadeOut animates a proxy of the popup, so hiding it at once does not cut the fade short.
    setVisible (false);
}

juce::Rectangle<float> NotificationWindow::getPaintedBox() const
{
    return {static_cast<float> (boxX) + 0.5f, static_cast<float> (boxY) + 0.5f, static_cast<float> (boxWidth + widthDelta - 1),
            static_cast<float> (boxHeight - 1)};
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    ++clickCount;

    if (clickCount >= clickLimit && getAlpha() > 0.0f)
        fadeOutAndHide();
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x73000000));

    const auto box = getPaintedBox();
    g.setColour (juce::Colour (0xf2d2d2d2));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (juce::Colour (0x73969696));
    g.drawRoundedRectangle (box, 9.0f, 1.0f);
}

void NotificationWindow::resized()
{
    boxX = anchorX - boxWidth;
    boxY = anchorY + 24;
    layoutList();
}
} // namespace verdel
