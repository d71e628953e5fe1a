/*
 * Builds the company's folder tree below the public documents folder and holds two XML settings
 * documents in memory, a global one named after the company and one named after the product. A
 * load replaces the document in memory with the file's content, the typed getters and setters work
 * on that copy, and a changed value reaches the disk only through a save. The getters, setters and
 * saves load their document themselves when none is held yet. A later explicit load discards
 * unsaved changes.
 */
#include "core/PluginSettings.h"

#include "core/Identity.h"
#include "core/MakerFolders.h"
#include "core/NumberText.h"
#include "core/XmlFiles.h"

#include <algorithm>
#include <cmath>

namespace verdel
{
namespace
{
juce::String withoutBlanks (const juce::String& name)
{
    return name.removeCharacters (" ");
}

// The sub path is appended as plain text, so it has to bring its own leading slash.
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
    // A missing file is created empty, which then holds no XML and ends in the empty element
    // below.
    if (!file.existsAsFile())
        file.create();

    // This destroys the document held before, so a pointer returned by an earlier load must not be
    // used afterwards.
    document = parseXmlFile (file);

    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> (rootTag);

    // The copy is complete before the assignment releases the element it was read from.
    document = copyWithSortedAttributes (*document);
    return document.get();
}
} // namespace

PluginSettings::PluginSettings()
    : PluginSettings (identity::productName, identity::companyName)
{
}

// The names end up in file names and XML tags, and a tag cannot contain a blank. A product called
// "Two Words" gives TwoWords.bxs with the root TwoWords_GLOBAL_SETTINGS.
PluginSettings::PluginSettings (const juce::String& product, const juce::String& company)
    : productName (withoutBlanks (product)),
      companyName (withoutBlanks (company))
{
}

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
    return folderBelow (folderBelow (getRootFolder(), "/Temp"), "/News");
}

juce::File PluginSettings::getPresetsFolder() const
{
    return folderBelow (getRootFolder(), "/Presets/" + productName);
}

juce::File PluginSettings::getGlobalSettingsFile() const
{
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
    writeXmlFile (globalDocument(), getGlobalSettingsFile());
}

bool PluginSettings::saveProductSettings()
{
    // With nothing loaded yet, this reads the file first and writes that content back.
    return writeXmlFile (productDocument(), getProductSettingsFile());
}

bool PluginSettings::getGlobalBool (const juce::String& key, bool defaultValue)
{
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

    if (!document.hasAttribute (key))
        return defaultValue;

    // Text that gives NaN or infinity counts as missing, so the result is finite whenever the
    // default is.
    const auto value = leadingNumber (document.getStringAttribute (key));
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
    // The load can be dereferenced unchecked because loadDocument falls back to an empty element
    // instead of returning null.
    return productSettings != nullptr ? *productSettings : *loadProductSettings();
}

juce::XmlElement& PluginSettings::globalDocument()
{
    return globalSettings != nullptr ? *globalSettings : *loadGlobalSettings();
}

// Copies the root's tag and attributes only; child elements and text are not carried over.
std::unique_ptr<juce::XmlElement> copyWithSortedAttributes (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    // Case is ignored, so "brightness" comes before "Contrast", where a plain character comparison
    // would put the capital first.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
               { return a.compareIgnoreCase (b) < 0; });

    auto sorted = std::make_unique<juce::XmlElement> (element.getTagName());

    for (const auto& name : names)
        sorted->setAttribute (name, element.getStringAttribute (name));

    return sorted;
}
} // namespace verdel
