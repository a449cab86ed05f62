#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The host state a VST3 host keeps of the plug-in, taken apart and put together again, so that
// a test can hand the plug-in bytes of its own as a host would.
namespace testhoststate
{
// JUCE's VST3 host keeps an instance's state as copyXmlToBinary of a "VST3PluginState"
// element whose "IComponent" and "IEditController" children hold the two VST3 states in
// MemoryBlock::toBase64Encoding form. The component state starts with the processor's own
// bytes ("VC2!", a little-endian 32-bit length n, n bytes of XML text, a zero byte), which
// the plug-in wrapper follows with a block of its own.
struct HostState
{
    std::unique_ptr<juce::XmlElement> wrapper;   // "VST3PluginState"
    juce::MemoryBlock ours;                      // the processor's bytes
    juce::MemoryBlock appended;                  // what the plug-in wrapper put after them
};

inline ::testing::AssertionResult unwrapHostState (const juce::MemoryBlock& data, HostState& out)
{
    out.wrapper = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    if (out.wrapper == nullptr)
        return ::testing::AssertionFailure() << "the host state is not an XML block (" << data.getSize() << " bytes)";

    auto* componentElement = out.wrapper->getChildByName ("IComponent");
    if (componentElement == nullptr)
        return ::testing::AssertionFailure() << "no IComponent in " << out.wrapper->toString().toStdString();

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (componentElement->getAllSubText()))
        return ::testing::AssertionFailure() << "the IComponent text does not decode";

    const auto* bytes = static_cast<const char*> (component.getData());
    const auto size = component.getSize();
    if (size < 9 || std::memcmp (bytes, "VC2!", 4) != 0)
        return ::testing::AssertionFailure() << "the component state does not start with our block ("
                                             << size << " bytes)";

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || 9 + length > size || bytes[8 + length] != 0)
        return ::testing::AssertionFailure() << "our block has a bad length " << length << " in " << size << " bytes";

    out.ours.replaceAll (bytes, 9 + length);
    out.appended.replaceAll (bytes + 9 + length, size - 9 - length);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult unwrapHostState (juce::AudioPluginInstance& plugin, HostState& out)
{
    juce::MemoryBlock data;
    plugin.getStateInformation (data);
    return unwrapHostState (data, out);
}

// The host state of `source` with our bytes replaced and everything else (the wrapper's
// appended block, the controller state) kept as it was.
inline juce::MemoryBlock rewrapHostState (const HostState& source, const juce::MemoryBlock& ours)
{
    juce::MemoryBlock component (ours);
    component.append (source.appended.getData(), source.appended.getSize());

    juce::XmlElement wrapper (*source.wrapper);
    auto* componentElement = wrapper.getChildByName ("IComponent");
    componentElement->deleteAllTextElements();
    componentElement->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (wrapper, data);
    return data;
}
} // namespace testhoststate
