/*
 * Checks how a processor's settings leave it and come back: as the host's binary state block, as a
 * preset file, as clipboard text and as the Init preset. The routes share one XML element holding
 * the parameter values, the module order and a version; the host state also carries the preset
 * path and the lock lists. Tests change one processor, write its settings and load them into the
 * same or a second one. The temporary home must exist before a processor is built, since
 * construction picks up an Init preset found there.
 */
#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"
#include "core/maker/XmlFiles.h"

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <functional>
#include <unistd.h>

namespace
{
using namespace ParameterIndex;

// Each test gets an empty home folder, so an initial preset written by one
// test never reaches another.
class PresetState : public testing::Test
{
protected:
    // googletest constructs the fixture before calling this, so a processor kept as a fixture
    // member would be built before the temporary home exists. That is why the tests create their
    // processors in their own bodies.
    void SetUp() override
    {
        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-preset-test");
        home = temporaryHome->folder();
        // A fatal failure here keeps the test body from running without its folder.
        ASSERT_TRUE (temporaryHome->wasCreated());
    }

    void TearDown() override
    {
        temporaryHome.reset();
    }

    // Must match the folder the processor itself searches, or the Init.bxp that the tests write
    // would not be found.
    juce::File presetsFolder() const { return home.getChildFile ("Documents/Brindlemax/Presets/Halcyra"); }

    // Creates the folder first because the home starts empty. Writing a name again replaces its
    // content, which lets a table of cases reuse Case.bxp.
    juce::File writePreset (const juce::String& name, const juce::String& text) const
    {
        auto file = presetsFolder().getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Builds a host state block by hand, so that tests can pass in text the processor would not
    // write. The layout is a 4-byte marker, a 4-byte length, the UTF-8 text and one closing byte,
    // with both numbers little-endian. The length counts the text alone: 100 bytes of text give a
    // block of 109.
    static juce::MemoryBlock stateBlock (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        const auto utf8 = xmlText.toUTF8();
        const auto length = static_cast<juce::uint32> (xmlText.getNumBytesAsUTF8());
        const juce::uint32 magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
        const auto littleLength = juce::ByteOrder::swapIfBigEndian (length);
        block.append (&magic, 4);
        block.append (&littleLength, 4);
        block.append (utf8.getAddress(), length);
        block.append ("", 1);
        return block;
    }

    // Cuts the XML out of a state block by skipping the 8 header bytes and leaving off the closing
    // one, so a block of 109 bytes yields 100 of text.
    static juce::String stateText (HalcyraProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    static float value (HalcyraProcessor& processor, int index) { return processor.parameters[(size_t) index]->getValue(); }

    juce::File home;
    std::unique_ptr<testsupport::TemporaryHome> temporaryHome;
};

TEST_F (PresetState, FreshStateHasItsAttributesInOrder)
{
    HalcyraProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    // Must come before the subtractions below: the size is unsigned, and a block shorter than 9
    // bytes would wrap round to a huge number.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = stateText (processor);
    // The host state is written on a single line, with a space after the XML declaration, whereas
    // a preset file puts line breaks there.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Halcyra_SETTINGS "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);

    // Order counts, since the loop compares by position: 25 parameters, 6 module slots, then the
    // version, the preset path and the two lock lists, 35 in all.
    juce::StringArray expected { "ContourLow", "ContourHigh", "ContourBypass", "VibeDepth", "VibeRate", "VibeSpread",
                                 "VibeBypass", "SlapbackLevel", "SlapbackDelay", "SlapbackSpread", "SlapbackBypass",
                                 "AmbienceLevel", "AmbienceSize", "AmbienceDamping", "AmbienceBypass", "EnsembleAmount",
                                 "EnsembleDepth", "EnsembleSpread", "EnsembleBypass", "StereoSideLevel", "StereMonoBass",
                                 "StereoBypass", "MasterMix", "MasterGain", "MasterBypass", "Module0", "Module1",
                                 "Module2", "Module3", "Module4", "Module5", "Version", "Preset", "ParameterLock",
                                 "RandomLock" };

    ASSERT_EQ (xml->getNumAttributes(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expected[i]) << i;

    // Values are floats widened to double and written with enough digits to read back as the same
    // float; 0.28f is therefore stored as 0.2800000011920929 and not as 0.28.
    EXPECT_EQ (xml->getStringAttribute ("ContourLow"), "0.2800000011920929");
    EXPECT_EQ (xml->getStringAttribute ("VibeRate"), "0.09000000357627869");
    EXPECT_EQ (xml->getStringAttribute ("MasterGain"), "0.7099999785423279");
    EXPECT_EQ (xml->getStringAttribute ("MasterMix"), "1.0");
    EXPECT_EQ (xml->getStringAttribute ("MasterBypass"), "0.0");
    EXPECT_EQ (xml->getStringAttribute ("Module3"), "3");
    EXPECT_EQ (xml->getStringAttribute ("Version"), "1.3.0");
    EXPECT_EQ (xml->getStringAttribute ("ParameterLock"), "");
    EXPECT_EQ (xml->getStringAttribute ("RandomLock"), "");
}

TEST_F (PresetState, StateRoundTripsIntoASecondInstance)
{
    HalcyraProcessor first;
    first.parameters[vibeDepth]->setValue (0.77f);
    first.parameters[masterMix]->setValue (0.25f);
    // A full reversal moves each module, so a slot left at its default would show up.
    first.setModuleOrder ({ 5, 4, 3, 2, 1, 0 });

    juce::MemoryBlock block;
    first.getStateInformation (block);

    HalcyraProcessor second;
    second.setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < ParameterIndex::count; ++i)
        EXPECT_EQ (value (second, i), value (first, i)) << i;

    // The order is kept in two places, the processor's array and the value getModuleOrder()
    // returns, and a restore has to update both.
    EXPECT_EQ (second.moduleOrder, (std::array<int, 6> { 5, 4, 3, 2, 1, 0 }));
    EXPECT_EQ (second.getModuleOrder(), (ModuleOrder{5, 4, 3, 2, 1, 0}));

    juce::MemoryBlock again;
    second.getStateInformation (again);
    // Comparing whole blocks also covers what the checks above leave out, such as the preset path
    // and the lock lists.
    EXPECT_EQ (again, block);
}

TEST_F (PresetState, RestoredLocksHoldAgainstPresetFilesOnly)
{
    HalcyraProcessor processor;
    // Starts from the processor's own XML, so the remaining parameters and the module slots hold
    // valid values and only the attributes set below differ.
    auto xml = processor.createPresetXml();
    xml->setAttribute ("ContourLow", 0.9);
    xml->setAttribute ("VibeRate", 0.8);
    xml->setAttribute ("SlapbackLevel", 0.7);
    xml->setAttribute ("Preset", "/somewhere/My.bxp");
    xml->setAttribute ("ParameterLock", "Contour Low|Vibe Rate");
    xml->setAttribute ("RandomLock", "Ambience Size");
    const auto block = stateBlock (xml->toString (juce::XmlElement::TextFormat().singleLine()));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // The names are joined by a bar in the attribute and come back as separate entries. They are
    // the display names with spaces, unlike the attribute names.
    EXPECT_EQ (processor.session.parameterLocks(), juce::StringArray ({ "Contour Low", "Vibe Rate" }));
    EXPECT_EQ (processor.session.randomLocks(), juce::StringArray ({ "Ambience Size" }));
    EXPECT_EQ (processor.session.currentPresetPath(), "/somewhere/My.bxp");
    EXPECT_FLOAT_EQ (value (processor, contourLow), 0.9f) << "the state restores locked values too";
    EXPECT_FLOAT_EQ (value (processor, vibeRate), 0.8f);

    // Each of the three values differs from the restored one, so a locked parameter that moved and
    // an unlocked one that stayed would both be noticed.
    auto preset = processor.createPresetXml();
    preset->setAttribute ("ContourLow", 0.1);
    preset->setAttribute ("VibeRate", 0.2);
    preset->setAttribute ("SlapbackLevel", 0.3);
    const auto file = writePreset ("Locked.bxp", verdel::documentText (*preset));
    processor.loadPresetFile (file.getFullPathName());

    EXPECT_FLOAT_EQ (value (processor, contourLow), 0.9f);
    EXPECT_FLOAT_EQ (value (processor, vibeRate), 0.8f);
    EXPECT_FLOAT_EQ (value (processor, slapbackLevel), 0.3f);
    EXPECT_EQ (processor.session.currentPresetPath(), file.getFullPathName());

    // Loading a preset file must leave the lock lists as they were, although the file carries
    // none.
    const auto saved = juce::parseXML (stateText (processor));
    EXPECT_EQ (saved->getStringAttribute ("ParameterLock"), "Contour Low|Vibe Rate");
    EXPECT_EQ (saved->getStringAttribute ("RandomLock"), "Ambience Size");

    // The clipboard changes every parameter, locked or not.
    preset->setAttribute ("ContourLow", 0.4);
    processor.loadPresetFromText (verdel::documentText (*preset));
    EXPECT_FLOAT_EQ (value (processor, contourLow), 0.4f);
}

struct PresetCase
{
    const char* description;
    const char* attributes;  // appended to the element
    const char* tag;
    float expectedSlapbackDelay;
};

TEST_F (PresetState, PresetTagsAndValuesAreReadAsTheyShould)
{
    const PresetCase rows[] = {
        { "lower-case tag", "SlapbackDelay=\"0.5\"", "halcyra_settings", 0.5f },
        { "the product tag", "SlapbackDelay=\"0.5\"", "Halcyra_SETTINGS", 0.5f },
        { "another tag", "SlapbackDelay=\"0.5\"", "Other_SETTINGS", 0.9f },
        { "missing value", "", "Halcyra_SETTINGS", 0.26f },
        { "not a number", "SlapbackDelay=\"nan\"", "Halcyra_SETTINGS", 0.26f },
        { "infinite", "SlapbackDelay=\"1e400\"", "Halcyra_SETTINGS", 0.26f },
        { "out of range", "SlapbackDelay=\"7\"", "Halcyra_SETTINGS", 1.0f },
        { "negative", "SlapbackDelay=\"-3\"", "Halcyra_SETTINGS", 0.0f },
    };

    for (const auto& row : rows)
    {
        HalcyraProcessor processor;
        processor.parameters[slapbackDelay]->setValue (0.9f);
        const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<") + row.tag + " " + row.attributes + "/>\r\n";
        processor.loadPresetFile (writePreset ("Case.bxp", text).getFullPathName());
        EXPECT_FLOAT_EQ (value (processor, slapbackDelay), row.expectedSlapbackDelay) << row.description;
    }
}

TEST_F (PresetState, ModuleAttributesFollowTheMovingSwitch)
{
    // Module3 is left out on purpose. The slot then takes code 3, which together with the given 5,
    // 1, 2, 4 and 0 still names each module once.
    const auto text = juce::String ("<Halcyra_SETTINGS Module0=\"5\" Module1=\"1\" Module2=\"2\" Module4=\"4\" Module5=\"0\"/>");

    HalcyraProcessor moving;
    moving.loadPresetFromText (text);
    EXPECT_EQ (moving.moduleOrder, (std::array<int, 6> { 5, 1, 2, 3, 4, 0 })) << "a missing slot keeps its own code";
    EXPECT_EQ (moving.getModuleOrder(), (ModuleOrder{5, 1, 2, 3, 4, 0}));

    HalcyraProcessor fixed;
    // Has to be set before the load, because the flag decides whether the module attributes are
    // applied; the default order then stays.
    fixed.session.setAllowModulesToMove (false);
    fixed.loadPresetFromText (text);
    EXPECT_EQ (fixed.moduleOrder, (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
}

// A valid order uses each of the codes 0 to 5 once. The rows break this with a repeated code,
// which also leaves another out, with codes above and below the range, and with a number too large
// for 64 bits that must not wrap into a valid code. Only the order is refused; the parameter
// values in the same text still load.
TEST_F (PresetState, AnOrderThatIsNotOnePanelPerModuleIsRefused)
{
    const char* const orders[] = {
        "Module0=\"2\" Module1=\"2\" Module2=\"3\" Module3=\"4\" Module4=\"5\" Module5=\"0\"",
        "Module0=\"7\" Module1=\"1\" Module2=\"2\" Module3=\"3\" Module4=\"4\" Module5=\"5\"",
        "Module0=\"-1\" Module1=\"1\" Module2=\"2\" Module3=\"3\" Module4=\"4\" Module5=\"5\"",
        "Module0=\"59604000000000000000\" Module1=\"1\" Module2=\"2\" Module3=\"3\" Module4=\"4\" Module5=\"5\"",
        "Module0=\"1\" Module1=\"1\" Module2=\"2\" Module3=\"3\" Module4=\"4\" Module5=\"5\"",
    };

    for (const auto* order : orders)
    {
        HalcyraProcessor processor;
        // Differs from the default order, so a refusal that reset the modules instead of keeping
        // them would fail.
        processor.setModuleOrder ({ 1, 0, 2, 3, 4, 5 });
        processor.loadPresetFromText (juce::String ("<Halcyra_SETTINGS VibeDepth=\"0.5\" ") + order + "/>");
        EXPECT_EQ (processor.moduleOrder, (std::array<int, 6> { 1, 0, 2, 3, 4, 5 })) << order;
        EXPECT_FLOAT_EQ (value (processor, vibeDepth), 0.5f) << "the values still load";
    }
}

TEST_F (PresetState, InvalidStateBlocksChangeNothing)
{
    HalcyraProcessor processor;
    processor.parameters[vibeDepth]->setValue (0.6f);
    // The whole state text serves as the reference, so a block applied only in part, say its
    // preset path but not its values, is caught as well.
    const auto before = stateText (processor);

    // Valid apart from the damage done to its copies below. Each MemoryBlock copy owns its bytes,
    // so patching one leaves this one intact.
    const auto good = stateBlock ("<Halcyra_SETTINGS VibeDepth=\"0.1\" Preset=\"x\"/>");
    auto otherMagic = good;
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    auto zeroLength = good;
    // Clears the length field at offset 4 while the text stays in place, so the header and the
    // block size disagree.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    // In order: a header with no text, a wrong marker, a zero length, an element that is not
    // closed, a value supplied through an entity, and plain words.
    std::vector<juce::MemoryBlock> blocks {
        juce::MemoryBlock (good.getData(), 8),
        otherMagic,
        zeroLength,
        stateBlock ("<Halcyra_SETTINGS VibeDepth=\"0.1\""),
        stateBlock ("<!DOCTYPE a [<!ENTITY e \"0.1\">]><Halcyra_SETTINGS VibeDepth=\"&e;\"/>"),
        stateBlock ("not xml at all"),
    };

    // A processing instruction followed by text inside the element (found by
    // the fuzzer: JUCE's parser looped for ever).
    blocks.push_back (stateBlock ("<?xml version=\"1.0\"?> <alc> <645\"S<?xml\"?>mNock=/>"));

    // Broken UTF-8 (found by the fuzzer: JUCE's parser read past the text).
    auto brokenText = stateBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Halcyra_SETTINGS VibeDepth=\"0.1\"/>");
    // Skips the 8 header bytes and overwrites byte 20 of the text, the first letter of encoding,
    // with 0xff, a byte that does not occur in UTF-8. The length stays correct, so the text itself
    // has to be checked.
    static_cast<unsigned char*> (brokenText.getData())[8 + 20] = 0xff;
    blocks.push_back (brokenText);

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        processor.setStateInformation (blocks[i].getData(), (int) blocks[i].getSize());
        EXPECT_EQ (stateText (processor), before) << "block " << i;
    }

    // A null pointer with a size above zero: the size alone must not decide that there is data to
    // read.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (stateText (processor), before);
}

TEST_F (PresetState, SaveAndCopyWriteTheSameText)
{
    HalcyraProcessor processor;
    processor.parameters[ambienceSize]->setValue (0.123f);

    const auto file = presetsFolder().getChildFile ("Saved.bxp");
    file.getParentDirectory().createDirectory();
    // Goes through the real writer and not the writePreset() helper, because the bytes the writer
    // produces are what is being compared.
    ASSERT_TRUE (verdel::writeXmlFile (*processor.createPresetXml(), file));

    juce::MemoryBlock saved;
    file.loadFileAsData (saved);
    const auto copied = processor.createPresetText();
    EXPECT_EQ (saved.toString(), copied);

    EXPECT_TRUE (copied.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Halcyra_SETTINGS ContourLow="));
    EXPECT_TRUE (copied.endsWith ("/>\r\n"));

    // Lines wrap at 60 with the attribute names aligned under the first.
    juce::StringArray lines;
    // Splits at either character, so each CR LF pair leaves an empty token that the next call
    // removes.
    lines.addTokens (copied, "\r\n", {});
    lines.removeEmptyStrings();
    // Guarantees that the loop below sees at least two wrapped lines; with fewer it would pass
    // without checking the wrapping.
    ASSERT_GT (lines.size(), 3);
    // under the first attribute, after "<Halcyra_SETTINGS "
    const auto indent = juce::String::repeatedString (" ", 18);

    for (int i = 2; i < lines.size(); ++i)
    {
        // The second condition makes the indent exactly 18 characters, since startsWith() alone
        // would also accept a deeper one.
        EXPECT_TRUE (lines[i].startsWith (indent) && lines[i][18] != ' ') << lines[i];
        // The 40 is slack for an attribute that runs past the wrap width, as attributes are not
        // split.
        EXPECT_LT (lines[i].length(), 18 + 60 + 40) << lines[i];
    }
}

// A save cut short by a crash leaves its temporary file behind; the browser
// lists "*.bxp" in any case, so that file must not match.
TEST_F (PresetState, TheSavesTemporaryFileIsNoPreset)
{
    const auto target = presetsFolder().getChildFile ("Warm.bxp");
    const auto temporary = verdel::temporaryFileFor (target);

    // Staying in the target's folder keeps both names on one volume, where a finished file can be
    // renamed over the old one.
    EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory());
    EXPECT_TRUE (temporary.getFileName().startsWith ("."));
    EXPECT_FALSE (temporary.getFileName().matchesWildcard ("*.bxp", true));
    // Two calls for one target must give different names, so that two saves do not write into the
    // same temporary file.
    EXPECT_NE (temporary, verdel::temporaryFileFor (target));
}

TEST_F (PresetState, TheInitPresetSetsTheDefaults)
{
    HalcyraProcessor maker;
    maker.parameters[vibeDepth]->setValue (0.64f);
    maker.parameters[masterGain]->setValue (0.5f);
    writePreset ("Init.bxp", maker.createPresetText());

    // No load is called: construction alone finds Init.bxp, so the file has to be written first.
    // Its values become both the current values and the defaults, and Contour Low shows 0.28
    // because the maker left it there.
    HalcyraProcessor processor;
    EXPECT_FLOAT_EQ (value (processor, vibeDepth), 0.64f);
    EXPECT_FLOAT_EQ (processor.parameters[vibeDepth]->getDefaultValue(), 0.64f);
    EXPECT_FLOAT_EQ (processor.parameters[masterGain]->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (processor.parameters[contourLow]->getDefaultValue(), 0.28f);

    // A value that is not a number now falls back to the new default.
    processor.parameters[vibeDepth]->setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (value (processor, vibeDepth), 0.64f);
}

// What a host hears from the processor: value changes and gesture edges.
struct HostEar final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    // Pure virtual in JUCE's listener, so it needs a body even though these tests do not count
    // such changes.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

    int values = 0;
    int begins = 0;
    int ends = 0;
};

// A load the host asked for must not come back to it as user edits, or a
// host recording in touch or latch mode writes them as automation; a preset
// the user picks is an edit and keeps its gestures.
TEST_F (PresetState, OnlyAPresetTheUserLoadsSendsGestures)
{
    HalcyraProcessor maker;
    maker.parameters[vibeDepth]->setValue (0.64f);
    juce::MemoryBlock state;
    maker.getStateInformation (state);
    const auto preset = writePreset ("Chosen.bxp", maker.createPresetText());
    // Holds the same values as the other sources, so one set of expectations fits the four ways of
    // loading.
    writePreset ("Init.bxp", maker.createPresetText());

    struct Load
    {
        const char* what;
        std::function<void (HalcyraProcessor&)> load;
        // 1 means one begin and one end for each parameter, and 0 means that the values arrive
        // without either.
        int gesturesPerParameter;
    };

    const Load loads[] = {
        {"host state", [&] (HalcyraProcessor& p)
         { p.setStateInformation (state.getData(), (int)state.getSize()); },
         0},
        {"Init preset", [] (HalcyraProcessor& p)
         { p.loadInitPreset(); },
         0},
        {"preset file", [&] (HalcyraProcessor& p)
         { p.loadPresetFile (preset.getFullPathName()); },
         1},
        {"clipboard text", [&] (HalcyraProcessor& p)
         { p.loadPresetFromText (maker.createPresetText()); },
         1},
    };

    for (const auto& row : loads)
    {
        SCOPED_TRACE (row.what);
        HalcyraProcessor processor;
        // Construction has already applied Init.bxp and set the depth to 0.64, so it is moved away
        // here; otherwise the check below would pass without a load.
        processor.parameters[vibeDepth]->setValue (0.1f);
        HostEar ear;
        processor.addListener (&ear);
        row.load (processor);
        // The ear is destroyed before the processor, being declared after it, so it has to be
        // removed while both exist.
        processor.removeListener (&ear);

        EXPECT_FLOAT_EQ (value (processor, vibeDepth), 0.64f);
        // One notification per parameter, including those whose value the load does not alter; a
        // parameter reported twice would fail.
        EXPECT_EQ (ear.values, ParameterIndex::count);
        EXPECT_EQ (ear.begins, row.gesturesPerParameter * ParameterIndex::count);
        EXPECT_EQ (ear.ends, row.gesturesPerParameter * ParameterIndex::count);
    }
}

// The chosen path is recorded even when nothing can be loaded from it, while the values stay. The
// huge file is well formed and carries its 1,100,000 characters in an extra attribute, so it tests
// size and not syntax.
TEST_F (PresetState, MissingOrBrokenPresetFilesChangeOnlyThePath)
{
    HalcyraProcessor processor;
    processor.parameters[vibeDepth]->setValue (0.6f);

    const juce::String cases[] = {
        presetsFolder().getChildFile ("Missing.bxp").getFullPathName(),
        writePreset ("Broken.bxp", "<Halcyra_SETTINGS VibeDepth=\"0.1\"").getFullPathName(),
        writePreset ("Empty.bxp", "").getFullPathName(),
        writePreset ("Huge.bxp", "<Halcyra_SETTINGS VibeDepth=\"0.1\" X=\"" + juce::String::repeatedString ("a", 1100000) + "\"/>").getFullPathName(),
    };

    for (const auto& path : cases)
    {
        processor.loadPresetFile (path);
        EXPECT_FLOAT_EQ (value (processor, vibeDepth), 0.6f) << path;
        EXPECT_EQ (processor.session.currentPresetPath(), path);
    }
}
} // namespace
