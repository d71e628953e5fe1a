/*
 * Decides whether one dotted version text is later than another. Two cursors walk the texts in
 * step, each take() reading one part as a number and moving past its dot. The first unequal pair
 * settles the answer.
 */
#include "notifications/VersionCompare.h"

#include <cstdint>
#include <limits>

namespace verdel
{
namespace
{
// Walks the dot-separated parts of one version text.
class VersionParts
{
public:
    // Keeps pointers into the text's own bytes, so the String must outlive this object unchanged.
    explicit VersionParts (const juce::String& text)
        : next (text.toRawUTF8()),
          end (next + text.getNumBytesAsUTF8()),
          hasMore (next != end)
    {
    }

    // The next part's value, or 0 once the parts are used up (the padding).
    std::int64_t take() noexcept
    {
        if (!hasMore)
            return 0;

        const char* partEnd = next;

        while (partEnd != end && *partEnd != '.')
            ++partEnd;

        const auto value = readInteger (next, partEnd);

        // A dot means another part follows, even an empty one, which next alone could not tell:
        // "1." gives 1, then 0.
        hasMore = partEnd != end;
        next = hasMore ? partEnd + 1 : end;
        return value;
    }

    bool isDone() const noexcept { return !hasMore; }

private:
    static bool isBlank (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // atol's reading, clamped to the 64-bit range.
    static std::int64_t readInteger (const char* p, const char* partEnd) noexcept
    {
        constexpr auto largest = std::numeric_limits<std::int64_t>::max();
        constexpr auto smallest = std::numeric_limits<std::int64_t>::min();

        while (p != partEnd && isBlank (*p))
            ++p;

        bool isNegative = false;

        if (p != partEnd && (*p == '+' || *p == '-'))
        {
            isNegative = *p == '-';
            ++p;
        }

        std::int64_t value = 0;

        // Accumulated towards the sign, so the most negative value fits too.
        for (; p != partEnd && *p >= '0' && *p <= '9'; ++p)
        {
            const int digit = *p - '0';

            // The limit is tested before multiplying, as signed overflow is undefined. After
            // 922337203685477580 a 7 still fits, while an 8 clamps to the largest value, where
            // further digits leave it.
            if (isNegative)
                value = value < (smallest + digit) / 10 ? smallest : value * 10 - digit;
            else
                value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
        }

        return value;
    }

    const char* next;
    const char* end;
    bool hasMore;
};
} // namespace

bool isNewerVersion (const juce::String& latest, const juce::String& current)
{
    VersionParts latestParts (latest);
    VersionParts currentParts (current);

    // Runs until both are used up: "1.2" and "1.2.0" tie, while "1.10" beats "1.9" because 10 > 9.
    while (!latestParts.isDone() || !currentParts.isDone())
    {
        const auto a = latestParts.take();
        const auto b = currentParts.take();

        if (b < a)
            return true;

        if (a < b)
            return false;
    }

    return false;
}
} // namespace verdel
