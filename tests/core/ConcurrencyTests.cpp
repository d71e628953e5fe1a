#include "core/HalcyraProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// One thread automates every parameter, the bypass and the module order
// while another processes; run under ThreadSanitizer this proves the
// hand-over race-free, and everywhere it must leave the output finite.
TEST (Concurrency, AutomationWhileProcessing)
{
    HalcyraProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };

    std::thread automation ([&processor, &done]
    {
        std::array<int, 6> order { 0, 1, 2, 3, 4, 5 };

        for (int round = 0; round < 400; ++round)
        {
            for (auto* parameter : processor.parameters)
                parameter->setValue ((float) ((round * 7 + parameter->getParameterIndex()) % 11) / 10.0f);

            std::rotate (order.begin(), order.begin() + 1, order.end());
            processor.setModuleOrder (order);
        }

        done = true;
    });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int blocks = 0;

    while (! done.load() || blocks < 50)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, (float) std::sin (0.01 * (i + c)));

        processor.processBlock (buffer, midi);
        ++blocks;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }

    automation.join();
}

// A host may set a parameter on its own thread while prepareToPlay runs on
// another. Prepare must never store back a value it read a moment before:
// the host's thread only ever writes, then reads back, its own values, so a
// read that differs is a lost update. Passing never depends on timing; a
// prepare that writes stale values is caught within a few hundred rounds.
TEST (Concurrency, AHostValueSetDuringPrepareIsKept)
{
    HalcyraProcessor processor;
    auto* parameter = processor.getParameters()[1];

    std::atomic<bool> done{false};
    std::atomic<int> lostUpdates{0};
    std::atomic<float> lostValue{0.0f};

    std::thread host ([&]
                      {
        for (int i = 0; ! done.load (std::memory_order_relaxed); ++i)
        {
            const auto v = (float) (i % 1000 + 1) / 1001.0f;
            parameter->setValue (v);

            if (parameter->getValue() != v)
            {
                lostValue = v;
                ++lostUpdates;
            }
        } });

    for (int round = 0; round < 20000 && lostUpdates.load() == 0; ++round)
        processor.prepareToPlay (44100.0, 64);

    done = true;
    host.join();

    EXPECT_EQ (lostUpdates.load(), 0) << "the host's value " << lostValue.load() << " was overwritten";
}
} // namespace
