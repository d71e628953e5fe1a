#pragma once

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace commandtest
{
const std::string xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// A settings document as the settings store writes it: attributes in the
// given order, a new line (indented under the first attribute) once the
// attributes on a line pass 60 characters.
inline std::string settingsDocument (const std::string& tag, const std::vector<std::pair<std::string, std::string>>& attributes)
{
    std::string text = xmlHeader + "<" + tag;
    size_t lineLength = 0;
    for (const auto& [name, value] : attributes)
    {
        if (lineLength > 60)
        {
            text += "\r\n" + std::string (tag.size() + 1, ' ');
            lineLength = 0;
        }
        const auto attribute = " " + name + "=\"" + value + "\"";
        text += attribute;
        lineLength += attribute.size();
    }
    return text + "/>\r\n";
}

// A fresh home folder (so fresh settings files), then a processor and its
// editor built off screen.
struct OpenEditor
{
    OpenEditor() = default;

    // Writes the two settings files before the processor reads them.
    OpenEditor (const std::string& productBytes, const std::string& globalBytes)
    {
        verdel::PluginSettings paths;
        testsupport::writeBytes (paths.getProductSettingsFile(), productBytes);
        testsupport::writeBytes (paths.getGlobalSettingsFile(), globalBytes);
    }

    ~OpenEditor() { close(); }

    void open()
    {
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        editor.reset (dynamic_cast<HalcyraEditor*> (processor->createEditor()));
    }

    void close()
    {
        editor.reset();
        processor.reset();
    }

    HalcyraPluginWindow& window() const { return *editor->getWindow(); }
    juce::File productFile() const { return processor->settings.getProductSettingsFile(); }
    juce::File globalFile() const { return processor->settings.getGlobalSettingsFile(); }

    testsupport::TemporaryHome home{"halcyra-commands"};
    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
};

// The item at a "/"-separated path of item texts and sub-menu titles;
// nullptr when there is none.
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& path)
{
    const auto first = path.upToFirstOccurrenceOf ("/", false, false);
    const auto rest = path.fromFirstOccurrenceOf ("/", false, false);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator || item.text != first)
            continue;
        if (rest.isEmpty())
            return &item;
        return item.subMenu != nullptr ? findItem (*item.subMenu, rest) : nullptr;
    }
    return nullptr;
}

// Runs the item's action as a choice in the shown menu would.
inline bool choose (const juce::PopupMenu& menu, const juce::String& path)
{
    const auto* item = findItem (menu, path);
    if (item == nullptr || !item->isEnabled || item->itemID == 0 || !item->action)
        return false;
    item->action();
    return true;
}

// "text" with "+" when ticked, "-" for a separator, "title[...]" for a
// sub-menu, "(off)" for a disabled item and "(inert)" for an item that a
// choice would not run.
inline juce::String walkTicks (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("-");
        else if (item.subMenu != nullptr)
            lines.add (item.text + "[" + walkTicks (*item.subMenu) + "]" + (item.isEnabled ? "" : "(off)"));
        else
            lines.add (item.text + (item.isTicked ? "+" : "") + (item.isEnabled ? "" : "(off)") + (item.itemID != 0 && item.action ? "" : "(inert)"));
    }
    return lines.joinIntoString (" ");
}
} // namespace commandtest
