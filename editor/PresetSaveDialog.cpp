/*
 * Shows JUCE's save dialog without a modal state by pointing its buttons at this class. A
 * confirmed file that does not exist goes straight to the `chosen` callback; an existing one goes
 * to `ask` first and is passed on only for answer 1. Cancel and the window's close button report
 * an empty file instead.
 */
#include "editor/PresetSaveDialog.h"

class PresetSaveDialog::Box final : public juce::FileChooserDialogBox
{
public:
    // The `false` turns off the box's own overwrite warning, since confirm() asks that question
    // itself.
    Box (PresetSaveDialog& ownerToUse, const juce::String& title)
        : juce::FileChooserDialogBox (title, {}, ownerToUse.browser, false, ownerToUse.browser.findColour (juce::AlertWindow::backgroundColourId)),
          owner (ownerToUse)
    {
    }

    // The window manager's close button.
    void userTriedToCloseWindow() override { owner.finish ({}); }

private:
    PresetSaveDialog& owner;
};

// The browser points to `filter` and the box displays the browser, so the member order matters:
// each is built before its user and destroyed after it.
PresetSaveDialog::PresetSaveDialog (const juce::String& title, const juce::File& proposal, const juce::String& pattern,
                                    Ask askToUse, std::function<void (const juce::File&)> chosenToUse)
    : filter (pattern, {}, {}),
      browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, proposal, &filter, nullptr),
      box (std::make_unique<Box> (*this, title)),
      ask (std::move (askToUse)),
      chosen (std::move (chosenToUse))
{
    // The box's own Save and Cancel end a modal state this box is never in;
    // its buttons (also pressed by Return, a double-click and Escape) act here.
    if (auto* content = box->getContentComponent())
        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                if (button->getButtonText() == browser.getActionVerb())
                    button->onClick = [this]
                    { confirm(); };
                else if (button->getButtonText() == TRANS ("Cancel"))
                    button->onClick = [this]
                    { finish ({}); };
            }

    box->centreWithDefaultSize (nullptr);
    box->setVisible (true);
    box->toFront (true);
}

PresetSaveDialog::~PresetSaveDialog() = default;

juce::FileChooserDialogBox& PresetSaveDialog::getDialogBox() noexcept
{
    return *box;
}

juce::MessageBoxOptions overwriteQuestion (const juce::File& file)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle ("File already exists")
        .withMessage ("There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?")
        .withButton ("Overwrite")
        .withButton ("Cancel");
}

void PresetSaveDialog::confirm()
{
    // An invalid entry leaves the dialog open and calls neither callback.
    if (!browser.currentFileIsValid())
        return;

    const auto file = browser.getSelectedFile (0);
    if (!file.exists())
    {
        finish (file);
        return;
    }

    // The dialog stays up while asked, so Cancel returns to it.
    ask (overwriteQuestion (file),
         [safe = juce::WeakReference<PresetSaveDialog> (this), file] (int result)
         {
             if (result == 1 && safe != nullptr)
                 safe->finish (file);
         });
}

// The callback is moved out before it runs, so there is at most one result: if Cancel is pressed
// while the overwrite question is open, a later answer of 1 reports nothing.
void PresetSaveDialog::finish (const juce::File& file)
{
    box->setVisible (false);
    if (chosen)
        std::exchange (chosen, nullptr) (file);
}
