#pragma once

#include "engine/FractionalDelay.h"
#include "engine/Lanes4.h"
#include "engine/LinearRamp.h"
#include "engine/ProcessingPath.h"

#include <cstdint>

// A two-channel Schroeder allpass: v = x + g * s, y = s - g * v, and s is
// v read back through the line at the `line.delay` ramp, so the loop is
// delay + 1 samples long. clear() keeps the delay and the buffers' memory.
// Audio thread only; in place allowed.
class AllpassDiffuser
{
public:
    // The line holds `maxMs`; the gain starts at 0.5, the delay at 0.
    AllpassDiffuser (double rate, double maxMs);

    StereoFractionalDelay line;
    LinearRamp gain;
    double state[2] = {0.0, 0.0};

    // Delay in samples; the owner keeps it within the line (0 .. size - 1).
    void setDelay (double samples, double rampMs) noexcept { line.delay.setTarget (samples, rampMs); }

    void processSample (const double x[2], double y[2]) noexcept
    {
        const double g = gain.next();

        const double v[2] = {x[0] + g * state[0], x[1] + g * state[1]};
        y[0] = state[0] - g * v[0];
        y[1] = state[1] - g * v[1];

        const double d = line.delay.next();
        const double delays[2] = {d, d};
        line.processSample (v, delays, state);
    }

    // 16 processSample calls; x and y may be the same array.
    void processChunk (const double x[2][16], double y[2][16]) noexcept;

    // processChunk that also reads its chunk first when the chunk's reads
    // cross the line's end, from a copy of the samples they need.
    void processChunkGathered (const double x[2][16], double y[2][16]) noexcept;

    // processChunkGathered for an owner that knows hasLanded() holds.
    void processChunkLanded (const double x[2][16], double y[2][16]) noexcept;

    // Whether the gain and delay ramps have landed (and the chunk shortcuts
    // are allowed); this stays so until a setter or clear().
    bool hasLanded() const noexcept;

#if HALCYRA_WIDE_PATH
    // processChunk for a chunk whose gliding delays all reach back past it:
    // the reads come first, then the chunk runs four samples at a time.
    // False, with nothing done, for any other chunk.
    __attribute__ ((target ("avx2"))) bool runGlidingAheadWide (const double x[2][16], double y[2][16]) noexcept;
#endif

    // The landed delay's whole part and fraction, found once for an owner
    // whose ramps stay landed over many chunks.
    struct Prepared
    {
        int32_t whole = 0;
        double fraction = 0.0;
        bool ahead = false; // the delay reaches back past the chunk
    };

    // Made while hasLanded() holds; good while neither ramp changes.
    Prepared prepareLanded() const noexcept;

    // processChunkLanded with the delay's parts from prepareLanded().
    void processChunkPrepared (const Prepared& prepared, const double x[2][16], double y[2][16]) noexcept;

    // The feedback `state` holds is the line's read at the last sample's
    // delay, which the next chunk can read from the line itself. For chunks
    // run at the same landed delay as the sample before them, this is
    // processChunkPrepared except that `state` may be left behind; then
    // restoreState() must run before any other processing.
    void processChunkPreparedInLine (const Prepared& prepared, const double x[2][16], double y[2][16]) noexcept;

    // `state` from the line, at the landed delay.
    void restoreState() noexcept { line.lastReads (line.delay.current, state); }

    // processChunkPreparedInLine with fewer checks for the chunks, most of
    // them, whose reads and writes both lie in straight runs of the line.
    void processChunkStraightInLine (const Prepared& prepared, const double x[2][16], double y[2][16]) noexcept;

    // processChunkPreparedInLine on four diffusers in series, x into the
    // first and y out of the last, run together a quad of samples at a time
    // when every one of them reads and writes its chunk in straight runs;
    // false, with nothing done, otherwise.
    static bool processFourPreparedInLine (AllpassDiffuser* diffusers, const Prepared* prepared, const double x[2][16], double y[2][16]) noexcept;

    void clear() noexcept;

private:
    // Whether 16 writes at `to` leave the reads run[-2] .. run[15] alone
    // (the same offsets hold in both channels).
    static bool apart (const double* run, const double* to) noexcept
    {
        const auto r = (uintptr_t)run;
        const auto t = (uintptr_t)to;
        return r + 16 * sizeof (double) <= t || t + 16 * sizeof (double) <= r - 2 * sizeof (double);
    }

    // Sample by sample, for a chunk whose ramps move or whose reads wrap.
    void runEach (const double x[2][16], double y[2][16]) noexcept;

    // The landed chunk from its read runs (runs[c][-2] .. runs[c][15]).
    // StateInLine: sample 0's feedback is read from the runs as well, and
    // `state` is left behind (see processChunkPreparedInLine).
    template <bool StateInLine = false>
    void runAhead (const double* const runs[2], double f, const double x[2][16], double y[2][16]) noexcept;

    // runAhead's arithmetic, writing the chunk's line inputs to `to`.
    template <bool StateInLine>
    void runAheadInto (const double* const runs[2], double* const to[2], double f, const double x[2][16], double y[2][16]) noexcept;
};

inline bool AllpassDiffuser::hasLanded() const noexcept
{
    return gain.current == gain.target && line.delay.current == line.delay.target && processingpath::shortcutsAllowed();
}

inline void AllpassDiffuser::processChunk (const double x[2][16], double y[2][16]) noexcept
{
    // With both ramps landed and the loop longer than the chunk, every state
    // the chunk feeds back is already in the line: read them all first, and
    // the 16 samples no longer wait on each other.
    if (hasLanded())
    {
        const double* runs[2];
        double f;

        if (line.aheadRuns (line.delay.current, runs, f))
        {
            runAhead (runs, f, x, y);
            return;
        }
    }

    runEach (x, y);
}

inline void AllpassDiffuser::runEach (const double x[2][16], double y[2][16]) noexcept
{
    double g[16], d[16];
    gain.fill16 (g);
    line.delay.fill16 (d);

    // Locals for the state: written through `y`, it would be reloaded every sample.
    double s0 = state[0];
    double s1 = state[1];

    double d2[2][16];
    for (int n = 0; n < 16; ++n)
    {
        d2[0][n] = d[n];
        d2[1][n] = d[n];
    }

    line.run16 (
        d2,
        [&] (int n, double v[2])
        {
            v[0] = x[0][n] + g[n] * s0;
            v[1] = x[1][n] + g[n] * s1;
            y[0][n] = s0 - g[n] * v[0];
            y[1][n] = s1 - g[n] * v[1];
        },
        [&] (int, const double fed[2])
        {
            s0 = fed[0];
            s1 = fed[1];
        });

    state[0] = s0;
    state[1] = s1;
}

#if HALCYRA_WIDE_PATH
inline bool AllpassDiffuser::runGlidingAheadWide (const double x[2][16], double y[2][16]) noexcept
{
    if (!processingpath::shortcutsAllowed())
        return false;

    // The delays first: a chunk that does not read ahead leaves the ramp as it was.
    const LinearRamp before = line.delay;
    double d[16];
    line.delay.fill16 (d);

    __m256d fed[2][4];
    if (!line.readAheadMonotone (d, fed))
    {
        line.delay = before;
        return false;
    }

    double g[16];
    gain.fill16 (g);

    // Sample n feeds back what sample n - 1 read, sample 0 the state: each
    // quad's reads turned one lane up, the lane before carried in.
    double v[2][16];
    for (size_t c = 0; c < 2; ++c)
    {
        __m256d carried = _mm256_set1_pd (state[c]);
        for (size_t q = 0; q < 4; ++q)
        {
            const __m256d turned = _mm256_permute4x64_pd (fed[c][q], 0x93);
            const __m256d s = _mm256_blend_pd (turned, carried, 0x1);
            carried = turned;

            const size_t n = 4 * q;
            const __m256d gn = _mm256_loadu_pd (g + n);
            const __m256d vn = _mm256_add_pd (_mm256_loadu_pd (&x[c][n]), _mm256_mul_pd (gn, s));
            _mm256_storeu_pd (&v[c][n], vn);
            _mm256_storeu_pd (&y[c][n], _mm256_sub_pd (s, _mm256_mul_pd (gn, vn)));
        }

        state[c] = _mm256_cvtsd_f64 (carried);
    }

    line.write16 (v);
    return true;
}
#endif

template <bool StateInLine>
inline void AllpassDiffuser::runAheadInto (const double* const runs[2], double* const to[2], double f, const double x[2][16], double y[2][16]) noexcept
{
    const double g = gain.current;

    for (int c = 0; c < 2; ++c)
    {
        const double* const a = runs[c];
        double* const t = to[c];

        for (int n = 0; n < 16; n += 4)
        {
            Lanes4 newer, older, in;
            lanes4::load (newer, a + n - 1);
            lanes4::load (older, a + n - 2);
            lanes4::load (in, &x[c][n]);

            Lanes4 s = (older - newer) * f + newer;
            if (!StateInLine && n == 0)
                s[0] = state[c];

            const Lanes4 vn = in + g * s;
            const Lanes4 yn = s - g * vn;
            lanes4::store (&t[n], vn);
            lanes4::store (&y[c][n], yn);
        }

        if (!StateInLine)
            state[c] = (a[14] - a[15]) * f + a[15];
    }
}

template <bool StateInLine>
inline void AllpassDiffuser::runAhead (const double* const runs[2], double f, const double x[2][16], double y[2][16]) noexcept
{

    // Straight into the line where the chunk's writes miss its reads.
    double v[2][16];
    double* to[2] = {v[0], v[1]};
    const bool direct = line.writeRuns (to) && apart (runs[0], to[0]);
    if (!direct)
    {
        to[0] = v[0];
        to[1] = v[1];
    }

    runAheadInto<StateInLine> (runs, to, f, x, y);

    if (direct)
        line.skipWritten16();
    else
        line.write16 (v);
}

inline void AllpassDiffuser::processChunkGathered (const double x[2][16], double y[2][16]) noexcept
{
    if (hasLanded())
    {
        processChunkLanded (x, y);
        return;
    }

    runEach (x, y);
}

inline void AllpassDiffuser::processChunkLanded (const double x[2][16], double y[2][16]) noexcept
{
    const double* runs[2];
    double f;

    if (line.aheadRuns (line.delay.current, runs, f))
    {
        runAhead (runs, f, x, y);
        return;
    }

    double gathered[2][18];
    if (line.gatherAhead (line.delay.current, gathered, f))
    {
        const double* const from[2] = {gathered[0] + 2, gathered[1] + 2};
        runAhead (from, f, x, y);
        return;
    }

    runEach (x, y);
}

inline AllpassDiffuser::Prepared AllpassDiffuser::prepareLanded() const noexcept
{
    // The bounds of StereoFractionalDelay::aheadRuns.
    Prepared prepared;
    const double d = line.delay.current;
    prepared.ahead = d >= 16.0 && d < (double)(line.getSize() - 1);

    if (prepared.ahead)
    {
        prepared.whole = (int32_t)d;
        prepared.fraction = d - prepared.whole;
    }

    return prepared;
}

inline void AllpassDiffuser::processChunkPrepared (const Prepared& prepared, const double x[2][16], double y[2][16]) noexcept
{
    const double* runs[2];
    if (prepared.ahead && line.aheadRunsAt (prepared.whole, runs))
    {
        runAhead (runs, prepared.fraction, x, y);
        return;
    }

    processChunkLanded (x, y);
}

inline bool AllpassDiffuser::processFourPreparedInLine (AllpassDiffuser* diffusers, const Prepared* prepared, const double x[2][16], double y[2][16]) noexcept
{
    const double* runs[4][2];
    double* to[4][2];
    for (size_t j = 0; j < 4; ++j)
        if (!(prepared[j].ahead && diffusers[j].line.straightRunsAt (prepared[j].whole, runs[j], to[j])))
            return false;

    // Locals, so the stores into the lines cannot make them reload.
    double f[4], g[4];
    for (size_t j = 0; j < 4; ++j)
    {
        f[j] = prepared[j].fraction;
        g[j] = diffusers[j].gain.current;
    }

    // Each diffuser's reads reach back past the chunk, so the quads pass
    // through all four in turn with the arithmetic of runAhead.
    for (size_t c = 0; c < 2; ++c)
        for (int n = 0; n < 16; n += 4)
        {
            Lanes4 v;
            lanes4::load (v, &x[c][n]);

            for (size_t j = 0; j < 4; ++j)
            {
                const double* const a = runs[j][c];

                Lanes4 newer, older;
                lanes4::load (newer, a + n - 1);
                lanes4::load (older, a + n - 2);

                const Lanes4 s = (older - newer) * f[j] + newer;
                const Lanes4 vn = v + g[j] * s;
                v = s - g[j] * vn;
                lanes4::store (&to[j][c][n], vn);
            }

            lanes4::store (&y[c][n], v);
        }

    for (size_t j = 0; j < 4; ++j)
        diffusers[j].line.skipWritten16();

    return true;
}

inline void AllpassDiffuser::processChunkStraightInLine (const Prepared& prepared, const double x[2][16], double y[2][16]) noexcept
{
    const double* runs[2];
    double* to[2];
    if (!(prepared.ahead && line.straightRunsAt (prepared.whole, runs, to)))
    {
        processChunkPreparedInLine (prepared, x, y);
        return;
    }

    // Sample 0's feedback is read from the line too.
    runAheadInto<true> (runs, to, prepared.fraction, x, y);
    line.skipWritten16();
}

inline void AllpassDiffuser::processChunkPreparedInLine (const Prepared& prepared, const double x[2][16], double y[2][16]) noexcept
{
    const double* runs[2];
    if (prepared.ahead && line.aheadRunsAt (prepared.whole, runs))
    {
        runAhead<true> (runs, prepared.fraction, x, y);
        return;
    }

    restoreState();
    processChunkLanded (x, y);
}
