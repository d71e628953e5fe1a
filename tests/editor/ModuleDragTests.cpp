/*
 * Drives module panels with made-up mouse events and checks that the shown order, the processor's
 * order and the saved state change at the right moments. A panel is known by its code, 0 to 5, and
 * panelOrder in the window tells which code stands in which slot. During a drag the window
 * reorders and the other panels glide, but the processor keeps its order until the release writes
 * the shown one. In the other direction, syncModuleOrderFromProcessor() brings the processor's
 * order to the window, except during a drag. Since glides take time, tests compare an animation's
 * destination or finish the animations first.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"
#include "editor/ModuleSlots.h"
#include "engine/ModuleChain.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using Order = std::array<int, 6>;

// A processor with an open editor, plus shortcuts to the window inside it. The tests read and set
// the window's own members directly.
struct OpenWindow
{
    OpenWindow()
    {
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
        window = editor->getWindow();
    }

    ~OpenWindow()
    {
        // The editor goes first because it works on the processor. From here on the window pointer
        // must not be used either.
        editor.reset();
        processor.reset();
    }

    // Goes from slot to code through the current panelOrder, so the same slot can give another
    // panel after a drag. Keep the returned reference when the panel itself is meant.
    Module& panelAt (int slot) { return *window->getModulePanel (window->panelOrder[static_cast<size_t> (slot)]); }

    // Reads the order the way a host would get it, from the saved state's Module0 to Module5
    // attributes. A missing attribute becomes -1, which can match no valid order.
    Order stateOrder()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
        Order order{};

        for (size_t slot = 0; slot < order.size(); ++slot)
            order[slot] = xml->getIntAttribute ("Module" + juce::String (slot), -1);

        return order;
    }

    void finishAnimations()
    {
        // Passing true puts the components at their destinations rather than leaving them halfway,
        // so bounds can be compared straight afterwards.
        for (int code = 0; code < 6; ++code)
            window->getModulePanel (code)->animator.cancelAllAnimations (true);
    }

    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
    // Not owned: it belongs to the editor and is valid only while the editor lives.
    HalcyraPluginWindow* window = nullptr;
};

juce::Rectangle<int> slotBounds (int slot)
{
    // Slots are 120 wide and start at 31, so slot 2 stands at 31 + 240 = 271 and slot 5 ends at
    // 751.
    return {31 + 120 * slot, 45, 120, 398};
}

// A mouse held on a panel and moved sideways, as the panel receives it: each
// event's position is relative to the panel where it stands at that moment.
class Gesture
{
public:
    // The grip is half way across the 120-wide panel and is kept in the parent's coordinates,
    // which do not move with the panel. For slot 2 it starts at (331, 245).
    explicit Gesture (Module& panelToDrag)
        : panel (panelToDrag), down (panel.getPosition().toFloat() + juce::Point<float> (60.0f, 200.0f)) {}

    void press() { panel.mouseDown (eventAt (down)); }

    // In 10-point steps, as a mouse reports a sweep.
    void moveBy (float dx)
    {
        // At least one step, so even a zero move sends a drag event. A move of 100 becomes 10
        // events, and one of -90 becomes 9.
        const auto steps = juce::jmax (1, juce::roundToInt (std::abs (dx) / 10.0f));

        for (int i = 1; i <= steps; ++i)
            panel.mouseDrag (eventAt (down + juce::Point<float> (dx * (float)i / (float)steps, 3.0f)));

        // Remembers where the pointer ended, so a further move or the release continues from
        // there. The 3 points of vertical drift in the drag events are not kept.
        down += juce::Point<float> (dx, 0.0f);
    }

    // Sent with no button held, as the modifiers are once the mouse is up.
    void release() { panel.mouseUp (eventAt (down, juce::ModifierKeys())); }

private:
    juce::MouseEvent eventAt (juce::Point<float> inParent, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Takes the panel's position anew for each event. With a grip at 60, a pointer 10 further
        // right reads 70; once the panel has followed, the next step reads 70 again instead of 80.
        const auto position = inParent - panel.getPosition().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // The current position is also passed as the mouse-down position, so the event's own drag
        // distance is always zero. The panel has to remember by itself where it was gripped.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &panel, &panel, now, position, now, 1, true);
    }

    Module& panel;
    // The pointer in the parent's coordinates: the press point at first, then the end of the
    // latest move.
    juce::Point<float> down;
};

// The result is a gap from 0 to 6, not a panel's slot. The rows fit a change at 35 past each
// slot's left edge: 151 + 35 = 186 is the first x that gives 2, 391 + 35 = 426 the first that
// gives 4, and 631 + 35 = 666 the first that gives 6. Positions far outside stay at 0 or 6.
TEST (ModuleDrag, DropSlotUnderALeftEdge)
{
    struct Row
    {
        int x, slot;
    };

    // Slot 2 stands at 271: 100 right is just right of itself, 160 right is
    // past slot 3, 90 left is before slot 1; 666 is after the last panel.
    for (const auto& row : {Row{271, 2}, Row{371, 3}, Row{425, 3}, Row{426, 4}, Row{431, 4}, Row{186, 2}, Row{185, 1},
                            Row{181, 1}, Row{665, 5}, Row{666, 6}, Row{2000, 6}, Row{-35, 0}, Row{-1000, 0}})
        EXPECT_EQ (Module::dropSlotFor (row.x), row.slot) << "x " << row.x;
}

TEST (ModuleDrag, OrderAfterADrop)
{
    struct Row
    {
        int code, dropSlot;
        Order expected;
    };

    // The drop slot counts gaps in the order before the panel is taken out, so code 2 dropped at 2
    // or 3 stays where it is, and 4 puts it behind code 3. An unknown code such as 9 leaves the
    // order unchanged.
    for (const auto& row : {Row{2, 2, {0, 1, 2, 3, 4, 5}}, Row{2, 3, {0, 1, 2, 3, 4, 5}}, Row{2, 4, {0, 1, 3, 2, 4, 5}},
                            Row{2, 1, {0, 2, 1, 3, 4, 5}}, Row{0, 6, {1, 2, 3, 4, 5, 0}}, Row{5, 0, {5, 0, 1, 2, 3, 4}},
                            Row{3, 6, {0, 1, 2, 4, 5, 3}}, Row{9, 0, {0, 1, 2, 3, 4, 5}}})
        EXPECT_EQ (moduleslots::orderAfterDrop ({0, 1, 2, 3, 4, 5}, row.code, row.dropSlot), row.expected)
            << "code " << row.code << " to " << row.dropSlot;

    // Each code from 0 to 5 must occur once: a repeated 0, a 6 and a -1 are all refused.
    EXPECT_TRUE (isPermutation ({5, 0, 4, 1, 3, 2}));
    EXPECT_FALSE (isPermutation ({0, 0, 1, 2, 3, 4}));
    EXPECT_FALSE (isPermutation ({0, 1, 2, 3, 4, 6}));
    EXPECT_FALSE (isPermutation ({-1, 1, 2, 3, 4, 5}));
}

// Drags through the panel's own mouse handlers: the panels that make room
// glide, the order reaches the processor, the chain and the state only on
// release, and the frame follows the dragged panel until then.
TEST (ModuleDrag, DragsReorderThePanelsAndCommitOnRelease)
{
    struct Row
    {
        int fromSlot;
        float dx;
        Order expected;
    };

    // Each distance leads to a gap tested above. Slot 2 moved by 160 stands at 271 + 160 = 431,
    // which is gap 4, and slot 0 moved by 635 stands at 666, which is gap 6. A move of 100 reaches
    // 371, gap 3, and so changes nothing.
    for (const auto& row : {Row{2, 100.0f, {0, 1, 2, 3, 4, 5}}, Row{2, 160.0f, {0, 1, 3, 2, 4, 5}}, Row{2, -90.0f, {0, 2, 1, 3, 4, 5}},
                            Row{0, 635.0f, {1, 2, 3, 4, 5, 0}}, Row{4, -480.0f, {4, 0, 1, 2, 3, 5}}})
    {
        SCOPED_TRACE (testing::Message() << "slot " << row.fromSlot << " by " << row.dx);
        OpenWindow open;
        // Taken before the drag and used throughout, because the panel in this slot may be another
        // one as soon as the order changes.
        auto& panel = open.panelAt (row.fromSlot);
        Gesture gesture (panel);

        gesture.press();
        gesture.moveBy (row.dx);

        const auto frameIndex = open.window->getIndexOfChildComponent (&open.window->indicator);
        EXPECT_GT (frameIndex, open.window->getIndexOfChildComponent (&panel)) << "the frame is above the dragged panel";

        for (auto* overlay : std::initializer_list<juce::Component*>{&open.window->aboutWindow, &open.window->notificationWindow, &open.window->loadingOverlay})
            EXPECT_GT (open.window->getIndexOfChildComponent (overlay), frameIndex) << "the overlays stay above the frame";

        // The window's order already changes during the drag; the processor's, checked further
        // down, does not.
        EXPECT_EQ (open.window->panelOrder, row.expected);
        EXPECT_EQ (panel.getX(), slotBounds (row.fromSlot).getX() + juce::roundToInt (row.dx));
        EXPECT_EQ (panel.getY(), 45) << "a panel moves only sideways";
        EXPECT_TRUE (open.window->indicator.isVisible());
        EXPECT_EQ (open.window->indicator.getBounds(), panel.getBounds());
        EXPECT_EQ (open.processor->moduleOrder, (Order{0, 1, 2, 3, 4, 5})) << "nothing is committed while dragging";
        EXPECT_EQ (open.processor->getModuleOrder(), (Order{0, 1, 2, 3, 4, 5}));

        // Every other panel stands in, or glides to, its new slot.
        for (int slot = 0; slot < 6; ++slot)
        {
            auto* other = open.window->getModulePanel (row.expected[static_cast<size_t> (slot)]);

            if (other == &panel)
                continue;

            // No time is given to the glides here, so a moving panel's bounds are still on the
            // way. Its destination is what can be compared.
            const auto moving = other->animator.isAnimating (other);
            EXPECT_EQ (moving ? other->animator.getComponentDestination (other) : other->getBounds(), slotBounds (slot)) << "slot " << slot;
        }

        gesture.release();

        EXPECT_FALSE (open.window->indicator.isVisible());
        EXPECT_FALSE (panel.dragging);
        // The release has to reach three readers: the processor's own field, the order it reports
        // through getModuleOrder(), and the state a host would save.
        EXPECT_EQ (open.processor->moduleOrder, row.expected);
        EXPECT_EQ (open.processor->getModuleOrder(), row.expected);
        EXPECT_EQ (open.stateOrder(), row.expected);

        // The dropped panel hangs where the mouse left it, up to a slot away from its place, so
        // the final bounds hold only after the animations end.
        open.finishAnimations();

        for (int slot = 0; slot < 6; ++slot)
        {
            auto* each = open.window->getModulePanel (row.expected[static_cast<size_t> (slot)]);
            EXPECT_EQ (each->getBounds(), slotBounds (slot)) << "slot " << slot;
            EXPECT_TRUE (each->isVisible());
            EXPECT_EQ (each->currentSlot, slot);
        }
    }
}

TEST (ModuleDrag, PressAndReleaseFinishesAnimationsAndWritesTheOrderAgain)
{
    OpenWindow open;
    const Order shown{5, 4, 3, 2, 1, 0};
    open.processor->setModuleOrder (shown);
    open.window->syncModuleOrderFromProcessor();
    // Makes sure that glides are running. Otherwise the press would have nothing to finish and the
    // later checks would pass without proving anything.
    ASSERT_TRUE (open.window->contourModule.animator.isAnimating());

    // Something else in the chain (a host restoring state on its own
    // thread): the release must write the shown order.
    std::thread host ([&open]
                      { open.processor->setModuleOrder ({0, 1, 2, 3, 4, 5}); });
    // Waiting for the thread puts its order in the processor before the press. The window is not
    // synced again, so it still shows the reversed order.
    host.join();

    Gesture gesture (open.window->stereoModule);
    gesture.press();
    gesture.release();

    for (int code = 0; code < 6; ++code)
        EXPECT_FALSE (open.window->getModulePanel (code)->animator.isAnimating()) << code;

    // The contour panel has code 0, which comes last in the reversed order, so it must stand in
    // slot 5.
    EXPECT_EQ (open.window->contourModule.getBounds(), slotBounds (5));
    EXPECT_EQ (open.window->panelOrder, shown);
    // A click without any movement still commits: the order written by the other thread has been
    // replaced by the one on screen.
    EXPECT_EQ (open.processor->moduleOrder, shown);
    EXPECT_EQ (open.processor->getModuleOrder(), shown);
}

TEST (ModuleDrag, WithSwappingOffNothingMovesAndNoFrameShows)
{
    OpenWindow open;

    // The flag is set on all six panels, since each one holds its own.
    for (int code = 0; code < 6; ++code)
        open.window->getModulePanel (code)->movingDisabled = true;

    auto& panel = open.panelAt (1);
    Gesture gesture (panel);
    gesture.press();
    gesture.moveBy (300.0f);

    EXPECT_FALSE (open.window->indicator.isVisible());
    EXPECT_FALSE (panel.dragging);
    EXPECT_EQ (panel.getBounds(), slotBounds (1));

    // The release must not act as a drop either, so both orders are checked again after it.
    gesture.release();

    EXPECT_EQ (open.window->panelOrder, (Order{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ (open.processor->getModuleOrder(), (Order{0, 1, 2, 3, 4, 5}));

    for (int code = 0; code < 6; ++code)
        EXPECT_FALSE (open.window->getModulePanel (code)->animator.isAnimating()) << code;
}

// Swapping switched off mid-drag: the release is not a drop, but the panel
// must not stay "dragging", or the window would never follow the order again.
TEST (ModuleDrag, SwappingOffDuringADragLeavesTheProcessorsOrder)
{
    OpenWindow open;
    auto& panel = open.panelAt (0);
    Gesture gesture (panel);
    gesture.press();
    gesture.moveBy (300.0f);
    // The panel stands at 31 + 300 = 331, which is gap 3, so code 0 comes to stand behind codes 1
    // and 2. The drag must have changed the shown order for the rest to mean anything.
    ASSERT_EQ (open.window->panelOrder, (Order{1, 2, 0, 3, 4, 5}));

    for (int code = 0; code < 6; ++code)
        open.window->getModulePanel (code)->movingDisabled = true;

    gesture.release();
    EXPECT_FALSE (panel.dragging);
    EXPECT_FALSE (open.window->indicator.isVisible());
    // The shown order was never committed, so the processor still has the one from before the
    // drag.
    EXPECT_EQ (open.processor->getModuleOrder(), (Order{0, 1, 2, 3, 4, 5}));

    // The window takes the processor's order only when no panel is dragging. This sync therefore
    // proves that the release cleared the flag, and it brings the panel back to slot 0.
    open.window->syncModuleOrderFromProcessor();
    open.finishAnimations();
    EXPECT_EQ (open.window->panelOrder, (Order{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ (panel.getBounds(), slotBounds (0));
}

TEST (ModuleDrag, PanelsFollowAPresetsOrder)
{
    OpenWindow open;
    const Order order{3, 1, 4, 0, 5, 2};
    // Each attribute gives a slot and its value the code placed there, so Module0="3" puts code 3
    // in the first slot.
    open.processor->loadPresetFromText ("<Halcyra_SETTINGS Module0=\"3\" Module1=\"1\" Module2=\"4\" Module3=\"0\" Module4=\"5\" Module5=\"2\"/>");

    open.window->syncModuleOrderFromProcessor();
    EXPECT_EQ (open.window->panelOrder, order);

    for (int slot = 0; slot < 6; ++slot)
    {
        auto* panel = open.window->getModulePanel (order[static_cast<size_t> (slot)]);
        const auto moving = panel->animator.isAnimating (panel);
        EXPECT_EQ (moving ? panel->animator.getComponentDestination (panel) : panel->getBounds(), slotBounds (slot)) << slot;
    }

    open.finishAnimations();
    // Code 0 is fourth in this order, which is slot 3.
    EXPECT_EQ (open.window->contourModule.getBounds(), slotBounds (3));
    EXPECT_EQ (open.processor->getModuleOrder(), order);
}

TEST (ModuleDrag, TheWindowIgnoresOrdersItCannotShowAndOrdersDuringADrag)
{
    OpenWindow open;

    // Only code can set such an order; preset files and host state refuse it.
    open.processor->setModuleOrder ({0, 0, 1, 2, 3, 4});
    // The order has 0 twice and no 5, so one panel would have no slot. The window keeps the order
    // it shows.
    open.window->syncModuleOrderFromProcessor();
    EXPECT_EQ (open.window->panelOrder, (Order{0, 1, 2, 3, 4, 5}));

    Gesture gesture (open.panelAt (2));
    gesture.press();
    open.processor->setModuleOrder ({5, 4, 3, 2, 1, 0});
    open.window->syncModuleOrderFromProcessor();
    EXPECT_EQ (open.window->panelOrder, (Order{0, 1, 2, 3, 4, 5})) << "a drag in progress wins until released";
    // The release writes the shown order, which replaces the reversed one set during the press.
    gesture.release();
    EXPECT_EQ (open.processor->getModuleOrder(), (Order{0, 1, 2, 3, 4, 5}));
}

// With HALCYRA_SNAPSHOT_DIR set, the window mid-drag is saved for a look.
TEST (ModuleDrag, SnapshotMidDrag)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});

    // Reported as skipped, so a run that wrote no pictures does not look like one that did.
    if (folder.isEmpty())
        GTEST_SKIP() << "HALCYRA_SNAPSHOT_DIR not set";

    OpenWindow open;
    Gesture gesture (open.panelAt (1));
    gesture.press();
    gesture.moveBy (200.0f);
    // Brings the panels that make room into their slots, so the picture does not depend on how far
    // a glide has got.
    open.finishAnimations();

    for (const auto scale : {0.5f, 1.0f, 2.0f})
    {
        const auto image = open.window->createComponentSnapshot (open.window->getLocalBounds(), true, scale);
        const auto file = juce::File (folder).getChildFile ("module-drag-mid-" + juce::String (scale) + ".png");
        // JUCE output streams append to an existing file, so the old picture is removed first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // The frame alone over the window's background, where its colour shows.
    auto& frame = open.window->indicator;
    // Leaves a margin of 10 on each side of the frame, where the plain background shows next to
    // its colour.
    juce::Image framed (juce::Image::ARGB, frame.getWidth() + 20, frame.getHeight() + 20, true);
    {
        // The graphics context lives in its own block, so drawing has ended before the image is
        // written.
        juce::Graphics g (framed);
        g.fillAll (juce::Colour (HalcyraPluginWindow::backgroundColour));
        g.drawImageAt (frame.createComponentSnapshot (frame.getLocalBounds(), true, 1.0f), 10, 10);
    }
    const auto frameFile = juce::File (folder).getChildFile ("module-drag-frame.png");
    frameFile.deleteFile();
    juce::FileOutputStream frameOut (frameFile);
    ASSERT_TRUE (frameOut.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (framed, frameOut));

    // Ends the drag before the window is destroyed, so the panel is not closed while it is still
    // held.
    gesture.release();
}
} // namespace
