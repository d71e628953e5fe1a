#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

// Building blocks the engine tests write their reference renders from. They
// restate the formulas and share no code with engine/, so a fault in an
// engine class cannot hide in its own reference.
namespace refmodel
{
// A linear glide, written from its definition rather than from the engine's
// class: a new target over t ms moves by (target - from) / (t x 0.001 x rate)
// per sample; each sample hears the value it started with; a move past the
// target lands on it (fmin rising, fmax otherwise), and a value that is not
// a number is never on its target; a time of 0 or less jumps at once.
class RampModel
{
public:
    RampModel() = default;

    explicit RampModel (double rate, double value = 0.0)
        : sampleRate (rate), heard (value), goal (value) {}

    void setTarget (double value, double ms)
    {
        goal = value;

        if (ms <= 0.0)
        {
            heard = value;
            return;
        }

        perSample = (value - heard) / (ms * 0.001 * sampleRate);
    }

    // Stands on the target with no glide left, as a reset does.
    void snap()
    {
        heard = goal;
        perSample = 0.0;
    }

    double next()
    {
        const double thisSample = heard;

        if (!(heard == goal))
        {
            const double moved = heard + perSample;
            heard = perSample > 0.0 ? std::fmin (moved, goal) : std::fmax (moved, goal);
        }

        return thisSample;
    }

private:
    double sampleRate = 0.0;
    double heard = 0.0, goal = 0.0, perSample = 0.0;
};

// A delay read on the whole history of the signal, with no buffer to wrap:
// linear from i back toward i + 1 back, silence before the first sample.
struct HistoryModel
{
    std::vector<double> x;

    void write (double value) { x.push_back (value); }

    double read (double d) const
    {
        const long i = (long)d;
        const double a = at (i);
        const double b = at (i + 1);
        return (b - a) * (d - (double)i) + a;
    }

    double writeAndRead (double value, double d)
    {
        write (value);
        return read (d);
    }

    double at (long back) const
    {
        const long index = (long)x.size() - 1 - back;
        return index >= 0 ? x[(size_t)index] : 0.0;
    }
};

// A coupled-form sine per channel: s += c * inc, then c -= inc * s, turned
// by each channel's phase (cos, sin) and mapped to 0 .. 1. The increment
// and the phases are ramps.
struct CoupledSineModel
{
    explicit CoupledSineModel (double rate)
        : fs (rate) {}

    double fs;
    RampModel increment{fs, 0.0};
    RampModel cosPhase[2] = {RampModel (fs, 1.0), RampModel (fs, 1.0)};
    RampModel sinPhase[2] = {RampModel (fs, 0.0), RampModel (fs, 0.0)};
    double s = 0.0, c = 1.0;

    void setPhase (int channel, double degrees, double ms)
    {
        const double r = degrees * 0.017453292519943295;
        cosPhase[channel].setTarget (std::cos (r), ms);
        sinPhase[channel].setTarget (std::sin (r), ms);
    }

    std::array<double, 2> next()
    {
        const double inc = increment.next();
        const double cos0 = cosPhase[0].next(), cos1 = cosPhase[1].next();
        const double sin0 = sinPhase[0].next(), sin1 = sinPhase[1].next();
        s = c * inc + s;
        c = c - inc * s;
        return {0.5 * (s * cos0 + c * sin0) + 0.5, 0.5 * (s * cos1 + c * sin1) + 0.5};
    }
};

// A stereo ring buffer of ceil(ms x rate) + 1 samples: write, then read d
// back with linear interpolation toward d + 1 back.
struct StereoLineModel
{
    StereoLineModel (double fs, double ms)
        : size ((int)(std::ceil (ms * 0.001 * fs) + 1.0))
    {
        for (auto& b : buffer)
            b.assign ((size_t)size, 0.0);
    }

    int size;
    std::vector<double> buffer[2];
    int writeIndex = 0;

    std::array<double, 2> process (const std::array<double, 2>& x, const std::array<double, 2>& d)
    {
        std::array<double, 2> y{};
        for (size_t ch = 0; ch < 2; ++ch)
        {
            buffer[ch][(size_t)writeIndex] = x[ch];
            const int i = (int)d[ch];
            const int j = (size + writeIndex - i) % size;
            const double a = buffer[ch][(size_t)j];
            const double b = buffer[ch][(size_t)((size + j - 1) % size)];
            y[ch] = (b - a) * (d[ch] - i) + a;
        }
        writeIndex = (writeIndex + 1) % size;
        return y;
    }
};
} // namespace refmodel
