#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The About overlay over the whole window.
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    void show();
    void hide();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
