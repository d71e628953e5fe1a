/*
 * Drives the preset commands of a real editor window through the system clipboard, the delete
 * question and the save dialog, then checks files, parameters and session state. The dialogs open
 * and close through the message queue, so the helpers that look for a window or a modal component
 * pump that queue before looking. The fixture gives each test a new processor and editor under a
 * temporary home, and takes them down while that home still exists. Tests press the dialogs'
 * buttons in code and pump again before judging the result.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace juce
{
// JUCE's own message pump step (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using testsupport::bytesOf;

// Xlib's default handler exits on errors that are harmless under Xvfb.
int logXError (Display*, XErrorEvent* event)
{
    // Xlib ignores the value returned here; what matters is returning at all, which lets the
    // process carry on.
    std::fprintf (stderr, "X error %d ignored\n", static_cast<int> (event->error_code));
    return 0;
}

// The variable exists so that the call runs during static initialisation, before a test body can
// open a window. Its value is the handler that was replaced.
[[maybe_unused]] const auto installedHandler = XSetErrorHandler (logXError);

void pumpMessages()
{
    // The argument makes the call return false on an empty queue instead of blocking. The cap of
    // 1000 ends the loop even when messages keep posting new ones.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The modal component on top, as the given type; null when there is none.
template <typename Type>
Type* topModal()
{
    pumpMessages();
    auto* manager = juce::ModalComponentManager::getInstance();
    // Index 0 is the topmost modal component. A modal component of another type also gives null,
    // so asking for juce::Component is the way to check that nothing is modal.
    return manager->getNumModalComponents() > 0 ? dynamic_cast<Type*> (manager->getModalComponent (0)) : nullptr;
}

// A window of the given type shown on the desktop; null when there is none.
template <typename Type>
Type* shownWindow()
{
    pumpMessages();
    auto& desktop = juce::Desktop::getInstance();
    // Hidden windows are passed over, so null after a button press means the dialog is no longer
    // visible, not that it has been deleted.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* typed = dynamic_cast<Type*> (desktop.getComponent (i)); typed != nullptr && typed->isVisible())
            return typed;
    return nullptr;
}

// Searches depth first and returns the first match; the parent itself is not tested. Callers must
// name Type, because a lambda gives the compiler nothing to deduce it from.
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;
        // Descends into children that did not match as well, since the wanted control can sit
        // several levels down.
        if (auto* found = findChild<Type> (*child, matches))
            return found;
    }
    return nullptr;
}

// Written when HALCYRA_SNAPSHOT_DIR names a folder.
void snapshot (juce::Component& component, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    const auto image = component.createComponentSnapshot (component.getLocalBounds());
    juce::FileOutputStream out (juce::File (folder).getChildFile (name + ".png"));
    // A FileOutputStream on an existing file starts at its end. Rewinding and truncating replaces
    // the earlier image instead of appending to it.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// An editor shown on the desktop, on an empty presets folder below a HOME of
// its own, with the real message boxes and dialogs.
class PresetDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary home must be there before the processor and editor are created, since they
        // may look up folders from it. XDG_DATA_HOME is cleared because it would take precedence
        // over .local/share below HOME, where the delete test looks for the trash.
        ASSERT_TRUE (home.wasCreated());
        ::unsetenv ("XDG_DATA_HOME");
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->toFront (true);
        window = editor->getWindow();
        presets = window->settings.getPresetsFolder();
    }

    void TearDown() override
    {
        // Also runs after a failed assertion, when a dialog may still be open. topModal pumps on
        // each pass, so a component that was told to exit can finish before the next one is looked
        // up.
        while (auto* modal = topModal<juce::Component>())
            modal->exitModalState (0);
        pumpMessages();
        // The editor goes before the processor it refers to; the pump that follows delivers
        // whatever their destruction left queued.
        editor.reset();
        processor.reset();
        pumpMessages();
    }

    // The name may include a sub-folder, as in "User/Taken.bxp". A failed write is recorded but
    // does not stop the test, and the file is returned either way.
    juce::File preset (const juce::String& name, const std::string& bytes)
    {
        const auto file = presets.getChildFile (name);
        EXPECT_TRUE (testsupport::writeBytes (file, bytes));
        return file;
    }

    // Declared first, so it is constructed before the processor and editor and destroyed after
    // them.
    testsupport::TemporaryHome home{"halcyra-preset-dialogs"};
    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
    // Borrowed from the editor, so it dangles once the editor is reset.
    HalcyraPluginWindow* window = nullptr;
    juce::File presets;
};
} // namespace

TEST_F (PresetDialogs, CopyThenPasteCarryThePresetTextByteForByte)
{
    // A depth of 0.8 and a shuffled order go into the text. Both are changed before the paste, so
    // finding them again proves that they came from the clipboard.
    processor->parameters[ParameterIndex::vibeDepth]->setValue (0.8f);
    processor->setModuleOrder ({2, 0, 1, 3, 5, 4});
    const auto text = processor->createPresetText();

    window->copyPresetToClipboard();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard().toStdString(), text.toStdString());

    // What Save writes is the same text.
    window->savePresetToFile (presets.getChildFile ("Saved.bxp"));
    EXPECT_EQ (bytesOf (presets.getChildFile ("Saved.bxp")), text.toStdString());
    // Taken after the save, so the later comparison shows that the paste left this selection
    // alone.
    const auto selected = window->presetBox.getPresetPath();

    // Paste ignores locks and keeps the selection and the preset path.
    processor->parameters[ParameterIndex::vibeDepth]->setValue (0.1f);
    processor->setModuleOrder ({0, 1, 2, 3, 4, 5});
    processor->session.setParameterLocks ({"Vibe Depth"});
    // A marker that is no real path: if the paste stored a path of its own, the marker would be
    // gone.
    processor->session.setCurrentPresetPath ("kept");
    window->pastePresetFromClipboard();
    EXPECT_FLOAT_EQ (processor->parameters[ParameterIndex::vibeDepth]->getValue(), 0.8f);
    EXPECT_EQ (processor->moduleOrder, (std::array<int, 6>{2, 0, 1, 3, 5, 4}));
    EXPECT_EQ (processor->session.currentPresetPath(), "kept");
    EXPECT_EQ (window->presetBox.getPresetPath(), selected);

    // Text of anything else changes nothing.
    juce::SystemClipboard::copyTextToClipboard ("<Other_SETTINGS VibeDepth=\"0.1\"/>");
    // The text offers a depth of 0.1 under a different root tag, so a value still at 0.8 shows
    // that it was rejected.
    window->pastePresetFromClipboard();
    EXPECT_FLOAT_EQ (processor->parameters[ParameterIndex::vibeDepth]->getValue(), 0.8f);
}

TEST_F (PresetDialogs, TheDeleteQuestionAsksAndItsOkTrashesTheFile)
{
    const auto file = preset ("Warm Pad.bxp", "warm");
    window->presetBox.selectPreset (1);

    // Cancel has to come first: it leaves the file in place for the OK round to delete.
    for (const auto* button : {"Cancel", "OK"})
    {
        window->confirmDeletePreset();
        auto* alert = shownWindow<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (topModal<juce::Component>(), nullptr) << "see the save dialog's test";
        EXPECT_EQ (alert->getName(), "Delete Preset");
        EXPECT_EQ (alert->getNumButtons(), 2);
        if (juce::String (button) == "OK")
            snapshot (*alert, "delete-question");
        // The click is posted as a message, so the answer takes effect in the pump that follows.
        alert->triggerButtonClick (button);
        pumpMessages();
        EXPECT_EQ (shownWindow<juce::AlertWindow>(), nullptr);
        EXPECT_EQ (file.existsAsFile(), juce::String (button) == "Cancel") << button;
    }
    // The desktop trash keeps a pair for each item: the content under files and a .trashinfo
    // record under info. Checking both tells a move to the trash from a plain deletion.
    EXPECT_EQ (bytesOf (home.folder().getChildFile (".local/share/Trash/files/Warm Pad.bxp")), "warm");
    EXPECT_TRUE (home.folder().getChildFile (".local/share/Trash/info/Warm Pad.bxp.trashinfo").existsAsFile());
}

TEST_F (PresetDialogs, TheSaveDialogProposesAndWritesTheTypedName)
{
    // With a desktop tool present, JUCE runs it as a separate process, and there would be no
    // dialog component here to find.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop dialog tool is installed; JUCE's own dialog is not used";

    window->savePresetAs();
    auto* dialog = shownWindow<juce::FileChooserDialogBox>();
    ASSERT_NE (dialog, nullptr);
    // A VST2 host's JUCE wrapper keeps an editor closed while something is
    // modal, and on Linux that editor then lingers with the dialog frozen.
    EXPECT_EQ (topModal<juce::Component>(), nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    auto* browser = findChild<juce::FileBrowserComponent> (*dialog, [] (auto&)
                                                           { return true; });
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isSaveMode());
    // Nothing current: the user sub-folder, made for the dialog to open in.
    EXPECT_EQ (browser->getRoot(), presets.getChildFile ("User"));
    snapshot (*dialog, "save-dialog");

    // Typed without an extension; the file expected below is Typed.bxp, so the save has to add it.
    browser->setFileName ("Typed");
    auto* save = findChild<juce::TextButton> (*dialog, [] (auto& b)
                                              { return b.getButtonText() == "Save"; });
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    pumpMessages();

    const auto written = presets.getChildFile ("User/Typed.bxp");
    EXPECT_EQ (bytesOf (written), processor->createPresetText().toStdString());
    // Unlike a paste, a save moves both the selection and the session's path to the new file.
    EXPECT_EQ (window->presetBox.getPresetPath(), written.getFullPathName());
    EXPECT_EQ (processor->session.currentPresetPath(), written.getFullPathName());
}

// A name that exists asks first: Cancel returns to the dialog with the file
// untouched, Overwrite writes it and closes the dialog.
TEST_F (PresetDialogs, TheSaveDialogAsksBeforeOverwriting)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop dialog tool is installed; JUCE's own dialog is not used";

    const auto existing = preset ("User/Taken.bxp", "old");
    for (const char* answer : {"Cancel", "Overwrite"})
    {
        // The first round opens the dialog. Cancel leaves it open, so the second round carries on
        // in the same one.
        if (shownWindow<juce::FileChooserDialogBox>() == nullptr)
            window->savePresetAs();
        auto* dialog = shownWindow<juce::FileChooserDialogBox>();
        ASSERT_NE (dialog, nullptr) << answer;
        auto* browser = findChild<juce::FileBrowserComponent> (*dialog, [] (auto&)
                                                               { return true; });
        ASSERT_NE (browser, nullptr);
        // Given with its extension here, so the name matches the existing file exactly.
        browser->setFileName ("Taken.bxp");
        auto* save = findChild<juce::TextButton> (*dialog, [] (auto& b)
                                                  { return b.getButtonText() == "Save"; });
        ASSERT_NE (save, nullptr);
        save->triggerClick();

        auto* alert = shownWindow<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr) << answer;
        EXPECT_EQ (alert->getName(), "File already exists");
        alert->triggerButtonClick (answer);
        pumpMessages();

        const auto overwritten = juce::String (answer) == "Overwrite";
        // After Cancel the bytes are still "old", so true is compared with !false; after Overwrite
        // they differ, so false is compared with !true. The dialog check on the next line follows
        // the same pattern.
        EXPECT_EQ (bytesOf (existing) == "old", !overwritten) << answer;
        EXPECT_EQ (shownWindow<juce::FileChooserDialogBox>() != nullptr, !overwritten) << answer;
    }
    EXPECT_EQ (bytesOf (existing), processor->createPresetText().toStdString());
}
