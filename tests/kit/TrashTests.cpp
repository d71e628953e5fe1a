/*
 * Checks where verdel::Trash::moveToTrash puts an entry, which name it gets there and what its
 * .trashinfo file says. The tests write a file, move it with a fixed deletion time, then compare
 * the returned outcome with the names, bytes and modes found on disk. The fixture works in a
 * temporary home and clears XDG_DATA_HOME, so the trash is expected under .local/share there
 * unless a test sets the variable itself. The last test works in /dev/shm instead and tidies up
 * after itself.
 */
#include "kit/Trash.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using testsupport::bytesOf;
using testsupport::writeBytes;

// 2026-12-28 01:02:03 local time.
juce::Time deletionTime()
{
    // juce::Time counts months from 0, so 11 is December; the final true reads the fields as local
    // time.
    return juce::Time (2026, 11, 28, 1, 2, 3, 0, true);
}

// The path goes in as given, so a caller whose path needs percent-encoding must pass the encoded
// form.
std::string expectedInfo (const juce::String& path)
{
    return "[Trash Info]\nPath=" + path.toStdString() + "\nDeletionDate=2026-12-28T01:02:03\n";
}

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// but keeps the sticky and set-id bits. A missing entry gives -1, which equals no real mode.
int modeOf (const juce::File& file)
{
    struct stat info = {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
}

class TrashFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* previous = std::getenv ("XDG_DATA_HOME"))
            previousDataHome = previous;
        ::unsetenv ("XDG_DATA_HOME");
        // A fatal failure in SetUp keeps the test body from running, so nothing is trashed without
        // the temporary home.
        ASSERT_TRUE (home.wasCreated());
    }

    void TearDown() override
    {
        if (previousDataHome.isNotEmpty())
            ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
    }

    // Uses EXPECT because gtest's ASSERT macros need a function that returns void.
    juce::File preset (const juce::String& relative, const std::string& bytes)
    {
        const auto file = home.folder().getChildFile (relative);
        EXPECT_TRUE (writeBytes (file, bytes));
        return file;
    }

    juce::File trash() const { return home.folder().getChildFile (".local/share/Trash"); }

    testsupport::TemporaryHome home{"halcyra-trash"};
    juce::String previousDataHome;
};
} // namespace

// Slashes and the unreserved marks - . _ ~ stay as they are, while other punctuation is encoded.
// Encoding works on UTF-8 bytes, so one a-umlaut becomes %C3%A4, and a literal percent sign
// becomes %25 so that decoding gives back the same path.
TEST (TrashInfo, PathIsPercentEncodedAndTheDateIsLocal)
{
    struct Case
    {
        const char* path;
        const char* encoded;
    };
    for (const auto& c : {Case{"/home/u/Warm.bxp", "/home/u/Warm.bxp"},
                          Case{"/a b/W\xc3\xa4rm%#?.bxp", "/a%20b/W%C3%A4rm%25%23%3F.bxp"},
                          Case{"/-._~(x)+,;=", "/-._~%28x%29%2B%2C%3B%3D"}})
        EXPECT_EQ (verdel::Trash::encodePath (juce::String::fromUTF8 (c.path)), c.encoded) << c.path;

    EXPECT_EQ (verdel::Trash::infoText ("/p/A b", deletionTime()).toStdString(), expectedInfo ("/p/A%20b"));
}

TEST_F (TrashFolder, MovesIntoAFreshHomeTrashWithItsRestoreInfo)
{
    const auto name = juce::String::fromUTF8 ("W\xc3\xa4rm Pad.bxp");
    const auto file = preset ("Presets/" + name, "<preset a=\"1\"/>\r\n");
    // The folder modes checked below mean something only if the move itself made these folders.
    ASSERT_FALSE (home.folder().getChildFile (".local").exists());

    const auto outcome = verdel::Trash::moveToTrash (file, deletionTime());

    ASSERT_TRUE (outcome.moved) << outcome.error;
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (outcome.trashedEntry, trash().getChildFile ("files/" + name));
    // The CRLF ending would show up a move that rewrote the file as text.
    EXPECT_EQ (bytesOf (outcome.trashedEntry), "<preset a=\"1\"/>\r\n");
    EXPECT_EQ (outcome.infoFile, trash().getChildFile ("info/" + name + ".trashinfo"));
    EXPECT_EQ (bytesOf (outcome.infoFile), expectedInfo (home.folder().getFullPathName() + "/Presets/W%C3%A4rm%20Pad.bxp"));
    // The parents made on the way are private to the owner too, not just the trash folder.
    for (const auto* made : {".local", ".local/share", ".local/share/Trash", ".local/share/Trash/files", ".local/share/Trash/info"})
        EXPECT_EQ (modeOf (home.folder().getChildFile (made)), 0700) << made;
    EXPECT_EQ (modeOf (outcome.infoFile), 0600);
}

// A number is free only when neither files/ nor info/ uses it. The third Warm.bxp finds the plain
// name and 2 taken by earlier cases, 3 by the stale info and 4 by the orphan, so it becomes
// Warm.5.bxp. Without an extension the number goes last, and the leading dot of .hidden does not
// start an extension.
TEST_F (TrashFolder, TakenNamesGetTheNextNumberBeforeTheExtension)
{
    // A stale info file and an entry without info both keep their names.
    ASSERT_TRUE (writeBytes (trash().getChildFile ("info/Warm.3.bxp.trashinfo"), "stale"));
    ASSERT_TRUE (writeBytes (trash().getChildFile ("files/Warm.4.bxp"), "orphan"));

    struct Case
    {
        const char* relative;
        const char* trashedName;
    };
    for (const auto& c : {Case{"A/Warm.bxp", "Warm.bxp"},
                          Case{"B/Warm.bxp", "Warm.2.bxp"},
                          Case{"C/Warm.bxp", "Warm.5.bxp"},
                          Case{"A/Notes", "Notes"},
                          Case{"B/Notes", "Notes.2"},
                          Case{"A/.hidden", ".hidden"},
                          Case{"B/.hidden", ".hidden.2"}})
    {
        // The relative path doubles as the content, so each trashed entry can be traced to the
        // file it came from.
        const auto file = preset (c.relative, c.relative);
        const auto outcome = verdel::Trash::moveToTrash (file, deletionTime());
        ASSERT_TRUE (outcome.moved) << c.relative << ": " << outcome.error;
        EXPECT_EQ (outcome.trashedEntry.getFileName(), c.trashedName) << c.relative;
        EXPECT_EQ (bytesOf (outcome.trashedEntry), c.relative);
        // The raw path serves as the expected one, which holds only while the temporary folder and
        // these names need no percent-encoding.
        EXPECT_EQ (bytesOf (trash().getChildFile ("info").getChildFile (juce::String (c.trashedName) + ".trashinfo")),
                   expectedInfo (file.getFullPathName()))
            << c.relative;
    }
    EXPECT_EQ (bytesOf (trash().getChildFile ("info/Warm.3.bxp.trashinfo")), "stale");
    EXPECT_EQ (bytesOf (trash().getChildFile ("files/Warm.4.bxp")), "orphan");
    // Passing over 4 must leave no info file there, or the orphan would be paired with a place it
    // never came from.
    EXPECT_FALSE (trash().getChildFile ("info/Warm.4.bxp.trashinfo").exists());
}

TEST_F (TrashFolder, AnAbsoluteDataHomeHoldsTheTrashARelativeOneIsIgnored)
{
    // The folder is not created here, so the move has to make it along with the trash.
    const auto dataHome = home.folder().getChildFile ("data");
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (verdel::Trash::homeTrash(), dataHome.getChildFile ("Trash"));
    const auto outcome = verdel::Trash::moveToTrash (preset ("A.bxp", "a"), deletionTime());
    EXPECT_EQ (outcome.trashedEntry, dataHome.getChildFile ("Trash/files/A.bxp"));

    ::setenv ("XDG_DATA_HOME", "data", 1);
    // A relative value counts as unset, which gives the default trash again.
    EXPECT_EQ (verdel::Trash::homeTrash(), trash());
    ::unsetenv ("XDG_DATA_HOME");
}

TEST_F (TrashFolder, ALinkIsTrashedItselfNotItsTarget)
{
    const auto target = preset ("Target.bxp", "target");
    const auto link = home.folder().getChildFile ("Link.bxp");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    const auto outcome = verdel::Trash::moveToTrash (link, deletionTime());

    ASSERT_TRUE (outcome.moved) << outcome.error;
    EXPECT_TRUE (outcome.trashedEntry.isSymbolicLink());
    EXPECT_EQ (bytesOf (target), "target");
    // Asks about the link itself, since a plain existence check follows links.
    EXPECT_FALSE (link.isSymbolicLink());
}

// Covers an empty juce::File, a missing file and a missing file in a missing folder. Callers can
// tell this from a failure because moved is false while error stays empty.
TEST_F (TrashFolder, NothingToMoveIsNoErrorAndMakesNoTrash)
{
    for (const auto& file : {juce::File(), home.folder().getChildFile ("Gone.bxp"), home.folder().getChildFile ("Gone/Deeper.bxp")})
    {
        const auto outcome = verdel::Trash::moveToTrash (file, deletionTime());
        EXPECT_FALSE (outcome.moved);
        EXPECT_EQ (outcome.error, "") << file.getFullPathName();
    }
    EXPECT_FALSE (trash().exists());
}

TEST_F (TrashFolder, AnUnusableTrashLeavesTheFileWhereItIs)
{
    // The trash's folder cannot be made where a plain file stands.
    ASSERT_TRUE (writeBytes (home.folder().getChildFile ("blocked"), "file"));
    ::setenv ("XDG_DATA_HOME", home.folder().getChildFile ("blocked/data").getFullPathName().toRawUTF8(), 1);
    const auto file = preset ("Keep.bxp", "keep");

    const auto outcome = verdel::Trash::moveToTrash (file, deletionTime());

    // Failure shows as moved false together with a message, and the original keeps its bytes.
    EXPECT_FALSE (outcome.moved);
    EXPECT_NE (outcome.error, "");
    EXPECT_EQ (bytesOf (file), "keep");
    ::unsetenv ("XDG_DATA_HOME");
}

// /dev/shm is a file system of its own on Linux machines: an entry there goes
// to that mount's own trash, with its path relative to the mount.
TEST_F (TrashFolder, AnotherFileSystemUsesItsOwnTopdirTrash)
{
    const juce::File top ("/dev/shm");
    struct stat topInfo = {}, homeInfo = {};
    // Equal device numbers mean /dev/shm shares the home's file system, where the home trash would
    // be the right place and this test would prove nothing.
    if (::stat ("/dev/shm", &topInfo) != 0 || ::stat (home.folder().getFullPathName().toRawUTF8(), &homeInfo) != 0 || topInfo.st_dev == homeInfo.st_dev || ::access ("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/shm on a file system of its own";

    const auto uid = juce::String (static_cast<juce::int64> (::getuid()));
    const auto ownTrash = top.getChildFile (".Trash-" + uid);
    const auto sharedTrash = top.getChildFile (".Trash");
    // What stood here before the test belongs to someone else, so the clean-up removes only trash
    // folders that were absent at the start.
    const auto hadOwnTrash = ownTrash.exists();
    const auto hadSharedTrash = sharedTrash.exists();
    const auto folder = top.getNonexistentChildFile ("halcyra-trash-" + juce::String (getpid()), "", false);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto file = folder.getChildFile ("Far Preset.bxp");
    ASSERT_TRUE (writeBytes (file, "far"));
    auto outcome = verdel::Trash::moveToTrash (file, deletionTime());

    ASSERT_TRUE (outcome.moved) << outcome.error;
    EXPECT_EQ (outcome.trashedEntry.getParentDirectory(), ownTrash.getChildFile ("files"));
    EXPECT_EQ (bytesOf (outcome.trashedEntry), "far");
    // The path starts at the mount, so it reads as the folder's name and the file, without
    // /dev/shm in front.
    EXPECT_EQ (bytesOf (outcome.infoFile), expectedInfo (folder.getFileName() + "/Far%20Preset.bxp"));
    EXPECT_EQ (modeOf (ownTrash), 0700);
    EXPECT_FALSE (trash().getChildFile ("files/Far Preset.bxp").exists());
    // Removed one by one because the user's own trash may hold other entries.
    outcome.trashedEntry.deleteFile();
    outcome.infoFile.deleteFile();

    // An administrator's sticky .Trash takes precedence, one folder per user.
    if (!hadSharedTrash && ::mkdir (sharedTrash.getFullPathName().toRawUTF8(), 01777) == 0 && ::chmod (sharedTrash.getFullPathName().toRawUTF8(), 01777) == 0)
    {
        // The first move took the file away, so it is written again at the same path.
        ASSERT_TRUE (writeBytes (file, "far again"));
        outcome = verdel::Trash::moveToTrash (file, deletionTime());
        ASSERT_TRUE (outcome.moved) << outcome.error;
        // For user 1000 this is .Trash/1000/files, where the first move went to .Trash-1000/files.
        EXPECT_EQ (outcome.trashedEntry.getParentDirectory(), sharedTrash.getChildFile (uid + "/files"));
        EXPECT_EQ (bytesOf (outcome.trashedEntry), "far again");
        sharedTrash.deleteRecursively();
    }

    folder.deleteRecursively();
    if (!hadOwnTrash)
        ownTrash.deleteRecursively();
}
