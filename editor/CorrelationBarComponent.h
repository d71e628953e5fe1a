#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The stereo-correlation meter of the master section: a groove with a bar that
// grows from the centre towards the value (red at -1, green at +1) and a
// marker at the value. The window copies the processor's published
// correlation into it on its refresh timer. Message thread.
class CorrelationBarComponent : public juce::Component
{
public:
    CorrelationBarComponent();
    ~CorrelationBarComponent() override;

    void paint (juce::Graphics&) override;

    // The value the next paint shows from one measurement: clamped to
    // [-1, 1], then smoothed towards it while smoothing is above 0.
    void setMeasurement (float correlation);

    float value = 0.0f;
    float smoothing = 60.0f;
    float smoothingFactor = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorrelationBarComponent)
};
