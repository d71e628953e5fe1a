#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The X server as a user sees it: what a window shows on screen, children
// of other clients included, and the pointer. Plain types only, because
// Xlib's macros clash with JUCE's names. Each call opens its own connection.
namespace xscreen
{
struct Capture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // row by row, opaque
};

// The screen's pixels over the window (every child window drawn in it);
// empty when the window is not mapped or cannot be read.
Capture captureWindow (unsigned long window);

// Resizes the window's first child window, as a host resizes the window a
// VST2 plug-in embedded in its own; false when there is no child.
bool resizeChildWindow (unsigned long window, int width, int height);

// The pointer moved to, pressed or released at a point in the window, as
// the X server's test extension does it; false without that extension.
bool movePointer (unsigned long window, int x, int y);
bool pressButton (bool isDown);

// A key pressed and released, named as X names key symbols ("Return",
// "a"); false without the test extension or for an unknown name.
bool pressKey (const char* keySymbol);

// Lower-case letters and digits typed one key after another.
bool typeText (const std::string& text);

// The first mapped top-level window whose title is `title`; 0 when none.
unsigned long findTopLevelWindow (const std::string& title);

// A window's size; false when it does not exist.
bool windowSize (unsigned long window, int& width, int& height);

// The clipboard's text asked for from another client: the owner answers
// only while its own event loop runs, so the caller keeps that running and
// polls until the answer arrived.
class ClipboardRequest
{
public:
    ClipboardRequest();
    ~ClipboardRequest();

    // True once the owner answered (or refused, leaving `text` empty).
    bool poll (std::string& text);

private:
    struct State;
    std::unique_ptr<State> state;
};

// The clipboard taken by another client, as when the user copies elsewhere:
// once someone else takes it, that client has copied. It answers no request.
class ClipboardOwner
{
public:
    ClipboardOwner();
    ~ClipboardOwner();

    // Whether the clipboard is still this client's.
    bool owns() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace xscreen
