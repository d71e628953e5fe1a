/*
 * Keeps two settings documents in memory, one named after the company and one after the product,
 * each backed by an XML file below the shared documents folder. The getters and setters go through
 * globalDocument() or productDocument(), which load the file at first use and then return the same
 * element. A setter changes memory only, until the matching save writes the whole document.
 * Calling a load method again rereads the file, which drops unsaved changes and leaves earlier
 * pointers dangling. Asking for a folder or file path also creates the folders on the way.
 */
#include "core/maker/PluginSettings.h"

#include "core/maker/Identity.h"
#include "core/maker/MakerFolders.h"
#include "core/maker/NumberText.h"
#include "core/maker/XmlFiles.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace verdel
{
namespace
{
// The result serves in file names and in the root tag, where a space would end the name when the
// file is read back.
juce::String withoutBlanks (const juce::String& name)
{
    return name.removeCharacters (" ");
}

// The two parts are simply joined, so subPath must begin with a slash.
juce::File folderBelow (const juce::File& parent, const juce::String& subPath)
{
    return resolveFolder (juce::File (parent.getFullPathName() + subPath));
}

// Reads `file` into `document`; an unreadable, refused or malformed file
// gives an empty element with `rootTag`. The root of a readable file is kept
// whatever its tag.
juce::XmlElement* loadDocument (const juce::File& file, const juce::String& rootTag,
                                std::unique_ptr<juce::XmlElement>& document)
{
    // A new file is empty and parses to null, so a first run takes the same path as an unreadable
    // file and gets a fresh root.
    if (!file.existsAsFile())
        file.create();

    document = parseXmlFile (file);

    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> (rootTag);

    // Only the root's tag and attributes survive this copy, so child elements in the file are gone
    // after the next save. The copy is finished before the assignment frees the old element.
    document = copyWithSortedAttributes (*document);
    return document.get();
}
} // namespace

PluginSettings::PluginSettings()
    : PluginSettings (identity::productName, identity::companyName)
{
}

PluginSettings::PluginSettings (const juce::String& product, const juce::String& company)
    : productName (withoutBlanks (product)),
      companyName (withoutBlanks (company))
{
}

// Nothing is written here; changes must be saved before the object goes.
PluginSettings::~PluginSettings() = default;

juce::File PluginSettings::getRootFolder() const
{
    // Without a documents folder the path starts at "/", which File resolves
    // against the current drive.
    return resolveFolder (juce::File (publicDocumentsFolder().getFullPathName() + "/" + companyName));
}

juce::File PluginSettings::getSettingsFolder() const
{
    return folderBelow (getRootFolder(), "/Settings");
}

juce::File PluginSettings::getNewsFolder() const
{
    // Temp is resolved on its own first, so a link in its place is followed, and its target
    // created if missing, before News is added.
    return folderBelow (folderBelow (getRootFolder(), "/Temp"), "/News");
}

juce::File PluginSettings::getPresetsFolder() const
{
    return folderBelow (getRootFolder(), "/Presets/" + productName);
}

juce::File PluginSettings::getGlobalSettingsFile() const
{
    // Shares its folder and extension with the product's file, so the two names must differ: here
    // Brindlemax.bxs and Halcyra.bxs.
    return juce::File (getSettingsFolder().getFullPathName() + "/" + companyName + ".bxs");
}

juce::File PluginSettings::getProductSettingsFile() const
{
    return juce::File (getSettingsFolder().getFullPathName() + "/" + productName + ".bxs");
}

juce::File PluginSettings::getNotificationsFile() const
{
    return juce::File (getNewsFolder().getFullPathName() + "/" + productName + ".bxn");
}

juce::XmlElement* PluginSettings::loadGlobalSettings()
{
    return loadDocument (getGlobalSettingsFile(), companyName.toUpperCase() + "_GLOBAL_SETTINGS", globalSettings);
}

juce::XmlElement* PluginSettings::loadProductSettings()
{
    return loadDocument (getProductSettingsFile(), productName + "_GLOBAL_SETTINGS", productSettings);
}

void PluginSettings::saveGlobalSettings()
{
    // Without an earlier load this reads the file first, so its stored attributes are written back
    // and not lost. The result of the write is not passed on, unlike in saveProductSettings.
    writeXmlFile (globalDocument(), getGlobalSettingsFile());
}

bool PluginSettings::saveProductSettings()
{
    return writeXmlFile (productDocument(), getProductSettingsFile());
}

bool PluginSettings::getGlobalBool (const juce::String& key, bool defaultValue)
{
    // JUCE judges by the first character, so a 1 stored with setGlobalInt reads as true, but 0 or
    // 2 as false.
    return globalDocument().getBoolAttribute (key, defaultValue);
}

void PluginSettings::setGlobalInt (const juce::String& key, int value)
{
    globalDocument().setAttribute (key, value);
}

bool PluginSettings::getProductBool (const juce::String& key, bool defaultValue)
{
    return productDocument().getBoolAttribute (key, defaultValue);
}

double PluginSettings::getProductDouble (const juce::String& key, double defaultValue)
{
    auto& document = productDocument();

    // leadingNumber gives 0 for text without a number, so a missing key must be told apart here. A
    // stored "abc" yields 0, not the default.
    if (!document.hasAttribute (key))
        return defaultValue;

    const auto value = leadingNumber (document.getStringAttribute (key));
    // A stored "nan" or "1e999" falls back to the default.
    return std::isfinite (value) ? value : defaultValue;
}

void PluginSettings::setProductInt (const juce::String& key, int value)
{
    productDocument().setAttribute (key, value);
}

void PluginSettings::setProductDouble (const juce::String& key, double value)
{
    productDocument().setAttribute (key, value);
}

juce::XmlElement& PluginSettings::productDocument()
{
    return productSettings != nullptr ? *productSettings : *loadProductSettings();
}

juce::XmlElement& PluginSettings::globalDocument()
{
    return globalSettings != nullptr ? *globalSettings : *loadGlobalSettings();
}

std::unique_ptr<juce::XmlElement> copyWithSortedAttributes (const juce::XmlElement& element)
{
    // JUCE finds an attribute by index or by name by walking the list from
    // its start, so the attributes are taken off the front of a copy instead.
    juce::XmlElement rest (element);
    rest.deleteAllChildElements();

    std::vector<std::pair<juce::String, juce::String>> attributes;
    // Taken before the loop, because each pass removes an attribute and would shorten a live
    // count.
    const auto count = rest.getNumAttributes();
    attributes.reserve (static_cast<size_t> (count));

    for (int i = 0; i < count; ++i)
    {
        attributes.emplace_back (rest.getAttributeName (0), rest.getAttributeValue (0));
        // Removes by the copied name, which stays valid once the attribute is gone; index 0 then
        // holds the next one.
        rest.removeAttribute (attributes.back().first);
    }

    // Names that differ only in case compare as equal; both are kept, in no fixed order.
    std::sort (attributes.begin(), attributes.end(), [] (const auto& a, const auto& b)
               { return a.first.compareIgnoreCase (b.first) < 0; });

    // The names are distinct, so each setAttribute appends (after a walk to
    // the end that the reader's attribute bound keeps short).
    auto sorted = std::make_unique<juce::XmlElement> (element.getTagName());

    for (const auto& [name, value] : attributes)
        sorted->setAttribute (name, value);

    return sorted;
}
} // namespace verdel
