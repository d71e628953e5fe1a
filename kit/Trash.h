#pragma once

#include <juce_core/juce_core.h>

namespace verdel
{
// Moves files into the desktop's trash in the freedesktop.org layout that
// file managers read, so they list them as restorable: the
// entry goes to files/ and an info/<name>.trashinfo with its original path
// and deletion date is written first, created exclusively so that two
// deletions of equal names never share one. JUCE's own move-to-trash on Linux
// needs an existing trash folder and writes no info file. Only ever renames
// within one file system, so nothing is copied and nothing is lost halfway.
// Any thread; touches only the file system.
class Trash
{
public:
    struct Outcome
    {
        // True when the entry now lies in a trash.
        bool moved = false;
        juce::File trashedEntry;
        juce::File infoFile;
        // Why nothing was moved; empty when moved or when there was nothing to move.
        juce::String error;
    };

    // $XDG_DATA_HOME/Trash when that variable holds an absolute path, else
    // ~/.local/share/Trash.
    static juce::File homeTrash();

    // Trashes a file, folder or link (the link itself, never its target).
    // An entry on the home trash's file system goes there; one elsewhere goes
    // to its mount's $topdir/.Trash/$uid (a sticky, non-link .Trash) or
    // $topdir/.Trash-$uid. When neither can take it the entry stays where it
    // is and the outcome says why. Missing folders are made with mode 0700.
    // An empty path or a missing entry needs nothing and reports no error.
    static Outcome moveToTrash (const juce::File& entry, juce::Time deletionTime);
    static Outcome moveToTrash (const juce::File& entry);

    // The .trashinfo text: "[Trash Info]", the percent-encoded path, the
    // deletion date in local time as YYYY-MM-DDThh:mm:ss.
    static juce::String infoText (const juce::String& originalPath, juce::Time deletionTime);

    // The path's UTF-8 bytes with everything but unreserved characters and
    // '/' written as %XX, as the Path key wants.
    static juce::String encodePath (const juce::String& path);
};
} // namespace verdel
