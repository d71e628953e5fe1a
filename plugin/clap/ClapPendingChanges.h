#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Parameter changes the processor makes itself (from its editor), waiting to
// be told to the host as output events of the next process or flush. One slot
// per parameter keeps the latest value and the gesture edges, so any thread
// may mark without a lock or an allocation and nothing is lost when the host
// is slow to drain; only the order of changes between drains is not kept.
class ClapPendingChanges
{
public:
    enum Flag : uint32_t
    {
        gestureBegin = 1u << 0,
        valueChanged = 1u << 1,
        gestureEnd = 1u << 2
    };

    explicit ClapPendingChanges (int numParameters)
        : slots (std::make_unique<Slot[]> (static_cast<size_t> (numParameters))),
          size (numParameters)
    {
    }

    // Any thread.
    void mark (int index, uint32_t flags, float value = 0.0f) noexcept
    {
        if (index < 0 || index >= size)
            return;

        auto& slot = slots[static_cast<size_t> (index)];

        if ((flags & valueChanged) != 0)
            slot.value.store (value, std::memory_order_relaxed);

        slot.flags.fetch_or (flags, std::memory_order_release);
        anyPending.store (true, std::memory_order_release);
    }

    // The thread that drains (audio thread, or main thread while inactive).
    // send (index, flags, value) returns the flags the host did not take;
    // those wait for the next drain.
    template <typename Send>
    void drain (Send&& send) noexcept
    {
        if (!anyPending.exchange (false, std::memory_order_acq_rel))
            return;

        for (int i = 0; i < size; ++i)
        {
            auto& slot = slots[static_cast<size_t> (i)];
            const auto flags = slot.flags.exchange (0, std::memory_order_acquire);

            if (flags == 0)
                continue;

            const uint32_t unsent = send (i, flags, slot.value.load (std::memory_order_relaxed));

            if (unsent != 0)
            {
                slot.flags.fetch_or (unsent, std::memory_order_relaxed);
                anyPending.store (true, std::memory_order_release);
                return;
            }
        }
    }

private:
    struct Slot
    {
        std::atomic<uint32_t> flags{0};
        std::atomic<float> value{0.0f};
    };

    std::unique_ptr<Slot[]> slots;
    const int size;
    std::atomic<bool> anyPending{false};
};
