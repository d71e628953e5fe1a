#pragma once

// The product's identity, in one place. The build reads the plain string
// constants below (plugin/CMakeLists.txt parses this file), so keep each on
// one line in the form `constexpr char name[] = "value";`. Constants at
// namespace scope are const and so have internal linkage.

namespace identity
{
constexpr char productName[] = "Halcyra";
constexpr char companyName[] = "Brindlemax";
constexpr char versionString[] = "1.3.0";
constexpr int versionCode = 0x10300;
constexpr char manufacturerCode[] = "BrMx";
constexpr char pluginCode[] = "HcYr";
constexpr char bundleId[] = "com.Brindlemax.Halcyra";
constexpr char vst3Category[] = "Fx";
// The one program's name: the initial preset's.
constexpr char initPresetName[] = "Init";

// The web addresses are build settings (CMake cache variables).
constexpr char vendorUrl[] = HALCYRA_VENDOR_URL;
constexpr char vendorEmail[] = HALCYRA_VENDOR_EMAIL;
constexpr char newsUrl[] = HALCYRA_NEWS_URL;
constexpr char discordUrl[] = HALCYRA_DISCORD_URL;
constexpr char instagramUrl[] = HALCYRA_INSTAGRAM_URL;
constexpr char blueskyUrl[] = HALCYRA_BLUESKY_URL;
constexpr char facebookUrl[] = HALCYRA_FACEBOOK_URL;
constexpr char youtubeUrl[] = HALCYRA_YOUTUBE_URL;
constexpr char manualPath[] = "/docs/Brindlemax_Halcyra.pdf";
constexpr char accountPath[] = "/account/?source=pni";
// The About box's version line: "Version 1.3.0 (build ...)".
constexpr char buildTag[] = "lx64";

constexpr bool isSynth = false;
constexpr bool wantsMidiInput = false;
constexpr bool producesMidiOutput = false;
constexpr bool isMidiEffect = false;
constexpr bool hasEditor = true;

// Four characters read as a big-endian 32-bit number.
constexpr int fourCharCode (const char (&code)[5]) noexcept
{
    return (static_cast<int> (static_cast<unsigned char> (code[0])) << 24)
         | (static_cast<int> (static_cast<unsigned char> (code[1])) << 16)
         | (static_cast<int> (static_cast<unsigned char> (code[2])) << 8)
         | static_cast<int> (static_cast<unsigned char> (code[3]));
}
} // namespace identity
