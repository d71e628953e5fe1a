#pragma once

#include <cstring>

// Four doubles in one value, with the lane-by-lane arithmetic of the scalar
// code. Baseline x86-64 code holds one in two SSE2 registers; inside an AVX2
// function it is one register. Passed by reference only: by value its ABI
// would differ between the two.
typedef double Lanes4 __attribute__ ((vector_size (32)));

namespace lanes4
{
inline void load (Lanes4& v, const double* p) noexcept
{
    std::memcpy (&v, p, sizeof v);
}

inline void store (double* p, const Lanes4& v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}
} // namespace lanes4
