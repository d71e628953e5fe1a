#pragma once

#include "engine/AllpassDiffuser.h"
#include "engine/LinearRamp.h"
#include "engine/ModulatedDelay.h"
#include "engine/ProcessingPath.h"
#include "engine/QuadratureLfo.h"

#include <array>

// The four-voice chorus module. Each voice is a modulated delay (two at
// 0.9 Hz, two at 3.8 Hz) followed by an allpass diffuser and a slow gain
// wobble; the voices' sum is inverted, halved and mixed with the dry signal by
// the wet and dry gains. Both gains start at 0, so a new engine is silent
// until setWetDry arrives. reset() clears every line, returns the LFOs to
// phase 0 with the channel offsets they had reached and lands every ramp.
// It draws no random numbers. Audio thread only (setters included); in place
// allowed.
class EnsembleEngine
{
public:
    explicit EnsembleEngine (double sampleRate);

    // Gains of the chorus and of the dry signal, gliding over 100 ms; each
    // bounded to 0 .. 1 (NaN gives 0). The caller passes sqrt(a), sqrt(1 - a).
    void setWetDry (double wet, double dry) noexcept;

    // Pitch swing of the fast voices in cents; the slow voices get half.
    // Negative or NaN depths mean no swing; large ones stop at the voice
    // lines' depth cap.
    void setDepthCents (double cents) noexcept;

    // Right-channel phase offset of every LFO, in degrees, over 100 ms;
    // bounded to 0 .. 180 (NaN gives 0).
    void setSpread (double degrees) noexcept;

    void reset() noexcept;

    void processSample (const double in[2], double out[2]) noexcept;
    void processChunk (const double in[2][16], double out[2][16]) noexcept;

    static constexpr int numVoices = 4;

    double getSampleRate() const noexcept { return sampleRate; }

    // A read-only view of voice 0 .. 3, for tests; while chunks run steady
    // its LFO's state may lag behind.
    const ModulatedDelay& getVoice (int i) const noexcept { return voices[(size_t)i]; }

private:
    // The gain of one voice: lfo * depth + offset, between 0.9 and 1.0.
    struct AmplitudeLfo
    {
        AmplitudeLfo (double rate, double phaseDegrees);

        QuadratureLfo lfo;
        LinearRamp depth;
        LinearRamp offset;
    };

    // The chunk form; Wide takes the AVX2 reads, inside processChunkWide only.
    template <bool Wide>
    void processChunkWith (const double in[2][16], double out[2][16]) noexcept;

    // For a chunk that does not follow a steady one: brings the states back
    // and makes the sharing plan and steadyHolds.
    void planChunk() noexcept;

    // processChunkWith while steadyHolds.
    template <bool Wide>
    void processSteady (const double in[2][16], double out[2][16]) noexcept;

    template <bool Wide, size_t Count>
    bool readShared (const double x[2][16], const double (*delays)[2][16], double (*y)[2][16]) noexcept;

#if HALCYRA_WIDE_PATH
    HALCYRA_AVX2_FLATTEN void processChunkWide (const double in[2][16], double out[2][16]) noexcept;
#endif

    std::array<ModulatedDelay, numVoices> voices;
    std::array<AmplitudeLfo, numVoices> amplitudeLfos;
    std::array<AllpassDiffuser, numVoices> diffusers;
    // Whether the voices' depth ramps and the gains' depth and offset ramps
    // have all landed.
    bool rampsLanded() const noexcept;

    // How the eight LFOs (the voices', then the gains') share their work;
    // kept while it holds, that is from a plan made with every ramp landed
    // (the LFOs' and those of rampsLanded) until a setter or reset.
    QuadratureLfo::Sharing<2 * numVoices> lfoSharing;
    bool lfoSharingHolds = false;
    bool pairsAlike = false; // voices 2 and 3 swing as 0 and 1, from the plan
    // The plan holds with the pairs alike, and the wet, dry and diffuser
    // ramps have landed too; until a setter or reset.
    bool steadyHolds = false;
    std::array<AllpassDiffuser::Prepared, numVoices> preparedDiffusers; // while steadyHolds
    // The distinct rotations' chunks while steadyHolds, rotation r in row r:
    // this chunk's, and the next one's, made piece by piece between this
    // chunk's stages so that its serial chain overlaps their work.
    struct Rotations
    {
        double s[4][16];
        double c[4][16];
    };
    std::array<Rotations, 2> rotations{};
    size_t rotationNow = 0;
    bool rotationAhead = false; // rotations[rotationNow] already holds this chunk's
    // Each rotation's state (one to a lane) after the latest chunk made.
    double chainSin[4] = {}, chainCos[4] = {}, chainInc[4] = {};
    // The LFOs' states are those the last steady chunk's rotations ended
    // at; restoreLfoStates() writes them back before anything else runs.
    bool lfoStatesInRotations = false;
    void restoreLfoStates() noexcept;

    // The diffusers' states are in their lines only (see
    // AllpassDiffuser::processChunkPreparedInLine).
    bool diffuserStatesInLines = false;
    void restoreDiffuserStates() noexcept;
    LinearRamp dryGain;
    LinearRamp wetGain;
    double sampleRate;
    bool wide; // chosen when built: see processingpath::wideChosen
};
