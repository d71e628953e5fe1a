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

void CorrelationMeter::process (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = static_cast<double> (left[i]);
        const auto r = static_cast<double> (right[i]);

        meanLeft = coefficient * (l * l - meanLeft) + meanLeft;
        meanRight = coefficient * (r * r - meanRight) + meanRight;
        const auto power = meanLeft * meanRight;
        meanCross = (r * l - meanCross) * coefficient + meanCross;

        // fmax also replaces a product that is not a number by the floor.
        auto value = meanCross / std::sqrt (std::fmax (power, 1e-20));
        value = value < -1.0 ? -1.0 : std::fmin (1.0, value);
        correlation.store (static_cast<float> (value), std::memory_order_relaxed);
    }
}
