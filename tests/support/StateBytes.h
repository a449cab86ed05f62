#pragma once

#include "core/StateDocument.h"

#include <juce_core/juce_core.h>
#include <memory>

namespace teststate
{
// Host state bytes around XML text, as the processor writes them: "VC2!", the text's length in
// bytes (little-endian), the text, a zero byte.
inline juce::MemoryBlock hostStateBytes (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

// The whole document in host state bytes, as written (nullptr when it is not framed or not read).
inline std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const char*> (state.getData());

    if (state.getSize() < 9 || juce::ByteOrder::littleEndianInt (bytes + 4) > state.getSize() - 9)
        return nullptr;

    return quarvex::state::parseDocument (bytes + 8, juce::ByteOrder::littleEndianInt (bytes + 4));
}
} // namespace teststate
