#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace verdel
{
// A small, strict XML reader for outside text. JUCE's parser trusts its
// input (fuzzing found reads past the end and endless loops in it), so
// outside documents are read here instead: strict UTF-8, an optional prolog
// of the XML declaration, processing instructions and comments, then one
// element with quoted attributes, child elements, text, comments and CDATA.
// No document type, no entity beyond the five predefined ones and character
// references; nesting, the number of elements and the number of attributes
// in the document are bounded. A repeated attribute name keeps its first
// place and takes the last value. Text content is dropped: the maker's
// documents keep everything in attributes. Null for anything else.
struct StrictXmlLimits
{
    int maxDepth;
    int maxElements;
    int maxAttributes;
};

std::unique_ptr<juce::XmlElement> readStrictXml (const char* text, size_t numBytes, StrictXmlLimits limits);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isStrictUtf8 (const char* text, size_t numBytes) noexcept;
} // namespace verdel
