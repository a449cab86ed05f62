// Engine benchmark: renders a held note for a fixed stretch of audio per case and
// reports the share of one core it took, then compares each case with a voice built
// from JUCE's stock DSP classes.
//
// Usage: quarvex_bench [seconds] [case-name-filter]
//   seconds            audio rendered per timed case (default 60; shorter for profiling)
//   case-name-filter   only run cases whose name contains this text (the ratios
//                      are printed only when the stock reference runs too)

#include "BenchmarkPatches.h"
#include "BenchmarkRun.h"
#include "StockReferenceVoice.h"
#include "engine/SynthEngine.h"
#include "support/ParameterTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace benchmark;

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

} // namespace

int main (int argc, char** argv)
{
    // A host runs the engine with denormals flushed; so does the benchmark.
    juce::ScopedNoDenormals noDenormals;

    const auto arguments = parseArguments (argc, argv, 60.0);
    const double seconds = arguments.seconds;

    std::printf ("Quarvex engine benchmark: a held note (MIDI %d, velocity 100) rendered for %g s of audio per case\n"
                 "at %.0f Hz in blocks of %d samples, after %g s of warm-up, denormals flushed. Figures are wall\n"
                 "time on this machine; they vary by a few tens of per cent from run to run.\n%s\n",
                 heldNote, seconds, sampleRate, blockSize, warmUpSeconds, stockVoiceDescription);
    std::fflush (stdout);

    std::vector<Result> results;

    const auto runEngineCase = [&] (const std::string& name, const std::function<void (ParameterTable&)>& setUp,
                                    bool playNote, Expect expect, EngineVoice::BlockHook hook)
    {
        if (! arguments.wants (name))
            return;

        EngineVoice voice (setUp, playNote, std::move (hook));
        results.push_back (runCase (name, voice, expect, seconds));
        printResult (results.back());
    };

    runPatchCases<ParameterTable> (runEngineCase);

    const std::string referenceName = "stock reference voice";
    if (! arguments.wants (referenceName))
        return 0;

    StockReferenceVoice reference;
    const Result referenceResult = runCase (referenceName, reference, Expect::sound, seconds);
    printResult (referenceResult);

    printRatios (results, referenceResult);
    return 0;
}
