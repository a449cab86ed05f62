#pragma once

#include "engine/ParameterSource.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

// What the engine reads: every parameter's raw value, copied from the parameter tree before
// each block, with the values of learned MIDI controllers laid over it from the moment they
// arrive on the audio thread until the tree has caught up with them (the processor's timer
// hands them to the tree and the host a little later, or never, when the message thread does
// not run during an offline render). A learned value gives way as soon as the tree's value
// changes, whoever changed it.
class EngineParameterValues final : public ParameterSource
{
public:
    // Takes the parameters of the tree's processor, in the processor's order.
    explicit EngineParameterValues (juce::AudioProcessorValueTreeState& tree);

    std::atomic<float>* getRawParameterValue (const juce::String& id) const override;
    const juce::NormalisableRange<float>* getParameterRange (const juce::String& id) const override;

    // The value the engine reads for the parameter at this position, or nullptr.
    std::atomic<float>* valueAt (int index) const noexcept;

    // Audio thread (or while no block renders): takes the tree's values, keeping the learned
    // values the tree has not caught up with.
    void update() noexcept;

    // Audio thread: the engine hears this raw value from its next render call on.
    void setLearnedValue (int index, float raw) noexcept;

    // Any thread: the next update drops every learned value (a load replaced the sound).
    void forgetLearnedValues() noexcept;

private:
    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* treeValue = nullptr;
        std::atomic<float> value { 0.0f };

        // Audio thread only.
        bool learned = false;
        float treeValueWhenLearned = 0.0f;
    };

    int indexOf (const juce::String& id) const noexcept;

    std::unique_ptr<Entry[]> entries;
    int count = 0;
    std::atomic<bool> forgetRequested { false };

    JUCE_DECLARE_NON_COPYABLE (EngineParameterValues)
};
