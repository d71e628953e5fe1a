/*
 * Lays out the six module panels and the master column: gain and mix knobs, correlation bar and
 * their labels. The build runs again after a graphics refresh, so it has to replace or re-register
 * what an earlier run left behind. Positions are chained, mix from gain and the bar from mix, and
 * the labels are measured only after the knobs have their final size. Overlays are raised at the
 * end, above what was just added.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/SharedData.h"

namespace
{
constexpr int masterGainIndex = 23;
constexpr int masterMixIndex = 22;
constexpr int knobFrames = 129;
constexpr juce::uint32 labelColour = 0xffc1c1c1;

// The panels' knob set-up, except that the window holds the bubble and it
// sits above the knob, where the master column has room for it.
void setUpMasterKnob (verdel::VerdelKnob& knob, HalcyraPluginWindow& window)
{
    // These settings come before the sizing call below, which fixes the bounds that the bubble
    // offset and the lock mark are computed from.
    knob.popupStyle = 2;
    knob.valueLabel.setVisible (false);
    knob.popupParent = &window;
    knob.popupsInParent = true;
    knob.popupDistance = 10;
    knob.popupArrowLength = -1;
    knob.popupPlacement = 2;
    knob.popupAlpha = 0.95f;
    knob.imageScale = 2;
    knob.bubbleOffsetX = 1.0f;

    // Removing first keeps the window registered once when the build is repeated.
    knob.removeListener (&window);
    knob.addListener (&window);
    knob.addActionListener (&window);

    // Has to run before getHeight() is read for the bubble: a final height of 40 gives an offset
    // of -(40 + 32) = -72.
    knob.setBoundsWithValueLabel (knob.getX(), knob.getY(), static_cast<int> (knob.halfExtraWidth), static_cast<int> (knob.labelX),
                                  static_cast<int> (knob.extraHeight));
    // From the final (halved) height, so every build puts the bubble at the same place.
    knob.bubbleOffsetY = -static_cast<float> (knob.getHeight() + 32);

    if (auto* parent = knob.getParentComponent())
    {
        // As a sibling of the knob the mark is placed in the parent's coordinates, so a knob at
        // (100, 50) gets it at (102, 52). Without a parent it becomes the knob's child and uses
        // local coordinates.
        parent->addChildComponent (knob.lockMark);
        knob.lockMark.setBounds (knob.getX() + 2, knob.getY() + 2, 13, 13);
    }
    else
    {
        knob.addChildComponent (knob.lockMark);
        knob.lockMark.setBounds (2, 2, 13, 13);
    }
    knob.lockMark.setImage (knob.lockMarkImage);
    // Clicks on the mark go through to the knob beneath it.
    knob.lockMark.setInterceptsMouseClicks (false, false);
    knob.lockMark.setAlwaysOnTop (true);
}

juce::Label* addLabel (juce::OwnedArray<juce::Label>& list, const char* text, juce::Rectangle<int> bounds)
{
    // The list owns the label, so the returned pointer is valid only until that list is cleared.
    auto* label = list.add (new juce::Label (juce::String(), juce::CharPointer_UTF8 (text)));
    label->setBounds (bounds);
    return label;
}
} // namespace

void HalcyraPluginWindow::buildModulesAndMasterSection()
{
    // Left edges 120 pixels apart; the panels below take the first six.
    slotX = {31, 151, 271, 391, 511, 631, 751};
    panelOrder = processor.moduleOrder;

    // Panels in module-code order, each in its own slot until the order places them.
    for (int code = 0; code < 6; ++code)
    {
        auto* panel = getModulePanel (code);
        addAndMakeVisible (*panel);
        panel->targetSlot = panel->currentSlot = code;
        panel->setBounds (slotX[static_cast<size_t> (code)], 45, Module::panelWidth, Module::panelHeight);
        panel->addChangeListener (this);
        panel->addActionListener (this);

        // With codes 0 to 5, only code 5, the stereo module, reaches the default case.
        switch (code)
        {
            case 0:
                contourModule.buildPanel();
                break;
            case 1:
                vibeModule.buildPanel();
                break;
            case 2:
                slapbackModule.buildPanel();
                break;
            case 3:
                ambienceModule.buildPanel();
                break;
            case 4:
                ensembleModule.buildPanel();
                break;
            default:
                stereoModule.buildPanel();
                break;
        }
    }

    addChildComponent (indicator);
    indicator.setAlwaysOnTop (true);
    placeModulesFromProcessorOrder();

    // Without shared data the knobs are attached with a null image.
    const auto knobImage = processor.sharedData != nullptr ? processor.sharedData->knobBlack : juce::Image();
    auto* gain = processor.parameters[static_cast<size_t> (masterGainIndex)];
    auto* mix = processor.parameters[static_cast<size_t> (masterMixIndex)];

    // On a rebuild the knob is already in the list. A second entry would make every pass over
    // `knobs` handle it twice, so randomizing would take two draws for it.
    knobs.removeAllInstancesOf (&gainKnob);
    knobs.add (&gainKnob);
    addAndMakeVisible (gainKnob);
    gainKnob.attachToParameter (gain, knobImage, knobFrames, 779, 69);

    knobs.removeAllInstancesOf (&mixKnob);
    knobs.add (&mixKnob);
    addAndMakeVisible (mixKnob);
    // Gain must be attached first, because its position places this knob 105 pixels lower.
    mixKnob.attachToParameter (mix, knobImage, knobFrames, gainKnob.getX(), gainKnob.getY() + 105);

    addAndMakeVisible (correlationBar);
    correlationBar.setBounds (mixKnob.getX() - 19, mixKnob.getY() + 100, 100, 30);
    // addAndMakeVisible() has just shown the bar regardless of the setting, so the setting is
    // applied afterwards.
    correlationBar.setVisible (processor.stereoCorrelation.load());

    for (auto* knob : knobs)
        setUpMasterKnob (*knob, *this);

    for (auto* button : buttons)
    {
        button->addListeners (this, this);
        button->setImageScale (2);
    }

    // Fires once per build: the callback stops this timer and locks the controls named in the
    // session's lock list, about a second from now.
    startTimer (lockMarkTimer, 1000);

    // Clearing deletes the labels of an earlier build, including the one `correlationCaption`
    // points to, hence the reset below.
    masterLabels.titles.clear();
    masterLabels.captions.clear();
    masterLabels.switchLabels.clear();
    masterLabels.scaleLabels.clear();
    correlationCaption = nullptr;

    // Read after setUpMasterKnob(), which may have changed the knobs' bounds.
    const auto g = gainKnob.getBounds();
    const auto m = mixKnob.getBounds();
    const auto b = correlationBar.getBounds();
    addLabel (masterLabels.titles, "MASTER", {750, getHeight() - 37, 122, 22});
    // Starting 10 pixels to the left and 20 wider keeps a caption centred on its control: a knob
    // from 100 to 140 gets a caption from 90 to 150.
    addLabel (masterLabels.captions, "GAIN", {g.getX() - 10, g.getY() - 20, g.getWidth() + 20, 22});
    addLabel (masterLabels.scaleLabels, "-inf", {g.getX() - 12, g.getBottom() - 10, 40, 20});
    addLabel (masterLabels.scaleLabels, "0dB", {g.getRight() - 25, g.getBottom() - 10, 40, 20});
    addLabel (masterLabels.captions, "MIX", {m.getX() - 10, m.getY() - 20, m.getWidth() + 20, 22});
    correlationCaption = addLabel (masterLabels.captions, "CORRELATION", {b.getX() - 10, b.getY() - 13, b.getWidth() + 20, 22});
    addLabel (masterLabels.scaleLabels, "0%", {m.getX() - 12, m.getBottom() - 10, 40, 20});
    addLabel (masterLabels.scaleLabels, "100%", {m.getRight() - 25, m.getBottom() - 10, 40, 20});

    const std::pair<juce::OwnedArray<juce::Label>*, juce::Font> styles[] = {
        {&masterLabels.titles, juce::Font (18.0f, juce::Font::bold)},
        {&masterLabels.captions, juce::Font (14.0f, juce::Font::plain)},
        {&masterLabels.switchLabels, juce::Font (11.0f, juce::Font::plain)},
        {&masterLabels.scaleLabels, juce::Font (10.0f, juce::Font::plain)},
    };
    for (const auto& [list, font] : styles)
    {
        for (auto* label : *list)
        {
            addAndMakeVisible (*label);
            if (label->getJustificationType() != juce::Justification::centred)
            {
                label->setJustificationType (juce::Justification::centred);
                label->repaint();
            }
            label->setFont (font);
            label->setColour (juce::Label::textColourId, juce::Colour (labelColour));
            label->setInterceptsMouseClicks (false, false);
        }
    }

    // The loop above made every label visible, so the caption is matched to the bar again here.
    correlationCaption->setVisible (processor.stereoCorrelation.load());

    raiseOverlays();
}

// Later entries end up in front of earlier ones with the same always-on-top setting, so the
// loading overlay comes last. An overlay that is not a child of this window is skipped, and
// `false` leaves keyboard focus alone.
void HalcyraPluginWindow::raiseOverlays()
{
    // Lock marks and the drag frame are always on top as well; the overlays
    // must stay above them whatever was added or raised since.
    for (auto* overlay : std::initializer_list<juce::Component*>{&aboutWindow, &notificationWindow, &loadingOverlay})
        if (overlay->getParentComponent() == this)
            overlay->toFront (false);
}
