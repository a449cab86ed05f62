#include "support/AudioAnalysis.h"
#include "support/ParameterTable.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

namespace
{
struct EngineFixture : ::testing::Test
{
    ParameterTable params;
    SynthEngine engine { params };

    void prepare (double rate = 48000.0, int block = 512) { engine.prepare (rate, block); }

    // Renders in host blocks of `block` samples.
    juce::AudioBuffer<float> render (int numSamples, int channels = 2, int block = 512)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();
        for (int start = 0; start < numSamples; start += block)
            engine.render (buffer, start, std::min (block, numSamples - start));
        return buffer;
    }

    static std::vector<float> channel (const juce::AudioBuffer<float>& b, int ch, int start = 0, int count = -1)
    {
        if (count < 0)
            count = b.getNumSamples() - start;
        return { b.getReadPointer (ch) + start, b.getReadPointer (ch) + start + count };
    }
};

float rmsOf (const std::vector<float>& v) { return analysis::rms (v.data(), (int) v.size()); }

// A fresh engine on `table`, prepared at 48 kHz, plays `note` from silence at full velocity.
juce::AudioBuffer<float> playFromSilence (const ParameterTable& table, int note, int numSamples)
{
    SynthEngine e { table };
    e.prepare (48000.0, 512);
    e.noteOn (note, 1.0f, false);
    juce::AudioBuffer<float> out (2, numSamples);
    out.clear();
    e.render (out, 0, numSamples);
    return out;
}

// Both oscillators with distortion and hard sync, the sub, drive and a resonant filter: a
// patch in which every stage of each channel has state of its own.
void setEveryStageRunning (ParameterTable& table)
{
    table.set ("osc2Level", -6.0f);
    table.set ("osc2Wave", 1.0f);
    table.set ("osc2DcwDepth", 0.7f);
    table.set ("syncOsc2", 1.0f);
    table.set ("subLevel", -12.0f);
    table.set ("drive", 9.0f);
    table.set ("filterCutoff", 1500.0f);
    table.set ("filterReso", 0.4f);
}
} // namespace

TEST_F (EngineFixture, DefaultPatchPlaysA440InStereo)
{
    prepare();
    engine.noteOn (69, 1.0f, false);
    const auto out = render (48000);

    const auto left = channel (out, 0);
    const auto right = channel (out, 1);
    ASSERT_TRUE (analysis::allFinite (left.data(), 48000));
    EXPECT_EQ (left, right);
    EXPECT_NEAR (analysis::dominantFrequency (left.data() + 4800, 24000, 48000.0, 200.0, 2000.0), 440.0, 0.5);
    EXPECT_GT (analysis::rms (left.data() + 4800, 24000), 0.05f);
}

TEST_F (EngineFixture, NoteFromSilenceFadesInAlongSmoothstepOver3ms)
{
    // Zero attack and decay: without the fade-in the note would start at full level.
    params.set ("ampAttack", 0.0f);
    params.set ("ampDecay", 0.0f);
    params.set ("mod1Amount", 0.0f);
    prepare();
    engine.noteOn (69, 1.0f, false);
    const auto out = render (4800);
    const float* left = out.getReadPointer (0);

    EXPECT_EQ (left[0], 0.0f);

    const float steadyPeak = analysis::peak (left + 2400, 2400);
    ASSERT_GT (steadyPeak, 0.1f);

    // 144 samples (3 ms at 48 kHz) along 3u^2 - 2u^3, then full gain. The oversampler's
    // filter delays the signal by a few samples, hence the small slack in time.
    const int fadeLength = 144;
    for (int i = 1; i < fadeLength; ++i)
    {
        const float u = std::min (1.0f, (float) (i + 4) / fadeLength);
        ASSERT_LE (std::abs (left[i]), (3.0f - 2.0f * u) * u * u * steadyPeak * 1.02f + 1.0e-3f) << "sample " << i;
    }
    EXPECT_LT (analysis::peak (left, 30), 0.1f * steadyPeak);
    EXPECT_NEAR (analysis::peak (left + fadeLength, 110), steadyPeak, 0.02f * steadyPeak);
}

TEST_F (EngineFixture, SilentVoiceAddsNothing)
{
    prepare();
    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, 0.25f);

    engine.render (buffer, 0, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.25f);
}

TEST_F (EngineFixture, HostBlockSizeDoesNotChangeTheSound)
{
    params.set ("filterCutoff", 900.0f);
    params.set ("filterEnvAmount", 24.0f);
    params.set ("osc1DcwDepth", 0.8f);
    params.set ("lfo1Depth", 0.5f);
    params.set ("mod2Source", 5.0f);
    params.set ("mod2Dest", 1.0f);
    params.set ("mod2Amount", 0.3f);

    // Prepared for small blocks, the engine renders in chunks of 64 whatever the host hands it.
    std::vector<std::vector<float>> results;
    for (int block : { 512, 37, 1 })
    {
        SynthEngine e { params };
        e.prepare (48000.0, 16);
        e.noteOn (40, 0.8f, false);
        juce::AudioBuffer<float> out (2, 9600);
        out.clear();
        for (int start = 0; start < 9600; start += block)
            e.render (out, start, std::min (block, 9600 - start));
        results.push_back (channel (out, 0));
    }

    EXPECT_EQ (results[0], results[1]);
    EXPECT_EQ (results[0], results[2]);
}

TEST_F (EngineFixture, InvalidSampleRatesLeaveTheEngineSilent)
{
    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SynthEngine e { params };
        e.prepare (rate, 512);
        e.noteOn (60, 1.0f, false);
        juce::AudioBuffer<float> out (2, 512);
        out.clear();
        e.render (out, 0, 512);
        EXPECT_EQ (out.getMagnitude (0, 512), 0.0f) << "rate " << rate;

        // A valid prepare afterwards plays again.
        e.prepare (48000.0, 512);
        e.noteOn (60, 1.0f, false);
        e.render (out, 0, 512);
        EXPECT_TRUE (analysis::allFinite (out.getReadPointer (0), 512));
        EXPECT_GT (out.getMagnitude (0, 512), 0.0f);
    }
}

TEST_F (EngineFixture, PluckReleasedDuringItsDecayFadesOverTheReleaseTime)
{
    // Sustain 0: the release starts from wherever the decay is, and lasts the release time.
    params.set ("ampAttack", 0.001f);
    params.set ("ampDecay", 1.0f);
    params.set ("ampSustain", 0.0f);
    params.set ("ampRelease", 0.2f);
    params.set ("mod1Amount", 0.0f);
    prepare();
    engine.noteOn (45, 1.0f, false);
    render (4800);
    engine.releaseAll();
    const auto out = render (14400);
    const auto left = channel (out, 0);

    // No click: the first 10 ms after the release stay close to the level before it.
    const float early = analysis::rms (left.data(), 480);
    EXPECT_GT (early, 0.05f);
    // Halfway through the release about half the amplitude remains (a linear ramp).
    const float middle = analysis::rms (left.data() + 4320, 480);
    EXPECT_NEAR (middle / early, 0.5f, 0.12f);
    // And the voice is silent once the release time has passed.
    EXPECT_LT (analysis::peak (left.data() + 10080, 4320), 1.0e-3f);
    EXPECT_FALSE (engine.isSounding());
}

TEST_F (EngineFixture, GlideIsAnExponentialApproachInPitch)
{
    params.set ("glideTime", 0.1f);
    prepare();
    engine.noteOn (45, 1.0f, false);   // 110 Hz, from silence: no glide
    const auto first = render (4800);
    EXPECT_NEAR (analysis::zeroCrossingFrequency (first.getReadPointer (0) + 960, 3840, 48000.0), 110.0, 1.0);

    engine.noteOn (57, 1.0f, false);   // an octave up, while sounding
    const auto glide = render (48000);
    // After one time constant 63 % of the 12 semitones are covered.
    const auto* g = glide.getReadPointer (0);
    const double atTau = analysis::zeroCrossingFrequency (g + 4800 - 600, 1200, 48000.0);
    const double semitones = 12.0 * std::log2 (atTau / 110.0);
    EXPECT_NEAR (semitones, 12.0 * (1.0 - std::exp (-1.0)), 0.6);
    EXPECT_NEAR (analysis::zeroCrossingFrequency (g + 38400, 9600, 48000.0), 220.0, 1.0);
}

TEST_F (EngineFixture, LegatoNoteKeepsTheEnvelopeRunning)
{
    params.set ("ampSustain", 0.5f);
    params.set ("ampDecay", 0.01f);
    params.set ("mod1Amount", 0.0f);
    prepare();
    engine.noteOn (45, 1.0f, false);
    render (9600);
    const float sustained = rmsOf (channel (render (4800), 0));

    engine.noteOn (52, 1.0f, true);
    const auto after = render (960);
    // A retrigger would jump back to full level; legato stays at the sustain level.
    EXPECT_NEAR (analysis::rms (after.getReadPointer (0), 960) / sustained, 1.0f, 0.15f);
}

TEST_F (EngineFixture, OctaveShiftsAndClampsNotes)
{
    params.set ("octave", 4.0f);   // +2
    prepare();
    engine.noteOn (110, 1.0f, false);   // 134 clamps to 127
    const auto out = render (9600);
    const double expected = 440.0 * std::pow (2.0, (127 - 69) / 12.0);
    EXPECT_NEAR (analysis::dominantFrequency (out.getReadPointer (0) + 2400, 7200, 48000.0, 10000.0, 14000.0), expected, 30.0);
}

TEST_F (EngineFixture, MonoBufferGetsTheScaledSumOfBothChannels)
{
    params.set ("stereoMode", 0.0f);   // wide
    params.set ("osc2Level", 0.0f);
    params.set ("osc2Detune", 10.0f);
    prepare();
    engine.noteOn (45, 1.0f, false);
    const auto stereo = render (4800, 2);

    SynthEngine monoEngine { params };
    monoEngine.prepare (48000.0, 512);
    monoEngine.noteOn (45, 1.0f, false);
    juce::AudioBuffer<float> mono (1, 4800);
    mono.clear();
    for (int start = 0; start < 4800; start += 512)
        monoEngine.render (mono, start, std::min (512, 4800 - start));

    for (int i = 0; i < 4800; ++i)
        ASSERT_NEAR (mono.getSample (0, i), (stereo.getSample (0, i) + stereo.getSample (1, i)) * 0.7071068f, 1.0e-6f);
}

TEST_F (EngineFixture, MissingFilterEnvelopeParametersFallBackToDefaults)
{
    for (const auto* id : { "filterAttack", "filterDecay", "filterSustain", "filterRelease", "octave" })
        params.remove (id);
    params.set ("filterCutoff", 200.0f);
    params.set ("filterEnvAmount", 48.0f);
    prepare();
    engine.noteOn (57, 1.0f, false);   // the missing octave reads as index 0: two octaves down, 55 Hz
    const auto out = render (48000);
    EXPECT_TRUE (analysis::allFinite (out.getReadPointer (0), 48000));
    // The envelope decays toward sustain 0.6 within 0.5 s, so the tone darkens but stays open.
    const float bright = analysis::rms (out.getReadPointer (0) + 480, 2400);
    EXPECT_GT (bright, 0.01f);
    EXPECT_NEAR (analysis::zeroCrossingFrequency (out.getReadPointer (0) + 24000, 24000, 48000.0), 55.0, 1.0);
}

namespace
{
// The largest step between two samples of either channel, in [start, start + count).
float largestStep (const juce::AudioBuffer<float>& b, int start, int count)
{
    float step = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        step = std::max (step, analysis::maxStep (b.getReadPointer (ch) + start, count));
    return step;
}

// A low note through drive and a resonant filter on a fresh engine, rendered in blocks of 64
// samples; "drivePosition" starts at `position` and takes each change's value at its sample (a
// multiple of 64). A wide sound has its channels run apart: a detuned second oscillator, which
// "wide" puts a little above in the left and below in the right, and drift.
juce::AudioBuffer<float> playDrivePositions (bool wide, double rate, int numSamples, float position,
                                             const std::vector<std::pair<int, float>>& changes = {})
{
    ParameterTable table;
    table.set ("drive", 18.0f);
    table.set ("filterCutoff", 500.0f);
    table.set ("filterReso", 0.5f);
    table.set ("drivePosition", position);
    if (wide)
    {
        table.set ("stereoMode", 0.0f);
        table.set ("osc2Level", -3.0f);
        table.set ("osc2Detune", 15.0f);
        table.set ("oscDrift", 0.3f);
    }

    SynthEngine e { table };
    e.prepare (rate, 64);
    e.noteOn (40, 1.0f, false);

    juce::AudioBuffer<float> out (2, numSamples);
    out.clear();
    for (int start = 0; start < numSamples; start += 64)
    {
        for (const auto& [at, value] : changes)
            if (at == start)
                table.set ("drivePosition", value);
        e.render (out, start, std::min (64, numSamples - start));
    }
    return out;
}
} // namespace

// Switching the drive between before and after the filter crossfades the two orders over 5 ms:
// no step in either channel comes near a click, measured against the largest steps of the
// sound in either order over the same time, whether the channels run as one or apart (a wide sound), at 44.1 kHz (where the fade
// ends halfway through a sample) as at 48 kHz; flipping back in the middle of a fade continues
// smoothly too.
TEST_F (EngineFixture, DrivePositionChangeCrossfadesWithoutAClick)
{
    for (const bool wide : { false, true })
        for (const double rate : { 44100.0, 48000.0 })
        {
            SCOPED_TRACE (testing::Message() << (wide ? "wide" : "channels alike") << " at " << rate << " Hz");
            const int at = 64 * (int) (rate / 5.0 / 64.0), window = (int) rate / 10, total = at + window;

            const auto before = playDrivePositions (wide, rate, total, 0.0f);
            const auto after = playDrivePositions (wide, rate, total, 1.0f);
            const float ownStep = std::max (largestStep (before, at, window), largestStep (after, at, window));
            // (A click is several times the sound's own largest step: 0.04 and more, where the
            // sound's own are 0.004 to 0.007 and the fades' up to 0.011.)
            const float allowed = ownStep * 2.0f + 0.001f;

            if (wide)
            {
                // The channels run apart: the two-channel chain, left and right each their own.
                auto difference = channel (before, 0, at);
                const auto right = channel (before, 1, at);
                for (size_t i = 0; i < difference.size(); ++i)
                    difference[i] -= right[i];
                ASSERT_GT (rmsOf (difference), 0.02f);
            }

            const auto switched = playDrivePositions (wide, rate, total, 0.0f, { { at, 1.0f } });
            const auto flipped = playDrivePositions (wide, rate, total, 0.0f, { { at, 1.0f }, { at + 64, 0.0f }, { at + 128, 1.0f } });
            for (const auto* out : { &switched, &flipped })
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_TRUE (analysis::allFinite (out->getReadPointer (ch), total));

            EXPECT_LT (largestStep (switched, at, window), allowed) << "the sound's own " << ownStep;
            EXPECT_LT (largestStep (flipped, at, window), allowed) << "the sound's own " << ownStep;
        }
}

TEST_F (EngineFixture, BothChannelsRunEveryStepOfACrossfadeAtEitherRate)
{
    // "wide" without detune or drift: the two channels take the same input, so they must
    // come out the same, through a crossfade and after it. A 5 ms fade at the oversampled
    // rate is 441 steps at 44.1 kHz: it ends halfway through a base sample.
    struct Fade { const char* name; const char* id; float from, to; };
    const Fade fades[] = { { "drive position", "drivePosition", 0.0f, 1.0f },
                           { "drive curve", "driveMode", 0.0f, 1.0f },
                           { "sub routing", "subRouting", 0.0f, 1.0f } };

    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& fade : fades)
        {
            SCOPED_TRACE (testing::Message() << fade.name << " at " << rate << " Hz");
            ParameterTable table;
            table.set ("stereoMode", 0.0f);
            table.set ("filterCutoff", 800.0f);
            table.set ("filterReso", 0.5f);
            table.set ("drive", 12.0f);
            table.set ("subLevel", -6.0f);
            table.set (fade.id, fade.from);
            SynthEngine e { table };
            e.prepare (rate, 512);
            e.noteOn (40, 1.0f, false);

            constexpr int before = 4096, after = 8192;
            juce::AudioBuffer<float> out (2, before + after);
            out.clear();
            e.render (out, 0, before);
            table.set (fade.id, fade.to);
            for (int start = before; start < before + after; start += 512)
                e.render (out, start, 512);

            ASSERT_GT (rmsOf (channel (out, 0, before)), 0.05f);
            const auto left = channel (out, 0), right = channel (out, 1);
            const auto mismatch = std::mismatch (left.begin(), left.end(), right.begin());
            EXPECT_TRUE (mismatch.first == left.end()) << "left and right differ from sample " << (mismatch.first - left.begin());
        }
}

TEST_F (EngineFixture, RandomParametersAndNotesStayFinite)
{
    juce::Random random (1234);
    const auto& definitions = parameterDefinitions();
    prepare (44100.0, 256);

    for (int round = 0; round < 40; ++round)
    {
        for (const auto& d : definitions)
            params.setNormalised (d.id, random.nextFloat());

        if (random.nextInt (4) == 0)
            engine.releaseAll();
        else
            engine.noteOn (random.nextInt (128), random.nextFloat(), random.nextBool());

        engine.pitchBendSemitones = random.nextFloat() * 4.0f - 2.0f;
        engine.modWheel = random.nextFloat();
        engine.aftertouch = random.nextFloat();
        engine.bpm = random.nextFloat() * 300.0f;

        const int length = 1 + random.nextInt (700);
        const auto out = render (length, 2, 1 + random.nextInt (300));
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_TRUE (analysis::allFinite (out.getReadPointer (ch), length)) << "round " << round;
            ASSERT_LT (analysis::peak (out.getReadPointer (ch), length), 1.0e4f) << "round " << round;
        }
    }
}

TEST_F (EngineFixture, IdenticalChannelsAreComputedOnceWithoutChangingTheSound)
{
    // "mono" stereo mode without drift or pre-filter noise renders the left channel once and
    // copies it; "wide" with no detune computes both. The audio must be the same, also after
    // drift and noise are turned on mid-note (when the right channel starts running on its own,
    // also right after a new prepare) and off again.
    const auto renderWith = [] (float stereoMode, bool prepareWhenDriftStarts)
    {
        ParameterTable table;
        table.set ("stereoMode", stereoMode);
        setEveryStageRunning (table);
        SynthEngine e { table };
        e.prepare (48000.0, 256);
        e.noteOn (40, 0.9f, false);

        juce::AudioBuffer<float> out (2, 48000);
        out.clear();
        for (int start = 0, block = 0; start < 48000; start += 256, ++block)
        {
            if (block == 40)
            {
                // A host may prepare again while a note sounds, right before a chunk that
                // needs both channels.
                if (prepareWhenDriftStarts)
                    e.prepare (48000.0, 256);
                table.set ("oscDrift", 0.8f);
            }
            if (block == 80)
                table.set ("noiseLevel", -30.0f);
            if (block == 120)
            {
                table.set ("oscDrift", 0.0f);
                table.set ("noiseLevel", -90.0f);
            }
            e.render (out, start, 256);
        }
        return out;
    };

    for (const bool prepareMidNote : { false, true })
    {
        const auto linked = renderWith (1.0f, prepareMidNote);
        const auto separate = renderWith (0.0f, prepareMidNote);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 48000; ++i)
                ASSERT_EQ (linked.getSample (ch, i), separate.getSample (ch, i))
                    << "channel " << ch << ", sample " << i << (prepareMidNote ? ", prepared mid-note" : "");
    }
}

TEST_F (EngineFixture, ChannelsRunAsOneOnlyWhereTheirStatesAreTheSame)
{
    // In "mono" the engine computes the right channel as the left's copy whenever nothing can
    // make them differ. Drift (moving the oscillators' phases apart) or noise before the filter
    // (filling each channel's filters with its own noise) first sets the channels apart and is
    // turned off mid-note; the note ends, a note from silence follows, then one while it sounds.
    // A note released over its release time leaves its drive, filter and DC blocker states
    // cleared; one cut off at once (no release) leaves them as they were, apart, while the
    // phases of the next note may start together again. On every curve, in both drive
    // positions and whatever the phase mode, the engine must sound bit for bit as one made to
    // compute both channels throughout.
    struct Cause { const char* name; const char* id; float on, off; };
    const Cause drift { "drift", "oscDrift", 1.0f, 0.0f }, noise { "noise before the filter", "noiseLevel", -20.0f, -90.0f };

    struct Row { int curve; float position; const Cause& cause; float phaseMode; bool cut; };
    const Row rows[] = {
        { DriveShaper::soft, 0.0f, drift, 0.0f, false }, { DriveShaper::soft, 0.0f, noise, 1.0f, true },
        { DriveShaper::soft, 1.0f, noise, 2.0f, false }, { DriveShaper::soft, 1.0f, noise, 0.0f, true },
        { DriveShaper::diode, 0.0f, drift, 1.0f, false }, { DriveShaper::diode, 0.0f, noise, 2.0f, true },
        { DriveShaper::diode, 1.0f, noise, 0.0f, false }, { DriveShaper::diode, 1.0f, noise, 1.0f, true },
        { DriveShaper::fold, 0.0f, drift, 2.0f, false }, { DriveShaper::fold, 0.0f, noise, 0.0f, true },
        { DriveShaper::fold, 1.0f, noise, 1.0f, false }, { DriveShaper::fold, 1.0f, noise, 2.0f, true },
    };

    const auto renderWith = [] (const Row& row, bool linkAllowed)
    {
        ParameterTable table;
        table.set ("stereoMode", 1.0f);
        table.set ("phaseMode", row.phaseMode);
        setEveryStageRunning (table);
        table.set ("drive", 15.0f);
        table.set ("driveMode", (float) row.curve);
        table.set ("drivePosition", row.position);
        table.set ("ampRelease", row.cut ? 0.0f : 0.05f);
        table.set (row.cause.id, row.cause.on);
        SynthEngine e { table };
        e.setChannelLinkAllowed (linkAllowed);
        e.prepare (48000.0, 256);

        constexpr int blocks = 150;
        juce::AudioBuffer<float> out (2, blocks * 256);
        out.clear();
        for (int block = 0; block < blocks; ++block)
        {
            if (block == 0)
                e.noteOn (40, 0.9f, false);
            if (block == 40)
                table.set (row.cause.id, row.cause.off);
            if (block == 44)
                e.releaseAll();
            if (block == 90)
            {
                EXPECT_FALSE (e.isSounding());
                e.noteOn (45, 0.9f, false);
            }
            if (block == 120)
                e.noteOn (47, 0.9f, false);
            e.render (out, block * 256, 256);
        }
        return out;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "curve " << row.curve << ", drive position " << row.position << ", " << row.cause.name
                                         << ", phase mode " << row.phaseMode << (row.cut ? ", cut off" : ", released"));
        const auto linked = renderWith (row, true);
        const auto separate = renderWith (row, false);
        ASSERT_GT (rmsOf (channel (separate, 1, 90 * 256)), 0.01f);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto a = channel (linked, ch), b = channel (separate, ch);
            const auto mismatch = std::mismatch (a.begin(), a.end(), b.begin());
            EXPECT_TRUE (mismatch.first == a.end()) << "channel " << ch << " differs from sample " << (mismatch.first - a.begin());
        }
    }
}

TEST_F (EngineFixture, NoiseRoutingSplitsNoiseBeforeAndAfterTheFilter)
{
    // With the filter nearly closed, only noise routed after it stays loud.
    const auto noiseLevelFor = [] (float routing)
    {
        ParameterTable table;
        table.set ("osc1Level", -60.0f);
        table.set ("noiseLevel", 0.0f);
        table.set ("noiseRouting", routing);
        table.set ("filterCutoff", 40.0f);
        const auto out = playFromSilence (table, 60, 9600);
        EXPECT_TRUE (analysis::allFinite (out.getReadPointer (0), 9600));
        return analysis::rms (out.getReadPointer (0) + 4800, 4800);
    };

    const float before = noiseLevelFor (0.0f);
    const float split = noiseLevelFor (0.5f);
    const float after = noiseLevelFor (1.0f);

    EXPECT_GT (after, 0.1f);
    EXPECT_LT (before, after * 0.1f);
    EXPECT_NEAR (split / after, 0.5f, 0.1f);   // half the noise bypasses the filter
}

TEST_F (EngineFixture, NoiseIsItsOwnInEachChannelBeforeAndAfterTheFilter)
{
    for (const float routing : { 0.0f, 1.0f })
    {
        ParameterTable table;
        table.set ("osc1Level", -60.0f);
        table.set ("noiseLevel", 0.0f);
        table.set ("noiseRouting", routing);
        const auto out = playFromSilence (table, 60, 24000);

        const float* left = out.getReadPointer (0) + 4800;
        const float* right = out.getReadPointer (1) + 4800;
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (int i = 0; i < 19200; ++i)
        {
            lr += (double) left[i] * right[i];
            ll += (double) left[i] * left[i];
            rr += (double) right[i] * right[i];
        }
        ASSERT_GT (ll, 1.0) << "routing " << routing;
        EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.1) << "left and right noise correlate, routing " << routing;
    }
}

TEST_F (EngineFixture, NoiseTurnedDownMidNoteFadesOverTheSmoothingTime)
{
    // Noise alone at 0 dB, after the filter, turned down to -90 dB (silence) between two
    // blocks: its level falls in a straight line to 0 over the next 240 samples (5 ms), as
    // every level does, rather than stopping at once. An engine whose noise stays on gives
    // the noise the fade is measured against.
    const auto renderWith = [] (bool turnedDown)
    {
        ParameterTable table;
        table.set ("osc1Level", -120.0f);
        table.set ("noiseLevel", 0.0f);
        table.set ("noiseRouting", 1.0f);
        SynthEngine e { table };
        e.prepare (48000.0, 480);
        e.noteOn (48, 1.0f, false);
        juce::AudioBuffer<float> out (2, 9600);
        out.clear();
        e.render (out, 0, 4800);
        if (turnedDown)
            table.set ("noiseLevel", -90.0f);
        e.render (out, 4800, 4800);
        return out;
    };

    const auto steady = renderWith (false), faded = renderWith (true);
    constexpr int fadeStart = 4800, fadeLength = 240;

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (testing::Message() << "channel " << ch);
        std::vector<float> expected;
        for (int i = 0; i < fadeLength; ++i)
            expected.push_back (steady.getSample (ch, fadeStart + i) * (1.0f - (float) (i + 1) / (float) fadeLength));

        ASSERT_GT (rmsOf (channel (steady, ch, fadeStart, fadeLength)), 0.1f);
        EXPECT_NEAR (rmsOf (channel (faded, ch, fadeStart, fadeLength)), rmsOf (expected), 0.01f * rmsOf (expected));
    }
}

TEST_F (EngineFixture, ColouredNoiseKeepsItsBandLevelsAsTheRoutingReachesEitherEnd)
{
    // Pink and brown noise alone, filter and drive off. Each routing's neighbour differs from
    // it by a thousandth of the split, so the band levels must agree to a small fraction of a
    // dB; a noise filter stepping at another pace at the ends would move them. Brown's low-pass
    // shows its pace everywhere, by decibels. Pink looks much the same at any pace through the
    // middle of the range (its level falls alike in every octave), but not at the top: the
    // faster its filter steps, the more of what lies above the rate folds back in there, so a
    // source drawing two values a sample in place of three is half a decibel quieter at the
    // top, one drawing one value a sample two or three decibels.
    struct Band { double lowHz, highHz; };
    const Band bands[] = { { 100.0, 400.0 }, { 1000.0, 4000.0 }, { 12000.0, 20000.0 } };

    const auto bandLevels = [&bands] (float colour, float routing)
    {
        ParameterTable table;
        table.set ("osc1Level", -120.0f);
        table.set ("osc2Level", -120.0f);
        table.set ("subLevel", -120.0f);
        table.set ("noiseLevel", -6.0f);
        table.set ("noiseColour", colour);
        table.set ("noiseRouting", routing);
        table.set ("filterEnabled", 0.0f);
        table.set ("driveEnabled", 0.0f);
        const auto out = playFromSilence (table, 48, 48000);

        const float* left = out.getReadPointer (0) + 9600;
        EXPECT_TRUE (analysis::allFinite (left, 32768));
        const auto power = analysis::powerSpectrum (left, 32768);
        const double binHz = 48000.0 / (double) ((power.size() - 1) * 2);
        std::vector<double> levels;
        for (const auto& band : bands)
        {
            double sum = 0.0;
            for (auto b = (size_t) std::ceil (band.lowHz / binHz); (double) b * binHz < band.highHz; ++b)
                sum += power[b];
            levels.push_back (10.0 * std::log10 (sum + 1.0e-30));
        }
        return levels;
    };

    for (const float colour : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (colour == 1.0f ? "pink" : "brown");
        const auto allBefore = bandLevels (colour, 0.0f), nearlyAllBefore = bandLevels (colour, 0.001f);
        const auto nearlyAllAfter = bandLevels (colour, 0.999f), allAfter = bandLevels (colour, 1.0f);

        for (size_t b = 0; b < std::size (bands); ++b)
        {
            SCOPED_TRACE (testing::Message() << bands[b].lowHz << " to " << bands[b].highHz << " Hz");
            EXPECT_GT (allBefore[b], -40.0) << "the band holds noise";
            EXPECT_NEAR (allBefore[b], nearlyAllBefore[b], 0.1) << "routing 0 against 0.001, dB";
            EXPECT_NEAR (allAfter[b], nearlyAllAfter[b], 0.1) << "routing 1 against 0.999, dB";
        }
    }
}

TEST_F (EngineFixture, DriveBeforeTheFilterIsDarkerThanDriveAfterIt)
{
    // Heavy drive and a low cutoff: drive first makes harmonics that the filter then takes
    // away; filter first leaves the drive's harmonics in the output.
    const auto brightnessWith = [] (float drivePosition)
    {
        ParameterTable table;
        table.set ("osc1Wave", 0.0f);
        table.set ("osc1DcwDepth", 0.3f);
        table.set ("drive", 24.0f);
        table.set ("filterCutoff", 300.0f);
        table.set ("filterEnvAmount", 0.0f);
        table.set ("drivePosition", drivePosition);
        const auto out = playFromSilence (table, 36, 24000);

        return analysis::powerShareAbove (out.getReadPointer (0) + 8192, 8192, 48000.0, 2000.0);
    };

    const double driveFirst = brightnessWith (0.0f);
    const double filterFirst = brightnessWith (1.0f);
    EXPECT_GT (filterFirst, driveFirst + 15.0) << "drive first " << driveFirst << " dB, filter first " << filterFirst << " dB";
}

TEST_F (EngineFixture, SubRoutingChangeCrossfadesWithoutAClick)
{
    // The sub alone, through heavy drive: before the drive it is squashed, after the filter it is clean.
    params.set ("osc1Level", -60.0f);
    params.set ("subLevel", 0.0f);
    params.set ("drive", 24.0f);
    prepare (48000.0, 64);
    engine.noteOn (33, 1.0f, false);
    const auto preDrive = render (9600, 2, 64);
    const float steadyStep = analysis::maxStep (preDrive.getReadPointer (0) + 4800, 4800);
    const float squashed = analysis::rms (preDrive.getReadPointer (0) + 4800, 4800);

    params.set ("subRouting", 1.0f);
    const auto switching = render (9600, 2, 64);
    const float clean = analysis::rms (switching.getReadPointer (0) + 4800, 4800);

    EXPECT_GT (clean, squashed * 2.0f) << "after the filter the sub bypasses the drive";
    EXPECT_LT (analysis::maxStep (switching.getReadPointer (0), 4800), std::max (steadyStep, analysis::maxStep (switching.getReadPointer (0) + 4800, 4800)) * 1.5f);
}
