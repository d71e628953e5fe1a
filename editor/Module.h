#pragma once

#include "kit/VerdelButton.h"
#include "kit/VerdelKnob.h"
#include "kit/VerdelLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class HalcyraPluginWindow;
class HalcyraProcessor;

// One 120 x 398 module panel. Every panel holds the controls of all six
// modules; a subclass's build attaches and shows only its own. It writes the
// user's edits to the parameters, follows the parameters on its own 60 ms
// timer, passes its controls' action strings on to the window, and can be
// dragged sideways to change the module order. Message thread only.
class Module : public juce::Component,
               public juce::ChangeBroadcaster,
               public juce::Slider::Listener,
               public juce::Button::Listener,
               public juce::ActionListener,
               public juce::ActionBroadcaster,
               public juce::Timer
{
public:
    static constexpr int panelWidth = 120;
    static constexpr int panelHeight = 398;
    static constexpr int refreshIntervalMs = 60;

    // The knob slots' parameters, then each module's on/off parameter by
    // module code.
    static constexpr std::array<int, 16> knobSlotParameters{0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20};
    static constexpr std::array<int, 6> switchParameters{2, 6, 10, 14, 18, 21};

    // Covers the panel while its module is off; every click goes through to
    // the controls under it.
    class ModuleDisabled : public juce::Component
    {
    public:
        ModuleDisabled();
        ~ModuleDisabled() override;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleDisabled)
    };

    Module (HalcyraProcessor& processorToUse, HalcyraPluginWindow& windowToUse);
    ~Module() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;

    void setUpControls();
    void styleLabels();

    // The drop position under a panel whose left edge is at x: 0 to 6.
    static int dropSlotFor (int x);

    juce::ComponentAnimator animator;
    HalcyraProcessor& processor;
    HalcyraPluginWindow& window;
    juce::ImageComponent background;
    juce::Array<verdel::VerdelKnob*> knobs;
    juce::OwnedArray<verdel::VerdelKnob> knobSlots; // 16, by knob slot
    juce::Array<verdel::VerdelButton*> switches;
    std::array<verdel::VerdelButton, 6> switchSlots;
    juce::OwnedArray<VerdelLabel> scaleLabels;
    juce::OwnedArray<VerdelLabel> switchLabels;
    juce::OwnedArray<VerdelLabel> captionLabels;
    juce::OwnedArray<VerdelLabel> titleLabels;
    ModuleDisabled disabledOverlay;
    int targetSlot = 0;
    int currentSlot = 0;
    bool movingDisabled = false;
    juce::ComponentDragger dragger;
    bool dragging = false;

protected:
    // A build's steps common to every panel: background, the knobs given as
    // (slot, frames image, frame count, x, y) with their texts, the switch of
    // `moduleCode`, the labels. A knob without scale texts is the three-way
    // spread knob: it stops at 0, 0.5 and 1 and gets the three spread
    // labels, whose presses call `onSpreadLabelClick` with their value.
    struct KnobPlace
    {
        int slot;
        juce::Image frames;
        int numFrames;
        int x, y;
        const char* caption;
        const char* leftText;
        const char* rightText;
    };

    void buildWith (int moduleCode, const char* title, std::initializer_list<KnobPlace> places,
                    std::function<void (float)> onSpreadLabelClick = {});

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
};

class ContourModule final : public Module
{
public:
    using Module::Module;
    void buildPanel();
};

class VibeModule final : public Module
{
public:
    using Module::Module;
    void buildPanel();
};

class SlapbackModule final : public Module
{
public:
    using Module::Module;
    void buildPanel();
    void onSpreadLabelClicked (float value);
};

class AmbienceModule final : public Module
{
public:
    using Module::Module;
    void buildPanel();
};

class EnsembleModule final : public Module
{
public:
    using Module::Module;
    void buildPanel();
};

class StereoModule final : public Module
{
public:
    using Module::Module;
    void buildPanel();
};
