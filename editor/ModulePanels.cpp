/*
 * Describes the six module panels as tables. Each buildPanel takes its knob images from the
 * processor's SharedData and passes buildWith a module code, a title and its knob places, while
 * the work of setting up the controls stays in Module. The slots 0 to 15 are used once each across
 * the panels and select entries of knobSlotParameters, so a wrong slot number ties a knob to
 * another parameter.
 */
#include "editor/Module.h"

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/SharedData.h"

namespace
{
constexpr int knobX = 28;
// The rows lie 105 pixels apart; Contour and Stereo have two knobs and leave the bottom one empty.
constexpr int topY = 24;
constexpr int middleY = 129;
constexpr int bottomY = 234;
// Counts image frames; it has nothing to do with middleY, which happens to be the same number.
constexpr int knobFrames = 129;
constexpr int spreadFrames = 3;

// "±0" and "±50" in UTF-8.
constexpr const char* plusMinusZero = "\xc2\xb1"
                                      "0";
// The literal is split because a hex escape takes in all hex digits that follow: unsplit, the 5
// and the 0 would become part of \xb1.
constexpr const char* plusMinusFifty = "\xc2\xb1"
                                       "50";

// An image of the store; none for a processor built without the kit.
juce::Image imageOf (const HalcyraProcessor& processor, juce::Image SharedData::*member)
{
    return processor.sharedData != nullptr ? (*processor.sharedData).*member : juce::Image();
}
} // namespace

void ContourModule::buildPanel()
{
    const auto knobBlue = imageOf (processor, &SharedData::knobBlue);
    // Slot 1 sits above slot 0 here: y places a knob, not its slot number.
    buildWith (0, "CONTOUR",
               {{1, knobBlue, knobFrames, knobX, topY, "HIGH", "0dB", "12dB"},
                {0, knobBlue, knobFrames, knobX, middleY, "LOW", "0dB", "12dB"}});
}

void VibeModule::buildPanel()
{
    const auto knobGreen = imageOf (processor, &SharedData::knobGreen);
    buildWith (1, "VIBE",
               {{2, knobGreen, knobFrames, knobX, topY, "DEPTH", plusMinusZero, plusMinusFifty},
                {3, knobGreen, knobFrames, knobX, middleY, "RATE", "0.05Hz", "10Hz"},
                {4, knobGreen, knobFrames, knobX, bottomY, "SPREAD", "0%", "100%"}});
}

void SlapbackModule::buildPanel()
{
    const auto knobOrange = imageOf (processor, &SharedData::knobOrange);
    const auto knob3 = imageOf (processor, &SharedData::knob3);
    // The null scale texts make slot 7 the three-way spread knob, hence three frames instead of
    // 129 and the callback for its labels.
    buildWith (2, "SLAPBACK",
               {{5, knobOrange, knobFrames, knobX, topY, "LEVEL", "0%", "100%"},
                {6, knobOrange, knobFrames, knobX, middleY, "DELAY", "30ms", "300ms"},
                {7, knob3, spreadFrames, knobX, bottomY, "SPREAD", nullptr, nullptr}},
               [this] (float value)
               { onSpreadLabelClicked (value); });
}

void SlapbackModule::onSpreadLabelClicked (float value)
{
    // The value is normalised: 0, 0.5 or 1 from the labels. The gesture calls bracket the change
    // so that the host sees one complete edit.
    auto* spread = processor.parameters[ParameterIndex::slapbackSpread];
    spread->beginChangeGesture();
    spread->setValueNotifyingHost (value);
    spread->endChangeGesture();
}

void AmbienceModule::buildPanel()
{
    const auto knobPurple = imageOf (processor, &SharedData::knobPurple);
    buildWith (3, "AMBIENCE",
               {{8, knobPurple, knobFrames, knobX, topY, "LEVEL", "0%", "100%"},
                {9, knobPurple, knobFrames, knobX, middleY, "SIZE", "0%", "100%"},
                {10, knobPurple, knobFrames, knobX, bottomY, "DAMPING", "500Hz", "20kHz"}});
}

void EnsembleModule::buildPanel()
{
    const auto knobYellow = imageOf (processor, &SharedData::knobYellow);
    buildWith (4, "ENSEMBLE",
               {{11, knobYellow, knobFrames, knobX, topY, "AMOUNT", "0%", "100%"},
                {12, knobYellow, knobFrames, knobX, middleY, "DEPTH", "0%", "100%"},
                {13, knobYellow, knobFrames, knobX, bottomY, "SPREAD", "0%", "100%"}});
}

void StereoModule::buildPanel()
{
    const auto knobRed = imageOf (processor, &SharedData::knobRed);
    buildWith (5, "STEREO",
               {{14, knobRed, knobFrames, knobX, topY, "SIDE LEVEL", "0db", "12dB"},
                {15, knobRed, knobFrames, knobX, middleY, "MONO BASS", "20Hz", "500Hz"}});
}
