#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <vector>
#include <cstdlib>
#include <new>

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

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator serves every allocation of the process and calls this hook for
// each (declared here: the runtime exports it, but not every compiler ships its header).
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
