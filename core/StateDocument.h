#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>
#include <optional>

// Reading the program's XML documents from outside input: the settings file, preset files, host
// state bytes, the standalone program's stored sound and the embedded presets all go through
// parseDocument. It reads with expat, a streaming parser that keeps its own stack on the heap,
// and builds the juce::XmlElement tree itself, so JUCE's recursive XML parser never sees text
// from outside. Our formats never use a DOCTYPE or an entity declaration, never nest elements
// more than a few levels deep and use a handful of names; a document that does otherwise is
// refused while it is read, before anything deep or large is built (JUCE's trees are copied,
// destroyed and converted recursively, so the nesting stays bounded once read, too).
namespace quarvex::state
{
// The tag of the root element of every parameter document.
inline constexpr const char* parametersTag = "PARAMS";

// The deepest element nesting a document may have (the root counts as 1).
inline constexpr int maxNestingDepth = 64;

// The most different element and attribute names a document may use. Every name read becomes
// one of JUCE's pooled identifiers, which are kept in one sorted list for the whole process;
// our documents use a few dozen.
inline constexpr int maxDistinctNames = 1024;

// The largest host state (the XML text of the state bytes) that is read or written, whichever
// way it travels: from a host, from a state file, or as the standalone program's stored sound
// in the settings file, where it takes 4/3 of this once encoded, leaving room for the other
// settings. A real state takes about 10 KiB.
inline constexpr int maxStateBytes = 128 * 1024;

// The largest state bytes around such a text: "VC2!", its length, the text and a zero byte. The
// standalone program's state files hold exactly these bytes.
inline constexpr size_t maxStateFileBytes = (size_t) maxStateBytes + 9;

// A decimal number as the program writes one into its documents: white space around it, a
// sign, digits with an optional decimal point and an optional exponent. Nothing for any other
// text ("nan", "inf", "abc", "3 dB", an empty text) and for a number too large for a double.
std::optional<double> readNumber (const juce::String& text);

// The most characters a preset's name keeps, wherever it comes from (a stored state, a preset
// file's "displayName", the rename field); a longer name is cut to its first maxNameLength.
inline constexpr int maxNameLength = 256;

// The name cut to its first maxNameLength characters (never inside one); a shorter name exactly
// as given.
juce::String limitName (const juce::String& name);

// The largest sound a loaded document may leave in the parameter tree, as XML text: the root
// and its attributes (a preset's "displayName", cut by limitName), one child per parameter. A state saved
// afterwards adds the MIDI-learn map and the preset identity to it, within maxStateBytes.
inline constexpr int maxSoundBytes = 64 * 1024;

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

// Whether the element is a parameter document's root: the tag "PARAMS", compared exactly.
bool isParameterDocument (const juce::XmlElement& xml);

// The sound a parameter document holds, as the loaders keep it in the parameter tree: the root
// with its attributes ("displayName" cut by limitName) and, for each parameter, the first child that names it by "id" (of any
// type), with its "id" and "value" only; children that name no parameter, later children for
// the same one, other attributes and anything nested are dropped. The first "MIDILEARN" and the
// first "UISTATE" child are kept as they are, for the loaders to take out again. nullptr, with
// the reason in `problem`, when the sound would take more than maxSoundBytes as text.
std::unique_ptr<juce::XmlElement> soundOf (const juce::XmlElement& document, juce::String* problem = nullptr);

// Reads host state bytes: "VC2!", a little-endian 32-bit length n, n bytes of UTF-8 XML text,
// a zero byte (which a host may follow with data of its own). nullptr, with the reason in
// `problem`, unless there are more than 8 bytes, the magic matches, 0 < n <= size - 8,
// n <= maxStateBytes and the text parses.
std::unique_ptr<juce::XmlElement> readStateBytes (const void* data, int sizeInBytes, juce::String* problem = nullptr);

// The standalone program's stored sound: host state bytes kept as text by JUCE's
// MemoryBlock::toBase64Encoding, "<size>.<characters>", where size is the number of bytes in
// decimal and the characters are JUCE's base64 alphabet, six bits each, exactly as many as the
// bytes need. Fails, saying why, unless the text is of that form with 0 < size <=
// maxStateBytes + 9 (the state bytes around their text) and the bytes are a state that
// readStateBytes accepts; otherwise `bytes` holds them.
juce::Result readStoredState (const juce::String& text, juce::MemoryBlock& bytes);
} // namespace quarvex::state
