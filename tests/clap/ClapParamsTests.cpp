/*
 * Compares the instance's parameter extension with two references: the shared parameterTable and a
 * JUCE processor created directly in the test binary. The fixture holds the instance and that
 * processor side by side, so ids, defaults and texts can be checked parameter by parameter. The
 * remaining tests send events through flush and read the values back, to see which changes are
 * accepted, limited or ignored, and on which thread.
 */
#include "ClapTestHost.h"

#include "core/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace
{
using namespace clapabi;
using clapTest::paramId;

// The processor as the test binary's own copy of the shared code makes it.
std::unique_ptr<juce::AudioProcessor> makeReference()
{
    // createPluginFilter returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

class ClapParams : public testing::Test
{
protected:
    // Relies on the processor listing its parameters in ParameterIndex order. The index must be in
    // range, because JUCE's array gives null for one that is not and the result is dereferenced.
    const juce::AudioProcessorParameter& referenceParam (int index) const
    {
        return *reference->getParameters()[index];
    }

    // Fills the buffer with 'x' first, so the returned string ends where the plug-in wrote a
    // terminator and not at a zero that happened to be there. The capacity must be at least 1.
    std::string textFor (int index, double value, uint32_t capacity = 256) const
    {
        std::vector<char> text (capacity, 'x');
        EXPECT_TRUE (params.value_to_text (plugin.get(), paramId (index), value, text.data(), capacity));
        return text.data();
    }

    clapTest::TestHost host;
    clapTest::Instance plugin{host};
    const clap_plugin_params& params = plugin.params();
    std::unique_ptr<juce::AudioProcessor> reference = makeReference();
};

TEST_F (ClapParams, ListsTheProcessorsParametersInIndexOrder)
{
    ASSERT_EQ (params.count (plugin.get()), static_cast<uint32_t> (ParameterIndex::count));

    // A set drops duplicates, so its final size matches the parameter count only if the ids are
    // all different.
    std::set<clap_id> ids;

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        clap_param_info info{};
        ASSERT_TRUE (params.get_info (plugin.get(), static_cast<uint32_t> (i), &info)) << i;

        EXPECT_EQ (info.id, paramId (i));
        EXPECT_STREQ (info.name, parameterTable[static_cast<size_t> (i)].name);
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, 1.0);
        EXPECT_EQ (info.default_value, static_cast<double> (referenceParam (i).getDefaultValue())) << info.name;
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << info.name;
        EXPECT_EQ (info.flags & (CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_STEPPED), 0u) << info.name;
        ids.insert (info.id);
    }

    EXPECT_EQ (ids.size(), static_cast<size_t> (ParameterIndex::count));

    // JUCE's string hash of "22": 31 * '2' + '2'.
    EXPECT_EQ (paramId (22), 1600u);
    // A one-character string hashes to its character code, here 48. Hosts refer to parameters by
    // id, so these fixed numbers catch a change in how ids are made.
    EXPECT_EQ (paramId (0), static_cast<clap_id> ('0'));
}

TEST_F (ClapParams, InitialTextsAreWhatAHostShows)
{
    // Listed in index order with one text per parameter. The loop reads it without a bounds check,
    // so a new parameter needs an entry here too.
    const char* const expected[]{"0.9dB", "1.9dB", "on", "\u00b110cents", "0.9Hz", "50%", "on", "30%", "100ms",
                                 "Stereo", "on", "50%", "50%", "5.7kHz", "on", "25%", "30%", "50%", "on", "1.1dB",
                                 "100Hz", "on", "100%", "0.0dB", "on"};

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto value = plugin.value (paramId (i));
        EXPECT_EQ (value, static_cast<double> (referenceParam (i).getValue())) << i;
        EXPECT_EQ (textFor (i, value), expected[i]) << parameterTable[static_cast<size_t> (i)].name;
    }
}

TEST_F (ClapParams, TextsBothWaysMatchTheProcessor)
{
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto& param = referenceParam (i);

        for (const double value : {0.0, 0.05, 0.25, 0.5, 0.71, 0.9, 1.0, static_cast<double> (param.getDefaultValue())})
        {
            const auto text = textFor (i, value);
            // The limit of 255 characters plus a terminator corresponds to the default capacity of
            // 256 in textFor.
            EXPECT_EQ (text, param.getText (static_cast<float> (value), 255).toStdString()) << param.getName (100) << " at " << value;

            // Lies outside 0 to 1, so a call that returns true without writing a value is caught.
            double back = -1.0;
            ASSERT_TRUE (params.text_to_value (plugin.get(), paramId (i), text.c_str(), &back));

            // Texts are rounded, so the result is compared with the processor's own reading of the
            // text and not with the value it came from. That reading is limited to 0 to 1 before
            // the comparison.
            const auto expected = juce::jlimit (0.0, 1.0, static_cast<double> (param.getValueForText (juce::String::fromUTF8 (text.c_str()))));
            EXPECT_EQ (back, expected) << param.getName (100) << " reading " << text;
        }
    }
}

TEST_F (ClapParams, ShortTextBuffersGetWholeCharacters)
{
    const auto index = ParameterIndex::vibeDepth;
    const auto value = static_cast<double> (parameterTable[static_cast<size_t> (index)].initialValue);
    const auto full = textFor (index, value);
    ASSERT_EQ (full, "\u00b110cents");

    // The full text takes 9 bytes in UTF-8, two for the sign and seven for the rest. Capacity 1
    // holds just the terminator, 2 would split the sign, 3 fits it exactly, 9 loses the last
    // letter and 10 holds everything.
    for (const uint32_t capacity : {1u, 2u, 3u, 4u, 9u, 10u})
    {
        const auto text = textFor (index, value, capacity);
        EXPECT_LT (text.size(), capacity);
        EXPECT_EQ (full.compare (0, text.size(), text), 0) << capacity;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.c_str(), static_cast<int> (text.size()))) << capacity;
    }

    // After the terminator one byte is left, but the sign needs two, so it is dropped whole.
    EXPECT_EQ (textFor (index, value, 2), "");
    EXPECT_EQ (textFor (index, value, 3), "\u00b1");
}

TEST_F (ClapParams, FlushWhileInactiveAppliesOnlyValidChanges)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto before = plugin.value (paramId (ParameterIndex::vibeDepth));

    clap_event_param_value otherSpace{};
    // Complete and correctly typed, but in event space 7 instead of the core space, so its type
    // number must not be read as a parameter change.
    otherSpace.header = {sizeof (otherSpace), 0, 7, CLAP_EVENT_PARAM_VALUE, 0};
    otherSpace.param_id = paramId (ParameterIndex::slapbackDelay);
    otherSpace.value = 0.9;

    clap_event_param_value truncated = otherSpace;
    truncated.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    // Now in the core space, but the stated size ends 4 bytes after the header. That covers the
    // parameter id and stops short of the value.
    truncated.header.size = sizeof (clap_event_header) + 4;

    clapTest::EventList events;
    events.paramValue (0, paramId (ParameterIndex::contourLow), 0.125)
        .paramValue (0, paramId (ParameterIndex::masterBypass), 1.0)
        .paramValue (0, 0xdeadbeef, 0.5)
        .paramValue (0, paramId (ParameterIndex::vibeDepth), nan)
        .paramValue (0, paramId (ParameterIndex::vibeSpread), 2.0)
        .paramValue (0, paramId (ParameterIndex::ensembleDepth), -3.0)
        .raw (otherSpace.header)
        .raw (truncated.header);

    clapTest::EventSink sink;
    params.flush (plugin.get(), events.get(), sink.get());

    EXPECT_EQ (plugin.value (paramId (ParameterIndex::contourLow)), 0.125);
    EXPECT_EQ (plugin.value (paramId (ParameterIndex::masterBypass)), 1.0);
    // NaN cannot be limited to a range, so that event is dropped and the old value stays. The 2.0
    // and -3.0 are limited to 1.0 and 0.0.
    EXPECT_EQ (plugin.value (paramId (ParameterIndex::vibeDepth)), before);
    EXPECT_EQ (plugin.value (paramId (ParameterIndex::vibeSpread)), 1.0);
    EXPECT_EQ (plugin.value (paramId (ParameterIndex::ensembleDepth)), 0.0);
    EXPECT_EQ (plugin.value (paramId (ParameterIndex::slapbackDelay)),
               static_cast<double> (parameterTable[ParameterIndex::slapbackDelay].initialValue));

    // Host changes are not echoed back to the host.
    EXPECT_TRUE (sink.events.empty());
}

TEST_F (ClapParams, FlushWhileActiveRunsOnTheAudioThreadOnly)
{
    plugin.start (48000.0, 256);

    clapTest::EventList fromMain;
    fromMain.paramValue (0, paramId (ParameterIndex::stereoMonoBass), 0.8);
    // The instance is active, so a flush from the main thread must be ignored. The value is
    // compared with its initial one further down.
    params.flush (plugin.get(), fromMain.get(), nullptr);

    clapTest::EventList fromAudio;
    fromAudio.paramValue (0, paramId (ParameterIndex::ambienceDamping), 0.2);
    host.onAudioThread ([&]
                        { params.flush (plugin.get(), fromAudio.get(), nullptr); });

    EXPECT_EQ (plugin.value (paramId (ParameterIndex::stereoMonoBass)),
               static_cast<double> (parameterTable[ParameterIndex::stereoMonoBass].initialValue));
    // 0.2 has no exact float form. The value is held as a float, so the expected number is 0.2f
    // widened to double and not the double 0.2.
    EXPECT_EQ (plugin.value (paramId (ParameterIndex::ambienceDamping)), static_cast<double> (0.2f));
}
} // namespace
