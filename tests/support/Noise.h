#pragma once

#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

namespace testsupport
{
// Seeded white noise from -1 to 1; prints its seed so a failure can be replayed.
class Noise
{
public:
    explicit Noise (uint32_t seed)
        : engine (seed)
    {
        std::cout << "[ noise    ] seed " << seed << '\n';
    }

    double next() { return distribution (engine); }

private:
    std::mt19937 engine;
    std::uniform_real_distribution<double> distribution{-1.0, 1.0};
};

// Uniform noise from -amplitude to amplitude into numChannels x numSamples of
// `buffer` (anything with setSample (channel, index, value)), channel by
// channel; channels from noisyChannels on get `rest` instead.
template <typename Buffer>
void fillWithNoise (Buffer& buffer, int numChannels, int numSamples, std::mt19937& random, float amplitude,
                    int noisyChannels = -1, float rest = 0.0f)
{
    std::uniform_real_distribution<float> sample (-amplitude, amplitude);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, noisyChannels < 0 || c < noisyChannels ? sample (random) : rest);
}

// The same as one vector per channel, the way the CLAP tests pass audio.
inline std::vector<std::vector<float>> noiseChannels (int numChannels, size_t numFrames, std::mt19937& random, float amplitude = 1.0f)
{
    std::uniform_real_distribution<float> sample (-amplitude, amplitude);
    std::vector<std::vector<float>> result (static_cast<size_t> (numChannels), std::vector<float> (numFrames));

    for (auto& channel : result)
        for (auto& s : channel)
            s = sample (random);

    return result;
}
} // namespace testsupport
