/*
 * Opens the real plugin editor on a real processor, with no host around it, and checks what a user
 * would meet: sizes, overlays, the saved scale, the top bar, mouse presses and rendered pixels. An
 * OpenEditor puts the scale in the processor's session first and creates the editor second, so the
 * window opens at that scale. The layout itself stays 900 x 445 and a transform enlarges or
 * shrinks it. The scale reaches the product settings file from a timer, so tests about saving
 * delete that file first and then run the message loop until the timer has had its time.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"
#include "tests/support/ControlTestSupport.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
using messageloop::runFor;
using messageloop::runUntil;

// A processor and its editor, opened at a chosen window scale and closed together when the test's
// scope ends.
struct OpenEditor
{
    explicit OpenEditor (double scale = 1.0)
    {
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        // The scale must be in the session before createEditor(), because the tests expect the
        // editor to have its scaled size as soon as it exists.
        processor->session.setWindowScale (scale);
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
    }

    ~OpenEditor()
    {
        // An editor refers to its processor, and a JUCE processor expects its editor to be gone
        // before it is destroyed. The reset does nothing if a test has already closed the editor
        // itself.
        editor.reset();
        processor.reset();
    }

    // Declared before the editor, so that plain member destruction, which runs backwards, would
    // also end with the processor.
    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
};

juce::File productSettingsFile()
{
    return verdel::PluginSettings().getProductSettingsFile();
}

// The scale in the product settings file, read without creating the file
// as a settings store would; -1 when there is none.
double storedScale()
{
    const auto file = productSettingsFile();
    if (!file.existsAsFile())
        return -1.0;
    const auto xml = juce::XmlDocument::parse (file);
    // A file that does not parse, or has no WindowSize, gives -1 like a missing one. Waiting for a
    // value above 0 therefore also waits through a file that cannot be read yet.
    return xml != nullptr && xml->hasAttribute ("WindowSize") ? xml->getDoubleAttribute ("WindowSize") : -1.0;
}

// Looks at direct children only and gives the first resizer corner, or null when the editor has
// none.
juce::ResizableCornerComponent* findCorner (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}

// Checks that the two holders of the scale agree: the session, which is a double, and the window's
// transform, which is float. That is why the transform is compared with a tolerance. The row text
// names the failing case.
void expectScale (const OpenEditor& open, double scale, const std::string& row)
{
    EXPECT_DOUBLE_EQ (open.processor->session.windowScale(), scale) << row;
    EXPECT_NEAR (open.editor->getWindow()->getTransform().mat00, static_cast<float> (scale), 1e-6f) << row;
    EXPECT_NEAR (open.editor->getWindow()->getTransform().mat11, static_cast<float> (scale), 1e-6f) << row;
}

// Writes a PNG for viewing and asserts nothing. Without the environment variable it returns before
// rendering, so normal runs leave no files.
void saveSnapshot (juce::Component& component, const juce::String& name)
{
    const char* folder = std::getenv ("HALCYRA_SNAPSHOT_DIR");
    if (folder == nullptr)
        return;
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    auto file = juce::File (folder).getChildFile (name + ".png");
    // A JUCE FileOutputStream appends to a file that exists, so a picture from an earlier run must
    // go first or the new one would land behind it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST (EditorShell, SizeFollowsTheStoredScaleTruncated)
{
    struct Case
    {
        double scale;
        int width, height;
    };

    // The height is 445 times the scale with the fraction dropped: 0.5 gives 222.5 and so 222,
    // 0.75 gives 333.75 and so 333, 1.25 gives 556.25 and so 556.
    for (const auto& c : {Case{0.5, 450, 222}, Case{0.75, 675, 333}, Case{1.0, 900, 445}, Case{1.25, 1125, 556}, Case{2.0, 1800, 890}})
    {
        OpenEditor open (c.scale);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_EQ (open.editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ (open.editor->getHeight(), c.height) << c.scale;

        auto* window = open.editor->getWindow();
        ASSERT_NE (window, nullptr);
        // The window keeps its unscaled size at every scale. Only its transform changes, so child
        // positions can be written in 900 x 445 coordinates.
        EXPECT_EQ (window->getWidth(), 900);
        EXPECT_EQ (window->getHeight(), 445);
        EXPECT_NEAR (window->getTransform().mat00, static_cast<float> (c.scale), 1e-6f);

        // The truncated size is on the aspect: no correction follows.
        controltest::pumpMessages();
        EXPECT_EQ (open.editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ (open.editor->getHeight(), c.height) << c.scale;
    }
}

TEST (EditorShell, OverlaysStartHiddenAboveEverything)
{
    OpenEditor open;
    auto* window = open.editor->getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOpaque());

    for (auto* overlay : std::initializer_list<juce::Component*>{&window->aboutWindow, &window->notificationWindow, &window->loadingOverlay})
    {
        EXPECT_EQ (overlay->getParentComponent(), window);
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_TRUE (overlay->isAlwaysOnTop());
        // Covering the full window is what lets an overlay hide all the controls below it once it
        // is shown.
        EXPECT_EQ (overlay->getBounds(), window->getLocalBounds());
    }
}

TEST (EditorShell, OpeningSavesTheScaleOnceAfterADelay)
{
    // A file left by an earlier test would look like an immediate save.
    productSettingsFile().deleteFile();
    OpenEditor open (0.75);
    // No messages have run since the editor opened, so a timer cannot have fired yet. A value here
    // could only come from a save made during opening.
    EXPECT_EQ (storedScale(), -1.0) << "saved at once instead of after the delay";

    ASSERT_TRUE (runUntil ([]
                           { return storedScale() > 0.0; }));
    EXPECT_DOUBLE_EQ (storedScale(), 0.75);

    // The save timer stops after its one save.
    productSettingsFile().deleteFile();
    // Twice the delay leaves room for a timer that was still repeating to write the file again.
    runFor (2 * HalcyraEditor::saveDelayMs);
    EXPECT_FALSE (productSettingsFile().existsAsFile());
}

TEST (EditorShell, ClosingCancelsAPendingSave)
{
    productSettingsFile().deleteFile();
    {
        OpenEditor open (1.5);
        // Closes the editor while its save is still pending, since no message has run yet. The
        // processor stays alive, so only the editor's end can stop the save.
        open.editor.reset();
        runFor (2 * HalcyraEditor::saveDelayMs);
    }
    EXPECT_EQ (storedScale(), -1.0);
}

TEST (EditorShell, DoubleClickOnTheCornerResetsToScaleOne)
{
    // Starts at 2.0 so that a reset to 1.0 shows in both the size, 1800 to 900, and the stored
    // value.
    OpenEditor open (2.0);
    auto* corner = findCorner (*open.editor);
    ASSERT_NE (corner, nullptr);

    // A single click changes nothing: the opening's save comes and the size stays.
    productSettingsFile().deleteFile();
    // The event is handed straight to the editor with the corner as its component, as a mouse
    // listener would receive it. The last argument is the click count.
    open.editor->mouseDown (controltest::mouseAt (*corner, {5.0f, 5.0f}, {}, {5.0f, 5.0f}, 1));
    ASSERT_TRUE (runUntil ([]
                           { return storedScale() > 0.0; }));
    EXPECT_EQ (open.editor->getWidth(), 1800);
    EXPECT_DOUBLE_EQ (storedScale(), 2.0);

    // A press on the window, even a double one, is not the corner's.
    open.editor->mouseDown (controltest::mouseAt (*open.editor->getWindow(), {5.0f, 5.0f}, {}, {5.0f, 5.0f}, 2));
    // Three times the reset delay, so a reset wrongly started by this press would have happened
    // before the size is checked.
    runFor (3 * HalcyraEditor::resetDelayMs);
    EXPECT_EQ (open.editor->getWidth(), 1800);

    // Removes the 2.0 saved above. The next positive value can then only be written after the
    // double click, so the wait cannot end early.
    productSettingsFile().deleteFile();
    open.editor->mouseDown (controltest::mouseAt (*corner, {5.0f, 5.0f}, {}, {5.0f, 5.0f}, 2));
    ASSERT_TRUE (runUntil ([]
                           { return storedScale() > 0.0; }));
    EXPECT_EQ (open.editor->getWidth(), 900);
    EXPECT_EQ (open.editor->getHeight(), 445);
    expectScale (open, 1.0, "after the reset");
    EXPECT_DOUBLE_EQ (storedScale(), 1.0);
}

TEST (EditorShell, CornerDragKeepsTheAspectWithinTheLimits)
{
    struct Case
    {
        int requestedWidth, requestedHeight;
        int width, height;
        double scale;
    };

    // A request is limited to 450 to 1800 wide and the height follows the width: 1000 gives 494.4
    // and so 494. Exact halves differ from the truncation used at opening: 1350 gives 667.5 and
    // ends at 668, while 450 gives 222.5 and ends at 222.
    for (const auto& c : {Case{2400, 1200, 1800, 890, 2.0}, Case{1800, 890, 1800, 890, 2.0}, Case{300, 150, 450, 222, 0.5},
                          Case{449, 222, 450, 222, 0.5}, Case{1350, 667, 1350, 668, 1.5}, Case{1000, 494, 1000, 494, 1000.0 / 900.0}})
    {
        OpenEditor open;
        const auto row = std::to_string (c.requestedWidth) + " x " + std::to_string (c.requestedHeight);

        // What the corner does with a drag to that size.
        open.editor->getConstrainer()->setBoundsForComponent (open.editor.get(), {0, 0, c.requestedWidth, c.requestedHeight}, false, false,
                                                              true, true);
        // The scale checked after the size comes from the corrected width, not the requested one:
        // a request for 2400 ends at 1800 / 900 = 2.0.
        EXPECT_EQ (open.editor->getWidth(), c.width) << row;
        EXPECT_EQ (open.editor->getHeight(), c.height) << row;
        expectScale (open, c.scale, row);
    }
}

TEST (EditorShell, AHostSizeOffTheAspectSettlesWhereTheCornerWould)
{
    struct Case
    {
        int requestedWidth, requestedHeight;
        int width, height;
    };

    // A VST2 wrapper sets the size the host's window has, unconstrained.
    for (const auto& c : {Case{1000, 1000, 1000, 494}, Case{3000, 500, 1800, 890}, Case{200, 800, 450, 222}, Case{1350, 600, 1350, 668},
                          Case{1000, 495, 1000, 495}})
    {
        OpenEditor open;
        const auto row = std::to_string (c.requestedWidth) + " x " + std::to_string (c.requestedHeight);

        // setSize() does not go through the constrainer, unlike the corner. The editor has to
        // notice the odd size itself, and the messages are pumped before checking so that a posted
        // correction has arrived.
        open.editor->setSize (c.requestedWidth, c.requestedHeight);
        controltest::pumpMessages();
        EXPECT_EQ (open.editor->getWidth(), c.width) << row;
        EXPECT_EQ (open.editor->getHeight(), c.height) << row;
        // The width decides. 1000 x 1000 keeps its width and becomes 494 high, while 1000 x 495 is
        // left alone, being less than a pixel from the exact 494.4.
        expectScale (open, c.width / 900.0, row);
    }
}

TEST (EditorShell, TopBarFollowsItsTable)
{
    OpenEditor open;
    auto& w = *open.editor->getWindow();

    struct Row
    {
        const char* name;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    };

    // Bounds are in the window's unscaled coordinates. Neighbours depend on each other: the preset
    // frame spans 299 to 621 and its last button ends at 589 + 31 = 620, so widening one control
    // means moving those after it.
    const Row rows[] = {
        {"pluginNameLabel", w.pluginNameLabel, {39, 0, 150, 46}},
        {"logoButton", w.logoButton, {0, 0, 150, 46}},
        {"presetBoxFrame", w.presetBoxFrame, {299, 9, 322, 29}},
        {"prevButton", w.prevButton, {301, 10, 21, 12}},
        {"nextButton", w.nextButton, {301, 24, 21, 12}},
        {"presetBox", w.presetBox, {322, 10, 202, 25}},
        {"saveButton", w.saveButton, {525, 10, 31, 25}},
        {"deleteButton", w.deleteButton, {557, 10, 31, 25}},
        {"randomizerButton", w.randomizerButton, {589, 10, 31, 25}},
        {"rightBoxFrame", w.rightBoxFrame, {800, 9, 92, 29}},
        {"notificationsButton", w.notificationsButton, {805, 13, 20, 20}},
        {"notificationBadge", w.notificationBadge, {817, 10, 11, 16}},
        {"optionsButton", w.optionsButton, {835, 13, 20, 20}},
        {"bypassButton", w.bypassButton, {865, 13, 20, 20}},
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.component.getBounds(), row.bounds) << row.name;
        EXPECT_EQ (row.component.getParentComponent(), &w) << row.name;
        EXPECT_TRUE (row.component.isVisible()) << row.name;
    }

    // The logo is fitted, centred, into (7, 5, 35, 35).
    ASSERT_NE (w.logo, nullptr);
    // The drawable's bounds are in its own units, and its transform takes them into the window,
    // where they can be compared with the fit area.
    const auto logoArea = w.logo->getDrawableBounds().transformedBy (w.logo->getTransform());
    const juce::Rectangle<float> fitArea (7.0f, 5.0f, 35.0f, 35.0f);
    EXPECT_NEAR (logoArea.getCentreX(), fitArea.getCentreX(), 0.01f);
    EXPECT_NEAR (logoArea.getCentreY(), fitArea.getCentreY(), 0.01f);
    // A fit that keeps the aspect fills at least one side of the square. Which side depends on the
    // artwork, so either is accepted.
    EXPECT_TRUE (juce::approximatelyEqual (logoArea.getWidth(), 35.0f) || juce::approximatelyEqual (logoArea.getHeight(), 35.0f));
    EXPECT_TRUE (fitArea.expanded (0.01f).contains (logoArea));

    EXPECT_EQ (w.pluginNameLabel.getText(), "HALCYRA");
    EXPECT_EQ (w.pluginNameLabel.getName(), "pluginName");

    // Clicks pass through the name and the badge to the buttons under them.
    EXPECT_EQ (w.getComponentAt (100, 20), &w.logoButton);
    // The point (822, 16) lies in both the badge, which starts at (817, 10), and the button, which
    // starts at (805, 13). Getting the button proves that the badge lets the mouse through.
    EXPECT_EQ (w.getComponentAt (822, 16), &w.notificationsButton);

    // The preset arrows and command buttons carry their titles for screen readers.
    EXPECT_EQ (w.prevButton.getTitle(), "Prev Preset");
    EXPECT_EQ (w.bypassButton.getTitle(), "Bypass");
}

TEST (EditorShell, BypassFollowsItsParameterOutsideEveryLock)
{
    OpenEditor open;
    auto& w = *open.editor->getWindow();
    auto* bypass = open.processor->parameters[ParameterIndex::masterBypass];

    EXPECT_EQ (w.bypassButton.parameter, bypass);
    // The button has its parameter and still reports hasParameter as false, so code must not treat
    // the flag as a null check on the pointer.
    EXPECT_FALSE (w.bypassButton.hasParameter);
    EXPECT_TRUE (w.bypassButton.locked);
    EXPECT_FALSE (w.bypassButton.lockMark.isVisible());
    EXPECT_TRUE (w.bypassButton.getClickingTogglesState());

    // A lock-all leaves it locked and unmarked; an unlock-all keeps it locked.
    w.bypassButton.setLocked (false);
    EXPECT_TRUE (w.bypassButton.locked);
    EXPECT_FALSE (w.bypassButton.lockMark.isVisible());
}

TEST (EditorShell, RebuildingLeavesOneOfEverythingUnderTheOverlays)
{
    OpenEditor open;
    auto& w = *open.editor->getWindow();
    // Taken before any rebuild, as the baseline that repeated building must come back to.
    const auto childrenAfterOpening = w.getNumChildComponents();
    const auto linkItems = w.linksMenu.getNumItems();

    // What a graphics refresh does, twice.
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        // The overlays are raised last, after both builders have had their chance to add children
        // to the window.
        w.buildTopBar();
        w.buildModulesAndMasterSection();
        w.raiseOverlays();
    }

    // Building again must not append the bypass button a second time, or this would be 2 or 3.
    EXPECT_EQ (w.buttons.size(), 1);
    EXPECT_EQ (w.buttons.indexOf (&w.bypassButton), 0);
    EXPECT_EQ (w.linksMenu.getNumItems(), linkItems);
    EXPECT_EQ (w.getNumChildComponents(), childrenAfterOpening);

    int drawables = 0;
    // Counts by type, since a logo left over from an earlier build would no longer be reachable
    // through w.logo.
    for (auto* child : w.getChildren())
        drawables += dynamic_cast<juce::Drawable*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (drawables, 1) << "one logo";
    EXPECT_EQ (w.logo->getParentComponent(), &w);
    EXPECT_GT (w.getIndexOfChildComponent (w.logo.get()), w.getIndexOfChildComponent (&w.background));
    EXPECT_EQ (w.getIndexOfChildComponent (&w.background), 0);

    // The drag frame may be brought forward while dragging; the overlays
    // still come last, in their order.
    w.indicator.toFront (false);
    w.raiseOverlays();
    const auto n = w.getNumChildComponents();
    // Keeps n - 3 a valid child index for the checks that follow.
    ASSERT_GE (n, 3);
    EXPECT_EQ (w.getChildComponent (n - 3), &w.aboutWindow);
    EXPECT_EQ (w.getChildComponent (n - 2), &w.notificationWindow);
    EXPECT_EQ (w.getChildComponent (n - 1), &w.loadingOverlay);
}

TEST (EditorShell, APressOnTheWindowClosesTheMasterEditBubbles)
{
    OpenEditor open;
    auto& w = *open.editor->getWindow();

    // The master section binds GAIN and MIX; bind them here if it has not.
    if (w.knobs.isEmpty())
        w.knobs.addArray ({&w.gainKnob, &w.mixKnob});
    if (w.gainKnob.parameter == nullptr)
        w.gainKnob.setParameter (open.processor->parameters[ParameterIndex::masterGain]);
    if (w.mixKnob.parameter == nullptr)
        w.mixKnob.setParameter (open.processor->parameters[ParameterIndex::masterMix]);

    for (auto* knob : w.knobs)
    {
        knob->editValueEnabled = true;
        knob->openEditBubble();
        ASSERT_NE (knob->editBubble, nullptr) << knob->getName();
        // Stops a timer that opening the bubble may have started, so one found running later must
        // come from the press.
        knob->editBubble->stopTimer();
    }

    w.mouseDown (controltest::mouseAt (w, {450.0f, 200.0f}, {}, {450.0f, 200.0f}));

    for (auto* knob : w.knobs)
    {
        // The press does not delete the bubbles at once. They still exist here, with a 100 ms
        // timer running.
        EXPECT_TRUE (knob->editBubble->isTimerRunning()) << knob->getName();
        EXPECT_EQ (knob->editBubble->getTimerInterval(), 100) << knob->getName();
    }
}

TEST (EditorShell, TheBadgeShowsNoCountOverAnEmptyList)
{
    OpenEditor open;
    auto& w = *open.editor->getWindow();

    // No news document in a fresh home: nothing to count.
    EXPECT_EQ (w.notificationBadge.getAmount(), 0);

    w.showNotifications();
    EXPECT_TRUE (w.notificationWindow.isVisible());
    // The list holds one entry even with no news, so the badge cannot simply show the number of
    // entries.
    EXPECT_EQ (w.notificationWindow.list.entries.size(), 1);
    EXPECT_EQ (w.notificationBadge.getAmount(), 0);
}

TEST (EditorShell, RendersTheWholeWindowAtEachScale)
{
    for (const double scale : {0.5, 1.0, 2.0})
    {
        OpenEditor open (scale);
        // The snapshot is taken at factor 1 of the already scaled editor, so its pixels are 450,
        // 900 or 1800 across and the positions below must be multiplied by the scale.
        const auto image = open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), open.editor->getWidth());

        // The preset frame's fill, seen through the preset box left of its text.
        const auto frame = image.getPixelAt (juce::roundToInt (340 * scale), juce::roundToInt (15 * scale));
        // The sampled point is (340, 15) unscaled, inside the preset box that starts at (322, 10);
        // at scale 2.0 that is pixel (680, 30).
        EXPECT_EQ (frame.getARGB(), 0xff232323) << scale;

        // The product name is drawn in the light text colour somewhere in its label.
        bool nameDrawn = false;
        // The scan starts at x 45 because the logo's area ends at 7 + 35 = 42, and a bright logo
        // pixel must not pass for text. Both loops stop at the first bright pixel.
        for (int y = 0; y < juce::roundToInt (46 * scale) && !nameDrawn; ++y)
            for (int x = juce::roundToInt (45 * scale); x < juce::roundToInt (180 * scale) && !nameDrawn; ++x)
                nameDrawn = image.getPixelAt (x, y).getBrightness() > 0.6f;
        EXPECT_TRUE (nameDrawn) << scale;

        saveSnapshot (*open.editor, "EditorShell_scale_" + juce::String (scale, 1));
    }
}
