/*
 * Draws a correlation from -1 to 1 as a bar growing from the centre, left for negative and right
 * for positive. setMeasurement stores the clamped and perhaps smoothed value, and paint derives
 * the positions from it and the current size. setMeasurement asks for no repaint, so a new value
 * shows at the next paint.
 */
#include "editor/CorrelationBarComponent.h"

#include <cmath>

CorrelationBarComponent::CorrelationBarComponent() = default;

CorrelationBarComponent::~CorrelationBarComponent() = default;

void CorrelationBarComponent::setMeasurement (float correlation)
{
    // A NaN from the audio path would otherwise stick and draw nothing sane.
    auto m = std::isfinite (correlation) ? juce::jlimit (-1.0f, 1.0f, correlation) : 0.0f;
    // smoothing only switches this on; the step is smoothingFactor. With a factor of 0.25, value
    // goes from 0 towards 1 as 0.25, then 0.4375.
    if (smoothing > 0.0f)
        m = value + (m - value) * smoothingFactor;
    value = m;
}

void CorrelationBarComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Any value paints inside the groove.
    const auto v = std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f;

    const auto tw = juce::jmax (w - 12.0f, 0.0f);
    const auto th = juce::jmax (0.3f * h, 0.0f);
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRoundedRectangle (6.0f, 0.35f * h, tw, th, th / 2.0f);

    const auto iy = 0.35f * h + 2.0f;
    const auto iw = juce::jmax (tw - 4.0f, 0.0f);
    const auto ih = juce::jmax (th - 4.0f, 0.0f);
    const auto ir = juce::jmax (th / 2.0f - 2.0f, 1.0f);
    g.setColour (juce::Colour (0xff3e3e3e));
    g.fillRoundedRectangle (8.0f, iy, iw, ih, ir);

    const auto cx = 8.0f + iw / 2.0f;
    // Maps -1, 0 and 1 to the inner groove's left end, centre and right end: at a width of 112, iw
    // is 96, cx is 56 and v = 0.5 gives 80.
    const auto vx = 8.0f + (v + 1.0f) * iw / 2.0f;
    const auto cy = iy + ih / 2.0f;

    if (std::abs (vx - cx) > 0.8f)
    {
        // Hue runs from red at -1 through yellow near 0 to green at 1; brightness rises from 0.35
        // to 1 with the distance from 0.
        const auto colour = juce::Colour::fromHSV (0.33f * (v + 1.0f) / 2.0f, 0.95f, 0.35f + 0.65f * std::abs (v), 1.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7a7a7a), cx, cy, colour, vx, cy, false));
        const auto left = juce::jmin (vx, cx);
        g.fillRoundedRectangle (left, iy, juce::jmax (vx, cx) - left, ih, ir);
    }

    g.setColour (juce::Colour (0x47ffffff));
    // Starting at 7.5 rather than 8 centres the one-pixel ticks on -0.5, 0 and 0.5.
    for (const auto quarter : {0.25f, 0.5f, 0.75f})
        g.fillRect (7.5f + quarter * iw, iy + 0.2f * ih, 1.0f, 0.6f * ih);

    g.setColour (juce::Colour (0x55a7c5ff));
    g.fillRect (vx - 1.5f, iy + 1.0f, 3.0f, ih - 2.0f);
    g.setColour (juce::Colour (0xffa7c5ff));
    g.fillRect (vx - 0.7f, iy + 2.0f, 1.4f, ih - 4.0f);

    g.setColour (juce::Colour (0x30ffffff));
    g.drawRoundedRectangle (8.0f, iy, iw, ih, ir, 1.0f);
}
