/*
 * Builds the options menu of an open editor, picks items by their path and checks what changes in
 * the processor, in the window and in two settings files. One file belongs to the product and the
 * other is shared across the company's products; both are compared byte for byte. Several tests
 * replace a file between building the menu and choosing an item, to act as a second running
 * instance. For these the order matters: build, then overwrite, then choose. The menu is compared
 * as one line of text, with a plus after each ticked item, brackets around a submenu and a dash
 * for a separator.
 */
#include "tests/editor/CommandTestSupport.h"

#include "core/maker/Identity.h"

#include <gtest/gtest.h>

using commandtest::choose;
using commandtest::OpenEditor;
using commandtest::settingsDocument;
using commandtest::walkTicks;

namespace
{
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Root element names of the two settings files, used to write the starting files and to form the
// expected ones.
const std::string productTag = "Halcyra_GLOBAL_SETTINGS";
const std::string globalTag = "BRINDLEMAX_GLOBAL_SETTINGS";

// Every product key, sorted as the store reads them; the instance under
// test starts from these.
const Attributes productStart{{"AllowModulesToMove", "1"}, {"Brightness", "0.0"}, {"Contrast", "0.0"}, {"Limiting", "0"}, {"StereoCorrelation", "0"}, {"WindowSize", "1.0"}};
// The second file's keys. A test that expects this file to stay untouched compares against the
// whole set.
const Attributes globalStart{{"BX-AccelerateGUI", "0"}, {"BX-LHMouse", "0"}, {"BX-pn1", "1"}};

// What another instance wrote after this one read its settings.
const Attributes productMeanwhile{{"AllowModulesToMove", "1"}, {"Brightness", "0.05"}, {"Contrast", "0.0"}, {"Limiting", "0"}, {"StereoCorrelation", "0"}, {"WindowSize", "1.25"}, {"Zeta", "other"}};
// The Zeta keys are in neither starting set, so they show whether a write keeps keys that this
// instance has not read.
const Attributes globalMeanwhile{{"BX-AccelerateGUI", "0"}, {"BX-LHMouse", "0"}, {"BX-pn1", "1"}, {"BX-Zeta", "other"}};

// Works on its own copy and returns it with one value replaced, leaving the shared constants as
// they are. A name that is not in the list changes nothing.
Attributes with (Attributes attributes, const std::string& name, const std::string& value)
{
    for (auto& [n, v] : attributes)
        if (n == name)
            v = value;
    return attributes;
}

// Steps of 5 from -30 to +30, so the row is (percent + 30) / 5: 0% is row 6 and +10% is row 8.
constexpr char graphicsRows[] = "-30% -25% -20% -15% -10% -5% 0% +5% +10% +15% +20% +25% +30%";

// The 13 graphics rows with "+" after the one ticked (none for -1).
juce::String graphicsMenu (int tickedRow)
{
    auto rows = juce::StringArray::fromTokens (graphicsRows, " ", "");
    if (tickedRow >= 0)
        rows.set (tickedRow, rows[tickedRow] + "+");
    return rows.joinIntoString (" ");
}

// One set of settings and the full menu text that it must give.
struct MenuState
{
    bool limiting, allowModulesToMove, stereoCorrelation, leftHandedMouse;
    // Raw content for the shared settings file. With an empty text, the first state expects
    // Notifications ticked and GUI Acceleration not.
    const char* globalFile;
    float brightness, contrast;
    double scale;
    const char* expected;
};
} // namespace

// Checks the whole menu at once, so a moved separator or a changed order fails as surely as a
// wrong tick.
TEST (OptionsMenu, ItemsTicksAndSeparatorsFollowTheState)
{
    const MenuState states[] = {
        {false, true, false, false, "", 0.0f, 0.0f, 1.0,
         "Soft Clip Swap Modules+ Stereo Correlation - Preset Copy/Paste[Copy to Clipboard Paste from Clipboard] - Notifications+ "
         "Swap Mouse Buttons - GUI Acceleration Graphics Controls[Brightness[-30% -25% -20% -15% -10% -5% 0%+ +5% +10% +15% +20% +25% "
         "+30%] Contrast[-30% -25% -20% -15% -10% -5% 0%+ +5% +10% +15% +20% +25% +30%] - Reset] Window Size[Small Standard+ Big] - "
         "Online Manual About"},
        // A hand-edited 0.12 ticks no row; a free resize to 0.8 ticks the small size.
        {true, false, true, true, "<BRINDLEMAX_GLOBAL_SETTINGS BX-pn1=\"0\" BX-AccelerateGUI=\"1\"/>", 0.12f, -0.3f, 0.8,
         "Soft Clip+ Swap Modules Stereo Correlation+ - Preset Copy/Paste[Copy to Clipboard Paste from Clipboard] - Notifications "
         "Swap Mouse Buttons+ - GUI Acceleration+ Graphics Controls[Brightness[-30% -25% -20% -15% -10% -5% 0% +5% +10% +15% +20% +25% "
         "+30%] Contrast[-30%+ -25% -20% -15% -10% -5% 0% +5% +10% +15% +20% +25% +30%] - Reset] Window Size[Small+ Standard Big] - "
         "Online Manual About"},
    };

    for (const auto& state : states)
    {
        OpenEditor open ("", state.globalFile);
        open.open();
        auto& processor = *open.processor;
        // The state is set behind the menu's back, after the editor has opened, so the menu has to
        // be built again before it is read.
        processor.limiting = state.limiting;
        processor.session.setAllowModulesToMove (state.allowModulesToMove);
        processor.stereoCorrelation = state.stereoCorrelation;
        processor.session.setLeftHandedMouse (state.leftHandedMouse);
        processor.session.setBrightness (state.brightness);
        processor.session.setContrast (state.contrast);
        processor.session.setWindowScale (state.scale);

        auto& window = open.window();
        window.buildOptionsMenu();
        EXPECT_EQ (walkTicks (window.optionsMenu), state.expected) << state.expected;
        // Building re-reads the company-wide switch into the processor.
        EXPECT_EQ (processor.session.accelerateGui(), juce::String (state.globalFile).contains ("BX-AccelerateGUI=\"1\""));
    }
}

// Tries the edges of each range. Small runs from 0.5 to just under 0.99, Standard from 0.99 to
// 1.01 with both ends included, and Big from there up to 2.0. Outside 0.5 to 2.0 no size is
// ticked.
TEST (OptionsMenu, EachSizeTicksItsRangeOfScales)
{
    struct Case
    {
        double scale;
        const char* sizes;
    };

    OpenEditor open;
    open.open();
    auto& window = open.window();

    for (const auto& c : {Case{0.5, "Small+ Standard Big"}, Case{0.8, "Small+ Standard Big"}, Case{0.98999, "Small+ Standard Big"},
                          Case{0.99, "Small Standard+ Big"}, Case{1.005, "Small Standard+ Big"}, Case{1.01, "Small Standard+ Big"},
                          Case{1.0101, "Small Standard Big+"}, Case{1.5, "Small Standard Big+"}, Case{2.0, "Small Standard Big+"},
                          Case{0.49, "Small Standard Big"}, Case{2.01, "Small Standard Big"}})
    {
        open.processor->session.setWindowScale (c.scale);
        window.buildOptionsMenu();
        // Looked up again on each pass, because the menu has just been rebuilt.
        const auto* sizes = commandtest::findItem (window.optionsMenu, "Window Size");
        ASSERT_NE (sizes, nullptr);
        EXPECT_EQ (walkTicks (*sizes->subMenu), c.sizes) << c.scale;
    }
}

TEST (OptionsMenu, GraphicsTicksCompareTheExactFloat)
{
    OpenEditor open;
    open.open();
    auto& window = open.window();

    ASSERT_TRUE (choose (window.optionsMenu, "Graphics Controls/Contrast/+10%"));
    // An exact comparison on purpose: the tick depends on the stored float being the very value of
    // the row.
    EXPECT_EQ (open.processor->session.contrast(), 0.1f);

    window.buildOptionsMenu();
    EXPECT_EQ (walkTicks (*commandtest::findItem (window.optionsMenu, "Graphics Controls/Contrast")->subMenu), graphicsMenu (8));
    // Brightness still ticks 0%, so the contrast choice has not spilled into the other submenu.
    EXPECT_EQ (walkTicks (*commandtest::findItem (window.optionsMenu, "Graphics Controls/Brightness")->subMenu), graphicsMenu (6));

    // Floats near 0.1 are about 7.5e-9 apart, so adding 1e-7 gives a different float, though one
    // that would still print as 10%. No row may be ticked for it.
    open.processor->session.setContrast (0.1f + 1.0e-7f);
    window.buildOptionsMenu();
    EXPECT_EQ (walkTicks (*commandtest::findItem (window.optionsMenu, "Graphics Controls/Contrast")->subMenu), graphicsMenu (-1));
}

namespace
{
// An item to choose and the full content expected in both files afterwards.
struct ItemEffect
{
    const char* item;
    const char* before; // chosen first, or empty
    Attributes product;
    Attributes global;
};
} // namespace

// Each item writes its key into a file read afresh, so a key another
// instance wrote since this one started survives, and the other file is
// left as it was.
TEST (OptionsMenu, EachItemWritesItsKeyOverWhatAnotherInstanceWrote)
{
    // The +10% row is stored as 0.1000000014901161 because the value is a float: 0.1f widened to a
    // double shows its rounding error, while -0.25 is exact. The Reset row first moves brightness
    // to +20%, so that there is something to reset.
    const ItemEffect effects[] = {
        {"Soft Clip", "", with (productMeanwhile, "Limiting", "1"), globalMeanwhile},
        {"Swap Modules", "", with (productMeanwhile, "AllowModulesToMove", "0"), globalMeanwhile},
        {"Stereo Correlation", "", with (productMeanwhile, "StereoCorrelation", "1"), globalMeanwhile},
        {"Graphics Controls/Brightness/+10%", "", with (productMeanwhile, "Brightness", "0.1000000014901161"), globalMeanwhile},
        {"Graphics Controls/Contrast/-25%", "", with (productMeanwhile, "Contrast", "-0.25"), globalMeanwhile},
        {"Graphics Controls/Reset", "Graphics Controls/Brightness/+20%", with (productMeanwhile, "Brightness", "0.0"), globalMeanwhile},
        {"Window Size/Small", "", with (productMeanwhile, "WindowSize", "0.75"), globalMeanwhile},
        // The size this instance already has, over another instance's.
        {"Window Size/Standard", "", with (productMeanwhile, "WindowSize", "1.0"), globalMeanwhile},
        {"Graphics Controls/Brightness/0%", "", with (productMeanwhile, "Brightness", "0.0"), globalMeanwhile},
        {"Notifications", "", productMeanwhile, with (globalMeanwhile, "BX-pn1", "0")},
        {"Swap Mouse Buttons", "", productMeanwhile, with (globalMeanwhile, "BX-LHMouse", "1")},
    };

    for (const auto& effect : effects)
    {
        // A new editor and new files for each item, so that no choice carries over into the next
        // case.
        OpenEditor open (settingsDocument (productTag, productStart), settingsDocument (globalTag, globalStart));
        open.open();
        auto& window = open.window();

        // What this first choice writes to disk is replaced below; only its effect on the running
        // instance remains.
        if (*effect.before != 0)
        {
            ASSERT_TRUE (choose (window.optionsMenu, effect.before)) << effect.before;
        }

        // Built before the files are replaced, so the menu reflects this instance while the files
        // already hold the other one's values.
        window.buildOptionsMenu();
        ASSERT_TRUE (testsupport::writeBytes (open.productFile(), settingsDocument (productTag, productMeanwhile)));
        ASSERT_TRUE (testsupport::writeBytes (open.globalFile(), settingsDocument (globalTag, globalMeanwhile)));

        ASSERT_TRUE (choose (window.optionsMenu, effect.item)) << effect.item;
        // Comparing the whole file also catches a lost key, a changed order or a stale value
        // written back from this instance's memory.
        EXPECT_EQ (testsupport::bytesOf (open.productFile()), settingsDocument (productTag, effect.product)) << effect.item;
        EXPECT_EQ (testsupport::bytesOf (open.globalFile()), settingsDocument (globalTag, effect.global)) << effect.item;
    }
}

// Checks that a choice takes effect at once in the running plugin and not just in the file.
TEST (OptionsMenu, SwitchesReachTheProcessorAndTheWindow)
{
    OpenEditor open;
    open.open();
    auto& processor = *open.processor;
    auto& window = open.window();

    const auto limiting = processor.limiting.load();
    ASSERT_TRUE (choose (window.optionsMenu, "Soft Clip"));
    EXPECT_NE (processor.limiting.load(), limiting);

    const auto allow = processor.session.allowModulesToMove();
    ASSERT_TRUE (choose (window.optionsMenu, "Swap Modules"));
    EXPECT_NE (processor.session.allowModulesToMove(), allow);

    // The meter and its caption appear and disappear with the switch.
    juce::Label caption;
    // The window only borrows this pointer. The label is a local declared after the editor, so it
    // is destroyed first and has to be taken out again before the test ends.
    window.correlationCaption = &caption;
    // Two passes cover both directions and bring the switch back to where it started.
    for (int i = 0; i < 2; ++i)
    {
        const auto wasOn = processor.stereoCorrelation.load();
        ASSERT_TRUE (choose (window.optionsMenu, "Stereo Correlation"));
        EXPECT_EQ (processor.stereoCorrelation.load(), !wasOn);
        EXPECT_EQ (window.correlationBar.isVisible(), !wasOn);
        EXPECT_EQ (caption.isVisible(), !wasOn);
    }
    window.correlationCaption = nullptr;
    // With no caption set, the item must still work.
    ASSERT_TRUE (choose (window.optionsMenu, "Stereo Correlation"));
}

// Adds a knob and a button of its own to the window's lists, so that the test also covers controls
// that are registered after the window was made.
TEST (OptionsMenu, SwapMouseButtonsReachesEveryControl)
{
    OpenEditor open;
    open.open();
    auto& window = open.window();
    verdel::VerdelKnob extraKnob ("extra");
    verdel::VerdelButton extraButton;
    window.knobs.add (&extraKnob);
    window.buttons.add (&extraButton);

    // The setting starts off, so the first choice turns it on and the second turns it off again.
    for (const bool expected : {true, false})
    {
        ASSERT_TRUE (choose (window.optionsMenu, "Swap Mouse Buttons"));
        EXPECT_EQ (extraKnob.leftHanded, expected);
        EXPECT_EQ (extraButton.leftHandedMouse, expected);
        EXPECT_EQ (open.processor->session.leftHandedMouse(), expected);
        for (auto* knob : window.allKnobs())
            EXPECT_EQ (knob->leftHanded, expected) << knob->knobName;
        for (auto* button : window.allButtons())
            EXPECT_EQ (button->leftHandedMouse, expected) << button->getTitle();
    }
    // Both extras live on the stack and would leave dangling pointers in the window's lists if
    // they stayed there.
    window.knobs.removeFirstMatchingValue (&extraKnob);
    window.buttons.removeFirstMatchingValue (&extraButton);
}

// The tick shows the file as read when the menu was built; the choice
// writes the inverse of that tick, whatever the file says by then.
TEST (OptionsMenu, NotificationsWritesTheInverseOfTheShownTick)
{
    struct Case
    {
        const char* shown;
        const char* meanwhile;
        const char* written;
    };

    // In the first case the menu shows on and the file changes to off; the choice still writes 0,
    // the inverse of what was shown. Inverting the file's current value would give 1.
    for (const auto& c : {Case{"1", "0", "0"}, Case{"0", "1", "1"}, Case{"0", "0", "1"}})
    {
        OpenEditor open ("", settingsDocument (globalTag, {{"BX-pn1", c.shown}}));
        open.open();
        auto& window = open.window();
        // Fixes the tick from the file as it is now; the write that follows must not change what
        // the choice does.
        window.buildOptionsMenu();
        ASSERT_TRUE (testsupport::writeBytes (open.globalFile(), settingsDocument (globalTag, {{"BX-pn1", c.meanwhile}})));
        ASSERT_TRUE (choose (window.optionsMenu, "Notifications"));
        EXPECT_EQ (testsupport::bytesOf (open.globalFile()), settingsDocument (globalTag, {{"BX-pn1", c.written}})) << c.shown << c.meanwhile;
    }
}

// Another instance switched acceleration on: this menu shows it ticked, and
// choosing it stores off without a context to detach.
TEST (OptionsMenu, AccelerationSwitchedOnElsewhereIsStoredOff)
{
    // The file has acceleration on before the editor opens, yet no context is attached, so the
    // choice has to cope with there being nothing to detach.
    OpenEditor open ("", settingsDocument (globalTag, {{"BX-AccelerateGUI", "1"}}));
    open.open();
    auto& window = open.window();
    window.buildOptionsMenu();
    EXPECT_TRUE (commandtest::findItem (window.optionsMenu, "GUI Acceleration")->isTicked);

    ASSERT_TRUE (choose (window.optionsMenu, "GUI Acceleration"));
    EXPECT_FALSE (open.processor->session.accelerateGui());
    EXPECT_FALSE (window.openGLContext.isAttached());
    EXPECT_EQ (testsupport::bytesOf (open.globalFile()), settingsDocument (globalTag, {{"BX-AccelerateGUI", "0"}}));
}

TEST (OptionsMenu, WindowSizeResizesTheEditorAndStoresTheScale)
{
    struct Case
    {
        const char* item;
        int width, height;
        const char* stored;
    };

    for (const auto& c : {Case{"Window Size/Big", 1125, 556, "1.25"}, Case{"Window Size/Small", 675, 333, "0.75"}})
    {
        OpenEditor open (settingsDocument (productTag, productStart), "");
        open.open();
        // A position away from the origin, so that the bounds check also proves that resizing
        // keeps the top left corner in place.
        open.editor->setTopLeftPosition (12, 34);
        ASSERT_TRUE (choose (open.window().optionsMenu, c.item));
        EXPECT_EQ (open.editor->getBounds(), juce::Rectangle<int> (12, 34, c.width, c.height)) << c.item;
        EXPECT_EQ (testsupport::bytesOf (open.productFile()), settingsDocument (productTag, with (productStart, "WindowSize", c.stored)));
    }
}

TEST (OptionsMenu, ManualAndAboutItems)
{
    OpenEditor open;
    open.open();
    auto& window = open.window();
    juce::StringArray opened;
    // Replaces the launcher, so the address is recorded and no browser opens during the test.
    window.launchLink = [&opened] (const juce::URL& url)
    { opened.add (url.toString (true)); };

    ASSERT_TRUE (choose (window.optionsMenu, "Online Manual"));
    // The joined text would be longer if more than one link had been opened, so this also checks
    // that there was exactly one.
    EXPECT_EQ (opened.joinIntoString (" "), juce::String (identity::vendorUrl) + identity::manualPath);

    EXPECT_FALSE (window.aboutWindow.isVisible());
    ASSERT_TRUE (choose (window.optionsMenu, "About"));
    EXPECT_TRUE (window.aboutWindow.isVisible());
}
