#include "StateDocument.h"

#include <algorithm>
#include <cstring>

namespace quarvex::state
{
namespace
{
// A strict reader of the plain XML that the program and JUCE write: a prolog of processing
// instructions, comments and white space, then one root element. Elements have names of
// letters, digits and "_-:.", attributes with quoted values separated by white space, and
// content of text, child elements, comments, CDATA sections and processing instructions.
// Anything else makes the scan give up, so a document is only parsed when this reader and
// JUCE's parser see the same elements, and therefore the same nesting.
class NestingScan
{
public:
    NestingScan (const char* text, int depthLimit) : p (text), end (text + std::strlen (text)), limit (depthLimit) {}

    // The deepest nesting, a value above the limit once the limit is passed, or -1 when the
    // text is not of the plain form above.
    int run()
    {
        if (end - p >= 3 && std::memcmp (p, "\xef\xbb\xbf", 3) == 0)
            p += 3;

        // Prolog.
        for (;;)
        {
            skipWhiteSpace();

            if (p >= end)
                return -1;
            if (*p != '<')
                return -1;
            if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return -1;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return -1;
            }
            else
            {
                break;
            }
        }

        int depth = 0, deepest = 0;

        do
        {
            if (*p != '<')
            {
                // Text up to the next markup.
                while (p < end && *p != '<')
                    ++p;

                if (p >= end)
                    return -1;
                continue;
            }

            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return -1;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (depth == 0 || ! skipPast ("]]>"))
                    return -1;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return -1;
            }
            else if (startsWith ("</"))
            {
                p += 2;
                if (! skipName())
                    return -1;
                skipWhiteSpace();
                if (p >= end || *p != '>' || depth == 0)
                    return -1;
                ++p;
                --depth;
            }
            else
            {
                ++p;
                bool selfClosing = false;
                if (! readTagRest (selfClosing))
                    return -1;

                deepest = std::max (deepest, depth + 1);

                if (deepest > limit)
                    return deepest;

                if (! selfClosing)
                    ++depth;
            }
        }
        while (depth > 0 && p < end);

        return depth == 0 ? deepest : -1;
    }

private:
    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isWhiteSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

    bool startsWith (const char* what) const
    {
        const auto length = std::strlen (what);
        return (size_t) (end - p) >= length && std::memcmp (p, what, length) == 0;
    }

    bool skipPast (const char* what)
    {
        const auto length = std::strlen (what);
        const auto* found = std::search (p, end, what, what + length);

        if (found == end)
            return false;

        p = found + length;
        return true;
    }

    void skipWhiteSpace()
    {
        while (p < end && isWhiteSpace (*p))
            ++p;
    }

    bool skipName()
    {
        const auto* start = p;

        while (p < end && isNameChar (*p))
            ++p;

        return p > start;
    }

    // After "<": the name, the attributes and ">" or "/>".
    bool readTagRest (bool& selfClosing)
    {
        if (! skipName())
            return false;

        for (;;)
        {
            const bool spaced = p < end && isWhiteSpace (*p);
            skipWhiteSpace();

            if (p >= end)
                return false;

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (startsWith ("/>"))
            {
                p += 2;
                selfClosing = true;
                return true;
            }

            if (! spaced || ! skipName())
                return false;

            skipWhiteSpace();
            if (p >= end || *p != '=')
                return false;
            ++p;
            skipWhiteSpace();

            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            const char quote = *p++;
            const char* const valueStart = p;
            size_t escapes = 0;

            while (p < end && *p != quote)
            {
                if (*p == '&')
                    ++escapes;

                if (*p++ == '<')
                    return false;
            }

            if (p >= end)
                return false;

            // JUCE's parser copies the whole value read so far at every escape in it.
            escapeWork += escapes * (size_t) (p - valueStart);

            if (escapeWork > maxEscapeWork)
                return false;

            ++p;
        }
    }

    const char* p;
    const char* const end;
    const int limit;
    size_t escapeWork = 0;
};
} // namespace

int nestingDepth (const juce::String& text, int limit)
{
    return NestingScan (text.toRawUTF8(), limit).run();
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    const int depth = nestingDepth (text);

    if (depth < 0 || depth > maxNestingDepth)
        return nullptr;

    return juce::XmlDocument::parse (text);
}

bool isParameterDocument (const juce::XmlElement& xml)
{
    return xml.getTagName() == parametersTag;
}

std::unique_ptr<juce::XmlElement> readStateBytes (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"

    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0 || length > sizeInBytes - 8)
        return nullptr;

    return parseDocument (juce::String::fromUTF8 (bytes + 8, length));
}
} // namespace quarvex::state
