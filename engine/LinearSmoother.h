#pragma once

#include <cstdint>

// A single-precision glide of fixed length (10 ms) for values that act on
// the host's float audio: master gain, master mix, the room's loop gain.
// Unlike LinearRamp, a sample uses the value after the advance, and a glide
// ends exactly on its target after `steps` samples. Audio thread only.
struct LinearSmoother
{
    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int32_t countdown = -1; // samples left in the glide; -1 or 0 when idle
    int32_t steps = 441;    // glide length: floor(0.01 * sampleRate)

    // Stands the smoother on its present target for a new rate.
    void reset (double newSampleRate) noexcept;

    // A new target restarts the glide from the present value; below 100 Hz
    // (no whole sample in 10 ms) the value is taken at once.
    void setTargetValue (float value) noexcept;

    // Whether the glide is over: every next value is then `target`.
    bool isSteady() const noexcept { return countdown < 1; }

    float getNextValue() noexcept
    {
        if (countdown >= 1)
        {
            --countdown;

            if (countdown <= 0)
                current = target;
            else
                current += step;

            return current;
        }

        return target;
    }
};
