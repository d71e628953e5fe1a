/*
 * Connects a Slider to a parameter and shows its value as a picture, a label or a popup. User
 * edits open a gesture, move the Slider and reach valueChanged, which writes the parameter only
 * while gestureDepth is above zero; followParameter moves the Slider silently in the other
 * direction. mouseDown decides who owns a press, and drag and release obey that choice through
 * sliderOwnsPress. Popup style 0 uses the label with timer 0, style 1 the popup display and style
 * 2 the value bubble, the latter two created on first use. Slider values are passed to the
 * parameter as they are, so the range has to stay 0 to 1.
 */
#include "kit/VerdelKnob.h"

#include "kit/ControlMenus.h"
#include "kit/MouseButtons.h"

#include <BinaryData.h>

#include <cmath>

namespace verdel
{
VerdelKnob::VerdelKnob (const juce::String& name)
    : juce::Slider (name),
      lockMark (juce::String()),
      lockMarkImage (juce::ImageCache::getFromMemory (BinaryData::lock_png, BinaryData::lock_pngSize)),
      valueLabel (juce::String(), juce::String()),
      valueFont ("VerdelKnob", "Regular", 14.0f)
{
    lockMark.setImagePlacement (juce::RectanglePlacement::centred);
}

VerdelKnob::~VerdelKnob()
{
    stopTimer (0);
    contextMenu.setLookAndFeel (nullptr);
    valueLabel.setLookAndFeel (nullptr);
    // The popups keep a reference or pointer to the knob, so they are deleted while the knob is
    // still whole.
    valueBubble.reset();
    popupDisplay.reset();
    editBubble.reset();
}

void VerdelKnob::attachToParameter (juce::AudioProcessorParameter* parameterToUse, juce::Image frameImage, int frames, int x, int y)
{
    // A null argument leaves a parameter bound earlier by setParameter in place, and the set-up
    // below then uses that one.
    if (parameterToUse != nullptr)
        setParameter (parameterToUse);

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (parameter != nullptr)
    {
        // The step count becomes the Slider's interval, so 100 steps give 0.01; the lower limit of
        // 1 avoids dividing by zero. The range is set before the value because setValue limits the
        // value to the current range.
        const auto steps = juce::jmax (1, parameter->getNumSteps());
        setRangeAndSpan (0.0, 1.0, 1.0 / steps);
        setValue (parameter->getValue(), juce::dontSendNotification);
        if (!showNameWhenIdle)
            showValue();
        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);
        // Style 3 does not switch these features off; it leaves the flags as the owner set them.
        if (popupStyle != 3)
        {
            lockEnabled = true;
            editValueEnabled = true;
            randomLockEnabled = true;
        }
        setTitle (parameter->getName (50));
    }
    else
    {
        setRangeAndSpan (0.0, 1.0, 0.001);
        setValue (0.5, juce::dontSendNotification);
        if (!showNameWhenIdle)
            showValue();
        setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    }

    // The frame size has to be known before the bounds are set, since the knob's size is worked
    // out from it.
    setFrameSequence (frameImage, frames);
    extraHeight = popupStyle == 0 ? 10.0f : 0.0f;
    setBoundsWithValueLabel (x, y, 0, 0, static_cast<int> (extraHeight));
}

// The strip is read as frames stacked from top to bottom: 3200 pixels of height with 50 frames
// give 64 pixels each and a last index of 49. An invalid image or a frame count of zero or less
// sets numFrames to 0, and paint then draws nothing.
void VerdelKnob::setFrameSequence (juce::Image frameImage, int frames)
{
    frameSequence = frameImage;
    if (frameImage.isValid() && frames > 0)
    {
        numFrames = frames;
        lastFrame = frames - 1;
        frameHeight = frameImage.getHeight() / frames;
        frameWidth = frameImage.getWidth();
    }
    else
    {
        numFrames = 0;
        lastFrame = 0;
    }

    if (popupStyle == 0)
    {
        addAndMakeVisible (valueLabel);
        valueLabel.toFront (false);
        valueLabel.setFont (valueFont);
        valueLabel.setJustificationType (juce::Justification::centred);
        valueLabel.setText (knobName, juce::dontSendNotification);
        // A double-click opens the label's editor, and losing focus keeps the typed text instead
        // of discarding it.
        valueLabel.setEditable (false, true, false);
        valueLabel.removeListener (this);
        valueLabel.addListener (this);
        // Mouse events on the label are forwarded to the knob's own handlers, so hovering over the
        // label counts too. Removing first keeps a repeated set-up from registering the knob
        // twice.
        valueLabel.removeMouseListener (this);
        valueLabel.addMouseListener (this, true);
    }
    else
    {
        valueLabel.setVisible (false);
    }
    repaint();
}

// Style 0 adds room for the label: a 64-pixel frame at scale 1 with 10 extra pixels gives a height
// of 90, and the label takes rows 70 to 86. The other styles use only the scaled frame, rounded to
// the nearest pixel, so 101 at scale 2 becomes 51.
void VerdelKnob::setBoundsWithValueLabel (int x, int y, int extraWidth, int newLabelX, int newExtraHeight)
{
    const auto s = juce::jmax (1, imageScale);
    if (popupStyle != 0)
    {
        setBounds (x, y, static_cast<int> (std::lround (static_cast<double> (frameWidth) / s)),
                   static_cast<int> (std::lround (static_cast<double> (frameHeight) / s)));
        return;
    }
    labelX = static_cast<float> (newLabelX);
    halfExtraWidth = static_cast<float> (extraWidth) * 0.5f;
    extraHeight = static_cast<float> (newExtraHeight);
    setBounds (x, y, (frameWidth + extraWidth) / s, static_cast<int> ((extraHeight + static_cast<float> (frameHeight)) / static_cast<float> (s) + 16.0f));
    valueLabel.setBounds (static_cast<int> (labelX), (frameHeight + 6) / s, getWidth(), 16);
}

void VerdelKnob::setParameter (juce::AudioProcessorParameter* parameterToUse)
{
    if (parameterToUse == nullptr)
        return;
    parameter = parameterToUse;
    knobName = parameter->getName (50);
    showName();
}

bool VerdelKnob::followParameter()
{
    if (parameter == nullptr || mouseIsDown)
        return false;

    // Compared as the slider would hold it: a float value widened to double
    // rarely equals its interval-snapped double, and an unsnapped comparison
    // would rewrite every knob on every tick.
    const juce::NormalisableRange<double> range (getMinimum(), getMaximum(), getInterval());
    // With an interval of 0.01, a parameter at 0.7f widens to about 0.69999999 and snaps to the
    // same double the Slider holds, so nothing moves.
    const auto target = range.snapToLegalValue (static_cast<double> (parameter->getValue()));
    if (getValue() == target)
        return false;

    setValue (target, juce::dontSendNotification);
    if (!showNameWhenIdle)
        showValue();
    return true;
}

// getFrameForValue divides by rangeSpan, so the range is changed through this method; a bare
// setRange would leave the old span behind.
double VerdelKnob::setRangeAndSpan (double start, double end, double interval)
{
    setRange (start, end, interval);
    rangeSpan = getMaximum() - getMinimum();
    return rangeSpan;
}

float VerdelKnob::getValueForText (const juce::String& text) const
{
    return parameter != nullptr ? parameter->getValueForText (text) : 0.0f;
}

void VerdelKnob::showValue()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

// The knob's own test does not count its child components, so the label is asked separately.
bool VerdelKnob::pointerIsOverKnobOrLabel()
{
    return isMouseOverOrDragging() || valueLabel.isMouseOver (true);
}

void VerdelKnob::showName()
{
    // The name must not replace the value while the user points at the knob, nor overwrite text
    // being typed.
    if (showNameWhenIdle && !pointerIsOverKnobOrLabel() && !valueLabel.isBeingEdited())
        valueLabel.setText (knobName, juce::dontSendNotification);
}

// With the lock enabled, the random lock follows it. With only the random lock enabled,
// randomLocked changes while locked stays as it was and the padlock is hidden.
void VerdelKnob::setLocked (bool shouldBeLocked)
{
    if (lockEnabled)
    {
        locked = shouldBeLocked;
        randomLocked = shouldBeLocked;
        lockMark.setVisible (shouldBeLocked);
        visibilityChanged();
    }
    else
    {
        lockMark.setVisible (false);
    }
    if (randomLockEnabled)
        randomLocked = shouldBeLocked;
}

juce::String VerdelKnob::getTextFromValue (double value)
{
    // The text is limited to 4 characters here; the edit bubble asks for up to 12.
    return parameter != nullptr ? parameter->getText (static_cast<float> (value), 4) : juce::String ("na");
}

// The fraction is cut off, so with 50 frames a value of 0.5 gives 24.5 and frame 24, and the last
// frame appears only at the maximum. A number from frameSource is rounded but not limited here;
// paint rejects one outside the strip.
int VerdelKnob::getFrameForValue() const
{
    if (useFrameSource && frameSource != nullptr)
        return static_cast<int> (std::nearbyint (frameSource->getFrameNumber()));
    if (rangeSpan <= 0.0)
        return 0;
    return static_cast<int> ((getValue() - getMinimum()) / rangeSpan * lastFrame);
}

void VerdelKnob::paint (juce::Graphics& g)
{
    if (!frameSequence.isValid() || numFrames <= 0)
        return;
    const auto frame = getFrameForValue();
    if (frame < 0 || frame >= numFrames)
        return;
    const auto s = juce::jmax (1, imageScale);
    const juce::Rectangle<int> destination (static_cast<int> (halfExtraWidth), 0, frameWidth / s, frameHeight / s);
    if (!g.clipRegionIntersects (destination))
        return;
    // The source row is the frame index times the frame height: frame 24 of 64-pixel frames starts
    // at row 1536.
    g.drawImage (frameSequence, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(), 0, frame * frameHeight,
                 frameWidth, frameHeight);
}

bool VerdelKnob::allEnabled() const
{
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

juce::String VerdelKnob::currentText()
{
    return getTextFromValue (getValue());
}

// Gestures can nest, for example when a key press wraps a Slider action that sends its own drag
// notifications. Only the step from 0 to 1 tells the parameter, and only the matching return to 0
// in endGesture closes it.
void VerdelKnob::beginGesture()
{
    if (gestureDepth++ == 0 && parameter != nullptr)
        parameter->beginChangeGesture();
}

void VerdelKnob::endGesture()
{
    // An end without a matching begin is ignored, so the depth cannot go below zero.
    if (gestureDepth > 0 && --gestureDepth == 0 && parameter != nullptr)
        parameter->endChangeGesture();
}

void VerdelKnob::startedDragging()
{
    beginGesture();
}

void VerdelKnob::stoppedDragging()
{
    endGesture();
}

void VerdelKnob::valueChanged()
{
    // Only user edits open a gesture; the owner's refreshes move the Slider
    // without notification and never write back.
    if (gestureDepth > 0 && parameter != nullptr)
        parameter->setValueNotifyingHost (static_cast<float> (getValue()));
}

void VerdelKnob::resetToDefault (const juce::MouseEvent& e)
{
    // The Slider's double-click action brackets the reset in drag notifications.
    juce::Slider::mouseDoubleClick (e);
}

// The popup is added without being made visible, as its caller shows it or fades it in. Without a
// popupParent it is not attached here.
void VerdelKnob::addPopup (juce::Component& popup)
{
    if (popupsInParent && popupParent != nullptr)
    {
        popupParent->addChildComponent (popup);
        popup.toFront (false);
    }
}

void VerdelKnob::showPopupDisplay()
{
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this, popupAlpha);
        popupDisplay->setAllowedPlacement (popupPlacement);
        addPopup (*popupDisplay);
    }
    popupDisplay->setVisible (true);
    popupDisplay->updatePosition (currentText());
}

void VerdelKnob::refreshValueBubble()
{
    const auto text = currentText();
    if (valueBubble == nullptr)
    {
        valueBubble = std::make_unique<VerdelBubbleKnob> (this, popupAlpha);
        addPopup (*valueBubble);
        valueBubble->setText (text);
        valueBubble->fadeIn();
        return;
    }
    valueBubble->setText (text);
    // A bubble that is still fading in or already fading out has a lower alpha than popupAlpha and
    // is brought back.
    if (popupAlpha > valueBubble->getAlpha())
        valueBubble->fadeIn();
}

void VerdelKnob::startEditBubbleCloseTimer (int ms)
{
    if (editValueEnabled && editBubble != nullptr)
        editBubble->startTimer (ms);
}

// The text comes from the parameter, not from the Slider's snapped value. A bubble that is already
// open is reused, and its text is replaced by the current value.
void VerdelKnob::openEditBubble()
{
    if (parameter == nullptr)
        return;
    const auto text = parameter->getText (parameter->getValue(), 12);
    if (editBubble == nullptr)
    {
        editBubble = std::make_unique<VerdelBubbleEditValueKnob> (this, popupAlpha);
        if (popupParent != nullptr)
        {
            popupParent->addChildComponent (*editBubble);
            editBubble->toFront (false);
        }
        editBubble->setText (text);
        editBubble->fadeIn();
    }
    else
    {
        if (popupAlpha >= editBubble->getAlpha())
            editBubble->fadeIn();
        editBubble->setText (text);
    }
    // Selecting comes after the text is set, so the first typed character replaces the whole
    // value.
    editBubble->editor.selectAll();
    editBubble->editor.grabKeyboardFocus();
}

void VerdelKnob::mouseEnter (const juce::MouseEvent&)
{
    if (popupStyle == 0)
        startTimer (0, 200);
    sendActionMessage (ControlMenus::knobNameAction);
}

void VerdelKnob::mouseExit (const juce::MouseEvent&)
{
    if (popupStyle == 0 && !valueLabel.isBeingEdited())
        startTimer (0, 450);
    if (popupStyle == 1 && popupDisplay != nullptr)
        popupDisplay->startTimer (500);
    if (popupStyle == 2 && valueBubble != nullptr)
        valueBubble->startTimer (500);
}

// The order of the tests sets the priority: Alt resets, then Shift opens the editor, then the
// right button opens the menu. Only a press that passes all three goes to the Slider. For
// left-handed use the buttons are swapped before the tests.
void VerdelKnob::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    sliderOwnsPress = false;
    const auto mods = leftHanded ? swapMouseButtons (e.mods) : e.mods;

    if (mods.isAltDown())
    {
        // On a disabled knob the Alt press is still used up; it does not fall through to a drag.
        if (allEnabled())
            resetToDefault (e);
        return;
    }

    if (editValueEnabled && mods.isShiftDown() && parameter != nullptr)
    {
        openEditBubble();
        return;
    }

    if (mods.isRightButtonDown())
    {
        if (editValueEnabled || lockEnabled || randomLockEnabled || midiLearnEnabled)
        {
            buildContextMenu();
            juce::Component* target = this;
            if (menuTarget != 0 && getParentComponent() != nullptr && getParentComponent()->getParentComponent() != nullptr)
                target = getParentComponent()->getParentComponent();
            // The menu answers later, and forComponent passes a null knob to the callback if this
            // one has been deleted meanwhile.
            contextMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withStandardItemHeight (24),
                                       juce::ModalCallbackFunction::forComponent (menuItemChosenCallback, this));
        }
        return;
    }

    startEditBubbleCloseTimer (150);
    if (popupStyle == 1 && popupDisplay == nullptr)
        showPopupDisplay();
    if (popupStyle == 2)
    {
        // This restarts the edit bubble's timer, so style 2 closes it after 250 ms instead of the
        // 150 ms set above.
        startEditBubbleCloseTimer (250);
        refreshValueBubble();
    }
    sliderOwnsPress = true;
    juce::Slider::mouseDown (e);
}

void VerdelKnob::mouseDrag (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    // A press the Slider did not take (reset, edit, menu) must not turn
    // into a drag that writes without a gesture.
    if (!sliderOwnsPress)
        return;

    // The Slider moves first, so the label and popups updated below show the new value.
    if (allEnabled())
        juce::Slider::mouseDrag (e);

    if (popupStyle == 0)
        showValue();
    else if (popupStyle == 1)
    {
        const auto existed = popupDisplay != nullptr;
        showPopupDisplay();
        if (existed)
            popupDisplay->repaint();
    }
    else if (popupStyle == 2 && !e.mods.isShiftDown())
    {
        startEditBubbleCloseTimer (150);
        refreshValueBubble();
    }

    if (editValueEnabled && editBubble != nullptr)
        editBubble->fadeOut();
}

void VerdelKnob::mouseUp (const juce::MouseEvent& e)
{
    mouseIsDown = false;
    if (popupStyle == 1 && popupDisplay != nullptr)
        popupDisplay->startTimer (500);
    if (popupStyle == 2 && valueBubble != nullptr)
        valueBubble->startTimer (500);
    // The Slider's release ends the drag and, through stoppedDragging, the gesture opened at the
    // press.
    if (sliderOwnsPress)
        juce::Slider::mouseUp (e);
    sliderOwnsPress = false;
}

void VerdelKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on the label arrive here as well; they open its editor and must not reset the
    // value.
    if (e.eventComponent == this && allEnabled())
        juce::Slider::mouseDoubleClick (e);

    if (popupStyle == 2 && valueBubble != nullptr)
    {
        valueBubble->setText (currentText());
        if (popupAlpha > valueBubble->getAlpha())
            valueBubble->fadeIn();
        valueBubble->startTimer (600);
    }
}

void VerdelKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (popupStyle == 0)
        showValue();

    // A discrete parameter moves one whole step per wheel event and wraps at the ends. Five steps
    // are 0.25 apart: from 0.2 upwards, 0.45 / 0.25 = 1.8 rounds to 2 and asks for 0.5, while
    // going up from 1.0 gives 1.25 and wraps to the minimum.
    if (parameter != nullptr && parameter->isDiscrete() && parameter->getNumSteps() > 1)
    {
        const auto step = 1.0 / (parameter->getNumSteps() - 1);
        auto delta = wheel.deltaY > 0.0f ? step : -step;
        if (wheel.isReversed)
            delta = -delta;
        auto newValue = std::round ((getValue() + delta) / step) * step;
        if (newValue > getMaximum())
            newValue = getMinimum();
        else if (newValue < getMinimum())
            newValue = getMaximum();
        // The value has to change inside the gesture, because valueChanged writes nothing outside
        // one.
        beginGesture();
        setValue (newValue, juce::sendNotificationSync);
        endGesture();
        if (!showNameWhenIdle)
            showValue();
    }
    else if (allEnabled())
    {
        juce::Slider::mouseWheelMove (e, wheel);
    }
    else
    {
        // The base component hands the wheel on to the parent, so a scrolling container can still
        // use it.
        juce::Component::mouseWheelMove (e, wheel);
    }

    if (popupStyle == 1)
    {
        if (popupDisplay == nullptr)
            showPopupDisplay();
        else
        {
            popupDisplay->setVisible (true);
            popupDisplay->updatePosition (currentText());
            popupDisplay->startTimer (500);
        }
    }
    else if (popupStyle == 2)
    {
        startEditBubbleCloseTimer (150);
        if (valueBubble == nullptr)
            refreshValueBubble();
        else
        {
            valueBubble->setText (currentText());
            if (popupAlpha > valueBubble->getAlpha())
                valueBubble->fadeIn();
            valueBubble->startTimer (600);
        }
    }
}

bool VerdelKnob::keyPressed (const juce::KeyPress& key)
{
    // Only the arrow keys move the value; other keys open no gesture.
    const auto isStep = !key.getModifiers().isAnyModifierKeyDown() && (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey);
    if (!isStep)
        return juce::Slider::keyPressed (key);
    beginGesture();
    const auto used = juce::Slider::keyPressed (key);
    endGesture();
    return used;
}

void VerdelKnob::visibilityChanged()
{
    // The padlock needs both conditions, so hiding the knob hides it and showing the knob again
    // brings it back only if locked.
    lockMark.setVisible (isVisible() && locked);
}

void VerdelKnob::lookAndFeelChanged()
{
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

void VerdelKnob::labelTextChanged (juce::Label* label)
{
    beginGesture();
    // The parameter turns the typed text into a value; without a parameter the result is 0. The
    // text shown afterwards is formatted again from the value the Slider accepted.
    setValue (getValueForText (label->getText()), juce::sendNotificationSync);
    endGesture();
    if (!showNameWhenIdle)
        showValue();
}

void VerdelKnob::editorShown (juce::Label*, juce::TextEditor&)
{
    const auto s = juce::jmax (1, imageScale);
    // The label is shifted so that an edit field of labelEditWidth would be centred: a knob 100
    // wide and a field of 70 give 50 - 35 = 15, plus labelX.
    valueLabel.setBounds (static_cast<int> ((static_cast<float> (getWidth()) / 2.0f - static_cast<float> (labelEditWidth) / 2.0f) + labelX),
                          (frameHeight + 6) / s, getWidth(), 16);
}

void VerdelKnob::editorHidden (juce::Label*, juce::TextEditor&)
{
    const auto s = juce::jmax (1, imageScale);
    valueLabel.setBounds (static_cast<int> (labelX), (frameHeight + 6) / s, getWidth(), 16);
    // mouseExit starts no timer during editing, so this short one brings the label back to its
    // idle text.
    startTimer (0, 50);
}

// Hovering keeps the timer running, so the label is refreshed on each tick until the pointer
// leaves. Then the name returns if it is shown when idle, and the timer stops. During editing it
// stops at once and leaves the text alone; editorHidden starts it again.
void VerdelKnob::timerCallback (int timerID)
{
    if (timerID != 0)
        return;
    if (valueLabel.isBeingEdited())
    {
        stopTimer (0);
        return;
    }
    if (pointerIsOverKnobOrLabel())
    {
        showValue();
        return;
    }
    if (showNameWhenIdle)
        valueLabel.setText (knobName, juce::dontSendNotification);
    stopTimer (0);
}
} // namespace verdel
