#pragma once

#include <juce_core/juce_core.h>

namespace verdel
{
// The number at the start of a text, as JUCE's String::getDoubleValue reads
// it (leading blanks skipped, an optional sign, digits, a decimal point and
// an exponent; "nan" and "inf" too; no number gives 0), but independent of
// the locale and safe for any input: a huge exponent gives infinity or 0
// where JUCE's reader overflows an int.
double leadingNumber (const juce::String& text) noexcept;
} // namespace verdel
