#pragma once

#include <juce_core/juce_core.h>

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
} // namespace teststate
