// Host benchmark: loads the built VST3 plug-in through JUCE's VST3 hosting and plays the
// engine benchmark's cases through it the way a host does (host parameters, a MIDI
// note-on, processBlock on an audio thread while the message thread runs), then compares
// each case with the stock reference voice measured in the same run.
//
// Usage: quarvex_host_bench [seconds] [case-name-filter]
//   seconds            audio rendered per timed case (default 60; shorter for profiling)
//   case-name-filter   only run cases whose name contains this text (the ratios
//                      are printed only when the stock reference runs too)

#include "BenchmarkPatches.h"
#include "BenchmarkRun.h"
#include "StockReferenceVoice.h"
#include "core/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
// Dispatches one message of the message thread's queue (juce_events, Linux). The library is
// built without modal loops, so MessageManager::runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace benchmark;

constexpr double defaultSeconds = 60.0;

void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Runs `render` on a thread of its own, as a host runs processBlock on its audio thread,
// while this (the message) thread keeps dispatching timers and posted calls.
template <typename Fn>
auto runOnAudioThread (Fn&& render)
{
    decltype (render()) result {};
    juce::WaitableEvent finished;

    std::thread audioThread ([&]
    {
        juce::ScopedNoDenormals noDenormals;
        result = render();
        finished.signal();
    });

    while (! finished.wait (2))
        dispatchPendingMessages();

    audioThread.join();
    dispatchPendingMessages();
    return result;
}

// A host's transport, stopped at the start of a 4/4 bar at 120 bpm.
class StoppedTransport final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setTimeInSamples (0);
        position.setTimeInSeconds (0.0);
        position.setBpm (120.0);
        position.setTimeSignature (TimeSignature { 4, 4 });
        position.setPpqPosition (0.0);
        position.setPpqPositionOfLastBarStart (0.0);
        position.setIsPlaying (false);
        return position;
    }
};

// The plug-in's parameters as its host sees them, matched to the layout by position and
// name once, when made. Set with plain values (what the patches use), sent as the
// normalised values a VST3 host sends, through each parameter's own range.
class HostParameters
{
public:
    explicit HostParameters (juce::AudioPluginInstance& plugin)
    {
        const auto& definitions = parameterDefinitions();
        const auto& hosted = plugin.getParameters();

        if (hosted.size() < (int) definitions.size())
            fail ("the plug-in has " + std::to_string (hosted.size()) + " parameters, fewer than the layout's "
                  + std::to_string (definitions.size()));

        for (size_t i = 0; i < definitions.size(); ++i)
        {
            auto* parameter = hosted[(int) i];
            const auto hostName = parameter->getName (100);

            if (hostName != definitions[i].name)
                fail ("the plug-in's parameter " + std::to_string (i) + " is '" + hostName.toStdString()
                      + "' where the layout has '" + definitions[i].name.toStdString() + "'");

            entries.push_back ({ &definitions[i], parameter });
        }

        // Room for every parameter, so finding one never allocates once rendering runs.
        byAddress.reserve (entries.size());
    }

    // False for an id the layout does not have. Safe on the audio thread once every id has
    // been set once: the patches pass string literals, found again by their address.
    bool set (const char* id, float value)
    {
        auto* entry = find (id);

        if (entry == nullptr)
            return false;

        entry->parameter->setValue (entry->definition->range.convertTo0to1 (value));
        return true;
    }

private:
    struct Entry
    {
        const ParameterDefinition* definition = nullptr;
        juce::AudioProcessorParameter* parameter = nullptr;
    };

    Entry* find (const char* id)
    {
        for (const auto& [address, entry] : byAddress)
            if (address == id)
                return entry;

        for (auto& entry : entries)
        {
            if (entry.definition->id == id)
            {
                if (byAddress.size() < byAddress.capacity())
                    byAddress.emplace_back (id, &entry);

                return &entry;
            }
        }

        return nullptr;
    }

    std::vector<Entry> entries;
    std::vector<std::pair<const char*, Entry*>> byAddress;
};


//==============================================================================
// The plug-in as a host plays it: each block is processBlock with the audio buffer and a
// MIDI buffer, which holds the held note's note-on in the first block and nothing after.
struct PluginVoice final : Voice
{
    using BlockHook = void (*) (HostParameters&, long);

    PluginVoice (juce::AudioPluginInstance& pluginToPlay, HostParameters& hostParameters, bool playNote, BlockHook hook)
        : plugin (pluginToPlay), parameters (hostParameters), perBlock (hook)
    {
        midi.ensureSize (256);

        if (playNote)
            noteOn = juce::MidiMessage::noteOn (1, heldNote, (juce::uint8) juce::roundToInt (heldVelocity * 127.0f));
    }

    void renderBlock (juce::AudioBuffer<float>& buffer, long blockIndex) override
    {
        if (perBlock != nullptr)
            perBlock (parameters, blockIndex);

        if (blockIndex == 0 && noteOn.isNoteOn())
            midi.addEvent (noteOn, 0);

        plugin.processBlock (buffer, midi);
        midi.clear();
    }

    juce::AudioPluginInstance& plugin;
    HostParameters& parameters;
    BlockHook perBlock;
    juce::MidiBuffer midi;
    juce::MidiMessage noteOn;
};

class PluginHost
{
public:
    PluginHost()
    {
        const juce::File bundle (QUARVEX_VST3_PATH);

        if (! bundle.isDirectory())
            fail ("no VST3 bundle at " + bundle.getFullPathName().toStdString() + " (build Quarvex_VST3 first)");

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.size() != 1 || types[0]->name != "Quarvex")
            fail ("the plug-in in " + bundle.getFullPathName().toStdString() + " did not load");

        description = *types[0];
    }

    juce::String getPath() const { return description.fileOrIdentifier; }

    // A fresh instance per case, prepared as a host prepares it, with the patch set through
    // its host parameters from the message thread (as a user or a loaded project would).
    Result runCase (const std::string& name, void (*setUp) (HostParameters&), bool playNote, Expect expect,
                    PluginVoice::BlockHook hook, double seconds)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

        if (instance == nullptr)
            fail ("the plug-in could not be made: " + error.toStdString());

        if (instance->getTotalNumOutputChannels() != 2)
            fail ("the plug-in does not have a stereo output");

        instance->setPlayHead (&transport);
        instance->setNonRealtime (false);
        instance->prepareToPlay (sampleRate, blockSize);

        HostParameters parameters (*instance);
        setUp (parameters);
        dispatchPendingMessages();

        PluginVoice voice (*instance, parameters, playNote, hook);
        const auto result = runOnAudioThread ([&] { return benchmark::runCase (name, voice, expect, seconds); });

        instance->releaseResources();
        return result;
    }

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    StoppedTransport transport;
};
} // namespace

int main (int argc, char** argv)
{
    programName = "quarvex_host_bench";

    const auto arguments = parseArguments (argc, argv, defaultSeconds);
    const double seconds = arguments.seconds;

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PluginHost host;

    std::printf ("Quarvex host benchmark: the built VST3 plug-in (%s)\n"
                 "loaded through JUCE's VST3 hosting and played as a host plays it: the patch set through its host\n"
                 "parameters, a held note (MIDI %d, velocity 100) sent as a note-on in the first block, then\n"
                 "processBlock on an audio thread while the message thread runs, %g s of audio per case at %.0f Hz\n"
                 "in blocks of %d samples, after %g s of warm-up, denormals flushed. Figures are wall time on this\n"
                 "machine; they vary by a few tens of per cent from run to run.\n%s"
                 "It renders on an audio thread of its own too.\n\n",
                 host.getPath().toRawUTF8(), heldNote, seconds, sampleRate, blockSize, warmUpSeconds, stockVoiceDescription);
    std::fflush (stdout);

    std::vector<Result> results;

    const auto runPluginCase = [&] (const std::string& name, void (*setUp) (HostParameters&), bool playNote, Expect expect,
                                    PluginVoice::BlockHook hook)
    {
        if (! arguments.wants (name))
            return;

        results.push_back (host.runCase (name, setUp, playNote, expect, hook, seconds));
        printResult (results.back());
    };

    runPatchCases<HostParameters> (runPluginCase);

    const std::string referenceName = "stock reference voice";
    if (! arguments.wants (referenceName))
        return 0;

    const Result referenceResult = runOnAudioThread ([&]
    {
        StockReferenceVoice reference;
        return runCase (referenceName, reference, Expect::sound, seconds);
    });
    printResult (referenceResult);

    printRatios (results, referenceResult);
    return 0;
}
