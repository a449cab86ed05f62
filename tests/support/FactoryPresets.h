#pragma once

// Factory presets for user-interface tests and the gallery: a preset's parameters applied to
// a processor as the browser applies them.

#include "core/BinaryData.h"
#include "core/QuarvexAudioProcessor.h"

#include <juce_core/juce_core.h>

namespace uitest
{
// Applies the embedded factory preset with this manifest file name ("murk_line.xml"); false
// when there is no such preset or the processor refuses it.
inline bool applyFactoryPreset (QuarvexAudioProcessor& processor, const juce::String& xmlFileName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (xmlFileName.replace (".", "_").toRawUTF8(), size);

    if (data == nullptr)
        return false;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    return xml != nullptr && processor.applyStateXml (*xml);
}
} // namespace uitest
