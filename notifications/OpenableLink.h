#pragma once

#include <juce_core/juce_core.h>

namespace verdel
{
// True for an http or https address with a host that is safe to hand to the
// browser launcher. On Linux the launcher runs through a shell with the
// address in double quotes, so only plain URL characters are accepted: no
// blanks, controls, quotes, "$", "`", "\\" or non-ASCII. Anything else is
// treated like an empty link (the row is not clickable).
bool isOpenableLink (const juce::String& link);
} // namespace verdel
