/*
 * Turns a block of bytes into an element tree in one forward pass, or gives null. readStrictXml
 * checks the whole block as UTF-8, then a Reader walks it with the pointer p: readDocument steps
 * over the prolog and calls readElement, which calls itself for child elements and gets its
 * attributes from readAttributes. A helper that succeeds leaves p just past what it took; a
 * failure at any depth travels up as false or null and ends the whole read, so p is not restored.
 * The element and attribute counts run on through the document, so a Reader serves for one.
 */
#include "core/maker/StrictXmlReader.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace verdel
{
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

        // 0xc0 and 0xc1 could only begin overlong forms and bytes above 0xf4 only values past
        // U+10FFFF, so they fall to the last branch with stray continuation bytes. For 0xc3 0xa9,
        // value starts at 3 and becomes (3 << 6) | 0x29 = 0xe9.
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1, value = c & 0x1fu, smallest = 0x80;
        else if (c >= 0xe0 && c <= 0xef)
            extra = 2, value = c & 0x0fu, smallest = 0x800;
        else if (c >= 0xf0 && c <= 0xf4)
            extra = 3, value = c & 0x07u, smallest = 0x10000;
        else
            return false;

        // Must come before p[i] is read: a sequence takes extra + 1 bytes, so 0xe2 with one byte
        // left behind it has end - p = 2 and is refused.
        if (end - p <= extra)
            return false;

        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (p[i] & 0x3fu);
        }

        // The lead byte alone does not rule these out: 0xe0 0x80 0x80 gives 0, below 0x800, and
        // 0xed 0xa0 0x80 gives the surrogate 0xd800.
        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        p += extra + 1;
    }

    return true;
}

namespace
{
class Reader
{
public:
    Reader (const char* text, size_t numBytes, StrictXmlLimits bounds) noexcept
        : p (text), end (text + numBytes), limits (bounds)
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
                // Anything else is left to readElement, which refuses a document type because '!'
                // cannot start a name.
                break;
            }
        }

        auto root = readElement (0);

        if (root == nullptr)
            return {};

        for (;;)
        {
            skipWhitespace();

            if (p == end)
                return root;

            // After the root, comments and blanks are accepted; a second element, text or a
            // processing instruction refuses the document.
            if (!startsWith ("<!--") || !skipPast (4, "-->"))
                return {};
        }
    }

private:
    static bool isNameStart (unsigned char c) noexcept
    {
        // Works on single bytes: as all bytes of a multi-byte character are 0x80 or above, a name
        // is never cut inside one.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    }

    static bool isNameChar (unsigned char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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
        // The callers have already matched these characters, so p stays within the text. Skipping
        // them keeps an opening mark from closing itself: in "<!-->" the two dashes do not count
        // towards "-->".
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

    // Expects a code that readReference has checked, since surrogates and values past U+10FFFF are
    // not caught here. 0x20ac takes the third branch and gives 0xe2 0x82 0xac.
    static void appendUtf8 (std::string& out, uint32_t code)
    {
        if (code < 0x80)
        {
            out += static_cast<char> (code);
        }
        else if (code < 0x800)
        {
            out += static_cast<char> (0xc0 | (code >> 6));
            out += static_cast<char> (0x80 | (code & 0x3f));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char> (0xe0 | (code >> 12));
            out += static_cast<char> (0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (code & 0x3f));
        }
        else
        {
            out += static_cast<char> (0xf0 | (code >> 18));
            out += static_cast<char> (0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char> (0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (code & 0x3f));
        }
    }

    // Reads the reference at p and appends its UTF-8 text to out, when given.
    bool readReference (std::string* out)
    {
        const auto* semicolon = p;

        // The limit keeps a stray '&' from searching the rest of the text. "&#x10FFFF;" has its
        // semicolon at offset 9; one beyond offset 12 refuses the reference.
        while (semicolon < end && *semicolon != ';' && semicolon - p < 12)
            ++semicolon;

        if (semicolon == end || *semicolon != ';')
            return false;

        const std::string entity (p + 1, semicolon);
        p = semicolon + 1;

        const auto append = [out] (const char* text)
        {
            if (out != nullptr)
                *out += text;

            return true;
        };

        if (entity == "lt")
            return append ("<");
        if (entity == "gt")
            return append (">");
        if (entity == "amp")
            return append ("&");
        if (entity == "quot")
            return append ("\"");
        if (entity == "apos")
            return append ("'");

        if (entity.size() < 2 || entity[0] != '#')
            return false;

        // Lower-case x only, as in the XML standard: in "&#X41;" the X stays among the digits and
        // is refused.
        const auto isHex = entity[1] == 'x';
        const auto digits = entity.substr (isHex ? 2 : 1);

        if (digits.empty() || digits.find_first_not_of (isHex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            return false;

        // At most 10 digits fit in the 12 characters looked at, so this
        // cannot overflow.
        uint64_t code = 0;

        // Setting bit 0x20 folds capitals to small letters, so 'A' and 'a' both give 10; "#x4A"
        // becomes 4 * 16 + 10 = 74.
        for (const auto c : digits)
            code = code * (isHex ? 16u : 10u) + static_cast<uint64_t> (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);

        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        if (out != nullptr)
            appendUtf8 (*out, static_cast<uint32_t> (code));

        return true;
    }

    // The value is gathered as UTF-8 and made a String once: appending to a
    // String reallocates each time.
    bool readAttributeValue (juce::String& value)
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        // run marks the start of the plain stretch not copied yet. For a&lt;b, "a" is copied at
        // the '&', readReference adds "<", and run moves on to b.
        const auto* run = p;
        std::string text;

        while (p < end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p == '&')
            {
                text.append (run, p);

                if (!readReference (&text))
                    return false;

                run = p;
                continue;
            }

            ++p;
        }

        if (p == end)
            return false;

        text.append (run, p);
        ++p;
        value = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
        return true;
    }

    using Attributes = std::vector<std::pair<juce::String, juce::String>>;

    // Reads the attributes up to the end of the start tag; isEmpty tells
    // whether that closed the element ("/>"). A repeated name keeps its first
    // place and takes the last value.
    bool readAttributes (Attributes& attributes, bool& isEmpty)
    {
        std::unordered_map<juce::String, size_t> places;

        for (;;)
        {
            // Kept to demand a blank before each name: a="1"b="2" is refused, while the tag's end
            // needs none.
            const auto* beforeSpace = p;
            skipWhitespace();

            if (startsWith ("/>"))
            {
                p += 2;
                isEmpty = true;
                return true;
            }

            if (p < end && *p == '>')
            {
                ++p;
                isEmpty = false;
                return true;
            }

            juce::String name, value;

            if (p == beforeSpace || !readName (name))
                return false;

            skipWhitespace();

            if (p == end || *p != '=')
                return false;

            ++p;
            skipWhitespace();

            if (!readAttributeValue (value) || ++numAttributes > limits.maxAttributes)
                return false;

            // emplace leaves an existing entry alone and returns its place, so a="1" b="2" a="3"
            // ends as a="3" b="2". The map holds its own copy of the name, which allows the move
            // below.
            const auto [place, isNew] = places.emplace (name, attributes.size());

            if (isNew)
                attributes.emplace_back (std::move (name), std::move (value));
            else
                attributes[place->second].second = std::move (value);
        }
    }

    std::unique_ptr<juce::XmlElement> readElement (int depth)
    {
        // The root has depth 0, so a maxDepth of 64 admits depths 0 to 63; this also bounds the
        // recursion and with it the stack used.
        if (depth >= limits.maxDepth || p == end || *p != '<' || ++numElements > limits.maxElements)
            return {};

        ++p;
        juce::String tag;

        if (!readName (tag))
            return {};

        Attributes attributes;
        bool isEmpty = false;

        if (!readAttributes (attributes, isEmpty))
            return {};

        // The names are distinct now; setAttribute still walks the list for
        // each, which maxAttributes keeps small.
        auto element = std::make_unique<juce::XmlElement> (tag);

        for (const auto& [name, value] : attributes)
            element->setAttribute (name, value);

        if (isEmpty)
            return element;

        // addChildElement walks to the end of the list each time; the
        // children are kept here and put in front one by one at the end.
        std::vector<std::unique_ptr<juce::XmlElement>> children;

        // Content: child elements, text, comments and CDATA, up to our end tag.
        for (;;)
        {
            while (p < end && *p != '<')
            {
                if (*p == '&')
                {
                    // The text is dropped, yet a malformed reference in it still refuses the
                    // document. readReference has moved p already; another ++p could step over the
                    // '<' that follows.
                    if (!readReference (nullptr))
                        return {};

                    continue;
                }

                ++p;
            }

            if (p == end)
                return {};

            // The marks are tried before readElement, which fails on any other "<!" or "<?"; so
            // processing instructions are refused inside elements.
            if (startsWith ("</"))
            {
                p += 2;
                juce::String closing;

                if (!readName (closing) || closing != tag)
                    return {};

                skipWhitespace();

                if (p == end || *p != '>')
                    return {};

                ++p;

                // Going backwards restores the order: for a, b, c the calls put in c, b, a.
                // release hands each child to the element; on an earlier return the vector frees
                // them.
                for (auto child = children.rbegin(); child != children.rend(); ++child)
                    element->prependChildElement (child->release());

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

            auto child = readElement (depth + 1);

            if (child == nullptr)
                return {};

            children.push_back (std::move (child));
        }
    }

    const char* p;
    const char* const end;
    const StrictXmlLimits limits;
    int numElements = 0;
    int numAttributes = 0;
};
} // namespace

std::unique_ptr<juce::XmlElement> readStrictXml (const char* text, size_t numBytes, StrictXmlLimits limits)
{
    // The Reader relies on this check when it splits names by bytes and passes stretches to
    // String::fromUTF8. Lengths are cast to int there, so numBytes must fit in an int.
    if (text == nullptr || !isStrictUtf8 (text, numBytes))
        return {};

    return Reader (text, numBytes, limits).readDocument();
}
} // namespace verdel
