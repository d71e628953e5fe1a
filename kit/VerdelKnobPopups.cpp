/*
 * Shows the knob's value in bubbles: an arrowed popup, a plain bubble below the knob, and a bubble
 * with a text editor for typing a value. The popup is owned by the knob and destroyed by its own
 * timer, while the other two stay alive and fade in and out through shared helpers. Opacity is the
 * state those helpers go by: fading in needs exactly 0, and fading out needs more than 0. For the
 * plain bubble, set the text before fading in, because that also ends a fade still running.
 */
#include "kit/VerdelKnob.h"

#include <cmath>

namespace verdel
{
namespace
{
constexpr int fadeMs = 300;

juce::Colour valueTextColour (const juce::Component& owner)
{
    // The true makes the search go up through the parents for a colour set on them before it falls
    // back to the look-and-feel.
    return owner.findColour (juce::TooltipWindow::textColourId, true);
}

// A timed fade-out: on screen a proxy fades while the component hides at
// once. Off screen it just ends hidden and fully transparent, so that the
// next fade-in (which starts only from opacity 0) can show it again.
void fadeOutNow (juce::Component& c, juce::ComponentAnimator& animator)
{
    if (c.getAlpha() <= 0.0f)
        return;
    if (c.isShowing())
        animator.animateComponent (&c, c.getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
    else
        c.setAlpha (0.0f);
    c.setVisible (false);
}

void fadeInNow (juce::Component& c, juce::ComponentAnimator& animator, float targetAlpha)
{
    // A bubble that is already shown or still fading keeps its state, so repeated calls do not
    // restart the fade.
    if (c.getAlpha() != 0.0f)
        return;
    c.setVisible (true);
    animator.animateComponent (&c, c.getBounds(), targetAlpha, fadeMs, false, 1.0, 1.0);
}
} // namespace

void paintBubbleBox (juce::Graphics& g, const juce::Component& bubble, const juce::Component& owner)
{
    // Inset by one pixel so that the outline, centred on the edge, is not clipped. A 100 by 28
    // bubble gets a 98 by 26 box.
    const auto box = juce::Rectangle<float> (1.0f, 1.0f, static_cast<float> (bubble.getWidth() - 2), static_cast<float> (bubble.getHeight() - 2));
    g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (box, 9.0f, 1.0f);
}

VerdelKnob::PopupDisplayComponent::PopupDisplayComponent (VerdelKnob& ownerKnob, float opacity)
    : owner (ownerKnob), font (ownerKnob.getLookAndFeel().getSliderPopupFont (ownerKnob)), alpha (opacity)
{
    setAlwaysOnTop (true);
    setAllowedPlacement (ownerKnob.getLookAndFeel().getSliderPopupPlacement (ownerKnob));
    setLookAndFeel (&ownerKnob.getLookAndFeel());
    setAlpha (opacity);
}

void VerdelKnob::PopupDisplayComponent::updatePosition (const juce::String& newText)
{
    // The text must be stored first: setPosition asks getContentSize for the size, and that
    // measures the stored text.
    text = newText;
    setPosition (&owner, owner.popupDistance, owner.popupArrowLength);
    repaint();
}

void VerdelKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    // Rounded up so the last glyph fits. Text 40.2 wide gives 41 + 18 = 59, and a font height of
    // 14 gives 22.4, cut to 22.
    width = static_cast<int> (std::ceil (font.getStringWidthFloat (text))) + 18;
    height = static_cast<int> (font.getHeight() * 1.6f);
}

void VerdelKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (valueTextColour (owner));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void VerdelKnob::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    // Deletes this popup; nothing may touch it afterwards.
    owner.popupDisplay.reset();
}

VerdelKnob::VerdelBubbleKnob::VerdelBubbleKnob (VerdelKnob* ownerKnob, float opacity)
    : owner (ownerKnob), font (ownerKnob->getLookAndFeel().getSliderPopupFont (*ownerKnob)), targetAlpha (opacity)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&ownerKnob->getLookAndFeel());
    // Starts hidden at opacity 0, the only state from which fadeInNow will show it.
    setAlpha (0.0f);
    setVisible (false);
}

void VerdelKnob::VerdelBubbleKnob::setText (const juce::String& newText)
{
    // Jumps a running fade to its end. Otherwise the animator would keep pulling the bubble to its
    // old bounds, and a half-finished fade-out would leave an opacity above 0 that blocks the next
    // fade-in.
    animator.cancelAnimation (this, true);
    text = newText;
    const auto tw = static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
    const auto& knob = *owner;
    // Centred below the knob, in the coordinates of the knob's parent, so the bubble needs that
    // same parent. With a knob 60 wide at x 100, text 40 wide and no offset, x is 100 and the
    // width 61.
    setBounds (knob.getX() + (knob.getWidth() - (tw + 20)) / 2 + static_cast<int> (owner->bubbleOffsetX),
               knob.getY() + knob.getHeight() + 5 + static_cast<int> (owner->bubbleOffsetY), tw + 21, 3 + static_cast<int> (1.6f * font.getHeight()));
    repaint();
}

void VerdelKnob::VerdelBubbleKnob::fadeIn()
{
    // Cancels a pending hide, which would otherwise fade out the bubble just requested.
    stopTimer();
    fadeInNow (*this, animator, targetAlpha);
}

void VerdelKnob::VerdelBubbleKnob::paint (juce::Graphics& g)
{
    if (owner->hideBubble)
        return;
    paintBubbleBox (g, *this, *owner);
    g.setFont (font);
    g.setColour (valueTextColour (*owner));
    g.drawFittedText (text, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1);
}

void VerdelKnob::VerdelBubbleKnob::timerCallback()
{
    stopTimer();
    fadeOutNow (*this, animator);
    stopTimer();
}

VerdelKnob::VerdelBubbleEditValueKnob::VerdelBubbleEditValueKnob (VerdelKnob* ownerKnob, float opacity)
    : owner (ownerKnob), editor ({}, 0), targetAlpha (opacity)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&ownerKnob->getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (editor);
    editor.setJustification (juce::Justification::centred);
    editor.setText ("0", false);
    editor.addListener (this);
    editor.setWantsKeyboardFocus (true);
    editor.setFont (juce::Font (14.0f, juce::Font::plain));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));
}

VerdelKnob::VerdelBubbleEditValueKnob::~VerdelBubbleEditValueKnob()
{
    editor.removeListener (this);
    setLookAndFeel (nullptr);
}

void VerdelKnob::VerdelBubbleEditValueKnob::setText (const juce::String& newText)
{
    const auto& knob = *owner;
    // Without a set width the bubble is as wide as the knob but at least 50. A knob 30 wide at x
    // 100 gets w = 50 and a left edge of 90, before the offset.
    const auto w = owner->editBubbleWidth > 0 ? owner->editBubbleWidth : juce::jmax (50, knob.getWidth());
    setBounds (knob.getX() + static_cast<int> (owner->bubbleOffsetX) - (w - knob.getWidth()) / 2,
               knob.getY() + knob.getHeight() + 5 + static_cast<int> (owner->bubbleOffsetY), w, 28);
    editor.setBounds (0, -2, getWidth(), getHeight());
    editor.setText (newText, false);
    repaint();
}

void VerdelKnob::VerdelBubbleEditValueKnob::fadeIn()
{
    stopTimer();
    fadeInNow (*this, animator, targetAlpha);
}

void VerdelKnob::VerdelBubbleEditValueKnob::fadeOut()
{
    stopTimer();
    fadeOutNow (*this, animator);
}

void VerdelKnob::VerdelBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintBubbleBox (g, *this, *owner);
}

void VerdelKnob::VerdelBubbleEditValueKnob::timerCallback()
{
    fadeOut();
    stopTimer();
}

void VerdelKnob::VerdelBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    auto* edited = owner->parameter;
    if (edited == nullptr)
        return;
    // Typed text reaches the host only as a finite normalised value.
    const auto v = edited->getValueForText (editor.getText());
    // A NaN or infinity is dropped, and a result such as 1.3 is limited to 1.
    if (std::isfinite (v))
        edited->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, v));
    // Read back from the parameter, in at most 12 characters, so the editor shows the value in
    // force even when the input was limited or dropped. The bubble stays open with the text
    // selected for the next entry.
    editor.setText (edited->getText (edited->getValue(), 12), false);
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void VerdelKnob::VerdelBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Hiding is delayed through the timer, so a fadeIn within that time cancels it.
    startTimer (250);
}

void VerdelKnob::VerdelBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    startTimer (500);
}
} // namespace verdel
