/*
 * Paints a translucent sheet with a caption, a run of dots and a dashed border. Each timer tick
 * changes the dots and asks for a repaint.
 */
#include "kit/LoadingOverlay.h"

namespace verdel
{
namespace
{
// Seven characters, right-justified so that it ends where the dots begin.
constexpr char caption[] = "Loading";
} // namespace

LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

LoadingOverlay::~LoadingOverlay() = default;

void LoadingOverlay::timerCallback()
{
    dots << ".";
    // The dots cycle through one, two, three and none, as a fourth is cleared before painting.
    if (dots.length() > 3)
        dots.clear();
    repaint();
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto fw = static_cast<float> (w);
    const auto fh = static_cast<float> (h);

    g.fillAll (juce::Colour (0x8cc9c9c9));
    g.setFont (g.getCurrentFont().withHeight (50.0f));
    g.setColour (juce::Colour (0xff3d3d3d));

    // Centres the 50 pixel row: a height of 200 gives 75 to 125.
    const auto top = static_cast<float> (h / 2 - 25);
    g.drawText (caption, juce::Rectangle<float> (0.0f, top, static_cast<float> (w / 2 + 50), 50.0f), juce::Justification::right, true);
    g.drawText (dots, juce::Rectangle<float> (static_cast<float> (w / 2 + 50), top, static_cast<float> (w / 2), 50.0f), juce::Justification::left, true);

    const float dashes[] = {12.0f, 12.0f};
    // Clockwise from the top left, 7 pixels inside the edges; each side is dashed separately, so
    // the pattern restarts at every corner.
    const juce::Line<float> sides[] = {{7.0f, 7.0f, fw - 7.0f, 7.0f},
                                       {fw - 7.0f, 7.0f, fw - 7.0f, fh - 7.0f},
                                       {fw - 7.0f, fh - 7.0f, 7.0f, fh - 7.0f},
                                       {7.0f, fh - 7.0f, 7.0f, 7.0f}};
    for (const auto& side : sides)
        g.drawDashedLine (side, dashes, 2, 5.0f);
}
} // namespace verdel
