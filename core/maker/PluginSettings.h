#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace verdel
{
// The per-machine settings store: the maker's folders and two attribute-map
// documents, one shared by all of the maker's products (company-wide) and one
// for this product. Each document is read on first use and written only when
// asked; every explicit load discards unsaved changes, and the destructor
// writes nothing. One thread at a time; stores share files but no memory.
class PluginSettings
{
public:
    // Takes the identity's product and maker names; reads no file.
    PluginSettings();
    PluginSettings (const juce::String& product, const juce::String& company);
    ~PluginSettings();

    // Each folder exists after it is asked for (see resolveFolder).
    juce::File getRootFolder() const;
    juce::File getSettingsFolder() const;
    juce::File getNewsFolder() const;
    juce::File getPresetsFolder() const;
    juce::File getGlobalSettingsFile() const;
    juce::File getProductSettingsFile() const;
    juce::File getNotificationsFile() const;

    // Read the document fresh from its file (created empty when missing); the
    // result is never null and has its attributes in sorted order.
    juce::XmlElement* loadGlobalSettings();
    juce::XmlElement* loadProductSettings();

    // Write the document through a temporary file; a failed write leaves the
    // earlier file as it was.
    void saveGlobalSettings();
    bool saveProductSettings();

    bool getGlobalBool (const juce::String& key, bool defaultValue);
    void setGlobalInt (const juce::String& key, int value);

    bool getProductBool (const juce::String& key, bool defaultValue);

    // The attribute's leading number; the default when the key is missing or
    // the number is not finite.
    double getProductDouble (const juce::String& key, double defaultValue);
    void setProductInt (const juce::String& key, int value);
    void setProductDouble (const juce::String& key, double value);

    // Blanks removed.
    const juce::String productName;
    const juce::String companyName;

private:
    juce::XmlElement& productDocument();
    juce::XmlElement& globalDocument();

    std::unique_ptr<juce::XmlElement> productSettings;
    std::unique_ptr<juce::XmlElement> globalSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettings)
};

// A new element with the same tag and the same attributes, sorted by name
// without regard to letter case. Children and text are not copied.
std::unique_ptr<juce::XmlElement> copyWithSortedAttributes (const juce::XmlElement& element);
} // namespace verdel
