/*
 * Paints a count as a number on a rounded patch; setAmount stores the count and asks for a
 * repaint, which reads it back.
 */
#include "notifications/VerdelTopNotificationAmount.h"

#include <algorithm>

namespace verdel
{
VerdelTopNotificationAmount::VerdelTopNotificationAmount (int cornerSizeToUse, int amountToShow, juce::Colour fill, juce::Colour text)
    : cornerSize (cornerSizeToUse), amount (amountToShow), fillColour (fill), textColour (text)
{
    setInterceptsMouseClicks (false, false);
}

VerdelTopNotificationAmount::~VerdelTopNotificationAmount() = default;

void VerdelTopNotificationAmount::setAmount (int newAmount)
{
    // The constructor sets no bounds, so a count given there has no area to show in until the
    // badge is sized.
    setBounds (getX(), getY(), 11, 16);
    amount = newAmount;
    repaint();
}

void VerdelTopNotificationAmount::paint (juce::Graphics& g)
{
    if (amount <= 0)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    g.setColour (fillColour);
    // At 11 x 16 the patch is 9 x 14; the clamps keep a tinier badge from giving negative sizes.
    g.fillRoundedRectangle (1.0f, 1.0f, static_cast<float> (std::max (0, w - 2)), static_cast<float> (std::max (0, h - 2)),
                            static_cast<float> (cornerSize));

    g.setColour (textColour);
    g.setFont (juce::Font (12.0f));
    g.drawFittedText (juce::String (amount), 2, 2, std::max (0, w - 4), std::max (0, h - 4), juce::Justification::centred, 1, 0.0f);
}
} // namespace verdel
