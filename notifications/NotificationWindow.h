#pragma once

#include "notifications/NotificationList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdel
{
// The notifications popup: covers the whole window, dims it, and hangs a
// rounded box with the scrolling rows below an anchor point (the box's
// right edge, 24 above its top). It fades in on updateAndShow and closes on
// the first click that reaches it outside the rows.
class NotificationWindow : public juce::Component
{
public:
    NotificationWindow();
    ~NotificationWindow() override;

    void addNotification (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& kind);
    void clearNotifications();
    void setAnchor (int x, int y);
    void updateAndShow();
    void layoutList();
    void fadeOutAndHide();

    // The painted box, in the popup's coordinates.
    juce::Rectangle<float> getPaintedBox() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;

private:
    static constexpr int fadeMs = 35;

    int boxWidth = 300;
    int boxHeight = 72;
    int widthDelta = 0;
    int boxX = 1, boxY = 1;
    int clickCount = 0;
    int clickLimit = 1;
    int anchorX = 0, anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};
} // namespace verdel
