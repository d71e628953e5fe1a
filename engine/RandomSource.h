#pragma once

#include <cstdint>

// Pseudo-random integers from 0 to 32767 inclusive, one generator per
// engine, so no two engines share state and no global is touched. It is a
// 32-bit linear congruential generator (multiplier 1664525, increment
// 1013904223, modulo 2^32) of full period 2^32; it returns the top 15 bits
// of the state, because the low bits of such a generator repeat quickly.
// Any seed, 0 included, is valid; a seed gives the same sequence on every
// platform. Used on the thread that builds, resets or processes its engine.
class RandomSource
{
public:
    static constexpr int32_t maxValue = 32767;

    explicit RandomSource (uint32_t seed) noexcept
        : state (seed) {}

    int32_t next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (int32_t)(state >> 17);
    }

private:
    uint32_t state;
};
