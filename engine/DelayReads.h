#pragma once

#include "engine/ProcessingPath.h"
#include "engine/Transpose4.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if HALCYRA_WIDE_PATH
#include <immintrin.h>
#endif

// The reads and positions shared by the delay lines (FractionalDelay.h,
// EightLineDelay.h): linear interpolation between two stored samples, each
// sample written before it is read, so a delay of 0 returns the input.

namespace delayline
{
// The length of a line that holds `maxMs` milliseconds at `sampleRate`; at
// least 1, and bounded to what an int32_t holds (a NaN gives 1).
inline int32_t lengthFor (double sampleRate, double maxMs) noexcept
{
    const double length = std::ceil (maxMs * 0.001 * sampleRate) + 1.0;

    if (!(length >= 1.0))
        return 1;

    return length < 2147483647.0 ? (int32_t)length : INT32_MAX;
}

// Writes x at writeIndex, then reads d samples back (readBack).
inline double readBack (const double* buffer, int32_t size, int32_t writeIndex, double d) noexcept;

inline double writeAndRead (double* buffer, int32_t size, int32_t writeIndex, double x, double d) noexcept
{
    buffer[writeIndex] = x;
    return readBack (buffer, size, writeIndex, d);
}

// Reads d samples back from the sample just written at writeIndex,
// interpolating from the sample i = (int) d back toward the sample i + 1 back.
inline double readBack (const double* buffer, int32_t size, int32_t writeIndex, double d) noexcept
{
    const int32_t i = (int32_t)d;

    // (size + writeIndex - i) mod size, and one sample further back, for
    // 0 <= i <= size - 1.
    int32_t j = writeIndex - i;
    if (j < 0)
        j += size;

    int32_t k = j - 1;
    if (k < 0)
        k += size;

    const double a = buffer[j];
    const double b = buffer[k];
    return (b - a) * (d - i) + a;
}

#if defined(__SSE2__)
// readBack on two lines at once, lane by lane the same arithmetic. SSE2 is
// part of every x86-64 processor.
inline __m128d readBackPair (const double* lineA, const double* lineB, int32_t size, int32_t writeIndex, double dA, double dB) noexcept
{
    const __m128d d = _mm_set_pd (dB, dA);
    const __m128i i = _mm_cvttpd_epi32 (d);
    const __m128d f = _mm_sub_pd (d, _mm_cvtepi32_pd (i));

    const __m128i length = _mm_set1_epi32 (size);
    __m128i j = _mm_sub_epi32 (_mm_set1_epi32 (writeIndex), i);
    j = _mm_add_epi32 (j, _mm_and_si128 (_mm_srai_epi32 (j, 31), length));
    __m128i k = _mm_sub_epi32 (j, _mm_set1_epi32 (1));
    k = _mm_add_epi32 (k, _mm_and_si128 (_mm_srai_epi32 (k, 31), length));

    const __m128d a = _mm_loadh_pd (_mm_load_sd (lineA + _mm_cvtsi128_si32 (j)), lineB + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (j, 1)));
    const __m128d b = _mm_loadh_pd (_mm_load_sd (lineA + _mm_cvtsi128_si32 (k)), lineB + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (k, 1)));
    return _mm_add_pd (_mm_mul_pd (_mm_sub_pd (b, a), f), a);
}
#endif

#if HALCYRA_WIDE_PATH
// readBack for four samples whose reads are run[0 .. 3] and the samples
// before them, at fractions f.
__attribute__ ((target ("avx2"))) inline __m256d readRunQuad (const double* run, __m256d f) noexcept
{
    const __m256d a = _mm256_loadu_pd (run);
    const __m256d b = _mm256_loadu_pd (run - 1);
    return _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (b, a), f), a);
}

// readBack for four samples of one line: write positions w, delays d, each
// lane the arithmetic of readBack.
__attribute__ ((target ("avx2"))) inline __m256d readBackQuad (const double* line, __m128i length, __m128i w, __m256d d) noexcept
{
    const __m128i i = _mm256_cvttpd_epi32 (d);
    const __m256d f = _mm256_sub_pd (d, _mm256_cvtepi32_pd (i));

    __m128i j = _mm_sub_epi32 (w, i);
    j = _mm_add_epi32 (j, _mm_and_si128 (_mm_srai_epi32 (j, 31), length));
    __m128i k = _mm_sub_epi32 (j, _mm_set1_epi32 (1));
    k = _mm_add_epi32 (k, _mm_and_si128 (_mm_srai_epi32 (k, 31), length));

    // The delay mostly moves by less than a sample over four samples: the
    // reads are then two runs of neighbours, loaded straight.
    const int32_t j0 = _mm_cvtsi128_si32 (j);
    const __m128i run = _mm_add_epi32 (_mm_set1_epi32 (j0), _mm_setr_epi32 (0, 1, 2, 3));
    if (j0 >= 1 && _mm_movemask_epi8 (_mm_cmpeq_epi32 (j, run)) == 0xffff)
        return readRunQuad (line + j0, f);

    const __m256d a = _mm256_i32gather_pd (line, j, 8);
    const __m256d b = _mm256_i32gather_pd (line, k, 8);
    return _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (b, a), f), a);
}

// The write positions of samples n .. n + 3 of a chunk that starts at w0,
// as advance() steps them.
__attribute__ ((target ("avx2"))) inline __m128i positionsQuad (int32_t w0, int n, __m128i length) noexcept
{
    const __m128i w = _mm_add_epi32 (_mm_set1_epi32 (w0), _mm_setr_epi32 (n, n + 1, n + 2, n + 3));
    return _mm_sub_epi32 (w, _mm_andnot_si128 (_mm_cmpgt_epi32 (length, w), length));
}

// readBack for the 16 samples of a chunk on one line: write positions from w0
// as advance() steps them, sample n at delay d[n], out[q] holding samples
// 4q .. 4q + 3. Delays mostly keep their whole part over a chunk: the reads
// are then two straight runs and only the fractions differ. Rows that only
// rise or only fall (monotone) keep it when their two ends do.
__attribute__ ((target ("avx2"))) inline void readBackRow (const double* line, int32_t size, int32_t w0, const double d[16], bool monotone, __m256d (&out)[4]) noexcept
{
    __m256d dq[4];
    for (int q = 0; q < 4; ++q)
        dq[q] = _mm256_loadu_pd (d + 4 * q);

    const int32_t i0 = (int32_t)d[0];
    bool oneWhole;
    if (monotone)
    {
        oneWhole = (int32_t)d[15] == i0;
    }
    else
    {
        const __m128i i = _mm_set1_epi32 (i0);
        __m128i same = _mm_cmpeq_epi32 (_mm256_cvttpd_epi32 (dq[0]), i);
        for (int q = 1; q < 4; ++q)
            same = _mm_and_si128 (same, _mm_cmpeq_epi32 (_mm256_cvttpd_epi32 (dq[q]), i));

        oneWhole = _mm_movemask_epi8 (same) == 0xffff;
    }

    // Sample n then reads j0 + n and the one before it, both inside the buffer.
    int32_t j0 = w0 - i0;
    if (j0 < 0)
        j0 += size;

    if (oneWhole && j0 >= 1 && j0 + 16 <= size)
    {
        const __m256d whole = _mm256_set1_pd ((double)i0);
        for (int q = 0; q < 4; ++q)
            out[q] = readRunQuad (line + j0 + 4 * q, _mm256_sub_pd (dq[q], whole));

        return;
    }

    const __m128i length = _mm_set1_epi32 (size);
    for (int q = 0; q < 4; ++q)
        out[q] = readBackQuad (line, length, positionsQuad (w0, 4 * q, length), dq[q]);
}

// Whether every one of `count` rows of 16 delays lies within low .. high (a
// NaN does not).
__attribute__ ((target ("avx2"))) inline bool allWithin (const double (*rows)[16], size_t count, double low, double high) noexcept
{
    const __m256d lo = _mm256_set1_pd (low);
    const __m256d hi = _mm256_set1_pd (high);
    __m256d within = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));

    for (size_t r = 0; r < count; ++r)
        for (int n = 0; n < 16; n += 4)
        {
            const __m256d d = _mm256_loadu_pd (&rows[r][n]);
            within = _mm256_and_pd (within, _mm256_and_pd (_mm256_cmp_pd (d, lo, _CMP_GE_OQ), _mm256_cmp_pd (d, hi, _CMP_LE_OQ)));
        }

    return _mm256_movemask_pd (within) == 0xf;
}

// Whether the first and the last of each of `count` rows of 16 delays lie
// within low .. high (a NaN does not).
__attribute__ ((target ("avx2"))) inline bool endsWithin (const double (*rows)[16], size_t count, double low, double high) noexcept
{
    bool within = true;
    for (size_t r = 0; r < count; ++r)
        within = within & (rows[r][0] >= low) & (rows[r][0] <= high) & (rows[r][15] >= low) & (rows[r][15] <= high);

    return within;
}
#endif

inline int32_t advance (int32_t writeIndex, int32_t size) noexcept
{
    const int32_t nextIndex = writeIndex + 1;
    return nextIndex == size ? 0 : nextIndex;
}
} // namespace delayline
