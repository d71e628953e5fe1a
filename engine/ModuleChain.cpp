/*
 * Converts host floats to doubles, runs them in place through up to six effect engines in an
 * adjustable order, and converts the result back. process handles whole 16-sample chunks in groups
 * and the remainder through processSample; both paths walk the packed order word with forEachSlot
 * and skip an engine that is off or not yet built. Until prepare has built the engines, the signal
 * passes with only its non-finite samples replaced. Both paths raise hasProcessed, which tells a
 * later prepare at the same rate whether there is state to clear.
 */
#include "engine/ModuleChain.h"

#include <algorithm>
#include <cmath>

#if HALCYRA_WIDE_PATH
#include <immintrin.h>
#endif

ModuleChain::ModuleChain() = default;

// Members go in reverse: Vibe, Stereo, Slapback, Contour, Ensemble, Ambience.
ModuleChain::~ModuleChain() = default;

double ModuleChain::boundedRate (double sampleRate) noexcept
{
    // The negated test also catches NaN, for which the comparison is false; infinity passes here
    // and fails the one below, so it gives the maximum.
    if (!(sampleRate > 0.0))
        return 44100.0;

    return sampleRate < maxSampleRate ? sampleRate : maxSampleRate;
}

void ModuleChain::prepare (float sampleRate)
{
    const auto rate = boundedRate (static_cast<double> (sampleRate));

    // The bounded rates are compared, so going from 800000 to 900000 Hz, both held at 768000,
    // keeps the engines.
    if (rate == preparedRate)
    {
        if (hasProcessed.load (std::memory_order_relaxed))
            resetAll();

        return;
    }

    // All six are built before any replaces its predecessor, and the rate is
    // recorded last, so a failed allocation leaves a whole chain for the old rate.
    auto newAmbience = std::make_unique<AmbienceEngine> (rate);
    auto newEnsemble = std::make_unique<EnsembleEngine> (rate);
    auto newContour = std::make_unique<ContourEngine> (rate);
    auto newSlapback = std::make_unique<SlapbackEngine> (rate);
    auto newStereo = std::make_unique<StereoEngine> (rate);
    auto newVibe = std::make_unique<VibeEngine> (rate);

    // Nothing from here on can throw. Each move destroys the engine it replaces, so a raw pointer
    // or reference to an old engine is dead after a rebuild.
    ambience = std::move (newAmbience);
    ensemble = std::move (newEnsemble);
    contour = std::move (newContour);
    slapback = std::move (newSlapback);
    stereo = std::move (newStereo);
    vibe = std::move (newVibe);
    preparedRate = rate;
    hasProcessed.store (false, std::memory_order_relaxed);
}

// Sets a flag only: an engine that is switched off keeps its state and resumes from it, unless
// resetEngine is called in between.
void ModuleChain::setEnabled (ModuleCode module, bool isOn) noexcept
{
    switch (module)
    {
        case ModuleCode::contour:  contourOn = isOn; break;
        case ModuleCode::vibe:     vibeOn = isOn; break;
        case ModuleCode::slapback: slapbackOn = isOn; break;
        case ModuleCode::ambience: ambienceOn = isOn; break;
        case ModuleCode::ensemble: ensembleOn = isOn; break;
        case ModuleCode::stereo:   stereoOn = isOn; break;
    }
}

bool ModuleChain::isEnabled (ModuleCode module) const noexcept
{
    switch (module)
    {
        case ModuleCode::contour:  return contourOn;
        case ModuleCode::vibe:     return vibeOn;
        case ModuleCode::slapback: return slapbackOn;
        case ModuleCode::ambience: return ambienceOn;
        case ModuleCode::ensemble: return ensembleOn;
        case ModuleCode::stereo:   return stereoOn;
    }

    return false;
}

// Slot n takes bits 4n to 4n + 3. The order 5, -1, 0, 1, 2, 3 packs to 0x3210f5: the 5 lands in
// the lowest nibble and the invalid -1 becomes 0xf. Repeated codes are kept as given;
// isPermutation is the check for those.
uint32_t ModuleChain::pack (const ModuleOrder& newOrder) noexcept
{
    uint32_t packed = 0;

    for (size_t slot = 0; slot < newOrder.size(); ++slot)
    {
        const auto code = newOrder[slot];
        const auto nibble = (code >= 0 && code < numModules) ? static_cast<uint32_t> (code) : emptySlot;
        packed |= nibble << (4 * slot);
    }

    return packed;
}

void ModuleChain::setOrder (const ModuleOrder& newOrder) noexcept
{
    // Relaxed order is enough because the word is the whole message: no other data has to become
    // visible with it.
    order.store (pack (newOrder), std::memory_order_relaxed);
}

ModuleOrder ModuleChain::getOrder() const noexcept
{
    const auto packed = order.load (std::memory_order_relaxed);
    ModuleOrder result {};

    for (size_t slot = 0; slot < result.size(); ++slot)
    {
        const auto nibble = (packed >> (4 * slot)) & 0xfu;
        result[slot] = nibble == emptySlot ? -1 : static_cast<int> (nibble);
    }

    return result;
}

// Works on engines that are switched off too, and does nothing for one that prepare has not built
// yet. It leaves hasProcessed alone, since the other engines may still hold state.
void ModuleChain::resetEngine (ModuleCode module) noexcept
{
    switch (module)
    {
        case ModuleCode::contour:  if (contour != nullptr) contour->reset(); break;
        case ModuleCode::vibe:     if (vibe != nullptr) vibe->reset(); break;
        case ModuleCode::slapback: if (slapback != nullptr) slapback->reset(); break;
        case ModuleCode::ambience: if (ambience != nullptr) ambience->reset(); break;
        case ModuleCode::ensemble: if (ensemble != nullptr) ensemble->reset(); break;
        case ModuleCode::stereo:   if (stereo != nullptr) stereo->reset(); break;
    }
}

void ModuleChain::resetAll() noexcept
{
    for (int code = 0; code < numModules; ++code)
        resetEngine (static_cast<ModuleCode> (code));

    hasProcessed.store (false, std::memory_order_relaxed);
}

template <typename Visit>
void ModuleChain::forEachSlot (Visit&& visit) noexcept
{
    // One load per chunk or sample: the order a pass uses is always whole.
    const auto packed = order.load (std::memory_order_relaxed);

    for (int slot = 0; slot < numModules; ++slot)
    {
        const auto nibble = (packed >> (4 * slot)) & 0xfu;

        // Skips the empty slots, whose nibble is 15. A code standing in two slots is visited
        // twice, so its engine runs twice over the same audio.
        if (nibble < static_cast<uint32_t> (numModules))
            visit (static_cast<ModuleCode> (nibble));
    }
}

void ModuleChain::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
            out[c][i] = finiteOrZero (in[c][i]);

    runChunk (out);
}

void ModuleChain::runChunk (double chunk[2][16]) noexcept
{
    runChunks (chunk, 1);
}

void ModuleChain::runChunks (double (*rows)[16], int count) noexcept
{
    // Set even if every module is off; the cost is one needless reset at the next prepare.
    hasProcessed.store (true, std::memory_order_relaxed);

    forEachSlot ([this, rows, count] (ModuleCode module)
    {
        auto run = [rows, count] (auto& engine)
        {
            // Chunks go in time order because an engine carries its state from one to the next.
            // rows + 2 * i points at the left row of chunk i, with its right row after it.
            for (int i = 0; i < count; ++i)
                engine.processChunk (rows + 2 * i, rows + 2 * i);
        };

        switch (module)
        {
            case ModuleCode::contour:  if (contourOn && contour != nullptr) run (*contour); break;
            case ModuleCode::vibe:     if (vibeOn && vibe != nullptr) run (*vibe); break;
            case ModuleCode::slapback: if (slapbackOn && slapback != nullptr) run (*slapback); break;
            case ModuleCode::ambience: if (ambienceOn && ambience != nullptr) run (*ambience); break;
            case ModuleCode::ensemble: if (ensembleOn && ensemble != nullptr) run (*ensemble); break;
            case ModuleCode::stereo:   if (stereoOn && stereo != nullptr) run (*stereo); break;
        }
    });
}

// The single-sample counterpart of runChunks, with the same switch and null tests. A change to one
// switch belongs in the other too, or the tail of a block would be processed differently from its
// chunks.
void ModuleChain::processSample (const double in[2], double out[2]) noexcept
{
    out[0] = finiteOrZero (in[0]);
    out[1] = finiteOrZero (in[1]);
    hasProcessed.store (true, std::memory_order_relaxed);

    forEachSlot ([this, out] (ModuleCode module)
    {
        switch (module)
        {
            case ModuleCode::contour:  if (contourOn && contour != nullptr) contour->processSample (out, out); break;
            case ModuleCode::vibe:     if (vibeOn && vibe != nullptr) vibe->processSample (out, out); break;
            case ModuleCode::slapback: if (slapbackOn && slapback != nullptr) slapback->processSample (out, out); break;
            case ModuleCode::ambience: if (ambienceOn && ambience != nullptr) ambience->processSample (out, out); break;
            case ModuleCode::ensemble: if (ensembleOn && ensemble != nullptr) ensemble->processSample (out, out); break;
            case ModuleCode::stereo:   if (stereoOn && stereo != nullptr) stereo->processSample (out, out); break;
        }
    });
}

// A float sample is finite exactly when its double is, so the check runs on
// the floats, in the same pass as the conversion.
void ModuleChain::loadChunk (const float* const* input, int start, double chunk[2][16]) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const float* const x = input[c] + start;

        for (int i = 0; i < 16; ++i)
            chunk[c][i] = std::fabs (x[i]) <= std::numeric_limits<float>::max() ? static_cast<double> (x[i]) : 0.0;
    }
}

void ModuleChain::storeChunk (const double chunk[2][16], float* const* output, int start) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        float* const y = output[c] + start;

        for (int i = 0; i < 16; ++i)
            y[i] = static_cast<float> (chunk[c][i]);
    }
}

#if HALCYRA_WIDE_PATH
void ModuleChain::loadChunksWide (const float* const* input, int start, double (*rows)[16], int count) noexcept
{
    // Clearing the sign bit gives the absolute value, so one comparison covers both infinities.
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 largest = _mm256_set1_ps (std::numeric_limits<float>::max());

    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            for (int h = 0; h < 16; h += 8)
            {
                // A lane that is infinite or not a number fails the
                // comparison and becomes +0, as finiteOrZero gives it.
                __m256 x = _mm256_loadu_ps (input[c] + start + 16 * i + h);
                // The comparison yields all ones or all zeros per lane, so the AND keeps a finite
                // sample bit for bit.
                x = _mm256_and_ps (x, _mm256_cmp_ps (_mm256_and_ps (x, magnitude), largest, _CMP_LE_OQ));
                _mm256_storeu_pd (&rows[2 * i + c][h], _mm256_cvtps_pd (_mm256_castps256_ps128 (x)));
                _mm256_storeu_pd (&rows[2 * i + c][h + 4], _mm256_cvtps_pd (_mm256_extractf128_ps (x, 1)));
            }
}

void ModuleChain::storeChunksWide (const double (*rows)[16], float* const* output, int start, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            for (int h = 0; h < 16; h += 8)
            {
                const __m128 a = _mm256_cvtpd_ps (_mm256_loadu_pd (&rows[2 * i + c][h]));
                const __m128 b = _mm256_cvtpd_ps (_mm256_loadu_pd (&rows[2 * i + c][h + 4]));
                // The high half is the first argument: a holds samples h to h + 3 and has to come
                // second.
                _mm256_storeu_ps (output[c] + start + 16 * i + h, _mm256_set_m128 (b, a));
            }
}
#endif

void ModuleChain::process (const float* const* input, float* const* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Chunk i is rows 2i (left) and 2i + 1 (right).
    alignas (32) double group[2 * groupChunks][16];
    int start = 0;

    while (start + 16 <= numSamples)
    {
        // With 600 samples the groups are 16, 16 and 5 chunks, or 592 samples, and the loop after
        // this one takes the last 8 one by one.
        const int count = std::min (groupChunks, (numSamples - start) / 16);

#if HALCYRA_WIDE_PATH
        if (wide)
            loadChunksWide (input, start, group, count);
        else
#endif
            for (int i = 0; i < count; ++i)
                loadChunk (input, start + 16 * i, group + 2 * i);

        // The group has been loaded in full before any of it is stored, so input and output may
        // share buffers.
        runChunks (group, count);

#if HALCYRA_WIDE_PATH
        if (wide)
            storeChunksWide (group, output, start, count);
        else
#endif
            for (int i = 0; i < count; ++i)
                storeChunk (group + 2 * i, output, start + 16 * i);

        start += 16 * count;
    }

    for (; start < numSamples; ++start)
    {
        double sample[2] = { static_cast<double> (input[0][start]), static_cast<double> (input[1][start]) };
        processSample (sample, sample);
        output[0][start] = static_cast<float> (sample[0]);
        output[1][start] = static_cast<float> (sample[1]);
    }
}

// Six codes in range without a repeat must fill all six values, so no separate test for a missing
// code is needed.
bool isPermutation (const ModuleOrder& order) noexcept
{
    std::array<bool, numModules> seen {};

    for (auto code : order)
    {
        if (code < 0 || code >= numModules || seen[static_cast<size_t> (code)])
            return false;

        seen[static_cast<size_t> (code)] = true;
    }

    return true;
}
