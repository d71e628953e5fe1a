/*
 * Runs the preset box against real folders made under the temp directory, then checks its menu,
 * current index, label and change messages. Building the menu walks the folder and gives each
 * preset a number; choosing and stepping go through those numbers, so many tests alter the folder
 * between a build and the next action to see which file is reached. A deferred build waits on a
 * timer, which tests fire by hand. The last part covers the class that shows a folder on the
 * desktop, with small scripts on PATH replacing the desktop tools.
 */
#include "kit/ComboboxSubmenu.h"
#include "kit/VerdelLookAndFeel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace juce
{
// JUCE's own message pump step (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Notes the folder instead of opening it. The box owns the revealer, so the list belongs to the
// fixture, where a test can still read it.
class RecordingRevealer final : public verdel::FolderRevealer
{
public:
    explicit RecordingRevealer (juce::StringArray& shownIn)
        : shown (shownIn) {}
    void reveal (const juce::File& folder) override { shown.add (folder.getFullPathName()); }

private:
    juce::StringArray& shown;
};

// Counts delivered messages, not calls that sent one: several changes before a delivery arrive as
// one.
class ChangeCounter final : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// One menu level as text: "id:name" items ("*" marks a tick), "[name ...]"
// sub-menus, "-" separators.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // The iterator stays on this level; sub-menus are described by the recursive call below. An
    // empty one comes out as "[Empty]", with no space after its name.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            parts.add ("-");
        else if (item.subMenu != nullptr)
            parts.add ("[" + item.text + (item.subMenu->getNumItems() > 0 ? " " + describe (*item.subMenu) : juce::String()) + "]");
        else
            parts.add (juce::String (item.itemID) + ":" + item.text + (item.isTicked ? "*" : ""));
    }
    return parts.joinIntoString (" ");
}

// Gives each test a box on its own empty folder. The menu is not built here, so a test can also
// start from the unbuilt state.
class PresetBrowser : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the search for an unused name keep test runs at the same time out of
        // each other's folders. This only picks the path; the next statement creates the folder.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("halcyra-browser-" + juce::String (getpid()), "", false);
        root.createDirectory();
        box.presetsFolderPath = root.getFullPathName();
        // Has to be in place before a test picks the folder item, or a real file manager could be
        // opened.
        box.folderRevealer = std::make_unique<RecordingRevealer> (revealed);
        box.addChangeListener (&changes);
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so the counter goes before the box. Without this
        // the box would be left with a pointer to a listener that is gone.
        box.removeChangeListener (&changes);
        // False means symbolic links are deleted as links and not followed, which matters for
        // tests that link out of this folder or back up into it.
        root.deleteRecursively (false);
    }

    juce::File file (const juce::String& relative)
    {
        auto f = root.getChildFile (relative);
        // Creates missing parent folders, so a test can name a nested preset in one call.
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("<x/>");
        return f;
    }

    void link (const juce::String& relative, const juce::String& target)
    {
        // A relative target is resolved from the folder that holds the link, not from the root.
        ASSERT_EQ (::symlink (target.toRawUTF8(), root.getChildFile (relative).getFullPathName().toRawUTF8()), 0);
    }

    // Change messages are delivered through the message loop.
    int changeMessages()
    {
        // Delivers a waiting message at once, without a message loop. The count runs on through
        // the test, so a later check that expects the same number means nothing new was sent.
        box.dispatchPendingMessages();
        return changes.count;
    }

    juce::File root;
    verdel::ComboboxSubmenu box;
    juce::StringArray revealed;
    ChangeCounter changes;
};

TEST_F (PresetBrowser, ListsSubFoldersFirstInNaturalOrderAndNumbersDepthFirst)
{
    file ("Preset 10.bxp");
    file ("preset 2.bxp");
    file ("Preset 1.bxp");
    file ("WARM.BXP");
    file ("a.b.bxp");
    file (".hidden.bxp");
    file ("notes.txt");
    file ("bxp");
    file ("Folder 10/Deep/Inner.bxp");
    file ("Folder 10/Ten.bxp");
    file ("folder 9/Nine.bXp");
    root.getChildFile ("Empty").createDirectory();

    box.rebuildPresetMenu (false);

    // Names sort by number and without regard to case: folder 9 before Folder 10, and Preset 1,
    // preset 2, Preset 10. Numbers are given on the way down, so Inner in Deep gets 2 before Ten
    // gets 3. The extension matches in any case, while notes.txt and the file named just "bxp" are
    // left out.
    EXPECT_EQ (describe (box.presetMenu),
               "[Empty] [folder 9 1:Nine] [Folder 10 [Deep 2:Inner] 3:Ten] 4:.hidden 5:a.b 6:Preset 1 7:preset 2 8:Preset 10 9:WARM - "
               "99999:Open presets folder");
    EXPECT_EQ (box.nextId, 10);
    ASSERT_EQ (box.presetPaths.size(), 9);
    // Numbers start at 1 and the list at 0, so preset 2 is found at index 1.
    EXPECT_EQ (box.presetPaths[1], root.getChildFile ("Folder 10/Deep/Inner.bxp").getFullPathName());
    EXPECT_EQ (box.presetPaths[8], root.getChildFile ("WARM.BXP").getFullPathName());

    // Called on its own after a build, it walks the folder afresh.
    juce::PopupMenu again;
    // Numbering goes on from nextId, so Nine is now 10. The files directly in the root are not
    // added, just its sub-folders.
    box.addFolderAsSubmenu (again, root);
    EXPECT_EQ (describe (again), "[Empty] [folder 9 10:Nine] [Folder 10 [Deep 11:Inner] 12:Ten]");
}

TEST_F (PresetBrowser, SelectionTicksTheItemShowsItsNameAndAnnouncesIt)
{
    file ("A.bxp");
    file ("Sub/B.bxp");
    file ("C.bxp");

    // Nothing has been built yet, so the choice itself has to build the menu. Sub/B takes 1 and A
    // takes 2, which leaves 3 for C.
    box.selectPreset (3);

    EXPECT_EQ (box.getPresetPath(), root.getChildFile ("C.bxp").getFullPathName());
    EXPECT_EQ (box.nameLabel.getText(), "C");
    EXPECT_EQ (describe (box.presetMenu), "[Sub 1:B] 2:A 3:C* - 99999:Open presets folder");
    EXPECT_EQ (changeMessages(), 1);
}

TEST_F (PresetBrowser, PreviousAndNextWrapAround)
{
    file ("A.bxp");
    file ("B.bxp");
    file ("C.bxp");
    box.rebuildPresetMenu (false);

    struct Step
    {
        bool forward;
        int expected;
    };
    // Start at 0 (none current).
    const Step steps[] = {{true, 1}, {true, 2}, {true, 3}, {true, 1}, {false, 3}, {false, 2}, {false, 1}, {false, 3}};
    int n = 0;
    for (const auto& step : steps)
    {
        step.forward ? box.nextPreset() : box.previousPreset();
        EXPECT_EQ (box.currentIndex, step.expected) << "step " << n++;
    }
    EXPECT_EQ (changeMessages(), 1); // coalesced by the broadcaster

    // Next while a deferred rebuild is pending starts at the first preset.
    box.rebuildPresetMenu (true);
    box.nextPreset();
    EXPECT_EQ (box.currentIndex, 1);
}

TEST_F (PresetBrowser, StepsFromAnUnbuiltMenuReachARealPreset)
{
    file ("A.bxp");
    file ("B.bxp");
    box.nextPreset();
    EXPECT_EQ (box.getPresetPath(), root.getChildFile ("A.bxp").getFullPathName());
    EXPECT_EQ (box.nameLabel.getText(), "A");

    verdel::ComboboxSubmenu other;
    other.presetsFolderPath = root.getFullPathName();
    // Going back with nothing current lands on the last preset, here 2 of 2. A new box is used so
    // that this step, too, starts without a menu.
    other.previousPreset();
    EXPECT_EQ (other.currentIndex, 2);
    EXPECT_EQ (other.nameLabel.getText(), "B");
}

// A removed file stays listed until a pending deferred rebuild runs.
TEST_F (PresetBrowser, StepsAndChoicesNeverReachAnotherFileThanTheOneNamed)
{
    file ("A.bxp");
    file ("B.bxp");
    const auto c = file ("C.bxp");
    box.selectPreset (1);

    // Stepping while the rebuild is pending walks the fresh list.
    root.getChildFile ("A.bxp").deleteFile();
    box.rebuildPresetMenu (true);
    // The step runs the waiting build first and stops its timer. With A gone, B has moved from 2
    // to 1 and becomes current.
    box.nextPreset();
    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (box.getPresetPath(), root.getChildFile ("B.bxp").getFullPathName());
    EXPECT_EQ (describe (box.presetMenu), "1:B* 2:C - 99999:Open presets folder");

    // A choice from the menu as shown, whose file is gone since: nothing is
    // current, rather than whichever file took its number.
    c.deleteFile();
    file ("0.bxp");
    // The menu on show has C as 2. On disk C is gone and 0.bxp has pushed B to number 2, so
    // looking up the bare number would load B.
    box.selectPreset (2);
    EXPECT_EQ (box.currentIndex, 0);
    EXPECT_EQ (box.getPresetPath(), "");
    EXPECT_EQ (box.nameLabel.getText(), "C");

    // A choice whose file is still there finds it at its new number.
    file ("AA.bxp");
    // The last choice rebuilt the menu as 1:0 2:B. AA now sorts between them, so the B that was
    // chosen as 2 is found again at 3.
    box.selectPreset (2);
    EXPECT_EQ (box.getPresetPath(), root.getChildFile ("B.bxp").getFullPathName());
    EXPECT_EQ (box.currentIndex, 3);
}

TEST_F (PresetBrowser, EmptyFolderHoldsOnlyTheFolderItem)
{
    box.nextPreset();
    EXPECT_EQ (describe (box.presetMenu), "- 99999:Open presets folder");
    EXPECT_EQ (box.nextId, 1);
    EXPECT_EQ (box.getPresetPath(), "");
    box.previousPreset();
    // With no presets there is nothing to wrap to, so the index stays 0 and no path is returned.
    EXPECT_EQ (box.currentIndex, 0);
    EXPECT_EQ (box.getPresetPath(), "");
}

TEST_F (PresetBrowser, OpenFolderShowsOnlyTheFolderAndChangesNothing)
{
    file ("A.bxp");
    box.selectPreset (1);
    ASSERT_EQ (changeMessages(), 1);

    // This id lies outside the preset numbers: the folder is shown, and the current preset, its
    // tick and the message count stay as they were.
    box.selectPreset (verdel::ComboboxSubmenu::openFolderId);

    EXPECT_EQ (revealed, juce::StringArray (root.getFullPathName()));
    EXPECT_EQ (box.currentIndex, 1);
    EXPECT_EQ (box.nameLabel.getText(), "A");
    EXPECT_EQ (describe (box.presetMenu), "1:A* - 99999:Open presets folder");
    EXPECT_EQ (changeMessages(), 1);
}

TEST_F (PresetBrowser, LinksBackToAncestorsAreNotFollowedAndLinkedFoldersAre)
{
    file ("Sub/A.bxp");
    file ("Sub/Inner/B.bxp");
    // Both links lead back into the chain of open folders: "../.." from Sub/Inner is the root, and
    // "." is Sub itself. Following either would never end.
    link ("Sub/Inner/up", "../..");
    link ("Sub/self", ".");
    link ("broken", root.getChildFile ("missing").getFullPathName());
    const auto outside = root.getSiblingFile (root.getFileName() + "-outside");
    outside.createDirectory();
    outside.getChildFile ("Far.bxp").replaceWithText ("<x/>");
    link ("Elsewhere", outside.getFullPathName());

    box.rebuildPresetMenu (false);
    // The menu is already built and does not need the folder any more. Deleting it before the
    // check cleans up even when the check fails.
    outside.deleteRecursively();

    // The linked folder appears under the name of its target, not as "Elsewhere". The broken link
    // leaves no entry.
    EXPECT_EQ (describe (box.presetMenu), "[" + outside.getFileName() + " 1:Far] [Sub [Inner 2:B] 3:A] - 99999:Open presets folder");
}

TEST_F (PresetBrowser, PipesAndUnreadableEntriesNeverBlock)
{
    file ("A.bxp");
    // Opening a pipe for reading blocks until someone writes to it, so an attempt to read this one
    // as a preset would hang the test.
    ASSERT_EQ (::mkfifo (root.getChildFile ("Pipe.bxp").getFullPathName().toRawUTF8(), 0600), 0);
    const auto locked = root.getChildFile ("Locked");
    file ("Locked/Hidden.bxp");
    ::chmod (locked.getFullPathName().toRawUTF8(), 0);

    box.rebuildPresetMenu (false);
    box.setCurrentPreset (root.getChildFile ("Pipe.bxp").getFullPathName(), false, false);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0700);

    // Root can read a folder without permissions; everyone else sees it empty.
    const auto lockedPart = describe (box.presetMenu).upToFirstOccurrenceOf ("] ", true, false);
    EXPECT_TRUE (lockedPart == "[Locked] " || lockedPart == "[Locked 1:Hidden] ") << lockedPart;
    EXPECT_FALSE (box.presetPaths.contains (root.getChildFile ("Pipe.bxp").getFullPathName()));
    // The label still takes its name from the given path, though the pipe is not in the list and
    // nothing becomes current.
    EXPECT_EQ (box.nameLabel.getText(), "Pipe");
    EXPECT_EQ (box.currentIndex, 0);
}

TEST_F (PresetBrowser, CurrentPresetLookupByPath)
{
    const auto a = file ("A.bxp").getFullPathName();
    const auto b = file ("Sub/B.bxp").getFullPathName();

    // Before the first build the lookup finds nothing; the late build follows.
    box.setCurrentPreset (a, false, false);
    EXPECT_EQ (box.currentIndex, 0);
    EXPECT_TRUE (box.menuBuilt);
    EXPECT_EQ (box.nameLabel.getText(), "A");

    box.setCurrentPreset (a, false, false);
    // The list now exists, so the same call finds A. It is number 2 because the preset in Sub
    // comes first.
    EXPECT_EQ (box.currentIndex, 2);
    box.setCurrentPreset (b, false, true);
    // With the third argument true the index moves to B, but no build follows, so the tick stays
    // on A. The earlier call with false did refresh it.
    EXPECT_EQ (box.currentIndex, 1);
    EXPECT_EQ (describe (box.presetMenu), "[Sub 1:B] 2:A* - 99999:Open presets folder"); // ticks only move on a build

    // Gone from disk: the name shows, the current preset stays.
    box.setCurrentPreset (root.getChildFile ("Gone.bxp").getFullPathName(), false, false);
    EXPECT_EQ (box.nameLabel.getText(), "Gone");
    EXPECT_EQ (box.currentIndex, 1);

    // Relative paths and "~" from saved state are never resolved.
    box.setCurrentPreset ("A.bxp", false, false);
    box.setCurrentPreset ("~/A.bxp", false, false);
    EXPECT_EQ (box.currentIndex, 1);

    // With the second argument true the string is shown as it is and not treated as a path.
    box.setCurrentPreset ("Any text", true, false);
    EXPECT_EQ (box.nameLabel.getText(), "Any text");
    // None of these calls announced a change, unlike choosing or stepping.
    EXPECT_EQ (changeMessages(), 0);
}

TEST_F (PresetBrowser, InitMapsToTheRealInitFileOrToNothing)
{
    file ("Aaa.bxp");
    box.setCurrentPreset ("Init", false, false);
    EXPECT_EQ (box.nameLabel.getText(), "Init");
    // Aaa is in the list, but it must not be taken in place of the missing Init file.
    EXPECT_EQ (box.currentIndex, 0);

    file ("Init.bxp");
    // The lookup goes through the built list, so the new file has to be listed before it can be
    // found.
    box.rebuildPresetMenu (false);
    box.setCurrentPreset ("Init", false, false);
    EXPECT_EQ (box.currentIndex, 2);
    EXPECT_EQ (describe (box.presetMenu), "1:Aaa 2:Init* - 99999:Open presets folder");

    // Any other letter case is a file path.
    box.setCurrentPreset ("init", false, false);
    EXPECT_EQ (box.nameLabel.getText(), "init");
    EXPECT_EQ (box.currentIndex, 2);
}

TEST_F (PresetBrowser, DeferredRebuildWaitsForItsTimer)
{
    file ("A.bxp");
    box.selectPreset (1);
    file ("0.bxp");

    box.rebuildPresetMenu (true);
    // The index is dropped at once, because the old numbers are about to become out of date, while
    // the old menu with its tick stays until the timer fires.
    EXPECT_EQ (box.currentIndex, -1);
    EXPECT_EQ (box.getPresetPath(), "");
    EXPECT_EQ (describe (box.presetMenu), "1:A* - 99999:Open presets folder");
    EXPECT_TRUE (box.isTimerRunning());

    // Called directly in place of waiting. The new menu has no tick, as nothing is current after
    // the request.
    box.timerCallback();
    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (describe (box.presetMenu), "1:0 2:A - 99999:Open presets folder");
}

TEST (DisplayName, IsTheLastPartWithoutItsExtension)
{
    // Just the last extension goes, so "a.b.bxp" keeps "a.b". A name that is nothing but ".bxp" is
    // kept whole, and a dot in a folder name does not count as an extension.
    const std::pair<const char*, const char*> rows[] = {
        {"/p/Warm.bxp", "Warm"}, {"/p/a.b.bxp", "a.b"}, {"/p/Warm", "Warm"}, {"/p/.bxp", ".bxp"}, {"/p.d/Warm", "Warm"}, {"", ""}};
    for (const auto& [path, name] : rows)
        EXPECT_EQ (verdel::ComboboxSubmenu::displayName (path), juce::String (name)) << path;
}

TEST (FolderRevealer, FileUriEscapesEverythingButPlainPathCharacters)
{
    // The comma matters most: dbus-send splits array values at commas, so a plain one would cut
    // the address in two. Characters outside ASCII are escaped byte by byte in UTF-8, and slashes
    // stay.
    EXPECT_EQ (verdel::SystemFolderRevealer::fileUri (juce::File (juce::String (juce::CharPointer_UTF8 ("/home/a b/Pre,sets\"$(x)/\xc3\x9c")))),
               "file:///home/a%20b/Pre%2Csets%22%24%28x%29/%C3%9C");
}

// Stand-ins for the desktop tools on PATH record their arguments (whole, by
// a rename, so the wait below never reads half a file); the bus
// finds no file manager, so the parent folder is opened instead.
TEST (FolderRevealer, FallsBackToOpeningTheParentWhenNoFileManagerAnswers)
{
    const auto bin = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("halcyra-revealer-" + juce::String (getpid()), "", false);
    const auto shown = bin.getChildFile ("Pre sets");
    ASSERT_TRUE (shown.createDirectory());
    const auto stub = [&bin] (const char* tool, int exitCode)
    {
        const auto script = bin.getChildFile (tool);
        // mv is called by its full path because PATH will hold nothing but the folder with these
        // scripts.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0.args\"\nexit " + juce::String (exitCode) + "\n",
                                false, false, "\n");
        ::chmod (script.getFullPathName().toRawUTF8(), 0700);
    };
    // A failing exit code here is what makes the revealer go on to xdg-open.
    stub ("dbus-send", 1);
    stub ("xdg-open", 0);

    // Copied into a string first, since setenv may invalidate the pointer that getenv returned.
    const juce::String previousPath (std::getenv ("PATH"));
    setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    {
        verdel::SystemFolderRevealer revealer;
        revealer.reveal (bin.getChildFile ("missing"));
        revealer.reveal (shown);
        // A hang guard, not a timing assertion.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        // Waits for the renamed file while handling queued messages, so work that the revealer
        // passes to the message thread can run. It sleeps briefly when the queue is empty.
        while (!bin.getChildFile ("xdg-open.args").existsAsFile() && std::chrono::steady_clock::now() < deadline)
            if (!juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // Put back before the checks, so later tests find the real tools even when one of them fails.
    setenv ("PATH", previousPath.toRawUTF8(), 1);

    juce::StringArray dbusArgs;
    dbusArgs.addLines (bin.getChildFile ("dbus-send.args").loadFileAsString());
    const auto openArgs = bin.getChildFile ("xdg-open.args").loadFileAsString();
    // Both argument files are in memory by now. The File object is just a path and can still be
    // used below.
    bin.deleteRecursively();

    EXPECT_TRUE (dbusArgs.contains ("array:string:" + verdel::SystemFolderRevealer::fileUri (shown))) << dbusArgs.joinIntoString ("|");
    EXPECT_TRUE (dbusArgs.contains ("org.freedesktop.FileManager1.ShowItems"));
    // bin is the parent of the folder that was asked for, and the line break comes from the
    // script's printf.
    EXPECT_EQ (openArgs, bin.getFullPathName() + "\n");
}
} // namespace
