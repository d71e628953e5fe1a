/*
 * Feeds seeded noise through a loaded CLAP instance and checks the samples, parameter values and
 * lifecycle calls that come back. The parameterised fixture picks a port layout, flushes the mix
 * to zero and starts processing, in that order, so its tests can compare output with input sample
 * for sample. The remaining tests build their own host and instance, among them one with shared
 * buffers, one at the initial settings and one with two threads. The host is declared before the
 * instance, so it outlives the plug-in that calls it during shutdown.
 */
#include "ClapTestHost.h"

#include "core/ParameterTable.h"

#include "tests/support/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace clapabi;
using clapTest::paramId;
using Channels = std::vector<std::vector<float>>;

constexpr unsigned seed = 0x5eed0c1a;
constexpr double sampleRate = 48000.0;
constexpr uint32_t maxFrames = 512;

Channels noise (int channels, size_t frames, std::mt19937& random)
{
    return testsupport::noiseChannels (channels, frames, random);
}

// Ties a port configuration id to the channel counts with which its tests size their input and
// output.
struct LayoutRow
{
    const char* name;
    clap_id config;
    int inputs;
    int outputs;
};

std::ostream& operator<< (std::ostream& stream, const LayoutRow& row)
{
    return stream << row.name;
}

// An instance in the row's layout with "Master Mix" at 0, processing.
class ClapProcess : public testing::TestWithParam<LayoutRow>
{
protected:
    void SetUp() override
    {
        std::cout << "seed " << seed << '\n';

        const auto& configs = plugin.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG);
        // CLAP allows a configuration to be selected only while the plug-in is inactive, so this
        // comes before start().
        ASSERT_TRUE (configs.select (plugin.get(), GetParam().config));

        clapTest::EventList mixOff;
        mixOff.paramValue (0, paramId (ParameterIndex::masterMix), 0.0);
        // An inactive plug-in takes parameter events through flush on the main thread, so the mix
        // is already at zero when the first block runs.
        plugin.params().flush (plugin.get(), mixOff.get(), nullptr);
        ASSERT_EQ (plugin.value (paramId (ParameterIndex::masterMix)), 0.0);

        plugin.start (sampleRate, maxFrames);

        // Half a second for any smoothing of the mix to settle.
        Channels out (static_cast<size_t> (GetParam().outputs));

        // 47 blocks of 512 frames make 24064 frames, about 0.501 s at 48000 Hz. A fatal failure
        // here makes GoogleTest skip the test body.
        for (int block = 0; block < 47; ++block)
            ASSERT_EQ (plugin.process (noise (GetParam().inputs, maxFrames, random), out, {}), CLAP_PROCESS_CONTINUE);
    }

    // The dry signal reaches the output; a mono input feeds both channels of
    // a stereo output.
    void expectDry (const Channels& in, const Channels& out, const std::string& where) const
    {
        ASSERT_EQ (out.size(), static_cast<size_t> (GetParam().outputs));

        // Equality is exact, without tolerance. With one input and two outputs, c = 1 gives min
        // (1, 0) = 0, so both outputs are compared with input 0. The input must hold at least one
        // channel, since size() - 1 would wrap around at zero.
        for (size_t c = 0; c < out.size(); ++c)
            EXPECT_EQ (out[c], in[std::min (c, in.size() - 1)]) << where << ", channel " << c;
    }

    clapTest::TestHost host;
    clapTest::Instance plugin{host};
    std::mt19937 random{seed};
};

TEST_P (ClapProcess, MixZeroGivesTheDryInputWhileWetParametersMove)
{
    // Wet-path parameters change at the block's start, inside it and at its
    // last sample; none may reach the dry signal.
    const int wetParams[]{ParameterIndex::contourLow, ParameterIndex::vibeDepth, ParameterIndex::slapbackLevel,
                          ParameterIndex::ambienceSize, ParameterIndex::masterGain};
    std::uniform_real_distribution<double> value (0.0, 1.0);
    // -1 lies outside the 0 to 1 range drawn below, so an entry that was never written cannot pass
    // for a real value.
    std::vector<double> last (ParameterIndex::count, -1.0);

    for (const uint32_t frames : {1u, 2u, 37u, maxFrames, 300u, 129u})
    {
        clapTest::EventList events;

        // The offsets never decrease, as CLAP wants events sorted by time: 37 frames give 0, 18
        // and 36, while 1 frame gives 0 three times, where the last value sent has to win.
        for (const auto time : {0u, frames / 2, frames - 1})
        {
            for (const auto index : wetParams)
            {
                const auto v = value (random);
                events.paramValue (time, paramId (index), v);
                last[static_cast<size_t> (index)] = v;
            }
        }

        const auto in = noise (GetParam().inputs, frames, random);
        Channels out (static_cast<size_t> (GetParam().outputs));
        ASSERT_EQ (plugin.process (in, out, events), CLAP_PROCESS_CONTINUE);
        expectDry (in, out, std::to_string (frames) + "-sample block");
    }

    // Later blocks overwrite earlier entries, so each expected value is the one sent at frame 128
    // of the final 129-frame block. The cast to float and back allows for values held as floats:
    // 0.1 comes back as about 0.100000001.
    for (const auto index : wetParams)
        EXPECT_EQ (plugin.value (paramId (index)), static_cast<double> (static_cast<float> (last[static_cast<size_t> (index)])))
            << parameterTable[static_cast<size_t> (index)].name;
}

TEST_P (ClapProcess, BlocksLongerThanAnnouncedArePassedInPieces)
{
    // 3 * 512 + 77 = 1613 frames, while start() announced at most 512; the remainder of 77 keeps
    // the length from being a multiple of the maximum.
    const auto in = noise (GetParam().inputs, 3 * maxFrames + 77, random);
    Channels out (static_cast<size_t> (GetParam().outputs));
    ASSERT_EQ (plugin.process (in, out, {}), CLAP_PROCESS_CONTINUE);
    expectDry (in, out, "long block");
}

TEST_P (ClapProcess, EmptyBlockStillAppliesEvents)
{
    clapTest::EventList events;
    events.paramValue (0, paramId (ParameterIndex::vibeRate), 0.75);

    // Channels exist but hold no samples, so Instance::process passes a frame count of 0 with the
    // layout's full channel count.
    Channels in (static_cast<size_t> (GetParam().inputs));
    Channels out (static_cast<size_t> (GetParam().outputs));
    ASSERT_EQ (plugin.process (in, out, events), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (plugin.value (paramId (ParameterIndex::vibeRate)), 0.75);
}

INSTANTIATE_TEST_SUITE_P (Layouts, ClapProcess,
                          testing::Values (LayoutRow{"StereoToStereo", 0, 2, 2},
                                           LayoutRow{"MonoToMono", 1, 1, 1},
                                           LayoutRow{"MonoToStereo", 2, 1, 2}),
                          [] (const auto& row)
                          { return std::string (row.param.name); });

TEST (ClapProcessInPlace, SharedHostBuffersGiveTheDryInput)
{
    clapTest::TestHost host;
    clapTest::Instance plugin (host);

    clapTest::EventList mixOff;
    mixOff.paramValue (0, paramId (ParameterIndex::masterMix), 0.0);
    plugin.params().flush (plugin.get(), mixOff.get(), nullptr);
    plugin.start (sampleRate, maxFrames);

    std::mt19937 random{seed};
    Channels warmUp (2);

    for (int block = 0; block < 47; ++block)
        plugin.process (noise (2, maxFrames, random), warmUp, {});

    const auto original = noise (2, maxFrames, random);
    auto shared = original;
    float* channels[]{shared[0].data(), shared[1].data()};

    // Instance::process gives input and output separate memory, so this call is built by hand with
    // one buffer serving as both.
    clap_audio_buffer buffer{};
    buffer.data32 = channels;
    buffer.channel_count = 2;

    clapTest::EventList events;
    events.paramValue (100, paramId (ParameterIndex::contourHigh), 0.9);

    clap_process data{};
    data.steady_time = -1;
    data.frames_count = maxFrames;
    data.audio_inputs = &buffer;
    data.audio_outputs = &buffer;
    data.audio_inputs_count = 1;
    data.audio_outputs_count = 1;
    data.in_events = events.get();

    clap_process_status status = CLAP_PROCESS_ERROR;
    host.onAudioThread ([&]
                        { status = plugin->process (plugin.get(), &data); });

    ASSERT_EQ (status, CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (shared, original);
}

TEST (ClapProcessWet, InitialSettingsProcessTheSignal)
{
    clapTest::TestHost host;
    clapTest::Instance plugin (host);
    plugin.start (sampleRate, maxFrames);

    std::mt19937 random{seed};
    Channels in;
    Channels out (2);

    for (int block = 0; block < 47; ++block)
    {
        in = noise (2, maxFrames, random);
        ASSERT_EQ (plugin.process (in, out, {}), CLAP_PROCESS_CONTINUE);
    }

    for (size_t c = 0; c < 2; ++c)
    {
        // Being different is not enough: NaN and silence differ from the noise too, so the next
        // two checks ask for finite samples and at least one above 0.001 in magnitude.
        EXPECT_NE (out[c], in[c]) << "channel " << c;
        EXPECT_TRUE (std::all_of (out[c].begin(), out[c].end(), [] (float s)
                                  { return std::isfinite (s); }));
        EXPECT_TRUE (std::any_of (out[c].begin(), out[c].end(), [] (float s)
                                  { return std::abs (s) > 1.0e-3f; }));
    }
}

TEST (ClapLifecycle, ReactivatesAtAnotherRateAndBlockSize)
{
    clapTest::TestHost host;
    clapTest::Instance plugin (host);
    std::mt19937 random{seed};
    Channels out (2);

    for (const auto& [rate, frames] : {std::pair{44100.0, 64u}, std::pair{96000.0, 2048u}, std::pair{22050.0, 1u}})
    {
        plugin.start (rate, frames);
        EXPECT_EQ (plugin.process (noise (2, frames, random), out, {}), CLAP_PROCESS_CONTINUE) << rate;

        // Reset and stop_processing belong to the audio thread; deactivate belongs to the main
        // thread and must come after them.
        host.onAudioThread ([&]
                            {
            plugin->reset (plugin.get());
            plugin->stop_processing (plugin.get()); });
        plugin->deactivate (plugin.get());
    }
}

// A host closing a playing instance: the process thread keeps processing
// while the main thread services the plug-in (timers, values, a state save)
// and then asks for the end. The process thread stops processing as its last
// call; only after it has ended does the main thread deactivate and destroy,
// as the thread rules require.
TEST (ClapLifecycle, DestroyWhileProcessingIsSafe)
{
    clapTest::TestHost host;
    clapTest::Instance plugin (host);
    plugin.start (sampleRate, maxFrames);

    std::atomic<int> blocks{0};
    std::atomic<bool> stopRequested{false};
    std::atomic<int> failures{0};

    std::thread processThread ([&]
                               {
        std::mt19937 random{seed};
        Channels out (2);

        while (!stopRequested.load())
        {
            // Each block runs on a fresh thread that Instance::process joins, so calls stay in
            // sequence though the audio thread's id changes.
            if (plugin.process (noise (2, maxFrames, random), out, {}) != CLAP_PROCESS_CONTINUE)
                ++failures;

            for (const auto& channel : out)
                if (!std::all_of (channel.begin(), channel.end(), [] (float s)
                                  { return std::isfinite (s); }))
                    ++failures;

            ++blocks;
        }

        host.onAudioThread ([&]
                            { plugin->stop_processing (plugin.get()); }); });

    // Main-thread work overlapping the processing, until enough blocks ran.
    int mainRounds = 0;
    // Both minimums must be met: 40 blocks with only 5 rounds goes on. The checks inside are
    // non-fatal because leaving the test early would destroy a joinable std::thread, which
    // terminates the program.
    while (blocks.load() < 32 || mainRounds < 8)
    {
        plugin.serviceEvents (0);
        EXPECT_GE (plugin.value (paramId (0)), 0.0);
        EXPECT_FALSE (plugin.save().empty());
        ++mainRounds;
    }

    stopRequested = true;
    processThread.join();

    plugin->deactivate (plugin.get());
    // Destroying here lets the null check below see the result; the destructor later finds the
    // null pointer and does nothing.
    plugin.destroyNow();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_GE (blocks.load(), 32);
    EXPECT_EQ (plugin.get(), nullptr);
}

TEST (ClapLifecycle, LatencyAndTailAreZero)
{
    clapTest::TestHost host;
    clapTest::Instance plugin (host);
    plugin.start (sampleRate, maxFrames);

    const auto& latency = plugin.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    const auto& tail = plugin.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    EXPECT_EQ (latency.get (plugin.get()), 0u);
    EXPECT_EQ (tail.get (plugin.get()), 0u);
}

TEST (ClapLifecycle, RunsJuceMessagesFromOneHostTimer)
{
    clapTest::TestHost host;
    clap_id timer = CLAP_INVALID_ID;
    {
        // The inner scope ends the instance while the host lives on, so the host's timer records
        // can be inspected afterwards.
        clapTest::Instance plugin (host);
        ASSERT_EQ (host.timers.size(), 1u);
        timer = host.timers.begin()->first;
        EXPECT_GT (host.timers.begin()->second, 0u);
        // 33 ms is about 30.3 Hz, while 34 ms would fall to 29.4 Hz.
        EXPECT_LE (host.timers.begin()->second, 33u) << "JUCE's timers need at least 30 Hz";

        const auto& timerSupport = plugin.extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT);
        timerSupport.on_timer (plugin.get(), timer);
        timerSupport.on_timer (plugin.get(), timer + 1);
        plugin->on_main_thread (plugin.get());
    }

    EXPECT_TRUE (host.timers.empty());
    EXPECT_EQ (host.unregisteredTimers, std::vector<clap_id>{timer});
}

TEST (ClapLifecycle, WorksWithoutHostTimers)
{
    clapTest::TestHost host ({true, false});
    clapTest::Instance plugin (host);
    plugin.start (sampleRate, maxFrames);

    std::mt19937 random{seed};
    Channels out (2);
    EXPECT_EQ (plugin.process (noise (2, maxFrames, random), out, {}), CLAP_PROCESS_CONTINUE);
    // getExtension answers null for the timer extension when its option is off, so no unregister
    // call may be seen.
    EXPECT_TRUE (host.unregisteredTimers.empty());
}
} // namespace
