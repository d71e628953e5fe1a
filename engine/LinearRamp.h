#pragma once

// A value that glides linearly to its target. A sample uses the value before
// that sample's advance; the ramp lands exactly on its target and then holds
// it, whatever `step` still says. Owned by one engine, used on the audio
// thread only.
struct LinearRamp
{
    double current = 0.0;
    double target = 0.0;
    double step = 0.0; // change per sample; its sign gives the direction
    double sampleRate = 0.0;

    LinearRamp() = default;
    LinearRamp (double rate, double value) noexcept
        : current (value), target (value), sampleRate (rate) {}

    // Glides to `value` over `rampMs`; a time of 0 or less jumps at once.
    void setTarget (double value, double rampMs) noexcept;

    void snap() noexcept
    {
        current = target;
        step = 0.0;
    }

    // The present value; the ramp then advances once.
    double next() noexcept
    {
        const double value = current;
        advance();
        return value;
    }

    // The next 16 values, exactly as 16 calls of next() would give them.
    void fill16 (double out[16]) noexcept
    {
        if (current == target)
        {
            for (int i = 0; i < 16; ++i)
                out[i] = current;

            return;
        }

        // In locals: stored through `out`, the value would be reloaded every
        // sample. Each step is advance()'s.
        double c = current;
        const double t = target;
        const double s = step;

        if (s > 0.0)
            for (int i = 0; i < 16; ++i)
            {
                out[i] = c;
                if (c != t)
                    c = smaller (c + s, t);
            }
        else
            for (int i = 0; i < 16; ++i)
            {
                out[i] = c;
                if (c != t)
                    c = larger (c + s, t);
            }

        current = c;
    }

private:
    // A NaN `current` differs from every target, so the bounds bring it back.
    void advance() noexcept
    {
        if (current != target)
        {
            const double c = current + step;
            current = step > 0.0 ? smaller (c, target) : larger (c, target);
        }
    }

    // fmin and fmax as comparisons the compiler inlines, not library calls:
    // a NaN `a` gives b, a NaN b leaves a, and an `a` equal to b (a zero of
    // either sign included) gives b's bits, so a landing is on the target.
    static double smaller (double a, double b) noexcept { return a < b || b != b ? a : b; }
    static double larger (double a, double b) noexcept { return a > b || b != b ? a : b; }
};
