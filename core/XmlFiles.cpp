#include "core/XmlFiles.h"

#include <cstring>

namespace verdel
{
namespace
{
bool startsWith (const char* p, const char* end, const char* prefix) noexcept
{
    for (; *prefix != 0; ++p, ++prefix)
        if (p == end || *p != *prefix)
            return false;

    return true;
}

// Skips to just past `terminator`, or to the end.
const char* skipPast (const char* p, const char* end, const char* terminator) noexcept
{
    for (; p != end; ++p)
        if (startsWith (p, end, terminator))
            return p + std::strlen (terminator);

    return end;
}

// A conservative walk over the tags, made before JUCE's recursive parser sees
// the text: refuses elements nested deeper than maxDepth, and a tag left open
// at the end of the text (JUCE takes a root cut off inside its start tag as
// complete). Comments, CDATA, processing instructions and quoted attribute
// values are stepped over; anything else malformed is left to the parser.
bool hasSafeShape (const char* p, const char* end, int maxDepth) noexcept
{
    int depth = 0;

    while (p != end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, end, "<!--"))
        {
            p = skipPast (p + 4, end, "-->");
            continue;
        }

        if (startsWith (p, end, "<![CDATA["))
        {
            p = skipPast (p + 9, end, "]]>");
            continue;
        }

        if (startsWith (p, end, "<?"))
        {
            p = skipPast (p + 2, end, "?>");
            continue;
        }

        const bool isEndTag = startsWith (p, end, "</");
        char quote = 0;
        char previous = 0;

        for (++p; p != end; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
                quote = *p;
            else if (*p == '>')
                break;

            previous = *p;
        }

        if (p == end)
            return false;

        ++p;

        if (isEndTag)
            --depth;
        else if (previous != '/' && ++depth > maxDepth)
            return false;
    }

    return true;
}

// UTF-16 with its byte order mark, or UTF-8 (JUCE asserts on invalid UTF-8).
bool isReadableText (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    auto size = static_cast<int> (data.getSize());

    if (size < 2)
        return true;

    if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes))
        return true;

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    return juce::CharPointer_UTF8::isValidString (bytes, size);
}

bool isRefused (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > static_cast<size_t> (maxXmlInputBytes))
        return true;

    // A String made from outside bytes can hold broken UTF-8, on which
    // JUCE's parser steps past the end of the text.
    if (!juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8())))
        return true;

    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return true;

    const auto* begin = text.toRawUTF8();
    return !hasSafeShape (begin, begin + text.getNumBytesAsUTF8(), maxXmlNestingDepth);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (text.isEmpty() || isRefused (text))
        return {};

    // Parsed from text, so the document has no input source: nothing can be
    // read from disk on its behalf.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxXmlInputBytes)
        return {};

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return {};

    // The file may grow between the size test and the read.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, maxXmlInputBytes + 1);

    if (data.getSize() > static_cast<size_t> (maxXmlInputBytes))
        return {};

    if (!isReadableText (data))
        return {};

    return parseXmlText (juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize())));
}

juce::XmlElement::TextFormat documentTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = true;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

juce::String documentText (const juce::XmlElement& element)
{
    return element.toString (documentTextFormat());
}

bool writeXmlFile (const juce::XmlElement& element, const juce::File& target)
{
    juce::MemoryOutputStream text;
    element.writeTo (text, documentTextFormat());

    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk() || !out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // JUCE's stream reports a short write (a full disk, a file size limit)
    // as success, so compare what reached the disk.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (text.getDataSize()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace verdel
