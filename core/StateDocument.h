#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>
#include <optional>

// Reading the program's XML documents from outside input: the settings file, preset files, host
// state bytes, the standalone program's stored sound and the embedded presets all go through
// parseDocument (what a sound must be besides is core/StateAcceptance). It reads with expat, a
// streaming parser that keeps its own stack on the heap, and builds the juce::XmlElement tree
// itself, so JUCE's recursive XML parser never sees text from outside. Our formats never use a DOCTYPE or an entity declaration, never nest elements
// more than a few levels deep and use a handful of names; a document that does otherwise is
// refused while it is read, before anything deep or large is built (JUCE's trees are copied,
// destroyed and converted recursively, so the nesting stays bounded once read, too).
namespace quarvex::state
{
// The deepest element nesting a document may have (the root counts as 1).
inline constexpr int maxNestingDepth = 64;

// The most different element and attribute names a document may use. Every name read becomes
// one of JUCE's pooled identifiers, which are kept in one sorted list for the whole process;
// our documents use a few dozen.
inline constexpr int maxDistinctNames = 1024;

// A decimal number as the program writes one into its documents: white space around it, a
// sign, digits with an optional decimal point and an optional exponent. Nothing for any other
// text ("nan", "inf", "abc", "3 dB", an empty text) and for a number too large for a double.
std::optional<double> readNumber (const juce::String& text);

// The text cut to its first `limit` characters (never inside one); a shorter text exactly as
// given. The length of a long text is only counted up to the limit.
juce::String firstCharacters (const juce::String& text, int limit);

// A name from a document (a root tag) as a message shows it: its first 40 characters, followed
// by an ellipsis when there were more.
juce::String nameForMessage (const juce::String& name);

// Parses XML text (UTF-8; a byte order mark in front is skipped). nullptr, with the reason for
// the user in `problem` when given, when it is not well-formed, declares a DOCTYPE or entity,
// nests elements deeper than `depthLimit` or uses more than maxDistinctNames names.
// Comments and processing instructions are dropped; text with anything but white space in it
// becomes a text element, as JUCE's own parser makes it.
std::unique_ptr<juce::XmlElement> parseDocument (const char* utf8, size_t numBytes, juce::String* problem = nullptr,
                                                 int depthLimit = maxNestingDepth);
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text, juce::String* problem = nullptr,
                                                 int depthLimit = maxNestingDepth);

// The deepest element nesting of XML text (the root counts as 1), read without building
// anything. Returns a value above `limit` as soon as the nesting passes it, and -1 for text that
// is not well-formed up to the end of its root element, or that declares a DOCTYPE.
int nestingDepth (const juce::String& text, int limit = maxNestingDepth);
} // namespace quarvex::state
