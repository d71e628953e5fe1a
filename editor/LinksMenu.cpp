/*
 * Checks the maker's addresses at compile time and turns them into the items of the links menu.
 * fillLinksMenu builds one item per link, and each item's action passes its address to launchLink,
 * the same function openOnlineManual uses. Both look launchLink up at the moment of the call, so a
 * replacement put in later takes effect at once.
 */
#include "core/HalcyraProcessor.h"
#include "core/maker/Identity.h"
#include "editor/HalcyraPluginWindow.h"

#include <BinaryData.h>

#include <string>

namespace
{
// On Linux the launcher hands the address to a shell inside double quotes,
// so every address is checked here, when the plug-in is compiled.
constexpr bool isPlainUrlText (const char* text)
{
    // The quote, dollar sign, backtick and backslash, which a shell still interprets inside double
    // quotes, are left out on purpose. Adding any of them defeats the check.
    constexpr char punctuation[] = "-._~:/?#[]@&+,;=%";
    for (auto* p = text; *p != 0; ++p)
    {
        const auto c = *p;
        auto ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        for (int i = 0; !ok && punctuation[i] != 0; ++i)
            ok = c == punctuation[i];
        if (!ok)
            return false;
    }
    // Empty text passes, so a caller that needs content has to test for it, as isPlainHttpsAddress
    // does.
    return true;
}

constexpr bool isPlainHttpsAddress (const char* address)
{
    constexpr char scheme[] = "https://";
    // Stops at the first difference, so a text shorter than the scheme fails at its terminator and
    // is never read past its end.
    for (int i = 0; scheme[i] != 0; ++i)
        if (address[i] != scheme[i])
            return false;
    // The scheme is 8 characters long, so index 8 is the first one after it; the bare scheme is
    // refused.
    return address[8] != 0 && isPlainUrlText (address);
}

static_assert (isPlainHttpsAddress (identity::vendorUrl));
// Only a path, joined to the vendor address below, so it is checked for its characters but not for
// a scheme.
static_assert (isPlainUrlText (identity::manualPath));
static_assert (isPlainHttpsAddress (identity::discordUrl));
static_assert (isPlainHttpsAddress (identity::instagramUrl));
static_assert (isPlainHttpsAddress (identity::blueskyUrl));
static_assert (isPlainHttpsAddress (identity::facebookUrl));
static_assert (isPlainHttpsAddress (identity::youtubeUrl));

// Made once, when the plug-in is loaded.
const std::string manualUrl = std::string (identity::vendorUrl) + identity::manualPath;

struct Link
{
    // Null makes the item show its shortened address instead.
    const char* text;
    const char* svg;
    int svgSize;
    const char* address;
};

// The maker's address as people write it: no scheme, no trailing slash.
juce::String shortAddress (const char* address)
{
    // Text without "://" would come out empty; the assertions above rule that out for the address
    // used here. All slashes at the end are removed, not just one.
    return juce::String (address).fromFirstOccurrenceOf ("://", false, false).trimCharactersAtEnd ("/");
}

std::unique_ptr<juce::Drawable> iconFrom (const char* svg, int size)
{
    // Data that does not decode gives null, which is passed on, and the menu item then has no
    // icon.
    auto icon = juce::Drawable::createFromImageData (svg, static_cast<size_t> (size));
    if (icon != nullptr)
        icon->replaceColour (juce::Colour (0xff000000), juce::Colour (0xff202020));
    return icon;
}
} // namespace

void HalcyraPluginWindow::fillLinksMenu()
{
    const Link links[] = {
        {nullptr, BinaryData::brindlemaxlogo_svg, BinaryData::brindlemaxlogo_svgSize, identity::vendorUrl},
        {"Join our Discord server", BinaryData::discord_svg, BinaryData::discord_svgSize, identity::discordUrl},
        {"Follow us on Instagram", BinaryData::instagram_svg, BinaryData::instagram_svgSize, identity::instagramUrl},
        {"Follow us on Bluesky", BinaryData::twitter_svg, BinaryData::twitter_svgSize, identity::blueskyUrl},
        {"Follow us on Facebook", BinaryData::facebook_svg, BinaryData::facebook_svgSize, identity::facebookUrl},
        {"Watch us on Youtube", BinaryData::youtube_svg, BinaryData::youtube_svgSize, identity::youtubeUrl},
    };

    linksMenu.clear();

    int itemId = 0;
    for (const auto& link : links)
    {
        juce::PopupMenu::Item item (link.text != nullptr ? juce::String (link.text) : shortAddress (link.address));
        // Numbered from 1, because JUCE reserves 0 for a menu closed without a choice.
        item.itemID = ++itemId;
        item.image = iconFrom (link.svg, link.svgSize);
        // The action runs after this function has returned, when the links array is gone. It
        // therefore captures the pointer to the constant text, not a reference to the entry.
        const auto* address = link.address;
        item.action = [this, address]
        { launchLink (juce::URL (address)); };
        linksMenu.addItem (std::move (item));

        if (itemId == 1)
            linksMenu.addSeparator();
    }
}

void HalcyraPluginWindow::showLinksMenu()
{
    // Returns before anything is chosen; a chosen item's action runs later from the message loop.
    linksMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&logoButton).withStandardItemHeight (24));
}

void HalcyraPluginWindow::openOnlineManual()
{
    launchLink (juce::URL (juce::String (manualUrl)));
}

void HalcyraPluginWindow::showAboutWindow()
{
    aboutWindow.show();
}
