#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Reading the program's XML documents from outside input (host state bytes, preset files,
// embedded presets). Our formats never use a DOCTYPE or an entity declaration; a document
// that has one is refused before it reaches the XML parser, which would otherwise expand
// entities without limit.
namespace quarvex::state
{
// The tag of the root element of every parameter document.
inline constexpr const char* parametersTag = "PARAMS";

// Parses XML text; nullptr when it is not well-formed or declares a DOCTYPE or entity.
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

// Reads host state bytes: "VC2!", a little-endian 32-bit length n, n bytes of UTF-8 XML text,
// a zero byte (which a host may follow with data of its own). nullptr unless there are more
// than 8 bytes, the magic matches, 0 < n <= size - 8 and the text parses.
std::unique_ptr<juce::XmlElement> readStateBytes (const void* data, int sizeInBytes);
} // namespace quarvex::state
