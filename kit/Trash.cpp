#include "kit/Trash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace verdel
{
namespace
{
// More candidates than any trash holds of one name; past them the entry stays.
constexpr int maxNameCandidates = 100000;

juce::String errorText (int error)
{
    return juce::String (std::strerror (error));
}

bool isFolder (const juce::File& folder)
{
    struct stat info = {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

// Each missing folder on the way is made private to the user.
bool makeFolders (const juce::File& folder)
{
    if (isFolder (folder))
        return true;
    const auto parent = folder.getParentDirectory();
    if (parent == folder || !makeFolders (parent))
        return false;
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || (errno == EEXIST && isFolder (folder));
}

bool isOnDevice (const juce::File& path, dev_t device)
{
    struct stat info = {};
    return ::stat (path.getFullPathName().toRawUTF8(), &info) == 0 && info.st_dev == device;
}

// The folder itself or its nearest existing ancestor.
juce::File nearestFolder (juce::File folder)
{
    while (!isFolder (folder) && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    return folder;
}

// A trash whose files/ and info/ exist and lie on the entry's file system, so
// that the move is one rename.
bool prepareTrash (const juce::File& trash, dev_t device)
{
    return makeFolders (trash.getChildFile ("files")) && makeFolders (trash.getChildFile ("info")) && isOnDevice (trash.getChildFile ("files"), device) && isOnDevice (trash.getChildFile ("info"), device);
}

// A folder of the user's own that is no link (lstat does not follow it).
bool isOwnRealFolder (const juce::File& folder)
{
    struct stat info = {};
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
}

// The mount point of a link-free folder path: the last ancestor still on the device.
juce::File mountTop (const juce::File& realFolder, dev_t device)
{
    auto top = realFolder;
    for (;;)
    {
        const auto parent = top.getParentDirectory();
        if (parent == top || !isOnDevice (parent, device))
            return top;
        top = parent;
    }
}

// The trash of another file system than the home trash's: an administrator's
// $topdir/.Trash (a real folder with the sticky bit) holding one folder per
// user, else the user's own $topdir/.Trash-$uid.
juce::File topdirTrash (const juce::File& top, dev_t device)
{
    const auto uid = juce::String (static_cast<juce::int64> (::getuid()));

    const auto shared = top.getChildFile (".Trash");
    struct stat info = {};
    if (::lstat (shared.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
    {
        const auto own = shared.getChildFile (uid);
        ::mkdir (own.getFullPathName().toRawUTF8(), 0700);
        if (isOwnRealFolder (own) && prepareTrash (own, device))
            return own;
    }

    const auto own = top.getChildFile (".Trash-" + uid);
    ::mkdir (own.getFullPathName().toRawUTF8(), 0700);
    if (isOwnRealFolder (own) && prepareTrash (own, device))
        return own;
    return {};
}

// "Warm.bxp" becomes "Warm.2.bxp"; a name without an extension (or a
// dot-file) gets the number at its end.
juce::String numberedName (const juce::String& name, int number)
{
    if (number == 1)
        return name;
    const auto dot = name.lastIndexOfChar ('.');
    if (dot <= 0)
        return name + "." + juce::String (number);
    return name.substring (0, dot) + "." + juce::String (number) + name.substring (dot);
}

bool writeAll (int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const auto n = ::write (fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t> (n);
    }
    return true;
}

// Never replaces an entry already in the trash.
int renameWithoutReplacing (const char* from, const char* to)
{
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // File systems that cannot refuse a replacement themselves: the target
    // was free a moment ago, after our exclusive info file claimed the name.
    if (errno == EINVAL || errno == ENOSYS)
        return ::rename (from, to);
    return -1;
}
} // namespace

juce::File Trash::homeTrash()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (dataHome.startsWithChar ('/'))
        return juce::File (dataHome).getChildFile ("Trash");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

Trash::Outcome Trash::moveToTrash (const juce::File& entry)
{
    return moveToTrash (entry, juce::Time::getCurrentTime());
}

Trash::Outcome Trash::moveToTrash (const juce::File& entry, juce::Time deletionTime)
{
    Outcome outcome;
    const auto path = entry.getFullPathName();
    const auto name = entry.getFileName();
    if (path.isEmpty())
        return outcome;

    struct stat entryInfo = {};
    if (::lstat (path.toRawUTF8(), &entryInfo) != 0)
    {
        if (errno != ENOENT && errno != ENOTDIR)
            outcome.error = errorText (errno);
        return outcome;
    }
    if (name.isEmpty())
    {
        outcome.error = "The root folder cannot be trashed";
        return outcome;
    }

    // The original path and the mount come from the real folder, so a link
    // on the way leads to the trash of the file system the entry is on.
    char resolved[PATH_MAX];
    if (::realpath (entry.getParentDirectory().getFullPathName().toRawUTF8(), resolved) == nullptr)
    {
        outcome.error = errorText (errno);
        return outcome;
    }
    const auto original = juce::File (juce::String::fromUTF8 (resolved)).getChildFile (name);

    auto trash = homeTrash();
    auto recordedPath = original.getFullPathName();
    if (isOnDevice (nearestFolder (trash), entryInfo.st_dev))
    {
        if (!prepareTrash (trash, entryInfo.st_dev))
        {
            outcome.error = "The trash " + trash.getFullPathName() + " cannot be used";
            return outcome;
        }
    }
    else
    {
        // Paths in a $topdir trash are relative to $topdir.
        const auto top = mountTop (original.getParentDirectory(), entryInfo.st_dev);
        trash = topdirTrash (top, entryInfo.st_dev);
        if (trash == juce::File())
        {
            outcome.error = "No trash on the file system of " + recordedPath;
            return outcome;
        }
        recordedPath = original.getRelativePathFrom (top);
    }

    const auto text = infoText (recordedPath, deletionTime).toStdString();
    for (int number = 1; number <= maxNameCandidates; ++number)
    {
        const auto candidate = numberedName (name, number);
        const auto info = trash.getChildFile ("info").getChildFile (candidate + ".trashinfo");
        const auto target = trash.getChildFile ("files").getChildFile (candidate);

        // The info file comes first and exclusively: it claims the name.
        const auto fd = ::open (info.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            outcome.error = errorText (errno);
            return outcome;
        }

        struct stat existing = {};
        if (::lstat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        {
            ::close (fd);
            ::unlink (info.getFullPathName().toRawUTF8());
            continue;
        }

        const auto written = writeAll (fd, text);
        const auto writeError = errno;
        if (::close (fd) != 0 || !written)
        {
            outcome.error = errorText (written ? errno : writeError);
            ::unlink (info.getFullPathName().toRawUTF8());
            return outcome;
        }

        if (renameWithoutReplacing (path.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        {
            outcome.moved = true;
            outcome.trashedEntry = target;
            outcome.infoFile = info;
            return outcome;
        }
        const auto moveError = errno;
        ::unlink (info.getFullPathName().toRawUTF8());
        if (moveError != EEXIST)
        {
            outcome.error = errorText (moveError);
            return outcome;
        }
    }
    outcome.error = "Too many entries named " + name + " in the trash";
    return outcome;
}

juce::String Trash::infoText (const juce::String& originalPath, juce::Time deletionTime)
{
    return "[Trash Info]\nPath=" + encodePath (originalPath) + "\nDeletionDate=" + deletionTime.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
}

juce::String Trash::encodePath (const juce::String& path)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char> (*p);
        const auto plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
        {
            encoded += static_cast<char> (c);
        }
        else
        {
            encoded += '%';
            encoded += hexDigits[c >> 4];
            encoded += hexDigits[c & 15];
        }
    }
    return juce::String (encoded);
}
} // namespace verdel
