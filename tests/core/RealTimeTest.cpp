#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

// Counts the heap allocations made on this thread while a watch is open, by replacing the
// global allocation functions of this test program.
namespace
{
thread_local bool watching = false;
thread_local int allocations = 0;

void* allocate (std::size_t size)
{
    if (watching)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct AllocationWatch
{
    AllocationWatch() { allocations = 0; watching = true; }
    ~AllocationWatch() { watching = false; }
    int count() const { return allocations; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (RealTime, ProcessBlockNeverAllocates)
{
    {
        // The counter itself sees allocations.
        AllocationWatch watch;
        delete new int (1);
        ASSERT_EQ (watch.count(), 1);
    }

    QuarvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // A busy patch: every stage, fades and the matrix in use.
    const std::pair<const char*, float> settings[] = {
        { "osc2Level", -3.0f }, { "osc2Wave", 8.0f }, { "syncOsc2", 1.0f }, { "oscDrift", 0.5f },
        { "subLevel", -6.0f }, { "subMode", 1.0f }, { "noiseLevel", -20.0f }, { "noiseRouting", 0.5f },
        { "drive", 12.0f }, { "driveMode", 1.0f }, { "filterModel", 3.0f }, { "filterReso", 0.7f },
        { "lfo1Depth", 1.0f }, { "mod2Source", 5.0f }, { "mod2Dest", 1.0f }, { "mod2Amount", 0.5f },
    };
    for (const auto& [id, value] : settings)
        if (auto* p = processor.parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    int counted = 0;
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        if (block % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 24, (juce::uint8) 100), block % 512);
        if (block % 20 == 10)
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block - 10) % 24), 3);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), 17);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 40);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, block % 128), 90);

        // Switch drive position, filter model and sub routing now and then.
        if (block % 7 == 0)
            for (const auto* id : { "drivePosition", "subRouting" })
                if (auto* p = processor.parameters.getParameter (id))
                    p->setValueNotifyingHost (p->getValue() < 0.5f ? 1.0f : 0.0f);

        AllocationWatch watch;
        processor.processBlock (buffer, midi);
        counted += watch.count();
    }

    EXPECT_EQ (counted, 0);
}
