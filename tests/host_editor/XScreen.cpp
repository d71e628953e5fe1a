/*
 * Reads pixels off the screen, fakes pointer and keyboard input, finds windows and takes part in
 * the clipboard exchange, all through Xlib. The free functions use a connection for one call, and
 * Connection closes it on every return path; a failed open turns into an empty, false or zero
 * result. The two clipboard classes keep theirs for life instead, because a selection belongs to a
 * window and that window goes when its connection closes.
 */
#include "tests/host_editor/XScreen.h"

// Xlib's headers define macros (None, Bool, Status) that clash with JUCE, so
// this file includes nothing else of ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <memory>

namespace xscreen
{
namespace
{
struct DisplayCloser
{
    // unique_ptr skips its deleter for null, so a failed XOpenDisplay never reaches XCloseDisplay.
    void operator() (Display* d) const { XCloseDisplay (d); }
};

using Connection = std::unique_ptr<Display, DisplayCloser>;

Connection open()
{
    // A null name means the display named by the DISPLAY variable.
    return Connection (XOpenDisplay (nullptr));
}

bool hasTestExtension (Display* d)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The null check comes first, so a connection that failed to open may be passed in.
    return d != nullptr && XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor) != 0;
}

// The window's top-left corner on the root window.
bool rootPosition (Display* d, ::Window window, int& x, int& y)
{
    ::Window child = 0;
    // Translates the window's own (0, 0); the result is negative when the window sticks out past
    // the screen's left or top edge.
    return XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child) != 0;
}
} // namespace

Capture captureWindow (unsigned long window)
{
    Capture result;
    auto d = open();
    if (d == nullptr)
        return result;

    XWindowAttributes attributes{};
    // IsViewable also requires every ancestor to be mapped; otherwise there is nothing on screen
    // to read.
    if (XGetWindowAttributes (d.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
        return result;

    // XGetImage accepts only a rectangle wholly inside the root window, so the window has to be
    // entirely on screen.
    int x = 0, y = 0;
    if (!rootPosition (d.get(), window, x, y))
        return result;

    // Read from the root: a window's own image leaves out what other
    // clients draw in its children on some servers.
    XImage* image = XGetImage (d.get(), DefaultRootWindow (d.get()), x, y, static_cast<unsigned> (attributes.width),
                               static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return result;

    result.width = attributes.width;
    result.height = attributes.height;
    result.argb.resize (static_cast<size_t> (result.width) * static_cast<size_t> (result.height));

    for (int row = 0; row < result.height; ++row)
        for (int column = 0; column < result.width; ++column)
        {
            // Keeps the low 24 bits as red, green and blue, the layout of the usual TrueColor
            // visual, and forces alpha to full: 0x102030 is stored as 0xff102030.
            const auto pixel = XGetPixel (image, column, row);
            result.argb[static_cast<size_t> (row * result.width + column)] = 0xff000000u | static_cast<std::uint32_t> (pixel & 0xffffffu);
        }

    XDestroyImage (image);
    return result;
}

bool resizeChildWindow (unsigned long window, int width, int height)
{
    auto d = open();
    if (d == nullptr)
        return false;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d.get(), window, &root, &parent, &children, &count) == 0)
        return false;

    // XQueryTree lists children from the bottom of the stack up, so this is the lowest one. Its id
    // is copied before the array is freed.
    const auto child = count > 0 ? children[0] : 0;
    if (children != nullptr)
        XFree (children);
    if (child == 0)
        return false;

    XResizeWindow (d.get(), child, static_cast<unsigned> (width), static_cast<unsigned> (height));
    // Waits until the server has handled the resize, so a capture over another connection finds
    // the new size.
    XSync (d.get(), 0);
    return true;
}

bool movePointer (unsigned long window, int x, int y)
{
    auto d = open();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (d == nullptr || XTestQueryExtension (d.get(), &eventBase, &errorBase, &major, &minor) == 0)
        return false;

    int left = 0, top = 0;
    if (!rootPosition (d.get(), window, left, top))
        return false;

    // The test extension wants root coordinates: for a window at (200, 100), the point (30, 10)
    // becomes (230, 110). The -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent (d.get(), -1, left + x, top + y, CurrentTime);
    XSync (d.get(), 0);
    return true;
}

bool pressButton (bool isDown)
{
    auto d = open();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (d == nullptr || XTestQueryExtension (d.get(), &eventBase, &errorBase, &major, &minor) == 0)
        return false;

    // The button acts wherever the pointer is, so movePointer comes first. A press stays down
    // until a second call with false.
    XTestFakeButtonEvent (d.get(), 1, isDown ? 1 : 0, CurrentTime);
    XSync (d.get(), 0);
    return true;
}

bool pressKey (const char* keySymbol)
{
    auto d = open();
    if (!hasTestExtension (d.get()))
        return false;

    const auto symbol = XStringToKeysym (keySymbol);
    // An unknown name gives NoSymbol, and a symbol missing from the keyboard map gives code 0;
    // both return false before any event is sent.
    const unsigned int code = symbol != NoSymbol ? static_cast<unsigned int> (XKeysymToKeycode (d.get(), symbol)) : 0u;
    if (code == 0)
        return false;

    // No modifier is held, so on usual layouts "A" and "a" share a key and both type "a".
    XTestFakeKeyEvent (d.get(), code, True, CurrentTime);
    XTestFakeKeyEvent (d.get(), code, False, CurrentTime);
    XSync (d.get(), 0);
    return true;
}

bool typeText (const std::string& text)
{
    for (const auto c : text)
    {
        // Letters and digits are their own key symbol names. A full stop is not (it is "period"),
        // so it stops the typing with the earlier characters already sent.
        const char name[2] = {c, 0};
        if (!pressKey (name))
            return false;
    }
    return true;
}

unsigned long findTopLevelWindow (const std::string& title)
{
    auto d = open();
    if (d == nullptr)
        return 0;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d.get(), DefaultRootWindow (d.get()), &root, &parent, &children, &count) == 0)
        return 0;

    unsigned long found = 0;
    // The test precedes the decrement, so the unsigned index never wraps: a count of 3 visits 2, 1
    // and 0.
    for (unsigned int i = count; i-- > 0 && found == 0;) // topmost first
    {
        XWindowAttributes attributes{};
        // A hidden window is passed over, so to a caller waiting for a dialog to close it counts
        // as closed.
        if (XGetWindowAttributes (d.get(), children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        // JUCE writes the title as UTF8_STRING, which XFetchName leaves out.
        XTextProperty name{};
        if (XGetWMName (d.get(), children[i], &name) != 0 && name.value != nullptr)
        {
            // nitems is the length in bytes for format 8, so the match covers the whole title and
            // not a prefix.
            if (name.format == 8 && title == std::string (reinterpret_cast<const char*> (name.value), name.nitems))
                found = children[i];
            XFree (name.value);
        }
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

bool windowSize (unsigned long window, int& width, int& height)
{
    auto d = open();
    XWindowAttributes attributes{};
    // On failure width and height keep the caller's values.
    if (d == nullptr || XGetWindowAttributes (d.get(), window, &attributes) == 0)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

struct ClipboardRequest::State
{
    // Stays null when no server answers; window then stays 0, and the destructor checks both
    // before destroying anything.
    Connection display = open();
    ::Window window = 0;
    Atom property = 0;
};

ClipboardRequest::ClipboardRequest()
    : state (std::make_unique<State>())
{
    auto* d = state->display.get();
    if (d == nullptr)
        return;
    // Never mapped: it only gives the owner a place to leave the answer.
    state->window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    state->property = XInternAtom (d, "HALCYRA_CLIPBOARD_TEST", 0);
    XConvertSelection (d, XInternAtom (d, "CLIPBOARD", 0), XInternAtom (d, "UTF8_STRING", 0), state->property, state->window, CurrentTime);
    // Sends the queued request now, so the owner can answer before the first poll.
    XFlush (d);
}

ClipboardRequest::~ClipboardRequest()
{
    if (state->display != nullptr && state->window != 0)
        XDestroyWindow (state->display.get(), state->window);
}

bool ClipboardRequest::poll (std::string& text)
{
    auto* d = state->display.get();
    // Without a connection no answer can come, so this reports done and ends the caller's polling,
    // with text left as passed.
    if (d == nullptr)
        return true;

    XEvent event{};
    // Does not block. The event is taken off the queue, so a request yields true once and false on
    // later polls.
    if (XCheckTypedWindowEvent (d, state->window, SelectionNotify, &event) == 0)
        return false;

    text.clear();
    if (event.xselection.property == 0)
        return true;

    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1 << 24 allows 64 MiB in one read; the 1 after it deletes
    // the property once it is read in full.
    if (XGetWindowProperty (d, state->window, state->property, 0, 1 << 24, 1, AnyPropertyType, &type, &format, &items, &remaining, &data) == Success && data != nullptr)
    {
        if (format == 8)
            text.assign (reinterpret_cast<const char*> (data), items);
        XFree (data);
    }
    return true;
}

struct ClipboardOwner::State
{
    Connection display = open();
    ::Window window = 0;
};

ClipboardOwner::ClipboardOwner()
    : state (std::make_unique<State>())
{
    auto* d = state->display.get();
    if (d == nullptr)
        return;
    state->window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (d, XInternAtom (d, "CLIPBOARD", 0), state->window, CurrentTime);
    // The server has handled the claim when the constructor returns, so owns() can be asked
    // straight away.
    XSync (d, 0);
}

ClipboardOwner::~ClipboardOwner()
{
    if (state->display != nullptr && state->window != 0)
        XDestroyWindow (state->display.get(), state->window);
}

bool ClipboardOwner::owns() const
{
    auto* d = state->display.get();
    // Asks the server afresh, so a takeover shows without this client handling any event.
    return d != nullptr && state->window != 0 && XGetSelectionOwner (d, XInternAtom (d, "CLIPBOARD", 0)) == state->window;
}
} // namespace xscreen
