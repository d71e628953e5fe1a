#pragma once

#include <atomic>

// The chunk forms take shortcuts that give the same bits as the sample form:
// reading a chunk's delayed samples before writing its input when every delay
// reaches back further than the chunk. Tests set this to run the plain
// sample-by-sample path instead and compare the two; nothing else does.
namespace processingpath
{
inline std::atomic<bool> plainOnly{false};

inline bool shortcutsAllowed() noexcept
{
    return !plainOnly.load (std::memory_order_relaxed);
}

// Engines built while this is set keep to the baseline x86-64 code even on
// processors with AVX2; tests set it to compare the two paths.
inline std::atomic<bool> baselineOnly{false};

// Whether an engine built now runs its AVX2 code. Engines ask once, when they
// are built, so the choice never changes while one runs. The AVX2 code is
// the same arithmetic, lane by lane, compiled without fused multiply-adds.
inline bool wideChosen() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (baselineOnly.load (std::memory_order_relaxed))
        return false;

    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}
} // namespace processingpath

// Marks a function to be compiled for AVX2 (without FMA) with every call
// inside it inlined, so the code it calls is compiled for AVX2 as well.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HALCYRA_WIDE_PATH 1
#define HALCYRA_AVX2_FLATTEN __attribute__ ((target ("avx2"), flatten))
#else
#define HALCYRA_WIDE_PATH 0
#endif
