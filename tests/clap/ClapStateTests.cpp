/*
 * Checks saving and loading the plug-in's state through CLAP streams, with a processor built
 * directly in the test binary as the reference. The fixture sends one set of seeded values both
 * ways, as parameter events to the instance and as setValue calls to the reference, then keeps the
 * reference's chunk for byte comparison. The tests build on that: round trips into a second
 * instance, the events and rescans a load causes, and streams that fail, stop short or hold
 * unreadable bytes.
 */
#include "ClapTestHost.h"

#include "core/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace clapabi;
using clapTest::paramId;

constexpr unsigned seed = 0x57a7e;

// An instance whose 25 parameters were set by the host to seeded values, and
// the chunk the processor itself makes for the same values.
class ClapState : public testing::Test
{
protected:
    void SetUp() override
    {
        std::cout << "seed " << seed << '\n';

        std::mt19937 random{seed};
        std::uniform_real_distribution<double> value (0.0, 1.0);
        std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
        clapTest::EventList events;

        for (int i = 0; i < ParameterIndex::count; ++i)
        {
            const auto v = value (random);
            events.paramValue (0, paramId (i), v);
            reference->getParameters()[i]->setValue (static_cast<float> (v));
        }

        plugin.params().flush (plugin.get(), events.get(), nullptr);

        juce::MemoryBlock chunk;
        reference->getStateInformation (chunk);
        const auto* bytes = static_cast<const char*> (chunk.getData());
        processorChunk.assign (bytes, bytes + chunk.getSize());
    }

    clapTest::TestHost host;
    clapTest::Instance plugin{host};
    std::vector<char> processorChunk;
};

TEST_F (ClapState, SavesExactlyTheProcessorsChunk)
{
    EXPECT_EQ (plugin.save(), processorChunk);

    // However the host's stream takes the bytes.
    clapTest::MemoryOut smallWrites (3);
    // The stream accepts at most 3 bytes per call, so 10 bytes would take calls of 3, 3, 3 and 1;
    // a save that ignored the returned count would lose bytes.
    ASSERT_TRUE (plugin.state().save (plugin.get(), smallWrites.get()));
    EXPECT_EQ (smallWrites.bytes, processorChunk);
}

TEST_F (ClapState, LoadingRestoresTheSameState)
{
    const auto saved = plugin.save();

    clapTest::TestHost otherHost;
    clapTest::Instance other (otherHost);
    // Two bytes per read, so the load has to keep reading until the stream answers 0.
    clapTest::MemoryIn in (saved, 2);
    ASSERT_TRUE (other.state().load (other.get(), in.get()));

    EXPECT_EQ (other.save(), saved);
    ASSERT_FALSE (otherHost.rescans.empty());
    // Without this flag a host would not know that it must read the values again.
    EXPECT_NE (otherHost.rescans.back() & CLAP_PARAM_RESCAN_VALUES, 0u);

    // A chunk carries the parameter values once the processor writes them.
    if (!saved.empty())
    {
        for (int i = 0; i < ParameterIndex::count; ++i)
            EXPECT_EQ (other.value (paramId (i)), plugin.value (paramId (i))) << i;
    }
}

// A host's own state load is no user edit: the next process call may tell
// the host the values, but never inside gestures it would record.
TEST_F (ClapState, LoadingSendsTheHostNoGestures)
{
    const auto saved = plugin.save();

    clapTest::TestHost otherHost;
    clapTest::Instance other (otherHost);
    other.start (48000.0, 64);
    clapTest::MemoryIn in (saved);
    ASSERT_TRUE (other.state().load (other.get(), in.get()));

    std::vector<std::vector<float>> inputs (2, std::vector<float> (64, 0.0f));
    std::vector<std::vector<float>> outputs (2);
    clapTest::EventList none;
    clapTest::EventSink sink;
    ASSERT_EQ (other.process (inputs, outputs, none, &sink), CLAP_PROCESS_CONTINUE);

    int gestures = 0;
    int values = 0;

    for (const auto& bytes : sink.events)
    {
        // Each stored event is a byte copy that begins with its header. Type numbers have meaning
        // only within their space, so events from other spaces are passed over before the type is
        // read.
        const auto& header = *reinterpret_cast<const clap_event_header*> (bytes.data());

        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        gestures += header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header.type == CLAP_EVENT_PARAM_GESTURE_END ? 1 : 0;
        values += header.type == CLAP_EVENT_PARAM_VALUE ? 1 : 0;
    }

    EXPECT_EQ (gestures, 0);
    // The load must be reported in full, one value event per parameter, in the first process call
    // after it.
    EXPECT_EQ (values, ParameterIndex::count);
}

TEST_F (ClapState, FailingStreamsAreReported)
{
    // A write error is only met when there is something to write.
    clapTest::MemoryOut failing (-1);
    // With a non-empty chunk the expected answer is false; with an empty one nothing is written,
    // so the save succeeds.
    EXPECT_EQ (plugin.state().save (plugin.get(), failing.get()), processorChunk.empty());

    struct Row
    {
        const char* what;
        int64_t answer;
    };

    for (const auto& row : {Row{"read error", -1}, Row{"more bytes than asked for", int64_t{1} << 40}})
    {
        clapTest::MemoryIn in ({}, 0);
        // The forced answer is returned without touching the buffer, so 1 << 40 claims
        // 1099511627776 bytes that were never delivered; a load that believed it would read past
        // its buffer.
        in.forceAnswer = true;
        in.forcedAnswer = row.answer;
        EXPECT_FALSE (plugin.state().load (plugin.get(), in.get())) << row.what;
    }
}

TEST_F (ClapState, UnreadableBytesChangeNothing)
{
    // The rows below cut at 8 and 9 bytes and 3 from the end, so a very short chunk would make
    // those ranges invalid.
    ASSERT_GT (processorChunk.size(), 16u);
    std::vector<double> before;

    for (int i = 0; i < ParameterIndex::count; ++i)
        before.push_back (plugin.value (paramId (i)));

    std::mt19937 random{seed};
    std::vector<char> garbage (3000);

    for (auto& b : garbage)
        b = static_cast<char> (random());

    const struct
    {
        const char* what;
        std::vector<char> bytes;
    } rows[] = {
        {"empty stream", {}},
        {"the magic alone", {'V', 'C', '2', '!'}},
        {"random bytes", garbage},
        {"the header alone", {processorChunk.begin(), processorChunk.begin() + 8}},
        {"the header and one byte", {processorChunk.begin(), processorChunk.begin() + 9}},
        {"half a chunk", {processorChunk.begin(), processorChunk.begin() + static_cast<std::ptrdiff_t> (processorChunk.size() / 2)}},
        {"a chunk without its last tag end", {processorChunk.begin(), processorChunk.end() - 3}},
    };

    for (const auto& row : rows)
    {
        // Counted anew for each row, because the list may already hold entries from before.
        const auto rescans = host.rescans.size();
        clapTest::MemoryIn in (row.bytes);
        EXPECT_FALSE (plugin.state().load (plugin.get(), in.get())) << row.what;
        EXPECT_EQ (host.rescans.size(), rescans) << row.what;

        for (int i = 0; i < ParameterIndex::count; ++i)
            EXPECT_EQ (plugin.value (paramId (i)), before[static_cast<size_t> (i)]) << i << " after " << row.what;
    }

    // The whole chunk is a state again.
    clapTest::MemoryIn whole (processorChunk);
    EXPECT_TRUE (plugin.state().load (plugin.get(), whole.get()));
}
} // namespace
