#include "editor/PresetMessageBox.h"

PresetMessageBox::PresetMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> answeredToUse)
    : window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (options.getTitle(), options.getMessage(), options.getButtonText (0), options.getButtonText (1), options.getButtonText (2), options.getIconType(), options.getNumButtons(), nullptr)),
      answered (std::move (answeredToUse))
{
    // Each button ends a modal state the box is never in; its click (also
    // from Return and Escape) answers here with the result it was given.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->onClick = [this, result = button->getCommandID()]
            { answer (result); };

    window->setVisible (true);
    window->toFront (true);
}

PresetMessageBox::~PresetMessageBox() = default;

void PresetMessageBox::answer (int result)
{
    window->setVisible (false);
    // Later, so the answer may replace this box.
    if (answered)
        juce::MessageManager::callAsync ([callback = std::exchange (answered, nullptr), result]
                                         { callback (result); });
}
