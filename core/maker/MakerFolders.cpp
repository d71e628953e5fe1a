#include "core/maker/MakerFolders.h"

namespace verdel
{
juce::File publicDocumentsFolder()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#endif
}

juce::File resolveFolder (juce::File folder)
{
    // JUCE's link test is the reparse-point attribute on Windows and lstat
    // elsewhere, so a link whose target is missing is followed too and its
    // target created.
    if (folder.isSymbolicLink())
        folder = folder.getLinkedTarget();

    if (folder.getFullPathName().isEmpty() || !folder.exists())
        folder.createDirectory();

    return folder;
}
} // namespace verdel
