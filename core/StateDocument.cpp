#include "StateDocument.h"

#include <expat.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarvex::state
{
namespace
{
juce::String depthProblem (int limit)
{
    return "its elements are nested deeper than " + juce::String (limit) + " levels";
}

// One expat parser, freed with this object. The input is always taken as UTF-8, whatever the
// document declares (as JUCE's parser takes it), and no external entity is ever read: no
// handler for them is set.
class ExpatParser
{
public:
    ExpatParser() : parser (XML_ParserCreate ("UTF-8")) {}
    ~ExpatParser()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    XML_Parser get() const noexcept { return parser; }

    // Runs the parser over the whole text at once; false on an error or a stop.
    bool parse (const char* text, size_t numBytes)
    {
        if (parser == nullptr || numBytes > (size_t) INT_MAX)
            return false;

        return XML_Parse (parser, text, (int) numBytes, XML_TRUE) == XML_STATUS_OK;
    }

    // Expat's own account of an error, for the user.
    juce::String errorText() const
    {
        if (parser == nullptr)
            return "it could not be read (out of memory)";

        return "its XML is broken (line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)) + ": "
               + juce::String (XML_ErrorString (XML_GetErrorCode (parser))) + ")";
    }

private:
    XML_Parser parser;

    JUCE_DECLARE_NON_COPYABLE (ExpatParser)
};

// Skips a UTF-8 byte order mark in front of the text.
void skipByteOrderMark (const char*& text, size_t& numBytes)
{
    if (numBytes >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        numBytes -= 3;
    }
}

// Follows expat's callbacks: counts the nesting, refuses what our documents never hold, and in
// the building mode builds the element tree. Each open element gathers its children in a list
// of its own and links them in when it closes (JUCE adds a child at the end by walking all the
// others), so building takes time in proportion to the document. In the measuring mode it
// builds nothing and stops at the end of the root element.
class DocumentReader
{
public:
    enum class Mode
    {
        build,
        measure
    };

    DocumentReader (XML_Parser parserToStop, int depthLimitToUse, Mode modeToUse)
        : parser (parserToStop), depthLimit (depthLimitToUse), mode (modeToUse)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        XML_SetEntityDeclHandler (parser, entityDeclaration);

        if (mode == Mode::build)
        {
            XML_SetCharacterDataHandler (parser, characters);
            XML_SetCdataSectionHandler (parser, startCdata, endCdata);
        }
    }

    std::unique_ptr<juce::XmlElement> root;   // when building
    juce::String problem;                     // why reading stopped, when this reader stopped it
    int deepest = 0;                          // above the limit when the limit was passed
    bool rootClosed = false;

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    void stop (const juce::String& why)
    {
        if (stopped)
            return;

        stopped = true;
        problem = why;
        XML_StopParser (parser, XML_FALSE);
    }

    // The pooled identifier of a name, made once per document; false once a document has used
    // more names than allowed.
    bool identifierFor (const char* name, juce::Identifier& result)
    {
        const auto found = names.find (name);

        if (found != names.end())
        {
            result = found->second;
            return true;
        }

        if ((int) names.size() >= maxDistinctNames)
        {
            stop ("it uses more than " + juce::String (maxDistinctNames) + " different names");
            return false;
        }

        result = juce::Identifier (juce::String::fromUTF8 (name));
        names.emplace (name, result);
        return true;
    }

    // Text gathered since the last markup becomes a text element when it holds anything but
    // white space (CDATA sections always do).
    void flushText (bool always = false)
    {
        if (open.empty() || (text.empty() && ! always))
            return;

        const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
        text.clear();

        if (always || content.containsNonWhitespaceChars())
            open.back().children.emplace_back (juce::XmlElement::createTextElement (content));
    }

    void openElement (const XML_Char* name, const XML_Char** attributes)
    {
        flushText();

        juce::Identifier tag;

        if (! identifierFor (name, tag))
            return;

        auto element = std::make_unique<juce::XmlElement> (tag);

        // Expat has refused a name given twice, so each setAttribute adds one more; the walk it
        // makes through those before is bounded by the number of names.
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            juce::Identifier attributeName;

            if (! identifierFor (attribute[0], attributeName))
                return;

            element->setAttribute (attributeName, juce::String::fromUTF8 (attribute[1]));
        }

        open.push_back ({ std::move (element), {} });
    }

    void closeElement()
    {
        flushText();

        auto finished = std::move (open.back());
        open.pop_back();

        for (auto child = finished.children.rbegin(); child != finished.children.rend(); ++child)
            finished.element->prependChildElement (child->release());

        if (open.empty())
            root = std::move (finished.element);
        else
            open.back().children.push_back (std::move (finished.element));
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<DocumentReader*> (userData);

        if (self.stopped)
            return;

        if (self.depth >= self.depthLimit)
        {
            self.deepest = self.depth + 1;
            self.stop (depthProblem (self.depthLimit));
            return;
        }

        self.deepest = std::max (self.deepest, ++self.depth);

        if (self.mode == Mode::build)
            self.openElement (name, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = *static_cast<DocumentReader*> (userData);

        // Expat may still report the end of an element whose start was refused.
        if (self.stopped)
            return;

        if (self.mode == Mode::build)
            self.closeElement();

        if (--self.depth == 0)
        {
            self.rootClosed = true;

            if (self.mode == Mode::measure)
                self.stop ({});
        }
    }

    static void XMLCALL characters (void* userData, const XML_Char* data, int length)
    {
        auto& self = *static_cast<DocumentReader*> (userData);

        if (! self.stopped && ! self.open.empty())
            self.text.append (data, (size_t) length);
    }

    static void XMLCALL startCdata (void* userData)
    {
        if (auto& self = *static_cast<DocumentReader*> (userData); ! self.stopped)
            self.flushText();
    }

    static void XMLCALL endCdata (void* userData)
    {
        if (auto& self = *static_cast<DocumentReader*> (userData); ! self.stopped)
            self.flushText (true);
    }

    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<DocumentReader*> (userData)->stop ("it declares a document type");
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<DocumentReader*> (userData)->stop ("it declares an entity");
    }

    XML_Parser parser;
    const int depthLimit;
    const Mode mode;
    bool stopped = false;
    int depth = 0;
    std::vector<OpenElement> open;
    std::string text;
    std::unordered_map<std::string, juce::Identifier> names;

    JUCE_DECLARE_NON_COPYABLE (DocumentReader)
};

} // namespace

std::unique_ptr<juce::XmlElement> parseDocument (const char* utf8, size_t numBytes, juce::String* problem, int depthLimit)
{
    const auto fail = [problem] (const juce::String& why) -> std::unique_ptr<juce::XmlElement>
    {
        if (problem != nullptr)
            *problem = why;

        return nullptr;
    };

    if (utf8 == nullptr)
        return fail ("it is empty");

    skipByteOrderMark (utf8, numBytes);

    ExpatParser parser;

    if (parser.get() == nullptr)
        return fail (parser.errorText());

    DocumentReader reader (parser.get(), depthLimit, DocumentReader::Mode::build);

    if (! parser.parse (utf8, numBytes))
        return fail (reader.problem.isNotEmpty() ? reader.problem : parser.errorText());

    if (reader.root == nullptr)
        return fail ("it holds no element");

    return std::move (reader.root);
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text, juce::String* problem, int depthLimit)
{
    return parseDocument (text.toRawUTF8(), text.getNumBytesAsUTF8(), problem, depthLimit);
}

int nestingDepth (const juce::String& text, int limit)
{
    const char* utf8 = text.toRawUTF8();
    size_t numBytes = text.getNumBytesAsUTF8();
    skipByteOrderMark (utf8, numBytes);

    ExpatParser parser;

    if (parser.get() == nullptr)
        return -1;

    DocumentReader reader (parser.get(), limit, DocumentReader::Mode::measure);
    parser.parse (utf8, numBytes);

    if (reader.deepest > limit)
        return reader.deepest;

    return reader.rootClosed ? reader.deepest : -1;
}

juce::String firstCharacters (const juce::String& text, int limit)
{
    auto end = text.getCharPointer();

    for (int i = 0; i < limit; ++i)
        if (end.getAndAdvance() == 0)
            return text;

    return end.isEmpty() ? text : juce::String (text.getCharPointer(), end);
}

juce::String nameForMessage (const juce::String& name)
{
    constexpr int shown = 40;
    const auto start = firstCharacters (name, shown);
    return start.length() < name.length() ? start + juce::String::charToString (0x2026) : start;
}

std::optional<double> readNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        ++digits;

    if (*p == '.')
        for (++p; juce::CharacterFunctions::isDigit (*p); ++p)
            ++digits;

    if (digits == 0)
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (! juce::CharacterFunctions::isDigit (*p))
            return std::nullopt;

        while (juce::CharacterFunctions::isDigit (*p))
            ++p;
    }

    if (! p.isEmpty())
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace quarvex::state
