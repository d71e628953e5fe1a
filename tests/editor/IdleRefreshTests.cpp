#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"

#include <gtest/gtest.h>

namespace
{
void tick (HalcyraPluginWindow& window)
{
    window.timerCallback (HalcyraPluginWindow::refreshTimer);
    for (int code = 0; code < 6; ++code)
        window.getModulePanel (code)->timerCallback();
}
} // namespace

// An idle editor must not rewrite its knobs on every tick: a parameter's float
// value and the knob's snapped double differ in the last bits for most values,
// and each rewrite repaints.
TEST (IdleRefresh, ATickAfterTheKnobsCaughtUpMovesNothing)
{
    std::unique_ptr<HalcyraProcessor> processor (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
    std::unique_ptr<HalcyraEditor> editor (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
    auto& window = *editor->getWindow();

    // Defaults, then values a host may send between the knob's steps.
    for (const float hostValue : {-1.0f, 0.71f, 0.705f, 0.333333f, 1.0f})
    {
        if (hostValue >= 0.0f)
            for (auto* parameter : processor->parameters)
                parameter->setValueNotifyingHost (hostValue);

        tick (window);

        for (auto* knob : window.allKnobs())
        {
            if (knob->parameter != nullptr)
            {
                EXPECT_FALSE (knob->followParameter()) << knob->parameter->getName (50) << " at " << hostValue;
            }
        }
    }
}

namespace
{
// Counts every repaint that reaches the component it is put on, from the
// component itself or any visible child; it paints nothing.
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (int& countToUse)
        : count (countToUse)
    {
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

private:
    int& count;
};
} // namespace

// Once the controls show what the processor holds, further ticks repaint
// nothing anywhere in the window: not a knob, a switch, an overlay or the
// meter. Each state is held while the timers keep ticking.
TEST (IdleRefresh, TicksWithNothingChangedRepaintNothing)
{
    std::unique_ptr<HalcyraProcessor> processor (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
    processor->stereoCorrelation = true;
    std::unique_ptr<HalcyraEditor> editor (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
    auto& window = *editor->getWindow();
    int repaints = 0;
    window.setCachedComponentImage (new RepaintCounter (repaints));

    struct State
    {
        float hostValue; // every parameter, or below 0 for the defaults
        float correlation;
    };

    // Between the knobs' steps, modules off (overlays shown) and on, a meter
    // that holds a value.
    for (const auto state : {State{-1.0f, 0.0f}, State{0.333333f, 0.0f}, State{0.705f, 0.42f}, State{1.0f, -1.0f}, State{0.0f, 0.9f}})
    {
        if (state.hostValue >= 0.0f)
            for (auto* parameter : processor->parameters)
                parameter->setValueNotifyingHost (state.hostValue);
        processor->publishedCorrelation().store (state.correlation);

        tick (window);
        repaints = 0;
        for (int i = 0; i < 10; ++i)
            tick (window);
        EXPECT_EQ (repaints, 0) << "holding " << state.hostValue << " with the meter at " << state.correlation;
    }

    // The counter sees a knob that does move.
    processor->parameters[0]->setValueNotifyingHost (0.5f);
    tick (window);
    EXPECT_GT (repaints, 0);
}
