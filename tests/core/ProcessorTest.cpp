/*
 * Tests the synth processor the way a host drives it: parameter layout and ranges, bus and latency
 * reporting, sample-accurate MIDI timing, independence from host block size, the held-note stack,
 * pitch bend and glide, tempo and controller routing, mono folding, and a randomised robustness
 * run. The helpers in the anonymous namespace feed timed MIDI through processBlock in host-sized
 * blocks. They measure the result by RMS, peak and zero-crossing pitch. Every processor is
 * prepared at 48 kHz before it renders. Where a test builds its own processor, it sets parameters
 * first and calls prepare afterwards.
 */
#include "support/AudioAnalysis.h"
#include "support/JuceTestEnvironment.h"
#include "core/QuarvexAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
// Every sample count and frequency below derives from this rate; for example, samplesFor (0.5) is
// 24000.
constexpr double sampleRate = 48000.0;

// Rounds to the nearest sample, so 0.32 s becomes 15360 and the helpers all agree on where a time
// lands.
int samplesFor (double seconds) { return (int) std::lround (seconds * sampleRate); }

// A MIDI message stamped with its absolute sample position in the whole render; play converts it
// to an offset inside the block that contains it.
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

// Velocity is cast to uint8, so passing 0 yields a zero-velocity note-on, which the note-stack
// cases rely on.
juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

// Equal-tempered tuning with 440 Hz as note 69: 220 Hz gives 69 + 12 × (−1) = 57, and pitches
// between notes give fractional values.
double noteFromHz (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); }

// Plays `events` (sorted by sample) through the processor in host blocks of `blockSize`.
// Every block arrives holding junk, as a host's buffer may.
juce::AudioBuffer<float> play (QuarvexAudioProcessor& processor, const std::vector<TimedMessage>& events,
                               int totalSamples, int blockSize, int channels = 2)
{
    // out collects the whole render; block is the reused host buffer, which only shrinks for a
    // final partial block.
    juce::AudioBuffer<float> out (channels, totalSamples);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    // Index of the first undelivered event. Delivery only moves forward, so events must be sorted,
    // and events at or past totalSamples are never sent.
    size_t next = 0;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        // The last block may be short: 1000 samples in blocks of 512 gives 512 then 488.
        const int n = std::min (blockSize, totalSamples - start);
        // Resizes without keeping content and without reallocating. The fill then writes 0.25
        // everywhere, so any sample the processor leaves unwritten shows up in the output.
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.25f, n);

        midi.clear();
        // Delivers every event stamped before this block's end; because the list is consumed in
        // order, none can be stamped before start.
        while (next < events.size() && events[next].sample < start + n)
        {
            // Block-relative offset: an event at sample 1000 with 512-sample blocks arrives in the
            // second block at offset 488.
            midi.addEvent (events[next].message, events[next].sample - start);
            ++next;
        }

        processor.processBlock (block, midi);

        for (int ch = 0; ch < channels; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }

    return out;
}

// Gives each test a processor already prepared at 48 kHz with 512-sample blocks, plus static
// helpers that also work on processors built inside a test.
struct ProcessorFixture : ::testing::Test
{
    QuarvexAudioProcessor processor;

    void SetUp() override { prepare (processor); }

    // setRateAndBufferSizeDetails records the rate and block size on the processor, then
    // prepareToPlay readies it for them; tests that build their own processor call this after
    // setting parameters.
    static void prepare (QuarvexAudioProcessor& p, int blockSize = 512)
    {
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
    }

    // Maps a value in the parameter's own units (seconds, decibels, item index) to normalised form
    // through its range. An unknown id fails the assertion, which returns from this helper only;
    // the calling test keeps running.
    static void set (QuarvexAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void set (const juce::String& id, float value) { set (processor, id, value); }

    juce::AudioBuffer<float> play (const std::vector<TimedMessage>& events, double seconds, int blockSize = 512)
    {
        return ::play (processor, events, samplesFor (seconds), blockSize);
    }

    // Pitch (as a MIDI note number) of the left channel over [start, start + length) seconds.
    // The default oscillator is a cosine, so zero crossings measure it well.
    static double noteAt (const juce::AudioBuffer<float>& audio, double start, double length)
    {
        // Measures from the sample at start for length seconds; a non-positive frequency (no
        // usable crossings) becomes -1, which no expected note can match.
        const auto hz = analysis::zeroCrossingFrequency (audio.getReadPointer (0, samplesFor (start)),
                                                         samplesFor (length), sampleRate);
        return hz > 0.0 ? noteFromHz (hz) : -1.0;
    }

    // The pitch of every single period (upward zero crossing to the next) in [start, end)
    // seconds, as (time of the period's middle, note).
    static std::vector<std::pair<double, double>> periodsBetween (const juce::AudioBuffer<float>& audio, double start, double end)
    {
        std::vector<std::pair<double, double>> periods;
        const float* x = audio.getReadPointer (0);
        // Fractional sample of the previous upward crossing; it stays negative until the first
        // crossing, which therefore only opens a period.
        double previous = -1.0;
        // Starts one sample past the window start so that x[i - 1] stays inside the window.
        for (int i = samplesFor (start) + 1; i < samplesFor (end); ++i)
        {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Linear interpolation between the two samples: with x[i - 1] = -0.2 and x[i] =
                // 0.6 the fraction is 0.2 / 0.8 = 0.25, placing the crossing at i - 0.75.
                const double crossing = (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
                // A period of 109.09 samples gives 48000 / 109.09 = 440 Hz, note 69, stamped at
                // the midpoint between its two crossings in seconds.
                if (previous >= 0.0)
                    periods.emplace_back ((previous + crossing) * 0.5 / sampleRate, noteFromHz (sampleRate / (crossing - previous)));
                previous = crossing;
            }
        }
        return periods;
    }

    // Window start and length are in seconds and are converted to samples the same way as
    // everywhere else.
    static float rmsAt (const juce::AudioBuffer<float>& audio, double start, double length, int channel = 0)
    {
        return analysis::rms (audio.getReadPointer (channel, samplesFor (start)), samplesFor (length));
    }
};
} // namespace

//==============================================================================
TEST_F (ProcessorFixture, LayoutHas82ParametersWithUniqueIdsInHostOrder)
{
    // Both accessors must agree: the same 82 pointers in the same order, so the host sees osc1Wave
    // first and matrix4Curve last.
    const auto& list = processor.getParameterList();
    ASSERT_EQ (processor.getParameters().size(), 82);
    ASSERT_EQ (list.size(), 82u);
    EXPECT_EQ (list.front()->getParameterID(), "osc1Wave");
    EXPECT_EQ (list.back()->getParameterID(), "matrix4Curve");

    // The set drops duplicates, so its size reaches 82 only if every id is distinct.
    std::set<juce::String> ids;
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i], processor.getParameters()[(int) i]) << "index " << i;
        ids.insert (list[i]->getParameterID());
    }
    EXPECT_EQ (ids.size(), 82u);
}

TEST_F (ProcessorFixture, ParametersHaveTheirNamesDefaultsAndCurves)
{
    // NaN in a row's atHalf or skew column means that property is not checked for that parameter.
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Row
    {
        const char* id;
        const char* name;     // UTF-8
        float defaultValue;   // raw value: units, item index or 0/1
        float atHalf;         // value at normalised 0.5 (NaN: not checked)
        float skew;           // NaN: not checked
    };

    // The names built from an escaped byte sequence are split into two adjacent literals, because
    // a hex escape would otherwise swallow the following d or f, which are hex digits.
    const Row rows[] = {
        { "osc1Wave",        "osc 1 wave",        0.0f,     nan,        nan },
        { "osc1DcwAttack",   "osc 1 dcw attack",  0.005f,   0.0632456f, 0.166513f },
        { "osc2DcwRelease",  "osc 2 dcw release", 0.3f,     0.0632456f, 0.166513f },
        { "osc2Level",       "osc 2 level",       -60.0f,   -27.0f,     1.0f },
        { "subLevel",        "sub",               -90.0f,   -60.0f,     1.0f },
        { "velToDrive",      "vel\xe2\x86\x92" "drive", 0.0f, 0.5f,     1.0f },
        { "velToFilterEnv",  "vel\xe2\x86\x92" "filter", 0.0f, 0.5f,    1.0f },
        { "driveEnabled",    "drive enabled",     1.0f,     nan,        nan },
        { "filterCutoff",    "cutoff",            20000.0f, 632.456f,   0.198894f },
        { "filterSustain",   "filter sustain",    0.6f,     0.5f,       1.0f },
        { "ampDecay",        "amp decay",         0.1f,     0.0632456f, 0.166513f },
        { "ampSustain",      "amp sustain",       1.0f,     0.5f,       1.0f },
        { "glideTime",       "glide",             0.0f,     0.353553f,  0.4f },
        { "phaseMode",       "phase",             2.0f,     nan,        nan },
        { "stereoMode",      "stereo",            1.0f,     nan,        nan },
        { "octave",          "octave",            2.0f,     nan,        nan },
        { "outputGain",      "output",            -6.0f,    -27.0f,     1.0f },
        { "lfo1Rate",        "lfo 1 rate",        1.0f,     1.0f,       0.227670f },
        { "lfoSyncBpm",      "sync bpm",          120.0f,   140.0f,     1.0f },
        { "mod1Source",      "mod 1 src",         1.0f,     nan,        nan },
        { "mod1Dest",        "mod 1 dst",         3.0f,     nan,        nan },
        { "mod1Amount",      "mod 1 amt",         0.5f,     0.0f,       1.0f },
        { "mod3Amount",      "mod 3 amt",         0.0f,     0.0f,       1.0f },
        { "matrix4Curve",    "mod 4 curve",       0.0f,     nan,        nan },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto* parameter = processor.parameters.getParameter (row.id);
        ASSERT_NE (parameter, nullptr);

        // getName (100) allows up to 100 characters, so the full name is compared, not a shortened
        // one.
        EXPECT_EQ (parameter->getName (100), juce::String::fromUTF8 (row.name));
        ASSERT_NE (processor.parameters.getRawParameterValue (row.id), nullptr);
        // The default is checked twice: once as the current raw value, which this test never
        // changes, and once by mapping the normalised default back through the range. A wrong
        // default and a range that cannot represent it both fail.
        EXPECT_NEAR (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue, 1e-6f);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue, 1e-5f);

        const auto& range = parameter->getNormalisableRange();
        if (! std::isnan (row.atHalf))
        {
            // The tolerance is 1e-4 relative plus 1e-6 absolute, so rows whose half-way value is
            // 0, such as mod1Amount, still get a usable bound.
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.atHalf, std::abs (row.atHalf) * 1e-4f + 1e-6f);
        }
        if (! std::isnan (row.skew))
        {
            EXPECT_NEAR (range.skew, row.skew, 1e-5f);
        }
    }

    // Choice labels differ from raw values: octave's raw default 2 reads as "0", and mod1Dest's
    // raw 3 reads as "amp".
    EXPECT_EQ (processor.parameters.getParameter ("octave")->getCurrentValueAsText(), "0");
    EXPECT_EQ (processor.parameters.getParameter ("mod1Dest")->getCurrentValueAsText(), "amp");
}

TEST_F (ProcessorFixture, BusesLatencyAndIdentity)
{
    EXPECT_EQ (processor.getName(), "Quarvex");
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());

    // Builds a layout with a single output bus of the given channel set and no inputs, matching
    // the zero input buses checked above.
    auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };
    // Only mono and stereo outputs are accepted; 5.1 and quadraphonic are refused.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::quadraphonic())));

    // The 2x polyphase IIR oversampler delays by a little over three samples at the host rate,
    // reported truncated.
    EXPECT_EQ (processor.getLatencySamples(), processor.engine.getLatencySamples());
    EXPECT_EQ (processor.getLatencySamples(), 3);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.getProgramName (0).isEmpty());
}

//==============================================================================
TEST_F (ProcessorFixture, NoteSoundsFromItsSamplePositionInTheBlock)
{
    // A 1 ms attack lets the onset become measurable inside the same 512-sample block.
    set ("ampAttack", 0.001f);
    juce::AudioBuffer<float> block (2, 512);
    // Cleared instead of filled with junk, so the samples before the note can be required to be
    // exactly zero.
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (on (60, 127), 100);
    processor.processBlock (block, midi);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* samples = block.getReadPointer (ch);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (samples[i], 0.0f) << "channel " << ch << " sample " << i;

        // Scans forward from the event for the first non-zero sample, allowing latency plus 2
        // samples: 105 with the reported latency of 3.
        int firstSound = 100;
        while (firstSound < 512 && samples[firstSound] == 0.0f)
            ++firstSound;
        EXPECT_LE (firstSound, 100 + processor.getLatencySamples() + 2) << "channel " << ch;
        // Samples 300 to 511 (212 of them) must carry sound within the same block.
        EXPECT_GT (analysis::rms (samples + 300, 212), 0.05f) << "channel " << ch;
    }

    // An event placed beyond the block is handled after the whole block: this block stays silent.
    QuarvexAudioProcessor late;
    // A fresh processor, so no voice from the first half can sound here.
    prepare (late);
    block.clear();
    midi.clear();
    // Offset 700 lies beyond this 512-sample block.
    midi.addEvent (on (60, 127), 700);
    late.processBlock (block, midi);
    EXPECT_EQ (analysis::peak (block.getReadPointer (0), 512), 0.0f);
    // A second block with no MIDI: the late note must sound by the latter half of this block.
    midi.clear();
    late.processBlock (block, midi);
    EXPECT_GT (analysis::rms (block.getReadPointer (0, 256), 256), 0.05f);
}

// Includes releases that finish and notes from silence after them: a voice ends at the
// sample its release ends, not at a block boundary.
TEST_F (ProcessorFixture, HostBlockSizeDoesNotChangeTheSound)
{
    // Mixes mod wheel, pitch wheel, channel pressure, overlapping notes, all-notes-off, a note
    // during a release and a note from silence. Stamps such as 11111 and 30001 fall mid-block for
    // both 512 and 37.
    const std::vector<TimedMessage> events = {
        { 0, juce::MidiMessage::controllerEvent (1, 1, 20) },
        { 1000, on (40, 90) },
        { 7000, juce::MidiMessage::pitchWheel (1, 12000) },
        { 11111, on (47, 60) },
        { 15000, juce::MidiMessage::controllerEvent (1, 1, 110) },
        { 20000, juce::MidiMessage::channelPressureChange (1, 70) },
        { 26000, off (47) },
        { 30001, juce::MidiMessage::pitchWheel (1, 3000) },
        { 40000, off (40) },
        { 47000, on (52, 127) },
        { 52000, on (55, 30) },
        { 60000, juce::MidiMessage::allNotesOff (1) },
        { 66000, on (43, 100) },   // during the release: glides from the released pitch
        { 70000, off (43) },
        { 85000, on (36, 100) },   // from silence, after the release has ended
        { 95000, off (36) },
    };

    // Each block size gets a fresh processor with identical settings applied before prepare, so
    // the renders differ only in how the host slices the buffer.
    auto render = [&] (int blockSize)
    {
        QuarvexAudioProcessor p;
        set (p, "glideTime", 0.05f);
        set (p, "ampRelease", 0.2f);
        set (p, "osc1DcwDepth", 0.7f);
        set (p, "osc2Level", -6.0f);
        set (p, "osc2Detune", 12.0f);
        set (p, "stereoMode", 0.0f);
        set (p, "filterCutoff", 1500.0f);
        set (p, "filterReso", 0.4f);
        set (p, "drive", 9.0f);
        set (p, "lfo1Depth", 0.5f);
        set (p, "lfo1Rate", 3.0f);
        set (p, "mod2Source", 3.0f);   // mod wheel
        set (p, "mod2Dest", 1.0f);     // cutoff
        set (p, "mod2Amount", 0.6f);
        set (p, "mod3Source", 5.0f);   // lfo 1
        set (p, "mod3Dest", 7.0f);     // pitch
        set (p, "mod3Amount", 0.2f);
        set (p, "mod4Source", 4.0f);   // aftertouch
        set (p, "mod4Dest", 2.0f);     // drive
        set (p, "mod4Amount", 0.5f);
        prepare (p);
        return ::play (p, events, samplesFor (2.3), blockSize);
    };

    const auto reference = render (512);
    // Guards against the comparison passing trivially because both renders are silent.
    ASSERT_GT (analysis::rms (reference.getReadPointer (0), reference.getNumSamples()), 0.01f);

    // 37 is an odd size that does not divide 512, and 1 is the extreme of per-sample processing.
    for (const int blockSize : { 37, 1 })
    {
        const auto other = render (blockSize);
        for (int ch = 0; ch < 2; ++ch)
        {
            // The largest difference and where it occurs, so a failure points at the sample to
            // inspect.
            float worst = 0.0f;
            int worstAt = 0;
            for (int i = 0; i < reference.getNumSamples(); ++i)
            {
                const float d = std::abs (reference.getSample (ch, i) - other.getSample (ch, i));
                if (d > worst)
                {
                    worst = d;
                    worstAt = i;
                }
            }
            // Allows only rounding-level differences between renders.
            EXPECT_LE (worst, 1e-6f) << "block size " << blockSize << ", channel " << ch << ", sample " << worstAt;
        }
    }
}

TEST_F (ProcessorFixture, HeldNoteStack)
{
    // retriggered means the envelope restarts, kept means the level carries on, and released means
    // no held note remains.
    enum class Expect { retriggered, kept, released };

    struct Case
    {
        const char* name;
        bool legato;
        std::vector<std::pair<double, juce::MidiMessage>> events;   // seconds; the last one is examined
        Expect expect;
        int soundingNote;   // after the last event (ignored when released)
    };

    const Case cases[] = {
        { "newest note wins", false, { { 0.0, on (48) }, { 0.3, on (52) } }, Expect::retriggered, 52 },
        { "legato: overlapping note keeps the envelope", true, { { 0.0, on (48) }, { 0.3, on (52) } }, Expect::kept, 52 },
        { "legato: first note of a phrase is not legato", true,
          { { 0.0, on (48) }, { 0.3, off (48) }, { 0.32, on (52) } }, Expect::retriggered, 52 },
        { "releasing the newest returns to the previous", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, off (52) } }, Expect::kept, 48 },
        { "releasing the newest returns to the previous (legato)", true,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, off (52) } }, Expect::kept, 48 },
        { "three held: releasing the newest returns to the newest left", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, on (55) }, { 0.9, off (55) } }, Expect::kept, 52 },
        { "three held: releasing the middle one changes nothing", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, on (55) }, { 0.9, off (52) } }, Expect::kept, 55 },
        { "releasing a held note that is not sounding", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, off (48) } }, Expect::kept, 52 },
        { "repeated note moves to the top of the stack", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, on (48) }, { 0.9, off (48) } }, Expect::kept, 52 },
        { "velocity 0 note-on is a note-off", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, on (52, 0) } }, Expect::kept, 48 },
        { "velocity 0 note-on of the only note", false, { { 0.0, on (48) }, { 0.3, on (48, 0) } }, Expect::released, 0 },
        { "last held note released", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, off (48) }, { 0.9, off (52) } }, Expect::released, 0 },
        { "all notes off on another channel", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, juce::MidiMessage::allNotesOff (5) } }, Expect::released, 0 },
        { "all sound off on channel 16", false,
          { { 0.0, on (48) }, { 0.3, on (52) }, { 0.6, juce::MidiMessage::allSoundOff (16) } }, Expect::released, 0 },
        { "notes on other channels share the stack", false,
          { { 0.0, on (48, 100, 3) }, { 0.3, on (52, 100, 9) }, { 0.6, off (52, 9) } }, Expect::kept, 48 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuarvexAudioProcessor p;
        // A slow attack and a low sustain make a retrigger audible as a swell.
        set (p, "ampAttack", 0.05f);
        set (p, "ampDecay", 0.05f);
        set (p, "ampSustain", 0.3f);
        set (p, "ampRelease", 0.05f);
        set (p, "mod1Amount", 0.0f);   // velocity does not change the level
        // Legato is an on/off parameter set to 1 or 0 for each case.
        set (p, "legato", c.legato ? 1.0f : 0.0f);
        prepare (p);

        // Converts each case's times in seconds to sample stamps for play.
        std::vector<TimedMessage> events;
        for (const auto& [seconds, message] : c.events)
            events.push_back ({ samplesFor (seconds), message });
        const double last = c.events.back().first;
        // Renders 0.4 s past the last event, which covers the release checks and the pitch window.
        const auto audio = ::play (p, events, samplesFor (last + 0.4), 512);

        // before covers [last - 0.06, last - 0.01), ending ahead of the event; justAfter covers 5
        // ms to 50 ms after it.
        const float before = rmsAt (audio, last - 0.06, 0.05);
        const float justAfter = rmsAt (audio, last + 0.005, 0.045);
        // If nothing sounds before the last event the case proves nothing, so it is reported and
        // the loop moves on.
        if (before < 0.02f)
        {
            ADD_FAILURE() << "silent before the last event";
            continue;
        }

        switch (c.expect)
        {
            case Expect::retriggered:
                // A retrigger must raise the level to more than 1.5 times what it was before.
                EXPECT_GT (justAfter, before * 1.5f);
                break;
            case Expect::kept:
                // Keeping the envelope means the level after stays within 10 % of the level
                // before.
                EXPECT_NEAR (justAfter / before, 1.0f, 0.1f);
                break;
            case Expect::released:
                // Through the release, not cut.
                EXPECT_GT (rmsAt (audio, last + 0.001, 0.01), before * 0.3f);
                // 0.2 s later, well past the 0.05 s release, the output must be essentially
                // silent.
                EXPECT_LT (rmsAt (audio, last + 0.2, 0.2), 1e-5f);
                break;
        }

        if (c.expect != Expect::released)
        {
            // The pitch over [last + 0.2, last + 0.4) must be within 0.05 semitone of the expected
            // note.
            EXPECT_NEAR (noteAt (audio, last + 0.2, 0.2), c.soundingNote, 0.05);
        }
    }
}

TEST_F (ProcessorFixture, PitchBendSpansMinus2ToJustUnderPlus2Semitones)
{
    // Wheel value maps to (value − 8192) / 8192 × 2 semitones: 16383 gives 8191 / 4096 = 1.99976
    // and 4096 gives −1, so the top never quite reaches +2.
    const std::pair<int, double> bends[] = { { 0, -2.0 }, { 8192, 0.0 }, { 16383, 1.99976 }, { 4096, -1.0 } };

    for (const auto& [value, semitones] : bends)
    {
        SCOPED_TRACE (value);
        QuarvexAudioProcessor p;
        prepare (p);
        // The wheel is sent on channel 2 and the note on channel 1 at the same sample, wheel
        // first, so the bend is in place when the note starts.
        const auto audio = ::play (p, { { 0, juce::MidiMessage::pitchWheel (2, value) }, { 0, on (57) } }, samplesFor (0.5), 512);
        // Skips the first 0.1 s and measures over the following 0.4 s.
        EXPECT_NEAR (noteAt (audio, 0.1, 0.4), 57.0 + semitones, 0.01);
    }
}

TEST_F (ProcessorFixture, GlideApproachesTheNewNoteWithItsTimeConstant)
{
    set ("glideTime", 0.1f);
    const auto audio = play ({ { 0, on (48) }, { samplesFor (0.5), on (60) } }, 1.1);

    // A note from silence starts at its own pitch at once.
    EXPECT_NEAR (noteAt (audio, 0.005, 0.03), 48.0, 0.1);
    // Later in the note the pitch is held to a tighter 0.02 semitone.
    EXPECT_NEAR (noteAt (audio, 0.3, 0.2), 48.0, 0.02);

    // The second, overlapping note glides exponentially in semitones: 63 % of the way after 0.1 s.
    const auto glide = periodsBetween (audio, 0.52, 0.9);
    // Requires more than 50 single periods between 0.52 and 0.9 s, so the curve is sampled
    // densely.
    ASSERT_GT (glide.size(), 50u);
    bool sawTimeConstant = false;
    for (const auto& [seconds, note] : glide)
    {
        const double t = seconds - 0.5;
        // At t = 0.1 the expected pitch is 48 + 12 × (1 − e^−1) ≈ 55.59.
        EXPECT_NEAR (note, 48.0 + 12.0 * (1.0 - std::exp (-t / 0.1)), 0.1) << "at t = " << t;
        // Confirms that some period is centred within 5 ms of t = 0.1, so the time constant itself
        // was tested.
        sawTimeConstant = sawTimeConstant || std::abs (t - 0.1) < 0.005;
    }
    EXPECT_TRUE (sawTimeConstant);
    // The 1.0–1.1 s window is centred 0.55 s into the glide, 5.5 time constants, leaving 12 ×
    // e^−5.5 ≈ 0.049 semitone still to go.
    EXPECT_NEAR (noteAt (audio, 1.0, 0.1), 60.0 - 12.0 * std::exp (-5.5), 0.01);
}

TEST_F (ProcessorFixture, NoteAfterSilenceDoesNotGlide)
{
    // A 2 s glide would make any slide from 48 obvious, and the 10 ms release ends the first note
    // well before the second.
    set ("glideTime", 2.0f);
    set ("ampRelease", 0.01f);
    const auto audio = play ({ { 0, on (48) }, { samplesFor (0.3), off (48) }, { samplesFor (0.5), on (60) } }, 0.6);

    // Confirms that the gap before the second note is silent, so that note truly starts from
    // silence.
    EXPECT_LT (rmsAt (audio, 0.4, 0.1), 1e-6f);
    EXPECT_NEAR (noteAt (audio, 0.505, 0.03), 60.0, 0.1);
}

TEST_F (ProcessorFixture, ControllersAndTempoReachTheEngine)
{
    // A play head that reports only a tempo; an empty Optional models a host that gives a position
    // without a bpm.
    struct PlayHead final : juce::AudioPlayHead
    {
        juce::Optional<double> bpm;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }
    };

    // The fallback tempo used whenever the host supplies no usable bpm.
    set ("lfoSyncBpm", 90.0f);
    PlayHead playHead;

    struct Case
    {
        const char* name;
        bool withPlayHead;
        juce::Optional<double> hostBpm;
        float expectedBpm;
        bool fromHost;
    };
    // The cases run in order on one processor, one 64-sample block each. After a host tempo, a
    // later block without a usable one must fall back to 90 again.
    const Case cases[] = {
        { "no play head", false, {}, 90.0f, false },
        { "host tempo, not clamped", true, 300.0, 300.0f, true },
        { "play head without tempo", true, {}, 90.0f, false },
        { "zero host tempo", true, 0.0, 90.0f, false },
        { "host tempo again", true, 20.0, 20.0f, true },
        { "NaN host tempo", true, std::numeric_limits<double>::quiet_NaN(), 90.0f, false },
        { "infinite host tempo", true, std::numeric_limits<double>::infinity(), 90.0f, false },
    };

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    for (const auto& c : cases)
    {
        playHead.bpm = c.hostBpm;
        processor.setPlayHead (c.withPlayHead ? &playHead : nullptr);
        processor.processBlock (block, midi);
        EXPECT_FLOAT_EQ (processor.engine.bpm.load(), c.expectedBpm) << c.name;
        EXPECT_EQ (processor.tempoFromHost.load(), c.fromHost) << c.name;
    }
    // Detaches the local play head before it goes out of scope while the fixture's processor lives
    // on.
    processor.setPlayHead (nullptr);

    // CC 1 value 127 on channel 7 gives mod wheel 1.0, and pressure 64 on channel 3 gives 64 / 127
    // ≈ 0.504; the channels other than 1 show these are taken from any channel.
    midi.addEvent (juce::MidiMessage::controllerEvent (7, 1, 127), 0);
    midi.addEvent (juce::MidiMessage::channelPressureChange (3, 64), 10);
    processor.processBlock (block, midi);
    EXPECT_FLOAT_EQ (processor.engine.modWheel.load(), 1.0f);
    EXPECT_FLOAT_EQ (processor.engine.aftertouch.load(), 64.0f / 127.0f);
}

//==============================================================================
TEST_F (ProcessorFixture, MonoBusGetsTheSumOfTheStereoChannels)
{
    auto render = [] (int channels)
    {
        QuarvexAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        // The layout is applied before prepare, so the processor is prepared for the channel count
        // it will render.
        EXPECT_TRUE (p.setBusesLayout (layout));
        set (p, "stereoMode", 0.0f);   // wide: the two channels differ
        set (p, "osc2Level", 0.0f);
        set (p, "osc2Detune", 25.0f);
        prepare (p);
        // channels sets both the render buffer width and the bus layout, so mono renders into a
        // one-channel buffer.
        return ::play (p, { { 0, on (45) }, { samplesFor (0.3), off (45) } }, samplesFor (0.5), 512, channels);
    };

    const auto stereo = render (2);
    const auto mono = render (1);
    ASSERT_GT (analysis::rms (stereo.getReadPointer (0), stereo.getNumSamples()), 0.05f);

    float sideEnergy = 0.0f;
    for (int i = 0; i < stereo.getNumSamples(); ++i)
    {
        const float l = stereo.getSample (0, i), r = stereo.getSample (1, i);
        sideEnergy += std::abs (l - r);
        // 0.7071068 is 1/√2: with l = 0.5 and r = 0.3, the mono sample must be 0.5657.
        ASSERT_NEAR (mono.getSample (0, i), (l + r) * 0.7071068f, 1e-6f) << "sample " << i;
    }
    // A summed channel difference over 1 proves the stereo channels differ, so the sum check above
    // is not trivial.
    EXPECT_GT (sideEnergy, 1.0f);
}

TEST_F (ProcessorFixture, AnyParametersAndMidiGiveFiniteBoundedOutput)
{
    // A fixed seed makes any failing sequence of blocks, parameters and events repeat exactly.
    juce::Random random (0x5eed);
    QuarvexAudioProcessor p;
    // A 1024-sample maximum block, matching the largest block size drawn below.
    prepare (p, 1024);
    auto& parameters = p.getParameterList();

    auto randomiseParameters = [&]
    {
        for (auto* parameter : parameters)
        {
            // 10 % exactly 0, 10 % exactly 1 and otherwise uniform, so the ends of every range are
            // hit often.
            const int pick = random.nextInt (10);
            const float value = pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
            parameter->setValueNotifyingHost (value);
        }
    };

    auto randomMessage = [&]() -> juce::MidiMessage
    {
        const int channel = 1 + random.nextInt (16);
        // Of the 12 branches, three are note-ons with velocity 1–127 and two are note-offs. The
        // others are a zero-velocity note-on, pitch wheel, pressure, mod wheel, any CC 0–119 and
        // polyphonic aftertouch. The last branch is mostly full-velocity notes, with an occasional
        // all-notes-off.
        switch (random.nextInt (12))
        {
            case 0: case 1: case 2: return on (random.nextInt (128), 1 + random.nextInt (127), channel);
            case 3: case 4: return off (random.nextInt (128), channel);
            case 5: return juce::MidiMessage::noteOn (channel, random.nextInt (128), (juce::uint8) 0);
            case 6: return juce::MidiMessage::pitchWheel (channel, random.nextInt (16384));
            case 7: return juce::MidiMessage::channelPressureChange (channel, random.nextInt (128));
            case 8: return juce::MidiMessage::controllerEvent (channel, 1, random.nextInt (128));
            case 9: return juce::MidiMessage::controllerEvent (channel, random.nextInt (120), random.nextInt (128));
            case 10: return juce::MidiMessage::aftertouchChange (channel, random.nextInt (128), random.nextInt (128));
            default: return random.nextInt (8) == 0 ? juce::MidiMessage::allNotesOff (channel) : on (random.nextInt (128), 127, channel);
        }
    };

    juce::AudioBuffer<float> block (2, 1024);
    juce::MidiBuffer midi;
    const int total = samplesFor (4.0);
    int rendered = 0, audible = 0;

    while (rendered < total)
    {
        // Parameters change on roughly one block in eight, sometimes while notes are held.
        if (random.nextInt (8) == 0)
            randomiseParameters();

        // Block sizes range from 1 to 1024 samples, within the prepared maximum.
        const int n = 1 + random.nextInt (1024);
        block.setSize (2, n, false, false, true);
        midi.clear();
        // The loop runs nextInt (4) times, adding 0 to 3 events at random positions inside the
        // block.
        for (int e = random.nextInt (4); --e >= 0;)
            midi.addEvent (randomMessage(), random.nextInt (n));

        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* samples = block.getReadPointer (ch);
            // Stops at the first bad block and reports how many samples had already rendered, to
            // locate the failure.
            ASSERT_TRUE (analysis::allFinite (samples, n)) << "after " << rendered << " samples";
            ASSERT_LE (analysis::peak (samples, n), 100.0f) << "after " << rendered << " samples";
        }
        // Counts the samples of blocks whose left channel peaks above 1e-3 toward the audibility
        // check.
        if (analysis::peak (block.getReadPointer (0), n) > 1e-3f)
            audible += n;
        rendered += n;
    }

    // The random patches must actually have played for the check above to mean anything.
    EXPECT_GT (audible, total / 4);
}
