/*
 * Turns the parameter values and the module order into one XML element and back, for preset files,
 * the clipboard and the host's saved state. Files, texts and host chunks all end in
 * applyPresetXml, which ignores an element whose root tag is not this product's. The host chunk is
 * the same element with the session's preset path and lock texts added, wrapped in JUCE's binary
 * header. Parameters are matched by name, and one that the element lacks is set to its default.
 */
#include "core/HalcyraProcessor.h"

#include "engine/ModuleChain.h"
#include "core/maker/Identity.h"
#include "core/maker/NumberText.h"
#include "core/maker/XmlFiles.h"

namespace
{
constexpr char moduleAttributePrefix[] = "Module";
constexpr juce::uint32 xmlBlockMagic = 0x21324356; // "VC2!"

juce::String presetTag()
{
    return juce::String (identity::productName).removeCharacters (" ") + "_SETTINGS";
}

// The name is also the storage key, so after a rename older presets no longer match and the
// parameter falls back to its default.
juce::String attributeName (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (1024).removeCharacters (" ");
}

// The integer at the start of a module attribute (0 when there is none),
// saturating instead of overflowing on a long run of digits.
int leadingModuleCode (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const bool isNegative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    int value = 0;

    while (p.isDigit())
    {
        // The cap is applied at each digit, so the intermediate result never exceeds 10009. "12x"
        // gives 12, while "99999" runs 9, 99, 999, 1000, 1000.
        value = juce::jmin (1000, value * 10 + static_cast<int> (*p - '0'));
        ++p;
    }

    return isNegative ? -value : value;
}

// The attribute's text, or empty when it is missing or too long to save back.
juce::String boundedText (const juce::XmlElement& xml, const char* name, int maxLength)
{
    const auto& text = xml.getStringAttribute (name);
    return text.length() <= maxLength ? text : juce::String();
}
} // namespace

std::unique_ptr<juce::XmlElement> HalcyraProcessor::createPresetXml()
{
    // applyPresetXml changes the values under the same lock, so a snapshot never mixes two
    // presets.
    const juce::ScopedLock lock (getCallbackLock());

    auto xml = std::make_unique<juce::XmlElement> (presetTag());

    for (auto* parameter : getParameters())
        xml->setAttribute (attributeName (*parameter), static_cast<double> (parameter->getValue()));

    // The chain's word: getStateInformation may run on any host thread.
    const auto order = getModuleOrder();

    // Writes Module0, Module1 and so on, each holding the code of the module in that slot.
    for (size_t slot = 0; slot < order.size(); ++slot)
        xml->setAttribute (moduleAttributePrefix + juce::String (slot), order[slot]);

    xml->setAttribute ("Version", identity::versionString);
    return xml;
}

juce::String HalcyraProcessor::createPresetText()
{
    return verdel::documentText (*createPresetXml());
}

void HalcyraProcessor::applyPresetXml (const juce::XmlElement* xml, bool fromPresetFile, LoadGestures gestures)
{
    suspendProcessing (true);

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (presetTag()))
    {
        // JUCE's plugin wrappers hold this lock around each audio block, so no block runs between
        // the first and the last value. The lock is re-entrant, so calls below may take it again.
        const juce::ScopedLock lock (getCallbackLock());
        releaseResources();

        if (session.allowModulesToMove())
        {
            std::array<int, 6> order {};

            for (size_t slot = 0; slot < order.size(); ++slot)
            {
                const auto name = moduleAttributePrefix + juce::String (slot);
                // A missing attribute stands for the slot's own number, so a preset without any
                // gives 0 to 5 in order. One with only Module0="3" gives 3, 1, 2, 3, 4, 5, which
                // repeats a module and is refused.
                order[slot] = xml->hasAttribute (name) ? leadingModuleCode (xml->getStringAttribute (name)) : static_cast<int> (slot);
            }

            // An order that is not one slot per module is refused whole.
            if (isPermutation (order))
                setModuleOrder (order);
        }

        const auto isGesture = gestures == LoadGestures::wrapEachValue;
        // Locks hold only against preset files; a host state or pasted text sets every parameter.
        // The list is copied once here and stays the same for the whole loop.
        const auto locks = fromPresetFile ? session.parameterLocks() : juce::StringArray();

        for (auto* parameter : getParameters())
        {
            // Lock lists hold the full name with its blanks, not the attribute name.
            if (locks.contains (parameter->getName (1024)))
                continue;

            const auto fallback = parameter->getDefaultValue();
            const auto name = attributeName (*parameter);
            auto value = xml->hasAttribute (name) ? static_cast<float> (verdel::leadingNumber (xml->getStringAttribute (name))) : fallback;

            if (std::isnan (value) || std::isinf (value))
                value = fallback;

            // The gesture opens before the value is sent and closes after it, so that the host can
            // assign the change to it.
            if (isGesture)
                parameter->beginChangeGesture();

            parameter->setValue (value);
            // setValue does not notify listeners by itself. The value is read back so that they
            // receive what the parameter actually holds.
            parameter->sendValueChangedMessageToListeners (parameter->getValue());

            if (isGesture)
                parameter->endChangeGesture();
        }
    }

    suspendProcessing (false);
}

void HalcyraProcessor::loadPresetFile (const juce::String& path, LoadGestures gestures)
{
    session.setCurrentPresetPath (path);
    const auto xml = verdel::parseXmlFile (juce::File (path));
    // A file that cannot be parsed arrives as null, which leaves all values and the module order
    // alone.
    applyPresetXml (xml.get(), true, gestures);
}

void HalcyraProcessor::loadPresetFromText (const juce::String& text)
{
    const auto xml = verdel::parseXmlText (text);
    applyPresetXml (xml.get(), false);
}

void HalcyraProcessor::loadPresetFromClipboard()
{
    loadPresetFromText (juce::SystemClipboard::getTextFromClipboard());
}

void HalcyraProcessor::loadInitPreset()
{
    suspendProcessing (true);

    const auto file = settings.getPresetsFolder().getChildFile ("Init.bxp");

    if (file.existsAsFile())
    {
        loadPresetFile (file.getFullPathName(), LoadGestures::none);

        // The values from Init.bxp become the defaults, so a preset loaded later falls back to
        // them for attributes it lacks.
        for (auto* parameter : parameters)
            parameter->setDefaultValue (parameter->getValue());
    }
    else
    {
        for (auto* parameter : parameters)
        {
            parameter->setValue (parameter->getDefaultValue());
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
        }
    }

    suspendProcessing (false);
}

void HalcyraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = createPresetXml();
    // Path and locks are taken in one step, after the callback lock has been released.
    const auto texts = session.savedTexts();
    xml->setAttribute ("Preset", texts.currentPresetPath);
    xml->setAttribute ("ParameterLock", texts.parameterLockText);
    xml->setAttribute ("RandomLock", texts.randomLockText);
    copyXmlToBinary (*xml, destData);
}

void HalcyraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

// Reads the layout copyXmlToBinary writes: the magic number in bytes 0 to 3, the text length in
// bytes 4 to 7, the text from byte 8. False means the chunk was refused before anything changed.
bool HalcyraProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Each text written at its longest, as numeric references, with room for
    // the rest of the element.
    static_assert (10 * (static_cast<juce::int64> (maxPresetPathLength) + 2 * maxLockTextLength) + 16384 < verdel::maxXmlInputBytes);

    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
        return false;

    // Widened from an unsigned 32-bit number, so a huge length stays positive and is cut down
    // below instead of turning negative.
    const auto textLength = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (textLength <= 0)
        return false;

    const auto available = static_cast<juce::int64> (sizeInBytes) - 8;
    // The stated length is never trusted beyond the block: 108 bytes that claim a text of 500 are
    // read as 100.
    const auto length = juce::jmin (textLength, available);

    if (length > static_cast<juce::int64> (verdel::maxXmlInputBytes))
        return false;

    const auto xml = verdel::parseXmlText (juce::String::fromUTF8 (bytes + 8, static_cast<int> (length)));

    if (xml == nullptr)
        return false;

    // The locks are restored before the values, but the false passed below keeps them from holding
    // any value back.
    session.restoreSavedTexts ({boundedText (*xml, "Preset", maxPresetPathLength),
                                boundedText (*xml, "ParameterLock", maxLockTextLength),
                                boundedText (*xml, "RandomLock", maxLockTextLength)});

    applyPresetXml (xml.get(), false, LoadGestures::none);
    return true;
}
