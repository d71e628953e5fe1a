#pragma once

#include "tests/host_editor/HostedEditor.h"
#include "tests/host_editor/XScreen.h"

#include <cmath>
#include <memory>
#include <string>

namespace hostededitor
{
constexpr double aspect = 900.0 / 445.0;

// The window's panel slots and the top bar, in window points at scale 1.
inline juce::Rectangle<int> slotArea (int slot)
{
    return {31 + 120 * slot, 45, 120, 398};
}
const juce::Rectangle<int> nameArea{45, 0, 140, 46};
const juce::Rectangle<int> rightBoxArea{800, 9, 92, 29};

// The editor of one instance, opened the way a DAW opens it: the stored
// scale written first, then the plug-in loaded and its window shown.
class HostEditorFixture : public PluginFixture, public testing::WithParamInterface<BuiltPlugin>
{
protected:
    void open (double scale)
    {
        window.reset();
        storeScale (scale);
        load (GetParam());
        if (HasFatalFailure())
            return;
        window = std::make_unique<HostWindow> (instance(), juce::String (GetParam().formatName) == "VST");
        ASSERT_TRUE (window->hasEditor());
    }

    // The editor at scale 1, sized and painted, as the tests that click it need.
    void openShown()
    {
        open (1.0);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (runUntil ([&]
                               { return editorIs (900, 445); }))
            << sizeText();
        ASSERT_TRUE (capturePainted().isValid()) << "the window never showed";
    }

    // A press and release with the real pointer at a point of `target`.
    void click (unsigned long target, juce::Point<int> at)
    {
        ASSERT_TRUE (xscreen::movePointer (target, at.x, at.y)) << "no X test extension";
        runFor (50);
        xscreen::pressButton (true);
        runFor (50);
        xscreen::pressButton (false);
    }

    void click (juce::Point<int> at) { click (window->nativeWindow(), at); }
    void click (juce::Rectangle<int> area) { click (area.getCentre()); }

    void TearDown() override { window.reset(); }

    // The plug-in's parameter as the host lists it.
    juce::AudioProcessorParameter& parameter (const char* name)
    {
        auto* p = hostkit::findParameter (instance(), name);
        EXPECT_NE (p, nullptr) << name;
        return *p;
    }

    bool editorIs (int width, int height, int heightTolerance = 0)
    {
        return window->editor().getWidth() == width && std::abs (window->editor().getHeight() - height) <= heightTolerance;
    }

    std::string sizeText() { return std::to_string (window->editor().getWidth()) + " x " + std::to_string (window->editor().getHeight()); }

    // The first capture in which the plug-in has drawn its top bar.
    juce::Image capturePainted()
    {
        juce::Image shot;
        runUntil ([&]
                  {
                      shot = window->capture();
                      return shot.isValid() && lightPixels (shot, nameArea) > 20 && lightPixels (shot, rightBoxArea) > 20; });
        return shot;
    }

    static int lightPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return n;
    }

    std::unique_ptr<HostWindow> window;
};

} // namespace hostededitor
