#pragma once

#include <atomic>
#include <cstdint>

// Tells the audio thread which parameters changed, without a lock: a writer
// stores the parameter's value and then marks its index; the audio thread
// takes all marks at once at the start of a block and applies each
// parameter's value as it stands then. Reading the value at take time, not
// a copy made at post time, means the latest write always wins, however the
// writers interleave.
template <int numControls>
class ControlMailbox
{
    static_assert (numControls <= 32, "one mark bit per control");

public:
    void post (int index) noexcept
    {
        if (index < 0 || index >= numControls)
            return;

        marks.fetch_or (1u << index, std::memory_order_release);
    }

    // One consumer at a time (the audio thread, or prepare while it is not running).
    template <typename Apply>
    void take (Apply&& apply) noexcept
    {
        auto taken = marks.exchange (0u, std::memory_order_acquire);

        for (int index = 0; taken != 0u; ++index, taken >>= 1)
            if ((taken & 1u) != 0u)
                apply (index);
    }

private:
    std::atomic<uint32_t> marks { 0u };
};
