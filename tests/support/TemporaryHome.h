#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace testsupport
{
// Points HOME at a fresh temporary folder for its lifetime, so no processor,
// settings store or news worker touches the user's own documents; puts the
// previous HOME back (or unsets it) and deletes the folder at the end. The
// folder is named by the process too, since CTest runs tests side by side.
class TemporaryHome
{
public:
    explicit TemporaryHome (const juce::String& prefix)
    {
        if (const char* previous = std::getenv ("HOME"))
        {
            hadHome = true;
            previousHome = previous;
        }

        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile (prefix + "-" + juce::String (getpid()), "", false);
        created = home.createDirectory().wasOk();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (hadHome)
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        home.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    bool wasCreated() const noexcept { return created; }
    const juce::File& folder() const noexcept { return home; }

    // The maker's folder JUCE finds below HOME's documents folder.
    juce::File makerFolder() const { return home.getChildFile ("Documents/Brindlemax"); }

private:
    juce::File home;
    juce::String previousHome;
    bool hadHome = false;
    bool created = false;
};
} // namespace testsupport
