#pragma once

#include <cstddef>

// The allocator of the allocation tests: every malloc and operator new of the
// process, the plug-in's included, passes through it.
namespace heapLimit
{
// Bytes allocated and not yet freed, and the most there have been since resetPeak.
long long liveBytes() noexcept;
long long peakBytes() noexcept;
void resetPeak() noexcept;

// An allocation that would take the live bytes above `bytes` fails; 0 lifts the limit.
void setLimit (size_t bytes) noexcept;

// Every allocation of `bytes` or more fails, as when memory has run out; 0 ends it.
void failAllocationsOfAtLeast (size_t bytes) noexcept;
} // namespace heapLimit
