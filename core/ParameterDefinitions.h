#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The 82 parameters as plain data: ids, display names, kinds, ranges and defaults in
// host order. The processor turns them into JUCE parameters; tests and the benchmark
// use them to drive the engine without a plug-in.
enum class ParameterKind { floating, choice, boolean };

struct ParameterDefinition
{
    juce::String id;
    juce::String name;
    ParameterKind kind = ParameterKind::floating;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;                      // value, item index, or 0/1
    const juce::StringArray* choices = nullptr;     // choice parameters only
};

constexpr int numParameters = 82;

// A range from a to b whose geometric mean sits at the middle (skew 0.4 when a or b is not positive).
juce::NormalisableRange<float> logRange (float start, float end);
// logRange (0.001, 4): attack, decay and release times.
juce::NormalisableRange<float> envelopeTimeRange();

// Appends idPrefix + Attack, Decay, Sustain, Release.
void addEnvelopeParameters (std::vector<ParameterDefinition>& list, const juce::String& idPrefix,
                            const juce::String& namePrefix, float attack, float decay, float sustain, float release);

// All parameters in host order (index 0 osc1Wave .. 81 matrix4Curve).
const std::vector<ParameterDefinition>& parameterDefinitions();
