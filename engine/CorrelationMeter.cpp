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

// The means run in locals; the value is published for the block's last
// sample only, which is all the editor, reading a few tens of times a
// second, sees of it.
void CorrelationMeter::process (const float* left, const float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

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
        mX = (r * l - mX) * k + mX;
    }

    meanLeft = mL;
    meanRight = mR;
    meanCross = mX;

    // fmax also replaces a product that is not a number by the floor.
    const auto power = mL * mR;
    auto value = mX / std::sqrt (std::fmax (power, 1e-20));
    value = value < -1.0 ? -1.0 : std::fmin (1.0, value);
    correlation.store (static_cast<float> (value), std::memory_order_relaxed);
}
