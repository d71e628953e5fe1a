#include "tests/host_editor/XScreen.h"

// Xlib's headers define macros (None, Bool, Status) that clash with JUCE, so
// this file includes nothing else of ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace xscreen
{
namespace
{
struct DisplayCloser
{
    void operator() (Display* d) const { XCloseDisplay (d); }
};

using Connection = std::unique_ptr<Display, DisplayCloser>;

Connection open()
{
    return Connection (XOpenDisplay (nullptr));
}

// The window's top-left corner on the root window.
bool rootPosition (Display* d, ::Window window, int& x, int& y)
{
    ::Window child = 0;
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
    if (XGetWindowAttributes (d.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
        return result;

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

    const auto child = count > 0 ? children[0] : 0;
    if (children != nullptr)
        XFree (children);
    if (child == 0)
        return false;

    XResizeWindow (d.get(), child, static_cast<unsigned> (width), static_cast<unsigned> (height));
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

    XTestFakeButtonEvent (d.get(), 1, isDown ? 1 : 0, CurrentTime);
    XSync (d.get(), 0);
    return true;
}
} // namespace xscreen
