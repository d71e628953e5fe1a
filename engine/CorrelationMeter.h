#pragma once

#include <atomic>

// The stereo correlation of the last few tens of milliseconds: one-pole
// means of L², R² and L·R with a 30 ms time constant. Written on the audio
// thread; `correlation` is the one value the editor reads, stored once per
// sample.
struct CorrelationMeter
{
    double sampleRate = 44100.0;
    double meanLeft = 0.0;
    double meanRight = 0.0;
    double meanCross = 0.0;
    double coefficient = 0.01;
    std::atomic<float> correlation { 0.0f };

    void prepare (double newSampleRate) noexcept;

    // The meter shows 0 (a mono output has no correlation to show).
    void clear() noexcept;

    void process (const float* left, const float* right, int numSamples) noexcept;
};
