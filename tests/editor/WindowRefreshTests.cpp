/*
 * Checks that the plugin window keeps its knobs, switches, locks, meter, labels and overlays in
 * step with the processor and the session. Each test opens a processor with an editor, changes a
 * parameter, option or lock, and then calls the window's timer, action or change callback by hand,
 * so the update happens at a known moment. The two tests of the graphics refresh run the message
 * loop instead, because its completion arrives later. Panel knobs and switches are bound on
 * request, and the bypass button is bound at construction unless the window has already done so.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/SharedData.h"
#include "tests/support/ControlTestSupport.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
// A hang is a failure, not a wait.
bool runUntil (const std::function<bool()>& done)
{
    return messageloop::runUntil (done, 60000);
}

// Positions in the processor's parameter list. Mix comes before gain here, while the window's knob
// list holds gain first, so the two orders must not be mixed up.
constexpr int masterMix = 22;
constexpr int masterGain = 23;
constexpr int masterBypass = 24;

struct OpenWindow
{
    OpenWindow()
    {
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        // Set before the editor exists, because building the master section reads this option to
        // decide whether the meter is shown.
        processor->stereoCorrelation = true;
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
        window = editor->getWindow();
        bindBypassAsTheTopBarDoes();
    }

    ~OpenWindow()
    {
        // The editor goes first, since it still refers to the processor while it is being
        // destroyed.
        editor.reset();
        processor.reset();
    }

    juce::AudioProcessorParameter& parameter (int index) { return *processor->parameters[static_cast<size_t> (index)]; }

    // The Bypass button as the top bar leaves it: bound, counted as always
    // locked, without a lock mark, then set up by the master section.
    void bindBypassAsTheTopBarDoes()
    {
        auto& bypass = window->bypassButton;
        // A button already in the list is left as it is. Adding it again would name it twice in
        // the lock text and register it twice.
        if (window->buttons.contains (&bypass))
            return;
        window->buttons.add (&bypass);
        window->addAndMakeVisible (bypass);
        bypass.attachToParameter (&parameter (masterBypass), {}, {}, 865, 13);
        bypass.addListener (window);
        bypass.hasParameter = false;
        bypass.locked = true;
        bypass.lockMark.setVisible (false);
        window->buildModulesAndMasterSection();
    }

    // A panel's knob for a parameter, bound as the panel's build binds it.
    verdel::VerdelKnob& panelKnob (Module& panel, int slot, int parameterIndex)
    {
        // A knob the panel has already bound is reused, so a parameter does not end up with two
        // knobs in the list.
        for (auto* knob : panel.knobs)
            if (knob->parameter == &parameter (parameterIndex))
                return *knob;
        // Slots count through all panels: contour has 2, vibe 3 and slapback 3, so ambience starts
        // at slot 8. A new knob goes to the end of its panel's list, which makes the order of
        // calls the order of locks within a panel.
        auto& knob = *panel.knobSlots[slot];
        knob.attachToParameter (&parameter (parameterIndex), {}, 0, 28, 24);
        panel.knobs.add (&knob);
        return knob;
    }

    // Works as panelKnob does, with one switch per panel: the code is the panel's position, 1 for
    // vibe and 5 for stereo.
    verdel::VerdelButton& panelSwitch (Module& panel, int code, int parameterIndex)
    {
        for (auto* button : panel.switches)
            if (button->parameter == &parameter (parameterIndex))
                return *button;
        auto& button = panel.switchSlots[static_cast<size_t> (code)];
        button.attachToParameter (&parameter (parameterIndex), {}, {}, 43, 340);
        panel.switches.add (&button);
        return button;
    }

    // Runs one refresh pass at once, so a test need not wait for the timer or run the message
    // loop.
    void tick() { window->timerCallback (HalcyraPluginWindow::refreshTimer); }

    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
    // Belongs to the editor; it dangles once a test resets that.
    HalcyraPluginWindow* window = nullptr;
};

// Children are painted in index order, so a higher index lies in front. A component that is not a
// child gives -1.
int childIndex (const juce::Component& parent, const juce::Component& child)
{
    return parent.getIndexOfChildComponent (&child);
}
} // namespace

TEST (WindowLocks, RebuiltListFollowsControlListOrder)
{
    OpenWindow open;
    auto& w = *open.window;
    auto& ambienceLevel = open.panelKnob (w.ambienceModule, 8, 11);
    auto& contourHigh = open.panelKnob (w.contourModule, 1, 1);
    auto& vibeSwitch = open.panelSwitch (w.vibeModule, 1, 6);

    // Locked in the reverse of their order: the text follows the lists.
    ambienceLevel.setLocked (true);
    contourHigh.setLocked (true);
    // Locking a control changes only the control; this action makes the window gather the locked
    // ones and hand their names to the session.
    w.actionListenerCallback ("LockParameterUpdate");
    // Master Bypass leads because the window's own lists are walked before those of the panels.
    EXPECT_EQ (open.processor->session.parameterLockText(), "Master Bypass|Contour High|Ambience Level");
    EXPECT_EQ (open.processor->session.parameterLocks().joinIntoString ("|"), open.processor->session.parameterLockText());

    // A panel's switch comes after its knobs, before the next panel's.
    vibeSwitch.setLocked (true);
    w.actionListenerCallback ("LockParameterUpdate");
    EXPECT_EQ (open.processor->session.parameterLockText(), "Master Bypass|Contour High|Vibe Bypass|Ambience Level");

    // Other action strings leave the list alone.
    contourHigh.setLocked (false);
    for (const auto* message : {"VerdelKnobName", "midiLearning", "midiLearnCancel", "removeMidiLearned"})
        w.actionListenerCallback (message);
    EXPECT_EQ (open.processor->session.parameterLockText(), "Master Bypass|Contour High|Vibe Bypass|Ambience Level");
}

TEST (WindowLocks, LockAllAndUnlockAllKeepBypassLocked)
{
    OpenWindow open;
    auto& w = *open.window;
    auto& contourLow = open.panelKnob (w.contourModule, 0, 0);
    auto& stereoSwitch = open.panelSwitch (w.stereoModule, 5, 21);

    // Raised since the build, as a drag raises the frame.
    w.gainKnob.lockMark.toFront (false);
    w.indicator.toFront (false);
    w.actionListenerCallback ("LockParameterAll");
    const auto text = open.processor->session.parameterLockText();
    // Only the two ends and one knob between them are compared, so the check holds however many
    // panel controls are bound.
    EXPECT_TRUE (text.startsWith ("Master Gain|Master Mix|Master Bypass|")) << text;
    EXPECT_TRUE (text.contains ("|Contour Low|")) << text;
    EXPECT_TRUE (text.endsWith ("|Stereo Bypass")) << text;
    EXPECT_TRUE (w.gainKnob.locked && w.mixKnob.locked && contourLow.locked && stereoSwitch.locked);
    EXPECT_TRUE (w.gainKnob.lockMark.isVisible());
    // Bypass counts as locked throughout but does not show a mark, even when everything is locked.
    EXPECT_FALSE (w.bypassButton.lockMark.isVisible());

    w.actionListenerCallback ("unLockParameterAll");
    EXPECT_EQ (open.processor->session.parameterLockText(), "Master Bypass");
    EXPECT_EQ (open.processor->session.parameterLocks(), juce::StringArray ("Master Bypass"));
    // Unlocking all has to pass over bypass, or the randomizer's and the session's lock lists
    // would lose it.
    EXPECT_TRUE (w.bypassButton.locked);
    EXPECT_FALSE (w.gainKnob.locked || contourLow.locked || stereoSwitch.locked);
    EXPECT_FALSE (w.gainKnob.lockMark.isVisible());

    // The window's lock marks never cover the overlays.
    for (const auto* overlay : std::initializer_list<const juce::Component*>{&w.aboutWindow, &w.notificationWindow, &w.loadingOverlay})
    {
        EXPECT_GT (childIndex (w, *overlay), childIndex (w, w.gainKnob.lockMark));
        EXPECT_GT (childIndex (w, *overlay), childIndex (w, w.indicator));
    }
}

TEST (WindowLocks, RestoredLockListShowsTheKnobsMarkOnce)
{
    juce::MemoryBlock state;
    {
        // The state comes from a second processor, so the open window can learn of the locks only
        // through the restore.
        std::unique_ptr<HalcyraProcessor> source (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        source->session.setParameterLocks ({"Master Mix", "Master Bypass"});
        source->getStateInformation (state);
    }

    OpenWindow open;
    open.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    auto& w = *open.window;
    // Restoring the state only starts the timer; the controls take their locks when it fires.
    EXPECT_FALSE (w.mixKnob.lockMark.isVisible());
    EXPECT_TRUE (w.isTimerRunning (HalcyraPluginWindow::lockMarkTimer));

    w.timerCallback (HalcyraPluginWindow::lockMarkTimer);
    EXPECT_TRUE (w.mixKnob.locked);
    EXPECT_TRUE (w.mixKnob.lockMark.isVisible());
    // The mark sits 2 pixels inside the knob's corner: the knob is at 779, 174, so the mark is at
    // 781, 176.
    EXPECT_EQ (w.mixKnob.lockMark.getBounds(), juce::Rectangle<int> (781, 176, 13, 13));
    EXPECT_FALSE (w.gainKnob.locked);
    EXPECT_FALSE (w.bypassButton.lockMark.isVisible());
    // The callback stops its own timer, so one restore leads to one update.
    EXPECT_FALSE (w.isTimerRunning (HalcyraPluginWindow::lockMarkTimer));
}

TEST (WindowRefresh, ControlsFollowTheHostExceptWhilePressed)
{
    OpenWindow open;
    auto& w = *open.window;

    open.parameter (masterGain).setValueNotifyingHost (0.3f);
    open.parameter (masterBypass).setValueNotifyingHost (1.0f);
    open.tick();
    EXPECT_NEAR (w.gainKnob.getValue(), 0.3, 1e-6);
    EXPECT_TRUE (w.bypassButton.getToggleState());
    open.parameter (masterBypass).setValueNotifyingHost (0.0f);
    open.tick();
    EXPECT_FALSE (w.bypassButton.getToggleState());
    open.parameter (masterBypass).setValueNotifyingHost (0.5f);
    open.tick();
    EXPECT_TRUE (w.bypassButton.getToggleState()) << "the audio path bypasses at 0.5";

    // Stands for a knob held by the mouse. A refresh then leaves it at 0.3 although the host says
    // 0.7, so it does not jump under the user's hand; the first tick after release catches up.
    w.gainKnob.mouseIsDown = true;
    open.parameter (masterGain).setValueNotifyingHost (0.7f);
    open.tick();
    EXPECT_NEAR (w.gainKnob.getValue(), 0.3, 1e-6);
    w.gainKnob.mouseIsDown = false;
    open.tick();
    EXPECT_NEAR (w.gainKnob.getValue(), 0.7, 1e-6);

    // A module's overlay shows while the audio path does not run it (below 0.5).
    const std::pair<float, bool> rows[] = {{1.0f, false}, {0.49f, true}, {0.5f, false}, {0.0f, true}};
    for (const auto& [value, covered] : rows)
    {
        // Parameter 10 is the slapback switch. setValue does not notify listeners, so the overlay
        // can change only because the refresh reads the value itself.
        open.parameter (10).setValue (value);
        open.tick();
        EXPECT_EQ (w.slapbackModule.disabledOverlay.isVisible(), covered) << value;
        EXPECT_FALSE (w.contourModule.disabledOverlay.isVisible()) << value;
    }

    open.processor->session.setAllowModulesToMove (false);
    open.tick();
    // The panel's flag is the opposite of the session's option, and it follows at the next tick in
    // both directions.
    EXPECT_TRUE (w.stereoModule.movingDisabled);
    open.processor->session.setAllowModulesToMove (true);
    open.tick();
    EXPECT_FALSE (w.stereoModule.movingDisabled);
}

TEST (WindowRefresh, UserEditsReachTheHostInsideOneGesture)
{
    OpenWindow open;
    auto& w = *open.window;

    controltest::HostLog bypassLog (open.parameter (masterBypass));
    // The path a click and a wheel step take.
    w.bypassButton.setToggleState (true, juce::sendNotification);
    // The host must see one value change enclosed by a single begin and end of a gesture.
    EXPECT_EQ (bypassLog.events, "BVE");
    EXPECT_EQ (open.parameter (masterBypass).getValue(), 1.0f);

    open.parameter (masterGain).setValueNotifyingHost (0.2f);
    open.tick();
    // Attached after the setup write, so the log holds only what the double click causes.
    controltest::HostLog gainLog (open.parameter (masterGain));
    // A made-up event with a click count of 2 and no drag, aimed at the gain knob.
    const auto click = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         &w.gainKnob, &w.gainKnob, juce::Time(), {}, juce::Time(), 2, false);
    w.gainKnob.mouseDoubleClick (click);
    EXPECT_EQ (gainLog.events, "BVE");
    EXPECT_FLOAT_EQ (open.parameter (masterGain).getValue(), open.parameter (masterGain).getDefaultValue());
}

TEST (WindowRefresh, MeterShowsTheClampedSmoothedCorrelationWhileOn)
{
    OpenWindow open;
    auto& w = *open.window;
    // A reference to the processor's own value, so assigning to it takes the place of a
    // measurement by the audio path.
    auto& published = open.processor->publishedCorrelation();
    ASSERT_TRUE (w.correlationBar.isVisible());

    // Values beyond the range from -1 to 1 are cut off at its ends: 3 shows as 1 and -7 as -1.
    const std::pair<float, float> rows[] = {{0.4f, 0.4f}, {3.0f, 1.0f}, {-7.0f, -1.0f}};
    for (const auto& [measured, shown] : rows)
    {
        published = measured;
        open.tick();
        EXPECT_FLOAT_EQ (w.correlationBar.value, shown) << measured;
    }

    w.correlationBar.smoothingFactor = 0.5f;
    published = 1.0f;
    open.tick();
    // The meter stood at -1 and the new value is 1. Half of the distance of 2 is added, which
    // gives 0.
    EXPECT_FLOAT_EQ (w.correlationBar.value, 0.0f);
    // At a factor of 1 a single tick takes over the new value in full, which the final check for
    // 0.9 needs.
    w.correlationBar.smoothingFactor = 1.0f;

    // Off, or hidden: the meter keeps its value; on again: the current one.
    open.processor->stereoCorrelation = false;
    published = 0.9f;
    open.tick();
    EXPECT_FLOAT_EQ (w.correlationBar.value, 0.0f);
    open.processor->stereoCorrelation = true;
    // The option is on again here, so it is the hidden bar alone that keeps the value from moving.
    w.correlationBar.setVisible (false);
    open.tick();
    EXPECT_FLOAT_EQ (w.correlationBar.value, 0.0f);
    w.correlationBar.setVisible (true);
    open.tick();
    EXPECT_FLOAT_EQ (w.correlationBar.value, 0.9f);
}

TEST (WindowRefresh, NotificationsButtonFollowsThePopup)
{
    OpenWindow open;
    auto& w = *open.window;
    // The popup is shown and hidden directly, not through the button, so the button's state can
    // come only from the refresh.
    for (const bool shown : {true, false, true})
    {
        w.notificationWindow.setVisible (shown);
        open.tick();
        EXPECT_EQ (w.notificationsButton.getToggleState(), shown);
    }
}

TEST (WindowMaster, LayoutAndLabelsExistOnceAfterRebuilds)
{
    OpenWindow open;
    auto& w = *open.window;
    // Runs the build steps again on a window that is already built. A step that added to its lists
    // without emptying them first would show up below as duplicates.
    w.buildTopBar();
    open.bindBypassAsTheTopBarDoes();
    w.buildModulesAndMasterSection();

    EXPECT_EQ (w.knobs, (juce::Array<verdel::VerdelKnob*>{&w.gainKnob, &w.mixKnob}));
    EXPECT_EQ (w.gainKnob.parameter, &open.parameter (masterGain));
    EXPECT_EQ (w.mixKnob.parameter, &open.parameter (masterMix));
    EXPECT_EQ (w.gainKnob.getBounds(), juce::Rectangle<int> (779, 69, 63, 63));
    EXPECT_EQ (w.mixKnob.getBounds(), juce::Rectangle<int> (779, 174, 63, 63));
    // The mark is a child of the window and not of the knob, so its bounds are in window
    // coordinates: 779 + 2 and 69 + 2.
    EXPECT_EQ (w.gainKnob.lockMark.getParentComponent(), &w);
    EXPECT_EQ (w.gainKnob.lockMark.getBounds(), juce::Rectangle<int> (781, 71, 13, 13));
    EXPECT_EQ (w.gainKnob.popupParent, &w);
    EXPECT_FLOAT_EQ (w.gainKnob.bubbleOffsetY, -95.0f);
    EXPECT_EQ (w.correlationBar.getBounds(), juce::Rectangle<int> (760, 274, 100, 30));

    // One expected label, with the window's list that should own it.
    struct Row
    {
        const juce::OwnedArray<juce::Label>* list;
        const char* text;
        juce::Rectangle<int> bounds;
        float height;
        bool bold;
    };
    const Row rows[] = {
        {&w.masterLabels.titles, "MASTER", {750, 408, 122, 22}, 18.0f, true},
        {&w.masterLabels.captions, "GAIN", {769, 49, 83, 22}, 14.0f, false},
        {&w.masterLabels.captions, "MIX", {769, 154, 83, 22}, 14.0f, false},
        {&w.masterLabels.captions, "CORRELATION", {750, 261, 120, 22}, 14.0f, false},
        {&w.masterLabels.scaleLabels, "-inf", {767, 122, 40, 20}, 10.0f, false},
        {&w.masterLabels.scaleLabels, "0dB", {817, 122, 40, 20}, 10.0f, false},
        {&w.masterLabels.scaleLabels, "0%", {767, 227, 40, 20}, 10.0f, false},
        {&w.masterLabels.scaleLabels, "100%", {817, 227, 40, 20}, 10.0f, false},
    };
    EXPECT_EQ (w.masterLabels.titles.size(), 1);
    EXPECT_EQ (w.masterLabels.captions.size(), 3);
    EXPECT_EQ (w.masterLabels.switchLabels.size(), 0);
    EXPECT_EQ (w.masterLabels.scaleLabels.size(), 4);
    for (const auto& row : rows)
    {
        // Counts the matches, so a missing label fails as well as a doubled one.
        int found = 0;
        for (auto* label : *row.list)
        {
            if (label->getText() != row.text)
                continue;
            ++found;
            EXPECT_EQ (label->getParentComponent(), &w) << row.text;
            EXPECT_EQ (label->getBounds(), row.bounds) << row.text;
            EXPECT_EQ (label->getJustificationType(), juce::Justification::centred) << row.text;
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), row.height) << row.text;
            EXPECT_EQ (label->getFont().isBold(), row.bold) << row.text;
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffc1c1c1)) << row.text;
            // Both start as true, so the check passes only if the label reports false for each. A
            // label that took clicks would keep them from what lies beneath it.
            bool self = true, children = true;
            label->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children) << row.text;
        }
        EXPECT_EQ (found, 1) << row.text;
    }
    // A rebuild replaces the labels, so this pointer has to be set anew each time or it would
    // refer to a deleted one.
    EXPECT_EQ (w.correlationCaption, w.masterLabels.captions[2]);

    // Searches the window's children as well as the lists, to catch a label that left its list but
    // stayed in the window. The eight texts differ, so each label is counted at most once.
    int labelsInWindow = 0;
    for (auto* child : w.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            for (const auto& row : rows)
                labelsInWindow += label->getText() == row.text ? 1 : 0;
    EXPECT_EQ (labelsInWindow, 8);

    // The meter and its caption follow the option at every build.
    open.processor->stereoCorrelation = false;
    // Changing the option alone does not hide the meter in this test; the build after it reads the
    // new value.
    w.buildModulesAndMasterSection();
    EXPECT_FALSE (w.correlationBar.isVisible());
    EXPECT_FALSE (w.correlationCaption->isVisible());
}

TEST (WindowRefresh, GraphicsRefreshCoversTheWindowUntilItsRebuild)
{
    OpenWindow open;
    auto& w = *open.window;
    open.processor->session.setBrightness (0.2f);
    // Puts the mark and the indicator in front first, so the order checked at the end must come
    // from the rebuild.
    w.gainKnob.lockMark.toFront (false);
    w.indicator.toFront (false);

    // Two requests in a row (a brightness drag): covered until the last.
    w.refreshGraphics();
    open.processor->session.setBrightness (0.25f);
    w.refreshGraphics();
    // The message loop has not run yet, so the cover must already be up when refreshGraphics
    // returns.
    EXPECT_TRUE (w.loadingOverlay.isVisible());
    EXPECT_TRUE (w.loadingOverlay.isTimerRunning());
    ASSERT_TRUE (runUntil ([&w]
                            { return !w.loadingOverlay.isVisible(); }));
    EXPECT_FALSE (w.loadingOverlay.isTimerRunning());
    // The later request wins: 0.25, not the 0.2 set at first.
    EXPECT_EQ (open.processor->sharedData->brightness, 0.25f);
    EXPECT_EQ (w.masterLabels.titles.size(), 1);
    EXPECT_EQ (w.knobs.size(), 2);
    for (const auto* overlay : std::initializer_list<const juce::Component*>{&w.aboutWindow, &w.notificationWindow, &w.loadingOverlay})
    {
        EXPECT_GT (childIndex (w, *overlay), childIndex (w, w.gainKnob.lockMark));
        EXPECT_GT (childIndex (w, *overlay), childIndex (w, w.indicator));
    }

    // Sets brightness and contrast back to zero, with an empty completion because nothing waits
    // for it.
    open.processor->sharedData->setBrightnessContrast (0.0f, 0.0f, {});
}

TEST (WindowRefresh, CompletionAfterTheWindowIsGoneDoesNothing)
{
    OpenWindow open;
    auto store = open.processor->sharedData;
    open.processor->session.setBrightness (0.1f);
    open.window->refreshGraphics();
    // Only the editor goes. The processor and its store stay, so the request still completes and
    // its completion must cope with a window that no longer exists.
    open.editor.reset();

    // Completions run in request order, so this one runs after the window's.
    bool later = false;
    // The flag is captured by reference, and waiting for it below keeps it in scope until the
    // completion has run.
    store->setBrightnessContrast (0.0f, 0.0f, [&later]
                                  { later = true; });
    EXPECT_TRUE (runUntil ([&later]
                            { return later; }));
}

// The master column at the three window scales; written out when
// HALCYRA_SNAPSHOT_DIR names a folder.
TEST (WindowMaster, SnapshotsAtEveryScale)
{
    OpenWindow open;
    auto& w = *open.window;
    open.parameter (masterGain).setValueNotifyingHost (0.75f);
    open.parameter (masterMix).setValueNotifyingHost (0.4f);
    open.processor->publishedCorrelation() = 0.6f;
    open.tick();
    // Locks everything so that the lock marks appear in the pictures too.
    w.actionListenerCallback ("LockParameterAll");

    // The master column in window coordinates: 160 wide from x = 740, and down to y = 445, just
    // below the MASTER title that ends at 430.
    const juce::Rectangle<int> area (740, 40, 160, 405);
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});
    for (const auto scale : {0.5f, 1.0f, 2.0f})
    {
        const auto image = w.createComponentSnapshot (area, true, scale);
        // The picture's width follows the scale: 80, 160 and 320 pixels.
        ASSERT_EQ (image.getWidth(), static_cast<int> (std::lround (160 * scale)));
        // The meter's bar at +0.6 is green, right of the centre.
        const auto bar = image.getPixelAt (static_cast<int> ((760 - 740 + 66) * scale), static_cast<int> ((274 - 40 + 15) * scale));
        // The meter starts at 760, 274 and is 100 wide, so 66 lies 16 pixels right of its middle.
        // Within the picture that is 86, 249 at scale 1 and 43, 124 at scale 0.5, where the
        // fraction is cut off.
        EXPECT_GT (bar.getGreen(), bar.getRed()) << scale;

        if (folder.isNotEmpty())
        {
            juce::File file (juce::File (folder).getChildFile ("master-section-" + juce::String (scale, 1) + ".png"));
            // An output stream on an existing file writes at its end, so an older picture has to
            // go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

TEST (WindowRefresh, ChosenPresetLoadsAndTheMasterControlsFollowAtOnce)
{
    OpenWindow open;
    auto& w = *open.window;
    open.parameter (masterGain).setValueNotifyingHost (0.1f);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("window-preset", ".bxp");
    ASSERT_TRUE (file.replaceWithText (open.processor->createPresetText()));
    // Moves the gain away from the 0.1 stored in the file, so that loading the preset makes a
    // visible difference.
    open.parameter (masterGain).setValueNotifyingHost (0.9f);
    open.tick();

    // Fills the box by hand as if it had listed one preset: entries count from 1, so the file is
    // entry 1 and the next free id is 2.
    w.presetBox.presetPaths = juce::StringArray (file.getFullPathName());
    w.presetBox.nextId = 2;
    w.presetBox.currentIndex = 1;
    // Only the preset box's changes count.
    w.changeListenerCallback (&w.contourModule);
    EXPECT_FLOAT_EQ (open.parameter (masterGain).getValue(), 0.9f);

    w.changeListenerCallback (&w.presetBox);
    EXPECT_FLOAT_EQ (open.parameter (masterGain).getValue(), 0.1f);
    // There is no tick after the callback, so the knob must have been refreshed within it.
    EXPECT_NEAR (w.gainKnob.getValue(), 0.1, 1e-6);
    file.deleteFile();
}
