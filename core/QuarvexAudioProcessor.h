#pragma once

#include "core/TreeParameterSource.h"
#include "engine/SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <vector>

class QuarvexAudioProcessor : public juce::AudioProcessor,
                              private juce::Timer
{
public:
    QuarvexAudioProcessor();
    ~QuarvexAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "Quarvex"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

private:
    TreeParameterSource parameterSource { parameters };

public:
    SynthEngine engine { parameterSource };

    std::atomic<float> cpuLoadPercent { 0.0f };

    const std::vector<juce::RangedAudioParameter*>& getParameterList() const noexcept { return parameterList; }

private:
    struct HeldNote
    {
        int note = 0;
        float velocity = 0.0f;
    };

    void timerCallback() override;

    void handleMidiMessage (const juce::MidiMessage& message) noexcept;
    void removeHeldNote (int note) noexcept;
    void clearHeldNotes() noexcept;
    void noteOnInternal (int note, float velocity) noexcept;
    void noteOffInternal (int note) noexcept;
    bool isLegato() const noexcept;

    HeldNote heldNotes[128] {};
    int heldNoteCount = 0;

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawParameterValues;
    std::atomic<float>* rawLfoSyncBpm = nullptr;
    std::atomic<float>* rawLegato = nullptr;

    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarvexAudioProcessor)
};
