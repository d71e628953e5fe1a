#include "kit/ComboboxSubmenu.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace verdel
{
namespace
{
// The initial preset's file in the presets folder.
constexpr const char* initPresetName = "Init.bxp";

juce::String lastPart (const juce::String& path)
{
    return path.substring (path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1);
}

// stat follows links and never opens the entry, so a named pipe or a device
// costs nothing; only regular files count as presets.
bool isRegularFile (const juce::String& path)
{
    struct stat info = {};
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool isPresetFile (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (".bxp") && isRegularFile (file.getFullPathName());
}

bool hasPresetEntry (const juce::File& folder)
{
    for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (entry.getFileName().endsWithIgnoreCase (".bxp"))
            return true;
    return false;
}

// The link's final target; the link itself when it cannot be resolved.
juce::File followLink (const juce::File& link)
{
    char resolved[PATH_MAX];
    if (::realpath (link.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return link;
    return juce::File (juce::String::fromUTF8 (resolved));
}

bool folderIdentity (const juce::File& folder, std::pair<juce::uint64, juce::uint64>& id)
{
    struct stat info = {};
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISDIR (info.st_mode))
        return false;
    id = {static_cast<juce::uint64> (info.st_dev), static_cast<juce::uint64> (info.st_ino)};
    return true;
}
} // namespace

ComboboxSubmenu::ComboboxSubmenu()
{
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);
    presetMenu.setLookAndFeel (&getLookAndFeel());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    stopTimer();
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
    {
        onClick();
        return;
    }
    if (presetMenu.getNumItems() == 0)
        return;

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (2)
                             .withStandardItemHeight (24);
    presetMenu.showMenuAsync (options,
                              [safe = juce::Component::SafePointer<ComboboxSubmenu> (this)] (int result)
                              {
                                  if (result != 0 && safe != nullptr)
                                      safe->selectPreset (result);
                              });
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    presetMenu.setLookAndFeel (&getLookAndFeel());
}

void ComboboxSubmenu::resized()
{
    nameLabel.setBounds (0, 0, getWidth(), getHeight());
}

void ComboboxSubmenu::timerCallback()
{
    rebuildPresetMenu (false);
    stopTimer();
}

juce::String ComboboxSubmenu::displayName (const juce::String& path)
{
    const auto s = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto d = path.lastIndexOfChar ('.');
    return d > s + 1 ? path.substring (s + 1, d) : path.substring (s + 1);
}

void ComboboxSubmenu::setCurrentPreset (const juce::String& path, bool showAsIs, bool rebuildFirst)
{
    if (rebuildFirst)
        rebuildPresetMenu (false);

    if (showAsIs)
    {
        nameLabel.setText (path, juce::dontSendNotification);
        return;
    }

    if (path == "Init")
    {
        // The initial preset is the presets folder's own Init.bxp; without one
        // no item is current (never whichever file happens to come first).
        nameLabel.setText (path, juce::dontSendNotification);
        if (!menuBuilt)
            rebuildPresetMenu (false);
        const auto initPath = rootFolder().getChildFile (initPresetName).getFullPathName();
        const auto id = presetPaths.indexOf (initPath, false) + 1;
        if (id != currentIndex)
        {
            currentIndex = id;
            rebuildPresetMenu (false);
        }
        return;
    }

    const auto converted = path.replaceCharacter ('/', juce::File::getSeparatorChar());
    // Paths arrive from saved state: only an absolute one is resolved, so JUCE
    // never expands a "~" or a relative part against the working folder.
    const auto fullPath = juce::File::isAbsolutePath (converted) && !converted.startsWithChar ('~')
                              ? juce::File (converted).getFullPathName()
                              : juce::String();
    nameLabel.setText (displayName (fullPath.isNotEmpty() ? fullPath : converted), juce::dontSendNotification);

    if (fullPath.isNotEmpty() && isRegularFile (fullPath))
        currentIndex = presetPaths.indexOf (fullPath, false) + 1;

    if (!menuBuilt)
        rebuildPresetMenu (false);
}

juce::String ComboboxSubmenu::getPresetPath() const
{
    if (currentIndex > 0 && currentIndex < nextId)
        return presetPaths[currentIndex - 1];
    return {};
}

void ComboboxSubmenu::selectPreset (int id)
{
    if (id == openFolderId)
    {
        const auto folder = presetsFolderPath.isNotEmpty() && juce::File::isAbsolutePath (presetsFolderPath)
                                ? juce::File (presetsFolderPath)
                                : settings.getPresetsFolder();
        if (folderRevealer != nullptr && folder.isDirectory())
            folderRevealer->reveal (folder);
        return;
    }

    // Built first so that the path is read from the list, not from an empty
    // one before the first build. A built list is the one the menu showed,
    // so the id is read from it before the rebuild.
    if (!menuBuilt)
        rebuildPresetMenu (false);
    currentIndex = id;
    const auto path = getPresetPath();
    setCurrentPreset (path, false, true);
    // A file gone since the menu was built: its number now names another
    // file, which must not be loaded in its place.
    if (path.isNotEmpty() && !presetPaths.contains (path))
        currentIndex = 0;
    sendChangeMessage();
}

void ComboboxSubmenu::previousPreset()
{
    // A pending deferred rebuild means the list may still hold a removed file.
    if (!menuBuilt || isTimerRunning())
        rebuildPresetMenu (false);
    auto id = currentIndex - 1;
    if (id < 1)
        id = nextId - 1;
    selectPreset (id);
}

void ComboboxSubmenu::nextPreset()
{
    // A pending deferred rebuild means the list may still hold a removed file.
    if (!menuBuilt || isTimerRunning())
        rebuildPresetMenu (false);
    auto id = currentIndex + 1;
    // Below 1 while a deferred rebuild is pending: start again at the top.
    if (id >= nextId || id < 1)
        id = 1;
    selectPreset (id);
}

juce::File ComboboxSubmenu::rootFolder()
{
    if (presetsFolderPath.isNotEmpty() && juce::File::isAbsolutePath (presetsFolderPath))
        return juce::File (presetsFolderPath);
    return settings.getPresetsFolder();
}

void ComboboxSubmenu::rebuildPresetMenu (bool deferred)
{
    if (deferred)
    {
        currentIndex = -1;
        startTimer (1000);
        return;
    }

    // A build now supersedes a pending deferred one.
    stopTimer();
    presetMenu.clear();
    presetPaths.clear();
    nextId = 1;
    visitedFolders.clear();
    walking = true;

    if (rootFolders.isEmpty())
    {
        addFolderTree (presetMenu, rootFolder());
    }
    else
    {
        for (const auto& folder : rootFolders)
            if (juce::File::isAbsolutePath (folder))
                addFolderTree (presetMenu, juce::File (folder));
    }
    walking = false;

    // Added as an item: the framework drops a separator at the top of an
    // empty menu.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    presetMenu.addItem (std::move (separator));
    presetMenu.addItem (openFolderId, "Open presets folder", true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::addFolderTree (juce::PopupMenu& menu, const juce::File& folder)
{
    std::pair<juce::uint64, juce::uint64> id;
    if (!folderIdentity (folder, id) || !visitedFolders.insert (id).second)
        return;
    addFolderAsSubmenu (menu, folder);
    listPresets (menu, folder);
}

void ComboboxSubmenu::addFolderAsSubmenu (juce::PopupMenu& menu, const juce::File& folder)
{
    // A call from outside a build starts from this folder alone.
    const auto outermost = !walking;
    if (outermost)
    {
        visitedFolders.clear();
        walking = true;
    }
    std::pair<juce::uint64, juce::uint64> self;
    if (folderIdentity (folder, self))
        visitedFolders.insert (self);

    juce::StringArray folders;
    for (const auto& entry : folder.findChildFiles (juce::File::findDirectories, false, "*"))
        folders.add (entry.getFullPathName());
    sortPresetPaths (folders);

    for (const auto& path : folders)
    {
        auto sub = juce::File (path);
        if (sub.isSymbolicLink())
            sub = followLink (sub);

        std::pair<juce::uint64, juce::uint64> id;
        if (!folderIdentity (sub, id))
            continue;
        if (excludedFolderNames.contains (lastPart (sub.getFullPathName()), false))
            continue;
        if (skipFoldersWithoutPresets && !hasPresetEntry (sub))
            continue;
        // A link back to an ancestor, or a folder already listed elsewhere.
        if (!visitedFolders.insert (id).second)
            continue;

        juce::PopupMenu subMenu;
        addFolderAsSubmenu (subMenu, sub);
        listPresets (subMenu, sub);
        menu.addSubMenu (sub.getFileName(), subMenu, true);
    }

    if (outermost)
        walking = false;
}

void ComboboxSubmenu::listPresets (juce::PopupMenu& menu, const juce::File& folder)
{
    juce::StringArray files;
    for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (isPresetFile (entry))
            files.add (entry.getFullPathName());
    sortPresetPaths (files);

    for (const auto& path : files)
    {
        const auto id = nextId++;
        menu.addItem (id, displayName (path), true, id == currentIndex);
        presetPaths.add (path);
    }
}

void ComboboxSubmenu::sortPresetPaths (juce::StringArray& paths) const
{
    if (paths.size() < 2)
        return;
    // Natural order ignoring case; equal names fall back to their exact text so
    // the order never depends on the directory's own order.
    std::sort (paths.begin(),
               paths.end(),
               [] (const juce::String& a, const juce::String& b)
               {
                   const auto byName = lastPart (a).compareNatural (lastPart (b), false);
                   return byName != 0 ? byName < 0 : a.compare (b) < 0;
               });
}

void ComboboxSubmenu::setLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    nameLabel.setLookAndFeel (newLookAndFeel);
    presetMenu.setLookAndFeel (newLookAndFeel);
}
} // namespace verdel
