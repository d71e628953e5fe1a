/*
 * Replaces the process's C allocation functions and operator new and delete to count, measure and
 * refuse allocations, then checks that audio processing makes none. Each request passes
 * noteAllocation() and refuses() before reaching the __libc_ functions, and noted() and forget()
 * keep the byte totals in step. The heapLimit functions expose those totals and the two failure
 * switches to other tests. The counter is shared by all threads, but the switch for it is per
 * thread.
 */
#include "core/HalcyraProcessor.h"

#include "HeapLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <thread>

#include <malloc.h>

// Every heap allocation of the process passes through here; only those made
// on a thread that has switched counting on are counted. The live bytes of
// the whole process are tracked, and a limit or a simulated failure makes an
// allocation fail as it would when memory runs out (HeapLimit.h).
namespace
{
// The constant initialiser matters: malloc reads this flag, so it must not need any set-up that
// could itself allocate.
thread_local bool isCounting = false;
std::atomic<int> countedAllocations { 0 };

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};
std::atomic<size_t> limitBytes{0};
std::atomic<size_t> failingSize{0};

void noteAllocation() noexcept
{
    if (isCounting)
        countedAllocations.fetch_add (1, std::memory_order_relaxed);
}

// Whether an allocation of `size` bytes is refused.
bool refuses (size_t size) noexcept
{
    const auto failing = failingSize.load (std::memory_order_relaxed);

    if (failing != 0 && size >= failing)
        return true;

    const auto limit = limitBytes.load (std::memory_order_relaxed);
    // Compares the request with the room left: with a limit of 1000 and 900 live, 100 bytes pass
    // and 101 are refused. Signed arithmetic keeps the room negative, not huge, when more is
    // already live than the limit allows.
    return limit != 0 && static_cast<long long> (size) > static_cast<long long> (limit) - liveBytes.load (std::memory_order_relaxed);
}

// Adds the block's usable size, which may exceed the request. forget() can ask for the same figure
// later, so no size has to be stored with the block.
void* noted (void* p) noexcept
{
    if (p != nullptr)
    {
        const auto live = liveBytes.fetch_add (static_cast<long long> (malloc_usable_size (p)), std::memory_order_relaxed) + static_cast<long long> (malloc_usable_size (p));
        auto peak = peakBytes.load (std::memory_order_relaxed);

        // A failed exchange reloads peak, so the loop ends once this value is stored or another
        // thread has recorded one at least as high.
        while (live > peak && !peakBytes.compare_exchange_weak (peak, live, std::memory_order_relaxed))
        {
        }
    }

    return p;
}

void forget (void* p) noexcept
{
    if (p != nullptr)
        liveBytes.fetch_sub (static_cast<long long> (malloc_usable_size (p)), std::memory_order_relaxed);
}
} // namespace

namespace heapLimit
{
long long liveBytes() noexcept
{
    // The leading colons reach the counter; the bare name would mean this function.
    return ::liveBytes.load();
}
long long peakBytes() noexcept
{
    return ::peakBytes.load();
}
void resetPeak() noexcept
{
    ::peakBytes.store (::liveBytes.load());
}
void setLimit (size_t bytes) noexcept
{
    limitBytes.store (bytes);
}
void failAllocationsOfAtLeast (size_t bytes) noexcept
{
    failingSize.store (bytes);
}
} // namespace heapLimit

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    noteAllocation();
    return refuses (size) ? nullptr : noted (__libc_malloc (size));
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();

    // Tests for overflow by division before count * size is formed below, since a wrapped product
    // would look like a small request.
    if (size != 0 && count > static_cast<size_t> (-1) / size)
        return nullptr;

    return refuses (count * size) ? nullptr : noted (__libc_calloc (count, size));
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();

    if (refuses (size))
        return nullptr;

    // Read before the call, because the old block may be gone afterwards.
    const auto before = pointer != nullptr ? static_cast<long long> (malloc_usable_size (pointer)) : 0;
    auto* p = __libc_realloc (pointer, size);

    // A failed resize leaves the old block in place, so its bytes stay counted. Subtracting before
    // noted() adds the new size keeps the peak from including both.
    if (p != nullptr || size == 0)
        liveBytes.fetch_sub (before, std::memory_order_relaxed);

    return noted (p);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return refuses (size) ? nullptr : noted (__libc_memalign (alignment, size));
}

void* aligned_alloc (size_t alignment, size_t size)
{
    return memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    auto* p = memalign (alignment, size);

    // Failure is reported by the return value, and *result is left untouched.
    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

void free (void* pointer)
{
    // Has to come first: the usable size cannot be asked for once the block is freed.
    forget (pointer);
    __libc_free (pointer);
}
}

void* operator new (size_t size)
{
    // Even a request for zero bytes must yield a distinct pointer, hence the 1. Counting happens
    // inside malloc, so one new counts once.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new (size_t size, std::align_val_t alignment)
{
    if (auto* p = memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
TEST (Allocation, ProcessBlockAllocatesNothingAfterPrepare)
{
    HalcyraProcessor processor;
    processor.stereoCorrelation = true;
    processor.limiting = true;
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> done { false };
    // Changes parameters during processing. Its own allocations do not count, as isCounting is off
    // on this thread.
    std::thread automation ([&processor, &done]
    {
        for (int round = 0; round < 200; ++round)
            for (auto* parameter : processor.parameters)
                parameter->setValue ((float) ((round + parameter->getParameterIndex()) % 5) / 4.0f);

        done = true;
    });

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int blocks = 0;

    // Goes on until the automation has finished and at least 200 blocks have run.
    while (! done.load() || blocks < 200)
    {
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);

        // Blocks shorter than announced must not allocate either.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, blocks % 2 == 0 ? 512 : 100);

        // Only processBlock lies between the switches; the buffer views are built outside them.
        isCounting = true;
        processor.processBlock (view, midi);
        isCounting = false;
        ++blocks;
    }

    automation.join();
    EXPECT_EQ (countedAllocations.exchange (0), 0) << "over " << blocks << " blocks";
}

// Guards the test above against passing with a dead counter: one new has to count exactly once.
TEST (Allocation, TheCounterSeesAllocations)
{
    countedAllocations = 0;
    isCounting = true;
    auto* p = new int (3);
    // keeps the compiler from removing the new/delete pair
    asm volatile ("" : : "g"(p) : "memory");
    isCounting = false;
    // Runs with counting off, and the exchange below leaves zero for the next test.
    delete p;
    EXPECT_EQ (countedAllocations.exchange (0), 1);
}
} // namespace
