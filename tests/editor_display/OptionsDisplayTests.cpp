#include "tests/editor/CommandTestSupport.h"

#include "core/maker/Identity.h"
#include "tests/support/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
// Xlib names an event type KeyPress, which hides JUCE's class.
#undef KeyPress

#include <cstdio>

using commandtest::choose;
using commandtest::OpenEditor;
using commandtest::settingsDocument;

namespace
{
// Xlib's default handler ends the process on errors that are harmless
// under Xvfb; JUCE installs its own only in a full application.
int logXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d ignored\n", static_cast<int> (event->error_code));
    return 0;
}

class XErrors final : public testing::Environment
{
public:
    void SetUp() override { XSetErrorHandler (logXError); }
};

const auto* const xErrors = testing::AddGlobalTestEnvironment (new XErrors());

const std::string globalTag = "BRINDLEMAX_GLOBAL_SETTINGS";

// Pumps the message loop until `done` or about five seconds of pumping.
template <typename Condition>
bool pumpUntil (Condition done)
{
    for (int i = 0; i < 500 && !done(); ++i)
    {
        controltest::pumpMessages();
        juce::Thread::sleep (10);
    }
    return done();
}

// The editor inside a stand-in for the host's window, on screen and focused.
struct OnScreenEditor
{
    explicit OnScreenEditor (OpenEditor& openEditor)
        : open (openEditor), editor (*open.editor)
    {
        host.setSize (editor.getWidth(), editor.getHeight());
        host.addAndMakeVisible (editor);
        host.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        host.setVisible (true);
        host.toFront (true);
        controltest::pumpMessages();
    }

    ~OnScreenEditor()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        controltest::pumpMessages();
        // The editor goes first, as in a host: its context may be attached
        // to the host's window.
        open.close();
        host.removeFromDesktop();
    }

    OpenEditor& open;
    juce::Component host;
    HalcyraEditor& editor;
};

juce::Component* findMenu (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            return child;
    return nullptr;
}

void savePng (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    juce::File file (juce::File (folder).getChildFile (name));
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Places a top-bar button where the top bar puts it, when no builder has.
void placeButton (HalcyraPluginWindow& window, verdel::VerdelButton& button, juce::Rectangle<int> bounds)
{
    if (button.getParentComponent() == nullptr)
    {
        button.setBounds (bounds);
        window.addAndMakeVisible (button);
    }
}
} // namespace

// The context is attached to the top of the window's hierarchy (here the
// host's window around the editor) when switched on, and detached when
// switched off; the company-wide file follows.
TEST (OptionsDisplay, GuiAccelerationAttachesAndDetachesTheContext)
{
    OpenEditor open ("", settingsDocument (globalTag, {{"BX-AccelerateGUI", "0"}}));
    open.open();
    OnScreenEditor screen (open);
    auto& window = open.window();
    window.buildOptionsMenu();
    EXPECT_FALSE (window.openGLContext.isAttached());

    ASSERT_TRUE (choose (window.optionsMenu, "GUI Acceleration"));
    EXPECT_TRUE (open.processor->session.accelerateGui());
    EXPECT_TRUE (window.openGLContext.isAttached());
    EXPECT_EQ (window.openGLContext.getTargetComponent(), &screen.host);
    EXPECT_EQ (testsupport::bytesOf (open.globalFile()), settingsDocument (globalTag, {{"BX-AccelerateGUI", "1"}}));
    EXPECT_TRUE (pumpUntil ([&window]
                            { return window.openGLContext.isActive() || window.openGLContext.getRawContext() != nullptr; }));

    window.buildOptionsMenu();
    EXPECT_TRUE (commandtest::findItem (window.optionsMenu, "GUI Acceleration")->isTicked);
    ASSERT_TRUE (choose (window.optionsMenu, "GUI Acceleration"));
    EXPECT_FALSE (open.processor->session.accelerateGui());
    EXPECT_FALSE (window.openGLContext.isAttached());
    EXPECT_EQ (window.openGLContext.getTargetComponent(), nullptr);
    EXPECT_EQ (testsupport::bytesOf (open.globalFile()), settingsDocument (globalTag, {{"BX-AccelerateGUI", "0"}}));

    // Attached again, the window's destruction detaches it.
    ASSERT_TRUE (choose (window.optionsMenu, "GUI Acceleration"));
    EXPECT_TRUE (window.openGLContext.isAttached());
}

// The Options menu opens at its button, rebuilt with the current ticks, and
// the links menu at the logo; both with 24-point items.
TEST (OptionsDisplay, MenusOpenAtTheirButtons)
{
    OpenEditor open;
    open.open();
    OnScreenEditor screen (open);
    auto& window = open.window();
    placeButton (window, window.optionsButton, {845, 0, 46, 46});
    placeButton (window, window.logoButton, {0, 0, 150, 46});

    open.processor->limiting = true;
    window.showOptionsMenu();
    EXPECT_TRUE (commandtest::findItem (window.optionsMenu, "Soft Clip")->isTicked);
    ASSERT_TRUE (pumpUntil ([&window]
                            { return findMenu (window) != nullptr; }));
    const auto* options = findMenu (window);
    EXPECT_LE (options->getY(), window.optionsButton.getBottom() + 4);
    EXPECT_GT (options->getRight(), window.optionsButton.getX());
    // Eleven entries of 24, four separators of a tenth of that, and the
    // kit's border of 2 above and below.
    EXPECT_EQ (options->getHeight(), 11 * 24 + 4 * 2 + 2 * 2);

    // Chosen in the shown menu (the last item, "About"), the item's action runs.
    findMenu (window)->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    findMenu (window)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&window]
                            { return window.aboutWindow.isVisible(); }));
    ASSERT_TRUE (pumpUntil ([&window]
                            { return findMenu (window) == nullptr; }));

    window.fillLinksMenu();
    window.showLinksMenu();
    ASSERT_TRUE (pumpUntil ([&window]
                            { return findMenu (window) != nullptr; }));
    const auto* links = findMenu (window);
    EXPECT_LT (links->getX(), 150);
    // Six items of 24, a separator of a tenth of that, and the kit's border
    // of 2 above and below.
    EXPECT_EQ (links->getHeight(), 6 * 24 + 2 + 2 * 2);

    juce::StringArray opened;
    window.launchLink = [&opened] (const juce::URL& url)
    { opened.add (url.toString (true)); };
    findMenu (window)->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    findMenu (window)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&opened]
                            { return !opened.isEmpty(); }));
    EXPECT_EQ (opened, juce::StringArray (identity::youtubeUrl));
}

TEST (OptionsDisplay, MenuSnapshots)
{
    if (juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {}).isEmpty())
        GTEST_SKIP() << "HALCYRA_SNAPSHOT_DIR not set";

    for (const auto scale : {0.5, 1.0, 2.0})
    {
        OpenEditor open;
        open.open();
        open.processor->session.setBrightness (0.1f);
        open.processor->session.setWindowScale (scale);
        open.editor->setSize (static_cast<int> (900 * scale), static_cast<int> (445 * scale));
        OnScreenEditor screen (open);
        auto& window = open.window();
        placeButton (window, window.optionsButton, {845, 0, 46, 46});
        placeButton (window, window.logoButton, {0, 0, 150, 46});
        const auto suffix = juce::String (scale, 1) + ".png";

        const auto shoot = [&] (const juce::String& name)
        {
            if (pumpUntil ([&window]
                           { return findMenu (window) != nullptr; }))
            {
                controltest::pumpMessages();
                savePng (open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 1.0f), name + suffix);
            }
            juce::PopupMenu::dismissAllActiveMenus();
            pumpUntil ([&window]
                       { return findMenu (window) == nullptr; });
        };

        window.showOptionsMenu();
        shoot ("options-");

        // The sub-menus, each opened on its own at the same button.
        for (const auto* path : {"Graphics Controls", "Graphics Controls/Brightness", "Window Size"})
        {
            window.buildOptionsMenu();
            const auto* item = commandtest::findItem (window.optionsMenu, path);
            ASSERT_NE (item, nullptr);
            item->subMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window.optionsButton).withStandardItemHeight (24));
            shoot ("options-" + juce::String (path).replaceCharacters ("/ ", "--").toLowerCase() + "-");
        }

        window.fillLinksMenu();
        window.showLinksMenu();
        shoot ("links-");
    }
}
