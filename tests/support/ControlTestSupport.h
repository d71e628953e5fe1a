/*
 * Helpers for testing controls that edit a processor parameter. TestProcessor owns TestParameter
 * objects, a control under test changes one through JUCE's gesture and value calls, and HostLog,
 * listening on the same parameter, records the order of those calls. ActionLog does the same for
 * action messages. The free functions build mouse events, deliver queued messages and paint a film
 * strip whose frames can be told apart.
 */
#pragma once

#include "tests/support/MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace controltest
{
// A parameter with a chosen step count whose text is the value with two
// decimals; its reading returns whatever the text parses to, unbounded, so
// a caller must bound it.
class TestParameter final : public juce::AudioProcessorParameter
{
public:
    // The step count and the discrete flag are set separately, so a test can combine them freely;
    // neither one rounds the stored value.
    TestParameter (float initial, float defaultValue, int steps, bool discrete)
        : value (initial), defaultVal (defaultValue), numSteps (steps), isDiscreteParam (discrete)
    {
    }

    float getValue() const override { return value; }
    void setValue (float v) override { value = v; }
    float getDefaultValue() const override { return defaultVal; }
    juce::String getName (int maximumStringLength) const override { return juce::String ("Test Depth").substring (0, maximumStringLength); }
    juce::String getLabel() const override { return {}; }
    // Only two decimals survive, so 0.126 reads "0.13", and a trip through the text and back does
    // not restore the exact value. The length limit is ignored.
    juce::String getText (float v, int) const override { return juce::String (v, 2); }
    float getValueForText (const juce::String& text) const override
    {
        // Gives tests a plain way to hand a control a reading that is not a number, which compares
        // false against both ends of a range.
        if (text == "nan")
            return std::nanf ("");
        return text.getFloatValue();
    }
    int getNumSteps() const override { return numSteps; }
    bool isDiscrete() const override { return isDiscreteParam; }

private:
    float value;
    float defaultVal;
    int numSteps;
    bool isDiscreteParam;
};

// Just enough processor to own parameters, as gestures need one.
class TestProcessor final : public juce::AudioProcessor
{
public:
    TestProcessor() = default;
    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // The processor takes ownership of the new parameter, so the returned reference is valid only
    // while the processor lives. Declare the processor before the controls and logs that use it.
    TestParameter& add (float initial, float defaultValue, int steps = 100, bool discrete = false)
    {
        auto* p = new TestParameter (initial, defaultValue, steps, discrete);
        addParameter (p);
        return *p;
    }
};

// Records what a host would see: "B" begin, "E" end, "V" a value write, and
// whether every write came inside a gesture.
class HostLog final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostLog (juce::AudioProcessorParameter& p)
        : parameter (p) { parameter.addListener (this); }
    // Unregisters through the stored reference, so the parameter has to outlive the log.
    ~HostLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        events += "V";
        // A write counts as outside when no gesture is open at that moment. A write before the
        // begin, as in "VBE", raises the counter to 1, while "BVE" leaves it at 0.
        if (depth == 0)
            ++writesOutsideGesture;
    }
    void parameterGestureChanged (int, bool starting) override
    {
        events += starting ? "B" : "E";
        // Goes back to 0 once each begin has had its end, so a test can also use it to see that no
        // gesture was left open.
        depth += starting ? 1 : -1;
    }

    // Counts one kind of event: for "BVVE", count ('V') gives 2 and count ('B') gives 1.
    int count (char c) const
    {
        int n = 0;
        for (auto ch : events)
            n += ch == c ? 1 : 0;
        return n;
    }

    juce::AudioProcessorParameter& parameter;
    std::string events;
    int depth = 0;
    int writesOutsideGesture = 0;
};

// Collects the action strings a control broadcasts.
class ActionLog final : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override { messages.push_back (message); }
    std::vector<juce::String> messages;
};

inline void pumpMessages()
{
    // Passing true makes the call return false when the queue is empty instead of waiting. The
    // limit of 1000 ends the loop even if handling a message keeps posting another.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Both positions are relative to the component, which serves as the event's target and its
// originator. For a drag, pass a different down position and set dragged, as the flag is not
// worked out from the distance.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods, juce::Point<float> downPosition,
                                 int clicks = 1, bool dragged = false)
{
    // One time stamp serves for the event and for the mouse-down, so the press appears to have
    // lasted no time.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             downPosition, now, clicks, dragged);
}

// A strip of frames, frame i filled with grey level i, so a painted pixel
// names the frame.
inline juce::Image frameStrip (int frames, int size)
{
    // Frames are stacked from top to bottom: with a size of 10, frame 3 fills rows 30 to 39 with
    // grey level 3.
    juce::Image strip (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (strip);
    for (int i = 0; i < frames; ++i)
    {
        // The level is an 8-bit value, so frames 0 to 255 each get their own grey and frame 256
        // would look like frame 0 again.
        g.setColour (juce::Colour (static_cast<juce::uint8> (i), static_cast<juce::uint8> (i), static_cast<juce::uint8> (i)));
        g.fillRect (0, i * size, size, size);
    }
    return strip;
}
} // namespace controltest
