#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/SharedData.h"

namespace
{
// Each module's on/off parameter, by module code.
constexpr std::array<int, 6> moduleSwitchIndex{2, 6, 10, 14, 18, 21};

// From 0.5, as the audio path runs a module (and bypasses the master);
// not a number counts as off.
bool isOn (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue() >= 0.5f;
}

juce::String lockName (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (50);
}

void followParameter (verdel::VerdelButton& button)
{
    if (button.parameter != nullptr)
        button.setToggleState (isOn (*button.parameter), juce::dontSendNotification);
}
} // namespace

juce::Array<verdel::VerdelKnob*> HalcyraPluginWindow::allKnobs() const
{
    juce::Array<verdel::VerdelKnob*> all;
    forEachControl ([&all] (verdel::VerdelKnob& knob)
                    { all.add (&knob); },
                    [] (verdel::VerdelButton&) {});
    return all;
}

juce::Array<verdel::VerdelButton*> HalcyraPluginWindow::allButtons() const
{
    juce::Array<verdel::VerdelButton*> all;
    forEachControl ([] (verdel::VerdelKnob&) {},
                    [&all] (verdel::VerdelButton& button)
                    { all.add (&button); });
    return all;
}

void HalcyraPluginWindow::forEachControl (const std::function<void (verdel::VerdelKnob&)>& onKnob,
                                          const std::function<void (verdel::VerdelButton&)>& onButton) const
{
    for (auto* knob : knobs)
        onKnob (*knob);
    for (auto* button : buttons)
        onButton (*button);

    for (const Module* panel : {static_cast<const Module*> (&contourModule), static_cast<const Module*> (&vibeModule),
                                static_cast<const Module*> (&slapbackModule), static_cast<const Module*> (&ambienceModule),
                                static_cast<const Module*> (&ensembleModule), static_cast<const Module*> (&stereoModule)})
    {
        for (auto* knob : panel->knobs)
            onKnob (*knob);
        for (auto* button : panel->switches)
            onButton (*button);
    }
}

void HalcyraPluginWindow::timerCallback (int timerID)
{
    if (timerID == lockMarkTimer)
    {
        stopTimer (lockMarkTimer);
        const auto locks = processor.session.parameterLocks();
        forEachControl (
            [&locks] (verdel::VerdelKnob& knob)
            {
                if (knob.parameter != nullptr && locks.contains (lockName (*knob.parameter)))
                    knob.setLocked (true);
            },
            [&locks] (verdel::VerdelButton& button)
            {
                if (button.parameter != nullptr && locks.contains (lockName (*button.parameter)))
                    button.setLocked (true);
            });
        raiseOverlays();
        return;
    }

    if (timerID != refreshTimer)
        return;

    for (auto* knob : knobs)
        knob->followParameter();
    for (auto* button : buttons)
        followParameter (*button);

    syncModuleOrderFromProcessor();

    const auto allowModulesToMove = processor.session.allowModulesToMove();

    for (int code = 0; code < 6; ++code)
    {
        auto* panel = getModulePanel (code);
        const auto* onOff = processor.parameters[static_cast<size_t> (moduleSwitchIndex[static_cast<size_t> (code)])];
        panel->disabledOverlay.setVisible (onOff == nullptr || !isOn (*onOff));
        panel->movingDisabled = !allowModulesToMove;
    }

    if (processor.stereoCorrelation.load() && correlationBar.isVisible())
    {
        const auto previous = correlationBar.value;
        correlationBar.setMeasurement (processor.publishedCorrelation().load (std::memory_order_relaxed));
        // A still meter (no audio running) costs nothing.
        if (correlationBar.value != previous)
            correlationBar.repaint();
    }

    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
}

void HalcyraPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    auto* knob = dynamic_cast<verdel::VerdelKnob*> (slider);
    if (knob == nullptr || knob->parameter == nullptr)
        return;

    // The knob writes its own edits inside its gesture; a second write would
    // reach the host as a separate, gesture-less change.
    const auto value = static_cast<float> (slider->getValue());
    if (knob->parameter->getValue() != value)
        knob->parameter->setValueNotifyingHost (value);
}

// The knob opens and closes the gesture around its own drags; a second,
// nested gesture from here would be seen by the host as two edits.
void HalcyraPluginWindow::sliderDragStarted (juce::Slider*) {}
void HalcyraPluginWindow::sliderDragEnded (juce::Slider*) {}

void HalcyraPluginWindow::buttonClicked (juce::Button* clicked)
{
    auto* button = dynamic_cast<verdel::VerdelButton*> (clicked);
    if (button == nullptr || button->parameter == nullptr)
        return;

    // A latching switch has already written this value inside its own
    // gesture; writing it again would give the host two gestures per click.
    const auto value = button->getToggleState() ? 1.0f : 0.0f;
    if (button->parameter->getValue() == value)
        return;

    button->parameter->beginChangeGesture();
    button->parameter->setValueNotifyingHost (value);
    button->parameter->endChangeGesture();
}

void HalcyraPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &presetBox)
        return;

    processor.loadPresetFile (presetBox.getPresetPath());

    for (auto* knob : knobs)
        knob->followParameter();
    for (auto* button : buttons)
        followParameter (*button);

    syncModuleOrderFromProcessor();
}

void HalcyraPluginWindow::actionListenerCallback (const juce::String& message)
{
    if (message == "LockParameterUpdate")
    {
        rebuildLockedParameterList();
    }
    else if (message == "LockParameterAll" || message == "unLockParameterAll")
    {
        // A button without a parameter of its own (Bypass) stays locked.
        const bool lock = message == "LockParameterAll";
        forEachControl ([lock] (verdel::VerdelKnob& knob)
                        { knob.setLocked (lock); },
                        [lock] (verdel::VerdelButton& button)
                        { button.setLocked (lock); });
        rebuildLockedParameterList();
    }
    else
    {
        return;
    }

    raiseOverlays();
}

void HalcyraPluginWindow::rebuildLockedParameterList()
{
    juce::StringArray locks;

    forEachControl (
        [&locks] (verdel::VerdelKnob& knob)
        {
            if (knob.parameter != nullptr && knob.locked)
                locks.add (lockName (*knob.parameter));
        },
        [&locks] (verdel::VerdelButton& button)
        {
            if (button.parameter != nullptr && button.locked)
                locks.add (lockName (*button.parameter));
        });

    processor.session.setParameterLocks (locks);
}

void HalcyraPluginWindow::refreshGraphics()
{
    loadingOverlay.setVisible (true);
    loadingOverlay.startTimer (350);
    ++pendingGraphicsRefreshes;

    // Completions arrive on the message thread, and the window may be gone
    // by then: a weak reference, no lock and no waiting. Of several requests
    // in a row (a brightness drag) only the last one rebuilds.
    juce::WeakReference<HalcyraPluginWindow> weakWindow (this);
    auto rebuild = [weakWindow]
    {
        JUCE_ASSERT_MESSAGE_THREAD
        auto* window = weakWindow.get();
        if (window == nullptr || --window->pendingGraphicsRefreshes > 0)
            return;

        window->buildTopBar();
        window->buildModulesAndMasterSection();
        window->loadingOverlay.stopTimer();
        window->loadingOverlay.setVisible (false);
    };

    if (processor.sharedData == nullptr)
    {
        rebuild();
        return;
    }

    processor.sharedData->setBrightnessContrast (processor.session.brightness(), processor.session.contrast(), std::move (rebuild));
}
