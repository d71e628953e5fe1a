#include "ClapTestHost.h"

#include "core/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <random>
#include <vector>

// The C allocator of this test binary counts the allocations and frees of
// the thread marked as the audio thread; the plug-in's own allocations (its operator new
// included) go through it too. Sanitizers bring their own allocator, so under
// them the count is not taken.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALCYRA_COUNTS_ALLOCATIONS 0
#else
#define HALCYRA_COUNTS_ALLOCATIONS 1
#endif

namespace
{
thread_local bool countAllocations = false;
std::atomic<int> allocatorCalls{0};

// While set, every allocation of at least this many bytes fails, as when
// memory has run out.
std::atomic<size_t> failingSize{0};

[[maybe_unused]] bool refuses (size_t size) noexcept
{
    const auto failing = failingSize.load();
    return failing != 0 && size >= failing;
}

[[maybe_unused]] void noteAllocation() noexcept
{
    if (countAllocations)
        allocatorCalls.fetch_add (1);
}
} // namespace

#if HALCYRA_COUNTS_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        return refuses (size) ? nullptr : __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation();
        return refuses (count * size) ? nullptr : __libc_calloc (count, size);
    }

    void* realloc (void* block, size_t size) noexcept
    {
        noteAllocation();
        return refuses (size) ? nullptr : __libc_realloc (block, size);
    }

    void free (void* block) noexcept
    {
        // free (nullptr) does nothing (a JUCE buffer that refers to others' data
        // makes that call when it goes).
        if (block != nullptr)
            noteAllocation();

        __libc_free (block);
    }
}
#endif

namespace
{
using namespace clapabi;
using clapTest::paramId;

TEST (ClapAudioThread, ProcessAndFlushAllocateNothing)
{
#if !HALCYRA_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#endif

    clapTest::TestHost host;
    clapTest::Instance plugin (host);
    constexpr uint32_t maxFrames = 256;
    plugin.start (48000.0, maxFrames);

    // Longer than announced, so the block is also processed in pieces.
    constexpr uint32_t frames = 2 * maxFrames + 19;
    std::mt19937 random{4242};
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    std::vector<std::vector<float>> channels (2, std::vector<float> (frames));
    std::vector<std::vector<float>> outChannels (2, std::vector<float> (frames));
    float* in[]{channels[0].data(), channels[1].data()};
    float* out[]{outChannels[0].data(), outChannels[1].data()};

    clap_audio_buffer inBuffer{};
    inBuffer.data32 = in;
    inBuffer.channel_count = 2;
    clap_audio_buffer outBuffer{};
    outBuffer.data32 = out;
    outBuffer.channel_count = 2;

    clapTest::EventList events;

    for (int i = 0; i < ParameterIndex::count; ++i)
        events.paramValue (static_cast<uint32_t> (i) * 20, paramId (i), 0.5);

    clapTest::EventSink sink;

    clap_process data{};
    data.steady_time = -1;
    data.frames_count = frames;
    data.audio_inputs = &inBuffer;
    data.audio_outputs = &outBuffer;
    data.audio_inputs_count = 1;
    data.audio_outputs_count = 1;
    data.in_events = events.get();
    data.out_events = sink.get();

    int failedCalls = 0;

    host.onAudioThread ([&]
                        {
        for (int block = 0; block < 200; ++block)
        {
            for (auto& channel : channels)
                for (auto& s : channel)
                    s = sample (random);

            countAllocations = true;
            failedCalls += plugin->process (plugin.get(), &data) == CLAP_PROCESS_CONTINUE ? 0 : 1;
            plugin.params().flush (plugin.get(), events.get(), sink.get());
            countAllocations = false;
        } });

    EXPECT_EQ (failedCalls, 0);
    EXPECT_EQ (allocatorCalls.load(), 0);
}
// An activation whose engines cannot be built fails, every time it is tried,
// and the next one with memory to spare succeeds.
TEST (ClapActivation, FailsEveryTimeTheEnginesCannotBeBuilt)
{
#if !HALCYRA_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocation failures are not simulated under a sanitizer";
#endif

    clapTest::TestHost host;
    clapTest::Instance plugin (host);

    // Each engine's delay lines take more than this at 96 kHz; nothing else
    // that an activation allocates does.
    constexpr size_t failingBufferBytes = 64 * 1024;

    failingSize = failingBufferBytes;
    const bool first = plugin->activate (plugin.get(), 96000.0, 1, 512);
    const bool second = plugin->activate (plugin.get(), 96000.0, 1, 512);
    failingSize = 0;

    EXPECT_FALSE (first);
    EXPECT_FALSE (second);
    EXPECT_TRUE (plugin->activate (plugin.get(), 96000.0, 1, 512));
    plugin->deactivate (plugin.get());
}
} // namespace
