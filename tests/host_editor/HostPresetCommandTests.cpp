#include "tests/host_editor/HostEditorFixture.h"
#include "tests/host_editor/XScreen.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace hostededitor;

namespace
{
// The top bar's preset commands, in window points at scale 1.
const juce::Rectangle<int> nextButton{301, 24, 20, 12};
const juce::Rectangle<int> saveButton{525, 10, 31, 25};
const juce::Rectangle<int> deleteButton{557, 10, 31, 25};
const juce::Rectangle<int> optionsButton{835, 13, 20, 20};

juce::File presetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brindlemax/Presets/Halcyra");
}

// Save, Delete and Copy/Paste as a user reaches them: the real pointer and
// keyboard on the plug-in's window and on the dialogs it opens.
class HostPresetCommands : public HostEditorFixture
{
protected:
    void SetUp() override { openShown(); }

    bool becomes (const char* name, float value)
    {
        auto& p = parameter (name);
        return runUntil ([&]
                         { return std::abs (p.getValue() - value) < 1.0e-6f; });
    }


    // The top-level window the plug-in opened with this title, once mapped.
    unsigned long waitForWindow (const std::string& title)
    {
        unsigned long found = 0;
        runUntil ([&]
                  { return (found = xscreen::findTopLevelWindow (title)) != 0; });
        return found;
    }

    bool windowCloses (const std::string& title)
    {
        return runUntil ([&]
                         { return xscreen::findTopLevelWindow (title) == 0; });
    }

    // What the screen shows over another window of the plug-in's.
    static juce::Image captureOf (unsigned long target)
    {
        const auto shot = xscreen::captureWindow (target);
        if (shot.width <= 0 || shot.height <= 0)
            return {};
        juce::Image image (juce::Image::RGB, shot.width, shot.height, false);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                image.setPixelAt (x, y, juce::Colour (shot.argb[static_cast<size_t> (y * shot.width + x)]));
        return image;
    }

    static juce::File writePreset (const juce::File& file, double vibeDepth)
    {
        juce::XmlElement preset ("Halcyra_SETTINGS");
        preset.setAttribute ("VibeDepth", vibeDepth);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (preset.writeTo (file));
        return file;
    }
};

// The trash the plug-in moves into, made fresh for one test through
// XDG_DATA_HOME (read when a file is deleted) and removed afterwards.
class FreshTrash
{
public:
    FreshTrash()
        : dataHome (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("trash-data-home", {}, false))
    {
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            previous = old;
        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshTrash()
    {
        if (previous.empty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previous.c_str(), 1);
        dataHome.deleteRecursively();
    }

    juce::File folder() const { return dataHome.getChildFile ("Trash"); }

private:
    juce::File dataHome;
    std::string previous;
};

// A preset loaded with Next, then Delete and OK (Return) in the question:
// the file leaves the presets folder for the trash, with what the desktop
// needs to put it back.
TEST_P (HostPresetCommands, DeleteMovesTheLoadedPresetIntoTheTrash)
{
    const auto folder = presetsFolder().getChildFile ("HostDelete");
    const juce::ScopeGuard removeFolder{[=]
                                        { folder.deleteRecursively(); }};
    const FreshTrash trash;
    const auto preset = writePreset (folder.getChildFile ("Doomed.bxp"), 0.25);
    const auto content = preset.loadFileAsString();

    click (nextButton);
    ASSERT_TRUE (becomes ("Vibe Depth", 0.25f)) << "Next did not load the preset";

    const auto dayBefore = juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    click (deleteButton);
    const auto question = waitForWindow ("Delete Preset");
    ASSERT_NE (question, 0u) << "no question asked";
    EXPECT_TRUE (preset.existsAsFile()) << "deleted before the answer";

    ASSERT_TRUE (xscreen::pressKey ("Return"));
    EXPECT_TRUE (windowCloses ("Delete Preset"));
    EXPECT_TRUE (runUntil ([&]
                           { return !preset.exists(); }))
        << "the preset is still there";

    const auto trashed = trash.folder().getChildFile ("files/Doomed.bxp");
    ASSERT_TRUE (trashed.existsAsFile()) << "nothing in " << trash.folder().getFullPathName();
    EXPECT_EQ (trashed.loadFileAsString(), content);

    const auto info = trash.folder().getChildFile ("info/Doomed.bxp.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=")) << info;
    EXPECT_TRUE (info.contains ("\nPath=" + preset.getFullPathName() + "\n")) << info;
    const auto dayAfter = juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    EXPECT_TRUE (info.contains ("\nDeletionDate=" + dayBefore + "T") || info.contains ("\nDeletionDate=" + dayAfter + "T")) << info;
}

// Save with no preset loaded, a name typed into the file chooser and Return:
// the file gets ".bxp" and holds the value the host set just before.
TEST_P (HostPresetCommands, SaveWritesTheTypedNameWithTheHostsValues)
{
    const auto folder = presetsFolder().getChildFile ("User");
    const auto saved = folder.getChildFile ("hostsaved.bxp");
    const auto folderExisted = folder.exists();
    const juce::ScopeGuard removeFiles{[=]
                                       {
                                           saved.deleteFile();
                                           folder.getChildFile ("hostsaved").deleteFile();
                                           // The plug-in makes the folder for the chooser.
                                           if (!folderExisted)
                                               folder.deleteRecursively();
                                       }};
    parameter ("Vibe Depth").setValueNotifyingHost (0.375f);

    click (saveButton);
    const auto chooser = waitForWindow ("Save Preset");
    ASSERT_NE (chooser, 0u) << "no file chooser";
    // JUCE's own chooser lays its name box out across the window, 63 points
    // above its bottom edge; a click there gives it the keys.
    int width = 0, height = 0;
    ASSERT_TRUE (xscreen::windowSize (chooser, width, height));
    const juce::Rectangle<int> nameBox{60, height - 74, width - 80, 22};
    juce::Image before;
    ASSERT_TRUE (runUntil ([&]
                           {
                               before = captureOf (chooser);
                               return before.isValid() && !isFlat (before, nameBox.getUnion (nameBox.translated (0, -40))); }));
    click (chooser, nameBox.getCentre());
    ASSERT_TRUE (xscreen::typeText ("hostsaved"));
    EXPECT_TRUE (runUntil ([&]
                           { return differingFraction (captureOf (chooser), before, nameBox, 40) > 0.003; }))
        << "the name box shows nothing typed: " << saveArtefact (captureOf (chooser), "save-chooser").getFullPathName();
    ASSERT_TRUE (xscreen::pressKey ("Return"));
    EXPECT_TRUE (windowCloses ("Save Preset"));

    ASSERT_TRUE (runUntil ([&]
                           { return saved.existsAsFile(); }))
        << "nothing saved in " << folder.getFullPathName();
    EXPECT_FALSE (folder.getChildFile ("hostsaved").exists());

    const auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr) << saved.loadFileAsString();
    EXPECT_EQ (xml->getTagName(), "Halcyra_SETTINGS");
    EXPECT_EQ (xml->getDoubleAttribute ("VibeDepth", -1.0), 0.375);
}

// A host may close the editor while one of its dialogs is open, then unload
// the plug-in: the dialog goes with the editor, and nothing crashes.
TEST_P (HostPresetCommands, ClosingTheEditorWithADialogOpenTakesItAlong)
{
    const auto folder = presetsFolder().getChildFile ("User");
    const auto folderExisted = folder.exists();
    const juce::ScopeGuard removeFolder{[=]
                                        {
                                            if (!folderExisted)
                                                folder.deleteRecursively();
                                        }};
    struct Row
    {
        juce::Rectangle<int> button;
        const char* title;
    };
    for (const auto& row : {Row{saveButton, "Save Preset"}, Row{deleteButton, "Delete Preset"}})
    {
        SCOPED_TRACE (row.title);
        if (window == nullptr)
            openShown();
        ASSERT_FALSE (HasFatalFailure());

        click (row.button);
        ASSERT_NE (waitForWindow (row.title), 0u) << "no dialog";

        window.reset();
        EXPECT_TRUE (windowCloses (row.title));
        runFor (200);
        plugin = {};
    }
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (HostPresetCommands);
} // namespace
