/*
 * Draws two rounded panels through one helper, so both share the same inset and layering while
 * each keeps its own colours and corner size.
 */
#include "kit/RoundedBoxes.h"

namespace verdel
{
namespace
{
void paintBox (juce::Graphics& g, int w, int h, int corner, juce::Colour fill, juce::Colour outline, juce::Colour lowerOutline)
{
    const auto r = static_cast<float> (corner);
    const auto fw = static_cast<float> (w);
    const auto fh = static_cast<float> (h);

    g.setColour (fill);
    g.fillRoundedRectangle (1.0f, 1.0f, fw - 2.0f, fh - 3.0f, r);
    // At height 20 this outline is 18 tall and ends at y = 19, while the fill and the main outline
    // are 17 tall and end at 18. Drawn after the main outline, it would cover that one's top and
    // sides.
    g.setColour (lowerOutline);
    g.drawRoundedRectangle (1.0f, 1.0f, fw - 2.0f, fh - 2.0f, r, 1.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (1.0f, 1.0f, fw - 2.0f, fh - 3.0f, r, 1.0f);
}
} // namespace

VerdelTopBox::VerdelTopBox()
{
    setInterceptsMouseClicks (false, false);
}

VerdelTopBox::~VerdelTopBox() = default;

void VerdelTopBox::paint (juce::Graphics& g)
{
    paintBox (g, getWidth(), getHeight(), cornerSize, fillColour, outlineColour, lowerOutlineColour);
}

RoundedBox::RoundedBox() = default;
RoundedBox::~RoundedBox() = default;

void RoundedBox::paint (juce::Graphics& g)
{
    paintBox (g, getWidth(), getHeight(), cornerSize, fillColour, outlineColour, lowerOutlineColour);
}
} // namespace verdel
