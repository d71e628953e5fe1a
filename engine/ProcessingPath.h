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
} // namespace processingpath
