#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

#include <cmath>

namespace
{
// The module shuffle draws from one generator per process, so instances
// opened together do not shuffle alike; created on first use.
juce::Random& moduleShuffleRandom()
{
    static juce::Random generator = []
    {
        juce::Random r (1);
        r.setSeedRandomly();
        return r;
    }();
    return generator;
}

// One of 0.00, 0.01, ..., 0.99; the knob then applies its own interval.
void randomizeKnob (verdel::VerdelKnob& knob, juce::Random& random)
{
    const auto r = random.nextFloat();
    const auto value = std::floor (r * 100.0f) / 100.0f;

    // A user edit, so the host sees the write inside a change gesture; the
    // knob's listener is told at once and writes inside the same gesture.
    auto* parameter = knob.parameter;
    if (parameter != nullptr)
        parameter->beginChangeGesture();

    knob.setValue (value, juce::sendNotificationSync);

    if (parameter != nullptr)
    {
        const auto knobValue = static_cast<float> (knob.getValue());
        if (parameter->getValue() != knobValue)
            parameter->setValueNotifyingHost (knobValue);
        parameter->endChangeGesture();
    }

    if (!knob.showNameWhenIdle)
        knob.showValue();
}

// The button's own click writes its parameter inside a gesture when the
// state changes; an unchanged state sends nothing.
void randomizeButton (verdel::VerdelButton& button, juce::Random& random)
{
    button.setToggleState (random.nextBool(), juce::sendNotificationSync);
}

void randomizeList (const juce::Array<verdel::VerdelKnob*>& knobs, juce::Random& random)
{
    for (auto* knob : knobs)
        if (!knob->randomLocked && !knob->locked)
            randomizeKnob (*knob, random);
}

// A button without a parameter of its own (Master Bypass among them) counts
// as locked.
void randomizeList (const juce::Array<verdel::VerdelButton*>& buttons, juce::Random& random)
{
    for (auto* button : buttons)
        if (!button->locked && button->hasParameter)
            randomizeButton (*button, random);
}

// Fisher-Yates from the end: slot k swaps with a slot from 0 to k.
void shuffle (std::array<int, 6>& order, juce::Random& random)
{
    for (int k = static_cast<int> (order.size()) - 1; k > 0; --k)
        std::swap (order[static_cast<size_t> (k)], order[static_cast<size_t> (random.nextInt (k + 1))]);
}
} // namespace

void HalcyraPluginWindow::randomizeParameters()
{
    processor.suspendProcessing (true);

    // Each list in control-list order, every control that is not locked
    // taking exactly one draw, so a seed names the whole result.
    randomizeList (knobs, random);
    randomizeList (buttons, random);
    for (auto* panel : std::initializer_list<Module*>{&contourModule, &vibeModule, &slapbackModule, &ambienceModule, &ensembleModule, &stereoModule})
    {
        randomizeList (panel->knobs, random);
        randomizeList (panel->switches, random);
    }

    // The panels follow on the next refresh tick, which sees the new order.
    if (processor.session.allowModulesToMove())
    {
        auto order = processor.moduleOrder;
        shuffle (order, moduleShuffleRandom());
        processor.setModuleOrder (order);
    }

    processor.suspendProcessing (false);
}
