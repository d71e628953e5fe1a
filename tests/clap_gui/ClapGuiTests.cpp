/*
 * Runs the plug-in's editor inside a real X11 window and judges it by what the X server reports,
 * not only by what the plug-in answers. HostWindow owns the parent window and can find the
 * embedded child, read its size, map state and one pixel, and send it a mouse drag. The ClapGui
 * fixture joins such a window to a TestHost and an Instance, once for each kind of run loop in
 * hostKinds. Nothing in the editor moves by itself here: the tests call serviceEvents in bounded
 * loops until the child window reaches the expected state. The gui calls follow the order create,
 * set_parent, show, resize, destroy.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The editor through the gui extension, embedded in a window the test host
// makes on its own X11 connection, as a DAW embeds it in its plug-in window.
// Runs under a virtual X server.
namespace
{
using namespace clapabi;

// Also the starting value of Child::pixel, so a window whose pixel could not be read counts as not
// painted.
constexpr unsigned long hostBackground = 0xff0000; // never drawn by the editor
// About 2.0225. Whole-pixel sizes can't hold it exactly, so the tests allow the height to be off
// by one pixel.
constexpr double editorAspect = 900.0 / 445.0;

// Xlib's default handler ends the process on any error; a host keeps running.
int ignoreXError (Display*, XErrorEvent*)
{
    // Xlib ignores this value. The failed request has no effect, and callers notice it through a
    // zero status or a null result.
    return 0;
}

// The host's own X11 connection, one for the run as in a DAW.
Display* hostDisplay()
{
    // Opened on the first call and kept until the process ends. A failed open is kept too, so each
    // later call throws again instead of retrying.
    static Display* const display = []
    {
        // The handler applies to the whole process, not to one connection, so it is in place
        // before the connection is opened.
        XSetErrorHandler (ignoreXError);
        return XOpenDisplay (nullptr);
    }();

    if (display == nullptr)
        throw std::runtime_error ("no X display");

    return display;
}

class HostWindow
{
public:
    HostWindow()
        : display (hostDisplay())
    {
        // Larger than the biggest editor the tests ask for, 1800 x 890, so the child is not
        // clipped where its pixel is read.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 2000, 1000, 0, 0, hostBackground);
        XMapWindow (display, window);
        // Waits until the server has handled the requests. The plug-in uses another connection and
        // could otherwise be given the id of a window that does not exist yet.
        XSync (display, False);
    }

    ~HostWindow()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    std::vector<Window> children() const
    {
        XSync (display, False);
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;

        // A failed query leaves the result empty, which callers can't tell from a window without
        // children.
        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
            result.assign (list, list + count);

        // Xlib allocated the list and the ids have been copied, so it is released here.
        if (list != nullptr)
            XFree (list);

        return result;
    }

    // The one embedded window's state; nothing when there is not exactly one.
    struct Child
    {
        int width = 0;
        int height = 0;
        bool isViewable = false;
        unsigned long pixel = hostBackground;
    };

    // Fills out only once the attributes have been read. The pixel is written only for a viewable
    // window, so pass a fresh Child each time or an old colour may remain.
    bool child (Child& out) const
    {
        const auto list = children();

        if (list.size() != 1)
            return false;

        XWindowAttributes attributes{};

        if (XGetWindowAttributes (display, list.front(), &attributes) == 0)
            return false;

        out.width = attributes.width;
        out.height = attributes.height;
        out.isViewable = attributes.map_state == IsViewable;

        // Reading the image of a window that is not viewable is an X error. At 900 x 445 the pixel
        // read is (870, 222), and after growing to 1800 x 890 it is (1770, 445).
        if (out.isViewable)
            // Near the right edge, so a grown window shows whether its new part is painted.
            if (auto* image = XGetImage (display, list.front(), std::max (0, attributes.width - 30), attributes.height / 2, 1, 1, AllPlanes, ZPixmap))
            {
                // Keeps the 24 colour bits. A visual with 32 bits per pixel may carry other data
                // in the top byte, which would make the comparison with hostBackground
                // meaningless.
                out.pixel = XGetPixel (image, 0, 0) & 0xffffff;
                XDestroyImage (image);
            }

        return true;
    }

    Window id() const noexcept { return window; }

    // A left-button drag inside the embedded window, as the X server would
    // report a user's.
    void drag (int fromX, int fromY, int toX, int toY) const
    {
        const auto list = children();

        if (list.size() != 1)
            return;

        // The initialisers below follow the field order of Xlib's event structs. The root
        // coordinates simply repeat the window coordinates.
        const auto send = [&] (int type, int x, int y, unsigned int state)
        {
            XEvent event{};
            event.type = type;

            if (type == MotionNotify)
            {
                event.xmotion = {MotionNotify, 0, True, display, list.front(), DefaultRootWindow (display), 0, CurrentTime, x, y, x, y, state, NotifyNormal, True};
            }
            else
            {
                event.xbutton = {type, 0, True, display, list.front(), DefaultRootWindow (display), 0, CurrentTime, x, y, x, y, state, Button1, True};
            }

            // With an empty event mask the server delivers the event to the client that created
            // the window, which is the plug-in's connection, whatever events it selected.
            XSendEvent (display, list.front(), False, NoEventMask, &event);
        };

        // The state field describes the buttons just before the event, so the press carries none
        // while the moves and the release carry Button1Mask.
        send (ButtonPress, fromX, fromY, 0);
        send (MotionNotify, (fromX + toX) / 2, (fromY + toY) / 2, Button1Mask);
        send (MotionNotify, toX, toY, Button1Mask);
        send (ButtonRelease, toX, toY, Button1Mask);
        XSync (display, False);
    }

private:
    Display* display = nullptr;
    Window window = 0;
};

// One kind of host: which run loop extensions it offers, and whether the editor is expected to
// open there.
struct HostKind
{
    const char* name;
    bool fds;
    bool timers;
    bool editorWorks;
};

// Either descriptors or timers alone are enough for the editor. With neither, nothing would drive
// it and it must refuse to open.
const HostKind hostKinds[]{
    {"FdsAndTimers", true, true, true},
    {"FdsOnly", true, false, true},
    {"TimersOnly", false, true, true},
    {"NoRunLoop", false, false, false},
};

class ClapGui : public testing::TestWithParam<HostKind>
{
protected:
    // The host window outlives the plug-in, as a DAW's plug-in window does.
    ClapGui()
        : host (clapTest::TestHost::Options{true, GetParam().timers, GetParam().fds, true}),
          plugin (host),
          gui (plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI))
    {
    }

    // Runs the host's loop until the condition holds; false if it never does.
    bool serviceUntil (const std::function<bool()>& condition)
    {
        // With waits of up to 10 ms this allows about five seconds of waiting before giving up.
        constexpr int maxRounds = 500;

        for (int round = 0; round < maxRounds; ++round)
        {
            if (condition())
                return true;

            plugin.serviceEvents (10);
        }

        // The last round may have brought the change, so the condition is checked once more.
        return condition();
    }

    // The embedded window is shown at this size and painted.
    bool childMatches (uint32_t width, uint32_t height)
    {
        return serviceUntil ([&]
                             {
            // Made anew in each round, so that a pixel from an earlier round can't satisfy the
            // check.
            HostWindow::Child state;
            return window.child (state) && state.isViewable && state.width == static_cast<int> (width)
                   && state.height == static_cast<int> (height) && state.pixel != hostBackground; });
    }

    std::pair<uint32_t, uint32_t> size() const
    {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui.get_size (plugin.get(), &width, &height));
        return {width, height};
    }

    // The order of these members matters: plugin is built from host, gui is a table obtained from
    // plugin, and destruction runs the other way round.
    HostWindow window;
    clapTest::TestHost host;
    clapTest::Instance plugin;
    const clap_plugin_gui& gui;
};

TEST_P (ClapGui, OffersOnlyEmbeddedX11)
{
    const auto works = GetParam().editorWorks;
    const char* api = nullptr;
    // Starts as the wrong answer, so the test passes only if the plug-in writes false itself.
    bool isFloating = true;

    EXPECT_EQ (gui.is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, false), works);
    EXPECT_FALSE (gui.is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.is_api_supported (plugin.get(), CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_EQ (gui.get_preferred_api (plugin.get(), &api, &isFloating), works);

    if (works)
    {
        EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE (isFloating);
    }
}

// Open, embed, resize to both limits and close, twice on one instance.
TEST_P (ClapGui, OpensResizesAndClosesTwice)
{
    if (!GetParam().editorWorks)
    {
        EXPECT_FALSE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
        EXPECT_TRUE (window.children().empty());
        EXPECT_TRUE (host.fds.empty());
        return;
    }

    // The second round shows that destroy leaves the instance able to open an editor again.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));

        ASSERT_TRUE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false)) << "one editor at a time";
        EXPECT_TRUE (gui.set_scale (plugin.get(), 1.0));
        EXPECT_EQ (size(), std::make_pair (900u, 445u));

        ASSERT_TRUE (gui.can_resize (plugin.get()));
        clap_gui_resize_hints hints{};
        ASSERT_TRUE (gui.get_resize_hints (plugin.get(), &hints));
        EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
        // Cross-multiplied, so any form of the ratio passes: 180 : 89 gives 80100 on both sides,
        // just as 900 : 445 would.
        EXPECT_EQ (static_cast<uint64_t> (hints.aspect_ratio_width) * 445u, static_cast<uint64_t> (hints.aspect_ratio_height) * 900u);

        clap_window parent{CLAP_WINDOW_API_X11, {}};
        parent.x11 = window.id();
        ASSERT_TRUE (gui.set_parent (plugin.get(), &parent));
        ASSERT_TRUE (gui.show (plugin.get()));
        EXPECT_TRUE (childMatches (900, 445)) << "the editor is embedded and paints";

        if (GetParam().fds)
        {
            EXPECT_GE (host.fds.size(), 2u) << "JUCE's message queue and its X11 connection";
        }

        // A size the host asks for and the size adjust_size must turn it into.
        struct Ask
        {
            uint32_t width, height, wantWidth, wantHeight;
        };

        // The limits are half and twice 900 x 445, with the half height of 222.5 expected as 222.
        // Otherwise the tighter side decides: height 300 gives 606.7, so 607 wide, and width 600
        // gives 296.7, so 297 high. The last row returns to 900 x 445, which the scale check below
        // starts from.
        const Ask asks[]{
            {1, 1, 450, 222},
            {100000, 100000, 1800, 890},
            {1000, 300, 607, 300},
            {600, 1000, 600, 297},
            {1800, 890, 1800, 890},
            {900, 445, 900, 445},
        };

        for (const auto& ask : asks)
        {
            SCOPED_TRACE (std::to_string (ask.width) + " x " + std::to_string (ask.height));
            auto width = ask.width, height = ask.height;
            ASSERT_TRUE (gui.adjust_size (plugin.get(), &width, &height));
            EXPECT_EQ (width, ask.wantWidth);
            EXPECT_EQ (height, ask.wantHeight);
            EXPECT_LE (std::abs (static_cast<double> (height) - width / editorAspect), 1.0) << "the aspect holds";

            // set_size takes only sizes that adjust_size leaves alone: 1000 x 300 is refused,
            // while 607 x 300 is accepted.
            EXPECT_EQ (gui.set_size (plugin.get(), ask.width, ask.height), width == ask.width && height == ask.height);
            EXPECT_TRUE (gui.set_size (plugin.get(), width, height));
            EXPECT_EQ (size(), std::make_pair (width, height));
            EXPECT_TRUE (childMatches (width, height));
        }

        EXPECT_TRUE (gui.set_scale (plugin.get(), 2.0));
        EXPECT_EQ (size(), std::make_pair (1800u, 890u)) << "the host's scale multiplies the editor's size";
        EXPECT_TRUE (childMatches (1800, 890));
        EXPECT_TRUE (gui.set_scale (plugin.get(), 1.0));
        // A scale that is not a number is refused, and the 900 x 445 check after the next show
        // proves that the size did not change.
        EXPECT_FALSE (gui.set_scale (plugin.get(), std::nan ("")));

        ASSERT_TRUE (gui.hide (plugin.get()));
        // Hiding only unmaps the window. It must still be found as the single child.
        EXPECT_TRUE (serviceUntil ([&]
                                   {
            HostWindow::Child state;
            return window.child (state) && ! state.isViewable; }));
        ASSERT_TRUE (gui.show (plugin.get()));
        EXPECT_TRUE (childMatches (900, 445));

        EXPECT_TRUE (host.resizeRequests.empty()) << "host-made sizes are not sent back";

        gui.destroy (plugin.get());
        EXPECT_TRUE (window.children().empty()) << "the editor's window goes with it";
        EXPECT_TRUE (host.fds.empty()) << "every descriptor is given back";
        EXPECT_FALSE (gui.show (plugin.get()));
    }
}

// A size the editor takes itself (its resize corner) is asked of the host.
TEST_P (ClapGui, EditorResizingItselfAsksTheHost)
{
    if (!GetParam().editorWorks)
        return;

    ASSERT_TRUE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
    clap_window parent{CLAP_WINDOW_API_X11, {}};
    parent.x11 = window.id();
    ASSERT_TRUE (gui.set_parent (plugin.get(), &parent));
    ASSERT_TRUE (childMatches (900, 445));

    // Starts five pixels inside the bottom right corner and moves 300 right and 100 down. That
    // path does not follow the aspect, so the checks below test the ratio and the limits, not an
    // exact size.
    window.drag (895, 440, 1195, 540);
    // The drag may cause several requests. Waiting until the last one equals the editor's own size
    // avoids judging an intermediate step.
    ASSERT_TRUE (serviceUntil ([&]
                               { return !host.resizeRequests.empty() && host.resizeRequests.back() == size(); }));

    const auto [width, height] = host.resizeRequests.back();
    EXPECT_GT (width, 900u);
    EXPECT_LE (width, 1800u);
    EXPECT_LE (std::abs (static_cast<double> (height) - width / editorAspect), 1.0);
    EXPECT_TRUE (childMatches (width, height));
    gui.destroy (plugin.get());
}

// The host may close the plug-in with its editor still open.
TEST_P (ClapGui, InstanceDestroyedWithEditorOpen)
{
    if (!GetParam().editorWorks)
        return;

    ASSERT_TRUE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
    clap_window parent{CLAP_WINDOW_API_X11, {}};
    parent.x11 = window.id();
    ASSERT_TRUE (gui.set_parent (plugin.get(), &parent));
    EXPECT_TRUE (childMatches (900, 445));

    // No gui.destroy comes first, so destroying the plug-in must itself remove the window and give
    // back the descriptors.
    plugin.destroyNow();
    EXPECT_TRUE (window.children().empty());
    EXPECT_TRUE (host.fds.empty());
}

// Two instances share the plug-in's one JUCE; closing one editor leaves the
// other running on its own host's descriptors.
TEST (ClapGuiInstances, SecondEditorKeepsWorkingAfterTheFirstCloses)
{
    // Declared before the hosts and instances, so the windows are destroyed last.
    HostWindow windows[2];
    // Timers are off, so each editor depends on its own host's descriptors alone.
    const clapTest::TestHost::Options fdsOnly{true, false, true, true};
    clapTest::TestHost firstHost (fdsOnly), secondHost (fdsOnly);
    clapTest::Instance first (firstHost), second (secondHost);
    clapTest::Instance* instances[]{&first, &second};

    for (int i = 0; i < 2; ++i)
    {
        const auto& gui = instances[i]->extension<clap_plugin_gui> (CLAP_EXT_GUI);
        clap_window parent{CLAP_WINDOW_API_X11, {}};
        parent.x11 = windows[i].id();
        ASSERT_TRUE (gui.create (instances[i]->get(), CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (gui.set_parent (instances[i]->get(), &parent));
    }

    const auto childIs = [&] (int i, int width)
    {
        for (int round = 0; round < 500; ++round)
        {
            HostWindow::Child state;

            if (windows[i].child (state) && state.isViewable && state.width == width && state.pixel != hostBackground)
                return true;

            // Both hosts are served in each round, whichever window is being watched, as both
            // plug-ins live in one process.
            first.serviceEvents (5);
            second.serviceEvents (5);
        }

        return false;
    };

    EXPECT_TRUE (childIs (0, 900));
    EXPECT_TRUE (childIs (1, 900));

    first.extension<clap_plugin_gui> (CLAP_EXT_GUI).destroy (first.get());
    EXPECT_TRUE (windows[0].children().empty());
    EXPECT_TRUE (firstHost.fds.empty());
    EXPECT_FALSE (secondHost.fds.empty());

    // Doubling the size makes the remaining editor lay out and paint a new area, which an editor
    // that had stopped could not do.
    EXPECT_TRUE (second.extension<clap_plugin_gui> (CLAP_EXT_GUI).set_size (second.get(), 1800, 890));
    EXPECT_TRUE (childIs (1, 1800));
    second.extension<clap_plugin_gui> (CLAP_EXT_GUI).destroy (second.get());
    EXPECT_TRUE (windows[1].children().empty());
}

// The row's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Hosts, ClapGui, testing::ValuesIn (hostKinds), [] (const auto& row)
                          { return std::string (row.param.name); });
} // namespace
