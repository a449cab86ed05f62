/*
 * Adapts the processor's juce::AudioProcessorValueTreeState to the engine's ParameterSource,
 * passing each lookup by parameter id straight to the tree, which is held by reference and so must
 * outlive this object.
 */
#pragma once

#include "engine/ParameterSource.h"
#include <juce_audio_processors/juce_audio_processors.h>

// Lets the engine read the processor's parameter tree.
class TreeParameterSource final : public ParameterSource
{
public:
    explicit TreeParameterSource (juce::AudioProcessorValueTreeState& treeToRead) : tree (treeToRead) {}

    std::atomic<float>* getRawParameterValue (const juce::String& id) const override
    {
        return tree.getRawParameterValue (id);
    }

    const juce::NormalisableRange<float>* getParameterRange (const juce::String& id) const override
    {
        // An id the tree does not hold gives nullptr rather than a range.
        if (auto* parameter = tree.getParameter (id))
            return &parameter->getNormalisableRange();
        return nullptr;
    }

private:
    juce::AudioProcessorValueTreeState& tree;
};
