#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

void HalcyraPluginWindow::timerCallback (int) {}
void HalcyraPluginWindow::sliderValueChanged (juce::Slider*) {}
void HalcyraPluginWindow::sliderDragStarted (juce::Slider*) {}
void HalcyraPluginWindow::sliderDragEnded (juce::Slider*) {}
void HalcyraPluginWindow::buttonClicked (juce::Button*) {}
void HalcyraPluginWindow::changeListenerCallback (juce::ChangeBroadcaster*) {}
void HalcyraPluginWindow::actionListenerCallback (const juce::String&) {}
void HalcyraPluginWindow::rebuildLockedParameterList() {}
void HalcyraPluginWindow::refreshGraphics() {}

juce::Array<verdel::VerdelKnob*> HalcyraPluginWindow::allKnobs() const
{
    return knobs;
}

juce::Array<verdel::VerdelButton*> HalcyraPluginWindow::allButtons() const
{
    return buttons;
}
