#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Hands parameter values from any thread to the audio thread without a lock:
// a writer stores the value and then marks its index; the audio thread takes
// all marks at once at the start of a block and applies the latest values.
// Several writes between two blocks leave the last one.
template <int numControls>
class ControlMailbox
{
    static_assert (numControls <= 32, "one mark bit per control");

public:
    void post (int index, float value) noexcept
    {
        if (index < 0 || index >= numControls)
            return;

        values[static_cast<std::size_t> (index)].store (value, std::memory_order_relaxed);
        marks.fetch_or (1u << index, std::memory_order_release);
    }

    // One consumer at a time (the audio thread, or prepare while it is not running).
    template <typename Apply>
    void take (Apply&& apply) noexcept
    {
        auto taken = marks.exchange (0u, std::memory_order_acquire);

        for (int index = 0; taken != 0u; ++index, taken >>= 1)
            if ((taken & 1u) != 0u)
                apply (index, values[static_cast<std::size_t> (index)].load (std::memory_order_relaxed));
    }

    bool hasPending() const noexcept { return marks.load (std::memory_order_relaxed) != 0u; }

private:
    std::array<std::atomic<float>, static_cast<std::size_t> (numControls)> values {};
    std::atomic<uint32_t> marks { 0u };
};
