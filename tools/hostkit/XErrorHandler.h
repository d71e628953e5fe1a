#pragma once

namespace hostkit
{
// Xlib's default error handler ends the process on errors that are harmless
// to a host (a window gone before a request on it, common under Xvfb). JUCE
// installs its own only in a full application, so a console host that may
// open plug-in windows installs this one first: it logs and carries on.
// Idempotent; no effect on an I/O error (the display is gone).
void installXErrorHandler();
} // namespace hostkit
