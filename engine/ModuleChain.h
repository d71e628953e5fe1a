#pragma once

#include "engine/AmbienceEngine.h"
#include "engine/ContourEngine.h"
#include "engine/EnsembleEngine.h"
#include "engine/ProcessingPath.h"
#include "engine/SlapbackEngine.h"
#include "engine/StereoEngine.h"
#include "engine/VibeEngine.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

// Module codes, in the order of the parameter groups and the editor's panels.
enum class ModuleCode : int
{
    contour = 0,
    vibe = 1,
    slapback = 2,
    ambience = 3,
    ensemble = 4,
    stereo = 5
};

constexpr int numModules = 6;

using ModuleOrder = std::array<int, numModules>;

// Whether every module code stands in exactly one slot; presets and the
// editor accept no other order.
bool isPermutation (const ModuleOrder& order) noexcept;

// Runs the switched-on module engines over a stereo signal in the module
// order: 16-sample chunks first, then single samples, so a block's output
// does not depend on how the host splits it.
//
// Threads: process, setEnabled and the engines' setters run on the audio
// thread (or in prepare, which the host never overlaps with processing). The
// order is written by the message thread as one packed atomic word, so the
// audio thread never sees half of a new order.
class ModuleChain
{
public:
    // The highest rate the engines are built for; a higher rate builds them
    // for this one, so their delay lines stay a few megabytes.
    static constexpr double maxSampleRate = 768000.0;

    ModuleChain();
    ~ModuleChain();

    // The rate prepare builds for: a rate above maxSampleRate (infinity
    // included) gives maxSampleRate, one of 0 or less or NaN gives 44100.
    static double boundedRate (double sampleRate) noexcept;

    // Builds all six engines anew when the bounded rate differs from the last
    // build; an unchanged rate keeps the engines and resets them, if they have
    // processed anything since they were built or last reset all together.
    // Either every engine is rebuilt or, when an allocation fails (the
    // exception propagates), none: the chain stays as it was, and the next
    // prepare tries again.
    void prepare (float sampleRate);

    void setEnabled (ModuleCode module, bool isOn) noexcept;
    bool isEnabled (ModuleCode module) const noexcept;

    // Any thread. A code outside 0..5 leaves its slot empty.
    void setOrder (const ModuleOrder& newOrder) noexcept;
    ModuleOrder getOrder() const noexcept;

    void resetEngine (ModuleCode module) noexcept;
    void resetAll() noexcept;

    // Input and output are two float channels each and may be the same. An
    // input sample that is infinite or not a number enters the engines as 0,
    // so it cannot stay in their state; finite samples pass as they are.
    void process (const float* const* input, float* const* output, int numSamples) noexcept;

    void processChunk (const double in[2][16], double out[2][16]) noexcept;
    void processSample (const double in[2], double out[2]) noexcept;

    double getPreparedRate() const noexcept { return preparedRate; }

    // Null until the first prepare.
    std::unique_ptr<AmbienceEngine> ambience;
    std::unique_ptr<EnsembleEngine> ensemble;
    std::unique_ptr<ContourEngine> contour;
    std::unique_ptr<SlapbackEngine> slapback;
    std::unique_ptr<StereoEngine> stereo;
    std::unique_ptr<VibeEngine> vibe;

private:
    static constexpr uint32_t emptySlot = 0xf;

    static uint32_t pack (const ModuleOrder& order) noexcept;

    // An infinite or NaN sample would stay in the engines' filters and lines
    // for good; it enters as silence.
    // Written as a comparison, not std::isfinite, so it inlines and the
    // chunk loop vectorizes: a NaN fails it too.
    static double finiteOrZero (double x) noexcept
    {
        return std::fabs (x) <= std::numeric_limits<double>::max() ? x : 0.0;
    }

    template <typename Visit>
    void forEachSlot (Visit&& visit) noexcept;

    // The engines in order over a chunk whose samples are all finite.
    void runChunk (double chunk[2][16]) noexcept;

    // runChunk on `count` chunks in a row, chunk i in rows 2i and 2i + 1,
    // one module over all of them before the next: the same output, with
    // only one engine's code in the instruction cache at a time.
    void runChunks (double (*rows)[16], int count) noexcept;

    // A chunk from the host's floats, each non-finite sample as 0, and back.
    static void loadChunk (const float* const* input, int start, double chunk[2][16]) noexcept;
    static void storeChunk (const double chunk[2][16], float* const* output, int start) noexcept;

#if HALCYRA_WIDE_PATH
    // loadChunk and storeChunk on `count` chunks in a row, in AVX2.
    __attribute__ ((target ("avx2"))) static void loadChunksWide (const float* const* input, int start, double (*rows)[16], int count) noexcept;
    __attribute__ ((target ("avx2"))) static void storeChunksWide (const double (*rows)[16], float* const* output, int start, int count) noexcept;
#endif

    // The chunks process converts and runs at a time: 256 samples, 4 KB on
    // the stack.
    static constexpr int groupChunks = 16;

    bool ambienceOn = true;
    bool ensembleOn = true;
    bool contourOn = true;
    bool slapbackOn = true;
    bool stereoOn = true;
    bool vibeOn = true;

    bool wide = processingpath::wideChosen(); // see processingpath::wideChosen

    // Four bits per slot, slot 0 in the lowest bits.
    std::atomic<uint32_t> order { pack ({ 0, 1, 2, 3, 4, 5 }) };

    // No host rate matches it, so the first prepare always builds.
    double preparedRate = 12345.123;

    // Set by processing, cleared by a build and by resetAll: an engine that
    // has processed nothing since holds nothing for a prepare to clear.
    std::atomic<bool> hasProcessed{false};
};
