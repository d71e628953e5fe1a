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
