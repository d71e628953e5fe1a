#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace verdel
{
// Shows a folder in the desktop's file browser. An interface so that tests
// and headless hosts can stand in their own. Message thread.
class FolderRevealer
{
public:
    virtual ~FolderRevealer();

    // The folder must be an existing absolute folder; anything else is ignored.
    virtual void reveal (const juce::File& folder) = 0;
};

// Asks the freedesktop file-manager service (FileManager1 over D-Bus) to show
// the folder selected in its parent; when no such service answers, the parent
// folder is opened with xdg-open. JUCE's revealToUser cannot select an item
// on Linux. Both tools run without a shell, with the path as one argument.
class SystemFolderRevealer final : public FolderRevealer,
                                   private juce::Timer
{
public:
    SystemFolderRevealer();
    ~SystemFolderRevealer() override;

    void reveal (const juce::File& folder) override;

    // The file URI of an absolute path, every byte outside the unreserved set
    // and '/' percent-encoded.
    static juce::String fileUri (const juce::File& file);

private:
    void timerCallback() override;
    void openParent();

    std::unique_ptr<juce::ChildProcess> request;
    // Kept so that the finished opener is reaped at the next reveal instead
    // of lingering as a zombie.
    std::unique_ptr<juce::ChildProcess> opener;
    juce::File pending;
    int ticksWaited = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemFolderRevealer)
};
} // namespace verdel
