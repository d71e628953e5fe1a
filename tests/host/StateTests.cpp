/*
 * Sets a few parameters in one plug-in instance, saves its state as a host does, and loads those
 * bytes into a second instance. The second must report the same values and save the same processor
 * text. That text is dug out of the host's block first, so the checks read the same for each
 * plug-in format.
 */
#include "tests/host/HostedPlugin.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Normalised values, 0 to 1 as setValueNotifyingHost takes them, with both ends included.
const std::vector<std::pair<const char*, float>> changed {
    { "Vibe Depth", 0.77f },
    { "Master Mix", 0.25f },
    { "Slapback Spread", 1.0f },
    { "Ambience Bypass", 0.0f },
    { "Stere Mono Bass", 0.125f },
};

// The processor's own chunk inside what the host saved: JUCE's binary XML
// block, whatever the format wraps around it (JUCE's VST3 host keeps the
// plug-in's component state base64-encoded in an XML block of its own).
juce::String processorStateText (const juce::MemoryBlock& saved, int depth = 0)
{
    const auto* bytes = static_cast<const char*> (saved.getData());

    // Adding to i rather than subtracting from the size keeps a block shorter than 8 bytes from
    // wrapping around; it yields the empty string.
    for (size_t i = 0; i + 8 < saved.getSize(); ++i)
    {
        if (std::memcmp (bytes + i, "VC2!", 4) != 0)
            continue;

        // The header is 8 bytes: the 4-byte mark, then the text's length in little-endian order.
        const auto text = juce::String::fromUTF8 (bytes + i + 8, (int) juce::ByteOrder::littleEndianInt (bytes + i + 4));

        // Depth starts at 0, so at most three wrappers are opened before the text is returned as
        // it stands.
        if (text.contains ("<Halcyra_SETTINGS ") || depth > 2)
            return text;

        if (const auto xml = juce::parseXML (text))
        {
            if (const auto* component = xml->getChildByName ("IComponent"))
            {
                juce::MemoryBlock inner;
                inner.fromBase64Encoding (component->getAllSubText());
                return processorStateText (inner, depth + 1);
            }
        }

        return text;
    }

    return {};
}

// What a host saves from one instance restores into a second one.
class StateTest : public HostedPlugin {};

TEST_P (StateTest, RestoresIntoASecondInstance)
{
    for (const auto& [name, value] : changed)
    {
        auto* parameter = hostkit::findParameter (instance(), name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    juce::MemoryBlock saved;
    instance().getStateInformation (saved);

    const auto text = processorStateText (saved);
    ASSERT_TRUE (text.contains ("<Halcyra_SETTINGS ")) << "the processor's chunk travels inside the host's state";
    // The test moves no module, so the first and last slots keep their initial entries.
    EXPECT_TRUE (text.contains ("Module0=\"0\"") && text.contains ("Module5=\"5\""));

    hostkit::PluginHost secondHost;
    auto second = secondHost.load (juce::File (GetParam().path), sampleRate, maximumBlockSize);
    ASSERT_NE (second.instance, nullptr) << second.error;
    second.instance->setStateInformation (saved.getData(), (int) saved.getSize());

    // 0.77 has no exact binary form, unlike the other values, hence a tolerance.
    for (const auto& [name, value] : changed)
        EXPECT_NEAR (hostkit::findParameter (*second.instance, name)->getValue(), value, 1.0e-6f) << name;

    juce::MemoryBlock again;
    second.instance->getStateInformation (again);
    // Comparing the whole text also covers settings that are not in the list above.
    EXPECT_EQ (processorStateText (again), text);
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (StateTest);
} // namespace
