#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading and writing the maker's XML documents (settings and preset files,
// clipboard text, host state). Their text comes from anywhere, so it is
// parsed defensively: a document type declaration or entity declaration
// refuses the whole text (JUCE's parser would otherwise expand entities and
// can load an external DTD from disk), as does text above maxXmlInputBytes,
// elements nested deeper than maxXmlNestingDepth (JUCE's parser recurses per
// level), more elements or attributes than any of the documents holds, or a
// tag cut off at the end of the text.
namespace verdel
{
constexpr int maxXmlInputBytes = 1 << 20;
constexpr int maxXmlNestingDepth = 64;

// A preset or state element has 35 attributes and no children, a settings
// file one attribute per key of the maker's products; the news document is
// read for its root's attributes only. The bounds keep the work on outside
// text small: JUCE pools every attribute name and walks an element's whole
// attribute list for each one it sets.
constexpr int maxXmlElements = 4096;
constexpr int maxXmlAttributes = 4096;

// The root element of the text, or null for refused, empty or malformed text.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// The same for a file's contents; null when it cannot be read.
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

// The whole contents of a regular file of at most maxBytes. Anything else (a
// missing file, a folder, a named pipe or a device, which would block the
// reader) gives false without waiting.
bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data);

// The writer settings of every document file: the standard XML declaration,
// a line wrap of 60 and CRLF line ends.
juce::XmlElement::TextFormat documentTextFormat();

// The document text as documentTextFormat writes it.
juce::String documentText (const juce::XmlElement& element);

// Writes the element through a temporary file that replaces the target only
// once every byte reached the disk, so a failed write leaves the earlier file
// as it was. True when the target now holds the new text.
bool writeXmlFile (const juce::XmlElement& element, const juce::File& target);

// The temporary file writeXmlFile writes first: beside the target, hidden and
// without the target's extension, so a write cut short by a crash never
// appears among the files a folder listing by extension finds.
juce::File temporaryFileFor (const juce::File& target);
} // namespace verdel
