/*
 * Implements what the module panels share: their knobs, power switch, labels, saved locks and
 * disabled overlay. buildWith is the way in: it picks controls from the panel's slots and attaches
 * them to parameters, then setUpControls fixes their final bounds and locks, and the labels are
 * placed from those bounds and styled last. Afterwards a timer carries parameter changes to the
 * controls, while the listener callbacks carry control changes to the parameters. The knobs and
 * switches lists decide which controls take part in both.
 */
#include "editor/Module.h"

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/SharedData.h"

namespace
{
constexpr juce::uint32 labelColour = 0xffc1c1c1;
constexpr int switchX = 43;
constexpr int switchY = 340;
constexpr int lockMarkSize = 13;

// The spread knob's three stops, each at the label the knob points to.
struct SpreadStop
{
    const char* text;
    // Handed to the click callback when the label is pressed.
    float value;
    int dx, dy; // the label's offset from the knob's left and bottom edges
    // Measures dx from the knob's right edge instead of its left.
    bool fromRight;
};

constexpr SpreadStop spreadStops[]{{"mono", 1.0f, -19, -17, false}, {"stereo", 0.5f, 12, -6, false}, {"wide", 0.0f, -21, -17, true}};

// The list owns the label, so the returned pointer is good only until the list is cleared. The
// label is not on the panel yet; styleLabels adds it.
VerdelLabel* addLabel (juce::OwnedArray<VerdelLabel>& list, const juce::String& text, juce::Rectangle<int> bounds)
{
    auto* label = list.add (new VerdelLabel (juce::String(), text));
    label->setBounds (bounds);
    return label;
}
} // namespace

Module::ModuleDisabled::ModuleDisabled() = default;
Module::ModuleDisabled::~ModuleDisabled() = default;

void Module::ModuleDisabled::paint (juce::Graphics& g)
{
    // The colour's alpha is 0x52, 82 of 255 or about a third, so the controls stay visible beneath
    // the tint.
    g.fillAll (juce::Colour (0x524e4f52));
}

void Module::ModuleDisabled::resized()
{
    repaint();
}

Module::Module (HalcyraProcessor& processorToUse, HalcyraPluginWindow& windowToUse)
    : processor (processorToUse),
      window (windowToUse)
{
    background.setImagePlacement (juce::RectanglePlacement::centred);

    // Makes one knob per entry, in the table's order, so a slot number finds both the knob and its
    // parameter. buildWith shows only the slots its places name.
    for (auto index : knobSlotParameters)
        knobSlots.add (new verdel::VerdelKnob (processor.parameters[static_cast<size_t> (index)]->getName (50)));

    disabledOverlay.setBufferedToImage (true);
    // A tick while the knobs and switches lists are still empty does nothing, so the timer may
    // start before the panel is built.
    startTimer (refreshIntervalMs);
}

Module::~Module()
{
    // Stopped while the controls still exist, since a tick walks both lists.
    stopTimer();
}

void Module::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffcbced4));
}

void Module::sliderValueChanged (juce::Slider* slider)
{
    // Sliders that are not knobs, are not on this panel's list or have no parameter are ignored.
    auto* knob = dynamic_cast<verdel::VerdelKnob*> (slider);
    if (knob == nullptr || !knobs.contains (knob) || knob->parameter == nullptr)
        return;

    // A user edit reaches here after the knob has written it inside its own
    // gesture; only a value set from outside (the randomizer) is still owed.
    const auto value = static_cast<float> (knob->getValue());
    if (knob->parameter->getValue() != value)
        knob->parameter->setValueNotifyingHost (value);
}

// The knob brackets every drag-start and drag-end notification in a change
// gesture of its own; a second bracket here would nest gestures at the host.
void Module::sliderDragStarted (juce::Slider*) {}
void Module::sliderDragEnded (juce::Slider*) {}

void Module::buttonClicked (juce::Button* button)
{
    auto* powerSwitch = dynamic_cast<verdel::VerdelButton*> (button);
    if (powerSwitch == nullptr || !switches.contains (powerSwitch) || powerSwitch->parameter == nullptr)
        return;

    // Without a gesture; the switch itself may already have written the
    // same value inside one, and the host needs it only once.
    const auto value = powerSwitch->getToggleState() ? 1.0f : 0.0f;
    if (powerSwitch->parameter->getValue() != value)
        powerSwitch->parameter->setValueNotifyingHost (value);
}

void Module::actionListenerCallback (const juce::String& message)
{
    // Passes a knob's message on unchanged to the panel's own listeners. JUCE delivers it through
    // the message queue, so they hear it after this call has returned.
    sendActionMessage (message);
}

void Module::timerCallback()
{
    // Polling on the message thread brings in changes made elsewhere, such as host automation.
    for (auto* knob : knobs)
        knob->followParameter();

    // The switch's own rule, which counts a module on as the audio path does.
    for (auto* powerSwitch : switches)
        powerSwitch->parameterValueChanged();
}

// Needs the knobs and switches already attached and placed. It can run again on the same controls:
// JUCE's listener lists ignore a listener they already hold.
void Module::setUpControls()
{
    for (auto* knob : knobs)
    {
        knob->popupStyle = 2;
        knob->valueLabel.setVisible (false);
        knob->popupParent = this;
        knob->popupsInParent = true;
        knob->popupDistance = 10;
        knob->popupArrowLength = -1;
        knob->popupPlacement = 2;
        knob->popupAlpha = 0.95f;
        knob->imageScale = 2;
        knob->bubbleOffsetX = 1.0f;
        knob->bubbleOffsetY = 2.0f;
        knob->editBubbleWidth = 66;
        knob->addListener (this);
        knob->addActionListener (this);

        // Feeds the knob's own position back in, so attachToParameter must have placed it before.
        knob->setBoundsWithValueLabel (knob->getX(), knob->getY(), static_cast<int> (knob->halfExtraWidth), static_cast<int> (knob->labelX),
                                       static_cast<int> (knob->extraHeight));

        auto& mark = knob->lockMark;
        // The mark is normally the knob's sibling on the panel and so is placed in panel
        // coordinates: a knob at 20, 100 gets its mark at 22, 102. Only a knob without a parent
        // carries the mark itself, at 2, 2.
        if (auto* parent = knob->getParentComponent())
        {
            parent->addChildComponent (mark);
            mark.setBounds (knob->getX() + 2, knob->getY() + 2, lockMarkSize, lockMarkSize);
        }
        else
        {
            knob->addChildComponent (mark);
            mark.setBounds (2, 2, lockMarkSize, lockMarkSize);
        }
        mark.setImage (knob->lockMarkImage);
        mark.setInterceptsMouseClicks (false, false);
        mark.setAlwaysOnTop (true);
    }

    for (auto* powerSwitch : switches)
    {
        powerSwitch->addListeners (this, this);
        powerSwitch->setImageScale (2);
    }

    // Saved locks are matched by parameter name, cut to 50 characters. Renaming a parameter
    // therefore loses its stored locks.
    const auto nameOf = [] (juce::AudioProcessorParameter* parameter)
    { return parameter->getName (50); };

    const auto parameterLocks = processor.session.parameterLocks();
    const auto randomLocks = processor.session.randomLocks();

    for (auto* knob : knobs)
        if (knob->parameter != nullptr && parameterLocks.contains (nameOf (knob->parameter)))
            knob->setLocked (true);

    for (auto* powerSwitch : switches)
        if (powerSwitch->parameter != nullptr && parameterLocks.contains (nameOf (powerSwitch->parameter)))
            powerSwitch->setLocked (true);

    // A knob keeps its random lock in a flag apart from the parameter lock, so it can have either
    // one alone. Knobs with randomLockEnabled off ignore the stored list.
    for (auto* knob : knobs)
        if (knob->parameter != nullptr && knob->randomLockEnabled && randomLocks.contains (nameOf (knob->parameter)))
            knob->randomLocked = true;

    // A switch has one lock for both lists.
    for (auto* powerSwitch : switches)
        if (powerSwitch->parameter != nullptr && randomLocks.contains (nameOf (powerSwitch->parameter)))
            powerSwitch->setLocked (true);
}

void Module::styleLabels()
{
    struct Tier
    {
        // Refers to the panel's own list, so styling changes the real labels.
        juce::OwnedArray<VerdelLabel>& labels;
        juce::Font font;
    };

    const Tier tiers[]{{titleLabels, juce::Font (18.0f, juce::Font::bold)},
                       {captionLabels, juce::Font (14.0f, juce::Font::plain)},
                       {switchLabels, juce::Font (11.0f, juce::Font::plain)},
                       {scaleLabels, juce::Font (10.0f, juce::Font::plain)}};

    for (const auto& tier : tiers)
    {
        for (auto* label : tier.labels)
        {
            addAndMakeVisible (label);
            if (label->getJustificationType() != juce::Justification::centred)
            {
                label->setJustificationType (juce::Justification::centred);
                label->repaint();
            }
            label->setFont (tier.font);
            label->setColour (juce::Label::textColourId, juce::Colour (labelColour));
            // Only the links keep their clicks; a press on any other label
            // reaches the panel and can start a drag.
            const auto isLink = static_cast<bool> (label->onClick);
            label->setInterceptsMouseClicks (isLink, isLink);
        }
    }

    // Added without being made visible, and left as it is on a rebuild, so its shown or hidden
    // state survives.
    if (disabledOverlay.getParentComponent() != this)
        addChildComponent (disabledOverlay);
    // The labels are new after a rebuild and were added above the overlay, so it has to come
    // forward again. The lock marks are always on top and stay above it. The false leaves the
    // keyboard focus alone.
    disabledOverlay.toFront (false);
    disabledOverlay.setBounds (getLocalBounds());
    // The overlay only tints: presses go through it, so the power switch of a disabled module can
    // still be used.
    disabledOverlay.setInterceptsMouseClicks (false, false);
}

// Builds the panel, or rebuilds it after a graphics refresh, from a list of knob places. The panel
// needs its size beforehand, as the background, the title and the overlay are laid out from it. An
// empty onSpreadLabelClick leaves the spread labels as plain text.
void Module::buildWith (int moduleCode, const char* title, std::initializer_list<KnobPlace> places, std::function<void (float)> onSpreadLabelClick)
{
    addAndMakeVisible (background);
    if (processor.sharedData != nullptr)
        background.setImage (processor.sharedData->panelBackground);
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);

    // Empties the lists but keeps the controls: the same knobs and switch are taken from their
    // slots again below.
    knobs.clear();
    switches.clear();
    for (const auto& place : places)
    {
        auto* knob = knobSlots[place.slot];
        knobs.add (knob);
        addAndMakeVisible (knob);
        auto* parameter = processor.parameters[static_cast<size_t> (knobSlotParameters[static_cast<size_t> (place.slot)])];
        knob->attachToParameter (parameter, place.frames, place.numFrames, place.x, place.y);
        // A place without leftText marks the spread knob, which gets the range 0 to 1 around 0.5
        // here and three stop labels below.
        if (place.leftText == nullptr)
            knob->setRangeAndSpan (0.0, 1.0, 0.5);
    }

    // The module code indexes both switchSlots and switchParameters, so the two must keep the same
    // order.
    auto& powerSwitch = switchSlots[static_cast<size_t> (moduleCode)];
    switches.add (&powerSwitch);
    addAndMakeVisible (powerSwitch);
    juce::Image switchOff, switchOn;
    if (processor.sharedData != nullptr)
    {
        switchOff = processor.sharedData->switchOff;
        switchOn = processor.sharedData->switchOn;
    }
    powerSwitch.attachToParameter (processor.parameters[static_cast<size_t> (switchParameters[static_cast<size_t> (moduleCode)])], switchOff, switchOn, switchX, switchY);

    // Runs before the labels are made, because it sets the final knob bounds they are measured
    // from.
    setUpControls();

    // Clearing the lists deletes the old labels, which also takes them off the panel; otherwise a
    // rebuild would draw each text twice.
    titleLabels.clear();
    captionLabels.clear();
    switchLabels.clear();
    scaleLabels.clear();

    addLabel (titleLabels, title, {0, getHeight() - 35, getWidth(), 22});
    for (size_t i = 0; i < places.size(); ++i)
    {
        const auto& place = places.begin()[i];
        // The knobs were added in the order of the places, so the same index gives a place and its
        // knob.
        const auto knob = knobs[static_cast<int> (i)]->getBounds();
        addLabel (captionLabels, place.caption, {knob.getX() - 10, knob.getY() - 20, knob.getWidth() + 20, 22});
        if (place.leftText != nullptr)
        {
            // Read as UTF-8, since a JUCE string made from plain char text expects ASCII. A place
            // with a leftText needs a rightText too.
            addLabel (scaleLabels, juce::CharPointer_UTF8 (place.leftText), {knob.getX() - 12, knob.getBottom() - 9, 40, 20});
            addLabel (scaleLabels, juce::CharPointer_UTF8 (place.rightText), {knob.getRight() - 25, knob.getBottom() - 9, 40, 20});
            continue;
        }
        for (const auto& stop : spreadStops)
        {
            // For a knob from x 35 to 85 with its bottom at 110, "stereo" lands at 35 + 12 = 47,
            // 104 and "wide" at 85 - 21 = 64, 93.
            const auto x = (stop.fromRight ? knob.getRight() : knob.getX()) + stop.dx;
            auto* label = addLabel (scaleLabels, stop.text, {x, knob.getBottom() + stop.dy, 40, 20});
            // Has to be set before styleLabels, which lets only labels with an onClick take the
            // mouse. The callback and the value are copied into the label, so they outlast this
            // call.
            if (onSpreadLabelClick)
                label->onClick = [onSpreadLabelClick, value = stop.value] (const juce::MouseEvent&)
                { onSpreadLabelClick (value); };
        }
    }

    const auto switchBounds = powerSwitch.getBounds();
    // Both texts are as wide as the switch and sit beside it: with the switch at x 43 they start
    // at 13 and 71.
    addLabel (switchLabels, "OFF", {switchBounds.getX() - 30, switchBounds.getY() - 3, switchBounds.getWidth(), 20});
    addLabel (switchLabels, "ON", {switchBounds.getX() + 28, switchBounds.getY() - 3, switchBounds.getWidth(), 20});

    styleLabels();
}
