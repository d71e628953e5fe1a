/*
 * Checks which strings verdel::isOpenableLink lets through. A table pairs each link with the
 * expected answer: http and https addresses with a host pass, while other schemes, missing hosts,
 * blanks, quotes, shell characters and non-ASCII letters do not. Two further tests cover the link
 * built from this build's own identity constants and a link that is too long.
 */
#include "core/maker/Identity.h"
#include "notifications/OpenableLink.h"

#include <gtest/gtest.h>

namespace
{
struct LinkCase
{
    const char* link;
    bool isOpenable;
};

const LinkCase linkCases[] = {
    {"https://www.brindlemax.example/account/?source=pni", true},
    {"http://www.brindlemax.example/news#latest", true},
    {"HTTPS://www.brindlemax.example/a%20b?x=1&y=2", true},
    {"https://user@host.example:8443/path;v=1", true},
    {"", false},
    {"#", false},
    {"www.brindlemax.example/account", false},
    {"ftp://files.brindlemax.example/a", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"https://", false},
    {"https:///path", false},
    {"https://host.example/\"; rm -rf ~; \"", false},
    {"https://host.example/$(id)", false},
    {"https://host.example/`id`", false},
    {"https://host.example/a\\b", false},
    {"https://host.example/a b", false},
    {"https://host.example/a\nb", false},
    {"https://host.example/a'b", false},
    {"https://host.example/a!b", false},
    {"https://host.example/a|b", false},
    {"https://host.example/caf\xc3\xa9", false},
};

TEST (OpenableLink, AcceptsOnlyPlainWebAddresses)
{
    // Decoding as UTF-8 turns the bytes c3 a9 into one accented letter, so that case tests a
    // non-ASCII character and not two stray bytes.
    for (const auto& c : linkCases)
        EXPECT_EQ (verdel::isOpenableLink (juce::String::fromUTF8 (c.link)), c.isOpenable) << "link \"" << c.link << "\"";
}

TEST (OpenableLink, TheAccountPageOfThisBuildIsOpenable)
{
    EXPECT_TRUE (verdel::isOpenableLink (juce::String (identity::vendorUrl) + identity::accountPath));
}

TEST (OpenableLink, OverlongLinksAreRefused)
{
    // The text is 21 + 5000 = 5021 characters, all of a kind accepted in shorter links, so only
    // the length can refuse it.
    EXPECT_FALSE (verdel::isOpenableLink ("https://host.example/" + juce::String::repeatedString ("a", 5000)));
}
} // namespace
