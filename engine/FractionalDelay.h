#pragma once

#include "engine/DelayReads.h"
#include "engine/Lanes4.h"
#include "engine/LinearRamp.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Delay lines read at a fractional delay by linear interpolation: one and
// two channels here, eight in EightLineDelay.h. Each sample is written
// before it is read, so a delay of 0 returns the input itself.
//
// Precondition for every read: 0 <= delay <= size - 1 samples. The lines do
// not check it; their owners bound the delays they pass (or ramp to). A
// delay a little outside that range (above -1, below size + 1) still reads
// inside the buffer, only not the wanted samples.
//
// Buffers are allocated by the constructor only; clear() zeroes them and
// keeps the write position. Processing in place (out == in) is allowed.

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
