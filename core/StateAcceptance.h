#pragma once

#include "core/StateDocument.h"

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The one rule for taking a sound from outside. Host state bytes (from a host, from a state
// file, or the standalone program's stored sound), preset documents (user preset files, the
// embedded factory presets) and the state the processor has just written (read back before it
// is handed on) all pass acceptState or acceptDocument, and only what they give reaches the
// parameter tree. What they take, a save writes within the bounds below, and reads back: the
// bounds count what a save writes, not what the document held.
namespace quarvex::state
{
// The tag of the root element of every parameter document.
inline constexpr const char* parametersTag = "PARAMS";

// The parts a host state holds beside the sound, as the processor writes them and acceptState
// reads them: the learned controllers (one "MAP" per controller, its number and the parameter's
// id) and the preset identity.
namespace part
{
inline constexpr const char* midiLearnTag = "MIDILEARN";
inline constexpr const char* mapTag = "MAP";
inline constexpr const char* controllerAttribute = "cc";
inline constexpr const char* parameterAttribute = "param";
inline constexpr const char* identityTag = "UISTATE";
inline constexpr const char* presetNameAttribute = "presetName";
inline constexpr const char* presetSourceAttribute = "presetSource";
inline constexpr const char* presetDirtyAttribute = "presetDirty";
inline constexpr const char* activeViewAttribute = "activeView";
inline constexpr const char* factoryPositionAttribute = "factoryPosition";
} // namespace part

// The largest host state (the XML text of the state bytes) that is read or written, whichever
// way it travels: from a host, from a state file, or as the standalone program's stored sound
// in the settings file, where it takes 4/3 of this once encoded, leaving room for the other
// settings. A real state takes about 10 KiB.
inline constexpr int maxStateBytes = 128 * 1024;

// The largest state bytes around such a text: "VC2!", its length, the text and a zero byte. The
// standalone program's state files hold exactly these bytes.
inline constexpr size_t maxStateFileBytes = (size_t) maxStateBytes + 9;

// The largest sound, as XML text, that a save of a loaded document may write: the root and its
// attributes, one element per parameter. A state adds the learned controllers and the preset
// identity to it, which stay far within maxStateBytes.
inline constexpr int maxSoundBytes = 64 * 1024;

// The most characters a preset's name keeps, wherever it comes from (a stored state, a preset
// file's "displayName", the rename field); a longer name is cut to its first maxNameLength.
inline constexpr int maxNameLength = 256;

// The most characters a preset's source keeps: "user:" and the longest path the system takes.
inline constexpr int maxSourceLength = 5 + 4096;

// The name as the program keeps it: without the characters XML cannot hold (control characters
// other than tab, line feed and carriage return, U+FFFE and U+FFFF), then cut to its first
// maxNameLength characters (never inside one). A name within both exactly as given.
juce::String limitName (const juce::String& name);

// A preset source cut to its first maxSourceLength characters; a shorter one exactly as given.
juce::String limitSource (const juce::String& source);

// The text without the characters XML cannot hold (see limitName).
juce::String xmlCharactersOf (const juce::String& text);

// The factory preset a preset source names: the XML file name after "factory:", else empty.
juce::String factoryPresetOf (const juce::String& source);

// Whether the element is a parameter document's root: the tag "PARAMS", compared exactly.
bool isParameterDocument (const juce::XmlElement& xml);

// A sound taken from a document: what a load leaves in the parameter tree and, for host state,
// what goes beside it.
struct Sound
{
    // The root "PARAMS" with its attributes ("displayName" limited as a name; none named
    // "base64:...", which JUCE's value trees would decode) and, for each parameter, the first
    // child that names it by "id" (of any type but "MIDILEARN" and "UISTATE"), with its "id"
    // and "value" only. Children that name no parameter, later children for the same one, other
    // attributes and anything nested are left out.
    std::unique_ptr<juce::XmlElement> parameters;

    // From the first "MIDILEARN" child: controller number and parameter id, one for each
    // controller (the last "MAP" for it that names a parameter), in ascending order.
    std::vector<std::pair<int, juce::String>> controllers;

    // From the first "UISTATE" child, limited as above; defaults when it or they are absent.
    juce::String presetName, presetSource;
    bool presetDirty = false;
    int activeView = 0;
    // The factory preset (its XML file name, limited as a name) that the preset arrows go on
    // from. Without it in the state (none kept, or a state written before it was kept), what
    // the source says as a preset identity does: the factory preset it names, or none for an
    // empty source; nothing for a user preset's source, which leaves the position as it was.
    std::optional<juce::String> factoryPosition;
};

// Takes a parameter document: fails, saying why, unless its root is "PARAMS", the sound a save
// would write of it takes at most maxSoundBytes and, with the names a save adds, uses at most
// maxDistinctNames names. `sound` is left alone on failure.
juce::Result acceptDocument (const juce::XmlElement& document, Sound& sound);

// How host state bytes are framed: "VC2!", a little-endian 32-bit length n, n bytes of UTF-8
// XML text, a zero byte. A host may follow them with data of its own; a state file holds them
// and nothing else.
enum class Framing
{
    hostState,
    wholeFile
};

// Takes host state bytes: the framing (more than 8 bytes, the magic, 0 < n <= size - 8, n <=
// maxStateBytes; for a whole file n = size - 9 and a zero byte last), the text read by
// parseDocument, then acceptDocument. Fails, saying why; `sound` is left alone on failure.
juce::Result acceptState (const void* data, size_t numBytes, Sound& sound, Framing framing = Framing::hostState);

// The standalone program's stored sound: host state bytes kept as text by JUCE's
// MemoryBlock::toBase64Encoding, "<size>.<characters>", where size is the number of bytes in
// decimal and the characters are JUCE's base64 alphabet, six bits each, exactly as many as the
// bytes need. Fails, saying why, unless the text is of that form with 0 < size <=
// maxStateFileBytes and the bytes are a state that acceptState takes; otherwise `bytes` holds
// them.
juce::Result readStoredState (const juce::String& text, juce::MemoryBlock& bytes);

// The most bytes a save may write of the sound (as XML text, on one line, without a header):
// each parameter's value at the longest it may be written with, parameters the sound lacks
// added, and "displayName" at its longest.
size_t largestSavedSoundBytes (const juce::XmlElement& parameters);
} // namespace quarvex::state
