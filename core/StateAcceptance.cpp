/*
 * Decides whether a host state, a stored state string or a preset document may be taken as a
 * Quarvex sound, and builds the Sound it becomes. readStoredState decodes its text into bytes and
 * hands them to acceptState, which checks the binary framing and parses the text. acceptDocument
 * then keeps only the known parameters, refuses a document whose save could grow too large or use
 * too many names, and adds the learned controllers and preset identity. The Sound passed in is
 * written only when a check passes, so a refused input leaves it as it was.
 */
#include "core/StateAcceptance.h"

#include "core/ParameterDefinitions.h"

#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace quarvex::state
{
namespace
{
const juce::Identifier idAttribute ("id"), valueAttribute ("value"), nameAttribute ("displayName");
const juce::Identifier midiLearnTag (part::midiLearnTag), mapTag (part::mapTag), uiStateTag (part::identityTag);

// JUCE writes a number it holds at full precision in at most 23 characters ("-0.0000123456789..."
// has 20 decimal places); a value is written as loaded or as such a number.
constexpr int longestWrittenNumber = 24;

// The names a save may add to those of the sound: a parameter the sound lacks, a preset's
// name, the learned controllers and the preset identity.
const char* const namesASaveAdds[] = { "PARAM", "id", "value", "displayName",
                                       part::midiLearnTag, part::mapTag, part::controllerAttribute, part::parameterAttribute,
                                       part::identityTag, part::presetNameAttribute, part::presetSourceAttribute,
                                       part::presetDirtyAttribute, part::activeViewAttribute, part::factoryPositionAttribute };

juce::String sizeText (size_t bytes)
{
    // Whole KiB, rounded down: 1536 bytes reads "1 KiB".
    return juce::String ((juce::int64) (bytes / 1024)) + " KiB";
}

const std::set<juce::String>& parameterIds()
{
    // Built once, on the first call, from the parameter definitions; later calls share the same
    // set.
    static const std::set<juce::String> ids = []
    {
        std::set<juce::String> result;

        for (const auto& definition : parameterDefinitions())
            result.insert (definition.id);

        return result;
    }();

    return ids;
}

bool isXmlCharacter (juce::juce_wchar c)
{
    // Below 0x20 only tab, newline and carriage return pass; above it, the surrogate range and the
    // two noncharacters 0xfffe and 0xffff are refused.
    return c >= 0x20 ? ! (c == 0xfffe || c == 0xffff || (c >= 0xd800 && c <= 0xdfff)) : (c == '\t' || c == '\n' || c == '\r');
}

// The sound of a parameter document (see Sound::parameters).
std::unique_ptr<juce::XmlElement> parametersOf (const juce::XmlElement& document)
{
    // The root keeps its tag and every attribute except those named "base64:…"; its displayName is
    // passed through limitName.
    auto sound = std::make_unique<juce::XmlElement> (document.getTagName());

    for (int i = 0; i < document.getNumAttributes(); ++i)
    {
        const auto name = document.getAttributeName (i);
        const auto value = document.getAttributeValue (i);

        if (! name.startsWith ("base64:"))
            sound->setAttribute (name, name == nameAttribute.toString() ? limitName (value) : value);
    }

    const auto& ids = parameterIds();
    std::set<juce::String> named;
    std::vector<std::unique_ptr<juce::XmlElement>> parameters;

    for (const auto* child : document.getChildIterator())
    {
        // Never a parameter: a save writes its own of these beside the parameters.
        if (child->hasTagName (midiLearnTag.toString()) || child->hasTagName (uiStateTag.toString()))
            continue;

        const auto id = child->getStringAttribute (idAttribute);

        // Only the first child naming a known id counts. It is entered in named before its value
        // is checked, so a later duplicate is skipped even when the first one has no value.
        if (ids.count (id) == 0 || ! named.insert (id).second)
            continue;

        // No value: the parameter takes its default. A value of any length is read: the bound
        // on the whole sound (below) is what keeps a document small.
        if (! child->hasAttribute (valueAttribute))
            continue;

        // Only id and value are copied, so a child's other attributes never reach the sound.
        auto parameter = std::make_unique<juce::XmlElement> (child->getTagName());
        parameter->setAttribute (idAttribute, id);
        parameter->setAttribute (valueAttribute, child->getStringAttribute (valueAttribute));
        parameters.push_back (std::move (parameter));
    }

    // Built from the last child to the first: adding one at the end walks all the others.
    for (auto child = parameters.rbegin(); child != parameters.rend(); ++child)
        sound->prependChildElement (child->release());

    return sound;
}

// How many different names a save of the sound may write.
int namesOfASave (const juce::XmlElement& parameters)
{
    // These are the fixed names of a save, plus the root's tag and attributes and each child's
    // tag. A child's attributes are only id and value, which are already in namesASaveAdds.
    std::set<juce::String> names (std::begin (namesASaveAdds), std::end (namesASaveAdds));
    names.insert (parameters.getTagName());

    for (int i = 0; i < parameters.getNumAttributes(); ++i)
        names.insert (parameters.getAttributeName (i));

    for (const auto* child : parameters.getChildIterator())
        names.insert (child->getTagName());

    return (int) names.size();
}

// The learned controllers and the preset identity of a host state document.
void identityOf (const juce::XmlElement& document, Sound& sound)
{
    // Keyed by controller number, so a later map for the same controller replaces an earlier one,
    // and the list comes out in rising controller order.
    std::map<int, juce::String> controllers;

    if (const auto* midiLearn = document.getChildByName (midiLearnTag))
    {
        const auto& ids = parameterIds();

        for (const auto* map : midiLearn->getChildWithTagNameIterator (mapTag.toString()))
        {
            // A map with no controller attribute gets -1, which the range check below refuses.
            const int cc = map->hasAttribute (part::controllerAttribute)
                               ? (int) juce::var (map->getStringAttribute (part::controllerAttribute))
                               : -1;
            const auto id = map->getStringAttribute (part::parameterAttribute);

            if (juce::isPositiveAndBelow (cc, 128) && ids.count (id) != 0)
                controllers[cc] = id;
        }
    }

    sound.controllers.assign (controllers.begin(), controllers.end());

    const auto* uiState = document.getChildByName (uiStateTag);
    // Each identity attribute is read as text when the identity element has it; otherwise the
    // default given here is used.
    const auto attribute = [uiState] (const char* name, const juce::var& otherwise)
    {
        return uiState != nullptr && uiState->hasAttribute (name) ? juce::var (uiState->getStringAttribute (name)) : otherwise;
    };

    sound.presetName = limitName (attribute (part::presetNameAttribute, juce::String()).toString());
    sound.presetSource = limitSource (attribute (part::presetSourceAttribute, juce::String()).toString());
    sound.presetDirty = (bool) attribute (part::presetDirtyAttribute, false);
    sound.activeView = (int) attribute (part::activeViewAttribute, 0);

    // A stored position takes precedence. Without one, a source that is not a user preset gives
    // its position: "factory:Bass.xml" gives "Bass.xml", and any other source gives an empty
    // position.
    if (uiState != nullptr && uiState->hasAttribute (part::factoryPositionAttribute))
        sound.factoryPosition = limitName (uiState->getStringAttribute (part::factoryPositionAttribute));
    else if (! sound.presetSource.startsWith ("user:"))
        sound.factoryPosition = limitName (factoryPresetOf (sound.presetSource));
}
} // namespace

juce::String xmlCharactersOf (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // The first pass only looks, so text with nothing to remove is returned as it came,
        // without a copy.
        if (! isXmlCharacter (p.getAndAdvance()))
        {
            juce::MemoryOutputStream result;

            // Rebuilt from the start, keeping each character that XML can hold in its original
            // order.
            for (auto q = text.getCharPointer(); ! q.isEmpty();)
                if (const auto c = q.getAndAdvance(); isXmlCharacter (c))
                    result.appendUTF8Char (c);

            return result.toUTF8();
        }
    }

    return text;
}

juce::String factoryPresetOf (const juce::String& source)
{
    const juce::String prefix ("factory:");
    return source.startsWith (prefix) ? source.substring (prefix.length()) : juce::String();
}

juce::String limitName (const juce::String& name)
{
    return firstCharacters (xmlCharactersOf (name), maxNameLength);
}

juce::String limitSource (const juce::String& source)
{
    return firstCharacters (source, maxSourceLength);
}

bool isParameterDocument (const juce::XmlElement& xml)
{
    return xml.getTagName() == parametersTag;
}

// The most a save of this sound could write. displayName becomes the widest name, and every
// defined parameter gets a child whether or not the sound has it.
size_t largestSavedSoundBytes (const juce::XmlElement& parameters)
{
    // The widest name: every character written as the longest character reference, "&#1114111;".
    static const auto widestName = juce::String::repeatedString (juce::String::charToString (0x10ffff), maxNameLength);

    juce::XmlElement widest (parameters.getTagName());

    for (int i = 0; i < parameters.getNumAttributes(); ++i)
        if (parameters.getAttributeName (i) != nameAttribute.toString())
            widest.setAttribute (parameters.getAttributeName (i), parameters.getAttributeValue (i));

    widest.setAttribute (nameAttribute, widestName);

    std::map<juce::String, const juce::XmlElement*> byId;

    for (const auto* child : parameters.getChildIterator())
        byId.emplace (child->getStringAttribute (idAttribute), child);

    const auto& definitions = parameterDefinitions();

    // Walked backwards and prepended, so the children follow the order of the definitions.
    for (auto definition = definitions.rbegin(); definition != definitions.rend(); ++definition)
    {
        const auto found = byId.find (definition->id);
        const auto* child = found != byId.end() ? found->second : nullptr;

        // Padded: written as loaded, or as a number of at most longestWrittenNumber characters.
        auto* element = new juce::XmlElement (child != nullptr ? child->getTagName() : juce::String ("PARAM"));
        element->setAttribute (idAttribute, definition->id);
        // paddedRight only lengthens, so a value longer than longestWrittenNumber is counted at
        // its own length. A missing value counts as longestWrittenNumber zeros.
        element->setAttribute (valueAttribute, (child != nullptr ? child->getStringAttribute (valueAttribute) : juce::String())
                                                   .paddedRight ('0', longestWrittenNumber));
        widest.prependChildElement (element);
    }

    // Measured as written: a single line, without the XML header, in UTF-8 bytes.
    return widest.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).getNumBytesAsUTF8();
}

juce::Result acceptDocument (const juce::XmlElement& document, Sound& sound)
{
    if (! isParameterDocument (document))
        return juce::Result::fail ("its root is <" + nameForMessage (document.getTagName()) + ">, where a Quarvex sound has <" + parametersTag + ">");

    auto parameters = parametersOf (document);

    // Checked against the largest possible save, not the document's own size, so that a later save
    // cannot outgrow what a state may hold.
    if (largestSavedSoundBytes (*parameters) > (size_t) maxSoundBytes)
        return juce::Result::fail ("it holds more than a sound can keep (" + sizeText ((size_t) maxSoundBytes) + ")");

    if (namesOfASave (*parameters) > maxDistinctNames)
        return juce::Result::fail ("it uses more different names than a saved sound may have (" + juce::String (maxDistinctNames) + ")");

    // Built apart from sound and moved in only after every check, so a refusal leaves the caller's
    // Sound untouched.
    Sound taken;
    taken.parameters = std::move (parameters);
    identityOf (document, taken);
    sound = std::move (taken);
    return juce::Result::ok();
}

juce::Result acceptState (const void* data, size_t numBytes, Sound& sound, Framing framing)
{
    // Read from the first four bytes, little-endian. The next four bytes give the length of the
    // text that follows.
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"
    const bool wholeFile = framing == Framing::wholeFile;
    const auto* bytes = static_cast<const char*> (data);

    // Refusing anything of eight bytes or fewer also keeps numBytes - 8 and numBytes - 9 below
    // from wrapping around.
    if (bytes == nullptr || numBytes <= 8)
        return juce::Result::fail (wholeFile ? "it is not a Quarvex state file" : "it is too short to be a state");

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return juce::Result::fail (wholeFile ? "it is not a Quarvex state file" : "it is not a Quarvex state");

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    // A whole file is the 8-byte header, the text, and one closing zero byte. So 109 bytes need a
    // header length of 100 and a zero at the end.
    if (wholeFile && (length != numBytes - 9 || bytes[numBytes - 1] != 0))
        return juce::Result::fail ("it is damaged or cut short (its header gives " + juce::String ((juce::int64) length)
                                   + " bytes of text, the file holds " + juce::String ((juce::int64) numBytes - 9) + ")");

    // The length must be non-zero, fit inside the bytes after the header, and fit a 32-bit int.
    // Without whole-file framing, bytes after the length are ignored.
    if (length == 0 || length > numBytes - 8 || length > (size_t) std::numeric_limits<juce::int32>::max())
        return juce::Result::fail ("its length does not match its data");

    if (length > (size_t) maxStateBytes)
        return juce::Result::fail ("it is larger than a state can be (" + sizeText ((size_t) maxStateBytes) + ")");

    // The text ends at its terminating zero byte, when that lies within the length.
    const auto* text = bytes + 8;
    // Searched only within the length: a length of 100 with a zero at offset 60 parses 60
    // characters.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
    const auto textLength = zero != nullptr ? (size_t) (zero - text) : length;

    juce::String problem;
    // On failure, problem holds the reason, and that reason is what the caller receives.
    const auto document = parseDocument (text, textLength, &problem);

    if (document == nullptr)
        return juce::Result::fail (problem);

    return acceptDocument (*document, sound);
}

juce::Result readStoredState (const juce::String& text, juce::MemoryBlock& bytes)
{
    static const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    constexpr size_t maxBytes = maxStateFileBytes;

    // The text is "<size>.<characters>". size is the decimal byte count, and each character stands
    // for six bits.
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    const auto* dot = static_cast<const char*> (std::memchr (utf8, '.', numBytes));

    // Refused when there is no dot, or when no digits come before it.
    if (dot == nullptr || dot == utf8)
        return juce::Result::fail ("it is not a stored state");

    // The size: decimal digits only, read without overflowing.
    size_t size = 0;

    for (const auto* p = utf8; p < dot; ++p)
    {
        if (*p < '0' || *p > '9')
            return juce::Result::fail ("it is not a stored state");

        size = size * 10 + (size_t) (*p - '0');

        // Checked after every digit, so size never goes past maxBytes times ten plus nine and
        // cannot overflow.
        if (size > maxBytes)
            return juce::Result::fail ("it is larger than a state can be (" + sizeText ((size_t) maxStateBytes) + ")");
    }

    if (size == 0)
        return juce::Result::fail ("it is empty");

    const auto* characters = dot + 1;
    const auto numCharacters = (size_t) (utf8 + numBytes - characters);

    // One character for every six bits, rounded up. A size of 3 needs (24 + 5) / 6 = 4 characters;
    // a size of 4 needs (32 + 5) / 6 = 6.
    if (numCharacters != (size * 8 + 5) / 6)
        return juce::Result::fail ("its size does not match its data");

    // Zeroed, so bits that no character sets read as zero.
    juce::MemoryBlock decoded (size, true);

    for (size_t i = 0; i < numCharacters; ++i)
    {
        const auto* found = std::strchr (alphabet, characters[i]);

        // strchr would find the alphabet's own terminating zero, so a zero character is refused
        // separately.
        if (characters[i] == 0 || found == nullptr)
            return juce::Result::fail ("it is not a stored state");

        // Character i supplies bits i * 6 onwards; its value is its position in alphabet.
        decoded.setBitRange (i * 6, 6, (int) (found - alphabet));
    }

    // Decoded only to check that the state would be taken. The Sound itself is thrown away.
    Sound sound;

    if (const auto accepted = acceptState (decoded.getData(), decoded.getSize(), sound); accepted.failed())
        return accepted;

    // bytes is written only after acceptState takes the decoded state, so a refusal leaves it
    // unchanged.
    bytes = std::move (decoded);
    return juce::Result::ok();
}
} // namespace quarvex::state
