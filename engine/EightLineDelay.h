#pragma once

#include "engine/DelayReads.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

// The eight-channel member of the delay lines (FractionalDelay.h), for the
// room's network. The same preconditions hold: 0 <= delay <= size - 1 for
// every read; the buffers are allocated by the constructor only; clear()
// zeroes them and keeps the write position.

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
