#pragma once

// Short renders of the benchmark patches and of a spread of factory presets through the
// engine's public interface, kept as reference data (tests/engine/reference/*.f32): the
// engine's optimised paths must keep producing the same output. The data is written by
// bench/ReferenceRenderWriter.cpp (first from the plain scalar engine), and written again
// only for a change that is meant to change the sound.
//
// Each render: prepare, note 36 at velocity 100, a second note (43, velocity 0.6) at 0.2 s,
// release at 0.4 s, 0.6 s in all; every `stride`-th sample of both channels is kept,
// interleaved left, right. A difference anywhere in the voice's state shows up in the
// kept samples that follow it.

#include "bench/BenchmarkPatches.h"
#include "engine/SynthEngine.h"
#include "support/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace reference
{
constexpr int stride = 16;

struct Case
{
    const char* name;            // also the data file's name
    const char* preset;          // factory preset file in resources/presets, or null
    bool (*patch) (ParameterTable&);
    bool (*perBlock) (ParameterTable&, long);
    double sampleRate;
    int blockSize;
    float modWheel, aftertouch;
};

// Automation: every third block moves continuous settings, so the smoothers ramp through
// much of the render (and a drive curve and filter model change fade now and then).
inline bool automate (ParameterTable& t, long blockIndex)
{
    if (blockIndex % 3 != 1)
        return true;

    const float u = (float) ((blockIndex * 37) % 101) / 100.0f;   // 0..1, hopping
    t.set ("filterCutoff", 200.0f + 4000.0f * u * u);
    t.set ("filterReso", 0.2f + 0.6f * u);
    t.set ("osc1Level", -12.0f * u);
    t.set ("osc2Level", -20.0f + 14.0f * u);
    t.set ("subLevel", -30.0f + 20.0f * u);
    t.set ("drive", 20.0f * u);
    t.set ("osc2Detune", -30.0f + 60.0f * u);
    t.set ("osc2DetuneHz", 5.0f * u);
    t.set ("osc1DcwDepth", u);
    t.set ("osc2DcwDepth", 1.0f - u);
    t.set ("subDcwDepth", 0.5f * u);
    t.set ("osc1PulseWidth", 0.1f + 0.8f * u);
    t.set ("noiseLevel", -60.0f + 30.0f * u);
    t.set ("noiseRouting", u);
    t.set ("filterEnvAmount", -24.0f + 48.0f * u);
    t.set ("lfo1Rate", 0.5f + 8.0f * u);
    t.set ("lfo1Depth", u);
    t.set ("outputGain", -6.0f * u);
    t.set ("driveGain", -3.0f * u);
    if (blockIndex % 27 == 1)
    {
        t.set ("driveMode", (float) ((blockIndex / 27) % 3));
        t.set ("filterModel", (float) ((blockIndex / 27) % 4));
    }
    return true;
}

inline bool defaultPatchAutomated (ParameterTable& t)
{
    // An LFO slot on the cutoff.
    t.set ("mod2Source", 5.0f);
    t.set ("mod2Dest", 1.0f);
    t.set ("mod2Amount", 0.4f);
    return true;
}

inline const std::vector<Case>& cases()
{
    using namespace benchmarkpatches;
    static const std::vector<Case> list {
        { "default_patch", nullptr, defaultPatch, nullptr, 48000.0, 256, 0.0f, 0.0f },
        { "heavy_patch", nullptr, heavyPatch, nullptr, 48000.0, 256, 0.0f, 0.0f },
        { "switching_patch", nullptr, switchingPatch, switchEveryBlock, 48000.0, 256, 0.0f, 0.0f },
        { "heavy_patch_44k1_blocks_of_97", nullptr, heavyPatch, nullptr, 44100.0, 97, 0.3f, 0.2f },
        { "default_patch_automated", nullptr, defaultPatchAutomated, automate, 48000.0, 128, 0.0f, 0.0f },
        { "heavy_patch_automated", nullptr, heavyPatch, automate, 48000.0, 128, 0.0f, 0.0f },
        { "acid_runner", "acid_runner.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "clipped_clav", "clipped_clav.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "concrete_edge", "concrete_edge.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "distant_choir", "distant_choir.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "drift_engine", "drift_engine.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "folded_plank", "folded_plank.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "frozen_wire", "frozen_wire.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "glass_cry", "glass_cry.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "hollow_bell", "hollow_bell.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "iron_split", "iron_split.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "metal_tick", "metal_tick.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "octave_shadow", "octave_shadow.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "pink_quarvex", "pink_quarvex.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "resonant_scream", "resonant_scream.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "steady_roller", "steady_roller.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "thin_whistle", "thin_whistle.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "vowel_bend", "vowel_bend.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "warm_hollow", "warm_hollow.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
        { "wide_crawl", "wide_crawl.xml", nullptr, nullptr, 48000.0, 256, 0.5f, 0.3f },
    };
    return list;
}

inline juce::File sourceFolder()
{
    // This header sits in tests/engine of the source tree.
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory();
}

inline juce::File dataFile (const Case& c)
{
    return sourceFolder().getChildFile ("tests/engine/reference").getChildFile (juce::String (c.name) + ".f32");
}

// Applies a factory preset file as the processor would: every listed parameter takes its
// value (a value that is not finite keeps the default), the rest keep their defaults.
inline bool applyPreset (ParameterTable& table, const char* fileName)
{
    const auto xml = juce::XmlDocument::parse (sourceFolder().getChildFile ("resources/presets").getChildFile (fileName));
    if (xml == nullptr || ! xml->hasTagName ("PARAMS"))
        return false;

    int applied = 0;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto value = (float) param->getDoubleAttribute ("value");
        if (table.getRawParameterValue (id) != nullptr && std::isfinite (value))
        {
            table.set (id, value);
            ++applied;
        }
    }
    return applied > 0;
}

// The kept samples of one render (empty when the case cannot be set up).
inline std::vector<float> render (const Case& c)
{
    ParameterTable table;
    if (c.preset != nullptr ? ! applyPreset (table, c.preset) : ! c.patch (table))
        return {};

    SynthEngine engine (table);
    engine.prepare (c.sampleRate, c.blockSize);
    engine.modWheel = c.modWheel;
    engine.aftertouch = c.aftertouch;

    const int total = (int) std::lround (0.6 * c.sampleRate);
    const int secondNote = (int) std::lround (0.2 * c.sampleRate);
    const int release = (int) std::lround (0.4 * c.sampleRate);

    juce::AudioBuffer<float> block (2, c.blockSize);
    std::vector<float> kept;
    kept.reserve ((size_t) (2 * (total / stride + 1)));

    engine.noteOn (36, 100.0f / 127.0f, false);
    long blockIndex = 0;

    for (int start = 0; start < total; start += c.blockSize, ++blockIndex)
    {
        const int n = std::min (c.blockSize, total - start);
        if (c.perBlock != nullptr && ! c.perBlock (table, blockIndex))
            return {};

        block.clear();
        // Events fall inside blocks: the block is split there, as the processor does.
        int done = 0;
        for (const int at : { secondNote, release })
        {
            if (at < start || at >= start + n)
                continue;
            engine.render (block, done, at - start - done);
            done = at - start;
            if (at == secondNote)
                engine.noteOn (43, 0.6f, false);
            else
                engine.releaseAll();
        }
        engine.render (block, done, n - done);

        for (int i = 0; i < n; ++i)
            if ((start + i) % stride == 0)
            {
                kept.push_back (block.getSample (0, i));
                kept.push_back (block.getSample (1, i));
            }
    }

    return kept;
}

inline std::vector<float> readData (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() % 4 != 0)
        return {};

    std::vector<float> values (bytes.getSize() / 4);
    const auto* raw = static_cast<const unsigned char*> (bytes.getData());
    for (size_t i = 0; i < values.size(); ++i)
    {
        // Little-endian IEEE 754 single precision, whatever the machine.
        const auto word = (uint32_t) raw[4 * i] | ((uint32_t) raw[4 * i + 1] << 8) | ((uint32_t) raw[4 * i + 2] << 16)
                          | ((uint32_t) raw[4 * i + 3] << 24);
        std::memcpy (&values[i], &word, 4);
    }
    return values;
}

inline bool writeData (const juce::File& file, const std::vector<float>& values)
{
    juce::MemoryBlock bytes (values.size() * 4);
    auto* raw = static_cast<unsigned char*> (bytes.getData());
    for (size_t i = 0; i < values.size(); ++i)
    {
        uint32_t word;
        std::memcpy (&word, &values[i], 4);
        for (int b = 0; b < 4; ++b)
            raw[4 * i + (size_t) b] = (unsigned char) (word >> (8 * b));
    }
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace reference
