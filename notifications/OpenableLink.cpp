#include "notifications/OpenableLink.h"

namespace verdel
{
namespace
{
// Letters, digits and the URL punctuation that means nothing to a shell
// inside double quotes.
bool isPlainUrlCharacter (juce::juce_wchar c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    return juce::String ("-._~:/?#[]@&+,;=%").containsChar (c);
}

// Links are short; anything longer is not a link we put there.
constexpr int maxLinkLength = 2048;
} // namespace

bool isOpenableLink (const juce::String& link)
{
    if (link.length() > maxLinkLength)
        return false;

    juce::String rest;

    if (link.startsWithIgnoreCase ("https://"))
        rest = link.substring (8);
    else if (link.startsWithIgnoreCase ("http://"))
        rest = link.substring (7);
    else
        return false;

    const auto host = rest.upToFirstOccurrenceOf ("/", false, false)
                          .upToFirstOccurrenceOf ("?", false, false)
                          .upToFirstOccurrenceOf ("#", false, false);

    if (host.isEmpty() || host.startsWithChar (':') || host.startsWithChar ('@'))
        return false;

    for (auto p = link.getCharPointer(); !p.isEmpty(); ++p)
        if (!isPlainUrlCharacter (*p))
            return false;

    return true;
}
} // namespace verdel
