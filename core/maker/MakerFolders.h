#pragma once

#include <juce_core/juce_core.h>

// Where the maker's per-machine files live. The folder choice is made here and
// nowhere else.
namespace verdel
{
// The documents folder shared by every user of the machine: the shell's
// common documents folder on Windows. On Linux JUCE's common documents folder
// is /opt, which a normal user cannot write, so the user's documents folder
// (which follows the desktop's documents-folder setting) stands in for it.
juce::File publicDocumentsFolder();

// Follows a link (a symbolic link on Linux, a reparse point on Windows) to its
// target and creates the folder with its parents when nothing is there.
// Failures to create are not reported: the path is returned all the same.
juce::File resolveFolder (juce::File folder);
} // namespace verdel
