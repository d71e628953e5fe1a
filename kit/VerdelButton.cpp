/*
 * Turns presses, wheel steps and menu choices into a toggle state, and from there into parameter
 * writes and action messages. A press first reads the live modifiers: a popup click builds the
 * menu, whose answer arrives later in menuItemChosen, while a normal press goes through the base
 * button to clicked, which writes the new state. Changes that come from the parameter set the
 * toggle state silently, so they are not written back. setImageScale works from the image size
 * stored by setButtonImages and also places the padlock, so the images have to be set first.
 */
#include "kit/VerdelButton.h"

#include "kit/ControlMenus.h"
#include "kit/MouseButtons.h"

#include <BinaryData.h>

namespace verdel
{
namespace
{
bool isPopupClick (juce::ModifierKeys mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}
} // namespace

VerdelButton::VerdelButton()
    : juce::ImageButton (juce::String()), lockMark (juce::String()), lockMarkImage (juce::ImageCache::getFromMemory (BinaryData::lock_png, BinaryData::lock_pngSize))
{
    lockMark.setImagePlacement (juce::RectanglePlacement::centred);
    contextMenu.setLookAndFeel (&getLookAndFeel());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

VerdelButton::~VerdelButton()
{
    stopTimer();
    contextMenu.setLookAndFeel (nullptr);
    // setImageScale may have put the padlock in the button's parent instead of the button, so it
    // is detached from whichever component holds it.
    if (auto* holder = lockMark.getParentComponent())
        holder->removeChildComponent (&lockMark);
}

void VerdelButton::attachToParameter (juce::AudioProcessorParameter* parameterToUse, juce::Image normal, juce::Image down, int x, int y)
{
    setBounds (x, y, 50, 50);
    setButtonImages (normal, down, 1.0f);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    if (parameterToUse != nullptr)
    {
        hasParameter = true;
        parameter = parameterToUse;
        setToggleState (parameter->getValue() >= 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (50));
    }
    else
    {
        parameter = nullptr;
    }
    setImageScale (imageScale);
    // The constructor ran before the button could have a parent, so the look-and-feel found
    // through the parents may be a different one by now.
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

void VerdelButton::setUpWithoutParameter (juce::Image normal, juce::Image down, int x, int y, juce::Button::Listener* listener)
{
    setBounds (x, y, 50, 50);
    setButtonImages (normal, down, 1.0f);
    if (listener != nullptr)
    {
        // Removing before adding keeps the listener registered once, however often this set-up
        // runs.
        removeListener (listener);
        addListener (listener);
    }
    setTriggeredOnMouseDown (true);
}

void VerdelButton::setButtonImages (juce::Image normal, juce::Image down, float opacity)
{
    // A valid normal image resizes the button to its own pixel size at once; the scale plays no
    // part until setImageScale runs.
    setImages (normal.isValid(), true, true, normal, opacity, {}, {}, opacity, {}, down, opacity, {}, 0.0f);
    imageOpacity = opacity;
    imageWidth = normal.isValid() ? normal.getWidth() : 0;
    imageHeight = normal.isValid() ? normal.getHeight() : 0;
}

// A scale outside 1 to 3 falls back to 1, which also rules out a division by zero. The division
// drops fractions: a 75-pixel image at scale 2 gives a 37-pixel button.
void VerdelButton::setImageScale (int scale)
{
    imageScale = scale >= 1 && scale <= 3 ? scale : 1;
    setBounds (getX(), getY(), imageWidth / imageScale, imageHeight / imageScale);
    // With a parent, the padlock becomes the button's sibling and is placed in the parent's
    // coordinates. It does not follow a later move of the button by itself; this method has to run
    // again.
    if (auto* parent = getParentComponent())
    {
        parent->addChildComponent (lockMark);
        lockMark.setBounds (getX() + 2, getY() + 2, 13, 13);
    }
    else
    {
        addChildComponent (lockMark);
        lockMark.setBounds (2, 2, 13, 13);
    }
    lockMark.setImage (lockMarkImage);
    // The padlock covers a corner of the button, so it lets clicks through to what lies beneath
    // it.
    lockMark.setInterceptsMouseClicks (false, false);
}

void VerdelButton::setLocked (bool shouldBeLocked)
{
    locked = hasParameter ? shouldBeLocked : true;
    if (!hasParameter)
        return;
    lockMark.setVisible (shouldBeLocked);
    lockMark.toFront (false);
    // This has the last word on the padlock: locking a hidden button must not leave a padlock
    // showing in the parent.
    visibilityChanged();
}

void VerdelButton::parameterValueChanged()
{
    if (parameter != nullptr)
        setToggleState (parameter->getValue() >= 0.5f, juce::dontSendNotification);
}

void VerdelButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
    {
        removeListener (buttonListener);
        addListener (buttonListener);
    }
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void VerdelButton::visibilityChanged()
{
    lockMark.setVisible (isVisible() && locked);
}

void VerdelButton::lookAndFeelChanged()
{
    // A popup menu is not a component and inherits no look-and-feel, so it is handed each new one
    // here.
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

bool VerdelButton::keyPressed (const juce::KeyPress&)
{
    // The base button would click on Return; refusing the key leaves it to the parent component.
    return false;
}

juce::Image VerdelButton::currentImage() const
{
    return getToggleState() ? getDownImage() : getNormalImage();
}

void VerdelButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto image = currentImage();
    if (!image.isValid())
        return;
    // A disabled button is drawn at half its opacity, so 1.0 becomes 0.5.
    g.setOpacity (isEnabled() ? imageOpacity : imageOpacity * 0.5f);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

bool VerdelButton::hitTest (int, int)
{
    // The whole rectangle takes clicks, transparent pixels included.
    return true;
}

void VerdelButton::writeParameter (float value)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

// The base button has already flipped the toggle state when this runs, so the state read here is
// the new one. Momentary buttons are left out because mouseDown and releaseMomentary write their
// values.
void VerdelButton::clicked()
{
    // A switch's press or wheel step is a user edit of its parameter.
    if (parameter != nullptr && getClickingTogglesState() && !momentary)
        writeParameter (getToggleState() ? 1.0f : 0.0f);
}

void VerdelButton::mouseDown (const juce::MouseEvent& e)
{
    auto mods = readModifiers();
    if (leftHandedMouse)
        mods = swapMouseButtons (mods);

    if (!isPopupClick (mods))
    {
        // The down image is switched on silently before the base class handles the press, so it is
        // already showing when listeners are called.
        if (!getClickingTogglesState())
            setToggleState (true, juce::dontSendNotification);
        if (momentary)
        {
            setToggleState (true, juce::dontSendNotification);
            writeParameter (1.0f);
        }
        juce::ImageButton::mouseDown (e);
        return;
    }

    if (!hasParameter && !learnMenuEnabled)
        return;

    buildContextMenu();
    juce::Component* target = this;
    if (menuOnGrandparent != 0 && getParentComponent() != nullptr && getParentComponent()->getParentComponent() != nullptr)
        target = getParentComponent()->getParentComponent();
    // withTargetComponent also sets the target area to the component's bounds, so the empty
    // rectangle at the pointer has to come after it for the menu to open at the mouse.
    const auto mouse = juce::Desktop::getMousePosition();
    // The menu answers after this method has returned, and the button may be deleted by then. A
    // result of 0 means the menu was dismissed.
    juce::WeakReference<VerdelButton> self (this);
    contextMenu.showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (target)
                                   .withTargetScreenArea (juce::Rectangle<int> (mouse.x, mouse.y, 0, 0))
                                   .withStandardItemHeight (24),
                               [self] (int result)
                               {
                                   if (result != 0 && self != nullptr)
                                       self->menuItemChosen (result);
                               });
}

void VerdelButton::mouseUp (const juce::MouseEvent& e)
{
    const auto mods = readModifiers();
    if (!isPopupClick (mods))
    {
        if (!getClickingTogglesState())
            startTimer (80);
        // For a momentary button that does not latch, the image goes back about 80 ms after
        // release and the parameter returns to 0 at about 100 ms.
        if (momentary)
        {
            juce::WeakReference<VerdelButton> self (this);
            juce::Timer::callAfterDelay (100,
                                         [self]
                                         {
                                             if (self != nullptr)
                                                 self->releaseMomentary();
                                         });
        }
    }
    juce::ImageButton::mouseUp (e);
}

void VerdelButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto dy = static_cast<double> (wheel.deltaY);
    const auto dx = static_cast<double> (wheel.deltaX);
    // Movements within 0.01 are ignored. Up or left switches on, down or right switches off, and
    // turning further the same way does nothing, because an unchanged toggle state sends no click.
    if (dy > 0.01 || dx < -0.01)
        setToggleState (true, juce::sendNotification);
    else if (dy < -0.01 || dx > 0.01)
        setToggleState (false, juce::sendNotification);
}

void VerdelButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    stopTimer();
}

void VerdelButton::releaseMomentary()
{
    setToggleState (false, juce::sendNotification);
    writeParameter (0.0f);
}

// The menu object is reused, so it is emptied first. Lock items sit at the top level when learning
// is off and move into a submenu when it is on.
void VerdelButton::buildContextMenu()
{
    contextMenu.clear();
    const auto iconColour = findColour (juce::Label::textColourId);
    if (!learnMenuEnabled)
    {
        if (hasParameter)
            ControlMenus::addLockItems (contextMenu, locked, iconColour);
        return;
    }
    if (hasParameter)
    {
        juce::PopupMenu lockMenu;
        ControlMenus::addLockItems (lockMenu, locked, iconColour);
        contextMenu.addSubMenu (TRANS ("Parameter Lock"), lockMenu, true);
        contextMenu.addSeparator();
    }
    juce::PopupMenu learnMenu;
    ControlMenus::addLearnItems (learnMenu, learnState, learnedController);
    contextMenu.addSubMenu (TRANS ("MIDI Learn"), learnMenu, true);
    contextMenu.addSeparator();
}

void VerdelButton::menuItemChosen (int result)
{
    switch (result)
    {
        case ControlMenus::lockId:
            setLocked (true);
            break;
        case ControlMenus::unlockId:
            setLocked (false);
            break;
        case ControlMenus::learnId:
            learnState = 1;
            break;
        case ControlMenus::stopLearningId:
        case ControlMenus::removeLearnedId:
            learnState = 0;
            break;
        default:
            break;
    }
    // The button's own state is updated before the action goes out, so a listener that reads it
    // finds the new lock or learn state.
    if (const auto* action = ControlMenus::actionForResult (result))
        sendActionMessage (action);
}
} // namespace verdel
