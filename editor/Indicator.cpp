/*
 * Draws a two-pixel, slightly see-through outline inside its own bounds.
 */
#include "editor/Indicator.h"

Indicator::Indicator() = default;
Indicator::~Indicator() = default;

void Indicator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xd9cbced4));
    g.drawRect (getLocalBounds(), 2);
}
