#pragma once

#include "engine/Lanes4.h"
#include "engine/LinearRamp.h"
#include "engine/ProcessingPath.h"
#include "engine/Transpose4.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if HALCYRA_WIDE_PATH
#include <immintrin.h>
#endif

// Delay lines read at a fractional delay by linear interpolation: one, two
// and eight channels. Each sample is written before it is read, so a delay
// of 0 returns the input itself.
//
// Precondition for every read: 0 <= delay <= size - 1 samples. The lines do
// not check it; their owners bound the delays they pass (or ramp to). A
// delay a little outside that range (above -1, below size + 1) still reads
// inside the buffer, only not the wanted samples.
//
// Buffers are allocated by the constructor only; clear() zeroes them and
// keeps the write position. Processing in place (out == in) is allowed.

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

// A mono line read at its own ramped delay.
class FractionalDelay
{
public:
    FractionalDelay (double rate, double maxMs);

    LinearRamp delay; // in samples
    double sampleRate;

    double processSample (double x) noexcept
    {
        const double d = delay.next();
        const double y = delayline::writeAndRead (buffer.data(), size, writeIndex, x, d);
        writeIndex = delayline::advance (writeIndex, size);
        return y;
    }

    void processChunk (const double in[16], double out[16]) noexcept;

    // Snaps the delay ramp and zeroes the line.
    void clear() noexcept;

    int32_t getSize() const noexcept { return size; }

private:
    // processChunk at a landed delay d that reaches back past the chunk, all
    // reads first; false, with nothing done, for any other d or position.
    bool readAhead (double d, const double in[16], double out[16]) noexcept;

    std::vector<double> buffer;
    int32_t size;
    int32_t writeIndex = 0;
};

// A two-channel line; the caller passes each channel's delay. `delay` is a
// common delay ramp for owners that want one; the line itself never advances it.
class StereoFractionalDelay
{
public:
    StereoFractionalDelay (double rate, double maxMs);

    LinearRamp delay; // in samples
    double sampleRate;

    void processSample (const double in[2], const double delays[2], double out[2]) noexcept
    {
        const double x0 = in[0];
        const double x1 = in[1];
        out[0] = delayline::writeAndRead (left.data(), size, writeIndex, x0, delays[0]);
        out[1] = delayline::writeAndRead (right.data(), size, writeIndex, x1, delays[1]);
        writeIndex = delayline::advance (writeIndex, size);
    }

    // 16 processSample calls, channel c of sample n at delays[c][n].
    void processChunk (const double in[2][16], const double delays[2][16], double out[2][16]) noexcept;

    // 16 processSample calls where each input may depend on the previous
    // output: input (n, x) gives sample n's two inputs, output (n, y) takes
    // what it reads. The buffers and the write position stay in locals.
    template <typename Input, typename Output>
    void run16 (const double delays[2][16], Input&& input, Output&& output) noexcept
    {
        double* const l = left.data();
        double* const r = right.data();
        const int32_t length = size;
        int32_t w = writeIndex;

        for (int n = 0; n < 16; ++n)
        {
            double x[2];
            input (n, x);
            const double y[2] = {delayline::writeAndRead (l, length, w, x[0], delays[0][n]),
                                 delayline::writeAndRead (r, length, w, x[1], delays[1][n])};
            output (n, y);
            w = delayline::advance (w, length);
        }

        writeIndex = w;
    }

    // For a chunk read at one delay d that reaches back past the chunk's own
    // writes, so all 16 reads can be made before any write: sample n of the
    // chunk reads (runs[c][n - 1] - runs[c][n]) * fraction + runs[c][n], as
    // processSample at d would, and runs[c][-2] is still inside the buffer.
    // False, with nothing set, unless 16 <= d < size - 1 and the runs do not
    // wrap around the buffer's end.
    bool aheadRuns (double d, const double* runs[2], double& fraction) const noexcept;

    // aheadRuns for a delay whose bounds were checked before: i is its whole
    // part, and only the chunk's position is checked.
    bool aheadRunsAt (int32_t i, const double* runs[2]) const noexcept;

#if HALCYRA_WIDE_PATH
    // For a chunk whose delays d (one per sample, both channels, only rising
    // or only falling) all lie within 16 .. size - 17, so every read reaches
    // back before the chunk: its 16 reads per channel as 16 processSample
    // calls would make them, fed[c][q] holding samples 4q .. 4q + 3. False,
    // with nothing read, for any other chunk. The caller then writes the
    // chunk (write16).
    __attribute__ ((target ("avx2"))) bool readAheadMonotone (const double (&d)[16], __m256d (&fed)[2][4]) const noexcept
    {
        if (!delayline::endsWithin (&d, 1, 16.0, (double)size - 17.0))
            return false;

        delayline::readBackRow (left.data(), size, writeIndex, d, true, fed[0]);
        delayline::readBackRow (right.data(), size, writeIndex, d, true, fed[1]);
        return true;
    }
#endif

    // The reads processSample at delay d made on the last sample written.
    void lastReads (double d, double out[2]) const noexcept
    {
        const int32_t last = writeIndex == 0 ? size - 1 : writeIndex - 1;
        out[0] = delayline::readBack (left.data(), size, last, d);
        out[1] = delayline::readBack (right.data(), size, last, d);
    }

    // Writes a chunk's 16 inputs and advances, as the 16 calls would.
    void write16 (const double in[2][16]) noexcept;

    // aheadRuns for the chunks whose runs cross the buffer's end as well: the
    // 18 samples a chunk at delay d reads (the run and the two before it),
    // copied in order into `runs`.
    bool gatherAhead (double d, double runs[2][18], double& fraction) const noexcept;

    // The chunk's 16 write positions as one run per channel, when they lie
    // before the buffer's end; skipWritten16 then advances past them.
    bool writeRuns (double* runs[2]) noexcept;
    void skipWritten16() noexcept { writeIndex += 16; }

    // aheadRunsAt and writeRuns at once, where the reads runs[c][-2] ..
    // runs[c][15] and the writes to[c][0] .. to[c][15] do not meet; false,
    // with nothing set, otherwise.
    bool straightRunsAt (int32_t i, const double* runs[2], double* to[2]) noexcept
    {
        const int32_t w = writeIndex;
        int32_t j = w - i;
        if (j < 0)
            j += size;

        if (!(j >= 2 && j + 16 <= size && w + 16 < size && (j + 16 <= w || w + 16 <= j - 2)))
            return false;

        double* const l = left.data();
        double* const r = right.data();
        runs[0] = l + j;
        runs[1] = r + j;
        to[0] = l + w;
        to[1] = r + w;
        return true;
    }

    // For owners whose readers all hear the same input: the input is written
    // once per sample and read by `count` readers, reader v at delays[v].
    // Each read equals that of a line of its own fed the same input.
    void processSampleShared (const double in[2], const double (*delays)[2], double (*out)[2], size_t count) noexcept
    {
        double* const l = left.data();
        double* const r = right.data();
        l[writeIndex] = in[0];
        r[writeIndex] = in[1];

        for (size_t v = 0; v < count; ++v)
        {
            out[v][0] = delayline::readBack (l, size, writeIndex, delays[v][0]);
            out[v][1] = delayline::readBack (r, size, writeIndex, delays[v][1]);
        }

        writeIndex = delayline::advance (writeIndex, size);
    }

    // 16 processSampleShared calls: reader v at delays[v][c][n].
    template <size_t Count>
    void processChunkShared (const double in[2][16], const double (*delays)[2][16], double (*out)[2][16]) noexcept
    {
        double* const l = left.data();
        double* const r = right.data();
        const int32_t length = size;
        int32_t w = writeIndex;

#if defined(__SSE2__)
        if (processingpath::shortcutsAllowed())
        {
            for (int n = 0; n < 16; ++n)
            {
                l[w] = in[0][n];
                r[w] = in[1][n];

                for (size_t v = 0; v < Count; ++v)
                {
                    const __m128d y = delayline::readBackPair (l, r, length, w, delays[v][0][n], delays[v][1][n]);
                    _mm_storel_pd (&out[v][0][n], y);
                    _mm_storeh_pd (&out[v][1][n], y);
                }

                w = delayline::advance (w, length);
            }

            writeIndex = w;
            return;
        }
#endif

        for (int n = 0; n < 16; ++n)
        {
            l[w] = in[0][n];
            r[w] = in[1][n];

            for (size_t v = 0; v < Count; ++v)
            {
                out[v][0][n] = delayline::readBack (l, length, w, delays[v][0][n]);
                out[v][1][n] = delayline::readBack (r, length, w, delays[v][1][n]);
            }

            w = delayline::advance (w, length);
        }

        writeIndex = w;
    }

#if HALCYRA_WIDE_PATH
    // processChunkShared in AVX2, for a chunk whose delays all stay at or
    // below size - 17: then no read reaches a sample the chunk's later writes
    // replace, so the 16 inputs are written first and the reads follow, four
    // samples of one reader and channel at a time, each lane the arithmetic
    // of readBack. False, with nothing done, for any other chunk.
    template <size_t Count>
    __attribute__ ((target ("avx2"))) bool processChunkSharedWide (const double in[2][16], const double (*delays)[2][16], double (*out)[2][16]) noexcept
    {
        if (!processingpath::shortcutsAllowed())
            return false;

        for (size_t v = 0; v < Count; ++v)
            if (!delayline::allWithin (delays[v], 2, 0.0, (double)size - 17.0))
                return false;

        const int32_t w0 = writeIndex;
        write16 (in);

        const double* const lines[2] = {left.data(), right.data()};

        for (size_t v = 0; v < Count; ++v)
            for (int c = 0; c < 2; ++c)
            {
                __m256d y[4];
                delayline::readBackRow (lines[c], size, w0, delays[v][c], false, y);

                for (int q = 0; q < 4; ++q)
                    _mm256_storeu_pd (&out[v][c][4 * q], y[q]);
            }

        return true;
    }
#endif

#if HALCYRA_WIDE_PATH
    // processChunkSharedWide for delays made four at a time in registers:
    // delayQuad (v, c, q, d) gives reader v's delays for channel c, samples
    // 4q .. 4q + 3, and each is stored to delays[v][c] too. A row whose 16
    // delays keep one whole part i, 0 <= i <= size - 17, reads no sample the
    // chunk's later writes replace (readBack takes a delay above -1 the same
    // way), and mostly reads one straight run; the other rows are checked as
    // processChunkSharedWide checks them. False, with only `delays` filled,
    // where that function would be.
    template <size_t Count, typename DelayQuad>
    __attribute__ ((target ("avx2"))) bool processChunkSharedMade (const double in[2][16], DelayQuad&& delayQuad, double (*delays)[2][16], double (*out)[2][16]) noexcept
    {
        const double* const lines[2] = {left.data(), right.data()};
        const int32_t w0 = writeIndex;
        const double* starts[Count][2]; // a row's straight run, or none
        double wholes[Count][2];
        bool within = processingpath::shortcutsAllowed();

#pragma GCC unroll 4
        for (size_t v = 0; v < Count; ++v)
#pragma GCC unroll 2
            for (int c = 0; c < 2; ++c)
            {
                __m256d d[4];
#pragma GCC unroll 4
                for (int q = 0; q < 4; ++q)
                {
                    Lanes4 made;
                    delayQuad (v, c, q, made);
                    d[q] = (__m256d)made;
                    _mm256_storeu_pd (&delays[v][c][4 * q], d[q]);
                }

                const int32_t i0 = _mm_cvttsd_si32 (_mm256_castpd256_pd128 (d[0]));
                const __m128i first = _mm_set1_epi32 (i0);
                __m128i same = _mm_cmpeq_epi32 (_mm256_cvttpd_epi32 (d[0]), first);
#pragma GCC unroll 3
                for (int q = 1; q < 4; ++q)
                    same = _mm_and_si128 (same, _mm_cmpeq_epi32 (_mm256_cvttpd_epi32 (d[q]), first));

                int32_t j0 = w0 - i0;
                if (j0 < 0)
                    j0 += size;

                const bool straight = _mm_movemask_epi8 (same) == 0xffff && i0 >= 0 && i0 <= size - 17 && j0 >= 1 && j0 + 16 <= size;
                starts[v][c] = straight ? lines[c] + j0 : nullptr;
                wholes[v][c] = (double)i0;
                if (!straight)
                    within = within && delayline::allWithin (&delays[v][c], 1, 0.0, (double)size - 17.0);
            }

        if (!within)
            return false;

        write16 (in);

#pragma GCC unroll 1
        for (size_t v = 0; v < Count; ++v)
#pragma GCC unroll 1
            for (int c = 0; c < 2; ++c)
            {
                __m256d y[4];
                if (starts[v][c] != nullptr)
                {
                    const __m256d whole = _mm256_set1_pd (wholes[v][c]);
#pragma GCC unroll 4
                    for (int q = 0; q < 4; ++q)
                        y[q] = delayline::readRunQuad (starts[v][c] + 4 * q, _mm256_sub_pd (_mm256_loadu_pd (&delays[v][c][4 * q]), whole));
                }
                else
                {
                    delayline::readBackRow (lines[c], size, w0, delays[v][c], false, y);
                }

#pragma GCC unroll 4
                for (int q = 0; q < 4; ++q)
                    _mm256_storeu_pd (&out[v][c][4 * q], y[q]);
            }

        return true;
    }
#endif

    // Snaps the delay ramp and zeroes both channels.
    void clear() noexcept;

    int32_t getSize() const noexcept { return size; }

private:
    std::vector<double> left;
    std::vector<double> right;
    int32_t size;
    int32_t writeIndex = 0;
};

// Eight lines sharing one write position; the caller passes each line's
// delay. The owner chooses the length in samples.
class EightLineDelay
{
public:
    EightLineDelay (double rate, int32_t lengthInSamples);

    double sampleRate;

    void processSample (const double in[8], const double delays[8], double out[8]) noexcept
    {
        for (int c = 0; c < 8; ++c)
        {
            const double x = in[c];
            out[c] = delayline::writeAndRead (buffers[(size_t)c].data(), size, writeIndex, x, delays[c]);
        }

        writeIndex = delayline::advance (writeIndex, size);
    }

#if defined(__SSE2__)
    // run16 with lines 2p and 2p + 1 as the two lanes of pair p: input (n, x[4])
    // gives the pairs to write, output (n, y[4]) takes the pairs read. Each
    // lane's arithmetic is that of run16.
    template <typename Input, typename Output>
    void run16Pairs (const double delays[8][16], Input&& input, Output&& output) noexcept
    {
        double* lines[8];
        for (size_t k = 0; k < 8; ++k)
            lines[k] = buffers[k].data();

        const int32_t length = size;
        int32_t w = writeIndex;

        for (int n = 0; n < 16; ++n)
        {
            __m128d x[4];
            input (n, x);

            __m128d y[4];
            for (size_t p = 0; p < 4; ++p)
            {
                _mm_storel_pd (lines[2 * p] + w, x[p]);
                _mm_storeh_pd (lines[2 * p + 1] + w, x[p]);
                y[p] = delayline::readBackPair (lines[2 * p], lines[2 * p + 1], length, w, delays[2 * p][n], delays[2 * p + 1][n]);
            }

            output (n, y);
            w = delayline::advance (w, length);
        }

        writeIndex = w;
    }
#endif

#if HALCYRA_WIDE_PATH
    // Whether a chunk's delays all lie within 16 .. size - 17, so that every
    // read reaches back before the chunk and past none of its writes. Rows
    // that only rise or only fall along the chunk (rowsMonotone) lie within
    // the bounds when both their ends do, so only those are checked; a NaN
    // lies outside.
    __attribute__ ((target ("avx2"))) bool readsAhead (const double delays[8][16], bool rowsMonotone) const noexcept
    {
        if (rowsMonotone)
            return delayline::endsWithin (delays, 8, 16.0, (double)size - 17.0);

        return delayline::allWithin (delays, 8, 16.0, (double)size - 17.0);
    }

    // For a chunk whose delays readsAhead: the chunk's 128 reads, fed[k][q]
    // holding line k's samples 4q .. 4q + 3, each lane the arithmetic of
    // readBack. The caller then writes the chunk (writeRuns or write16).
    // rowsMonotone as for readsAhead.
    __attribute__ ((target ("avx2"))) void readAheadQuads (const double delays[8][16], __m256d (&fed)[8][4], bool rowsMonotone) const noexcept
    {
        for (size_t k = 0; k < 8; ++k)
            delayline::readBackRow (buffers[k].data(), size, writeIndex, delays[k], rowsMonotone, fed[k]);
    }
#endif

#if HALCYRA_WIDE_PATH
    // For a chunk whose delays readsAhead and whose rows only rise or only
    // fall: whether every line's 16 delays keep one whole part i and its
    // reads lie in one run inside the buffer. Line k's sample n then reads
    // runs[k][n] and runs[k][n - 1] at the fraction delays[k][n] - wholes[k]
    // (wholes[k] is i as a double), as readBack would.
    __attribute__ ((target ("avx2"))) bool straightRuns (const double delays[8][16], const double* runs[8], double wholes[8]) const noexcept
    {
        const __m128i length = _mm_set1_epi32 (size);
        const __m128i w = _mm_set1_epi32 (writeIndex);
        __m128i straight = _mm_set1_epi32 (-1);
        int32_t starts[8];

        for (size_t g = 0; g < 2; ++g)
        {
            const double (*const d)[16] = delays + 4 * g;
            const __m128i i = _mm256_cvttpd_epi32 (_mm256_setr_pd (d[0][0], d[1][0], d[2][0], d[3][0]));
            const __m128i last = _mm256_cvttpd_epi32 (_mm256_setr_pd (d[0][15], d[1][15], d[2][15], d[3][15]));

            // (w - i) mod size; the run j .. j + 15 and the sample before it.
            __m128i j = _mm_sub_epi32 (w, i);
            j = _mm_add_epi32 (j, _mm_and_si128 (_mm_srai_epi32 (j, 31), length));

            straight = _mm_and_si128 (straight, _mm_cmpeq_epi32 (i, last));
            straight = _mm_and_si128 (straight, _mm_cmpgt_epi32 (j, _mm_setzero_si128()));
            straight = _mm_and_si128 (straight, _mm_cmpgt_epi32 (_mm_set1_epi32 (size - 15), j));

            std::memcpy (starts + 4 * g, &j, sizeof j);
            _mm256_storeu_pd (wholes + 4 * g, _mm256_cvtepi32_pd (i));
        }

        if (_mm_movemask_epi8 (straight) != 0xffff)
            return false;

        for (size_t k = 0; k < 8; ++k)
            runs[k] = buffers[k].data() + starts[k];

        return true;
    }
#endif

    // The chunk's 16 write positions as one run per line, when they lie
    // before the buffer's end; skipWritten16 then advances past them.
    bool writeRuns (double* runs[8]) noexcept
    {
        if (writeIndex + 16 >= size)
            return false;

        for (size_t k = 0; k < 8; ++k)
            runs[k] = buffers[k].data() + writeIndex;

        return true;
    }

    void skipWritten16() noexcept
    {
        writeIndex += 16;
    }

    // Writes a chunk's 16 inputs per line and advances, as 16 processSample
    // calls would.
    void write16 (const double in[8][16]) noexcept
    {
        int32_t w = writeIndex;

        for (int n = 0; n < 16; ++n)
        {
            for (size_t k = 0; k < 8; ++k)
                buffers[k][(size_t)w] = in[k][n];

            w = delayline::advance (w, size);
        }

        writeIndex = w;
    }

    // As StereoFractionalDelay's run16: input (n, x[8]) and output (n, y[8]),
    // with delays[k][n] for line k at sample n.
    template <typename Input, typename Output>
    void run16 (const double delays[8][16], Input&& input, Output&& output) noexcept
    {
        double* lines[8];
        for (size_t k = 0; k < 8; ++k)
            lines[k] = buffers[k].data();

        const int32_t length = size;
        int32_t w = writeIndex;

        for (int n = 0; n < 16; ++n)
        {
            double x[8];
            input (n, x);

            double y[8];
            for (size_t k = 0; k < 8; ++k)
                y[k] = delayline::writeAndRead (lines[k], length, w, x[k], delays[k][n]);

            output (n, y);
            w = delayline::advance (w, length);
        }

        writeIndex = w;
    }

    // Zeroes every line.
    void clear() noexcept;

    int32_t getSize() const noexcept { return size; }

private:
    std::array<std::vector<double>, 8> buffers;
    int32_t size;
    int32_t writeIndex = 0;
};

inline bool StereoFractionalDelay::aheadRuns (double d, const double* runs[2], double& fraction) const noexcept
{
    if (!(d >= 16.0 && d < (double)(size - 1)))
        return false;

    const int32_t i = (int32_t)d;
    if (!aheadRunsAt (i, runs))
        return false;

    fraction = d - i;
    return true;
}

inline bool StereoFractionalDelay::aheadRunsAt (int32_t i, const double* runs[2]) const noexcept
{
    // Sample n reads j + n and the one before it; 16 <= i keeps both older
    // than the chunk, i <= size - 2 keeps the one before off sample n's write.
    int32_t j = writeIndex - i;
    if (j < 0)
        j += size;

    if (j < 2 || j + 16 > size)
        return false;

    runs[0] = left.data() + j;
    runs[1] = right.data() + j;
    return true;
}

inline bool StereoFractionalDelay::gatherAhead (double d, double runs[2][18], double& fraction) const noexcept
{
    if (!(d >= 16.0 && d < (double)(size - 1)))
        return false;

    // The same samples aheadRuns would point at, two before the run first.
    const int32_t i = (int32_t)d;
    int32_t j = writeIndex - i - 2;
    if (j < 0)
        j += size;

    const double* const l = left.data();
    const double* const r = right.data();

    for (int k = 0; k < 18; ++k)
    {
        runs[0][k] = l[j];
        runs[1][k] = r[j];
        j = delayline::advance (j, size);
    }

    fraction = d - i;
    return true;
}

inline bool StereoFractionalDelay::writeRuns (double* runs[2]) noexcept
{
    if (writeIndex + 16 >= size)
        return false;

    runs[0] = left.data() + writeIndex;
    runs[1] = right.data() + writeIndex;
    return true;
}

inline void StereoFractionalDelay::write16 (const double in[2][16]) noexcept
{
    double* const l = left.data();
    double* const r = right.data();
    const int32_t length = size;
    int32_t w = writeIndex;

    // Mostly the chunk fits before the buffer's end: one straight run.
    if (w + 16 < length)
    {
        for (int n = 0; n < 16; ++n)
            l[w + n] = in[0][n];

        for (int n = 0; n < 16; ++n)
            r[w + n] = in[1][n];

        writeIndex = w + 16;
        return;
    }

    for (int n = 0; n < 16; ++n)
    {
        l[w] = in[0][n];
        r[w] = in[1][n];
        w = delayline::advance (w, length);
    }

    writeIndex = w;
}
