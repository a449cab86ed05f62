#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>

// Reading the program's XML documents from outside input (host state bytes, preset files,
// embedded presets). Our formats never use a DOCTYPE or an entity declaration, and never nest
// elements more than a few levels deep; a document that does either is refused before it
// reaches JUCE's XML parser, which would otherwise expand entities without limit or recurse
// once per nested element until the stack overflows.
namespace quarvex::state
{
// The tag of the root element of every parameter document.
inline constexpr const char* parametersTag = "PARAMS";

// The largest saved state read from a file (the standalone program's state files). The program's
// own states take a few kilobytes.
inline constexpr size_t maxStateBytes = 4 * 1024 * 1024;

// The deepest element nesting a document may have (the root counts as 1).
inline constexpr int maxNestingDepth = 64;

// The most the escapes ("&amp;" and the like) in a document's attribute values may cost: for
// each value, their number times the value's length in bytes, added up. JUCE's parser copies
// a value read so far at every escape in it, so a megabyte value of escapes would take it many
// seconds; this much takes it a few hundredths of a second. The program's own values have a
// few escapes at most.
inline constexpr size_t maxEscapeWork = 128 * 1024 * 1024;

// Parses XML text; nullptr when it is not well-formed, declares a DOCTYPE or entity, nests
// elements deeper than maxNestingDepth, or has attribute values too costly to read.
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

// The deepest element nesting of XML text (the root counts as 1), found by a cheap scan of the
// plain XML the program writes, without building anything. Returns a value above `limit` as
// soon as the nesting passes it, and -1 for text the scan does not follow (markup other than
// elements with quoted attributes, comments, CDATA and processing instructions, or tags that
// do not balance, or attribute values whose escapes cost more than maxEscapeWork).
int nestingDepth (const juce::String& text, int limit = maxNestingDepth);

// Whether the element is a parameter document's root: the tag "PARAMS", compared exactly.
bool isParameterDocument (const juce::XmlElement& xml);

// Reads host state bytes: "VC2!", a little-endian 32-bit length n, n bytes of UTF-8 XML text,
// a zero byte (which a host may follow with data of its own). nullptr unless there are more
// than 8 bytes, the magic matches, 0 < n <= size - 8 and the text parses.
std::unique_ptr<juce::XmlElement> readStateBytes (const void* data, int sizeInBytes);
} // namespace quarvex::state
