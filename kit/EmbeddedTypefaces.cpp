/*
 * Builds the regular and bold faces from font data compiled into the binary.
 */
#include "kit/EmbeddedTypefaces.h"

#include <BinaryData.h>

namespace verdel
{
juce::Typeface::Ptr getRegularTypeface()
{
    // The language initialises a local static once even when threads race; later calls share this
    // pointer.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansRegular_ttf, static_cast<size_t> (BinaryData::OpenSansRegular_ttfSize));
    return typeface;
}

juce::Typeface::Ptr getBoldTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf, static_cast<size_t> (BinaryData::OpenSansBold_ttfSize));
    return typeface;
}
} // namespace verdel
