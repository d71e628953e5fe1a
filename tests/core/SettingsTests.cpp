/*
 * Runs the processor and its settings store against real files in a throwaway home folder, and
 * checks both the values taken in and the bytes written back. The fixture puts the home folder in
 * place before a test body starts. A processor takes its settings in while it is constructed, so a
 * test writes the file first and builds the processor afterwards. Changes stay in memory until
 * saveSettings merges them into the file, and a further processor is then built to read the
 * outcome.
 */
#include "core/HalcyraProcessor.h"
#include "core/maker/PluginSettings.h"
#include "core/maker/XmlFiles.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Expected start of a saved file. The byte comparisons below depend on its CRLF line ends and the
// blank line after the declaration.
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// A fresh, empty home folder for each test; JUCE finds the documents folder
// (and so the maker's folder) below HOME.
class SettingsFolder : public testing::Test
{
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so no test runs against the
    // user's real home folder.
    void SetUp() override
    {
        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-settings-test");
        home = temporaryHome->folder();
        ASSERT_TRUE (temporaryHome->wasCreated());
    }

    // Runs after the test body has returned, when the processors and stores local to it are
    // already destroyed.
    void TearDown() override
    {
        temporaryHome.reset();
    }

    // These helpers just build paths and create nothing on disk, so a test can use them to check
    // that something else made the folders.
    juce::File makerFolder() const { return home.getChildFile ("Documents/Brindlemax"); }
    juce::File settingsFolder() const { return makerFolder().getChildFile ("Settings"); }
    juce::File productFile() const { return settingsFolder().getChildFile ("Halcyra.bxs"); }
    juce::File globalFile() const { return settingsFolder().getChildFile ("Brindlemax.bxs"); }

    // Returns void because ASSERT_TRUE needs that. A failure ends this helper and marks the test
    // as failed, but the calling test carries on. Several tests call it before a processor exists,
    // when the Settings folder may not be there yet.
    static void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (testsupport::writeBytes (file, bytes));
    }

    static std::string bytesOf (const juce::File& file) { return testsupport::bytesOf (file); }

    // Just a path; the folder itself belongs to temporaryHome.
    juce::File home;
    std::unique_ptr<testsupport::TemporaryHome> temporaryHome;
};

// Both files are left at zero bytes, so the values checked at the end are built-in defaults and
// not something read back.
TEST_F (SettingsFolder, FirstRunCreatesTheFoldersAndTwoEmptyFiles)
{
    HalcyraProcessor processor;

    EXPECT_TRUE (settingsFolder().isDirectory());
    // Existence is asserted first because getSize also gives 0 for a missing file.
    ASSERT_TRUE (productFile().existsAsFile());
    ASSERT_TRUE (globalFile().existsAsFile());
    EXPECT_EQ (productFile().getSize(), 0);
    EXPECT_EQ (globalFile().getSize(), 0);

    EXPECT_EQ (processor.session.windowScale(), 1.0);
    EXPECT_TRUE (processor.session.allowModulesToMove());
    EXPECT_FALSE (processor.limiting);
    EXPECT_FALSE (processor.stereoCorrelation);
    EXPECT_EQ (processor.session.brightness(), 0.0f);
    EXPECT_EQ (processor.session.contrast(), 0.0f);
    EXPECT_FALSE (processor.session.leftHandedMouse());
    EXPECT_FALSE (processor.session.accelerateGui());
}

// A bare settings object is enough to bring the folders into being; no processor is involved. For
// the files just the path is compared, not whether they exist.
TEST_F (SettingsFolder, FoldersAndFilesLieBelowTheMakersFolder)
{
    verdel::PluginSettings settings;

    const struct
    {
        juce::File actual;
        const char* relativePath;
        bool isFolder;
    } rows[] = {
        {settings.getRootFolder(), "Documents/Brindlemax", true},
        {settings.getSettingsFolder(), "Documents/Brindlemax/Settings", true},
        {settings.getNewsFolder(), "Documents/Brindlemax/Temp/News", true},
        {settings.getPresetsFolder(), "Documents/Brindlemax/Presets/Halcyra", true},
        {settings.getGlobalSettingsFile(), "Documents/Brindlemax/Settings/Brindlemax.bxs", false},
        {settings.getProductSettingsFile(), "Documents/Brindlemax/Settings/Halcyra.bxs", false},
        {settings.getNotificationsFile(), "Documents/Brindlemax/Temp/News/Halcyra.bxn", false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.relativePath);
        EXPECT_EQ (row.actual, home.getChildFile (row.relativePath));

        if (row.isFolder)
        {
            EXPECT_TRUE (row.actual.isDirectory());
        }
    }
}

// The window scale is held to 0.5 to 2.0, and brightness and contrast to -0.5 to 0.5: "3.5"
// becomes 2.0 and "-2" becomes -0.5. Text after a leading number is ignored, so "1.5 and more"
// gives 1.5. "1e400" overflows to infinity and therefore gives the default 1.0, not the upper
// bound. Attribute names are case-sensitive, so "windowsize" counts as missing.
TEST_F (SettingsFolder, NumbersAreClampedAndNonFiniteOnesGiveTheDefault)
{
    const struct
    {
        const char* attributes;
        double windowScale;
        float brightness;
        float contrast;
    } rows[] = {
        {"WindowSize=\"3.5\"", 2.0, 0.0f, 0.0f},
        {"WindowSize=\"0.1\"", 0.5, 0.0f, 0.0f},
        {"WindowSize=\"1.25\"", 1.25, 0.0f, 0.0f},
        {"WindowSize=\"1.5 and more\"", 1.5, 0.0f, 0.0f},
        {"WindowSize=\"nan\"", 1.0, 0.0f, 0.0f},
        {"WindowSize=\"inf\"", 1.0, 0.0f, 0.0f},
        {"WindowSize=\"1e400\"", 1.0, 0.0f, 0.0f},
        {"windowsize=\"2.0\"", 1.0, 0.0f, 0.0f},
        {"Brightness=\"-2\" Contrast=\"0.7\"", 1.0, -0.5f, 0.5f},
        {"Brightness=\"0.25\" Contrast=\"-0.125\"", 1.0, 0.25f, -0.125f},
        {"Brightness=\"-0.1000000014901161\"", 1.0, -0.1f, 0.0f},
        {"Brightness=\"NaN\" Contrast=\"-1e400\"", 1.0, 0.0f, 0.0f},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.attributes);
        writeBytes (productFile(), std::string ("<Halcyra_GLOBAL_SETTINGS ") + row.attributes + "/>");

        HalcyraProcessor processor;
        // Exact comparison works because the values survive the text form: "-0.1000000014901161"
        // narrows to the very float that -0.1f is.
        EXPECT_EQ (processor.session.windowScale(), row.windowScale);
        EXPECT_EQ (processor.session.brightness(), row.brightness);
        EXPECT_EQ (processor.session.contrast(), row.contrast);
    }
}

// What counts is the first character that is not white space: 1, t or y in either case means true.
// Hence "  T" is true while "on" is false. An attribute that is present but empty is false even
// where a missing one defaults to true, as with AllowModulesToMove.
TEST_F (SettingsFolder, FlagsReadAsJuceReadsBooleans)
{
    // The enumerators index the values array below, so both must keep the same order.
    enum Flag
    {
        allowModulesToMove,
        limiting,
        stereoCorrelation,
        leftHandedMouse,
        accelerateGui
    };

    const struct
    {
        Flag flag;
        const char* attribute; // null: the key is missing
        bool expected;
    } rows[] = {
        {allowModulesToMove, "AllowModulesToMove=\"yes\"", true},
        {allowModulesToMove, "AllowModulesToMove=\"no\"", false},
        {allowModulesToMove, "AllowModulesToMove=\"\"", false},
        {allowModulesToMove, "AllowModulesToMove=\"  T\"", true},
        {allowModulesToMove, "AllowModulesToMove=\"0\"", false},
        {allowModulesToMove, nullptr, true},
        {limiting, "Limiting=\"1\"", true},
        {limiting, "Limiting=\"on\"", false},
        {limiting, nullptr, false},
        {stereoCorrelation, "StereoCorrelation=\"true\"", true},
        {stereoCorrelation, nullptr, false},
        {leftHandedMouse, "BX-LHMouse=\"Y\"", true},
        {leftHandedMouse, nullptr, false},
        {accelerateGui, "BX-AccelerateGUI=\"1\"", true},
        {accelerateGui, "bx-accelerategui=\"1\"", false},
    };

    for (const auto& row : rows)
    {
        // A missing key becomes an element without attributes, which differs from an attribute
        // with an empty value.
        const juce::String attribute = row.attribute != nullptr ? row.attribute : "";
        SCOPED_TRACE (std::to_string (row.flag) + ": " + attribute.toStdString());

        // The mouse and acceleration flags live in the company-wide file under its own root tag,
        // the other three in the product file.
        const auto isGlobal = row.flag == leftHandedMouse || row.flag == accelerateGui;
        writeBytes (isGlobal ? globalFile() : productFile(),
                    ((isGlobal ? "<BRINDLEMAX_GLOBAL_SETTINGS " : "<Halcyra_GLOBAL_SETTINGS ") + attribute + "/>").toStdString());
        // Empties the other file so that nothing from an earlier row can influence this one.
        writeBytes (isGlobal ? productFile() : globalFile(), "");

        HalcyraProcessor processor;
        const bool values[] = {processor.session.allowModulesToMove(), processor.limiting, processor.stereoCorrelation,
                               processor.session.leftHandedMouse(), processor.session.accelerateGui()};
        EXPECT_EQ (values[row.flag], row.expected);
    }
}

// A fresh file lists its keys in the order the processor writes them, starting with WindowSize.
// Once read back, the keys are sorted by name, so the second save starts with AllowModulesToMove.
// Long lines wrap with the next attribute aligned under the first.
TEST_F (SettingsFolder, WritesTheFreshFileAndTheReReadFileByteForByte)
{
    {
        HalcyraProcessor processor;
        processor.session.setBrightness (-0.1f);
        ASSERT_TRUE (processor.saveSettings());
    }

    EXPECT_EQ (bytesOf (productFile()),
               header + "<Halcyra_GLOBAL_SETTINGS WindowSize=\"1.0\" AllowModulesToMove=\"1\" Limiting=\"0\" StereoCorrelation=\"0\"\r\n"
                        "                         Brightness=\"-0.1000000014901161\" Contrast=\"0.0\"/>\r\n");

    {
        // The first processor has left its scope, so -0.1f can have come from the file alone. The
        // float is stored with enough digits to return unchanged.
        HalcyraProcessor processor;
        EXPECT_EQ (processor.session.brightness(), -0.1f);
        processor.session.setContrast (0.25f);
        ASSERT_TRUE (processor.saveSettings());
    }

    EXPECT_EQ (bytesOf (productFile()),
               header + "<Halcyra_GLOBAL_SETTINGS AllowModulesToMove=\"1\" Brightness=\"-0.1000000014901161\" Contrast=\"0.25\"\r\n"
                        "                         Limiting=\"0\" StereoCorrelation=\"0\" WindowSize=\"1.0\"/>\r\n");
}

// Sorting happens on load, not on save. The first save keeps the order of the set calls, BX-pn1
// before BX-AccelerateGUI. The second store loads and thereby swaps them, changes BX-pn1 in its
// place and appends BX-LHMouse, although by name it would belong in the middle.
TEST_F (SettingsFolder, CompanyWideFileIsSortedOnReadAndNewKeysGoBehind)
{
    {
        verdel::PluginSettings settings;
        settings.loadGlobalSettings();
        settings.setGlobalInt ("BX-pn1", 0);
        settings.setGlobalInt ("BX-AccelerateGUI", 1);
        settings.saveGlobalSettings();
    }

    EXPECT_EQ (bytesOf (globalFile()), header + "<BRINDLEMAX_GLOBAL_SETTINGS BX-pn1=\"0\" BX-AccelerateGUI=\"1\"/>\r\n");

    {
        verdel::PluginSettings settings;
        settings.loadGlobalSettings();
        settings.setGlobalInt ("BX-LHMouse", 1);
        settings.setGlobalInt ("BX-pn1", 1);
        settings.saveGlobalSettings();
    }

    EXPECT_EQ (bytesOf (globalFile()),
               header + "<BRINDLEMAX_GLOBAL_SETTINGS BX-AccelerateGUI=\"1\" BX-pn1=\"1\" BX-LHMouse=\"1\"/>\r\n");
}

// The sort ignores case: alpha comes before Limiting and Zeta, whereas plain byte order would put
// it last. Unknown keys and the foreign tag survive, the child element and the text do not, and
// keys the file lacked follow behind the sorted ones.
TEST_F (SettingsFolder, RootWithAnotherTagIsKeptWithItsKeysAndWrittenBack)
{
    writeBytes (productFile(), "<?xml version=\"1.0\"?>\n<OLD_ROOT Zeta=\"z &amp; more\" Limiting=\"1\" alpha=\"a\"><child/>text</OLD_ROOT>\n");

    HalcyraProcessor processor;
    EXPECT_TRUE (processor.limiting);
    processor.session.setWindowScale (1.5);
    ASSERT_TRUE (processor.saveSettings());

    EXPECT_EQ (bytesOf (productFile()),
               header + "<OLD_ROOT alpha=\"a\" Limiting=\"1\" Zeta=\"z &amp; more\" WindowSize=\"1.5\" AllowModulesToMove=\"1\"\r\n"
                        "          StereoCorrelation=\"0\" Brightness=\"0.0\" Contrast=\"0.0\"/>\r\n");
}

TEST_F (SettingsFolder, EachInstanceWritesOnlyWhatItChanged)
{
    // Both are built before anything is saved, so the second still holds "Limiting" as false in
    // memory after the first has written true.
    HalcyraProcessor first;
    HalcyraProcessor second;

    first.limiting = true;
    ASSERT_TRUE (first.saveSettings());

    // The second instance saves without having touched "Limiting", as its
    // editor does when it opens.
    second.session.setWindowScale (1.5);
    ASSERT_TRUE (second.saveSettings());
    // A repeated save with nothing new to write must not bring the stale value back either.
    ASSERT_TRUE (second.saveSettings());

    {
        HalcyraProcessor third;
        EXPECT_TRUE (third.limiting);
        EXPECT_EQ (third.session.windowScale(), 1.5);
        third.limiting = false;
        ASSERT_TRUE (third.saveSettings());
    }

    // The first instance saved its "Limiting" already; saving another change
    // must not write it again over the third instance's.
    first.stereoCorrelation = true;
    ASSERT_TRUE (first.saveSettings());

    HalcyraProcessor reader;
    EXPECT_FALSE (reader.limiting);
    EXPECT_EQ (reader.session.windowScale(), 1.5);
    EXPECT_TRUE (reader.stereoCorrelation);
}

// Both stores share the company-wide file but have product files of their own, named after the
// product without its space.
TEST_F (SettingsFolder, TwoStoresKeepEachOthersCompanyWideKeys)
{
    verdel::PluginSettings ours;
    verdel::PluginSettings other ("Other Product", "Brindlemax");

    ours.loadGlobalSettings();
    other.loadGlobalSettings();

    ours.setGlobalInt ("BX-pn1", 0);
    ours.saveGlobalSettings();

    // Loading again brings in the BX-pn1 that the first store has just saved, before this store
    // adds its own key.
    other.loadGlobalSettings();
    other.setGlobalInt ("OP-Key", 1);
    other.saveGlobalSettings();

    EXPECT_EQ (other.getProductSettingsFile().getFileName(), "OtherProduct.bxs");

    verdel::PluginSettings reader;
    // The fallbacks are the opposite of the expected values, so a lost key would fail the check
    // instead of passing by default.
    EXPECT_FALSE (reader.getGlobalBool ("BX-pn1", true));
    EXPECT_TRUE (reader.getGlobalBool ("OP-Key", false));
}

TEST_F (SettingsFolder, LinkedRootFolderIsFollowed)
{
    const auto target = home.getChildFile ("elsewhere/Brindlemax");
    ASSERT_TRUE (target.createDirectory().wasOk());
    // The link's parent folder must exist before the link can be created in it.
    ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());
    ASSERT_TRUE (target.createSymbolicLink (makerFolder(), false));
    writeBytes (target.getChildFile ("Settings/Halcyra.bxs"), "<Halcyra_GLOBAL_SETTINGS WindowSize=\"1.75\"/>");

    HalcyraProcessor processor;
    EXPECT_EQ (processor.session.windowScale(), 1.75);
    EXPECT_EQ (processor.settings.getRootFolder(), target);

    processor.limiting = true;
    ASSERT_TRUE (processor.saveSettings());

    // Saving must write through the link and not put a real folder in its place.
    EXPECT_TRUE (makerFolder().isSymbolicLink());
    EXPECT_TRUE (target.getChildFile ("Settings/Brindlemax.bxs").existsAsFile());
    EXPECT_NE (bytesOf (target.getChildFile ("Settings/Halcyra.bxs")).find ("Limiting=\"1\""), std::string::npos);
}

// Loading replaces the values in memory, and setting a value does not touch the file, which is
// still empty at the end.
TEST_F (SettingsFolder, UnsavedChangeIsLostOnReload)
{
    verdel::PluginSettings settings;
    settings.loadGlobalSettings();
    settings.setGlobalInt ("BX-LHMouse", 1);
    ASSERT_TRUE (settings.getGlobalBool ("BX-LHMouse", false));

    settings.loadGlobalSettings();
    EXPECT_FALSE (settings.getGlobalBool ("BX-LHMouse", false));
    EXPECT_EQ (globalFile().getSize(), 0);
}

// Caps the size of any file this process writes, as a full disk would.
class FileSizeLimit
{
public:
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. It is ignored before
    // the limit drops, so that writes report an error instead. Just the soft limit is lowered,
    // because an unprivileged process could not raise a lowered hard limit again.
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    // The limit goes back up before the signal handler returns, so no write can meet the old
    // handler while still capped.
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
};

TEST_F (SettingsFolder, FailedSaveLeavesTheEarlierFile)
{
    // 0: the write fails outright; 40: it stops short without an error.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{40}})
    {
        SCOPED_TRACE (limit);
        const std::string earlier = header + "<Halcyra_GLOBAL_SETTINGS Limiting=\"0\" WindowSize=\"1.25\"/>\r\n";
        writeBytes (productFile(), earlier);

        HalcyraProcessor processor;
        processor.limiting = true;

        // Starts as true so that the check below depends on what saveSettings returns. The cap
        // covers the whole process, so its scope ends before the test reads files, logs or saves
        // again.
        bool saved = true;
        {
            FileSizeLimit capped (limit);
            saved = processor.saveSettings();
        }

        EXPECT_FALSE (saved);
        EXPECT_EQ (bytesOf (productFile()), earlier);
        // The two files are the product and the company-wide one; a third would be a temporary
        // file left behind by the failed save.
        EXPECT_EQ (settingsFolder().getNumberOfChildFiles (juce::File::findFiles), 2);

        // The change is still pending and reaches the file at the next save.
        ASSERT_TRUE (processor.saveSettings());
        HalcyraProcessor reader;
        EXPECT_TRUE (reader.limiting);
        EXPECT_EQ (reader.session.windowScale(), 1.25);
    }
}

// Leaves the root's start tag open: the caller closes it through the second argument, or omits
// that to get a file cut off inside the tag.
std::string withLimitingOn (const std::string& before, const std::string& after = {})
{
    return "<?xml version=\"1.0\"?>" + before + "<Halcyra_GLOBAL_SETTINGS Limiting=\"1\"" + after;
}

// Fills up with spaces, which XML allows after the root element. A text longer than the size would
// be cut.
std::string padded (std::string text, size_t size)
{
    text.resize (size, ' ');
    return text;
}

// A level costs 7 bytes, 3 to open and 4 to close, so 8 levels add 56 bytes.
std::string nested (int depth)
{
    std::string text = withLimitingOn ("", ">");

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return text + "</Halcyra_GLOBAL_SETTINGS>";
}

// A refused file leaves "Limiting" at its default of false, so the last column also tells whether
// the file was accepted. Files with a document type are refused even where the entity would
// resolve to "1". With a depth of an eighth of the limit the nesting fills about seven eighths of
// it, so depth and not size is the reason for refusal. The bytes of the last row are given an
// explicit length of 10, since they begin with a null that would otherwise end the string.
TEST_F (SettingsFolder, OutsideInputIsReadSafelyOrIgnored)
{
    const auto limit = static_cast<size_t> (verdel::maxXmlInputBytes);

    const struct
    {
        const char* name;
        std::string text;
        bool limiting;
    } rows[] = {
        {"well formed", withLimitingOn ("", "/>"), true},
        {"exactly at the size limit", padded (withLimitingOn ("", "/>"), limit), true},
        {"one byte above the size limit", padded (withLimitingOn ("", "/>"), limit + 1), false},
        {"internal entity", "<?xml version=\"1.0\"?><!DOCTYPE Halcyra_GLOBAL_SETTINGS [<!ENTITY on \"1\">]>"
                            "<Halcyra_GLOBAL_SETTINGS Limiting=\"&on;\"/>",
         false},
        {"external DTD", "<?xml version=\"1.0\"?><!DOCTYPE Halcyra_GLOBAL_SETTINGS SYSTEM \"flags.dtd\">"
                         "<Halcyra_GLOBAL_SETTINGS Limiting=\"&on;\"/>",
         false},
        {"lower-case declaration", withLimitingOn ("<!doctype x>", "/>"), false},
        {"nested a little", nested (8), true},
        {"nested very deeply within the size limit", nested (static_cast<int> (limit / 8)), false},
        {"cut off in the start tag", withLimitingOn (""), false},
        {"cut off in a value", "<Halcyra_GLOBAL_SETTINGS Limiting=\"1", false},
        {"cut off in a child", withLimitingOn ("", "><a"), false},
        {"root left open", withLimitingOn ("", "><a/>"), false},
        {"comment holding a tag", withLimitingOn ("<!-- <a> -->", " Zeta=\">\"/>"), true},
        {"not XML", std::string ("\x00\xff\xfe<<>>&;\"", 10), false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Lies beside the settings file so that a parser following the external DTD would find the
        // entity and turn the flag on.
        writeBytes (settingsFolder().getChildFile ("flags.dtd"), "<!ENTITY on \"1\">");
        writeBytes (productFile(), row.text);

        HalcyraProcessor processor;
        EXPECT_EQ (processor.limiting, row.limiting);

        // A refused file is replaced by a well-formed one at the next save.
        processor.session.setWindowScale (0.75);
        ASSERT_TRUE (processor.saveSettings());
        HalcyraProcessor reader;
        EXPECT_EQ (reader.session.windowScale(), 0.75);
        // After an accepted file the flag must survive the save; after a refused one it must still
        // be off.
        EXPECT_EQ (reader.limiting, row.limiting);
    }
}
} // namespace
