#include "tools/hostkit/XErrorHandler.h"

// Xlib's headers define macros (None, Bool, Status) that clash with JUCE, so
// this file includes nothing else of ours.
#include <X11/Xlib.h>

#include <cstdio>

namespace hostkit
{
namespace
{
int logXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d (request %d.%d) ignored\n",
                  static_cast<int> (event->error_code),
                  static_cast<int> (event->request_code),
                  static_cast<int> (event->minor_code));
    return 0;
}
} // namespace

void installXErrorHandler()
{
    XSetErrorHandler (logXError);
}
} // namespace hostkit
