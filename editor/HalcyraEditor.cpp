#include "editor/HalcyraEditor.h"

#include "core/HalcyraProcessor.h"

namespace
{
constexpr int designWidth = 900;
constexpr int designHeight = 445;
} // namespace

HalcyraEditor::HalcyraEditor (HalcyraProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      halcyraProcessor (owner)
{
    setLookAndFeel (owner.lookAndFeel.get());
    setSize (designWidth, designHeight);
}

HalcyraEditor::~HalcyraEditor()
{
    setLookAndFeel (nullptr);
}

void HalcyraEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d1f22));
    g.setColour (juce::Colour (0xffc1c1c1));
    g.setFont (28.0f);
    g.drawText (halcyraProcessor.getName(), getLocalBounds(), juce::Justification::centred);
}
