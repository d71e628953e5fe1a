/*
 * Checks that leadingNumber reads the number a text starts with and ignores what follows, giving 0
 * when there is none and infinity when the value is too large for a double.
 */
#include "core/maker/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct NumberCase
{
    const char* text;
    double expected;
};

// Reads like JUCE's getDoubleValue for ordinary texts, and stays defined for
// the hostile ones (a huge exponent overflowed JUCE's int reader).
TEST (LeadingNumber, ReadsTheNumberAtTheStart)
{
    // An exponent mark without digits is dropped, so "1e" reads as 1. The last row is larger than
    // a 64-bit integer can hold.
    const NumberCase rows[] = {
        { "0.2800000011920929", 0.2800000011920929 },
        { "  +3.5abc", 3.5 },
        { "-6dB", -6.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "1e3ms", 1000.0 },
        { "1e", 1.0 },
        { "2e+", 2.0 },
        { "abc", 0.0 },
        { "", 0.0 },
        { "-", 0.0 },
        { "1e-99999", 0.0 },
        { "59604000000000000000", 59604000000000000000.0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (verdel::leadingNumber (row.text), row.expected) << '"' << row.text << '"';
}

TEST (LeadingNumber, HugeAndSpecialValues)
{
    // isinf accepts either sign, so a separate comparison with 0 checks the direction.
    EXPECT_TRUE (std::isinf (verdel::leadingNumber ("1e596040000000")));
    EXPECT_GT (verdel::leadingNumber ("1e596040000000"), 0.0);
    EXPECT_LT (verdel::leadingNumber ("-1e400"), 0.0);
    EXPECT_TRUE (std::isinf (verdel::leadingNumber ("-1e400")));
    EXPECT_TRUE (std::isnan (verdel::leadingNumber ("nan")));
    EXPECT_TRUE (std::isinf (verdel::leadingNumber ("-inf")));
    EXPECT_EQ (verdel::leadingNumber (juce::String::repeatedString ("9", 400)), HUGE_VAL);
}
} // namespace
