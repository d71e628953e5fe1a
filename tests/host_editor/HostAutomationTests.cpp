#include "tests/host_editor/HostEditorFixture.h"
#include "tests/host_editor/XScreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace hostededitor;

namespace
{
// Vibe, module code 1, stands in slot 1 in the initial order; its DEPTH knob
// is the panel's first, at (28, 24), 63 x 63.
constexpr int vibeSlot = 1;
const juce::Rectangle<int> vibeDepthKnob{151 + 28, 45 + 24, 63, 63};

// The window as it opens, panels built or not.
class OpenedEditor : public HostEditorFixture
{
protected:
    void SetUp() override { openShown(); }
};

// What the host does to a parameter and what the window shows of it. The
// panels must be built for these to mean anything: a panel that is still a
// flat placeholder skips the test rather than failing it.
class HostAutomation : public OpenedEditor
{
protected:
    void SetUp() override
    {
        OpenedEditor::SetUp();
        if (!HasFatalFailure() && isFlat (window->capture(), slotArea (vibeSlot)))
            GTEST_SKIP() << "the module panels are placeholders in this build";
    }

    // Sets the value as host automation does, lets the window follow, and
    // returns what it shows then.
    juce::Image settledAt (const char* name, float value)
    {
        parameter (name).setValueNotifyingHost (value);
        runFor (500);
        return window->capture();
    }

    // Whether, after the host sets the value, the area comes to differ from
    // `before` in more than `fraction` of its pixels.
    bool areaFollows (const char* name, float value, const juce::Image& before, juce::Rectangle<int> area, double fraction)
    {
        parameter (name).setValueNotifyingHost (value);
        return runUntil ([&]
                         { return differingFraction (window->capture(), before, area, 8) > fraction; });
    }
};

TEST_P (HostAutomation, MovesTheKnob)
{
    const auto atZero = settledAt ("Vibe Depth", 0.0f);
    EXPECT_TRUE (areaFollows ("Vibe Depth", 1.0f, atZero, vibeDepthKnob, 0.05)) << "the DEPTH knob did not turn";

    // Only that knob turned: the panels beside it look as before.
    const auto after = window->capture();
    EXPECT_LT (differingFraction (after, atZero, slotArea (vibeSlot - 1), 8), 0.01);
    EXPECT_LT (differingFraction (after, atZero, slotArea (vibeSlot + 1), 8), 0.01);
}

TEST_P (HostAutomation, ModuleSwitchedOffShowsItsOverlay)
{
    const auto running = settledAt ("Vibe Bypass", 1.0f);
    EXPECT_TRUE (areaFollows ("Vibe Bypass", 0.0f, running, slotArea (vibeSlot), 0.6)) << "no overlay over the switched-off panel";

    const auto off = window->capture();
    EXPECT_LT (differingFraction (off, running, slotArea (vibeSlot - 1), 8), 0.01);
    EXPECT_TRUE (areaFollows ("Vibe Bypass", 1.0f, off, slotArea (vibeSlot), 0.6)) << "the overlay stayed";
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (HostAutomation);

class HostDrag : public OpenedEditor
{
};

// A drag with the real pointer, which needs the panels' drag handlers and
// nothing else of theirs (placeholders will do). A press on Contour's bare panel (below
// its two knobs), dragged until its left edge stands at 486: drop position
// (486 - 6) / 120 = 4, so Contour goes to slot 3 and slots 1 to 3 move left.
TEST_P (HostDrag, DragFromSlotZeroToThreeReordersTheChain)
{
    const juce::Point<int> press{31 + 60, 45 + 260};
    constexpr int distance = 455;

    ASSERT_TRUE (xscreen::movePointer (window->nativeWindow(), press.x, press.y)) << "no X test extension";
    runFor (50);
    xscreen::pressButton (true);
    for (int dx = 15; dx <= distance; dx += 15)
    {
        xscreen::movePointer (window->nativeWindow(), press.x + std::min (dx, distance), press.y);
        runFor (20);
    }
    xscreen::movePointer (window->nativeWindow(), press.x + distance, press.y);
    runFor (50);
    xscreen::pressButton (false);

    juce::String state;
    const auto reordered = runUntil ([&]
                                     {
                                         juce::MemoryBlock saved;
                                         instance().getStateInformation (saved);
                                         state = processorStateText (saved);
                                         return state.contains ("Module3=\"0\""); });
    EXPECT_TRUE (reordered) << state;
    for (const auto* entry : {"Module0=\"1\"", "Module1=\"2\"", "Module2=\"3\"", "Module3=\"0\"", "Module4=\"4\"", "Module5=\"5\""})
        EXPECT_TRUE (state.contains (entry)) << entry;
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (HostDrag);
class HostCommands : public OpenedEditor
{
};

// The dice in the top bar through the real pointer: the host sees new values,
// each inside a gesture of its own, and Master Bypass as it was.
TEST_P (HostCommands, TheRandomizerReachesTheHostInsideGestures)
{
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            ++values;
            if (open == 0)
                ++outsideGestures;
        }
        void parameterGestureChanged (int, bool starting) override { open += starting ? 1 : -1; }

        int values = 0, outsideGestures = 0, open = 0;
    } recorder;

    const auto& parameters = instance().getParameters();
    std::vector<float> before;
    for (auto* p : parameters)
    {
        before.push_back (p->getValue());
        p->addListener (&recorder);
    }

    const auto changed = [&]
    {
        int count = 0;
        for (size_t i = 0; i < before.size(); ++i)
            count += parameters[static_cast<int> (i)]->getValue() != before[i] ? 1 : 0;
        return count;
    };

    click (juce::Point<int> {589 + 15, 10 + 12});
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_TRUE (runUntil ([&]
                           { return changed() >= 10; }))
        << changed() << " parameters changed";
    runFor (200);

    for (auto* p : parameters)
        p->removeListener (&recorder);

    EXPECT_GT (recorder.values, 0);
    EXPECT_EQ (recorder.outsideGestures, 0);
    EXPECT_EQ (recorder.open, 0);
    auto* bypass = hostkit::findParameter (instance(), "Master Bypass");
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getValue(), before[static_cast<size_t> (parameters.indexOf (bypass))]);
}

// Prev and Next in the top bar through the real pointer, over two presets
// written where the plug-in keeps them: the host sees each file's value.
TEST_P (HostCommands, NextAndPreviousLoadPresetsTheHostSees)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brindlemax/Presets/Halcyra/HostSteps");
    ASSERT_TRUE (folder.createDirectory());
    const juce::ScopeGuard removeFolder{[&]
                                        { folder.deleteRecursively(); }};
    const auto write = [&] (const char* name, double depth)
    {
        juce::XmlElement preset ("Halcyra_SETTINGS");
        preset.setAttribute ("VibeDepth", depth);
        ASSERT_TRUE (preset.writeTo (folder.getChildFile (name)));
    };
    write ("A.bxp", 0.25);
    write ("B.bxp", 0.75);

    auto* depth = hostkit::findParameter (instance(), "Vibe Depth");
    ASSERT_NE (depth, nullptr);
    const auto depthBecomes = [&] (float value)
    { return runUntil ([&]
                       { return std::abs (depth->getValue() - value) < 1.0e-6f; }); };

    const juce::Point<int> next{301 + 10, 24 + 6}, previous{301 + 10, 10 + 6};
    click (next);
    EXPECT_TRUE (depthBecomes (0.25f)) << depth->getValue();
    click (next);
    EXPECT_TRUE (depthBecomes (0.75f)) << depth->getValue();
    click (previous);
    EXPECT_TRUE (depthBecomes (0.25f)) << depth->getValue();
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (HostCommands);
} // namespace
