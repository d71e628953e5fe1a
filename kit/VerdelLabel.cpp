/*
 * Reacts to the mouse only with a handler set, since calling an empty std::function throws.
 */
#include "kit/VerdelLabel.h"

VerdelLabel::~VerdelLabel() = default;

void VerdelLabel::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void VerdelLabel::mouseDown (const juce::MouseEvent& event)
{
    if (onClick)
        onClick (event);
}
