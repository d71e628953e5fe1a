/*
 * Copies a preset through the JUCE system clipboard and pastes it into a second processor, then
 * pastes texts that are no preset. A global test environment prepares a temporary home and starts
 * JUCE before the tests run, and removes both afterwards.
 */
#include "core/HalcyraProcessor.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Xlib's default handler exits on errors that are harmless under Xvfb.
int logXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d ignored\n", static_cast<int> (event->error_code));
    return 0;
}

class DisplayEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-display-home");
        // The handler is global to the process, so it is set once here, before JUCE starts, and
        // not per test.
        XSetErrorHandler (logXError);
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // Reverse of SetUp: JUCE shuts down while the temporary home still exists.
        initialiser.reset();
        temporaryHome.reset();
    }

private:
    std::unique_ptr<testsupport::TemporaryHome> temporaryHome;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

// GoogleTest takes ownership of the environment. The constant is there so that registration runs
// during static initialisation, ahead of RUN_ALL_TESTS.
const auto* const environment = testing::AddGlobalTestEnvironment (new DisplayEnvironment());

// Copy puts the preset text on the clipboard; Paste in another instance
// loads every parameter and the order from it.
TEST (Clipboard, CopyThenPasteMovesThePreset)
{
    HalcyraProcessor source;
    source.parameters[ParameterIndex::vibeDepth]->setValue (0.8f);
    source.parameters[ParameterIndex::contourLow]->setValue (0.1f);
    source.setModuleOrder ({ 2, 0, 1, 3, 5, 4 });
    source.session.setParameterLocks ({"Vibe Depth"});

    const auto text = source.createPresetText();
    juce::SystemClipboard::copyTextToClipboard (text);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);

    HalcyraProcessor target;
    // The receiving side is locked too, so the check for 0.8 covers a paste onto a locked
    // parameter.
    target.session.setParameterLocks ({"Vibe Depth"});
    target.loadPresetFromClipboard();

    EXPECT_FLOAT_EQ (target.parameters[ParameterIndex::vibeDepth]->getValue(), 0.8f) << "the clipboard ignores locks";
    EXPECT_FLOAT_EQ (target.parameters[ParameterIndex::contourLow]->getValue(), 0.1f);
    EXPECT_EQ (target.moduleOrder, (std::array<int, 6> { 2, 0, 1, 3, 5, 4 }));
    EXPECT_EQ (target.session.currentPresetPath(), juce::String ("None")) << "Paste keeps the preset path";
}

TEST (Clipboard, TextThatIsNotAPresetChangesNothing)
{
    HalcyraProcessor processor;
    processor.parameters[ParameterIndex::vibeDepth]->setValue (0.6f);

    // The second text is well-formed XML with a foreign tag: if only its attribute were read, 0.6
    // would become 0.1.
    for (const auto* text : { "hello", "<Other_SETTINGS VibeDepth=\"0.1\"/>", "" })
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        processor.loadPresetFromClipboard();
        EXPECT_FLOAT_EQ (processor.parameters[ParameterIndex::vibeDepth]->getValue(), 0.6f) << text;
    }
}
} // namespace
