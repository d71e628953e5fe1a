/*
 * Drives the plugin window's preset commands for stepping, saving and deleting through a real
 * processor and editor, then checks the disk, the preset box and the session. The fixture keeps
 * the presets folder and the trash below a temporary HOME. Message boxes are not opened: the
 * window's callback records the options together with the answer function, and a test calls that
 * function with a result to carry the command on. An answer can therefore come late, twice, or
 * after the editor is destroyed, and the tests use all three.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"
#include "kit/Trash.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using testsupport::bytesOf;
using testsupport::writeBytes;

// The answer takes a dialog result, not a button index: the first button (Overwrite, OK) is 1 and
// Cancel is 0, while getButtonText counts the same two buttons from 0.
struct ShownMessage
{
    juce::MessageBoxOptions options;
    std::function<void (int)> answer;
};

// Every file below a folder as paths relative to it, sorted, joined by "|".
juce::String filesBelow (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (file.getRelativePathFrom (folder));
    // Folder iteration promises no order, so the names are sorted, with case respected, before
    // tests compare the joined text.
    names.sort (false);
    return names.joinIntoString ("|");
}

// Files may grow to this size only, as on a full disk.
class FileSizeLimit
{
public:
    // Both the limit and the signal handler belong to the whole process, so an instance should
    // live only as long as the one write it is meant to break.
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, the
        // write returns an error that the saving code can handle.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        // The handler comes back after the limit, so the default action is not in force while the
        // small limit still applies.
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous = {};
    void (*previousHandler) (int) = nullptr;
};

// An editor open on an empty presets folder below a HOME of its own, with the
// message boxes recorded instead of shown.
class PresetCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // the processor, editor and window without checking them.
        ASSERT_TRUE (home.wasCreated());
        // XDG_DATA_HOME takes precedence over .local/share below HOME, where trash() looks. It is
        // removed before the processor exists and put back in TearDown.
        if (const char* dataHome = std::getenv ("XDG_DATA_HOME"))
            previousDataHome = dataHome;
        ::unsetenv ("XDG_DATA_HOME");

        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        ASSERT_NE (processor, nullptr);
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        window = editor->getWindow();
        ASSERT_NE (window, nullptr);
        // The callback holds the fixture's address; the fixture outlives the editor, which goes in
        // TearDown at the latest.
        window->showPresetMessage = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> answer)
        { shown.push_back ({options, std::move (answer)}); };
        presets = window->settings.getPresetsFolder();
        ASSERT_TRUE (presets.isDirectory());
    }

    void TearDown() override
    {
        // An editor refers to its processor, so it has to be destroyed first.
        editor.reset();
        processor.reset();
        if (previousDataHome.isNotEmpty())
            ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
    }

    // The relative path may name subfolders, as in "Mine/Warm.bxp". A failed write is reported but
    // does not stop the test.
    juce::File preset (const juce::String& relative, const std::string& bytes = "<HALCYRA_SETTINGS/>")
    {
        const auto file = presets.getChildFile (relative);
        EXPECT_TRUE (writeBytes (file, bytes));
        return file;
    }

    juce::String boxPath() const { return window->presetBox.getPresetPath(); }

    // Built anew at each call from the processor's present state, so it must be read before any
    // parameter changes after a save.
    std::string presetText() const { return processor->createPresetText().toStdString(); }

    juce::File trash() const { return home.folder().getChildFile (".local/share/Trash"); }

    testsupport::TemporaryHome home{"halcyra-preset-commands"};
    juce::String previousDataHome;
    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
    // Belongs to the editor and must not be used once a test has reset that.
    HalcyraPluginWindow* window = nullptr;
    juce::File presets;
    std::vector<ShownMessage> shown;
};
} // namespace

TEST_F (PresetCommands, PreviousAndNextWrapAroundTheListedPresets)
{
    const auto a = preset ("A.bxp").getFullPathName();
    const auto b = preset ("B.bxp").getFullPathName();
    const auto c = preset ("C.bxp").getFullPathName();
    window->presetBox.selectPreset (1);

    struct Step
    {
        bool forward;
        juce::String path;
    };
    int n = 0;
    // From A the steps lead to C, A, B, C, A, C, B, so each end of the list is crossed twice.
    for (const auto& step : {Step{false, c}, Step{true, a}, Step{true, b}, Step{true, c}, Step{true, a}, Step{false, c}, Step{false, b}})
    {
        step.forward ? window->selectNextPreset() : window->selectPreviousPreset();
        EXPECT_EQ (boxPath(), step.path) << "step " << n++;
        EXPECT_EQ (window->presetBox.nameLabel.getText(), juce::File (step.path).getFileNameWithoutExtension());
    }
}

TEST_F (PresetCommands, PreviousWithNoPresetsNamesNoFile)
{
    window->selectPreviousPreset();
    // Index 0 means no preset is chosen; with an empty list there is nothing to wrap round to.
    EXPECT_EQ (window->presetBox.currentIndex, 0);
    EXPECT_EQ (boxPath(), "");
}

TEST_F (PresetCommands, SaveProposalFollowsTheCurrentPreset)
{
    const auto own = preset ("Mine/Warm.bxp");
    const auto factory = preset ("Factory/Bright.bxp");
    const auto user = presets.getFullPathName() + "/User/";

    // With no current preset the proposal is the User folder itself. A preset from Factory keeps
    // its name but moves to User, so Factory/Bright.bxp becomes User/Bright.bxp, and one from
    // another folder is proposed in place.
    EXPECT_EQ (window->presetSaveProposal(), juce::File (user));
    window->presetBox.setCurrentPreset (factory.getFullPathName(), false, true);
    EXPECT_EQ (window->presetSaveProposal(), juce::File (user + "Bright.bxp"));
    window->presetBox.setCurrentPreset (own.getFullPathName(), false, true);
    EXPECT_EQ (window->presetSaveProposal(), own);
}

TEST_F (PresetCommands, SaveWritesThePresetTextAndSelectsIt)
{
    processor->parameters[ParameterIndex::vibeDepth]->setValue (0.25f);
    preset ("Old.bxp");

    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // The extension is matched without regard to case, so LOUD.BXP stays as typed. The ".5" in
    // "Take 1.5" is not taken for a preset extension, and the missing folders New and Deeper are
    // created.
    for (const auto& c : {Case{"Warm", "Warm.bxp"},
                          Case{"Bright.bxp", "Bright.bxp"},
                          Case{"LOUD.BXP", "LOUD.BXP"},
                          Case{"Take 1.5", "Take 1.5.bxp"},
                          Case{"New/Deeper/Pad", "New/Deeper/Pad.bxp"}})
    {
        window->savePresetToFile (presets.getChildFile (c.chosen));
        const auto file = presets.getChildFile (c.written);
        // The expected text is made after the save, so this also fails if saving itself alters
        // what a preset would contain.
        EXPECT_EQ (bytesOf (file), presetText()) << c.chosen;
        EXPECT_EQ (boxPath(), file.getFullPathName()) << c.chosen;
        EXPECT_EQ (processor->session.currentPresetPath(), file.getFullPathName()) << c.chosen;
    }
    EXPECT_TRUE (shown.empty());
    EXPECT_EQ (filesBelow (presets), "Bright.bxp|LOUD.BXP|New/Deeper/Pad.bxp|Old.bxp|Take 1.5.bxp|Warm.bxp");

    // A cancelled dialog writes nothing.
    window->savePresetToFile (juce::File());
    EXPECT_EQ (filesBelow (presets), "Bright.bxp|LOUD.BXP|New/Deeper/Pad.bxp|Old.bxp|Take 1.5.bxp|Warm.bxp");
}

TEST_F (PresetCommands, AnAddedExtensionThatMeetsAFileAsksAgain)
{
    const auto taken = preset ("Warm.bxp", "earlier");

    // The chosen name "Warm" does not exist, but the name completed to Warm.bxp does, so the
    // window has to ask. Choosing Warm.bxp outright brings no such question, as the failed saves
    // below show.
    window->savePresetToFile (presets.getChildFile ("Warm"));
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].options.getTitle(), "File already exists");
    EXPECT_EQ (shown[0].options.getButtonText (0), "Overwrite");
    EXPECT_EQ (shown[0].options.getButtonText (1), "Cancel");
    EXPECT_TRUE (shown[0].options.getMessage().contains (taken.getFullPathName()));
    EXPECT_EQ (bytesOf (taken), "earlier");

    shown[0].answer (0);
    EXPECT_EQ (bytesOf (taken), "earlier");
    // The recorded function can be called again after Cancel, so one question serves to check both
    // answers.
    shown[0].answer (1);
    EXPECT_EQ (bytesOf (taken), presetText());
    EXPECT_EQ (processor->session.currentPresetPath(), taken.getFullPathName());
}

TEST_F (PresetCommands, AFailedSaveKeepsTheEarlierFileAndLeavesNoEmptyPreset)
{
    const auto earlier = preset ("Warm.bxp", "earlier");
    window->presetBox.selectPreset (1);
    // The session path deliberately differs from the box's path, so a failed save that touched
    // either one would show.
    processor->session.setCurrentPresetPath ("kept");
    // A plain file where a folder is needed makes it impossible to create Plain/Inside.bxp.
    ASSERT_TRUE (writeBytes (presets.getChildFile ("Plain"), "a file, not a folder"));

    struct Case
    {
        const char* chosen;
        bool writeFails;
        bool readOnly;
        bool errorText;
    };
    // The first two run out of room while writing, over an existing file and into a new one, and
    // expect an empty message. The third cannot get its folder and expects an error text.
    std::vector<Case> cases{{"Warm.bxp", true, false, false}, {"Fresh.bxp", true, false, false}, {"Plain/Inside.bxp", false, false, true}};
    // Permissions bind everyone but root.
    if (::geteuid() != 0)
        cases.push_back ({"Warm.bxp", false, true, true});
    for (const auto& c : cases)
    {
        ::chmod (earlier.getFullPathName().toRawUTF8(), c.readOnly ? 0444 : 0644);
        // Emptied for each case, so that element 0 is this case's box.
        shown.clear();
        {
            // Enough for an empty file, too little for the preset.
            const FileSizeLimit limit (c.writeFails ? 16 : RLIM_INFINITY);
            window->savePresetToFile (presets.getChildFile (c.chosen));
        }
        ASSERT_EQ (shown.size(), 1u) << c.chosen;
        EXPECT_EQ (shown[0].options.getTitle(), "Problem saving preset");
        EXPECT_EQ (shown[0].options.getNumButtons(), 1);
        EXPECT_EQ (shown[0].options.getButtonText (0), "OK");
        EXPECT_EQ (shown[0].options.getIconType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (shown[0].options.getMessage().isNotEmpty(), c.errorText) << shown[0].options.getMessage();

        EXPECT_EQ (bytesOf (earlier), "earlier") << c.chosen;
        // Neither Fresh.bxp nor a temporary file may remain.
        EXPECT_EQ (filesBelow (presets), "Plain|Warm.bxp") << c.chosen;
        EXPECT_EQ (boxPath(), earlier.getFullPathName());
        EXPECT_EQ (processor->session.currentPresetPath(), "kept");
    }
}

TEST_F (PresetCommands, DeleteTrashesTheFileTheQuestionNamed)
{
    const auto a = preset ("A.bxp", "preset a");
    const auto b = preset ("B.bxp", "preset b");
    const auto again = preset ("Sub/A.bxp", "another a");
    window->presetBox.rebuildPresetMenu (false);
    window->presetBox.setCurrentPreset (a.getFullPathName(), false, false);
    processor->session.setCurrentPresetPath (a.getFullPathName());

    window->confirmDeletePreset();
    ASSERT_EQ (shown.size(), 1u);
    // This reference holds only until the next box is recorded, because push_back may move the
    // elements.
    const auto& question = shown[0].options;
    EXPECT_EQ (question.getTitle(), "Delete Preset");
    EXPECT_EQ (question.getMessage(), "Are you sure you want to delete A?");
    EXPECT_EQ (question.getIconType(), juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (question.getNumButtons(), 2);
    EXPECT_EQ (question.getButtonText (0), "OK");
    EXPECT_EQ (question.getButtonText (1), "Cancel");
    EXPECT_EQ (question.getAssociatedComponent(), nullptr);

    // Cancel changes nothing.
    shown[0].answer (0);
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_FALSE (window->presetBox.isTimerRunning());

    // The box moves on before the answer: the question's file goes all the same.
    window->selectNextPreset();
    ASSERT_EQ (boxPath(), b.getFullPathName());
    shown[0].answer (1);

    EXPECT_FALSE (a.exists());
    EXPECT_EQ (bytesOf (b), "preset b");
    EXPECT_EQ (bytesOf (trash().getChildFile ("files/A.bxp")), "preset a");
    const auto info = bytesOf (trash().getChildFile ("info/A.bxp.trashinfo"));
    // The deletion time varies between runs, so only its shape is checked; regex_match still
    // requires the whole file to fit.
    const std::regex form ("\\[Trash Info\\]\nPath=" + verdel::Trash::encodePath (a.getFullPathName()).toStdString() + "\nDeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n");
    EXPECT_TRUE (std::regex_match (info, form)) << info;
    EXPECT_EQ (window->presetBox.currentIndex, -1);
    EXPECT_TRUE (window->presetBox.isTimerRunning());
    // Deleting clears the box's selection but leaves the session's path on the deleted file.
    EXPECT_EQ (processor->session.currentPresetPath(), a.getFullPathName());

    // A second preset of the same name gets a name of its own in the trash.
    window->presetBox.setCurrentPreset (again.getFullPathName(), false, true);
    window->confirmDeletePreset();
    ASSERT_EQ (shown.size(), 2u);
    shown[1].answer (1);
    // The number goes before the extension, and the info file carries the same numbered name.
    EXPECT_EQ (bytesOf (trash().getChildFile ("files/A.2.bxp")), "another a");
    EXPECT_EQ (bytesOf (trash().getChildFile ("files/A.bxp")), "preset a");
    EXPECT_TRUE (trash().getChildFile ("info/A.2.bxp.trashinfo").existsAsFile());
}

TEST_F (PresetCommands, DeleteQuestionNamesAndItsAnswerAfterTheWindowIsGone)
{
    struct Case
    {
        const char* relative;
        const char* message;
    };
    // Only the last extension is dropped from the name. Without a selection the name is empty and
    // the question is still asked.
    for (const auto& c : {Case{"a.b.c.bxp", "Are you sure you want to delete a.b.c?"}, Case{nullptr, "Are you sure you want to delete ?"}})
    {
        shown.clear();
        if (c.relative != nullptr)
            window->presetBox.setCurrentPreset (preset (c.relative).getFullPathName(), false, true);
        else
            window->presetBox.selectPreset (0);
        window->confirmDeletePreset();
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].options.getMessage(), c.message);
    }

    // OK with nothing selected removes nothing and still clears the selection.
    shown[0].answer (1);
    EXPECT_TRUE (presets.getChildFile ("a.b.c.bxp").existsAsFile());
    EXPECT_EQ (window->presetBox.currentIndex, -1);

    // An answer arriving after the window closed reaches nothing.
    window->presetBox.setCurrentPreset (presets.getChildFile ("a.b.c.bxp").getFullPathName(), false, true);
    window->confirmDeletePreset();
    // Copied out so the call stands apart from the recorded list. With the editor gone, the
    // function itself has to notice that its window no longer exists.
    auto late = shown.back().answer;
    editor.reset();
    late (1);
    EXPECT_TRUE (presets.getChildFile ("a.b.c.bxp").existsAsFile());
    // No trash folder at all shows that the earlier OK without a selection did not create one
    // either.
    EXPECT_FALSE (trash().exists());
}
