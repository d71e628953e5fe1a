/*
 * Opens a real processor and editor for each test and checks the six module panels inside the
 * plugin window. One table, panelRows(), holds the expected knobs, texts and positions, and the
 * layout, label and rebuild tests walk it row by row. The remaining tests pick a single panel by
 * its code and follow a value between parameter, knob, switch and label in both directions. The
 * panel's timer callback is called by hand, so no message loop has to run, and a HostLog on a
 * parameter records the writes and gestures that the host would see. Tests must check that the
 * window exists before they ask for a panel.
 */
#include "core/HalcyraProcessor.h"
#include "core/ParameterTable.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/SharedData.h"
#include "tests/support/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

// Owns the processor and its editor for the length of one test and gives short access to panels
// and parameters. A failed editor cast leaves the window null, which is why each test asserts on
// it first.
struct OpenEditor
{
    OpenEditor()
    {
        // createPluginFilter() hands over a base-class pointer that the caller owns. The cast is
        // needed to reach the members that only the concrete processor has.
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
        window = editor != nullptr ? editor->getWindow() : nullptr;
    }

    ~OpenEditor()
    {
        // The editor keeps a reference to its processor and reports to it while being destroyed,
        // so it has to go first.
        editor.reset();
        processor.reset();
    }

    // Dereferences the window without a check, so it may only be called after the test has
    // asserted that the window is not null.
    Module& panel (int code) { return *window->getModulePanel (code); }
    juce::AudioProcessorParameter& parameter (int index) { return *processor->parameters[static_cast<size_t> (index)]; }

    // Runs the build step of one module again, as a second build on a panel that opening the
    // editor has already built. The codes are those of panelRows(); any code other than 0 to 4
    // builds the stereo module.
    void rebuild (int code)
    {
        switch (code)
        {
            case 0:
                window->contourModule.buildPanel();
                break;
            case 1:
                window->vibeModule.buildPanel();
                break;
            case 2:
                window->slapbackModule.buildPanel();
                break;
            case 3:
                window->ambienceModule.buildPanel();
                break;
            case 4:
                window->ensembleModule.buildPanel();
                break;
            default:
                window->stereoModule.buildPanel();
                break;
        }
    }

    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
    // Borrowed from the editor, so it must not be used once the editor is reset.
    HalcyraPluginWindow* window = nullptr;
};

// What one knob should look like. Only the top edge is stored, because the caption, the scale
// texts and the lock mark are all placed relative to it.
struct KnobRow
{
    int parameter;
    int y;
    // A pointer to a member rather than an image, so the static table can be built before any
    // SharedData exists. The test resolves it against the processor's own instance with
    // images.*k.frames.
    juce::Image SharedData::*frames;
    int numFrames;
    const char* caption;
    const char* left;
    const char* right; // both null: the three spread labels
};

// One module panel. The knobs stand in the order in which the panel must list them, since the
// tests pair both lists by index.
struct PanelRow
{
    int code;
    const char* title;
    int switchParameter;
    std::vector<KnobRow> knobs;
};

// Built once, on the first call, and shared by the tests that walk all panels. Knob tops are 105
// pixels apart: 24, 129 and 234.
const std::vector<PanelRow>& panelRows()
{
    using P = SharedData;
    // The Vibe depth texts are split after the plus-minus sign because a hex escape swallows every
    // hex digit that follows it. Written as one literal, the 0 or 50 would become part of the
    // escape.
    static const std::vector<PanelRow> rows{
        {0, "CONTOUR", ParameterIndex::contourBypass, {{ParameterIndex::contourHigh, 24, &P::knobBlue, 129, "HIGH", "0dB", "12dB"}, {ParameterIndex::contourLow, 129, &P::knobBlue, 129, "LOW", "0dB", "12dB"}}},
        {1, "VIBE", ParameterIndex::vibeBypass, {{ParameterIndex::vibeDepth, 24, &P::knobGreen, 129, "DEPTH", "\xc2\xb1"
                                                                                                              "0",
                                                  "\xc2\xb1"
                                                  "50"},
                                                 {ParameterIndex::vibeRate, 129, &P::knobGreen, 129, "RATE", "0.05Hz", "10Hz"},
                                                 {ParameterIndex::vibeSpread, 234, &P::knobGreen, 129, "SPREAD", "0%", "100%"}}},
        {2, "SLAPBACK", ParameterIndex::slapbackBypass, {{ParameterIndex::slapbackLevel, 24, &P::knobOrange, 129, "LEVEL", "0%", "100%"}, {ParameterIndex::slapbackDelay, 129, &P::knobOrange, 129, "DELAY", "30ms", "300ms"}, {ParameterIndex::slapbackSpread, 234, &P::knob3, 3, "SPREAD", nullptr, nullptr}}},
        {3, "AMBIENCE", ParameterIndex::ambienceBypass, {{ParameterIndex::ambienceLevel, 24, &P::knobPurple, 129, "LEVEL", "0%", "100%"}, {ParameterIndex::ambienceSize, 129, &P::knobPurple, 129, "SIZE", "0%", "100%"}, {ParameterIndex::ambienceDamping, 234, &P::knobPurple, 129, "DAMPING", "500Hz", "20kHz"}}},
        {4, "ENSEMBLE", ParameterIndex::ensembleBypass, {{ParameterIndex::ensembleAmount, 24, &P::knobYellow, 129, "AMOUNT", "0%", "100%"}, {ParameterIndex::ensembleDepth, 129, &P::knobYellow, 129, "DEPTH", "0%", "100%"}, {ParameterIndex::ensembleSpread, 234, &P::knobYellow, 129, "SPREAD", "0%", "100%"}}},
        {5, "STEREO", ParameterIndex::stereoBypass, {{ParameterIndex::stereoSideLevel, 24, &P::knobRed, 129, "SIDE LEVEL", "0db", "12dB"}, {ParameterIndex::stereoMonoBass, 129, &P::knobRed, 129, "MONO BASS", "20Hz", "500Hz"}}},
    };
    return rows;
}

// Text and position of one label. Font, colour and justification are shared by a whole list and
// are passed to expectLabels() instead.
struct ExpectedLabel
{
    juce::String text;
    Rect bounds;
};

using Labels = std::vector<ExpectedLabel>;

std::vector<ExpectedLabel> actual (const juce::OwnedArray<VerdelLabel>& list)
{
    std::vector<ExpectedLabel> result;
    for (auto* label : list)
        result.push_back ({label->getText(), label->getBounds()});
    return result;
}

// Compares a label list with the expected one, entry by entry, so the order counts as well as the
// content.
void expectLabels (const juce::OwnedArray<VerdelLabel>& list, const Labels& expected, float height, bool bold, const juce::String& where)
{
    const auto got = actual (list);
    // The loop indexes both lists with one counter, so unequal sizes must stop here. The assertion
    // leaves only this helper; the calling test carries on with its next list.
    ASSERT_EQ (got.size(), expected.size()) << where;
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ (got[i].text, expected[i].text) << where << " #" << i;
        EXPECT_EQ (got[i].bounds, expected[i].bounds) << where << " " << expected[i].text;
        auto* label = list[static_cast<int> (i)];
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), height) << where << " " << expected[i].text;
        EXPECT_EQ (label->getFont().isBold(), bold) << where << " " << expected[i].text;
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffc1c1c1)) << where;
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred)) << where;
        EXPECT_TRUE (label->isVisible()) << where;
    }
}

// Whether the component or any of its children takes presses.
bool takesClicks (const juce::Component& c)
{
    // The two flags are the settings of the component itself, one for its own area and one for its
    // children. The children are not asked in turn.
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self || children;
}

// The child index is the stacking order: a higher index is painted later and so lies in front.
int indexIn (juce::Component& parent, juce::Component& child)
{
    return parent.getIndexOfChildComponent (&child);
}
} // namespace

// Checks each panel against its table row: which parameter a control is bound to, where it sits
// and which images it draws with.
TEST (ModulePanels, ControlsBoundToTheirParametersAtTheirRectangles)
{
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    auto& images = *open.processor->sharedData;

    for (const auto& row : panelRows())
    {
        auto& panel = open.panel (row.code);
        EXPECT_EQ (panel.getBounds().getWidth(), 120);
        EXPECT_EQ (panel.getBounds().getHeight(), 398);
        // Comparing two juce::Image objects asks whether they share the same pixel data, so an
        // equal-looking copy would fail. The same holds for the knob frames and switch images
        // below.
        EXPECT_TRUE (panel.background.getImage() == images.panelBackground) << row.title;
        EXPECT_EQ (panel.background.getBounds(), Rect (0, 0, 120, 398));

        // Must stop the test on a mismatch, since the loop below indexes the panel's knobs by the
        // table's positions.
        ASSERT_EQ (panel.knobs.size(), static_cast<int> (row.knobs.size())) << row.title;
        for (size_t i = 0; i < row.knobs.size(); ++i)
        {
            const auto& k = row.knobs[i];
            auto* knob = panel.knobs[static_cast<int> (i)];
            const auto where = juce::String (row.title) + " " + k.caption;
            // Compares addresses, so the knob has to hold the very parameter object at this index,
            // not one with an equal value.
            EXPECT_EQ (knob->parameter, &open.parameter (k.parameter)) << where;
            EXPECT_EQ (knob->getBounds(), Rect (28, k.y, 63, 63)) << where;
            EXPECT_EQ (knob->getParentComponent(), &panel) << where;
            EXPECT_TRUE (knob->isVisible()) << where;
            EXPECT_TRUE (knob->frameSequence == images.*k.frames) << where;
            EXPECT_EQ (knob->numFrames, k.numFrames) << where;
            EXPECT_EQ (knob->popupStyle, 2) << where;
            EXPECT_FALSE (knob->valueLabel.isVisible()) << where;
            EXPECT_EQ (knob->popupParent, &panel) << where;
            EXPECT_EQ (knob->editBubbleWidth, 66) << where;
            EXPECT_FLOAT_EQ (knob->bubbleOffsetX, 1.0f);
            EXPECT_FLOAT_EQ (knob->bubbleOffsetY, 2.0f);
            EXPECT_EQ (knob->popupArrowLength, -1);
            EXPECT_EQ (knob->popupPlacement, 2);
            // The mark is a child of the panel and not of the knob, so its position is in panel
            // coordinates: a knob at 28, 24 has its mark at 30, 26, two pixels in from the corner.
            EXPECT_EQ (knob->lockMark.getParentComponent(), &panel) << where;
            EXPECT_EQ (knob->lockMark.getBounds(), Rect (30, k.y + 2, 13, 13)) << where;
            EXPECT_TRUE (knob->lockMark.isAlwaysOnTop()) << where;
            if (k.left == nullptr)
            {
                // Three frames leave two steps across the range from 0 to 1, hence 1 / (3 - 1) =
                // 0.5.
                EXPECT_DOUBLE_EQ (knob->getInterval(), 0.5) << where << ": stops only at 0, 0.5 and 1";
            }
        }

        ASSERT_EQ (panel.switches.size(), 1) << row.title;
        auto* powerSwitch = panel.switches[0];
        // The slots are indexed by module code, so panel 2 has to use slot 2 and leave the others
        // alone.
        EXPECT_EQ (powerSwitch, &panel.switchSlots[static_cast<size_t> (row.code)]);
        EXPECT_EQ (powerSwitch->parameter, &open.parameter (row.switchParameter)) << row.title;
        EXPECT_EQ (powerSwitch->getBounds(), Rect (43, 340, 32, 16)) << row.title;
        EXPECT_TRUE (powerSwitch->getNormalImage() == images.switchOff) << row.title;
        EXPECT_TRUE (powerSwitch->getDownImage() == images.switchOn) << row.title;
        // The same inset of two pixels as on the knobs: 43 + 2 and 340 + 2.
        EXPECT_EQ (powerSwitch->lockMark.getBounds(), Rect (45, 342, 13, 13)) << row.title;

        // Slots of other modules stay unattached and hidden.
        for (auto* slot : panel.knobSlots)
            if (!panel.knobs.contains (slot))
            {
                EXPECT_FALSE (slot->isVisible() || slot->parameter != nullptr) << row.title;
            }
    }
}

// Derives the expected label positions from each knob's top edge, then checks the four label lists
// of every panel.
TEST (ModulePanels, LabelsCarryTheirTextsAtTheirRectangles)
{
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);

    for (const auto& row : panelRows())
    {
        // Filled in knob order, left text before right, because expectLabels() compares by
        // position.
        Labels captions, scales;
        for (const auto& k : row.knobs)
        {
            // Centred over the knob: 83 pixels from 18 and 63 pixels from 28 both have their
            // middle at 59.5. A knob at 129 gets its caption at 109.
            captions.push_back ({k.caption, {18, k.y - 20, 83, 22}});
            if (k.left != nullptr)
            {
                // Texts go through CharPointer_UTF8 because the Vibe ones hold bytes outside
                // ASCII. A knob at 24 has its scale texts at 78.
                scales.push_back ({juce::CharPointer_UTF8 (k.left), {16, k.y + 54, 40, 20}});
                scales.push_back ({juce::CharPointer_UTF8 (k.right), {66, k.y + 54, 40, 20}});
            }
            else
            {
                // Three labels replace the usual pair. Their positions are fixed numbers because
                // just one knob in the table, the one at 234, has them.
                scales.push_back ({"mono", {9, 280, 40, 20}});
                scales.push_back ({"stereo", {40, 291, 40, 20}});
                scales.push_back ({"wide", {70, 280, 40, 20}});
            }
        }

        auto& panel = open.panel (row.code);
        expectLabels (panel.titleLabels, {{row.title, {0, 363, 120, 22}}}, 18.0f, true, row.title);
        expectLabels (panel.captionLabels, captions, 14.0f, false, row.title);
        expectLabels (panel.switchLabels, {{"OFF", {13, 337, 32, 20}}, {"ON", {71, 337, 32, 20}}}, 11.0f, false, row.title);
        expectLabels (panel.scaleLabels, scales, 10.0f, false, row.title);

        // Only the spread labels take presses; any other press reaches the panel.
        for (auto* list : {&panel.titleLabels, &panel.captionLabels, &panel.switchLabels, &panel.scaleLabels})
            for (auto* label : *list)
            {
                // In the Slapback panel the first two knobs add two scale texts each, at indexes 0
                // to 3, so the three spread labels start at 4.
                const auto isSpread = row.code == 2 && list == &panel.scaleLabels && panel.scaleLabels.indexOf (label) >= 4;
                EXPECT_EQ (takesClicks (*label), isSpread) << row.title << " " << label->getText();
                EXPECT_EQ (label->getParentComponent(), &panel);
            }
    }

    // Spelled out here apart from the table, so a slip in the table's split literal would show up.
    EXPECT_EQ (open.panel (1).scaleLabels[0]->getText(), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1"
                                                                                               "0")));
    EXPECT_EQ (open.panel (5).scaleLabels[0]->getText(), "0db");
}

// Builds each panel two more times and checks that nothing piles up. Controls are reused slots,
// while labels have to be replaced, so both the lists and the child count are compared.
TEST (ModulePanels, EveryBuildLeavesOneEntryPerControlAndTheOverlayOnTop)
{
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);

    for (const auto& row : panelRows())
    {
        auto& panel = open.panel (row.code);
        // Opening the editor has already built the panel once, so this is the count that the later
        // builds must come back to.
        const auto childrenAfterFirstBuild = panel.getNumChildComponents();
        open.rebuild (row.code);
        open.rebuild (row.code);

        EXPECT_EQ (panel.knobs.size(), static_cast<int> (row.knobs.size())) << row.title;
        EXPECT_EQ (panel.switches.size(), 1) << row.title;
        EXPECT_EQ (panel.getNumChildComponents(), childrenAfterFirstBuild) << row.title << ": labels of an earlier build are left over";
        EXPECT_EQ (panel.titleLabels.size(), 1);
        EXPECT_EQ (panel.switchLabels.size(), 2);
        EXPECT_EQ (panel.captionLabels.size(), static_cast<int> (row.knobs.size()));

        // Counts the label children directly: a label that is still a child of the panel but in
        // none of the four lists would make the sums differ.
        int labelChildren = 0;
        for (auto* child : panel.getChildren())
            labelChildren += dynamic_cast<VerdelLabel*> (child) != nullptr ? 1 : 0;
        EXPECT_EQ (labelChildren, panel.titleLabels.size() + panel.captionLabels.size() + panel.switchLabels.size() + panel.scaleLabels.size());

        auto& overlay = panel.disabledOverlay;
        EXPECT_EQ (overlay.getParentComponent(), &panel);
        EXPECT_FALSE (overlay.isVisible()) << "the window's refresh shows it, not a build";
        EXPECT_EQ (overlay.getBounds(), Rect (0, 0, 120, 398));
        // The overlay covers the whole panel, so if it took presses, the controls under it could
        // not be reached.
        EXPECT_FALSE (takesClicks (overlay));
        for (auto* child : panel.getChildren())
            if (child != &overlay && !child->isAlwaysOnTop())
            {
                // Children that are always on top, such as the lock marks, are left out because
                // JUCE keeps them in front of ordinary siblings.
                EXPECT_LT (indexIn (panel, *child), indexIn (panel, overlay)) << row.title;
            }
    }
}

// Follows one knob and the switch of the Ambience panel through host changes, first with the knob
// free and then with it held.
TEST (ModulePanels, TimerFollowsTheHostButLeavesAHeldKnobAlone)
{
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    auto& panel = open.panel (3);
    auto* knob = panel.knobs[1];
    auto& size = open.parameter (ParameterIndex::ambienceSize);
    auto& onOff = open.parameter (ParameterIndex::ambienceBypass);

    size.setValueNotifyingHost (0.25f);
    onOff.setValueNotifyingHost (0.0f);
    // The parameter is already at 0.25 while the knob still shows its earlier value, so the match
    // further down has to come from the timer.
    EXPECT_GT (std::abs (knob->getValue() - 0.25), 0.01) << "only the timer moves it";
    panel.timerCallback();
    EXPECT_NEAR (knob->getValue(), 0.25, 1.0e-6);
    EXPECT_FALSE (panel.switches[0]->getToggleState());
    // Exactly 0.5 has to count as on; a comparison that asked for more than 0.5 would fail here.
    onOff.setValueNotifyingHost (0.5f);
    panel.timerCallback();
    EXPECT_TRUE (panel.switches[0]->getToggleState()) << "the audio path runs a module at 0.5";

    onOff.setValueNotifyingHost (1.0f);
    // Sets the flag directly in place of a real press. While it is set, the timer must leave the
    // knob at 0.25 although the parameter has moved to 0.75, or the knob would jump under the
    // user's hand.
    knob->mouseIsDown = true;
    size.setValueNotifyingHost (0.75f);
    panel.timerCallback();
    EXPECT_NEAR (knob->getValue(), 0.25, 1.0e-6) << "the user holds it";
    EXPECT_TRUE (panel.switches[0]->getToggleState());

    knob->mouseIsDown = false;
    // Nothing is lost by the hold: the first tick after the release brings the knob to the
    // parameter's current value.
    panel.timerCallback();
    EXPECT_NEAR (knob->getValue(), 0.75, 1.0e-6);
}

TEST (ModulePanels, KnobDragWritesInsideExactlyOneGesture)
{
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    auto* knob = open.panel (1).knobs[0];
    auto& depth = open.parameter (ParameterIndex::vibeDepth);
    // A low start leaves room for the upward drag, and the timer call then moves the knob there so
    // that the drag starts from the same value.
    depth.setValueNotifyingHost (0.2f);
    open.panel (1).timerCallback();
    // Created after the setup write, so the log holds only what the drag causes.
    controltest::HostLog host (depth);

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Component coordinates grow downwards, so going from y 30 to y 0 is an upward drag and must
    // raise the value.
    const juce::Point<float> start (30.0f, 30.0f), end (30.0f, 0.0f);
    knob->mouseDown (controltest::mouseAt (*knob, start, left, start));
    knob->mouseDrag (controltest::mouseAt (*knob, end, left, start, 1, true));
    knob->mouseUp (controltest::mouseAt (*knob, end, left, start, 1, true));

    EXPECT_GT (depth.getValue(), 0.2f);
    // B opens a gesture and E closes it. The number of value writes between them is left open,
    // since a drag may send several.
    EXPECT_EQ (host.count ('B'), 1) << host.events;
    EXPECT_EQ (host.count ('E'), 1) << host.events;
    EXPECT_EQ (host.writesOutsideGesture, 0) << host.events;
}

TEST (ModulePanels, ValueSetFromOutsideIsWrittenWithoutAGesture)
{
    // The randomizer's path: a knob value or a switch state set with
    // notification reaches the parameter once, through the panel.
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    auto& panel = open.panel (4);
    auto& amount = open.parameter (ParameterIndex::ensembleAmount);
    controltest::HostLog host (amount);

    // Synchronous notification runs the listeners before the call returns, so the parameter can be
    // checked on the next line.
    panel.knobs[0]->setValue (0.37, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (amount.getValue(), 0.37f);
    EXPECT_EQ (host.events, "V");

    auto& onOff = open.parameter (ParameterIndex::ensembleBypass);
    controltest::HostLog switchHost (onOff);
    auto* powerSwitch = panel.switches[0];
    ASSERT_TRUE (powerSwitch->getToggleState());
    // Changing the state silently leaves the direct buttonClicked() call as the one route to the
    // parameter, so a single V proves that this route writes once.
    powerSwitch->setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (powerSwitch);
    EXPECT_FLOAT_EQ (onOff.getValue(), 0.0f);
    EXPECT_EQ (switchHost.events, "V") << "the panel writes the switch without a gesture";

    panel.buttonClicked (powerSwitch);
    EXPECT_EQ (switchHost.events, "V") << "a value the parameter already holds is not sent again";
}

TEST (ModulePanels, SwitchPressWritesItsModuleOnOffOnce)
{
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    auto& panel = open.panel (0);
    auto* powerSwitch = panel.switches[0];
    auto& onOff = open.parameter (ParameterIndex::contourBypass);
    controltest::HostLog host (onOff);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Fixes what the button reads as the current modifiers to a left press, so the result does not
    // depend on the mouse of the machine running the test.
    powerSwitch->readModifiers = [left]
    { return left; };

    const juce::Point<float> at (10.0f, 8.0f);
    powerSwitch->mouseDown (controltest::mouseAt (*powerSwitch, at, left, at));
    // The release carries no modifiers, because the button is no longer down by then.
    powerSwitch->mouseUp (controltest::mouseAt (*powerSwitch, at, {}, at));

    EXPECT_FALSE (powerSwitch->getToggleState());
    EXPECT_FLOAT_EQ (onOff.getValue(), 0.0f);
    EXPECT_EQ (host.count ('V'), 1) << host.events;
    // Whatever gesture the press opened must be closed again; a depth above 0 would mean a begin
    // without its end.
    EXPECT_EQ (host.depth, 0) << host.events;
}

// Presses each spread label in turn and follows the value to the parameter and on to the knob's
// frame. With three frames, the frame is twice the value: 1.0 gives 2, 0.5 gives 1 and 0.0 gives
// 0.
TEST (ModulePanels, SpreadLabelsWriteTheirValueInsideOneGesture)
{
    struct Case
    {
        const char* text;
        float value;
        int frame;
    };

    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    auto& panel = open.panel (2);
    auto& spread = open.parameter (ParameterIndex::slapbackSpread);
    auto* knob = panel.knobs[2];

    for (const auto& c : {Case{"mono", 1.0f, 2}, Case{"wide", 0.0f, 0}, Case{"stereo", 0.5f, 1}})
    {
        VerdelLabel* label = nullptr;
        // Looks the label up by its text, because the same list also holds the scale texts of the
        // other two knobs.
        for (auto* l : panel.scaleLabels)
            if (l->getText() == c.text)
                label = l;
        ASSERT_NE (label, nullptr) << c.text;

        controltest::HostLog host (spread);
        const juce::Point<float> at (20.0f, 10.0f);
        // No release follows: the press alone must begin the gesture, write the value and end the
        // gesture.
        label->mouseDown (controltest::mouseAt (*label, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at));
        EXPECT_EQ (host.events, "BVE") << c.text;
        EXPECT_FLOAT_EQ (spread.getValue(), c.value) << c.text;

        // The label writes to the parameter, and the timer then carries the value to the knob.
        panel.timerCallback();
        EXPECT_EQ (knob->getFrameForValue(), c.frame) << c.text << ": the knob points at its label";
    }
}

// Covers the two kinds of lock. A random lock on a knob sets only its own flag and shows no mark,
// while on a switch it counts as locked and shows the mark.
TEST (ModulePanels, RandomLockMarksASwitchButNotAKnob)
{
    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    open.processor->session.setRandomLocks ({"Vibe Depth", "Vibe Bypass"});
    open.processor->session.setParameterLocks ({"Vibe Rate", "vibe spread"}); // names compare case-sensitively
    // The panel was built before the locks were set, so it is built again to take them up.
    open.rebuild (1);
    auto& panel = open.panel (1);

    auto* depth = panel.knobs[0];
    EXPECT_TRUE (depth->randomLocked);
    EXPECT_FALSE (depth->locked);
    EXPECT_FALSE (depth->lockMark.isVisible());

    auto* rate = panel.knobs[1];
    EXPECT_TRUE (rate->locked);
    EXPECT_TRUE (rate->lockMark.isVisible());

    // The lock list names it in lower case, which does not match, so this knob stays free.
    auto* spread = panel.knobs[2];
    EXPECT_FALSE (spread->locked || spread->randomLocked);
    EXPECT_FALSE (spread->lockMark.isVisible());

    auto* powerSwitch = panel.switches[0];
    EXPECT_TRUE (powerSwitch->locked);
    EXPECT_TRUE (powerSwitch->lockMark.isVisible());
    EXPECT_EQ (powerSwitch->lockMark.getParentComponent(), &panel);
}

// With HALCYRA_SNAPSHOT_DIR set, the window with its six panels is painted
// at scales 0.5, 1 and 2, the Ambience panel switched off and its Size knob
// locked.
TEST (ModulePanels, Snapshots)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "HALCYRA_SNAPSHOT_DIR not set";

    OpenEditor open;
    ASSERT_NE (open.window, nullptr);
    open.processor->session.setParameterLocks ({"Ambience Size"});
    open.rebuild (3);
    // Shown by hand, because a build leaves the overlay hidden.
    open.panel (3).disabledOverlay.setVisible (true);

    for (const auto scale : {0.5f, 1.0f, 2.0f})
    {
        // The window measures 900 by 445 at scale 1, so scale 2 gives an image of 1800 by 890.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (900 * scale), juce::roundToInt (445 * scale), true);
        {
            // The inner block ends the graphics context before the image is encoded, so all
            // drawing has finished by then.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            open.window->paintEntireComponent (g, false);
        }
        const auto file = juce::File (folder).getChildFile ("panels-" + juce::String (scale, 1) + ".png");
        // FileOutputStream appends to a file that exists, so without this a second run would leave
        // the old picture at the front of the file.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
