#pragma once

#include "core/maker/PluginSettings.h"
#include "kit/FolderRevealer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace verdel
{
// The preset browser: a box showing the current preset's name whose click
// opens a menu of every ".bxp" file under the presets folder, one sub-menu per
// sub-folder. Item id i is presetPaths[i - 1]; ids run depth-first, each
// level's sub-folders before its own files. Choosing an item makes it current
// and sends a change message; the owner loads the file. The box lists folders
// and tests paths, it never opens a preset file. Message thread.
class ComboboxSubmenu : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Timer
{
public:
    static constexpr int openFolderId = 99999;

    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void timerCallback() override;

    void setCurrentPreset (const juce::String& path, bool showAsIs, bool rebuildFirst);
    juce::String getPresetPath() const;
    void selectPreset (int id);
    void previousPreset();
    void nextPreset();
    void rebuildPresetMenu (bool deferred);
    void addFolderAsSubmenu (juce::PopupMenu& menu, const juce::File& folder);
    void sortPresetPaths (juce::StringArray& paths) const;
    void setLookAndFeel (juce::LookAndFeel* newLookAndFeel);

    // The name a path shows: its last part without the extension.
    static juce::String displayName (const juce::String& path);

    std::function<void()> onClick;
    bool menuBuilt = false;
    juce::Label nameLabel;
    juce::PopupMenu presetMenu;
    juce::StringArray presetPaths;
    juce::String presetsFolderPath;
    juce::StringArray excludedFolderNames;
    bool skipFoldersWithoutPresets = false;
    juce::StringArray rootFolders;
    int nextId = 1;
    // 0: no preset current; -1: a deferred rebuild is pending.
    int currentIndex = 0;
    PluginSettings settings;
    // Shows the folder for "Open presets folder"; tests put in their own.
    std::unique_ptr<FolderRevealer> folderRevealer = std::make_unique<SystemFolderRevealer>();

private:
    juce::File rootFolder();
    void listPresets (juce::PopupMenu& menu, const juce::File& folder);
    void addFolderTree (juce::PopupMenu& menu, const juce::File& folder);

    // The folders entered during one build, by device and inode, so a link
    // back to an ancestor (or any folder reached twice) is not walked again.
    std::set<std::pair<juce::uint64, juce::uint64>> visitedFolders;
    bool walking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};
} // namespace verdel
