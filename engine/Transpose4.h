#pragma once

#include "engine/ProcessingPath.h"

#if HALCYRA_WIDE_PATH
#include <immintrin.h>

namespace wide
{
// A 4 x 4 block of doubles, rows become columns: m[r] lane c moves to m[c]
// lane r.
__attribute__ ((target ("avx2"))) inline void transpose4 (__m256d (&m)[4]) noexcept
{
    const __m256d t0 = _mm256_unpacklo_pd (m[0], m[1]);
    const __m256d t1 = _mm256_unpackhi_pd (m[0], m[1]);
    const __m256d t2 = _mm256_unpacklo_pd (m[2], m[3]);
    const __m256d t3 = _mm256_unpackhi_pd (m[2], m[3]);
    m[0] = _mm256_permute2f128_pd (t0, t2, 0x20);
    m[1] = _mm256_permute2f128_pd (t1, t3, 0x20);
    m[2] = _mm256_permute2f128_pd (t0, t2, 0x31);
    m[3] = _mm256_permute2f128_pd (t1, t3, 0x31);
}
} // namespace wide
#endif
