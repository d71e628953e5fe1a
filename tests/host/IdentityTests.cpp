#include "tests/host/HostedPlugin.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <array>

namespace
{
struct ExpectedParameter
{
    const char* name;
    const char* initialText;
};

// What a DAW lists for a fresh instance, in host index order (UTF-8).
const std::array<ExpectedParameter, 25> expectedParameters{{
    {"Contour Low", "0.9dB"},
    {"Contour High", "1.9dB"},
    {"Contour Bypass", "on"},
    {"Vibe Depth", "±10cents"},
    {"Vibe Rate", "0.9Hz"},
    {"Vibe Spread", "50%"},
    {"Vibe Bypass", "on"},
    {"Slapback Level", "30%"},
    {"Slapback Delay", "100ms"},
    {"Slapback Spread", "Stereo"},
    {"Slapback Bypass", "on"},
    {"Ambience Level", "50%"},
    {"Ambience Size", "50%"},
    {"Ambience Damping", "5.7kHz"},
    {"Ambience Bypass", "on"},
    {"Ensemble Amount", "25%"},
    {"Ensemble Depth", "30%"},
    {"Ensemble Spread", "50%"},
    {"Ensemble Bypass", "on"},
    {"Stereo SideLevel", "1.1dB"},
    {"Stere Mono Bass", "100Hz"},
    {"Stereo Bypass", "on"},
    {"Master Mix", "100%"},
    {"Master Gain", "0.0dB"},
    {"Master Bypass", "on"},
}};

// VST2 hosts decode the vendor version into four parts ("1.3.0.0"); the
// release is the same when the parts agree with zeros filled in.
bool sameVersion (const juce::String& reported, const juce::String& expected)
{
    auto a = juce::StringArray::fromTokens (reported, ".", "");
    auto b = juce::StringArray::fromTokens (expected, ".", "");

    while (a.size() < b.size())
        a.add ("0");

    while (b.size() < a.size())
        b.add ("0");

    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;

    return true;
}

using IdentityTest = HostedPlugin;

TEST_P (IdentityTest, ReportsNameVendorVersionAndFormat)
{
    const auto& description = plugin.description;

    // JUCE's VST2 hosting lists a plug-in under its file's name; the name the
    // plug-in reports is the descriptive name.
    EXPECT_EQ (instance().getName(), "Halcyra");
    EXPECT_EQ (description.descriptiveName, "Halcyra");
    EXPECT_EQ (description.manufacturerName, "Brindlemax");
    EXPECT_TRUE (sameVersion (description.version, "1.3.0")) << description.version;
    EXPECT_EQ (description.pluginFormatName, GetParam().formatName);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (instance().acceptsMidi());
    EXPECT_FALSE (instance().producesMidi());
    EXPECT_TRUE (instance().hasEditor());
}

TEST_P (IdentityTest, ReportsFormatSpecificIdentity)
{
    const auto& description = plugin.description;

    if (juce::String (GetParam().formatName) == "VST3")
    {
        EXPECT_EQ (description.name, "Halcyra");
        EXPECT_EQ (description.category, "Fx");
    }
    else
    {
        // The plug-in code "HcYr" is the VST2 unique ID.
        EXPECT_EQ (description.uniqueId, 0x48635972);
        EXPECT_EQ (description.category, "Effect");
    }
}

TEST_P (IdentityTest, ListsTheParametersInIndexOrderWithInitialTexts)
{
    const auto& parameters = instance().getParameters();

    // JUCE's VST3 wrapper adds the format's own host bypass parameter after
    // the plug-in's when the processor names none; nothing else may appear.
    auto count = parameters.size();

    if (count == static_cast<int> (expectedParameters.size()) + 1 && parameters.getLast() == instance().getBypassParameter())
        --count;

    ASSERT_EQ (count, static_cast<int> (expectedParameters.size()));

    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE ("parameter " + std::to_string (i));
        EXPECT_EQ (parameters[i]->getName (1024), juce::String::fromUTF8 (expectedParameters[(size_t)i].name));
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), juce::String::fromUTF8 (expectedParameters[(size_t)i].initialText));
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }
}

// The program list as a VST3 host reads it from the component's unit
// information; JUCE's own hosting lists VST3 programs only when there are
// several.
struct Vst3ProgramList final : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (client.getIComponentPtr());

        if (units == nullptr)
            return;

        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info{};

            if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name{};
                units->getProgramName (info.id, program, name);
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            }
        }
    }

    juce::StringArray names;
};

// Validators scan the program list and refuse a program without a name.
TEST_P (IdentityTest, ListsOneProgramNamedAfterTheInitialPreset)
{
    juce::StringArray names;

    if (juce::String (GetParam().formatName) == "VST3")
    {
        Vst3ProgramList list;
        instance().getExtensions (list);
        names = list.names;
    }
    else
    {
        for (int i = 0; i < instance().getNumPrograms(); ++i)
            names.add (instance().getProgramName (i));
    }

    EXPECT_EQ (names, juce::StringArray ("Init"));
    EXPECT_EQ (instance().getCurrentProgram(), 0);
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (IdentityTest);

// The same value must read as the same text through every format: a wrapper
// that mapped indices or values differently would show up here.
TEST (FormatsTest, ShowTheSameTextForTheSameValue)
{
    hostkit::PluginHost host;
    auto vst3 = host.load (juce::File (HALCYRA_TEST_VST3_FILE), 48000.0, 512);
    auto vst2 = host.load (juce::File (HALCYRA_TEST_VST2_FILE), 48000.0, 512);
    ASSERT_NE (vst3.instance, nullptr) << vst3.error;
    ASSERT_NE (vst2.instance, nullptr) << vst2.error;

    for (const auto value : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f})
    {
        for (size_t i = 0; i < expectedParameters.size(); ++i)
        {
            auto* a = vst3.instance->getParameters()[(int)i];
            auto* b = vst2.instance->getParameters()[(int)i];
            a->setValue (value);
            b->setValue (value);

            EXPECT_EQ (a->getCurrentValueAsText(), b->getCurrentValueAsText())
                << expectedParameters[i].name << " at " << value;
        }
    }
}
} // namespace
