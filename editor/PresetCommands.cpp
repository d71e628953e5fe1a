#include "core/HalcyraProcessor.h"
#include "core/maker/XmlFiles.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/Trash.h"

#include <cerrno>
#include <cstring>

namespace
{
// A preset whose path holds the marker (a factory preset) is proposed as a
// copy of the same name in the sub-path, never overwritten where it lies.
constexpr const char* saveSubPath = "/User/";
constexpr const char* saveMarker = "factory";
constexpr const char* presetPattern = "*.bxp";
constexpr const char* presetExtension = ".bxp";

juce::String lastPart (const juce::String& path)
{
    return path.substring (path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1);
}

// The file name without the text from its last dot.
juce::String nameWithoutExtension (const juce::String& path)
{
    const auto start = path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1;
    const auto dot = path.lastIndexOfChar ('.');
    return dot > start ? path.substring (start, dot) : path.substring (start);
}

bool namesExistingFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}
} // namespace

void HalcyraPluginWindow::selectPreviousPreset()
{
    presetBox.previousPreset();
}

void HalcyraPluginWindow::selectNextPreset()
{
    presetBox.nextPreset();
}

juce::File HalcyraPluginWindow::presetSaveProposal() const
{
    const auto current = presetBox.getPresetPath();
    if (juce::String (saveMarker).isNotEmpty() && !current.toLowerCase().contains (saveMarker) && namesExistingFile (current))
        return juce::File (current);
    return juce::File (settings.getPresetsFolder().getFullPathName() + saveSubPath + lastPart (current));
}

void HalcyraPluginWindow::savePresetAs()
{
    const auto proposed = presetSaveProposal();
    // Without its folder the dialog would open in the home folder instead.
    if (!proposed.exists())
        (lastPart (presetBox.getPresetPath()).isEmpty() ? proposed : proposed.getParentDirectory()).createDirectory();

    // JUCE's own dialog is not modal (see PresetSaveDialog); a desktop
    // dialog tool runs in its own process.
    saveChooser.reset();
    saveDialog.reset();
    if (!juce::FileChooser::isPlatformDialogAvailable())
    {
        saveDialog = std::make_unique<PresetSaveDialog> (
            "Save Preset", proposed, presetPattern,
            [this] (const juce::MessageBoxOptions& options, std::function<void (int)> answer)
            { showPresetMessage (options, std::move (answer)); },
            [this] (const juce::File& chosen)
            { savePresetToFile (chosen); });
        return;
    }

    saveChooser = std::make_unique<juce::FileChooser> ("Save Preset", proposed, presetPattern, true);
    // The desktop's dialog tool is started in the proposal's folder by
    // changing the process's working folder: give the host its own back.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                              [safe = juce::Component::SafePointer<HalcyraPluginWindow> (this)] (const juce::FileChooser& chooser)
                              {
                                  if (safe != nullptr)
                                      safe->presetFileChosen (chooser);
                              });
    workingFolder.setAsCurrentWorkingDirectory();
}

void HalcyraPluginWindow::presetFileChosen (const juce::FileChooser& chooser)
{
    savePresetToFile (chooser.getResult());
}

void HalcyraPluginWindow::savePresetToFile (const juce::File& chosen)
{
    // Cancelled.
    if (chosen.getFullPathName().isEmpty())
        return;

    // Desktop dialogs leave the name as typed; only ".bxp" files are listed.
    if (chosen.getFileName().endsWithIgnoreCase (presetExtension))
    {
        writePresetFile (chosen);
        return;
    }

    const auto file = chosen.getSiblingFile (chosen.getFileName() + presetExtension);
    if (!file.exists())
    {
        writePresetFile (file);
        return;
    }

    // The dialog asked about the name typed, not about this one.
    showPresetMessage (overwriteQuestion (file),
                       [safe = juce::Component::SafePointer<HalcyraPluginWindow> (this), file] (int result)
                       {
                           if (result == 1 && safe != nullptr)
                               safe->writePresetFile (file);
                       });
}

bool HalcyraPluginWindow::writePresetFile (const juce::File& file)
{
    const auto existed = file.exists();
    // The rename below would replace a read-only file too.
    if (existed && !file.hasWriteAccess())
    {
        showSaveProblem (std::strerror (EACCES));
        return false;
    }
    const auto created = file.create();
    if (created.failed())
    {
        showSaveProblem (created.getErrorMessage());
        return false;
    }

    // Only a complete temporary file replaces the target, so a failed write
    // keeps an earlier preset as it was; a file made just now goes again.
    const auto xml = processor.createPresetXml();
    if (xml == nullptr || !verdel::writeXmlFile (*xml, file))
    {
        if (!existed)
            file.deleteFile();
        showSaveProblem ({});
        return false;
    }

    presetBox.setCurrentPreset (file.getFullPathName(), false, true);
    processor.session.setCurrentPresetPath (file.getFullPathName());
    return true;
}

void HalcyraPluginWindow::showSaveProblem (const juce::String& message)
{
    showPresetMessage (juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::NoIcon)
                           .withTitle ("Problem saving preset")
                           .withMessage (message)
                           .withButton ("OK"),
                       nullptr);
}

void HalcyraPluginWindow::confirmDeletePreset()
{
    // The file is fixed now: the answer deletes what the question named, even
    // if the box shows another preset by then.
    const auto path = presetBox.getPresetPath();
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    showPresetMessage (juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::QuestionIcon)
                           .withTitle ("Delete Preset")
                           .withMessage ("Are you sure you want to delete " + nameWithoutExtension (path) + "?")
                           .withButton (TRANS ("OK"))
                           .withButton (TRANS ("Cancel")),
                       [safe = juce::Component::SafePointer<HalcyraPluginWindow> (this), file] (int result)
                       {
                           if (result != 0 && safe != nullptr)
                               safe->deletePresetConfirmed (file);
                       });
}

void HalcyraPluginWindow::deletePresetConfirmed (const juce::File& presetFile)
{
    // A failed move is not reported: the file stays and is listed again
    // after the rebuild. Folders are never presets.
    if (presetFile.existsAsFile())
        verdel::Trash::moveToTrash (presetFile);
    presetBox.rebuildPresetMenu (true);
}

void HalcyraPluginWindow::copyPresetToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (processor.createPresetText());
}

void HalcyraPluginWindow::pastePresetFromClipboard()
{
    processor.loadPresetFromClipboard();
}
