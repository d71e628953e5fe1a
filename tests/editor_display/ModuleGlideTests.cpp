/*
 * Loads a module order into a live processor, has the window pick it up, and checks the panels
 * twice: while the glide is under way and after it has been cut short.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"

#include <gtest/gtest.h>

namespace
{
// With a display, a panel glides as a snapshot: the panel itself is hidden
// and a stand-in that ignores the mouse moves in its place until it arrives.
TEST (ModuleGlide, APanelGlidesAsASnapshotAndReappearsInItsSlot)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "needs a display";

    std::unique_ptr<HalcyraProcessor> processor (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
    std::unique_ptr<HalcyraEditor> editor (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
    auto* window = editor->getWindow();
    ASSERT_NE (window, nullptr);

    const auto childrenBefore = window->getNumChildComponents();
    // The outer two entries trade places and 1 to 4 stay put, so two panels travel. Slots are 120
    // wide from x = 31, which puts the last one at 31 + 5 * 120 = 631.
    processor->loadPresetFromText ("<Halcyra_SETTINGS Module0=\"5\" Module1=\"1\" Module2=\"2\" Module3=\"3\" Module4=\"4\" Module5=\"0\"/>");
    window->syncModuleOrderFromProcessor();

    auto& contour = window->contourModule;
    ASSERT_TRUE (contour.animator.isAnimating (&contour));
    EXPECT_EQ (contour.animator.getComponentDestination (&contour), juce::Rectangle<int> (631, 45, 120, 398));
    EXPECT_FALSE (contour.isVisible());
    EXPECT_FALSE (window->stereoModule.isVisible());
    EXPECT_TRUE (window->vibeModule.isVisible()) << "a panel already in its slot does not glide";
    EXPECT_EQ (window->getNumChildComponents(), childrenBefore + 2) << "one stand-in per gliding panel";

    // Passing true drops each panel at its destination instead of leaving it mid-way, so the end
    // state can be checked without waiting.
    for (int code = 0; code < 6; ++code)
        window->getModulePanel (code)->animator.cancelAllAnimations (true);

    EXPECT_TRUE (contour.isVisible());
    EXPECT_EQ (contour.getBounds(), juce::Rectangle<int> (631, 45, 120, 398));
    EXPECT_EQ (window->stereoModule.getBounds(), juce::Rectangle<int> (31, 45, 120, 398));
    EXPECT_EQ (window->getNumChildComponents(), childrenBefore);

    // The editor refers to its processor, so it has to go first.
    editor.reset();
    processor.reset();
}
} // namespace
