#include "engine/EnsembleEngine.h"

#include "engine/Lanes4.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double rampMs = 100.0;

// The voice lines hold 50 cents at 0.1 Hz; the voices run far faster, so the
// depth cap is only reached by depths far outside the parameter's range.
constexpr double voiceMaxCents = 50.0;
constexpr double voiceMinRateHz = 0.1;

constexpr double voiceRateHz[EnsembleEngine::numVoices] = {0.9, 3.8, 0.9, 3.8};
constexpr double voicePhaseDegrees[EnsembleEngine::numVoices] = {0.0, 20.0, 0.0, 20.0};
constexpr double diffuserDelayMs[EnsembleEngine::numVoices] = {2.0, 3.0, 5.0, 7.0};
constexpr double diffuserLineMs = 8.0;

ModulatedDelay makeVoice (double sampleRate, int i)
{
    ModulatedDelay voice (sampleRate, voiceMaxCents, voiceMinRateHz);
    voice.setDepthRatio (0.0, 0.0);
    voice.setRate (voiceRateHz[i], 0.0);
    voice.lfo.setChannelPhase (0, voicePhaseDegrees[i], 0.0);
    voice.lfo.setChannelPhase (1, voicePhaseDegrees[i], 0.0);
    return voice;
}

AllpassDiffuser makeDiffuser (double sampleRate, int i)
{
    AllpassDiffuser diffuser (sampleRate, diffuserLineMs);
    diffuser.setDelay (diffuserDelayMs[i] * 0.001 * sampleRate, 0.0);
    return diffuser;
}

bool sameBits (double a, double b) noexcept
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

bool sameRamp (const LinearRamp& a, const LinearRamp& b) noexcept
{
    return sameBits (a.current, b.current) && sameBits (a.target, b.target) && sameBits (a.step, b.step);
}

// Four samples p * 4 .. p * 4 + 3 of up to four rotations, one to a lane,
// each lane the arithmetic of QuadratureLfo's rotation.
inline void rotateLanes (Lanes4& sl, Lanes4& cl, const Lanes4& inc, Lanes4 (&sq)[4], Lanes4 (&cq)[4]) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        sl = cl * inc + sl;
        cl = cl - inc * sl;
        sq[i] = sl;
        cq[i] = cl;
    }
}

// rotateLanes with rotation k's samples stored to s[k] and c[k].
inline void rotateQuad (Lanes4& sl, Lanes4& cl, const Lanes4& inc, size_t count, int p, double (*s)[16], double (*c)[16]) noexcept
{
    Lanes4 sq[4], cq[4];
    rotateLanes (sl, cl, inc, sq, cq);

    for (size_t k = 0; k < count; ++k)
        for (int i = 0; i < 4; ++i)
        {
            s[k][4 * p + i] = sq[i][k];
            c[k][4 * p + i] = cq[i][k];
        }
}

#if HALCYRA_WIDE_PATH
// rotateQuad, transposed in AVX2 registers.
__attribute__ ((target ("avx2"))) inline void rotateQuadWide (Lanes4& sl, Lanes4& cl, const Lanes4& inc, size_t count, int p, double (*s)[16], double (*c)[16]) noexcept
{
    Lanes4 sq[4], cq[4];
    rotateLanes (sl, cl, inc, sq, cq);

    __m256d ms[4] = {(__m256d)sq[0], (__m256d)sq[1], (__m256d)sq[2], (__m256d)sq[3]};
    __m256d mc[4] = {(__m256d)cq[0], (__m256d)cq[1], (__m256d)cq[2], (__m256d)cq[3]};
    wide::transpose4 (ms);
    wide::transpose4 (mc);

    for (size_t k = 0; k < count; ++k)
    {
        _mm256_storeu_pd (&s[k][4 * p], ms[k]);
        _mm256_storeu_pd (&c[k][4 * p], mc[k]);
    }
}
#endif

double bounded (double x, double low, double high) noexcept
{
    if (!(x >= low))
        return low;

    return x > high ? high : x;
}
} // namespace

EnsembleEngine::AmplitudeLfo::AmplitudeLfo (double rate, double phaseDegrees)
    : lfo (rate),
      depth (rate, 0.1),
      offset (rate, 0.9)
{
    lfo.increment.setTarget (3.0 * lfo.radiansPerHz, 0.0);
    lfo.setChannelPhase (0, phaseDegrees, 0.0);
    lfo.setChannelPhase (1, phaseDegrees, 0.0);
}

EnsembleEngine::EnsembleEngine (double rate)
    : voices{makeVoice (rate, 0), makeVoice (rate, 1), makeVoice (rate, 2), makeVoice (rate, 3)},
      amplitudeLfos{AmplitudeLfo (rate, 0.0), AmplitudeLfo (rate, 60.0), AmplitudeLfo (rate, 120.0), AmplitudeLfo (rate, 180.0)},
      diffusers{makeDiffuser (rate, 0), makeDiffuser (rate, 1), makeDiffuser (rate, 2), makeDiffuser (rate, 3)},
      dryGain (rate, 0.0),
      wetGain (rate, 0.0),
      sampleRate (rate),
      wide (processingpath::wideChosen())
{
}

void EnsembleEngine::setWetDry (double wet, double dry) noexcept
{
    wetGain.setTarget (bounded (wet, 0.0, 1.0), rampMs);
    dryGain.setTarget (bounded (dry, 0.0, 1.0), rampMs);
    steadyHolds = false;
}

void EnsembleEngine::setDepthCents (double cents) noexcept
{
    // A negative depth would read ahead of the write position; +inf is fine,
    // it lands on the cap.
    if (!(cents > 0.0))
        cents = 0.0;

    const double slowRatio = std::pow (2.0, (cents * 0.5) / 1200.0) - 1.0;
    const double fastRatio = std::pow (2.0, cents / 1200.0) - 1.0;

    for (int i = 0; i < numVoices; ++i)
        voices[(size_t)i].setDepthRatio (i % 2 == 0 ? slowRatio : fastRatio, rampMs);

    lfoSharingHolds = false;
    steadyHolds = false;
}

void EnsembleEngine::setSpread (double degrees) noexcept
{
    degrees = bounded (degrees, 0.0, 180.0);

    for (int i = 0; i < numVoices; ++i)
    {
        voices[(size_t)i].lfo.setChannelPhase (1, voicePhaseDegrees[i] + degrees, rampMs);
        amplitudeLfos[(size_t)i].lfo.setChannelPhase (1, 60.0 * i + degrees, rampMs);
    }

    lfoSharingHolds = false;
    steadyHolds = false;
}

void EnsembleEngine::reset() noexcept
{
    for (auto& voice : voices)
        voice.reset();

    for (auto& amplitude : amplitudeLfos)
    {
        amplitude.lfo.reset();
        amplitude.depth.snap();
        amplitude.offset.snap();
    }

    for (auto& diffuser : diffusers)
        diffuser.clear();

    diffuserStatesInLines = false;
    lfoStatesInRotations = false;

    wetGain.snap();
    dryGain.snap();
    lfoSharingHolds = false;
    steadyHolds = false;
}

// out_c = wet * (sum_c * -0.5) + dry * x_c, where sum_c adds, voice by voice,
// diffused(delayed(x))_c * (depth * lfo_c + offset).
// Every voice reads the same input, so voice 0's line holds it for all four;
// the other voices' lines stay unused.
void EnsembleEngine::restoreDiffuserStates() noexcept
{
    for (auto& diffuser : diffusers)
        diffuser.restoreState();

    diffuserStatesInLines = false;
}

void EnsembleEngine::restoreLfoStates() noexcept
{
    QuadratureLfo* const lfos[2 * numVoices] = {&voices[0].lfo, &voices[1].lfo, &voices[2].lfo, &voices[3].lfo,
                                                &amplitudeLfos[0].lfo, &amplitudeLfos[1].lfo,
                                                &amplitudeLfos[2].lfo, &amplitudeLfos[3].lfo};
    const Rotations& last = rotations[rotationNow ^ 1];

    for (size_t k = 0; k < 2 * (size_t)numVoices; ++k)
    {
        lfos[k]->sinState = last.s[lfoSharing.rotationOf[k]][15];
        lfos[k]->cosState = last.c[lfoSharing.rotationOf[k]][15];
    }

    lfoStatesInRotations = false;
}

void EnsembleEngine::processSample (const double in[2], double out[2]) noexcept
{
    if (lfoStatesInRotations)
        restoreLfoStates();

    // The LFOs move on from their states here.
    rotationAhead = false;

    if (diffuserStatesInLines)
        restoreDiffuserStates();

    const double x[2] = {in[0], in[1]};
    double sum[2] = {0.0, 0.0};

    double delays[numVoices][2];
    for (size_t i = 0; i < (size_t)numVoices; ++i)
    {
        ModulatedDelay& voice = voices[i];
        const double dep = voice.depth.next();
        double l[2];
        voice.lfo.processSample (l);
        delays[i][0] = dep * l[0];
        delays[i][1] = dep * l[1];
    }

    double read[numVoices][2];
    voices[0].line.processSampleShared (x, delays, read, (size_t)numVoices);

    for (size_t i = 0; i < (size_t)numVoices; ++i)
    {
        double y[2] = {read[i][0], read[i][1]};
        diffusers[i].processSample (y, y);

        AmplitudeLfo& amplitude = amplitudeLfos[i];
        const double d = amplitude.depth.next();
        const double o = amplitude.offset.next();
        double l[2];
        amplitude.lfo.processSample (l);

        for (int c = 0; c < 2; ++c)
        {
            const double a = d * l[c] + o;
            y[c] = y[c] * a;
            sum[c] = sum[c] + y[c];
        }
    }

    const double w = wetGain.next();
    const double dr = dryGain.next();

    for (int c = 0; c < 2; ++c)
        out[c] = w * (sum[c] * -0.5) + dr * x[c];
}

bool EnsembleEngine::rampsLanded() const noexcept
{
    bool landed = true;
    for (size_t i = 0; i < (size_t)numVoices; ++i)
    {
        const AmplitudeLfo& amplitude = amplitudeLfos[i];
        landed = landed && voices[i].depth.current == voices[i].depth.target && amplitude.depth.current == amplitude.depth.target && amplitude.offset.current == amplitude.offset.target;
    }

    return landed;
}

template <bool Wide, size_t Count>
inline bool EnsembleEngine::readShared (const double x[2][16], const double (*delays)[2][16], double (*y)[2][16]) noexcept
{
#if HALCYRA_WIDE_PATH
    if constexpr (Wide)
        return voices[0].line.processChunkSharedWide<Count> (x, delays, y);
#endif

    (void)x;
    (void)delays;
    (void)y;
    return false;
}

// With every ramp landed each LFO output is mapped where it is used: the
// voices' into their delays, the gains' inside the gain, sum and mix pass.
// Every value keeps the arithmetic and order of processSample.
template <bool Wide>
inline void rotateQuadFor (Lanes4& sl, Lanes4& cl, const Lanes4& inc, size_t count, int p, double (*s)[16], double (*c)[16]) noexcept
{
#if HALCYRA_WIDE_PATH
    if constexpr (Wide)
    {
        rotateQuadWide (sl, cl, inc, count, p, s, c);
        return;
    }
#endif

    rotateQuad (sl, cl, inc, count, p, s, c);
}

template <bool Wide>
inline void EnsembleEngine::processSteady (const double in[2][16], double out[2][16]) noexcept
{
    const size_t count = lfoSharing.numDistinct;
    Rotations& now = rotations[rotationNow];
    Rotations& next = rotations[rotationNow ^ 1];
    Lanes4 sl, cl, inc;

    if (rotationAhead)
    {
        lanes4::load (sl, chainSin);
        lanes4::load (cl, chainCos);
        lanes4::load (inc, chainInc);
    }
    else
    {
        QuadratureLfo* const lfos[2 * numVoices] = {&voices[0].lfo, &voices[1].lfo, &voices[2].lfo, &voices[3].lfo,
                                                    &amplitudeLfos[0].lfo, &amplitudeLfos[1].lfo,
                                                    &amplitudeLfos[2].lfo, &amplitudeLfos[3].lfo};

        // Lanes past `count` repeat the first rotation and are dropped.
        for (size_t k = 0; k < 4; ++k)
        {
            const QuadratureLfo& lfo = *lfos[lfoSharing.distinct[k < count ? k : 0]];
            sl[k] = lfo.sinState;
            cl[k] = lfo.cosState;
            inc[k] = lfo.increment.current;
        }

        for (int p = 0; p < 4; ++p)
            rotateQuadFor<Wide> (sl, cl, inc, count, p, now.s, now.c);
    }

    const double (&s)[4][16] = now.s;
    const double (&c)[4][16] = now.c;

    rotateQuadFor<Wide> (sl, cl, inc, count, 0, next.s, next.c);

    // Voices 0 and 1 read for their pairs.
    double delays[2][2][16];
    double y[numVoices][2][16];
    bool read = false;

#if HALCYRA_WIDE_PATH
    if constexpr (Wide)
    {
        // The delays are made four at a time where the line reads them.
        const double* const sv[2] = {s[lfoSharing.rotationOf[0]], s[lfoSharing.rotationOf[1]]};
        const double* const cv[2] = {c[lfoSharing.rotationOf[0]], c[lfoSharing.rotationOf[1]]};
        const double dep[2] = {voices[0].depth.current, voices[1].depth.current};
        const double cp[2][2] = {{voices[0].lfo.cosPhase[0].current, voices[0].lfo.cosPhase[1].current},
                                 {voices[1].lfo.cosPhase[0].current, voices[1].lfo.cosPhase[1].current}};
        const double sp[2][2] = {{voices[0].lfo.sinPhase[0].current, voices[0].lfo.sinPhase[1].current},
                                 {voices[1].lfo.sinPhase[0].current, voices[1].lfo.sinPhase[1].current}};

        // dep * QuadratureLfo::mapped, four samples at a time.
        const auto delayQuad = [&] (size_t i, int ch, int q, Lanes4& d)
        {
            Lanes4 sq, cq;
            lanes4::load (sq, sv[i] + 4 * q);
            lanes4::load (cq, cv[i] + 4 * q);

            Lanes4 o = sq * cp[i][ch] + cq * sp[i][ch];
            o = 0.5 * o;
            o = o + 0.5;
            d = dep[i] * o;
        };

        rotateQuadFor<Wide> (sl, cl, inc, count, 1, next.s, next.c);
        read = voices[0].line.processChunkSharedMade<2> (in, delayQuad, delays, y);
    }
    else
#endif
    {
        for (size_t i = 0; i < 2; ++i)
        {
            const QuadratureLfo& lfo = voices[i].lfo;
            const double* const sv = s[lfoSharing.rotationOf[i]];
            const double* const cv = c[lfoSharing.rotationOf[i]];
            const double dep = voices[i].depth.current;

            for (int ch = 0; ch < 2; ++ch)
            {
                const double cp = lfo.cosPhase[ch].current;
                const double sp = lfo.sinPhase[ch].current;

                for (int n = 0; n < 16; ++n)
                    delays[i][ch][n] = dep * QuadratureLfo::mapped (sv[n], cv[n], cp, sp);
            }
        }

        rotateQuadFor<Wide> (sl, cl, inc, count, 1, next.s, next.c);
    }

    if (!read)
        voices[0].line.processChunkShared<2> (in, delays, y);

    rotateQuadFor<Wide> (sl, cl, inc, count, 2, next.s, next.c);

    // The first steady chunk follows samples that may have run at other
    // delays; from then on each chunk follows one at the same landed delay.
    if (diffuserStatesInLines)
    {
        diffusers[2].processChunkStraightInLine (preparedDiffusers[2], y[0], y[2]);
        diffusers[3].processChunkStraightInLine (preparedDiffusers[3], y[1], y[3]);
        diffusers[0].processChunkStraightInLine (preparedDiffusers[0], y[0], y[0]);
        diffusers[1].processChunkStraightInLine (preparedDiffusers[1], y[1], y[1]);
    }
    else
    {
        diffusers[2].processChunkPrepared (preparedDiffusers[2], y[0], y[2]);
        diffusers[3].processChunkPrepared (preparedDiffusers[3], y[1], y[3]);
        diffusers[0].processChunkPrepared (preparedDiffusers[0], y[0], y[0]);
        diffusers[1].processChunkPrepared (preparedDiffusers[1], y[1], y[1]);
        diffuserStatesInLines = true;
    }

    rotateQuadFor<Wide> (sl, cl, inc, count, 3, next.s, next.c);
    lanes4::store (chainSin, sl);
    lanes4::store (chainCos, cl);
    lanes4::store (chainInc, inc);
    rotationNow ^= 1;
    rotationAhead = true;
    lfoStatesInRotations = true;

    const double w = wetGain.current;
    const double dr = dryGain.current;

    // Locals, so the stores to `out` cannot make them reload.
    const double* gainSin[numVoices];
    const double* gainCos[numVoices];
    for (size_t i = 0; i < (size_t)numVoices; ++i)
    {
        gainSin[i] = s[lfoSharing.rotationOf[(size_t)numVoices + i]];
        gainCos[i] = c[lfoSharing.rotationOf[(size_t)numVoices + i]];
    }

    // Voice by voice, a channel's four sums in registers; each sample's sum
    // still adds the voices in order. In place is fine: `in` is read only
    // after every voice's work.
    for (int ch = 0; ch < 2; ++ch)
    {
        Lanes4 sum[4];
        for (int q = 0; q < 4; ++q)
            sum[q] = Lanes4{0.0, 0.0, 0.0, 0.0};

        for (size_t i = 0; i < (size_t)numVoices; ++i)
        {
            const AmplitudeLfo& amplitude = amplitudeLfos[i];
            const double* const sv = gainSin[i];
            const double* const cv = gainCos[i];
            const double cp = amplitude.lfo.cosPhase[ch].current;
            const double sp = amplitude.lfo.sinPhase[ch].current;
            const double d = amplitude.depth.current;
            const double o = amplitude.offset.current;

            for (int q = 0; q < 4; ++q)
            {
                Lanes4 sq, cq, yq;
                lanes4::load (sq, sv + 4 * q);
                lanes4::load (cq, cv + 4 * q);
                lanes4::load (yq, &y[i][ch][4 * q]);

                // QuadratureLfo::mapped, four samples at a time.
                Lanes4 l = sq * cp + cq * sp;
                l = 0.5 * l;
                l = l + 0.5;

                sum[q] = sum[q] + yq * (d * l + o);
            }
        }

        for (int q = 0; q < 4; ++q)
        {
            Lanes4 xq;
            lanes4::load (xq, &in[ch][4 * q]);
            const Lanes4 mixed = w * (sum[q] * -0.5) + dr * xq;
            lanes4::store (&out[ch][4 * q], mixed);
        }
    }
}

void EnsembleEngine::planChunk() noexcept
{
    QuadratureLfo* const lfos[2 * numVoices] = {&voices[0].lfo, &voices[1].lfo, &voices[2].lfo, &voices[3].lfo,
                                                &amplitudeLfos[0].lfo, &amplitudeLfos[1].lfo,
                                                &amplitudeLfos[2].lfo, &amplitudeLfos[3].lfo};

    if (diffuserStatesInLines)
        restoreDiffuserStates();

    if (lfoStatesInRotations)
        restoreLfoStates();

    if (!lfoSharingHolds)
    {
        QuadratureLfo::planChunks (lfos, lfoSharing);
        lfoSharingHolds = lfoSharing.landed && rampsLanded();

        // The two slow voices, and the two fast ones, often swing alike
        // (same rate, depth and phases): the sharing plan and equal depth
        // ramps tell so, and hold it with the plan.
        pairsAlike = lfoSharing.outputsOf[2] == 0 && lfoSharing.outputsOf[3] == 1 && sameRamp (voices[2].depth, voices[0].depth) && sameRamp (voices[3].depth, voices[1].depth);
    }

    steadyHolds = lfoSharingHolds && pairsAlike && lfoSharing.numDistinct <= 4 && wetGain.current == wetGain.target && dryGain.current == dryGain.target;
    rotationAhead = false;
    for (const auto& diffuser : diffusers)
        steadyHolds = steadyHolds && diffuser.hasLanded();

    if (steadyHolds)
        for (size_t i = 0; i < (size_t)numVoices; ++i)
            preparedDiffusers[i] = diffusers[i].prepareLanded();
}

// Voice by voice over the 16 samples, accumulating each sample's sum in the
// same voice order as processSample. The eight LFOs run first, side by side.
template <bool Wide>
inline void EnsembleEngine::processChunkWith (const double in[2][16], double out[2][16]) noexcept
{
    if (!steadyHolds)
        planChunk();

    if (steadyHolds)
    {
        processSteady<Wide> (in, out);
        return;
    }

    // l[k] holds LFO k's outputs only where the plan gives it its own;
    // the others are read at lfoSharing.outputsOf[k].
    double l[2 * numVoices][2][16];
    QuadratureLfo* const lfos[2 * numVoices] = {&voices[0].lfo, &voices[1].lfo, &voices[2].lfo, &voices[3].lfo,
                                                &amplitudeLfos[0].lfo, &amplitudeLfos[1].lfo,
                                                &amplitudeLfos[2].lfo, &amplitudeLfos[3].lfo};

    // Every LFO's ramps and the voices' depth and gain ramps have landed.
    const bool steady = lfoSharingHolds;

    QuadratureLfo::runChunks<2 * numVoices, false, Wide> (lfos, lfoSharing, l);

    double x[2][16];
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 16; ++n)
            x[c][n] = in[c][n];

    double delays[numVoices][2][16];
    for (size_t i = 0; i < (size_t)numVoices; ++i)
    {
        const double (&vl)[2][16] = l[lfoSharing.outputsOf[i]];

        // With every ramp landed the depth is one value, and a pair alike
        // needs only its first voice's delays.
        if (steady)
        {
            if (pairsAlike && i >= 2)
                break;

            const double dep = voices[i].depth.current;
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 16; ++n)
                    delays[i][c][n] = dep * vl[c][n];

            continue;
        }

        double dep[16];
        voices[i].depth.fill16 (dep);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                delays[i][c][n] = dep[n] * vl[c][n];
    }

    // Identical delays on the shared line read identical samples, so a pair
    // alike (known from the plan, or else from the delays) reads once into
    // its first voice; the second voice's
    // diffuser then takes that read before the first diffuses it in place.
    double y[numVoices][2][16];
    const bool readTwo = pairsAlike || (std::memcmp (delays[2], delays[0], sizeof delays[0]) == 0 && std::memcmp (delays[3], delays[1], sizeof delays[1]) == 0);
    if (readTwo)
    {
        if (!readShared<Wide, 2> (x, delays, y))
            voices[0].line.processChunkShared<2> (x, delays, y);

        diffusers[2].processChunkGathered (y[0], y[2]);
        diffusers[3].processChunkGathered (y[1], y[3]);
        diffusers[0].processChunkGathered (y[0], y[0]);
        diffusers[1].processChunkGathered (y[1], y[1]);
    }
    else
    {
        if (!readShared<Wide, (size_t)numVoices> (x, delays, y))
            voices[0].line.processChunkShared<(size_t)numVoices> (x, delays, y);

        for (size_t i = 0; i < (size_t)numVoices; ++i)
            diffusers[i].processChunkGathered (y[i], y[i]);
    }

    const double (&al0)[2][16] = l[lfoSharing.outputsOf[(size_t)numVoices + 0]];
    const double (&al1)[2][16] = l[lfoSharing.outputsOf[(size_t)numVoices + 1]];
    const double (&al2)[2][16] = l[lfoSharing.outputsOf[(size_t)numVoices + 2]];
    const double (&al3)[2][16] = l[lfoSharing.outputsOf[(size_t)numVoices + 3]];

    // Landed ramps are one value for the whole chunk: the voices' gains, sum
    // and final mix then run in one pass, in the order of processSample.
    if (steady && wetGain.current == wetGain.target && dryGain.current == dryGain.target)
    {
        const double d[numVoices] = {amplitudeLfos[0].depth.current, amplitudeLfos[1].depth.current,
                                     amplitudeLfos[2].depth.current, amplitudeLfos[3].depth.current};
        const double o[numVoices] = {amplitudeLfos[0].offset.current, amplitudeLfos[1].offset.current,
                                     amplitudeLfos[2].offset.current, amplitudeLfos[3].offset.current};
        const double w = wetGain.current;
        const double dr = dryGain.current;

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
            {
                double sum = 0.0;
                sum = sum + y[0][c][n] * (d[0] * al0[c][n] + o[0]);
                sum = sum + y[1][c][n] * (d[1] * al1[c][n] + o[1]);
                sum = sum + y[2][c][n] * (d[2] * al2[c][n] + o[2]);
                sum = sum + y[3][c][n] * (d[3] * al3[c][n] + o[3]);
                out[c][n] = w * (sum * -0.5) + dr * x[c][n];
            }

        return;
    }

    // Zeroed by vector stores: a zeroing loop becomes a slow string store.
    double sum[2][16];
    const Lanes4 zero = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 16; n += 4)
            lanes4::store (&sum[c][n], zero);

    for (size_t i = 0; i < (size_t)numVoices; ++i)
    {
        AmplitudeLfo& amplitude = amplitudeLfos[i];
        const double (&al)[2][16] = l[lfoSharing.outputsOf[(size_t)numVoices + i]];

        if (amplitude.depth.current == amplitude.depth.target && amplitude.offset.current == amplitude.offset.target)
        {
            const double d = amplitude.depth.current;
            const double o = amplitude.offset.current;

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 16; ++n)
                {
                    const double a = d * al[c][n] + o;
                    y[i][c][n] = y[i][c][n] * a;
                    sum[c][n] = sum[c][n] + y[i][c][n];
                }

            continue;
        }

        double d[16], o[16];
        amplitude.depth.fill16 (d);
        amplitude.offset.fill16 (o);

        for (int c = 0; c < 2; ++c)
        {
            for (int n = 0; n < 16; ++n)
            {
                const double a = d[n] * al[c][n] + o[n];
                y[i][c][n] = y[i][c][n] * a;
                sum[c][n] = sum[c][n] + y[i][c][n];
            }
        }
    }

    if (wetGain.current == wetGain.target && dryGain.current == dryGain.target)
    {
        const double w = wetGain.current;
        const double dr = dryGain.current;

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                out[c][n] = w * (sum[c][n] * -0.5) + dr * x[c][n];

        return;
    }

    double w[16], dr[16];
    wetGain.fill16 (w);
    dryGain.fill16 (dr);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 16; ++n)
            out[c][n] = w[n] * (sum[c][n] * -0.5) + dr[n] * x[c][n];
}

void EnsembleEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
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
void EnsembleEngine::processChunkWide (const double in[2][16], double out[2][16]) noexcept
{
    processChunkWith<true> (in, out);
}
#endif
