#include "tests/editor/CommandTestSupport.h"

#include "core/ParameterTable.h"
#include "engine/ModuleChain.h"
#include "tests/support/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using commandtest::OpenEditor;

namespace
{
// What the host sees of one parameter, and whether processing was
// suspended at each write.
class WriteLog final : public juce::AudioProcessorParameter::Listener
{
public:
    WriteLog (juce::AudioProcessorParameter& p, juce::AudioProcessor& owner)
        : parameter (p), processor (owner) { parameter.addListener (this); }
    ~WriteLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        ++writes;
        writesOutsideGesture += depth == 0 ? 1 : 0;
        writesWhileRunning += processor.isSuspended() ? 0 : 1;
    }
    void parameterGestureChanged (int, bool starting) override
    {
        depth += starting ? 1 : -1;
        ++gestureEvents;
    }

    juce::AudioProcessorParameter& parameter;
    juce::AudioProcessor& processor;
    int writes = 0, writesOutsideGesture = 0, writesWhileRunning = 0, gestureEvents = 0, depth = 0;
};

// One control of the walk, in control-list order.
struct Control
{
    int parameterIndex;
    verdel::VerdelKnob* knob = nullptr;
    verdel::VerdelButton* button = nullptr;
};

// The window's control lists filled with controls of the test's own: the
// two master knobs and the bypass switch, then per panel its knobs and its
// on/off switch, each bound to its parameter.
struct Controls
{
    explicit Controls (OpenEditor& open)
    {
        auto& window = open.window();
        auto& processor = *open.processor;
        const auto parameter = [&processor] (int index)
        { return processor.parameters[static_cast<size_t> (index)]; };

        const auto addKnob = [&] (juce::Array<verdel::VerdelKnob*>& list, int index)
        {
            auto* knob = knobs.add (new verdel::VerdelKnob ("knob"));
            knob->lockEnabled = true;
            knob->attachToParameter (parameter (index), controltest::frameStrip (3, 4), 3, 0, 0);
            list.add (knob);
            walk.push_back ({index, knob, nullptr});
        };
        const auto addButton = [&] (juce::Array<verdel::VerdelButton*>& list, int index)
        {
            auto* button = buttons.add (new verdel::VerdelButton());
            button->attachToParameter (parameter (index), controltest::frameStrip (1, 4), controltest::frameStrip (1, 4), 0, 0);
            list.add (button);
            walk.push_back ({index, nullptr, button});
        };

        window.knobs.clear();
        window.buttons.clear();
        addKnob (window.knobs, ParameterIndex::masterGain);
        addKnob (window.knobs, ParameterIndex::masterMix);
        addButton (window.buttons, ParameterIndex::masterBypass);
        // The bypass switch is bound but counts as having no parameter.
        walk.back().button->hasParameter = false;
        walk.back().button->setLocked (true);

        Module* panels[] = {&window.contourModule, &window.vibeModule, &window.slapbackModule,
                            &window.ambienceModule, &window.ensembleModule, &window.stereoModule};
        size_t slot = 0;
        const int knobsPerPanel[] = {2, 3, 3, 3, 3, 2};
        for (int code = 0; code < 6; ++code)
        {
            auto& panel = *panels[code];
            panel.knobs.clear();
            panel.switches.clear();
            for (int k = 0; k < knobsPerPanel[code]; ++k)
                addKnob (panel.knobs, Module::knobSlotParameters[slot++]);
            addButton (panel.switches, Module::switchParameters[static_cast<size_t> (code)]);
        }
    }

    Control& byParameter (int index)
    {
        return *std::find_if (walk.begin(), walk.end(), [index] (const Control& c)
                              { return c.parameterIndex == index; });
    }

    juce::OwnedArray<verdel::VerdelKnob> knobs;
    juce::OwnedArray<verdel::VerdelButton> buttons;
    std::vector<Control> walk;
};

struct LockCase
{
    const char* name;
    std::vector<int> locked;       // through the control's own lock
    std::vector<int> randomLocked; // knobs kept out of the randomizer only
    bool unlockBypass;             // clears the bypass switch's lock flag
};

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
} // namespace

// With a seeded window generator, every unlocked control takes the next
// draw in control-list order: a knob floor(r * 100) / 100, a switch the
// next boolean. Locked controls and Master Bypass keep their values and
// send nothing, and every write reaches the host inside a gesture while
// processing is suspended.
TEST (Randomizer, UnlockedControlsTakeTheSeededDrawsInListOrder)
{
    const LockCase cases[] = {
        {"only bypass", {}, {}, false},
        {"bypass unlocked by hand", {}, {}, true},
        {"some of each", {ParameterIndex::masterGain, 8, ParameterIndex::ambienceBypass}, {}, false},
        {"random lock only", {}, {0, 20}, false},
        {"all but one switch",
         {ParameterIndex::masterGain, ParameterIndex::masterMix, 0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 2, 6, 10, 14, 18},
         {},
         false},
    };

    for (const auto& lockCase : cases)
    {
        SCOPED_TRACE (lockCase.name);
        OpenEditor open;
        open.open();
        auto& processor = *open.processor;
        auto& window = open.window();
        Controls controls (open);

        // Switches start off so a drawn "on" is a change the host must see.
        for (auto code : Module::switchParameters)
            processor.parameters[static_cast<size_t> (code)]->setValueNotifyingHost (0.0f);
        for (auto& c : controls.walk)
            if (c.button != nullptr && c.button->hasParameter)
                c.button->setToggleState (false, juce::dontSendNotification);

        for (auto index : lockCase.locked)
        {
            auto& c = controls.byParameter (index);
            if (c.knob != nullptr)
                c.knob->setLocked (true);
            else
                c.button->setLocked (true);
        }
        for (auto index : lockCase.randomLocked)
            controls.byParameter (index).knob->randomLocked = true;
        if (lockCase.unlockBypass)
            controls.byParameter (ParameterIndex::masterBypass).button->locked = false;

        std::vector<float> before;
        std::vector<std::unique_ptr<WriteLog>> logs;
        for (auto& c : controls.walk)
        {
            auto& parameter = *processor.parameters[static_cast<size_t> (c.parameterIndex)];
            before.push_back (parameter.getValue());
            logs.push_back (std::make_unique<WriteLog> (parameter, processor));
        }

        const juce::int64 seed = 0x5eed + static_cast<juce::int64> (&lockCase - cases);
        window.random.setSeed (seed);
        juce::Random reference (seed);
        window.randomizeParameters();
        EXPECT_FALSE (processor.isSuspended());

        for (size_t i = 0; i < controls.walk.size(); ++i)
        {
            const auto& c = controls.walk[i];
            const auto& log = *logs[i];
            const auto value = processor.parameters[static_cast<size_t> (c.parameterIndex)]->getValue();
            SCOPED_TRACE (processor.parameters[static_cast<size_t> (c.parameterIndex)]->getName (50));

            const auto skipped = c.parameterIndex == ParameterIndex::masterBypass || contains (lockCase.locked, c.parameterIndex) || contains (lockCase.randomLocked, c.parameterIndex);
            if (skipped)
            {
                EXPECT_EQ (value, before[i]);
                EXPECT_EQ (log.writes + log.gestureEvents, 0);
                continue;
            }

            if (c.knob != nullptr)
            {
                const auto expected = std::floor (reference.nextFloat() * 100.0f) / 100.0f;
                EXPECT_NEAR (c.knob->getValue(), expected, 1.0e-6);
                EXPECT_LE (c.knob->getValue(), 0.99 + 1.0e-6);
                EXPECT_EQ (value, static_cast<float> (c.knob->getValue()));
            }
            else
            {
                const auto expected = reference.nextBool();
                EXPECT_EQ (c.button->getToggleState(), expected);
                EXPECT_EQ (value, expected ? 1.0f : 0.0f);
            }

            EXPECT_EQ (log.writes > 0, value != before[i]);
            EXPECT_EQ (log.writesOutsideGesture, 0);
            EXPECT_EQ (log.writesWhileRunning, 0);
            EXPECT_EQ (log.depth, 0);
        }
    }
}

// The order is shuffled only while swapping is allowed; the processor and
// the chain then hold the same permutation.
TEST (Randomizer, ShufflesTheModulesOnlyWhileSwappingIsAllowed)
{
    OpenEditor open;
    open.open();
    auto& processor = *open.processor;
    processor.prepareToPlay (48000.0, 256);
    ASSERT_NE (processor.getModuleChain(), nullptr);
    const std::array<int, 6> identity{0, 1, 2, 3, 4, 5};

    processor.session.setAllowModulesToMove (false);
    for (int i = 0; i < 5; ++i)
    {
        open.window().randomizeParameters();
        EXPECT_EQ (processor.moduleOrder, identity);
        EXPECT_EQ (processor.getModuleOrder(), identity);
    }

    // Each shuffle keeps the order with chance 1/720; five in a row never do.
    processor.session.setAllowModulesToMove (true);
    std::set<std::array<int, 6>> seen;
    for (int i = 0; i < 5; ++i)
    {
        open.window().randomizeParameters();
        auto sorted = processor.moduleOrder;
        std::sort (sorted.begin(), sorted.end());
        EXPECT_EQ (sorted, identity);
        EXPECT_EQ (processor.getModuleOrder(), processor.moduleOrder);
        seen.insert (processor.moduleOrder);
    }
    seen.erase (identity);
    EXPECT_FALSE (seen.empty());
    processor.releaseResources();
}
