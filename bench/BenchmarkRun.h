#pragma once

// What the engine and host benchmarks share: the rate, block size and held note, the
// timing of one case, the checks on its output and the printout.

#include "BenchmarkPatches.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchmark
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

// What the stock reference voice is, for the programs' introductions.
inline const char* const stockVoiceDescription =
    "The stock reference voice is built from JUCE's own classes only: a band-limited saw\n"
    "(dsp::Oscillator) into a 24 dB ladder low-pass (dsp::LadderFilter) at twice the rate, the\n"
    "same 2x polyphase IIR oversampler, and an ADSR, stereo: a plain subtractive voice to compare with.\n";

// The name failures are reported under; each program sets its own.
inline std::string programName = "quarvex_bench";

enum class Expect { sound, silence };

struct Result
{
    std::string name;
    double seconds = 0.0;      // wall time of the timed render
    double renderedSeconds = 0.0;
};

[[noreturn]] inline void fail (const std::string& message)
{
    std::fprintf (stderr, "%s: %s\n", programName.c_str(), message.c_str());
    std::exit (1);
}

// RMS over both channels of a buffer, or a negative value if any sample is not finite.
inline double blockRms (const juce::AudioBuffer<float>& buffer)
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

inline void checkBlock (const std::string& name, const juce::AudioBuffer<float>& buffer, Expect expect, const char* where)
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

// The processor that every case renders on: the one the first case started on. The cores of a
// virtual machine can differ in speed by half (another guest busy on the same physical core),
// and not by the same factor for every kind of code, so a ratio compares like with like only
// when both sides ran on one core.
inline int renderingCore()
{
    static const int core = sched_getcpu();
    return core;
}

inline void pinToRenderingCore()
{
    const int core = renderingCore();

    if (core < 0)
        return;

    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (core, &set);
    pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
}

inline Result runCase (const std::string& name, Voice& voice, Expect expect, double seconds)
{
    pinToRenderingCore();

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

inline void printResult (const Result& r)
{
    const double percent = r.seconds / r.renderedSeconds * 100.0;
    const double nsPerSample = r.seconds * 1.0e9 / (r.renderedSeconds * sampleRate);
    // Small figures get more digits so an idle voice still shows a value.
    std::printf (percent >= 0.1 ? "%s: %.2f%% of one core, %.1f ns per sample\n"
                                : "%s: %.4f%% of one core, %.3f ns per sample\n",
                 r.name.c_str(), percent, nsPerSample);
    std::fflush (stdout);
}

// Each case's time over the stock reference voice's, measured in the same run.
inline void printRatios (const std::vector<Result>& results, const Result& reference)
{
    if (renderingCore() >= 0)
        std::printf ("(every case rendered on processor %d)\n", renderingCore());

    for (const auto& r : results)
    {
        const double ratio = r.seconds / reference.seconds;
        std::printf (ratio >= 0.01 ? "%s / stock reference: %.2fx\n" : "%s / stock reference: %.4fx\n", r.name.c_str(), ratio);
    }
}
// The shared patches for one kind of target (the engine's parameter table, the plug-in's
// host parameters), failing the run on an id the layout does not have.
template <typename Target>
struct CheckedPatches
{
    static void defaultPatch (Target& t) { check (benchmarkpatches::defaultPatch (t), "the default patch"); }
    static void heavyPatch (Target& t) { check (benchmarkpatches::heavyPatch (t), "the heavy patch"); }
    static void switchingPatch (Target& t) { check (benchmarkpatches::switchingPatch (t), "the switching patch"); }

    static void switchEveryBlock (Target& t, long blockIndex)
    {
        check (benchmarkpatches::switchEveryBlock (t, blockIndex), "the switching hook");
    }

    static void check (bool ok, const char* what)
    {
        if (! ok)
            fail (std::string (what) + " names an unknown parameter");
    }
};
// The command line both programs take: [seconds] [case-name-filter].
struct Arguments
{
    double seconds = 60.0;
    std::string filter;

    bool wants (const std::string& caseName) const { return filter.empty() || caseName.find (filter) != std::string::npos; }
};

inline Arguments parseArguments (int argc, char** argv, double defaultSeconds)
{
    Arguments arguments;
    arguments.seconds = defaultSeconds;

    if (argc > 1)
    {
        arguments.seconds = std::atof (argv[1]);
        if (! (arguments.seconds > 0.0) || ! std::isfinite (arguments.seconds))
            fail ("the first argument must be a positive number of seconds");
    }

    arguments.filter = argc > 2 ? argv[2] : "";
    return arguments;
}

// The cases both programs time, in this order, each as
// run (name, set-up, play a note, expected output, per-block hook or nullptr).
template <typename Target, typename Run>
void runPatchCases (Run&& run)
{
    using Patches = CheckedPatches<Target>;
    run ("default patch", Patches::defaultPatch, true, Expect::sound, nullptr);
    run ("heavy patch", Patches::heavyPatch, true, Expect::sound, nullptr);
    run ("switching patch", Patches::switchingPatch, true, Expect::sound, Patches::switchEveryBlock);
    run ("idle voice", Patches::defaultPatch, false, Expect::silence, nullptr);
}

} // namespace benchmark
