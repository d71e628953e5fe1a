#pragma once

#include <juce_graphics/juce_graphics.h>

namespace verdel
{
// The embedded Open Sans faces, each created once per process on first use
// and kept until the process exits; any thread.
juce::Typeface::Ptr getRegularTypeface();
juce::Typeface::Ptr getBoldTypeface();
} // namespace verdel
