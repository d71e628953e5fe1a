/*
 * Drives a VerdelKnob with made-up mouse, wheel, key and menu calls and checks its value, the
 * bound parameter and what the host is told. Tests about writes bind the knob first and attach a
 * HostLog afterwards; its events string gathers 'B' for a gesture's begin, 'V' for a value and 'E'
 * for the end. A table of rows covers the pointer and key actions. Separate tests cover gesture
 * merging, wrapping, action messages, the context menu, the edit bubble and a parameter of the
 * real processor. The helpers call the knob's handlers directly, so press, drag and release must
 * be issued in that order.
 */
#include "core/HalcyraProcessor.h"
#include "core/ParameterTable.h"
#include "kit/VerdelKnob.h"
#include "tests/support/DisplayWindow.h"

#include <gtest/gtest.h>

#include <functional>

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

struct KnobCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters
    // and digits.
    const char* name;
    // Receives a freshly bound knob and may hold expectations of its own.
    std::function<void (verdel::VerdelKnob&)> act;
    int valueSign; // compared with the start value: -1 below, 0 equal, 1 above; 2 the default
    // True when at least one 'V' must be logged; false also demands that the parameter still holds
    // 0.3.
    bool writes;
};

class KnobMouse : public testing::TestWithParam<KnobCase>
{
};

// Runs one row on a parameter that starts at 0.3 and has the default 0.5. The two differ, so a
// reset cannot pass for an untouched value.
TEST_P (KnobMouse, EditsOnlyInsideGestures)
{
    const auto& row = GetParam();
    Window window;
    controltest::TestProcessor processor;
    auto& parameter = processor.add (0.3f, 0.5f);
    verdel::VerdelKnob knob ("k");
    window.component.addAndMakeVisible (knob);
    knob.popupStyle = 2;
    knob.popupParent = &window.component;
    knob.attachToParameter (&parameter, controltest::frameStrip (129, 60), 129, 20, 20);
    // Attached after the binding, so the log holds what the row's action causes and nothing from
    // the set-up.
    HostLog host (parameter);

    row.act (knob);
    // A right press may leave a context menu open; it is closed while the knob and its window
    // still exist.
    closeMenus();

    const auto value = knob.getValue();
    switch (row.valueSign)
    {
        case -1:
            EXPECT_LT (value, 0.3);
            break;
        case 0:
            EXPECT_NEAR (value, 0.3, 1.0e-6);
            break;
        case 1:
            EXPECT_GT (value, 0.3);
            break;
        default:
            EXPECT_DOUBLE_EQ (value, 0.5);
            break;
    }
    EXPECT_EQ (host.writesOutsideGesture, 0) << host.events;
    // Begins and ends must pair up, or the host would go on treating the control as held.
    EXPECT_EQ (host.count ('B'), host.count ('E')) << host.events;
    EXPECT_EQ (host.depth, 0) << host.events;
    // Compares presence and not a number, because a drag may write more than once.
    EXPECT_EQ (host.count ('V') > 0, row.writes) << host.events;
    if (row.writes)
        EXPECT_FLOAT_EQ (parameter.getValue(), static_cast<float> (value));
    else
        EXPECT_FLOAT_EQ (parameter.getValue(), 0.3f);
    // The flag must be clear after each kind of press, including those that opened a menu or the
    // edit bubble or reset the value.
    EXPECT_FALSE (knob.mouseIsDown);
}

// Drags straight up by 30 pixels, from y 30 to y 0, which raises the value when the press is one
// that drags. Each event also carries the press point, so the distance can be measured from it.
void pressDragRelease (verdel::VerdelKnob& knob, Mods mods)
{
    const juce::Point<float> start (30.0f, 30.0f), end (30.0f, 0.0f);
    knob.mouseDown (mouseAt (knob, start, mods, start));
    knob.mouseDrag (mouseAt (knob, end, mods, start, 1, true));
    knob.mouseUp (mouseAt (knob, end, mods, start, 1, true));
}

// A press and release that leave the value where it was.
void click (verdel::VerdelKnob& knob)
{
    const juce::Point<float> at (30.0f, 30.0f);
    knob.mouseDown (mouseAt (knob, at, left, at));
    knob.mouseUp (mouseAt (knob, at, left, at));
}

void wheel (verdel::VerdelKnob& knob, float dx, float dy)
{
    // Value-initialised, so the reversed, smooth and inertial flags are false and the two deltas
    // alone decide the step.
    juce::MouseWheelDetails details{};
    details.deltaX = dx;
    details.deltaY = dy;
    knob.mouseWheelMove (mouseAt (knob, {30.0f, 30.0f}, {}, {30.0f, 30.0f}), details);
}

// Each row runs as a test of its own with a new knob, so a setting such as leftHanded does not
// reach the next row. The function at the end supplies the suffix: the first row is
// Rows/KnobMouse.EditsOnlyInsideGestures/LeftDrag.
INSTANTIATE_TEST_SUITE_P (
    Rows, KnobMouse,
    testing::Values (KnobCase{"LeftDrag", [] (verdel::VerdelKnob& k)
                              { pressDragRelease (k, left); },
                              1, true},
                     KnobCase{"AltClickResetsAndTheDragDoesNothing",
                              [] (verdel::VerdelKnob& k)
                              { pressDragRelease (k, left.withFlags (Mods::altModifier)); },
                              2, true},
                     KnobCase{"ShiftClickOpensTheEditBubbleOnly",
                              [] (verdel::VerdelKnob& k)
                              {
                                  // The press opens the bubble, and the 30 pixel drag that follows
                                  // must not move the value.
                                  pressDragRelease (k, left.withFlags (Mods::shiftModifier));
                                  EXPECT_NE (k.editBubble, nullptr);
                              },
                              0, false},
                     KnobCase{"ClickThenRightPressDragNeverMoves",
                              [] (verdel::VerdelKnob& k)
                              {
                                  // A finished left click comes first so that state left over from
                                  // it would show: the right press must not carry on as a drag
                                  // from the earlier press.
                                  click (k);
                                  pressDragRelease (k, right);
                              },
                              0, false},
                     KnobCase{"ClickThenAltClickDragOnlyResets",
                              [] (verdel::VerdelKnob& k)
                              {
                                  click (k);
                                  // The value must be exactly the default 0.5 afterwards, so the
                                  // drag that follows the reset adds nothing.
                                  pressDragRelease (k, left.withFlags (Mods::altModifier));
                              },
                              2, true},
                     KnobCase{"ClickThenShiftClickDragNeverMoves",
                              [] (verdel::VerdelKnob& k)
                              {
                                  click (k);
                                  pressDragRelease (k, left.withFlags (Mods::shiftModifier));
                              },
                              0, false},
                     KnobCase{"RightPressNeverMoves", [] (verdel::VerdelKnob& k)
                              { pressDragRelease (k, right); },
                              0, false},
                     KnobCase{"LeftHandedLeftPressIsTheMenu",
                              [] (verdel::VerdelKnob& k)
                              {
                                  // Swaps the roles of the buttons: the left press now acts as the
                                  // menu press, and in the next row the right one drags.
                                  k.leftHanded = true;
                                  pressDragRelease (k, left);
                              },
                              0, false},
                     KnobCase{"LeftHandedRightPressDrags",
                              [] (verdel::VerdelKnob& k)
                              {
                                  k.leftHanded = true;
                                  pressDragRelease (k, right);
                              },
                              1, true},
                     KnobCase{"DoubleClickResets",
                              [] (verdel::VerdelKnob& k)
                              {
                                  // Two clicks at one point. The second has click count 2, and the
                                  // reset arrives between its press and its release.
                                  const juce::Point<float> at (30.0f, 30.0f);
                                  k.mouseDown (mouseAt (k, at, left, at));
                                  k.mouseUp (mouseAt (k, at, left, at));
                                  k.mouseDown (mouseAt (k, at, left, at, 2));
                                  k.mouseDoubleClick (mouseAt (k, at, left, at, 2));
                                  k.mouseUp (mouseAt (k, at, left, at, 2));
                              },
                              2, true},
                     KnobCase{"WheelUp", [] (verdel::VerdelKnob& k)
                              { wheel (k, 0.0f, 0.5f); },
                              1, true},
                     KnobCase{"WheelDown", [] (verdel::VerdelKnob& k)
                              { wheel (k, 0.0f, -0.5f); },
                              -1, true},
                     KnobCase{"WheelLeft", [] (verdel::VerdelKnob& k)
                              { wheel (k, -0.5f, 0.0f); },
                              1, true},
                     KnobCase{"ArrowUp", [] (verdel::VerdelKnob& k)
                              { EXPECT_TRUE (k.keyPressed (juce::KeyPress (juce::KeyPress::upKey))); },
                              1, true},
                     KnobCase{"ArrowDown", [] (verdel::VerdelKnob& k)
                              { EXPECT_TRUE (k.keyPressed (juce::KeyPress (juce::KeyPress::downKey))); },
                              -1,
                              true},
                     KnobCase{"OtherKeyNoGesture", [] (verdel::VerdelKnob& k)
                              { EXPECT_FALSE (k.keyPressed (juce::KeyPress ('a'))); },
                              0, false}),
    [] (const testing::TestParamInfo<KnobCase>& rowInfo)
    { return std::string (rowInfo.param.name); });

// A double-click reset and the drag of its own press make one host gesture.
TEST (KnobGestures, DoubleClickResetIsOneGesture)
{
    Window window;
    controltest::TestProcessor processor;
    auto& parameter = processor.add (0.3f, 0.5f);
    verdel::VerdelKnob knob ("k");
    window.component.addAndMakeVisible (knob);
    knob.attachToParameter (&parameter, controltest::frameStrip (129, 60), 129, 20, 20);
    HostLog host (parameter);
    const juce::Point<float> at (30.0f, 30.0f);
    // Starts with the second press of the double-click, so the first click adds nothing to the
    // log.
    knob.mouseDown (mouseAt (knob, at, left, at, 2));
    knob.mouseDoubleClick (mouseAt (knob, at, left, at, 2));
    knob.mouseUp (mouseAt (knob, at, left, at, 2));
    // If the press and the reset each opened a gesture, the log would read BBVEE.
    EXPECT_EQ (host.events, "BVE");
}

// A discrete parameter's wheel step wraps around at the ends.
TEST (KnobWheel, DiscreteStepsWrap)
{
    Window window;
    controltest::TestProcessor processor;
    // Starts at the top end, 1.0, so the first step up has to wrap.
    auto& parameter = processor.add (1.0f, 0.0f, 3, true);
    verdel::VerdelKnob knob ("k");
    window.component.addAndMakeVisible (knob);
    knob.attachToParameter (&parameter, controltest::frameStrip (129, 60), 129, 20, 20);
    HostLog host (parameter);

    wheel (knob, 0.0f, 0.5f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0) << "up from the top";
    wheel (knob, 0.0f, -0.5f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0) << "down from the bottom";
    // Each wheel move is a complete gesture with one write, so two moves give BVE twice.
    EXPECT_EQ (host.events, "BVEBVE");
}

// Enters the knob twice in each popup style from 0 to 3 and expects the name message both times,
// so a repeated entry is not swallowed.
TEST (KnobActions, EveryEntrySendsTheNameInEveryStyle)
{
    for (int style = 0; style < 4; ++style)
    {
        verdel::VerdelKnob knob ("k");
        knob.popupStyle = style;
        // No parameter is bound: the message must not depend on one.
        knob.attachToParameter (nullptr, controltest::frameStrip (129, 60), 129, 0, 0);
        ActionLog log;
        knob.addActionListener (&log);
        knob.mouseEnter (mouseAt (knob, {}, {}, {}));
        knob.mouseEnter (mouseAt (knob, {}, {}, {}));
        // Action messages are posted to the message queue, so nothing has arrived until the queue
        // is run.
        pumpMessages();
        EXPECT_EQ (log.messages, (std::vector<juce::String>{"VerdelKnobName", "VerdelKnobName"})) << "style " << style;
        // The log is declared after the knob and is destroyed before it, so it is taken off the
        // list while both are alive.
        knob.removeActionListener (&log);
    }
}

// Rebuilds one knob's menu under different flags and compares it as text: an item reads as its ID
// and text, a sub-menu has its items in brackets. No window is needed because building the menu
// does not show it.
TEST (KnobMenu, ItemsFollowTheFlags)
{
    controltest::TestProcessor processor;
    auto& parameter = processor.add (0.3f, 0.5f);
    verdel::VerdelKnob knob ("k");
    knob.attachToParameter (&parameter, controltest::frameStrip (129, 60), 129, 0, 0);

    knob.lockEnabled = false;
    knob.randomLockEnabled = false;
    knob.buildContextMenu();
    EXPECT_EQ (walk (knob.contextMenu), "8:Edit Value");

    knob.lockEnabled = true;
    knob.midiLearnEnabled = true;
    // State 1 is learning in progress: the entry that says so is disabled, and item 6 stops it.
    knob.midiLearnState = 1;
    knob.buildContextMenu();
    EXPECT_EQ (walk (knob.contextMenu), "8:Edit Value - MIDI Learn[5:Learning...(off) 6:Stop Learning] - "
                                        "Parameter Lock[1:Lock* - 3:Lock All 4:Unlock All]");

    // State 2 means a controller is assigned, so the sub-menu offers to remove CC 7. Locking the
    // knob also swaps item 1 for item 2. The text holds no old entries, so a rebuild replaces the
    // items.
    knob.midiLearnState = 2;
    knob.learnedController = 7;
    knob.setLocked (true);
    knob.buildContextMenu();
    EXPECT_EQ (walk (knob.contextMenu), "8:Edit Value - MIDI Learn[7:Remove CC(7)] - Parameter Lock[2:Unlock* - 3:Lock All 4:Unlock All]");

    // A state other than 0, 1 or 2 leaves the sub-menu in place but empty.
    knob.midiLearnState = 9;
    knob.buildContextMenu();
    EXPECT_TRUE (walk (knob.contextMenu).contains ("MIDI Learn[]"));
}

TEST (KnobMenu, StyleThreeWithoutLearnShowsNoMenu)
{
    Window window;
    controltest::TestProcessor processor;
    auto& parameter = processor.add (0.3f, 0.5f);
    verdel::VerdelKnob knob ("k");
    window.component.addAndMakeVisible (knob);
    knob.popupStyle = 3;
    knob.attachToParameter (&parameter, controltest::frameStrip (129, 60), 129, 20, 20);
    knob.mouseDown (mouseAt (knob, {5.0f, 5.0f}, right, {5.0f, 5.0f}));
    // An open popup menu counts as a modal component. The count covers the whole process, so a
    // menu left open by an earlier test would show up here.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (knob.contextMenu.getNumItems(), 0);
}

// One menu result and what must follow from choosing it. An empty message means that no action
// message is expected.
struct ResultCase
{
    int id;
    const char* message;
    bool lockedAfter;
    int learnStateAfter;
};

// Passes result IDs straight to menuItemChosen, without showing a menu. IDs 1 to 8 are those the
// menu offers, and 99 stands for an ID no item has.
TEST (KnobMenu, ResultsDispatchToTheirActions)
{
    Window window;
    for (const auto row : {ResultCase{1, "LockParameterUpdate", true, 0}, ResultCase{2, "LockParameterUpdate", false, 0},
                           ResultCase{3, "LockParameterAll", false, 0}, ResultCase{4, "unLockParameterAll", false, 0},
                           ResultCase{5, "midiLearning", false, 1}, ResultCase{6, "midiLearnCancel", false, 0},
                           ResultCase{7, "removeMidiLearned", false, 0}, ResultCase{8, "", false, 0}, ResultCase{99, "", false, 0}})
    {
        controltest::TestProcessor processor;
        auto& parameter = processor.add (0.3f, 0.5f);
        verdel::VerdelKnob knob ("k");
        window.component.addAndMakeVisible (knob);
        knob.popupParent = &window.component;
        knob.attachToParameter (&parameter, controltest::frameStrip (129, 60), 129, 20, 20);
        // Added without being made visible, so the visibility checked below comes from the knob's
        // lock state.
        window.component.addChildComponent (knob.lockMark);
        // Cancel and remove need something to undo: they start from state 2 and must end at 0. The
        // other rows start from 0.
        knob.midiLearnState = row.id == 6 || row.id == 7 ? 2 : 0;
        // Unlocking shows a change only if the knob is locked first.
        if (row.id == 2)
            knob.setLocked (true);
        ActionLog log;
        knob.addActionListener (&log);

        knob.menuItemChosen (row.id);
        EXPECT_TRUE (log.messages.empty()) << "delivery is asynchronous";
        pumpMessages();

        // A row without a message must give an empty list, which differs from a list holding one
        // empty string.
        const auto expected = juce::String (row.message).isEmpty() ? std::vector<juce::String>{} : std::vector<juce::String>{row.message};
        EXPECT_EQ (log.messages, expected) << row.id;
        // Rows 3 and 4 send their message but leave this knob's own lock as it was.
        EXPECT_EQ (knob.locked, row.lockedAfter) << row.id;
        EXPECT_EQ (knob.lockMark.isVisible(), row.lockedAfter) << row.id;
        EXPECT_EQ (knob.midiLearnState, row.learnStateAfter) << row.id;
        EXPECT_EQ (knob.editBubble != nullptr, row.id == 8) << row.id;
        knob.removeActionListener (&log);
    }
}

// Return writes only a finite value bounded to 0..1, without a gesture, and
// leaves the bubble open with the parameter's own text.
TEST (KnobEditBubble, ReturnWritesABoundedFiniteValue)
{
    Window window;
    controltest::TestProcessor processor;
    auto& parameter = processor.add (0.3f, 0.5f);
    verdel::VerdelKnob knob ("k");
    window.component.addAndMakeVisible (knob);
    knob.popupParent = &window.component;
    knob.attachToParameter (&parameter, controltest::frameStrip (129, 60), 129, 20, 20);
    knob.menuItemChosen (8);
    ASSERT_NE (knob.editBubble, nullptr);
    // The reference stays good as long as the knob keeps this bubble, so the loop reuses one
    // bubble for all the texts.
    auto& bubble = *knob.editBubble;
    EXPECT_EQ (bubble.editor.getText(), "0.30");
    HostLog host (parameter);

    struct Row
    {
        const char* typed;
        float expected;
    };
    // The order matters, since each row starts from the value the last one left. 5 is bounded to
    // 1; "nan" writes nothing, so the 1 stays and its text returns; -3 is bounded to 0. The
    // repeated 0.7 checks that an unchanged value is written again.
    for (const auto row : {Row{"0.7", 0.7f}, Row{"0.7", 0.7f}, Row{"5", 1.0f}, Row{"nan", 1.0f}, Row{"-3", 0.0f}})
    {
        // Passing false sends no change message, so Return is the step under test.
        bubble.editor.setText (row.typed, false);
        bubble.textEditorReturnKeyPressed (bubble.editor);
        EXPECT_FLOAT_EQ (parameter.getValue(), row.expected) << row.typed;
        EXPECT_EQ (bubble.editor.getText(), juce::String (row.expected, 2)) << row.typed;
        EXPECT_TRUE (bubble.isVisible()) << row.typed;
    }
    EXPECT_EQ (host.count ('B'), 0);
    // Five returns less the one for "nan" make four writes.
    EXPECT_EQ (host.count ('V'), 4) << "a text that is not a number writes nothing";
    // The parameter ends at 0 while the knob still shows 0.3, because Return does not move the
    // Slider itself.
    EXPECT_NEAR (knob.getValue(), 0.3, 1.0e-6) << "the owner's refresh moves the Slider";
}

// The knob bound to a real parameter of the processor: one drag, one gesture pair.
TEST (KnobOnProcessor, DragWritesTheParameterInOneGesture)
{
    Window window;
    HalcyraProcessor processor;
    auto* parameter = processor.parameters[ParameterIndex::vibeDepth];
    parameter->setValue (0.2f);
    verdel::VerdelKnob knob ("k");
    window.component.addAndMakeVisible (knob);
    knob.popupStyle = 2;
    knob.popupParent = &window.component;
    knob.attachToParameter (parameter, controltest::frameStrip (129, 60), 129, 20, 20);
    HostLog host (*parameter);

    pressDragRelease (knob, left);
    EXPECT_GT (parameter->getValue(), 0.2f);
    // Unlike the table's check for equal counts, this asks for exactly one begin and one end
    // around however many writes the drag makes.
    EXPECT_EQ (host.count ('B'), 1);
    EXPECT_EQ (host.count ('E'), 1);
    EXPECT_EQ (host.events.front(), 'B');
    EXPECT_EQ (host.events.back(), 'E');
    EXPECT_EQ (host.writesOutsideGesture, 0);
    // Stops the test here if there is no bubble, since the next lines dereference it.
    ASSERT_NE (knob.valueBubble, nullptr);
    EXPECT_TRUE (knob.valueBubble->isTimerRunning()) << "the fade-out waits 500 ms after release";
    EXPECT_EQ (knob.valueBubble->getTimerInterval(), 500);
}

} // namespace
