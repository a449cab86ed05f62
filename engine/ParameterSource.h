#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// The engine reads its parameters through this small interface instead of
// juce::AudioProcessorValueTreeState, so the engine library needs no UI modules.
// The plug-in passes an adapter around its parameter tree; tests pass a plain table.
class ParameterSource
{
public:
    virtual ~ParameterSource() = default;

    // The parameter's raw (denormalised) value, or nullptr when there is no such id.
    virtual std::atomic<float>* getRawParameterValue (const juce::String& id) const = 0;

    // The parameter's range, or nullptr when there is no such id.
    virtual const juce::NormalisableRange<float>* getParameterRange (const juce::String& id) const = 0;
};

// Reads a bound raw value; a missing parameter or a value that is not finite reads as the fallback.
inline float readParameter (const std::atomic<float>* value, float fallback = 0.0f) noexcept
{
    if (value == nullptr)
        return fallback;

    const auto v = value->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : fallback;
}
