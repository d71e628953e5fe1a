#include "editor/HalcyraEditor.h"

#include "core/HalcyraProcessor.h"

namespace
{
constexpr int designWidth = 900;
constexpr int designHeight = 445;

// Scale 0.5 to 2 of the design size, at the design's aspect.
constexpr int minWidth = 450;
constexpr int minHeight = 222;
constexpr int maxWidth = 1800;
constexpr int maxHeight = 890;
} // namespace

HalcyraEditor::HalcyraEditor (HalcyraProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      halcyraProcessor (owner)
{
    setLookAndFeel (owner.lookAndFeel.get());
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (designWidth) / designHeight);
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
