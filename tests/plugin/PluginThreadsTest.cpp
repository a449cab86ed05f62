// The built VST3 module in JUCE's own VST3 host, driven from several threads at once.
#include "support/HostState.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using testhoststate::HostState;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& ours)
{
    const auto* bytes = static_cast<const char*> (ours.getData());
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4)));
}

// `source`'s host state with our document holding the given name and `controller` learned
// for the drive.
juce::MemoryBlock hostState (const HostState& source, const juce::String& name, int controller)
{
    auto document = documentOf (source.ours);
    for (const auto* tag : { "MIDILEARN", "UISTATE" })
        while (auto* child = document->getChildByName (tag))
            document->removeChildElement (child, true);

    auto* map = document->createNewChildElement ("MIDILEARN")->createNewChildElement ("MAP");
    map->setAttribute ("cc", controller);
    map->setAttribute ("param", "drive");
    auto* ui = document->createNewChildElement ("UISTATE");
    ui->setAttribute ("presetName", name);
    ui->setAttribute ("presetDirty", "0");
    ui->setAttribute ("activeView", "0");

    juce::MemoryBlock ours;
    juce::AudioProcessor::copyXmlToBinary (*document, ours);
    return testhoststate::rewrapHostState (source, ours);
}

void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace

// The host's audio thread plays notes and learned controllers (the plug-in hands their values
// to the host from its own message thread), another thread automates parameters, and the
// host's message thread loads and saves states while the plug-in's editor is open, then closes
// the editor and the instance. Built with ThreadSanitizer (make tsan) this shows any race
// between the host's threads and the module's; in every build, the instance ends with the last
// state loaded.
TEST (PluginThreads, AutomationStateLoadsAndAnOpenEditorRunTogether)
{
    const testfiles::ScopedTemporaryHome home;   // the editor keeps its settings under HOME
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (QUARVEX_VST3_PATH).getFullPathName());
    ASSERT_EQ (types.size(), 1);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (sampleRate, blockSize);

    HostState source;
    ASSERT_TRUE (testhoststate::unwrapHostState (*instance, source));
    const juce::MemoryBlock states[] = { hostState (source, "Host sound A", 20), hostState (source, "Host sound B", 21) };

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop.load(); ++block)
        {
            midi.clear();
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 12, (juce::uint8) 100), 0);
            if (block % 8 == 4)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            for (const int controller : { 20, 21 })
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, block % 128), 100);
            buffer.clear();
            instance->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread automation ([&]
    {
        const auto& parameters = instance->getParameters();

        for (int step = 0; ! stop.load(); ++step)
        {
            parameters[(step * 7) % 82]->setValue ((float) (step % 100) / 99.0f);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    constexpr int loads = 40;
    for (int i = 0; i < loads; ++i)
    {
        const auto& state = states[i % 2];
        instance->setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }

    stop = true;
    audio.join();
    automation.join();

    instance->setStateInformation (states[1].getData(), (int) states[1].getSize());
    dispatchPendingMessages();
    HostState saved;
    ASSERT_TRUE (testhoststate::unwrapHostState (*instance, saved));
    const auto document = documentOf (saved.ours);
    ASSERT_NE (document, nullptr);
    const auto* ui = document->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "Host sound B");
    const auto* midiLearn = document->getChildByName ("MIDILEARN");
    ASSERT_NE (midiLearn, nullptr);
    ASSERT_EQ (midiLearn->getNumChildElements(), 1);
    EXPECT_EQ (midiLearn->getChildElement (0)->getStringAttribute ("cc"), "21");

    // The host closes the editor and the instance while learned values are still on their way
    // to it from the plug-in's message thread.
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto playLearnedController = [&] (int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, block * 5), 0);
            instance->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    };
    playLearnedController (20);
    editor.reset();
    playLearnedController (8);
    instance->releaseResources();
    instance.reset();
    dispatchPendingMessages();
}
