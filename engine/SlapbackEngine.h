#pragma once

#include "engine/FractionalDelay.h"
#include "engine/LinearRamp.h"

#include <cstdint>

// A short echo of 30 to 300 ms added to the dry signal, in three stereo
// modes. reset() clears both lines and snaps the level; the chain calls it
// when the module is switched off. Setters and processing run on the audio
// thread; in place allowed (out == in).
class SlapbackEngine
{
public:
    enum class SpreadMode : int32_t
    {
        mono = 0,   // both lines summed at half amplitude into both channels
        stereo = 1, // both channels echo after the same time
        wide = 2    // the right echo arrives 5 ms before the left one
    };

    // The longest echo the lines hold; every delay is bounded to it.
    static constexpr double maxDelayMs = 300.0;

    // The level starts at 0 and both delay ramps at 0 samples.
    explicit SlapbackEngine (double sampleRate);

    // Echo level as a linear gain, over 100 ms; bounded to 0..1 (a NaN gives 0).
    void setLevel (double gain) noexcept;

    // Left echo time in ms, gliding over 100 ms; bounded to 0..300 (a NaN gives 0).
    void setDelayTime (double ms) noexcept;

    // 0 mono, 1 stereo, 2 wide; other values are bounded to 0..2.
    void setSpreadMode (int mode) noexcept;

    void reset() noexcept;

    void processSample (const double in[2], double out[2]) noexcept
    {
        const double x0 = in[0];
        const double x1 = in[1];

        const double lv = level.next();
        double dL = delayLeft.processSample (x0);
        const double dR = delayRight.processSample (x1);

        if (spreadMode == SpreadMode::mono)
        {
            dL = dL * 0.5;
            dL = dL + dR * 0.5;
            out[0] = x0 + dL * lv;
            out[1] = x1 + dL * lv;
            return;
        }

        out[0] = x0 + dL * lv;
        out[1] = x1 + dR * lv;
    }

    void processChunk (const double in[2][16], double out[2][16]) noexcept;

private:
    LinearRamp level;
    FractionalDelay delayLeft;
    FractionalDelay delayRight;
    SpreadMode spreadMode = SpreadMode::stereo;
    double delayMs = 30.0; // the left echo time, 0..maxDelayMs
    double rampMs = 100.0; // glide time of delay changes
    double sampleRate;

    void updateDelayTimes() noexcept;
};
