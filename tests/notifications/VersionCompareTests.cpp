/*
 * Checks the static comparison that decides whether one dotted version is newer than another.
 * Parts are compared from left to right as whole numbers, and the first difference decides; equal
 * versions are not newer. The table covers odd and out-of-range parts, and a second test uses very
 * long texts.
 */
#include "notifications/PluginNotifications.h"

#include <gtest/gtest.h>

namespace
{
struct VersionCase
{
    const char* latest;
    const char* current;
    bool isNewer;
};

// For "1..4" against "1.0.3" the parts are 1 = 1, 0 = 0 and 4 > 3, so it is newer. Two different
// numbers beyond the 64-bit range both become the same limit and compare equal, whereas
// 9223372036854775807 still fits and stays above 9223372036854775806.
const VersionCase versionCases[] = {
    {"1.3.1", "1.3.0", true},
    {"1.4", "1.3.0", true},
    {"2", "1.3.0", true},
    {"1.10.0", "1.3.0", true},   // numbers, not text
    {"1.3.0.1", "1.3.0", true},  // the shorter is padded with 0
    {"1.4-beta", "1.3.0", true}, // "4-beta" reads as 4
    {"1.3", "1.3.0", false},
    {"1.2.9", "1.3.0", false},
    {"1.3.0", "1.3.0", false},
    {"v2", "1.3.0", false}, // no leading digits reads as 0
    {"", "1.3.0", false},
    {"", "", false},
    {"0.0.1", "", true},
    {" 2", "1.3.0", true}, // leading blanks, as atol
    {"+2", "1.3.0", true},
    {"-2", "1.3.0", false},
    {"1..4", "1.0.3", true}, // an empty part counts as 0
    {"1.3.0", "1.3.-1", true},
    // Beyond 64 bits the value saturates; it never wraps to negative.
    {"99999999999999999999999999", "1.3.0", true},
    {"1.99999999999999999999999999", "1.3.0", true},
    {"1.3.0", "99999999999999999999999999", false},
    {"99999999999999999999999999", "99999999999999999999999998", false},
    {"9223372036854775807", "9223372036854775806", true},
    {"-99999999999999999999999999", "-9223372036854775807", false},
    {"-9223372036854775807", "-99999999999999999999999999", true},
};

TEST (VersionCompare, ComparesDottedPartsAsAtolReadsThem)
{
    for (const auto& c : versionCases)
        EXPECT_EQ (verdel::PluginNotifications::isNewerVersion (c.latest, c.current), c.isNewer)
            << "latest \"" << c.latest << "\", current \"" << c.current << "\"";
}

TEST (VersionCompare, LongVersionTextsAreSafe)
{
    // Has 100003 parts, and only the last one differs from 1.3.0 padded with zeros, so the
    // comparison must reach the very end.
    const auto manyParts = juce::String ("1.3.") + juce::String::repeatedString ("0.", 100000) + "1";
    const auto longNumber = juce::String::repeatedString ("9", 100000);

    EXPECT_TRUE (verdel::PluginNotifications::isNewerVersion (manyParts, "1.3.0"));
    EXPECT_FALSE (verdel::PluginNotifications::isNewerVersion ("1.3.0", manyParts));
    EXPECT_TRUE (verdel::PluginNotifications::isNewerVersion (longNumber, "1.3.0"));
    EXPECT_FALSE (verdel::PluginNotifications::isNewerVersion (longNumber, longNumber));
}
} // namespace
