#pragma once

#include <cstdint>

// One leg of the master bypass crossfade. The gain moves by `step` per
// sample; a fade-out stops at `floor`, a fade-in passes 1 and then leaves the
// signal alone. Runs on the audio thread only.
struct FadeRamp
{
    float step = 1.0f / 441.0f;
    float gain = 1.0f;
    float floor = 0.0f;
    int32_t fadeOut = 0;

    static FadeRamp fadeInRamp() noexcept { return { 1.0f / 441.0f, 1.0f, 0.0f, 0 }; }
    static FadeRamp fadeOutRamp() noexcept { return { 1.0f / 441.0f, 0.0f, 0.0f, 1 }; }

    void restart() noexcept { gain = fadeOut != 0 ? 1.0f : floor; }

    bool isRunning() const noexcept { return fadeOut != 0 ? gain > floor : gain < 1.0f; }

    // Scales every channel by the moving gain.
    void applyTo (float* const* channels, int numChannels, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (fadeOut != 0)
            {
                for (int c = 0; c < numChannels; ++c)
                {
                    if (floor > gain)
                        gain = floor;

                    channels[c][i] *= gain;
                }

                gain -= step;
            }
            else
            {
                for (int c = 0; c < numChannels; ++c)
                    if (gain < 1.0f)
                        channels[c][i] *= gain;

                gain += step;
            }
        }
    }
};
