#pragma once

#include "engine/Lanes4.h"
#include "engine/LinearRamp.h"
#include "engine/ProcessingPath.h"
#include "engine/Transpose4.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if HALCYRA_WIDE_PATH
#include <immintrin.h>
#endif

// A coupled-form sine oscillator with one phase offset per output channel;
// both outputs lie between 0 and 1. reset() returns the oscillator to phase 0
// and lands every ramp, so the channel offsets keep the values they reached.
// Audio thread only.
struct QuadratureLfo
{
    explicit QuadratureLfo (double rate);

    LinearRamp increment; // radians per sample: the rate in Hz times radiansPerHz
    LinearRamp cosPhase[2];
    LinearRamp sinPhase[2];
    double sinState = 0.0;
    double cosState = 1.0;
    double radiansPerHz;

    // processChunk makes the next chunk's rotation while it maps the present
    // one, so that its serial latency overlaps the owner's work. The next
    // chunk takes it only if it starts from the very state and landed
    // increment it was made from: it then equals the rotation itself.
    struct Ahead
    {
        double s[16];
        double c[16];
        double fromSin = 0.0;
        double fromCos = 0.0;
        double inc = 0.0;
        bool valid = false;
    };

    // Channel 0 or 1 glides to an offset of `degrees`; other channels are ignored.
    void setChannelPhase (int channel, double degrees, double rampMs) noexcept;

    void processSample (double out[2]) noexcept
    {
        const double inc = increment.next();
        const double cos0 = cosPhase[0].next();
        const double cos1 = cosPhase[1].next();
        const double sin0 = sinPhase[0].next();
        const double sin1 = sinPhase[1].next();

        rotate (inc);
        out[0] = output (cos0, sin0);
        out[1] = output (cos1, sin1);
    }

    void processChunk (double out[2][16]) noexcept;

    // Which of N oscillators rotate alike (same increment ramp, same state)
    // and which of those also map alike (same phase offsets).
    template <size_t N>
    struct Sharing
    {
        size_t numDistinct = 0;
        size_t distinct[N] = {}; // the first oscillator of each rotation
        size_t rotationOf[N] = {};
        size_t outputsOf[N] = {}; // an earlier oscillator with the same outputs, or itself
        bool landed = false;      // every ramp of every oscillator had landed
    };

    // The sharing of the oscillators' next chunk. Made while every ramp has
    // landed it holds for every later chunk and sample too, until a setter or
    // reset touches one of them: oscillators that rotate and map alike keep
    // doing so, bit for bit.
    template <size_t N>
    static void planChunks (QuadratureLfo* const (&lfos)[N], Sharing<N>& plan) noexcept
    {
        plan.numDistinct = 0;
        plan.landed = true;

        for (size_t k = 0; k < N; ++k)
        {
            size_t r = 0;
            while (r < plan.numDistinct && !lfos[k]->rotatesLike (*lfos[plan.distinct[r]]))
                ++r;

            if (r == plan.numDistinct)
                plan.distinct[plan.numDistinct++] = k;

            plan.rotationOf[k] = r;
            plan.landed = plan.landed && lfos[k]->hasLanded();
        }

        // An oscillator that also has the same phase offsets as an earlier
        // one gives the same outputs.
        for (size_t k = 0; k < N; ++k)
        {
            plan.outputsOf[k] = k;

            for (size_t j = 0; j < k; ++j)
                if (plan.rotationOf[j] == plan.rotationOf[k] && lfos[k]->phasesLike (*lfos[j]))
                {
                    plan.outputsOf[k] = j;
                    break;
                }
        }
    }

    // processChunk on N oscillators at once, as `plan` shares them: the
    // distinct rotations run side by side, which hides each one's serial
    // latency, and shared outputs are computed once. Without CopyShared,
    // out[k] is left unwritten for an oscillator whose outputs are those of
    // plan.outputsOf[k].
    // Wide takes the AVX2 rotation, inside AVX2 functions only.
    template <size_t N, bool CopyShared = true, bool Wide = false>
    static void runChunks (QuadratureLfo* const (&lfos)[N], const Sharing<N>& plan, double (*out)[2][16]) noexcept
    {
        QuadratureLfo* distinct[N];
        for (size_t r = 0; r < plan.numDistinct; ++r)
            distinct[r] = lfos[plan.distinct[r]];

        double s[N][16], c[N][16];
#if HALCYRA_WIDE_PATH
        if constexpr (Wide)
        {
            if (plan.landed && plan.numDistinct <= 4)
                rotateLandedLanes (distinct, plan.numDistinct, s, c);
            else
                rotateSideBySide (distinct, plan.numDistinct, s, c);
        }
        else
#endif
        {
            rotateSideBySide (distinct, plan.numDistinct, s, c);
        }

        for (size_t k = 0; k < N; ++k)
        {
            QuadratureLfo& lfo = *lfos[k];
            const size_t r = plan.rotationOf[k];

            if (plan.distinct[r] != k)
            {
                // Its increment ramp advances as the one it shares would;
                // a landed one stays as it is.
                if (!plan.landed)
                {
                    double unused[16];
                    lfo.increment.fill16 (unused);
                }

                lfo.sinState = s[r][15];
                lfo.cosState = c[r][15];
            }

            if (plan.outputsOf[k] != k)
            {
                if (!plan.landed)
                    lfo.advancePhases16();

                if constexpr (CopyShared)
                    std::memcpy (out[k], out[plan.outputsOf[k]], sizeof (double) * 2 * 16);
            }
            else if (plan.landed)
            {
                lfo.mapChunkLanded (s[r], c[r], out[k]);
            }
            else
            {
                lfo.mapChunk (s[r], c[r], out[k]);
            }
        }
    }

    // planChunks and runChunks for one chunk.
    template <size_t N>
    static void processChunks (QuadratureLfo* const (&lfos)[N], double (*out)[2][16]) noexcept
    {
        Sharing<N> plan;
        planChunks (lfos, plan);
        runChunks (lfos, plan, out);
    }

    void reset() noexcept;

private:
    // True when both would compute the same rotation over the next samples.
    bool rotatesLike (const QuadratureLfo& other) const noexcept
    {
        return sameBits (sinState, other.sinState) && sameBits (cosState, other.cosState) && sameBits (increment.current, other.increment.current) && sameBits (increment.target, other.increment.target) && sameBits (increment.step, other.increment.step);
    }

    bool phasesLike (const QuadratureLfo& other) const noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
            if (!sameRamp (cosPhase[ch], other.cosPhase[ch]) || !sameRamp (sinPhase[ch], other.sinPhase[ch]))
                return false;

        return true;
    }

    static bool sameRamp (const LinearRamp& a, const LinearRamp& b) noexcept
    {
        return sameBits (a.current, b.current) && sameBits (a.target, b.target) && sameBits (a.step, b.step);
    }

    bool hasLanded() const noexcept
    {
        bool landed = increment.current == increment.target;
        for (int ch = 0; ch < 2; ++ch)
            landed = landed && cosPhase[ch].current == cosPhase[ch].target && sinPhase[ch].current == sinPhase[ch].target;

        return landed;
    }

    // The phase ramps advance over a chunk as mapChunk would advance them.
    void advancePhases16() noexcept
    {
        double unused[16];
        for (int ch = 0; ch < 2; ++ch)
        {
            cosPhase[ch].fill16 (unused);
            sinPhase[ch].fill16 (unused);
        }
    }

    // Whether `ahead` holds the next chunk's rotation.
    bool aheadHolds() const noexcept
    {
        return ahead.valid && increment.current == increment.target && sameBits (increment.current, ahead.inc) && sameBits (sinState, ahead.fromSin) && sameBits (cosState, ahead.fromCos) && processingpath::shortcutsAllowed();
    }

    // The rotation of the chunk after the present one, if the increment has landed.
    void rotateAhead() noexcept;

    Ahead ahead;

    static bool sameBits (double a, double b) noexcept
    {
        uint64_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }

    // The outputs of a chunk from the rotation's 16 sines and cosines.
    void mapChunk (const double* __restrict s, const double* __restrict c, double (*__restrict out)[16]) noexcept;

    // mapChunk with both channels' offsets landed.
    void mapChunkLanded (const double* __restrict s, const double* __restrict c, double (*__restrict out)[16]) const noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const double cp = cosPhase[ch].current;
            const double sp = sinPhase[ch].current;

            for (int n = 0; n < 16; ++n)
                out[ch][n] = mapped (s[n], c[n], cp, sp);
        }
    }

    // Rotates `count` oscillators over a chunk, writing each one's sines and
    // cosines after every sample and leaving its final state.
    static void rotateSideBySide (QuadratureLfo* const* lfos, size_t count, double (*s)[16], double (*c)[16]) noexcept;

#if HALCYRA_WIDE_PATH
    // rotateSideBySide for 1 .. 4 oscillators whose increments have landed,
    // one to a lane of a vector register: each lane the same arithmetic.
    __attribute__ ((target ("avx2"))) static void rotateLandedLanes (QuadratureLfo* const* lfos, size_t count, double (*s)[16], double (*c)[16]) noexcept;
#endif

    // The new sine feeds the cosine update, which keeps the loop stable.
    void rotate (double inc) noexcept
    {
        sinState = cosState * inc + sinState;
        cosState = cosState - inc * sinState;
    }

    double output (double cosPhi, double sinPhi) const noexcept { return mapped (sinState, cosState, cosPhi, sinPhi); }

public:
    // sin(theta + phi) mapped into 0 .. 1, from the oscillator's sine and cosine.
    static double mapped (double s, double c, double cosPhi, double sinPhi) noexcept
    {
        double o = s * cosPhi + c * sinPhi;
        o = 0.5 * o;
        return o + 0.5;
    }
};

namespace quadraturelfo
{
// M rotations interleaved over one chunk, M known to the compiler so the
// states stay in locals: stored through the outputs, they would have to be
// reloaded every sample.
template <size_t M>
inline void rotateEach (QuadratureLfo* const* lfos, double (*s)[16], double (*c)[16]) noexcept
{
    double inc[M][16], sv[M], cv[M];

    for (size_t k = 0; k < M; ++k)
    {
        lfos[k]->increment.fill16 (inc[k]);
        sv[k] = lfos[k]->sinState;
        cv[k] = lfos[k]->cosState;
    }

    // Stored four samples at a time, as one vector each: read back as
    // vectors, single stores would stall the loads that follow.
    for (int n = 0; n < 16; n += 4)
    {
        double sq[M][4], cq[M][4];

        for (int i = 0; i < 4; ++i)
        {
            for (size_t k = 0; k < M; ++k)
            {
                sv[k] = cv[k] * inc[k][n + i] + sv[k];
                cv[k] = cv[k] - inc[k][n + i] * sv[k];
                sq[k][i] = sv[k];
                cq[k][i] = cv[k];
            }
        }

        for (size_t k = 0; k < M; ++k)
        {
            const Lanes4 sines = {sq[k][0], sq[k][1], sq[k][2], sq[k][3]};
            const Lanes4 cosines = {cq[k][0], cq[k][1], cq[k][2], cq[k][3]};
            lanes4::store (&s[k][n], sines);
            lanes4::store (&c[k][n], cosines);
        }
    }

    for (size_t k = 0; k < M; ++k)
    {
        lfos[k]->sinState = sv[k];
        lfos[k]->cosState = cv[k];
    }
}
} // namespace quadraturelfo

inline void QuadratureLfo::rotateSideBySide (QuadratureLfo* const* lfos, size_t count, double (*s)[16], double (*c)[16]) noexcept
{
    // Four at a time at most: more would not fit the registers.
    while (count > 0)
    {
        switch (count)
        {
            case 1:
                quadraturelfo::rotateEach<1> (lfos, s, c);
                return;
            case 2:
                quadraturelfo::rotateEach<2> (lfos, s, c);
                return;
            case 3:
                quadraturelfo::rotateEach<3> (lfos, s, c);
                return;
            default:
                quadraturelfo::rotateEach<4> (lfos, s, c);
                break;
        }

        lfos += 4;
        s += 4;
        c += 4;
        count -= 4;
    }
}

#if HALCYRA_WIDE_PATH
__attribute__ ((target ("avx2"))) inline void QuadratureLfo::rotateLandedLanes (QuadratureLfo* const* lfos, size_t count, double (*s)[16], double (*c)[16]) noexcept
{
    // Lanes past `count` repeat the first oscillator and are dropped.
    double sv[4], cv[4], iv[4];
    for (size_t k = 0; k < 4; ++k)
    {
        const QuadratureLfo& lfo = *lfos[k < count ? k : 0];
        sv[k] = lfo.sinState;
        cv[k] = lfo.cosState;
        iv[k] = lfo.increment.current;
    }

    __m256d sl = _mm256_loadu_pd (sv);
    __m256d cl = _mm256_loadu_pd (cv);
    const __m256d inc = _mm256_loadu_pd (iv);

    for (int n = 0; n < 16; n += 4)
    {
        __m256d sq[4], cq[4];
        for (int i = 0; i < 4; ++i)
        {
            sl = _mm256_add_pd (_mm256_mul_pd (cl, inc), sl);
            cl = _mm256_sub_pd (cl, _mm256_mul_pd (inc, sl));
            sq[i] = sl;
            cq[i] = cl;
        }

        // Sample-major quads become each oscillator's four samples.
        wide::transpose4 (sq);
        wide::transpose4 (cq);

        for (size_t k = 0; k < count; ++k)
        {
            _mm256_storeu_pd (&s[k][n], sq[k]);
            _mm256_storeu_pd (&c[k][n], cq[k]);
        }
    }

    _mm256_storeu_pd (sv, sl);
    _mm256_storeu_pd (cv, cl);
    for (size_t k = 0; k < count; ++k)
    {
        lfos[k]->sinState = sv[k];
        lfos[k]->cosState = cv[k];
    }
}
#endif

inline void QuadratureLfo::mapChunk (const double* __restrict s, const double* __restrict c, double (*__restrict out)[16]) noexcept
{
    const LinearRamp* const cosRamps[2] = {&cosPhase[0], &cosPhase[1]};
    const LinearRamp* const sinRamps[2] = {&sinPhase[0], &sinPhase[1]};

    for (int ch = 0; ch < 2; ++ch)
    {
        // A landed offset is one value for the whole chunk.
        if (cosRamps[ch]->current == cosRamps[ch]->target && sinRamps[ch]->current == sinRamps[ch]->target)
        {
            const double cp = cosRamps[ch]->current;
            const double sp = sinRamps[ch]->current;

            for (int n = 0; n < 16; ++n)
                out[ch][n] = mapped (s[n], c[n], cp, sp);

            continue;
        }

        double cp[16], sp[16];
        cosPhase[ch].fill16 (cp);
        sinPhase[ch].fill16 (sp);

        for (int n = 0; n < 16; ++n)
            out[ch][n] = mapped (s[n], c[n], cp[n], sp[n]);
    }
}

inline void QuadratureLfo::rotateAhead() noexcept
{
    ahead.valid = increment.current == increment.target && processingpath::shortcutsAllowed();
    if (!ahead.valid)
        return;

    const double inc = increment.current;
    double sv = sinState;
    double cv = cosState;
    ahead.inc = inc;
    ahead.fromSin = sv;
    ahead.fromCos = cv;

    for (int n = 0; n < 16; n += 4)
    {
        double sq[4], cq[4];

        for (int i = 0; i < 4; ++i)
        {
            sv = cv * inc + sv;
            cv = cv - inc * sv;
            sq[i] = sv;
            cq[i] = cv;
        }

        const Lanes4 sines = {sq[0], sq[1], sq[2], sq[3]};
        const Lanes4 cosines = {cq[0], cq[1], cq[2], cq[3]};
        lanes4::store (&ahead.s[n], sines);
        lanes4::store (&ahead.c[n], cosines);
    }
}

inline void QuadratureLfo::processChunk (double out[2][16]) noexcept
{
    double s[16], c[16];

    if (aheadHolds())
    {
        for (int n = 0; n < 16; n += 4)
        {
            Lanes4 v;
            lanes4::load (v, &ahead.s[n]);
            lanes4::store (&s[n], v);
            lanes4::load (v, &ahead.c[n]);
            lanes4::store (&c[n], v);
        }

        sinState = s[15];
        cosState = c[15];
    }
    else
    {
        QuadratureLfo* const self = this;
        rotateSideBySide (&self, 1, &s, &c);
    }

    rotateAhead();
    mapChunk (s, c, out);
}
