#pragma once

#include "core/ParameterDefinitions.h"
#include "engine/ParameterSource.h"

#include <map>
#include <memory>

// A parameter source for engine tests and the benchmark: every parameter of the
// layout at its default value, settable by id without a plug-in.
class ParameterTable final : public ParameterSource
{
public:
    ParameterTable();

    std::atomic<float>* getRawParameterValue (const juce::String& id) const override;
    const juce::NormalisableRange<float>* getParameterRange (const juce::String& id) const override;

    // Sets the raw value (no clamping, so tests can also feed out-of-range values).
    void set (const juce::String& id, float value);
    // Sets from a normalised 0..1 position, as a host would.
    void setNormalised (const juce::String& id, float normalised);
    float get (const juce::String& id) const;

    // Removes a parameter, so the engine binds a null pointer for it.
    void remove (const juce::String& id);

private:
    struct Entry
    {
        std::unique_ptr<std::atomic<float>> value;
        juce::NormalisableRange<float> range;
    };

    std::map<juce::String, Entry> entries;
};
