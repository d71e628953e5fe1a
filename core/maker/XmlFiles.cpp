#include "core/maker/XmlFiles.h"

#include "core/maker/StrictXmlReader.h"

#include <cerrno>
#include <cstring>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    return readStrictXml (text.toRawUTF8(), numBytes, {maxXmlNestingDepth, maxXmlElements, maxXmlAttributes});
}

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    data.reset();
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return false;

#if JUCE_WINDOWS
    // Pipes and devices have no place in the file system here.
    if (!file.existsAsFile() || file.getSize() > static_cast<juce::int64> (maxBytes))
        return false;

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return false;

    in.readIntoMemoryBlock (data, static_cast<ssize_t> (maxBytes + 1));
    return data.getSize() <= maxBytes;
#else
    // A named pipe passes existsAsFile, and opening one blocks until a writer
    // comes. So the type is tested before opening, the open does not wait,
    // and the type is tested again on what was opened, which may have been
    // swapped in between.
    struct stat before = {};

    if (::stat (path.toRawUTF8(), &before) != 0 || !S_ISREG (before.st_mode) || static_cast<juce::uint64> (before.st_size) > maxBytes)
        return false;

    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat opened = {};
    auto isReadable = ::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode);

    // The file may grow between the size test and the read.
    const auto toRead = maxBytes + 1;
    juce::MemoryBlock bytes (toRead);
    size_t got = 0;

    while (isReadable && got < toRead)
    {
        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, toRead - got);

        if (n == 0)
            break;

        if (n < 0)
        {
            isReadable = errno == EINTR;
            continue;
        }

        got += static_cast<size_t> (n);
    }

    ::close (fd);

    if (!isReadable || got > maxBytes)
        return false;

    bytes.setSize (got);
    data.swapWith (bytes);
    return true;
#endif
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (!readRegularFile (file, static_cast<size_t> (maxXmlInputBytes), data))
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

juce::File temporaryFileFor (const juce::File& target)
{
    for (;;)
    {
        const auto name = "." + target.getFileName() + ".tmp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
        const auto file = target.getSiblingFile (name);

        if (!file.exists())
            return file;
    }
}

bool writeXmlFile (const juce::XmlElement& element, const juce::File& target)
{
    juce::MemoryOutputStream text;
    element.writeTo (text, documentTextFormat());

    juce::TemporaryFile temporary (target, temporaryFileFor (target));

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
