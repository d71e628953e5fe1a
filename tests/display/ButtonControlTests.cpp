/*
 * Drives verdel::VerdelButton through its mouse, wheel, timer and menu handlers, called directly
 * with made-up events on a display window. A button is either attached to a parameter or set up
 * without one. For attached buttons a HostLog records what reaches the host: one flip leaves
 * "BVE", an ignored event leaves an empty string. Modifier keys come from a replaceable function,
 * so a test can change them between press and release.
 */
#include "core/HalcyraProcessor.h"
#include "core/ParameterTable.h"
#include "kit/VerdelButton.h"
#include "tests/support/DisplayWindow.h"

#include <gtest/gtest.h>

namespace
{
using controltest::ActionLog;
using controltest::closeMenus;
using controltest::HostLog;
using controltest::mouseAt;
using controltest::pumpMessages;
using controltest::walk;
using controltest::Window;
using Mods = juce::ModifierKeys;

const Mods left (Mods::leftButtonModifier);
const Mods right (Mods::rightButtonModifier);

// One kind of press and whether it should turn a switch on that starts off. With leftHanded set
// the mouse buttons swap roles, so a right press flips and a left one does not.
struct ButtonCase
{
    const char* name;
    Mods pressMods;
    bool leftHanded;
    bool expectOn;
};

class SwitchPress : public testing::TestWithParam<ButtonCase>
{
};

// A press with Ctrl held counts as a popup click even on the left button, so it must leave both
// the parameter and the host log untouched.
TEST_P (SwitchPress, FlipsOnlyOnALeftClick)
{
    const auto& row = GetParam();
    Window window;
    controltest::TestProcessor processor;
    auto& parameter = processor.add (0.0f, 0.0f, 2);
    verdel::VerdelButton button;
    window.component.addAndMakeVisible (button);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    button.attachToParameter (&parameter, image, image, 10, 10);
    button.leftHandedMouse = row.leftHanded;
    HostLog host (parameter);

    // Captured by reference below, so clearing it before mouseUp makes the button see the keys as
    // released.
    auto live = row.pressMods;
    button.readModifiers = [&live]
    { return live; };
    button.mouseDown (mouseAt (button, {5.0f, 5.0f}, row.pressMods, {5.0f, 5.0f}));
    live = {};
    button.mouseUp (mouseAt (button, {5.0f, 5.0f}, {}, {5.0f, 5.0f}));
    // The rows that do not flip are popup clicks, so an open menu must not linger into the next
    // row.
    closeMenus();

    EXPECT_EQ (button.getToggleState(), row.expectOn);
    EXPECT_EQ (host.events, row.expectOn ? "BVE" : "");
    EXPECT_FLOAT_EQ (parameter.getValue(), row.expectOn ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Rows, SwitchPress,
                          testing::Values (ButtonCase{"Left", left, false, true}, ButtonCase{"Right", right, false, false},
                                           ButtonCase{"CtrlLeft", left.withFlags (Mods::ctrlModifier), false, false},
                                           ButtonCase{"LeftHandedRight", right, true, true}, ButtonCase{"LeftHandedLeft", left, true, false}),
                          [] (const testing::TestParamInfo<ButtonCase>& rowInfo)
                          { return std::string (rowInfo.param.name); });

// A movement of 0.5 flips the switch while 0.01 in either direction is too small. Sideways
// movement counts with the opposite sign: -0.5 in x turns it on just as +0.5 in y does. A new
// button per row means that each starts off.
TEST (SwitchWheel, ThresholdsAndDirections)
{
    struct Row
    {
        float dx, dy;
        bool expectOn;
        const char* events;
    };
    for (const auto row : {Row{0.0f, 0.5f, true, "BVE"}, Row{0.0f, 0.01f, false, ""}, Row{-0.5f, 0.0f, true, "BVE"},
                           Row{0.0f, -0.01f, false, ""}})
    {
        Window window;
        controltest::TestProcessor processor;
        auto& parameter = processor.add (0.0f, 0.0f, 2);
        verdel::VerdelButton button;
        window.component.addAndMakeVisible (button);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        button.attachToParameter (&parameter, image, image, 10, 10);
        HostLog host (parameter);
        juce::MouseWheelDetails details{};
        details.deltaX = row.dx;
        details.deltaY = row.dy;
        button.mouseWheelMove (mouseAt (button, {}, {}, {}), details);
        EXPECT_EQ (button.getToggleState(), row.expectOn) << row.dx << "," << row.dy;
        EXPECT_EQ (host.events, row.events) << row.dx << "," << row.dy;
    }
}

// Without a parameter the button acts as a command: the click fires on the press, and the toggle
// state just selects the picture shown.
TEST (CommandButton, ShowsDownFor80MsAfterReleaseAndIgnoresPopupClicks)
{
    Window window;
    verdel::VerdelButton button;
    window.component.addAndMakeVisible (button);
    juce::Image normal (juce::Image::ARGB, 40, 40, true), down (juce::Image::ARGB, 40, 40, true);
    button.setUpWithoutParameter (normal, down, 10, 10, nullptr);
    button.setImageScale (1);
    int clicks = 0;
    button.onClick = [&clicks]
    { ++clicks; };

    Mods live = left;
    button.readModifiers = [&live]
    { return live; };
    button.mouseDown (mouseAt (button, {5.0f, 5.0f}, left, {5.0f, 5.0f}));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1) << "fires on the press";
    EXPECT_TRUE (button.currentImage() == down);
    live = {};
    button.mouseUp (mouseAt (button, {5.0f, 5.0f}, {}, {5.0f, 5.0f}));
    EXPECT_TRUE (button.isTimerRunning());
    EXPECT_EQ (button.getTimerInterval(), 80);
    // Called by hand, so the test need not wait out the 80 ms.
    button.timerCallback();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_TRUE (button.currentImage() == normal);

    for (const auto mods : {right, left.withFlags (Mods::ctrlModifier)})
    {
        live = mods;
        button.mouseDown (mouseAt (button, {5.0f, 5.0f}, mods, {5.0f, 5.0f}));
        button.mouseUp (mouseAt (button, {5.0f, 5.0f}, mods, {5.0f, 5.0f}));
        EXPECT_FALSE (button.getToggleState());
        // With no parameter there is nothing to lock, so a popup click opens no menu. The click
        // count stays at 1 as well.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    EXPECT_EQ (clicks, 1);
}

// Follows the menu through locking and unlocking. The first entry changes from id 1 to id 2 with
// the lock state, so the menu has to be rebuilt after a change before its text is compared.
TEST (ButtonMenu, FlatLockMenuAndResults)
{
    Window window;
    controltest::TestProcessor processor;
    auto& parameter = processor.add (0.5f, 0.0f, 2);
    verdel::VerdelButton button;
    window.component.addAndMakeVisible (button);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    button.attachToParameter (&parameter, image, image, 10, 10);
    EXPECT_TRUE (button.getToggleState()) << "on at 0.5, as the audio path counts it";
    // Just below the switching point of 0.5. The button is told by a direct call, so its state
    // follows without waiting for a message.
    parameter.setValue (0.49f);
    button.parameterValueChanged();
    EXPECT_FALSE (button.getToggleState());

    button.buildContextMenu();
    EXPECT_EQ (walk (button.contextMenu), "1:Lock* - 3:Lock All 4:Unlock All");

    ActionLog log;
    button.addListeners (nullptr, &log);
    button.menuItemChosen (1);
    EXPECT_TRUE (button.locked);
    EXPECT_TRUE (button.lockMark.isVisible());
    button.buildContextMenu();
    EXPECT_EQ (walk (button.contextMenu), "2:Unlock* - 3:Lock All 4:Unlock All");
    button.menuItemChosen (2);
    EXPECT_FALSE (button.lockMark.isVisible());
    button.menuItemChosen (3);
    button.menuItemChosen (4);
    button.menuItemChosen (8);
    // Action messages are delivered through the message queue, so the log is complete only after
    // pumping. Items 1 and 2 send the same text, and item 8 sends none.
    pumpMessages();
    EXPECT_EQ (log.messages, (std::vector<juce::String>{"LockParameterUpdate", "LockParameterUpdate", "LockParameterAll", "unLockParameterAll"}));

    // With MIDI learn enabled the lock entries move into a submenu, and the learned controller
    // adds an entry to remove it.
    button.learnMenuEnabled = true;
    button.learnState = 2;
    button.learnedController = 7;
    button.buildContextMenu();
    EXPECT_EQ (walk (button.contextMenu), "Parameter Lock[1:Lock* - 3:Lock All 4:Unlock All] - MIDI Learn[7:Remove CC(7)] -");
    // The log is declared after the button and so is destroyed first; the button must not keep a
    // pointer to it.
    button.removeActionListener (&log);
}

// Unlocking has no effect without a parameter: the flag stays set and the mark stays hidden.
TEST (ButtonLock, WithoutParameterStaysLockedAndLeavesTheMark)
{
    Window window;
    verdel::VerdelButton button;
    window.component.addAndMakeVisible (button);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    button.setUpWithoutParameter (image, image, 10, 10, nullptr);
    button.setImageScale (1);
    button.setLocked (false);
    EXPECT_TRUE (button.locked);
    EXPECT_FALSE (button.lockMark.isVisible());
}

// A switch bound to a real on/off parameter of the processor flips it in one gesture.
TEST (ButtonOnProcessor, PressFlipsTheParameterInOneGesture)
{
    Window window;
    HalcyraProcessor processor;
    auto* parameter = processor.parameters[ParameterIndex::vibeBypass];
    // Set before the button and the log are attached, so the switch starts off and this change is
    // not part of the recorded events.
    parameter->setValue (0.0f);
    verdel::VerdelButton button;
    window.component.addAndMakeVisible (button);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    button.attachToParameter (parameter, image, image, 10, 10);
    HostLog host (*parameter);

    Mods live = left;
    button.readModifiers = [&live]
    { return live; };
    button.mouseDown (mouseAt (button, {5.0f, 5.0f}, left, {5.0f, 5.0f}));
    live = {};
    button.mouseUp (mouseAt (button, {5.0f, 5.0f}, {}, {5.0f, 5.0f}));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f);
    EXPECT_EQ (host.events, "BVE");
}
} // namespace
