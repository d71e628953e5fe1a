#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"

#include <gtest/gtest.h>

namespace
{
struct OpenEditor
{
    explicit OpenEditor (double scale = 1.0)
    {
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        processor->windowScale = scale;
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
    }

    ~OpenEditor()
    {
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
};
} // namespace

TEST (EditorShell, SizeFollowsTheStoredScaleTruncated)
{
    struct Case
    {
        double scale;
        int width, height;
    };

    for (const auto& c : {Case{0.5, 450, 222}, Case{0.75, 675, 333}, Case{1.0, 900, 445}, Case{1.25, 1125, 556}, Case{2.0, 1800, 890}})
    {
        OpenEditor open (c.scale);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_EQ (open.editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ (open.editor->getHeight(), c.height) << c.scale;

        auto* window = open.editor->getWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getWidth(), 900);
        EXPECT_EQ (window->getHeight(), 445);
        EXPECT_NEAR (window->getTransform().mat00, static_cast<float> (c.scale), 1e-6f);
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
        EXPECT_EQ (overlay->getBounds(), window->getLocalBounds());
    }
}
