#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading and writing the maker's XML documents (settings and preset files,
// clipboard text, host state). Their text comes from anywhere, so it is
// parsed defensively: a document type declaration or entity declaration
// refuses the whole text (JUCE's parser would otherwise expand entities and
// can load an external DTD from disk), as does text above maxXmlInputBytes,
// elements nested deeper than maxXmlNestingDepth (JUCE's parser recurses per
// level) or a tag cut off at the end of the text.
namespace verdel
{
constexpr int maxXmlInputBytes = 1 << 20;
constexpr int maxXmlNestingDepth = 64;

// The root element of the text, or null for refused, empty or malformed text.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// The same for a file's contents; null when it cannot be read.
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

// The writer settings of every document file: the standard XML declaration,
// a line wrap of 60 and CRLF line ends.
juce::XmlElement::TextFormat documentTextFormat();

// The document text as documentTextFormat writes it.
juce::String documentText (const juce::XmlElement& element);

// Writes the element through a temporary file that replaces the target only
// once every byte reached the disk, so a failed write leaves the earlier file
// as it was. True when the target now holds the new text.
bool writeXmlFile (const juce::XmlElement& element, const juce::File& target);
} // namespace verdel
