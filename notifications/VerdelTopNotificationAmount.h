#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdel
{
// The small red badge with the news count on the Notifications button. It
// draws nothing for a count of 0 and lets every click through to the button.
class VerdelTopNotificationAmount : public juce::Component
{
public:
    VerdelTopNotificationAmount (int cornerSizeToUse = 1, int amountToShow = 0, juce::Colour fill = juce::Colour (0xffe74f47),
                                 juce::Colour text = juce::Colour (0xfff2f2f2));
    ~VerdelTopNotificationAmount() override;

    // Sizes the badge to 11 x 16 where it stands and shows the count.
    void setAmount (int newAmount);
    int getAmount() const noexcept { return amount; }

    void paint (juce::Graphics&) override;

private:
    int cornerSize = 1;
    int amount = 0;
    juce::Colour fillColour{0xffe74f47};
    juce::Colour textColour{0xfff2f2f2};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelTopNotificationAmount)
};
} // namespace verdel
