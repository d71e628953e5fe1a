/*
 * Turns XML text into a tree of JUCE elements with a recursive parser that gives up at the first
 * error. readStrictXml tests the whole text as UTF-8 before a Reader walks it once, so the parser
 * can take bytes from 0x80 up as parts of valid characters. The read methods move the shared
 * cursor p forward and report failure as false or null, which passes up to the caller and drops
 * the part-built tree. Only tags, attributes and nesting are kept; text, comments and CDATA are
 * stepped over.
 */
#include "core/StrictXmlReader.h"

#include <cstring>

namespace verdel
{
// Decodes each character, because overlong forms and surrogates have valid bit patterns and show
// only in the decoded value. An empty text passes.
bool isStrictUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (text);
    const auto* end = p + numBytes;

    while (p < end)
    {
        const auto c = *p;

        if (c < 0x80)
        {
            ++p;
            continue;
        }

        int extra = 0;
        uint32_t value = 0;
        uint32_t smallest = 0;

        // 0xc0 and 0xc1 could only begin overlong forms, and 0xf5 upwards would exceed 0x10ffff.
        // smallest is the lowest value that needs this many bytes.
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1, value = c & 0x1fu, smallest = 0x80;
        else if (c >= 0xe0 && c <= 0xef)
            extra = 2, value = c & 0x0fu, smallest = 0x800;
        else if (c >= 0xf0 && c <= 0xf4)
            extra = 3, value = c & 0x07u, smallest = 0x10000;
        else
            return false;

        if (end - p <= extra)
            return false;

        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (p[i] & 0x3fu);
        }

        // The bytes e0 80 80 decode to 0, below 0x800, and ed a0 80 to the surrogate 0xd800; both
        // get this far and fail here.
        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        p += extra + 1;
    }

    return true;
}

namespace
{
// Good for one document, as p never goes back. The text is not copied and must outlive the reader;
// the elements hold their own strings.
class Reader
{
public:
    Reader (const char* text, size_t numBytes, int depthLimit) noexcept
        : p (text), end (text + numBytes), maxDepth (depthLimit)
    {
    }

    std::unique_ptr<juce::XmlElement> readDocument()
    {
        if (startsWith ("\xef\xbb\xbf"))
            p += 3;

        // The prolog: declaration, processing instructions, comments.
        for (;;)
        {
            skipWhitespace();

            if (startsWith ("<?"))
            {
                if (!skipPast (2, "?>"))
                    return {};
            }
            else if (startsWith ("<!--"))
            {
                if (!skipPast (4, "-->"))
                    return {};
            }
            else
            {
                // A document type declaration also ends the loop, then fails in readElement
                // because '!' cannot start a name.
                break;
            }
        }

        auto root = readElement (0);

        if (root == nullptr)
            return {};

        // Only whitespace and comments may follow the root; a second element or a processing
        // instruction refuses the document.
        for (;;)
        {
            skipWhitespace();

            if (p == end)
                return root;

            if (!startsWith ("<!--") || !skipPast (4, "-->"))
                return {};
        }
    }

private:
    static bool isNameStart (unsigned char c) noexcept
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    }

    static bool isNameChar (unsigned char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // False when the text ends inside the prefix, so callers need no length test first.
    bool startsWith (const char* prefix) const noexcept
    {
        auto* q = p;

        for (; *prefix != 0; ++q, ++prefix)
            if (q == end || *q != *prefix)
                return false;

        return true;
    }

    // Steps over `skip` characters, then to just past `terminator`.
    bool skipPast (size_t skip, const char* terminator) noexcept
    {
        // Stepping over the opener first keeps the dashes that open a comment from also closing
        // it. Callers have already matched these characters, so p stays within the text.
        p += skip;

        for (; p < end; ++p)
        {
            if (startsWith (terminator))
            {
                p += std::strlen (terminator);
                return true;
            }
        }

        return false;
    }

    void skipWhitespace() noexcept
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    bool readName (juce::String& name)
    {
        const auto* start = p;

        if (p == end || !isNameStart (static_cast<unsigned char> (*p)))
            return false;

        while (p < end && isNameChar (static_cast<unsigned char> (*p)))
            ++p;

        name = juce::String::fromUTF8 (start, static_cast<int> (p - start));
        return true;
    }

    // Expects p on the ampersand and appends the character to out. Names other than the five below
    // are refused, as no entity declarations are read.
    bool readReference (juce::String& out)
    {
        const auto* semicolon = p;

        // At most 11 characters fit before the semicolon, which holds a number to ten digits, so
        // the 64-bit conversion below cannot overflow.
        while (semicolon < end && *semicolon != ';' && semicolon - p < 12)
            ++semicolon;

        if (semicolon == end || *semicolon != ';')
            return false;

        const auto entity = juce::String::fromUTF8 (p + 1, static_cast<int> (semicolon - p - 1));
        p = semicolon + 1;

        if (entity == "lt") return out += "<", true;
        if (entity == "gt") return out += ">", true;
        if (entity == "amp") return out += "&", true;
        if (entity == "quot") return out += "\"", true;
        if (entity == "apos") return out += "'", true;

        if (!entity.startsWithChar ('#') || entity.length() < 2)
            return false;

        // The entity #x41 has the digits 41 and gives code 65, the letter A. A capital X is not
        // taken as hex and fails the digits test.
        const auto isHex = entity[1] == 'x';
        const auto digits = entity.substring (isHex ? 2 : 1);

        if (digits.isEmpty() || !digits.containsOnly (isHex ? "0123456789abcdefABCDEF" : "0123456789"))
            return false;

        const auto code = isHex ? digits.getHexValue64() : digits.getLargeIntValue();

        if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        out += juce::String::charToString (static_cast<juce::juce_wchar> (code));
        return true;
    }

    bool readAttributeValue (juce::String& value)
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        // run marks where the plain characters not yet appended begin. They are added in one piece
        // at the next reference or the closing quote.
        const auto* run = p;

        while (p < end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p == '&')
            {
                value += juce::String::fromUTF8 (run, static_cast<int> (p - run));

                if (!readReference (value))
                    return false;

                run = p;
                continue;
            }

            ++p;
        }

        if (p == end)
            return false;

        value += juce::String::fromUTF8 (run, static_cast<int> (p - run));
        ++p;
        return true;
    }

    // Recurses once per nesting level. The root has depth 0, so a limit of 64 accepts 64 levels
    // and refuses the 65th.
    std::unique_ptr<juce::XmlElement> readElement (int depth)
    {
        if (depth >= maxDepth || p == end || *p != '<')
            return {};

        ++p;
        juce::String tag;

        if (!readName (tag))
            return {};

        auto element = std::make_unique<juce::XmlElement> (tag);

        for (;;)
        {
            // Shows whether whitespace came before the next attribute: in a="1"b="2" p has not
            // moved when b is reached, so the element is refused.
            const auto* beforeSpace = p;
            skipWhitespace();

            if (startsWith ("/>"))
            {
                p += 2;
                return element;
            }

            if (p < end && *p == '>')
            {
                ++p;
                break;
            }

            juce::String name, value;

            if (p == beforeSpace || !readName (name))
                return {};

            skipWhitespace();

            if (p == end || *p != '=')
                return {};

            ++p;
            skipWhitespace();

            if (!readAttributeValue (value))
                return {};

            element->setAttribute (name, value);
        }

        // Content: child elements, text, comments and CDATA, up to our end tag.
        for (;;)
        {
            while (p < end && *p != '<')
            {
                if (*p == '&')
                {
                    // The text is dropped, but a bad reference in it still refuses the document.
                    juce::String ignored;

                    if (!readReference (ignored))
                        return {};

                    continue;
                }

                ++p;
            }

            if (p == end)
                return {};

            if (startsWith ("</"))
            {
                p += 2;
                juce::String closing;

                // The whole name is read before comparing, so an end tag ab does not close an
                // element a.
                if (!readName (closing) || closing != tag)
                    return {};

                skipWhitespace();

                if (p == end || *p != '>')
                    return {};

                ++p;
                return element;
            }

            if (startsWith ("<!--"))
            {
                if (!skipPast (4, "-->"))
                    return {};

                continue;
            }

            if (startsWith ("<![CDATA["))
            {
                if (!skipPast (9, "]]>"))
                    return {};

                continue;
            }

            // Comments and CDATA must be tested before this, since whatever else starts with '<'
            // is read as a child and fails without a valid name.
            auto child = readElement (depth + 1);

            if (child == nullptr)
                return {};

            element->addChildElement (child.release());
        }
    }

    const char* p;
    const char* const end;
    const int maxDepth;
};
} // namespace

// Needs no terminating zero, as numBytes bounds the reading. An empty text passes the UTF-8 test
// but has no root, so it gives null.
std::unique_ptr<juce::XmlElement> readStrictXml (const char* text, size_t numBytes, int maxDepth)
{
    if (text == nullptr || !isStrictUtf8 (text, numBytes))
        return {};

    return Reader (text, numBytes, maxDepth).readDocument();
}
} // namespace verdel
