// Engine benchmark: renders a held note for a fixed stretch of audio per case and
// reports the share of one core it took, then compares each case with a voice built
// from JUCE's stock DSP classes.
//
// Usage: quarvex_bench [seconds] [case-name-filter]
//   seconds            audio rendered per timed case (default 60; shorter for profiling)
//   case-name-filter   only run cases whose name contains this text (the ratios
//                      are printed only when the stock reference runs too)

#include "BenchmarkPatches.h"
#include "engine/SynthEngine.h"
#include "support/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double warmUpSeconds = 1.0;
constexpr int heldNote = 36;
constexpr float heldVelocity = 100.0f / 127.0f;

// The last block must be at least this loud to count as sound, and at most this
// loud to count as silence.
constexpr double soundingRms = 1.0e-4;
constexpr double silentRms = 1.0e-6;

enum class Expect { sound, silence };

struct Result
{
    std::string name;
    double seconds = 0.0;      // wall time of the timed render
    double renderedSeconds = 0.0;
};

[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "quarvex_bench: %s\n", message.c_str());
    std::exit (1);
}

// RMS over both channels of a buffer, or a negative value if any sample is not finite.
double blockRms (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    int count = 0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (data[i]))
                return -1.0;
            sum += (double) data[i] * (double) data[i];
            ++count;
        }
    }

    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

void checkBlock (const std::string& name, const juce::AudioBuffer<float>& buffer, Expect expect, const char* where)
{
    const double rms = blockRms (buffer);

    if (rms < 0.0)
        fail ("case '" + name + "' produced a non-finite sample (" + where + ")");

    if (expect == Expect::sound && rms < soundingRms)
        fail ("case '" + name + "' is silent but should sound (" + where + ", rms " + std::to_string (rms) + ")");

    if (expect == Expect::silence && rms > silentRms)
        fail ("case '" + name + "' sounds but should be silent (" + where + ", rms " + std::to_string (rms) + ")");
}

// Something that renders one block into a cleared stereo buffer. blockIndex counts
// from zero at the start of the warm-up.
struct Voice
{
    virtual ~Voice() = default;
    virtual void renderBlock (juce::AudioBuffer<float>& buffer, long blockIndex) = 0;
};

Result runCase (const std::string& name, Voice& voice, Expect expect, double seconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    const long warmUpBlocks = (long) std::ceil (warmUpSeconds * sampleRate / blockSize);
    const long timedBlocks = (long) std::llround (seconds * sampleRate / blockSize);

    long blockIndex = 0;

    for (long i = 0; i < warmUpBlocks; ++i, ++blockIndex)
    {
        buffer.clear();
        voice.renderBlock (buffer, blockIndex);
        if (blockRms (buffer) < 0.0)
            fail ("case '" + name + "' produced a non-finite sample (warm-up)");
    }

    const auto start = std::chrono::steady_clock::now();

    for (long i = 0; i < timedBlocks; ++i, ++blockIndex)
    {
        buffer.clear();
        voice.renderBlock (buffer, blockIndex);
    }

    const auto end = std::chrono::steady_clock::now();

    checkBlock (name, buffer, expect, "last block");

    Result result;
    result.name = name;
    result.seconds = std::chrono::duration<double> (end - start).count();
    result.renderedSeconds = (double) timedBlocks * blockSize / sampleRate;
    return result;
}

void printResult (const Result& r)
{
    const double percent = r.seconds / r.renderedSeconds * 100.0;
    const double nsPerSample = r.seconds * 1.0e9 / (r.renderedSeconds * sampleRate);
    // Small figures get more digits so an idle voice still shows a value.
    std::printf (percent >= 0.1 ? "%s: %.2f%% of one core, %.1f ns per sample\n"
                                : "%s: %.4f%% of one core, %.3f ns per sample\n",
                 r.name.c_str(), percent, nsPerSample);
    std::fflush (stdout);
}

//==============================================================================
struct EngineVoice final : Voice
{
    using BlockHook = std::function<void (ParameterTable&, long)>;

    explicit EngineVoice (const std::function<void (ParameterTable&)>& setUp, bool playNote, BlockHook hook = {})
        : perBlock (std::move (hook))
    {
        setUp (table);
        engine = std::make_unique<SynthEngine> (table);
        engine->prepare (sampleRate, blockSize);

        if (playNote)
            engine->noteOn (heldNote, heldVelocity, false);
    }

    void renderBlock (juce::AudioBuffer<float>& buffer, long blockIndex) override
    {
        if (perBlock)
            perBlock (table, blockIndex);

        engine->render (buffer, 0, buffer.getNumSamples());
    }

    ParameterTable table;
    std::unique_ptr<SynthEngine> engine;
    BlockHook perBlock;
};

// The patches, failing on an id the layout does not have.
void defaultPatch (ParameterTable& t)
{
    if (! benchmarkpatches::defaultPatch (t))
        fail ("the default patch names an unknown parameter");
}

void heavyPatch (ParameterTable& t)
{
    if (! benchmarkpatches::heavyPatch (t))
        fail ("the heavy patch names an unknown parameter");
}

void switchingPatch (ParameterTable& t)
{
    if (! benchmarkpatches::switchingPatch (t))
        fail ("the switching patch names an unknown parameter");
}

void switchEveryBlock (ParameterTable& t, long blockIndex)
{
    if (! benchmarkpatches::switchEveryBlock (t, blockIndex))
        fail ("the switching hook names an unknown parameter");
}

//==============================================================================
// A plain voice from JUCE's stock classes: saw oscillator and ladder filter at twice
// the rate, brought down by the half-band polyphase IIR oversampler, then an ADSR.
struct StockReferenceVoice final : Voice
{
    StockReferenceVoice()
        : oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
    {
        const double osRate = sampleRate * 2.0;
        const juce::dsp::ProcessSpec spec { osRate, (juce::uint32) (blockSize * 2), 2 };

        oscillator.initialise ([] (float x) { return x / juce::MathConstants<float>::pi; }, 128);
        oscillator.prepare (spec);
        oscillator.setFrequency ((float) juce::MidiMessage::getMidiNoteInHertz (heldNote), true);

        ladder.prepare (spec);
        ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
        ladder.setCutoffFrequencyHz (800.0f);
        ladder.setResonance (0.6f);
        ladder.setDrive (1.0f);

        oversampler.initProcessing ((size_t) blockSize);

        adsr.setSampleRate (sampleRate);
        adsr.setParameters ({ 0.005f, 0.1f, 1.0f, 0.2f });
        adsr.noteOn();
    }

    void renderBlock (juce::AudioBuffer<float>& buffer, long) override
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler.processSamplesUp (block);

        juce::dsp::ProcessContextReplacing<float> context (up);
        oscillator.process (context);
        ladder.process (context);

        oversampler.processSamplesDown (block);

        adsr.applyEnvelopeToBuffer (buffer, 0, buffer.getNumSamples());
        buffer.applyGain (velocity);
    }

    juce::dsp::Oscillator<float> oscillator;
    juce::dsp::LadderFilter<float> ladder;
    juce::dsp::Oversampling<float> oversampler;
    juce::ADSR adsr;
    float velocity = heldVelocity;
};
} // namespace

int main (int argc, char** argv)
{
    // A host runs the engine with denormals flushed; so does the benchmark.
    juce::ScopedNoDenormals noDenormals;

    double seconds = 60.0;
    if (argc > 1)
    {
        seconds = std::atof (argv[1]);
        if (! (seconds > 0.0) || ! std::isfinite (seconds))
            fail ("the first argument must be a positive number of seconds");
    }

    const std::string filter = argc > 2 ? argv[2] : "";
    const auto wanted = [&filter] (const std::string& name) { return filter.empty() || name.find (filter) != std::string::npos; };

    std::printf ("Quarvex engine benchmark: a held note (MIDI %d, velocity 100) rendered for %g s of audio per case\n"
                 "at %.0f Hz in blocks of %d samples, after %g s of warm-up, denormals flushed. Figures are wall\n"
                 "time on this machine; they vary by a few tens of per cent from run to run.\n"
                 "The stock reference voice is built from JUCE's own classes only: a band-limited saw\n"
                 "(dsp::Oscillator) into a 24 dB ladder low-pass (dsp::LadderFilter) at twice the rate, the\n"
                 "same 2x polyphase IIR oversampler, and an ADSR, stereo: a plain subtractive voice to compare with.\n\n",
                 heldNote, seconds, sampleRate, blockSize, warmUpSeconds);
    std::fflush (stdout);

    std::vector<Result> results;

    const auto runEngineCase = [&] (const std::string& name, const std::function<void (ParameterTable&)>& setUp,
                                    bool playNote, Expect expect, EngineVoice::BlockHook hook = {})
    {
        if (! wanted (name))
            return;

        EngineVoice voice (setUp, playNote, std::move (hook));
        results.push_back (runCase (name, voice, expect, seconds));
        printResult (results.back());
    };

    runEngineCase ("default patch", defaultPatch, true, Expect::sound);
    runEngineCase ("heavy patch", heavyPatch, true, Expect::sound);
    runEngineCase ("switching patch", switchingPatch, true, Expect::sound, switchEveryBlock);
    runEngineCase ("idle voice", defaultPatch, false, Expect::silence);

    const std::string referenceName = "stock reference voice";
    if (! wanted (referenceName))
        return 0;

    StockReferenceVoice reference;
    const Result referenceResult = runCase (referenceName, reference, Expect::sound, seconds);
    printResult (referenceResult);

    for (const auto& r : results)
    {
        const double ratio = r.seconds / referenceResult.seconds;
        std::printf (ratio >= 0.01 ? "%s / stock reference: %.2fx\n" : "%s / stock reference: %.4fx\n", r.name.c_str(), ratio);
    }

    return 0;
}
