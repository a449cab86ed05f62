#include "core/QuarvexAudioProcessor.h"
#include "ui/editor/Editor.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <vector>
#include <cstdlib>
#include <new>
#include <thread>

// Counts the heap allocations made on this thread while a watch is open: every way to the
// heap (operator new in all its forms, malloc, calloc, realloc, aligned allocation), since a
// HeapBlock or an AudioBuffer resize on the audio thread is as bad as a new.
namespace
{
thread_local bool watching = false;
thread_local int allocations = 0;

struct AllocationWatch
{
    AllocationWatch() { allocations = 0; watching = true; }
    ~AllocationWatch() { watching = false; }
    int count() const { return allocations; }
};
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's allocator serves every allocation of the process and calls this hook for
// each (declared here: the runtime exports it, but not every compiler ships its header). Its
// own malloc must stay in place: replacing it under a sanitizer crashes the program.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                         void (*freeHook) (const volatile void*));

namespace
{
void countAllocation (const volatile void*, std::size_t)
{
    if (watching)
        ++allocations;
}

void ignoreRelease (const volatile void*) {}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreRelease);
} // namespace
#else
// Without the sanitizer, the C library's allocation functions are replaced here; operator new
// and the aligned forms end up in them.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    if (watching)
        ++allocations;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    if (watching)
        ++allocations;
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    if (watching)
        ++allocations;
    return __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    if (watching)
        ++allocations;
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (watching)
        ++allocations;
    *result = __libc_memalign (alignment, size);
    return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
}

void* memalign (std::size_t alignment, std::size_t size)
{
    if (watching)
        ++allocations;
    return __libc_memalign (alignment, size);
}
}

namespace
{
const int hooksInstalled = 1;
} // namespace
#endif

TEST (RealTime, ProcessBlockNeverAllocates)
{
    ASSERT_EQ (hooksInstalled, 1);

    {
        // The counter sees every kind of allocation. The pointers escape into a volatile, so
        // the compiler cannot pair an allocation with its release and leave both out.
        static void* volatile escaped = nullptr;
        struct alignas (64) Aligned { float x[16]; };

        const std::pair<const char*, std::function<void()>> kinds[] = {
            { "new", [] { auto* p = new int (1); escaped = p; delete p; } },
            { "aligned new", [] { auto* p = new Aligned(); escaped = p; delete p; } },
            { "malloc", [] { escaped = std::malloc (16); std::free (escaped); } },
            { "calloc", [] { escaped = std::calloc (4, 4); std::free (escaped); } },
            { "realloc", [] { escaped = std::realloc (nullptr, 32); std::free (escaped); } },
            { "HeapBlock", [] { juce::HeapBlock<float> block (100); escaped = block.get(); } },
            { "AudioBuffer::setSize", [] { juce::AudioBuffer<float> buffer; buffer.setSize (2, 64); escaped = buffer.getWritePointer (0); } },
            { "vector resize", [] { std::vector<float> v; v.resize (64); escaped = v.data(); } },
        };

        for (const auto& [name, allocate] : kinds)
        {
            AllocationWatch watch;
            allocate();
            EXPECT_GE (watch.count(), 1) << name;
        }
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
    midi.ensureSize (8192);

    // A SysEx as a MIDI device sends it (12 bytes) and a host's long data event (4 KiB): longer
    // than a juce::MidiMessage holds without the heap.
    const auto sysExOf = [] (int payloadBytes)
    {
        juce::HeapBlock<juce::uint8> payload ((size_t) payloadBytes);
        for (int i = 0; i < payloadBytes; ++i)
            payload[i] = (juce::uint8) (i % 128);
        return juce::MidiMessage::createSysExMessage (payload.get(), payloadBytes);
    };
    const auto deviceSysEx = sysExOf (10), hostDataEvent = sysExOf (4094);
    ASSERT_EQ (deviceSysEx.getRawDataSize(), 12);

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
        midi.addEvent (deviceSysEx, 120);
        midi.addEvent (hostDataEvent, 300);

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

namespace
{
std::vector<quarvex::ui::widgets::RoutingRow*> matrixRows (quarvex::ui::Editor& editor)
{
    std::vector<quarvex::ui::widgets::RoutingRow*> rows;
    for (auto* child : editor.getMatrixSlideOut().getChildren())
        if (auto* row = dynamic_cast<quarvex::ui::widgets::RoutingRow*> (child))
            rows.push_back (row);
    return rows;
}

juce::String litCell (const quarvex::ui::widgets::SegToggle* toggle)
{
    for (int i = 0; toggle != nullptr && i < toggle->getNumCells(); ++i)
        if (toggle->getCell (i).getToggleState())
            return juce::String (i);
    return "none";
}

juce::String litWave (quarvex::ui::widgets::WaveRow& row)
{
    for (int i = 0; i < quarvex::ui::widgets::WaveRow::numCells; ++i)
        if (row.getCell (i).getToggleState())
            return juce::String (i);
    return "none";
}
} // namespace

// Host automation with the editor open: the host sets parameters on its audio thread (as a
// plug-in wrapper does: the value, then the parameter's listeners). Every control, display and
// read-out that follows a parameter only takes note there, so that thread never allocates;
// the controls show the new values after the display clock's next tick.
TEST (RealTime, HostAutomationWithTheEditorOpenNeverAllocates)
{
    using quarvex::ui::Editor;

    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = std::make_unique<Editor> (processor);
    editor->dialogs.showError = [] (const juce::String&, const juce::String&) {};   // never a real window here
    editor->getMatrixSlideOut().setVisible (true);
    uitest::runDisplayTick();

    auto& header = editor->getHeader();
    auto& canvas = editor->getCanvas();
    const auto rows = matrixRows (*editor);
    ASSERT_EQ (rows.size(), 4u);

    struct Row { const char* id; float plainValue; std::function<juce::String()> shown; juce::String expected; };
    const Row table[] {
        { "filterCutoff", 440.0f, [&] { return juce::String (juce::roundToInt (canvas.filterPanel.getCutoffKnob().getValue())); }, "440" },
        { "drive", 12.0f, [&] { return juce::String (canvas.driveCard.getKnob().getValue(), 1); }, "12.0" },
        { "lfo1Depth", 0.5f, [&] { return juce::String (canvas.lfoCard.getDepthKnob().getValue(), 2); }, "0.50" },
        { "filterDecay", 1.25f, [&] { return juce::String (canvas.filterPanel.getEnvelopeRow().getKnob (1).getValue(), 2); }, "1.25" },
        { "osc2Detune", 25.0f, [&] { return juce::String (canvas.detuneBar.getKnob().getValue(), 1); }, "25.0" },
        { "glideTime", 1.5f, [&] { return juce::String (header.glideKnob->getValue(), 2); }, "1.50" },
        { "outputGain", 0.0f, [&] { return header.levelLabel.getText(); }, "0.0 dB" },
        { "legato", 1.0f, [&] { return juce::String (header.legatoTab.getToggleState() ? "on" : "off"); }, "on" },
        { "octave", 3.0f, [&] { return header.octaveLabel.getText(); }, "OCT +1" },
        { "lfoSyncBpm", 87.5f, [&] { return juce::String (header.tempoDisplay.bpm, 1); }, "87.5" },
        { "lfo1Sync", 1.0f, [&] { return juce::String (header.tempoDisplay.synced ? "synced" : "free") + " " + litCell (canvas.lfoCard.getSyncToggle()); }, "synced 1" },
        { "osc1Wave", 5.0f, [&] { return litWave (canvas.osc1Card.getWaveRow()); }, "5" },
        { "osc2Wave", 2.0f, [&] { return litWave (canvas.osc2Card.getWaveRow()); }, "2" },
        { "filterModel", 2.0f, [&] { return litCell (canvas.filterPanel.getModelToggle()); }, "2" },
        { "driveMode", 1.0f, [&] { return litCell (canvas.driveCard.getCurveToggle()); }, "1" },
        { "noiseColour", 2.0f, [&] { return litCell (canvas.noiseStrip.getColourToggle()); }, "2" },
        { "lfo1Shape", 3.0f, [&] { return litCell (canvas.lfoCard.getShapeToggle()); }, "3" },
        { "driveEnabled", 0.0f, [&] { return juce::String (canvas.driveCard.showsEnabled() ? "on" : "off"); }, "off" },
        { "filterEnabled", 0.0f, [&] { return juce::String (canvas.filterPanel.showsEnabled() ? "on" : "off"); }, "off" },
        { "subMode", 1.0f, [&] { return canvas.subStrip.getCaption(); }, "PD restriangle  -1 oct" },
        { "subWave", 6.0f, [&] { return canvas.subStrip.getKnob().getTooltip().fromFirstOccurrenceOf (": the ", false, false).upToFirstOccurrenceOf (" ", false, false); }, "restriangle" },
        { "mod1Dest", 5.0f, [&] { return juce::String (rows[0]->destinationBox.getSelectedId()); }, "6" },
        { "mod2Source", 5.0f, [&] { return rows[1]->sourceButton.getButtonText(); }, "LFO1" },
        { "mod2Amount", -0.5f, [&] { return juce::String (rows[1]->amountBar.getValue(), 2); }, "-0.50" },
        { "matrix3Curve", 1.0f, [&] { return juce::String (rows[2]->expCell.getToggleState() ? "exp" : "lin"); }, "exp" },
    };

    // Every parameter moves: those of the table to their values, every other one elsewhere.
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> changes;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        float value = parameter->getValue() < 0.5f ? 0.8f : 0.2f;

        for (const auto& row : table)
            if (ranged->getParameterID() == row.id)
                value = ranged->convertTo0to1 (row.plainValue);

        changes.emplace_back (parameter, value);
    }

    for (const auto& row : table)
        ASSERT_NE (row.shown(), row.expected) << row.id << " shows its new value before it is set";

    int allocations = -1;
    std::thread host ([&]
    {
        AllocationWatch watch;

        for (const auto& [parameter, value] : changes)
        {
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        }

        allocations = watch.count();
    });
    host.join();

    EXPECT_EQ (allocations, 0);

    // Nothing of it shows before the clock ticks on the message thread.
    for (const auto& row : table)
        EXPECT_NE (row.shown(), row.expected) << row.id;

    uitest::runDisplayTick();

    for (const auto& row : table)
        EXPECT_EQ (row.shown(), row.expected) << row.id;

    editor.reset();
}
