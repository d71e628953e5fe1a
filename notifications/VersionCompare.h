#pragma once

#include <juce_core/juce_core.h>

namespace verdel
{
// True when `latest` names a later version than `current`. Both are split at
// every "." (an empty string has no parts), the shorter padded with "0"
// parts, and the parts compared in turn as integers read the way atol reads
// them: leading blanks, one sign, decimal digits, 0 without digits. Numbers
// beyond 64 bits saturate instead of overflowing, so any text is safe.
bool isNewerVersion (const juce::String& latest, const juce::String& current);
} // namespace verdel
