#include "editor/Module.h"

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

Module::ModuleDisabled::ModuleDisabled() = default;
Module::ModuleDisabled::~ModuleDisabled() = default;

void Module::ModuleDisabled::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x524e4f52));
}

void Module::ModuleDisabled::resized()
{
    repaint();
}

Module::Module (HalcyraProcessor& processorToUse, HalcyraPluginWindow& windowToUse)
    : processor (processorToUse),
      window (windowToUse)
{
    for (auto index : knobSlotParameters)
        knobSlots.add (new verdel::VerdelKnob (processor.parameters[static_cast<size_t> (index)]->getName (50)));

    disabledOverlay.setBufferedToImage (true);
    startTimer (refreshIntervalMs);
}

Module::~Module()
{
    stopTimer();
}

void Module::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffcbced4));
}

void Module::sliderValueChanged (juce::Slider*) {}
void Module::sliderDragStarted (juce::Slider*) {}
void Module::sliderDragEnded (juce::Slider*) {}
void Module::buttonClicked (juce::Button*) {}

void Module::actionListenerCallback (const juce::String& message)
{
    sendActionMessage (message);
}

void Module::timerCallback() {}
void Module::setUpControls() {}
void Module::styleLabels() {}

void Module::buildWith (int, const char*, std::initializer_list<KnobPlace>) {}
