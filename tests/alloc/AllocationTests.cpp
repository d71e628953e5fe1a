#include "core/HalcyraProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Every heap allocation of the process passes through here; only those made
// on a thread that has switched counting on are counted.
namespace
{
thread_local bool isCounting = false;
std::atomic<int> countedAllocations { 0 };

void noteAllocation() noexcept
{
    if (isCounting)
        countedAllocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}
}

void* operator new (size_t size)
{
    noteAllocation();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new (size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* p = __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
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

    while (! done.load() || blocks < 200)
    {
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);

        // Blocks shorter than announced must not allocate either.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, blocks % 2 == 0 ? 512 : 100);

        isCounting = true;
        processor.processBlock (view, midi);
        isCounting = false;
        ++blocks;
    }

    automation.join();
    EXPECT_EQ (countedAllocations.exchange (0), 0) << "over " << blocks << " blocks";
}

TEST (Allocation, TheCounterSeesAllocations)
{
    countedAllocations = 0;
    isCounting = true;
    auto* p = new int (3);
    // keeps the compiler from removing the new/delete pair
    asm volatile ("" : : "g"(p) : "memory");
    isCounting = false;
    delete p;
    EXPECT_EQ (countedAllocations.exchange (0), 1);
}
} // namespace
