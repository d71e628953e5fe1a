/*
 * Feeds the processor oversized, malformed and unusual documents, both as saved states and as
 * files in the maker's folder, and checks that each is either taken or refused as a whole.
 * document builds a text with an exact number of elements or attributes, and stateBlock wraps it
 * in the binary form setStateInformation expects. The shapes table holds the cases around the
 * bounds and serves both the state test and the file test. Further tests check that named pipes
 * are left unopened and that an accepted state survives being saved and loaded again.
 */
#include "core/HalcyraProcessor.h"
#include "core/maker/PluginSettings.h"
#include "core/maker/XmlFiles.h"

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace ParameterIndex;

const auto sizeLimit = static_cast<size_t> (verdel::maxXmlInputBytes);

// Documents of the shapes that cost a reader most: many empty children, or
// many attributes on the root. `total` counts the root's own attributes
// (`ownCount` of them) or the root itself; asManyAsFit fills the size limit.
enum class Shape
{
    children,
    attributes
};

// Negative, so it can't be mistaken for a real count.
constexpr int asManyAsFit = -1;

// The own attributes come first and the filler after them. The result stays within sizeLimit as
// long as the opening and closing parts do.
std::string document (const std::string& tag, const std::string& ownAttributes, int ownCount, Shape shape, int total)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + " " + ownAttributes;
    const auto closing = shape == Shape::children ? "</" + tag + ">" : std::string ("/>");
    // How many filler items to add. For children the root is one of the total, so a total of 100
    // adds 99. For attributes with two of its own, the same total adds 98.
    const auto extra = total == asManyAsFit ? asManyAsFit : total - (shape == Shape::children ? 1 : ownCount);
    // Captures text by reference, so it sees the current length, and it keeps room for the closing
    // part.
    const auto fits = [&] (size_t more)
    { return text.size() + more + closing.size() <= sizeLimit; };

    if (shape == Shape::children)
    {
        text += ">";

        // Four is the length of the child element appended here.
        for (int i = 0; (extra == asManyAsFit || i < extra) && fits (4); ++i)
            text += "<a/>";
    }
    else
    {
        for (int i = 0; extra == asManyAsFit || i < extra; ++i)
        {
            // The value repeats the number in the name, as in a17 with the value 17, which lets
            // the file test check that each value stayed with its name.
            const auto item = " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

            if (!fits (item.size()))
                break;

            text += item;
        }
    }

    return text + closing;
}

// Writes two little-endian 32-bit numbers, the second being the text's length, then the text and
// its ending zero. The length leaves out that zero. The block is thus 9 bytes longer than the
// text, which is why the size checks allow sizeLimit + 9.
juce::MemoryBlock stateBlock (const std::string& text)
{
    juce::MemoryBlock block;
    const juce::uint32 header[] = {juce::ByteOrder::swapIfBigEndian (juce::uint32{0x21324356}),
                                   juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()))};
    block.append (header, sizeof (header));
    block.append (text.data(), text.size() + 1);
    return block;
}

juce::MemoryBlock stateOf (HalcyraProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Each test gets an empty maker's folder.
class HostileDocuments : public testing::Test
{
protected:
    void SetUp() override
    {
        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-hostile-test");
        home = temporaryHome->folder();
        ASSERT_TRUE (temporaryHome->wasCreated());
    }

    void TearDown() override
    {
        temporaryHome.reset();
    }

    // Creates the parent folders too, since neither mkfifo nor writing a test file should depend
    // on them being there.
    juce::File makerFile (const char* path) const
    {
        auto file = home.getChildFile ("Documents/Brindlemax").getChildFile (path);
        file.getParentDirectory().createDirectory();
        return file;
    }

    juce::File home;
    std::unique_ptr<testsupport::TemporaryHome> temporaryHome;
};

// Polls named pipes by opening their writing end without waiting, which
// succeeds only while someone holds the reading end open, and closes it
// again at once, so a reader blocked in open() or read() gets an empty file
// instead of hanging the test.
class PipeWatch
{
public:
    // The members are initialised in the order of their declaration. opened takes its size from
    // paths, and the thread comes last because run uses all the others at once.
    explicit PipeWatch (std::vector<std::string> pipePaths)
        : paths (std::move (pipePaths)), opened (paths.size(), false), thread ([this]
                                                                               { run(); })
    {
    }

    ~PipeWatch() { stop(); }

    // The pipes that someone opened.
    std::vector<std::string> stop()
    {
        done = true;

        // stop may be called by a test and then again by the destructor. The second call finds
        // nothing to join.
        if (thread.joinable())
            thread.join();

        std::vector<std::string> names;

        // opened is a plain vector written by the thread, so it may be read only after the join.
        for (size_t i = 0; i < paths.size(); ++i)
            if (opened[i])
                names.push_back (paths[i]);

        return names;
    }

private:
    void run()
    {
        while (!done)
        {
            for (size_t i = 0; i < paths.size(); ++i)
            {
                const auto fd = ::open (paths[i].c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

                if (fd >= 0)
                {
                    // Stays set once a reader was seen, even if that reader has gone by the next
                    // pass.
                    opened[i] = true;
                    ::close (fd);
                }
            }

            // Yields instead of sleeping, to keep the gap between two looks at a pipe short.
            std::this_thread::yield();
        }
    }

    const std::vector<std::string> paths;
    std::vector<bool> opened;
    std::atomic<bool> done{false};
    std::thread thread;
};

TEST_F (HostileDocuments, NamedPipesAreNeverOpened)
{
    const juce::File pipes[] = {
        makerFile ("Settings/Halcyra.bxs"),
        makerFile ("Settings/Brindlemax.bxs"),
        makerFile ("Presets/Halcyra/Init.bxp"),
        makerFile ("Temp/News/Halcyra.bxn"),
    };

    std::vector<std::string> paths;

    for (const auto& pipe : pipes)
    {
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        paths.push_back (pipe.getFullPathName().toStdString());
    }

    // Started before the processor exists, because its constructor already looks for the settings
    // and the Init preset.
    PipeWatch watch (paths);
    float defaultDepth = 0.0f;

    {
        // The scope ends the processor before the watch stops, so its destructor is observed as
        // well.
        HalcyraProcessor processor;
        // The constructor looks for the preset by itself. This also tries the path of an explicit
        // load.
        processor.loadPresetFile (pipes[2].getFullPathName());

        // Every pipe counts as a malformed file.
        EXPECT_FALSE (processor.limiting);
        EXPECT_FALSE (processor.session.leftHandedMouse());
        EXPECT_EQ (processor.notifications.getNumNotifications(), 0);
        defaultDepth = processor.parameters[vibeDepth]->getDefaultValue();
        EXPECT_FLOAT_EQ (processor.parameters[vibeDepth]->getValue(), defaultDepth);
    }

    EXPECT_EQ (watch.stop(), std::vector<std::string>());

    // The processor's own defaults, as without any file.
    for (const auto& pipe : pipes)
        pipe.deleteFile();

    // With the pipes gone, the default must be the same as before, so the pipe in place of the
    // Init preset changed nothing.
    HalcyraProcessor fresh;
    EXPECT_FLOAT_EQ (fresh.parameters[vibeDepth]->getDefaultValue(), defaultDepth);
}

const auto element = verdel::maxXmlElements;
const auto attribute = verdel::maxXmlAttributes;

// The rows pair each bound with one item more. The rows that fill the size limit stay within it
// and are still refused, because they hold more elements or attributes than allowed.
const struct Row
{
    const char* name;
    Shape shape;
    int total;
    bool isAccepted;
} shapes[] = {
    {"children up to the element bound", Shape::children, element, true},
    {"one child more", Shape::children, element + 1, false},
    {"children up to the size limit", Shape::children, asManyAsFit, false},
    {"attributes up to the attribute bound", Shape::attributes, attribute, true},
    {"one attribute more", Shape::attributes, attribute + 1, false},
    {"attributes up to the size limit", Shape::attributes, asManyAsFit, false},
};

TEST_F (HostileDocuments, LargeStatesLoadOrAreRefusedWhole)
{
    HalcyraProcessor processor;
    // Differs from the 0.25 in the documents, so even a partly applied document would show in the
    // saved state.
    processor.parameters[vibeDepth]->setValue (0.6f);
    const auto before = stateOf (processor);

    for (const auto& row : shapes)
    {
        SCOPED_TRACE (row.name);
        const auto block = stateBlock (document ("Halcyra_SETTINGS", "VibeDepth=\"0.25\" Preset=\"big\"", 2, row.shape, row.total));
        ASSERT_LE (block.getSize(), sizeLimit + 9);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        if (row.isAccepted)
        {
            EXPECT_FLOAT_EQ (processor.parameters[vibeDepth]->getValue(), 0.25f);
            EXPECT_EQ (processor.session.currentPresetPath(), "big");
            // Puts the earlier state back, so that the comparison below serves both kinds of row
            // and the next row starts from the same point.
            processor.setStateInformation (before.getData(), static_cast<int> (before.getSize()));
        }

        // For a refused document this proves that nothing at all was changed, since the whole
        // saved block is compared.
        EXPECT_EQ (stateOf (processor), before);
    }

    // A repeated name keeps its first place and takes the last value.
    auto repeated = document ("Halcyra_SETTINGS", "VibeDepth=\"0.1\" Preset=\"big\"", 2, Shape::attributes, 100);
    // The text now gives VibeDepth as 0.25 and then as 0.1, so 0.1 is the value to expect.
    repeated.insert (repeated.find ("VibeDepth"), "VibeDepth=\"0.25\" ");
    const auto block = stateBlock (repeated);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (processor.parameters[vibeDepth]->getValue(), 0.1f);
}

TEST_F (HostileDocuments, LargeFilesLoadOrAreRefused)
{
    enum class Kind
    {
        product,
        company,
        initPreset
    };

    // Each file has one attribute of its own whose effect can be seen in a new processor.
    const struct
    {
        Kind kind;
        const char* path;
        const char* tag;
        const char* attribute;
    } files[] = {
        {Kind::product, "Settings/Halcyra.bxs", "Halcyra_GLOBAL_SETTINGS", "Limiting=\"1\""},
        {Kind::company, "Settings/Brindlemax.bxs", "BRINDLEMAX_GLOBAL_SETTINGS", "BX-LHMouse=\"1\""},
        {Kind::initPreset, "Presets/Halcyra/Init.bxp", "Halcyra_SETTINGS", "VibeDepth=\"0.25\""},
    };

    // Taken while the folder is still empty, so it is the default without an Init preset.
    const auto initialDepth = HalcyraProcessor().parameters[vibeDepth]->getDefaultValue();

    for (const auto& file : files)
    {
        for (const auto& row : shapes)
        {
            SCOPED_TRACE (std::string (file.path) + ": " + row.name);
            const auto text = document (file.tag, file.attribute, 1, row.shape, row.total);
            ASSERT_LE (text.size(), sizeLimit);
            const auto target = makerFile (file.path);
            ASSERT_TRUE (target.replaceWithData (text.data(), text.size()));
            // Only one file exists at a time, so only its own effect may appear. The other two
            // values must stay at their defaults.
            const auto isRead = [&] (Kind kind)
            { return row.isAccepted && file.kind == kind; };

            {
                HalcyraProcessor processor;
                EXPECT_EQ (processor.limiting.load(), isRead (Kind::product));
                EXPECT_EQ (processor.session.leftHandedMouse(), isRead (Kind::company));
                // The Init preset sets the parameter's default value, not just its current one.
                EXPECT_FLOAT_EQ (processor.parameters[vibeDepth]->getDefaultValue(), isRead (Kind::initPreset) ? 0.25f : initialDepth);
            }

            // A settings file keeps every key, in case-insensitive order.
            if (file.kind != Kind::initPreset && row.isAccepted)
            {
                verdel::PluginSettings settings;
                const auto* loaded = file.kind == Kind::product ? settings.loadProductSettings() : settings.loadGlobalSettings();
                const auto count = loaded->getNumAttributes();
                // In the attribute rows the file's own attribute counts towards the bound. In the
                // child rows it is the only one.
                EXPECT_EQ (count, row.shape == Shape::attributes ? attribute : 1);

                for (int i = 0; i < count; ++i)
                {
                    const auto& name = loaded->getAttributeName (i);
                    const auto& value = loaded->getAttributeValue (i);

                    if (i > 0)
                    {
                        EXPECT_LE (loaded->getAttributeName (i - 1).compareIgnoreCase (name), 0) << name;
                    }

                    // Filler names start with a small a and hold their number as value. The file's
                    // own attribute does not and has the value 1.
                    EXPECT_EQ (value, name.startsWith ("a") ? name.substring (1) : juce::String ("1")) << name;
                }
            }

            // A file left behind would affect the processors of the following rows.
            target.deleteFile();
        }
    }
}

// Every character of the longest accepted texts is written back as the
// widest numeric reference.
juce::String widest (int length)
{
    // This is the highest Unicode code point, 1114111 in decimal, so no other character needs more
    // digits.
    return juce::String::repeatedString (juce::String::charToString (0x10ffff), length);
}

TEST_F (HostileDocuments, AnAcceptedStateAlwaysLoadsBack)
{
    const auto longestPath = HalcyraProcessor::maxPresetPathLength;
    const auto longestLocks = HalcyraProcessor::maxLockTextLength;

    // The two flags tell whether a text is kept in full. One that is too long is dropped to an
    // empty string, not shortened.
    const struct
    {
        const char* name;
        juce::String preset;
        juce::String locks;
        bool keepsPreset;
        bool keepsLocks;
    } rows[] = {
        {"400 kB of non-ASCII text in the path", juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 200000), "Vibe Rate", false, true},
        {"300 kB of tabs in the path", juce::String::repeatedString ("\t", 300000), "Vibe Rate", false, true},
        {"the longest texts, all of the widest characters", widest (longestPath), widest (longestLocks), true, true},
        {"each text one character too long", widest (longestPath + 1), widest (longestLocks + 1), false, false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Both lock attributes get the same text, so one expected value serves for the two.
        const auto text = "<Halcyra_SETTINGS VibeDepth=\"0.25\" Preset=\"" + row.preset + "\" ParameterLock=\"" + row.locks + "\" RandomLock=\"" + row.locks + "\"/>";
        const auto block = stateBlock (text.toStdString());

        HalcyraProcessor first;
        first.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        // A text that is too long costs only itself. The rest of the state must still load.
        EXPECT_FLOAT_EQ (first.parameters[vibeDepth]->getValue(), 0.25f);
        EXPECT_EQ (first.session.currentPresetPath(), row.keepsPreset ? row.preset : juce::String());
        EXPECT_EQ (first.session.parameterLockText(), row.keepsLocks ? row.locks : juce::String());
        EXPECT_EQ (first.session.randomLockText(), first.session.parameterLockText());

        // What it saves loads into the next session as it was.
        const auto saved = stateOf (first);
        // Escaping can make the saved text much longer than the one loaded, yet it must stay
        // within what a later load accepts.
        EXPECT_LE (saved.getSize(), sizeLimit + 9);

        HalcyraProcessor second;
        // Moves the value away from 0.25, so that finding 0.25 afterwards proves the saved state
        // was loaded.
        second.parameters[vibeDepth]->setValue (0.6f);
        second.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_FLOAT_EQ (second.parameters[vibeDepth]->getValue(), 0.25f);
        EXPECT_EQ (second.session.currentPresetPath(), first.session.currentPresetPath());
        EXPECT_EQ (second.session.parameterLocks(), first.session.parameterLocks());
        EXPECT_EQ (second.session.randomLocks(), first.session.randomLocks());
        // Saving the second session gives the same bytes, so repeated saving and loading does not
        // let the state drift or grow.
        EXPECT_EQ (stateOf (second), saved);
    }
}
} // namespace
