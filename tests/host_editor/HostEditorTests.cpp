#include "tests/host_editor/HostEditorFixture.h"
#include "tests/host_editor/XScreen.h"

#include <BinaryData.h>

#include <cmath>

using namespace hostededitor;

namespace
{
// The editor of one instance as a DAW opens it.
class HostEditor : public HostEditorFixture
{
};

TEST_P (HostEditor, OpensAtTheStoredScale)
{
    struct Case
    {
        double scale;
        int width, height;
    };

    for (const auto& c : {Case{0.5, 450, 222}, Case{1.0, 900, 445}, Case{2.0, 1800, 890}})
    {
        open (c.scale);
        ASSERT_FALSE (HasFatalFailure());
        // A VST3 host rounds a constrained height up: 450 x 222.5 gives 223.
        EXPECT_TRUE (runUntil ([&]
                               { return editorIs (c.width, c.height, 1); }))
            << c.scale << ": " << sizeText();
        EXPECT_EQ (window->getWidth(), window->editor().getWidth()) << c.scale;
        EXPECT_EQ (window->getHeight(), window->editor().getHeight()) << c.scale;
    }
}

TEST_P (HostEditor, AHostResizeSettlesWhereTheCornerWould)
{
    struct Case
    {
        int requestedWidth, requestedHeight;
        int width, height; // what the corner gives for that width
    };

    for (const auto& c : {Case{1000, 1000, 1000, 494}, Case{2400, 1200, 1800, 890}, Case{300, 150, 450, 222}, Case{1350, 668, 1350, 668}})
    {
        openShown();
        ASSERT_FALSE (HasFatalFailure());
        const auto row = std::to_string (c.requestedWidth) + " x " + std::to_string (c.requestedHeight);

        // A VST3 host rounds the constrained height up, hence the point of slack.
        window->resizeFromHost (c.requestedWidth, c.requestedHeight);
        EXPECT_TRUE (runUntil ([&]
                               { return editorIs (c.width, c.height, 1); }))
            << row << " gave " << sizeText();

        // The scale the editor settled on reaches the settings file.
        const auto scale = c.width / 900.0;
        EXPECT_TRUE (runUntil ([&]
                               { return std::abs (storedScale() - scale) < 1e-9; }))
            << row << " stored " << storedScale();
        EXPECT_NEAR (window->editor().getWidth() / aspect, window->editor().getHeight(), 1.0) << row;
    }
}

TEST_P (HostEditor, ShowsTheWholeWindowAtScaleOne)
{
    open (1.0);
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (runUntil ([&]
                           { return editorIs (900, 445); }))
        << sizeText();

    const auto shot = capturePainted();
    ASSERT_TRUE (shot.isValid()) << "the window never showed";
    const auto file = saveArtefact (shot, juce::String ("HostEditor_") + GetParam().label + "_scale_1");
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;
    ASSERT_EQ (shot.getWidth(), 900);
    ASSERT_EQ (shot.getHeight(), 445);

    EXPECT_GT (lightPixels (shot, nameArea), 20) << "the product name";
    EXPECT_GT (lightPixels (shot, rightBoxArea), 20) << "the bell, options and bypass icons";

    // Every slot shows a panel over the background art, not the art alone
    // and not the host's black.
    const auto art = juce::ImageFileFormat::loadFrom (BinaryData::background_png, BinaryData::background_pngSize).rescaled (900, 445, juce::Graphics::highResamplingQuality);
    juce::Image black (juce::Image::RGB, 900, 445, true);
    for (int slot = 0; slot < 6; ++slot)
    {
        const auto area = slotArea (slot);
        EXPECT_GT (differingFraction (shot, art, area, 12), 0.5) << "slot " << slot << " shows only the background";
        EXPECT_GT (differingFraction (shot, black, area, 4), 0.95) << "slot " << slot << " is black";
    }
}

// A real click through the X server: the bell opens the popup box below
// it, and a second click, which lands on the popup, closes it.
TEST_P (HostEditor, TheBellOpensAndClosesTheNotifications)
{
    openShown();
    ASSERT_FALSE (HasFatalFailure());

    // The popup dims the whole window, the light product name included.
    const auto isDimmed = [&]
    { return lightPixels (window->capture(), nameArea) < 5; };
    const juce::Point<int> bell{815, 23};

    click (bell);
    EXPECT_TRUE (runUntil (isDimmed)) << "no popup";
    saveArtefact (window->capture(), juce::String ("HostEditor_") + GetParam().label + "_notifications");

    click (bell);
    EXPECT_TRUE (runUntil ([&]
                           { return !isDimmed(); }))
        << "the popup stayed";
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (HostEditor);
} // namespace
