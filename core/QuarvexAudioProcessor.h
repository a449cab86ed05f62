#pragma once

#include "core/EngineParameterValues.h"
#include "core/MessageTick.h"
#include "engine/SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QuarvexAudioProcessor;

// The editor; made by the user interface (ui/editor), which the processor does not include.
juce::AudioProcessorEditor* createQuarvexEditor (QuarvexAudioProcessor& processor);

// Whether the processor is a Quarvex processor that took the last state it was given; the
// patched VST3 wrapper asks this before it applies the bypass block that follows a state.
bool quarvexTookLastState (juce::AudioProcessor& processor);

class QuarvexAudioProcessor : public juce::AudioProcessor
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

    // Host state: the parameter tree with the MIDI-learn map and the preset identity.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Host state and preset documents are taken only as quarvex::state::acceptState and
    // acceptDocument take them; anything they refuse changes nothing. getStateInformation writes
    // only a state that acceptState takes back (else nothing, with a log line).
    // Preset documents: the parameter tree alone. applyStateXml refuses (and changes
    // nothing for) a document that acceptDocument refuses.
    //
    // A host state that is refused is kept as it came: getStateInformation hands it back, so
    // that saving the host's session loses nothing, until the sound is changed here (a
    // parameter, a load, a learned controller, the preset's name). The refusal waits for the
    // editor to tell it (takeRefusedStateMessage), now or when one next opens.
    bool tookLastState() const noexcept { return lastStateTaken.load(); }
    juce::String takeRefusedStateMessage();

    std::unique_ptr<juce::XmlElement> getStateXml();
    bool applyStateXml (const juce::XmlElement& xml);
    void sanitiseStateValues (juce::ValueTree& tree) const;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // MIDI learn: the next controller (other than 120 and 123) on any channel binds to the
    // armed parameter; arming an unknown id disarms.
    int indexOfParameter (const juce::String& parameterId) const;
    void armMidiLearn (const juce::String& parameterId);
    void cancelMidiLearn();
    bool isMidiLearnArmedFor (const juce::String& parameterId) const;
    int getControllerMapping (int controller) const;

    // Preset identity. The name is kept as quarvex::state::limitName makes it (without the
    // characters XML cannot hold, cut to its first maxNameLength characters), the source as
    // limitSource makes it, wherever they come from (a stored state, a preset file, the rename
    // field). A source other than a user preset's also sets the factory position (below).
    void setPresetInfo (const juce::String& name, const juce::String& source);
    void setPresetName (const juce::String& name);
    juce::String getPresetName() const;
    juce::String getPresetSource() const;
    // Goes up after every change of the preset name or source, whichever thread made it (a
    // host may restore a state from any thread): an open editor compares it on its tick. Read
    // it before the name and source, so that a change made meanwhile is seen next time.
    juce::uint32 getPresetIdentityGeneration() const noexcept { return presetIdentityGeneration.load (std::memory_order_acquire); }

    // The factory preset that the preset arrows go on from (its XML file name; empty for the
    // ends of the list): the editor's position, kept here and in the host state so that a new
    // editor, and the sound restored at the next start, go on from where the last one was.
    void setFactoryPosition (const juce::String& xmlFileName);
    juce::String getFactoryPosition() const;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

private:
    EngineParameterValues engineValues { parameters };

public:
    SynthEngine engine { engineValues };

    std::atomic<float> cpuLoadPercent { 0.0f };
    // Whether the last processed block took its tempo (engine.bpm) from the host's play head
    // rather than from "lfoSyncBpm". Written by the audio thread; read by the editor's read-out.
    std::atomic<bool> tempoFromHost { false };
    std::atomic<bool> presetDirty { false };
    std::atomic<int> learnArmedParam { -1 };

    const std::vector<juce::RangedAudioParameter*>& getParameterList() const noexcept { return parameterList; }

private:
    struct HeldNote
    {
        int note = 0;
        float velocity = 0.0f;
    };

    // Marks the preset dirty when a parameter changes outside a load.
    class DirtyTracker final : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit DirtyTracker (QuarvexAudioProcessor& ownerToNotify) : owner (ownerToNotify) {}
        void parameterChanged (const juce::String&, float) override;

    private:
        QuarvexAudioProcessor& owner;
    };

    // Brings the parameter tree and the host in line with the learned controller values the
    // audio thread queued; runs on the message thread's shared tick.
    void handOffLearnedValues();

    struct HandOffTick final : quarvex::MessageTick::Client
    {
        explicit HandOffTick (QuarvexAudioProcessor& processorToServe) : owner (processorToServe) {}
        void timerCallback() override { owner.handOffLearnedValues(); }
        QuarvexAudioProcessor& owner;
    };

    void handleMidiMessage (const juce::MidiMessage& message) noexcept;
    void handleLearnableController (int controller, int value) noexcept;
    void setParameterNormalised (int index, float value) noexcept;
    void clearPendingValues() noexcept;
    void replaceParameterState (const juce::ValueTree& newState);
    void forgetRefusedState();
    void removeHeldNote (int note) noexcept;
    void clearHeldNotes() noexcept;
    void noteOnInternal (int note, float velocity) noexcept;
    void noteOffInternal (int note) noexcept;
    bool isLegato() const noexcept;

    HeldNote heldNotes[128] {};
    int heldNoteCount = 0;

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::atomic<float>* rawLfoSyncBpm = nullptr;
    std::atomic<float>* rawLegato = nullptr;

    // MIDI learn and the hand-off of learned values from the audio thread to the message thread.
    std::array<std::atomic<int>, 128> ccToParam;
    std::unique_ptr<std::atomic<float>[]> pendingValues;
    std::unique_ptr<std::atomic<bool>[]> pendingFlags;

    juce::CriticalSection presetLock;
    juce::String presetName, presetSource, factoryPosition;
    std::atomic<juce::uint32> presetIdentityGeneration { 0 };
    int activeView = 0;
    std::atomic<bool> loadingState { false };
    std::atomic<bool> resetRequested { false };

    // The last host state refused, as it came, and what the editor is to say of it.
    juce::CriticalSection refusedStateLock;
    juce::MemoryBlock refusedState;
    juce::String refusedStateMessage;
    std::atomic<bool> lastStateTaken { true };
    std::atomic<bool> soundChangedSinceRefusal { false };   // set from any thread, the audio thread too

    DirtyTracker dirtyTracker { *this };

    // Made last in the constructor and gone first in the destructor, so a tick never sees a
    // half-built processor. (Like every client of the clock, it is made and destroyed on the
    // message thread or holding that thread's lock: the standalone program makes the processor
    // on the message thread; the VST3 wrapper, as patched, holds the lock while it makes the
    // processor and while it destroys it.)
    std::unique_ptr<HandOffTick> handOffTick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarvexAudioProcessor)
};
