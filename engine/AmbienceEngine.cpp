#include "engine/AmbienceEngine.h"

#include "engine/Lanes4.h"
#include "engine/ProcessingPath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979;

// Per network line, as factors of the sample rate: base delay and modulation
// depth in seconds, and the modulator's segment length in seconds. Even
// lines are fed from the left, odd ones from the right.
struct LineConstants
{
    double baseDelay, modDepth, period;
};

constexpr LineConstants lineConstants[8] = {
    {0.056, 0.001, 0.3225806451612903},
    {0.0627, 0.0011, 0.28571428571428575},
    {0.0729, 0.0017, 0.9090909090909091},
    {0.08070000000000001, 0.0006, 0.25},
    {0.0886, 0.001, 0.4347826086956522},
    {0.0936, 0.0011, 0.5263157894736843},
    {0.048600000000000004, 0.0017, 1.1111111111111112},
    {0.0438, 0.0006, 0.3125},
};

// Diffuser delays in ms at a size factor of 1; the size factor runs from
// 0.3 (size 0) to 1.5 (size 1).
constexpr double diffuserMs[4] = {2.0, 3.0, 7.0, 11.0};

// The longest network delay is rate x (0.0936 + 0.0011), inside 0.1 s.
constexpr double lineSeconds = 0.1;

double bounded (double value, double lo, double hi) noexcept
{
    return std::fmin (std::fmax (value, lo), hi);
}
} // namespace

AmbienceEngine::AmbienceEngine (double rate)
    : lines (rate, (int32_t)(std::ceil (rate * lineSeconds) + 1.0)),
      level (rate, 0.0),
      dampingFilter (rate),
      piOverFs (pi / rate),
      sampleRate (rate),
      wide (processingpath::wideChosen())
{
    decay.reset (rate);

    modulators.reserve (8);
    for (int k = 0; k < 8; ++k)
        modulators.emplace_back (rate, random);

    diffusers.reserve (4);
    for (int j = 0; j < 4; ++j)
        diffusers.emplace_back (rate, diffuserMaxMs);

    for (int k = 0; k < 8; ++k)
    {
        baseDelay[k] = rate * lineConstants[k].baseDelay;
        modDepth[k] = rate * lineConstants[k].modDepth;
        modulators[(size_t)k].setPeriod (lineConstants[k].period);
    }

    // A glide's value stays within 0 .. 1 (to a rounding), so each delay
    // within base .. base + depth; a sample's margin keeps every read ahead.
    delaysFitAhead = true;
    for (int k = 0; k < 8; ++k)
        delaysFitAhead = delaysFitAhead && baseDelay[k] - 1.0 >= 16.0 && baseDelay[k] + modDepth[k] + 1.0 <= (double)lines.getSize() - 17.0;

    setSize (0.0, 0.0);
}

void AmbienceEngine::setLevel (double gain) noexcept
{
    level.setTarget (bounded (gain, 0.0, 1.0), 100.0);
}

void AmbienceEngine::setSize (double size, double rampMs) noexcept
{
    // The states are read back at the delays they were made at.
    if (diffuserStatesInLines)
        restoreDiffuserStates();

    size = bounded (size, 0.0, 1.0);

    const double g = size * 0.35 + 0.25;
    decay.setTargetValue ((float)g);
    landed = false;
    outScale = 0.3535 / g;

    const double s = size * 1.2 + 0.3;
    for (int j = 0; j < 4; ++j)
        diffusers[(size_t)j].setDelay (s * diffuserMs[j] * 0.001 * sampleRate, rampMs);

    diffusersLanded = false;
}

// First-order bilinear low-pass: b0 = b1 = K / (K + 1), a1 = (K - 1) / (K + 1)
// with K = tan(pi fc / fs).
void AmbienceEngine::setDamping (double cutoffHz) noexcept
{
    const double fc = cutoffHz < 20.0 ? 20.0 : std::fmin (sampleRate * 0.49900001287460327, cutoffHz);
    const double K = std::tan (fc * piOverFs);
    const double w = 1.0 / (K + 1.0);

    landed = false;
    dampingFilter.firstOrder = true;
    dampingFilter.b0.setTarget (w * K, 100.0);
    dampingFilter.b1.setTarget (w * K, 100.0);
    dampingFilter.a1.setTarget ((K - 1.0) * w, 100.0);
}

void AmbienceEngine::reset() noexcept
{
    for (auto& y : lineOut)
        y = 0.0;

    level.snap();
    dampingFilter.b0.snap();
    dampingFilter.b1.snap();
    dampingFilter.b2.snap();
    dampingFilter.a1.snap();
    dampingFilter.a2.snap();
    for (int k = 0; k < 8; ++k)
    {
        dampingFilter.z1[k] = 0.0;
        dampingFilter.z2[k] = 0.0;
    }

    lines.clear();

    for (auto& modulator : modulators)
        modulator.restart();

    heldChunks = 0;
    landed = false;
    diffusersLanded = false;

    for (auto& diffuser : diffusers)
        diffuser.clear();

    diffuserStatesInLines = false;
}

void AmbienceEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
{
#if HALCYRA_WIDE_PATH
    if (wide)
    {
        processChunkWide (in, out);
        return;
    }
#endif

    processChunkWith<false> (in, out);
}

#if HALCYRA_WIDE_PATH
// The same code with four doubles to a vector register.
void AmbienceEngine::processChunkWide (const double in[2][16], double out[2][16]) noexcept
{
    processChunkWith<true> (in, out);
}
#endif

template <bool Wide>
inline void AmbienceEngine::processChunkWith (const double in[2][16], double out[2][16]) noexcept
{
    // The first diffuser reads the input, the others diffuse u in place;
    // each reads its chunk first also where it crosses its line's end.
    if (!diffusersLanded)
    {
        diffusersLanded = diffusers[0].hasLanded() && diffusers[1].hasLanded() && diffusers[2].hasLanded() && diffusers[3].hasLanded();

        if (diffusersLanded)
            for (size_t j = 0; j < 4; ++j)
                preparedDiffusers[j] = diffusers[j].prepareLanded();
    }

    double u[2][16];
    if (diffusersLanded && processingpath::shortcutsAllowed())
    {
        // From the second landed chunk on, each diffuser's first feedback
        // is read from its line and its state is left there.
        if (diffuserStatesInLines)
        {
            if (!AllpassDiffuser::processFourPreparedInLine (diffusers.data(), preparedDiffusers, in, u))
            {
                diffusers[0].processChunkPreparedInLine (preparedDiffusers[0], in, u);
                for (size_t j = 1; j < 4; ++j)
                    diffusers[j].processChunkPreparedInLine (preparedDiffusers[j], u, u);
            }
        }
        else
        {
            diffusers[0].processChunkPrepared (preparedDiffusers[0], in, u);
            for (size_t j = 1; j < 4; ++j)
                diffusers[j].processChunkPrepared (preparedDiffusers[j], u, u);

            diffuserStatesInLines = true;
        }
    }
    else
    {
        if (diffuserStatesInLines)
            restoreDiffuserStates();

        for (size_t j = 0; j < 4; ++j)
        {
            const double (*const from)[16] = j == 0 ? in : u;
#if HALCYRA_WIDE_PATH
            if constexpr (Wide)
                if (!diffusers[j].hasLanded() && diffusers[j].runGlidingAheadWide (from, u))
                    continue;
#endif
            diffusers[j].processChunkGathered (from, u);
        }
    }

    double wet[2][16];
    networkChunk<Wide> (u, wet);

    double lv[16];
    level.fill16 (lv);

    // Explicit vectors: out may be in, which keeps the compiler's loop scalar.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 16; n += 4)
        {
            Lanes4 x, w, l;
            lanes4::load (x, &in[c][n]);
            lanes4::load (w, &wet[c][n]);
            lanes4::load (l, &lv[n]);
            const Lanes4 y = x + w * l;
            lanes4::store (&out[c][n], y);
        }
}

// Once true, this stays so until a setter or reset() starts a glide.
bool AmbienceEngine::landedNow() const noexcept
{
    const RampedBiquad8& f = dampingFilter;
    return decay.countdown < 1 && f.firstOrder && f.b0.current == f.b0.target && f.b1.current == f.b1.target && f.a1.current == f.a1.target;
}

template <bool Wide>
inline void AmbienceEngine::networkChunk (const double u[2][16], double wet[2][16]) noexcept
{
    // Whether any modulator starts a new segment in this chunk: the draws
    // come from one source, so they must then stay in sample order.
    if (heldChunks == 0)
    {
        heldChunks = modulators[0].chunksHeld();
        for (size_t k = 1; k < 8; ++k)
            heldChunks = std::min (heldChunks, modulators[k].chunksHeld());
    }

    if (heldChunks == 0 || !processingpath::shortcutsAllowed())
    {
        for (int n = 0; n < 16; ++n)
        {
            const double un[2] = {u[0][n], u[1][n]};
            double w[2];
            runNetwork (un, w);
            wet[0][n] = w[0];
            wet[1][n] = w[1];
        }

        return;
    }

    --heldChunks;

    double delays[8][16];
    for (size_t k = 0; k < 8; ++k)
    {
        double m[16];
        modulators[k].fill16WithinSegment (m);

        for (int n = 0; n < 16; ++n)
            delays[k][n] = m[n] * modDepth[k] + baseDelay[k];
    }

    if (!landed)
        landed = landedNow();

#if HALCYRA_WIDE_PATH
    if constexpr (Wide)
    {
        if (landed ? networkAheadWide<false> (u, delays, wet) : dampingFilter.firstOrder && networkAheadWide<true> (u, delays, wet))
            return;
    }
#endif

    // The recursion's state in locals for the chunk.
    double lo[8];
    for (int k = 0; k < 8; ++k)
        lo[k] = lineOut[k];

    double fb = feedbackOf (lo);
    const double scale = outScale;

#if defined(__SSE2__)
    // With the loop gain and the damping coefficients landed, the network runs
    // as four pairs of lines, left and right lanes side by side: each lane's
    // arithmetic stays that of runNetwork, and every state stays in registers.
    RampedBiquad8& f = dampingFilter;
    if (landed)
    {
        const __m128d gdec = _mm_set1_pd ((double)decay.target);
        const __m128d b0v = _mm_set1_pd (f.b0.current);
        const __m128d b1v = _mm_set1_pd (f.b1.current);
        const __m128d a1v = _mm_set1_pd (f.a1.current);
        const __m128d scaleV = _mm_set1_pd (scale);

        __m128d z1[4], out[4];
        for (size_t p = 0; p < 4; ++p)
        {
            z1[p] = _mm_loadu_pd (f.z1 + 2 * p);
            out[p] = _mm_loadu_pd (lo + 2 * p);
        }

        auto input = [&] (int n, __m128d x[4])
        {
            const __m128d in = _mm_add_pd (_mm_set_pd (u[1][n], u[0][n]), _mm_set1_pd (fb));
            for (size_t p = 0; p < 4; ++p)
                x[p] = _mm_sub_pd (in, out[p]);
        };

        auto output = [&] (int n, const __m128d y[4])
        {
            for (size_t p = 0; p < 4; ++p)
            {
                const __m128d x = _mm_mul_pd (y[p], gdec);
                out[p] = _mm_add_pd (_mm_mul_pd (b0v, x), z1[p]);
                z1[p] = _mm_sub_pd (_mm_mul_pd (b1v, x), _mm_mul_pd (a1v, out[p]));
            }

            // Lane 0 sums lines 0, 2, 4, 6 and lane 1 lines 1, 3, 5, 7, in that order.
            __m128d w = _mm_setzero_pd();
            for (size_t p = 0; p < 4; ++p)
                w = _mm_add_pd (w, out[p]);

            w = _mm_mul_pd (w, scaleV);
            _mm_storel_pd (&wet[0][n], w);
            _mm_storeh_pd (&wet[1][n], w);

            double v[8];
            for (size_t p = 0; p < 4; ++p)
                _mm_storeu_pd (v + 2 * p, out[p]);

            double sum = v[0] + 0.0;
            for (int k = 1; k < 8; ++k)
                sum = sum + v[k];

            fb = sum * 0.25;
        };

        // On the wide path, only chunks whose reads cannot all come first.
        lines.run16Pairs (delays, input, output);

        for (size_t p = 0; p < 4; ++p)
        {
            _mm_storeu_pd (f.z1 + 2 * p, z1[p]);
            _mm_storeu_pd (lo + 2 * p, out[p]);
        }

        for (int k = 0; k < 8; ++k)
            lineOut[k] = lo[k];

        return;
    }
#endif

    lines.run16 (
        delays,
        [&] (int n, double o[8])
        {
            for (int k = 0; k < 8; ++k)
                o[k] = (u[k & 1][n] + fb) - lo[k];
        },
        [&] (int n, const double y[8])
        {
            const double gdec = decay.getNextValue();
            double o[8];
            for (int k = 0; k < 8; ++k)
                o[k] = y[k] * gdec;

            dampingFilter.processSample (o, lo);

            const double wetL = (((0.0 + lo[0]) + lo[2]) + lo[4]) + lo[6];
            const double wetR = (((0.0 + lo[1]) + lo[3]) + lo[5]) + lo[7];
            wet[0][n] = wetL * scale;
            wet[1][n] = wetR * scale;

            double sum = lo[0] + 0.0;
            for (int k = 1; k < 8; ++k)
                sum = sum + lo[k];

            fb = sum * 0.25;
        });

    for (int k = 0; k < 8; ++k)
        lineOut[k] = lo[k];
}

#if HALCYRA_WIDE_PATH
namespace
{
// [a1, a2, a3, b0]: the four samples after a's first.
__attribute__ ((target ("avx2"))) inline __m256d nextFour (__m256d a, __m256d b) noexcept
{
    return _mm256_shuffle_pd (a, _mm256_permute2f128_pd (a, b, 0x21), 0x5);
}
} // namespace

// Read first, the lines no longer feed the chunk's recursion: it is the
// damping filter of each line alone, run for all eight side by side (lanes
// are lines). The sums and the inputs to write then run four samples at a
// time (lanes are samples), each value the arithmetic of runNetwork.
template <bool Gliding>
bool AmbienceEngine::networkAheadWide (const double u[2][16], const double delays[8][16], double wet[2][16]) noexcept
{
    // Each line's delays follow one segment of its glide: a straight line
    // in n, computed by steps that keep their order (conversion, products
    // with fixed factors, sums with fixed terms), so they only rise or fall.
    if (!delaysFitAhead && !lines.readsAhead (delays, true))
        return false;

    // Mostly every line's delays keep one whole part over the chunk, so its
    // reads are two straight runs, read in the loop below; otherwise all
    // lines are read here.
    const double* runs[8];
    double wholes[8];
    const bool straight = lines.straightRuns (delays, runs, wholes);

    __m256d fed[8][4];
    if (!straight)
        lines.readAheadQuads (delays, fed, true);

    // Straight into the lines where the chunk's writes do not reach their end.
    double written[8][16];
    double* to[8];
    const bool direct = lines.writeRuns (to);
    if (!direct)
        for (size_t k = 0; k < 8; ++k)
            to[k] = written[k];

    RampedBiquad8& f = dampingFilter;
    __m256d gdec = _mm256_set1_pd ((double)decay.target);
    __m256d b0v = _mm256_set1_pd (f.b0.current);
    __m256d b1v = _mm256_set1_pd (f.b1.current);
    __m256d a1v = _mm256_set1_pd (f.a1.current);

    // A glide's 16 values per sample, in the order the sample form takes them.
    double gains[16], b0s[16], b1s[16], a1s[16];
    if constexpr (Gliding)
    {
        for (int n = 0; n < 16; ++n)
            gains[n] = decay.getNextValue();

        f.b0.fill16 (b0s);
        f.b1.fill16 (b1s);
        f.a1.fill16 (a1s);
    }

    const __m256d zero = _mm256_setzero_pd();
    const __m256d quarter = _mm256_set1_pd (0.25);
    const __m256d scaleV = _mm256_set1_pd (outScale);

    __m256d z1[2] = {_mm256_loadu_pd (f.z1), _mm256_loadu_pd (f.z1 + 4)};

    // The outputs of lines 4g .. 4g + 3 at the sample before: lineOut first.
    __m256d last[2] = {_mm256_loadu_pd (lineOut), _mm256_loadu_pd (lineOut + 4)};

    __m256d wetBefore[2] = {zero, zero};
    for (int q = 0; q < 4; ++q)
    {
        __m256d y[2][4]; // y[g][i]: sample 4q + i of lines 4g .. 4g + 3
        for (size_t g = 0; g < 2; ++g)
        {
            for (size_t r = 0; r < 4; ++r)
            {
                const size_t k = 4 * g + r;
                y[g][r] = straight ? delayline::readRunQuad (runs[k] + 4 * q, _mm256_sub_pd (_mm256_loadu_pd (&delays[k][4 * q]), _mm256_broadcast_sd (&wholes[k])))
                                   : fed[k][q];
            }

            wide::transpose4 (y[g]);
        }

        for (size_t i = 0; i < 4; ++i)
        {
            if constexpr (Gliding)
            {
                const size_t n = 4 * (size_t)q + i;
                gdec = _mm256_broadcast_sd (&gains[n]);
                b0v = _mm256_broadcast_sd (&b0s[n]);
                b1v = _mm256_broadcast_sd (&b1s[n]);
                a1v = _mm256_broadcast_sd (&a1s[n]);
            }

            for (size_t g = 0; g < 2; ++g)
            {
                const __m256d x = _mm256_mul_pd (y[g][i], gdec);
                const __m256d o = _mm256_add_pd (_mm256_mul_pd (b0v, x), z1[g]);
                z1[g] = _mm256_sub_pd (_mm256_mul_pd (b1v, x), _mm256_mul_pd (a1v, o));
                y[g][i] = o;
            }
        }

        // Back to lanes as samples, one sample early: o[k] holds line k's
        // outputs of samples 4q - 1 .. 4q + 2, which feed samples 4q .. 4q + 3.
        __m256d o[8];
        for (size_t g = 0; g < 2; ++g)
        {
            __m256d m[4] = {last[g], y[g][0], y[g][1], y[g][2]};
            last[g] = y[g][3];
            wide::transpose4 (m);

            for (size_t r = 0; r < 4; ++r)
                o[4 * g + r] = m[r];
        }

        const __m256d wetL = _mm256_mul_pd (_mm256_add_pd (_mm256_add_pd (_mm256_add_pd (_mm256_add_pd (zero, o[0]), o[2]), o[4]), o[6]), scaleV);
        const __m256d wetR = _mm256_mul_pd (_mm256_add_pd (_mm256_add_pd (_mm256_add_pd (_mm256_add_pd (zero, o[1]), o[3]), o[5]), o[7]), scaleV);
        if (q > 0)
        {
            _mm256_storeu_pd (&wet[0][4 * q - 4], nextFour (wetBefore[0], wetL));
            _mm256_storeu_pd (&wet[1][4 * q - 4], nextFour (wetBefore[1], wetR));
        }

        wetBefore[0] = wetL;
        wetBefore[1] = wetR;

        __m256d sum = _mm256_add_pd (o[0], zero);
        for (size_t k = 1; k < 8; ++k)
            sum = _mm256_add_pd (sum, o[k]);

        const __m256d fb = _mm256_mul_pd (sum, quarter);
        const __m256d in[2] = {_mm256_add_pd (_mm256_loadu_pd (&u[0][4 * q]), fb),
                               _mm256_add_pd (_mm256_loadu_pd (&u[1][4 * q]), fb)};

        for (size_t k = 0; k < 8; ++k)
            _mm256_storeu_pd (to[k] + 4 * q, _mm256_sub_pd (in[k & 1], o[k]));
    }

    // The wet signal of sample 15, from its outputs with lanes as lines:
    // lane 0 sums lines 0, 2, 4, 6 and lane 1 lines 1, 3, 5, 7, in that order.
    __m128d w = _mm_add_pd (_mm_setzero_pd(), _mm256_castpd256_pd128 (last[0]));
    w = _mm_add_pd (w, _mm256_extractf128_pd (last[0], 1));
    w = _mm_add_pd (w, _mm256_castpd256_pd128 (last[1]));
    w = _mm_add_pd (w, _mm256_extractf128_pd (last[1], 1));
    w = _mm_mul_pd (w, _mm_set1_pd (outScale));
    _mm256_storeu_pd (&wet[0][12], nextFour (wetBefore[0], _mm256_broadcastsd_pd (w)));
    _mm256_storeu_pd (&wet[1][12], nextFour (wetBefore[1], _mm256_broadcastsd_pd (_mm_unpackhi_pd (w, w))));

    _mm256_storeu_pd (f.z1, z1[0]);
    _mm256_storeu_pd (f.z1 + 4, z1[1]);
    _mm256_storeu_pd (lineOut, last[0]);
    _mm256_storeu_pd (lineOut + 4, last[1]);

    if (direct)
        lines.skipWritten16();
    else
        lines.write16 (written);

    return true;
}
#endif
