#include "engine/CorrelationMeter.h"

#include <cmath>

void CorrelationMeter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    coefficient = 1.0 - std::exp (-1.0 / (newSampleRate * 0.03));
    clear();
}

void CorrelationMeter::clear() noexcept
{
    meanLeft = 0.0;
    meanRight = 0.0;
    meanCross = 0.0;
    correlation.store (0.0f, std::memory_order_relaxed);
}

// The means run in locals. The bounds are comparisons that give what
// fmax(power, 1e-20) and fmin(1, value) give, a NaN included, without a
// library call per sample.
void CorrelationMeter::process (const float* left, const float* right, int numSamples) noexcept
{
    const double k = coefficient;
    double mL = meanLeft;
    double mR = meanRight;
    double mX = meanCross;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = static_cast<double> (left[i]);
        const auto r = static_cast<double> (right[i]);

        mL = k * (l * l - mL) + mL;
        mR = k * (r * r - mR) + mR;
        const auto power = mL * mR;
        mX = (r * l - mX) * k + mX;

        // A product that is not a number takes the floor too.
        const auto floored = power >= 1e-20 ? power : 1e-20;
        const auto value = mX / std::sqrt (floored);
        const auto bounded = value < -1.0 ? -1.0 : (value <= 1.0 ? value : 1.0);
        correlation.store (static_cast<float> (bounded), std::memory_order_relaxed);
    }

    meanLeft = mL;
    meanRight = mR;
    meanCross = mX;
}
