#include "core/XmlFiles.h"

#include "core/StrictXmlReader.h"

#include <cstring>

namespace verdel
{
namespace
{
// UTF-16 with its byte order mark, or strict UTF-8.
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

    return isStrictUtf8 (bytes, static_cast<size_t> (size));
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    const auto numBytes = text.getNumBytesAsUTF8();

    if (numBytes == 0 || numBytes > static_cast<size_t> (maxXmlInputBytes))
        return {};

    // Outside text never reaches JUCE's parser; ours refuses document types,
    // entities and anything malformed, and never reads from disk.
    return readStrictXml (text.toRawUTF8(), numBytes, maxXmlNestingDepth);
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
