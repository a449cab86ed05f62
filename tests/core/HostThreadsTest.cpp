#include "core/QuarvexAudioProcessor.h"
#include "ui/editor/Editor.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
void set (QuarvexAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float valueOf (QuarvexAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// A host's state of a sound with a name, a cutoff of its own and a learned controller.
juce::MemoryBlock hostState (const juce::String& name, float cutoff, int controller)
{
    QuarvexAudioProcessor source;
    source.prepareToPlay (48000.0, 256);
    set (source, "filterCutoff", cutoff);
    source.armMidiLearn ("drive");
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
    source.processBlock (buffer, midi);
    source.setPresetInfo (name, "user:/presets/" + name + ".xml");

    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

// Runs the message thread (the editor's ticks, the learned values' hand-off, the parameter
// tree's timer) until `done` holds or a minute has passed.
template <typename Predicate>
bool runMessageThreadUntil (Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
    while (! done() && std::chrono::steady_clock::now() < deadline)
    {
        uitest::runPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return done();
}
} // namespace

// A host drives the processor from threads of its own while the editor is open on the message
// thread: its audio thread plays notes and a learned controller (whose values reach the tree
// through the hand-off on the message thread), another thread automates parameters, and a
// third loads and saves states, while the message thread runs the editor with its display
// clock and the parameter tree's timer. Built with ThreadSanitizer (make tsan) this shows any
// race between them; in every build, it all comes to the last state loaded, the editor showing
// it and the tree holding no undo history of the sounds before.
TEST (HostThreads, AutomationStateLoadsAndAnOpenEditorRunTogether)
{
    testfiles::ScopedTemporaryHome home;
    const juce::MemoryBlock states[] = { hostState ("Host sound A", 300.0f, 20), hostState ("Host sound B", 3000.0f, 21) };

    QuarvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto editor = std::make_unique<quarvex::ui::Editor> (processor);
    editor->dialogs.showError = [] (const juce::String&, const juce::String&) {};   // never a real window here
    uitest::runDisplayTick();

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        for (int block = 0; ! stop.load(); ++block)
        {
            midi.clear();
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 12, (juce::uint8) 100), 0);
            if (block % 8 == 4)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 100);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), 200);
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // Host automation: the value, then the parameter's listeners, as a plug-in wrapper sets it.
    std::thread automation ([&]
    {
        const char* const ids[] = { "filterReso", "osc1DcwDepth", "lfo1Depth", "glideTime", "mod1Amount" };

        for (int step = 0; ! stop.load(); ++step)
        {
            auto* parameter = processor.parameters.getParameter (ids[step % (int) std::size (ids)]);
            const float value = (float) (step % 100) / 99.0f;
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    constexpr int loads = 200;
    std::atomic<int> loaded { 0 };

    std::thread host ([&]
    {
        // A save, then a load, and a pause in which the message thread goes on.
        for (int i = 0; i < loads; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto& state = states[i % 2];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            ++loaded;
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    });

    EXPECT_TRUE (runMessageThreadUntil ([&] { return loaded.load() == loads; }));
    stop = true;
    audio.join();
    automation.join();
    host.join();

    // The last load, from the host's thread once more, with nothing else running.
    std::thread lastLoad ([&] { processor.setStateInformation (states[1].getData(), (int) states[1].getSize()); });
    lastLoad.join();
    uitest::runDisplayTick();
    editor->tick();
    uitest::runPendingMessages();

    EXPECT_EQ (processor.getPresetName(), "Host sound B");
    EXPECT_EQ (editor->getHeader().presetStrip.getPresetName(), "Host sound B");
    EXPECT_NEAR (valueOf (processor, "filterCutoff"), 3000.0f, 0.5f);
    EXPECT_EQ (processor.getControllerMapping (21), processor.indexOfParameter ("drive"));
    EXPECT_EQ (processor.getControllerMapping (20), -1);
    EXPECT_FALSE (processor.undoManager.canUndo());

    editor.reset();
}
