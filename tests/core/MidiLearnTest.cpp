#include "core/QuarvexAudioProcessor.h"
#include "core/StateDocument.h"
#include "support/AudioAnalysis.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace
{
struct MidiLearnFixture : ::testing::Test
{
    QuarvexAudioProcessor p;
    juce::AudioBuffer<float> buffer { 2, 64 };

    void SetUp() override { p.prepareToPlay (48000.0, 64); }

    void send (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        p.processBlock (buffer, midi);
    }

    void controller (int cc, int value, int channel = 1) { send (juce::MidiMessage::controllerEvent (channel, cc, value)); }

    float treeValue (const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

    // Lets the processor's 33 ms timer run until the parameter reaches `expected`.
    bool handOver (const char* id, float expected)
    {
        return runMessagesUntil ([&] { return treeValue (id) == expected; });
    }
};
} // namespace

TEST_F (MidiLearnFixture, LearnedControllerReachesTheTreeTheHostAndTheState)
{
    p.setPresetInfo ("clean", "factory:init_clean.xml");
    p.armMidiLearn ("drive");
    EXPECT_TRUE (p.isMidiLearnArmedFor ("drive"));

    controller (20, 127, 5);

    EXPECT_EQ (p.learnArmedParam.load(), -1);
    EXPECT_FALSE (p.isMidiLearnArmedFor ("drive"));
    EXPECT_EQ (p.getControllerMapping (20), p.indexOfParameter ("drive"));

    ASSERT_TRUE (handOver ("drive", 24.0f));
    EXPECT_EQ (p.parameters.getParameter ("drive")->getValue(), 1.0f);
    EXPECT_TRUE (p.presetDirty.load());

    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* map = xml->getChildByName ("MIDILEARN") != nullptr ? xml->getChildByName ("MIDILEARN")->getChildByName ("MAP") : nullptr;
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getIntAttribute ("cc"), 20);
    EXPECT_EQ (map->getStringAttribute ("param"), "drive");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == "drive")
        {
            EXPECT_EQ (param->getDoubleAttribute ("value"), 24.0);
        }
    }

    // The same controller later learned for another parameter no longer moves drive: a value
    // that would move drive far from where it is moves only the new parameter.
    p.armMidiLearn ("filterReso");
    controller (20, 0);
    ASSERT_TRUE (handOver ("filterReso", 0.0f));
    controller (20, 127);
    ASSERT_TRUE (handOver ("filterReso", 1.0f));
    controller (20, 0);
    ASSERT_TRUE (handOver ("filterReso", 0.0f));
    EXPECT_EQ (treeValue ("drive"), 24.0f);
}

TEST_F (MidiLearnFixture, ChoicesAndSwitchesTakeTheirValuesFromTheControllerRange)
{
    struct Case
    {
        const char* id;
        int value;
        float expected;
    };

    // driveMode has three items: 0..31 first, 32..95 second, 96.. third; filterModel has four:
    // 0..21 first, 22..63 second, 64..105 third, 106.. fourth.
    const Case cases[] = {
        { "driveMode", 0, 0.0f }, { "driveMode", 31, 0.0f }, { "driveMode", 32, 1.0f }, { "driveMode", 95, 1.0f },
        { "driveMode", 96, 2.0f }, { "driveMode", 127, 2.0f },
        { "filterModel", 21, 0.0f }, { "filterModel", 22, 1.0f }, { "filterModel", 63, 1.0f },
        { "filterModel", 64, 2.0f }, { "filterModel", 105, 2.0f }, { "filterModel", 106, 3.0f },
        { "legato", 63, 0.0f }, { "legato", 64, 1.0f }, { "legato", 0, 0.0f },
        { "osc1Level", 0, -60.0f }, { "osc1Level", 127, 6.0f },
    };

    for (const auto& c : cases)
    {
        // Start every case from the end of the range farther from the expected value, so the
        // controller must move the parameter.
        auto* parameter = p.parameters.getParameter (c.id);
        const float low = parameter->convertFrom0to1 (0.0f), high = parameter->convertFrom0to1 (1.0f);
        const float away = std::abs (c.expected - low) > std::abs (c.expected - high) ? low : high;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (away));
        ASSERT_NE (treeValue (c.id), c.expected) << c.id;

        p.armMidiLearn (c.id);
        controller (30, c.value);
        EXPECT_TRUE (handOver (c.id, c.expected)) << c.id << " at " << c.value << " reads " << treeValue (c.id);
    }
}

TEST_F (MidiLearnFixture, ControllerMovesAreHeardInTheNextBlockWithoutTheMessageLoop)
{
    // A bright saw into a low ladder cutoff: the controller opens the filter. No message is
    // dispatched until the end, as in an offline render where the message thread never runs
    // between blocks.
    const std::pair<const char*, float> patch[] = {
        { "osc1Wave", 0.0f }, { "osc1DcwDepth", 1.0f }, { "filterCutoff", 80.0f }, { "filterReso", 0.0f },
        { "filterEnvAmount", 0.0f }, { "ampAttack", 0.0f }, { "ampSustain", 1.0f },
    };
    for (const auto& [id, value] : patch)
        p.parameters.getParameter (id)->setValueNotifyingHost (p.parameters.getParameter (id)->convertTo0to1 (value));
    p.setPresetInfo ("dark", "factory:dark.xml");

    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    const auto render = [&] (std::optional<int> ccValue)
    {
        juce::MidiBuffer midi;
        if (ccValue.has_value())
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, *ccValue), 0);
        p.processBlock (block, midi);
        return block;
    };
    // How bright the left channel is: the share of its power above 2 kHz.
    const auto brightness = [] (const juce::AudioBuffer<float>& b)
    {
        return analysis::powerShareAbove (b.getReadPointer (0), b.getNumSamples(), 48000.0, 2000.0);
    };

    p.armMidiLearn ("filterCutoff");
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);   // learns, keeps the cutoff low
        p.processBlock (block, midi);
    }
    for (int i = 0; i < 8; ++i)
        render ({});

    // Each move is heard in the block that follows it, before any hand-off.
    const double closed = brightness (render ({}));
    double previous = closed;
    for (const int value : { 40, 70, 100, 127 })
    {
        render (value);
        const double now = brightness (render ({}));
        EXPECT_GT (now, previous + 1.0) << "controller value " << value;
        previous = now;
    }
    EXPECT_GT (previous, closed + 30.0);
    EXPECT_NEAR (treeValue ("filterCutoff"), 80.0f, 1e-3f);   // nothing handed over yet
    EXPECT_FALSE (p.presetDirty.load());

    // Once the message loop runs, the tree, the host's value, the dirty flag and the saved state follow.
    ASSERT_TRUE (handOver ("filterCutoff", 20000.0f));
    EXPECT_EQ (p.parameters.getParameter ("filterCutoff")->getValue(), 1.0f);
    EXPECT_TRUE (p.presetDirty.load());
    const auto state = p.getStateXml();
    EXPECT_EQ (state->getChildByAttribute ("id", "filterCutoff")->getDoubleAttribute ("value"), 20000.0);

    // The sound stays where the controller left it.
    EXPECT_NEAR (brightness (render ({})), previous, 1.0);

    // The knob turned back to where it stood when the controller was learned: the knob now
    // has the say, and the filter closes again.
    auto& cutoff = *p.parameters.getParameter ("filterCutoff");
    cutoff.setValueNotifyingHost (cutoff.convertTo0to1 (80.0f));
    for (int i = 0; i < 8; ++i)
        render ({});
    EXPECT_NEAR (brightness (render ({})), closed, 1.0);
}

TEST_F (MidiLearnFixture, LoadsWhileControllersArriveNeverHandOverAStrayValue)
{
    // The audio thread keeps sending the learned controller at its top while the message
    // thread applies presets and hands values over. Drive may read the preset's value or the
    // controller's, never anything else (such as a value cleared to 0 behind a pending flag).
    p.armMidiLearn ("drive");
    controller (20, 127);
    const auto preset = quarvex::state::parseDocument (R"(<PARAMS><PARAM id="drive" value="12"/></PARAMS>)");
    ASSERT_NE (preset, nullptr);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> audioBuffer (2, 32);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
        while (! stop.load())
            p.processBlock (audioBuffer, midi);
    });

    std::set<float> seen;
    const auto until = juce::Time::getMillisecondCounter() + 400;
    while (juce::Time::getMillisecondCounter() < until)
    {
        p.applyStateXml (*preset);
        seen.insert (treeValue ("drive"));
        uitest::runDisplayTick();   // hands over what the audio thread queued meanwhile
        seen.insert (treeValue ("drive"));
    }
    stop = true;
    audio.join();

    for (const float value : seen)
        EXPECT_TRUE (value == 12.0f || value == 24.0f) << "drive read " << value;
}

TEST_F (MidiLearnFixture, AllNotesOffAndSoundOffNeverBind)
{
    p.armMidiLearn ("drive");
    controller (120, 127);
    controller (123, 127, 9);
    EXPECT_TRUE (p.isMidiLearnArmedFor ("drive"));
    EXPECT_EQ (p.getControllerMapping (120), -1);
    EXPECT_EQ (p.getControllerMapping (123), -1);

    // An unknown id disarms.
    p.armMidiLearn ("noSuchParameter");
    EXPECT_EQ (p.learnArmedParam.load(), -1);
    p.armMidiLearn ("drive");
    p.cancelMidiLearn();
    EXPECT_FALSE (p.isMidiLearnArmedFor ("drive"));
}

TEST_F (MidiLearnFixture, LearnedModWheelStillMovesTheModWheel)
{
    p.armMidiLearn ("filterReso");
    controller (1, 127);
    EXPECT_EQ (p.engine.modWheel.load(), 1.0f);
    EXPECT_TRUE (handOver ("filterReso", 1.0f));
}

TEST_F (MidiLearnFixture, LoadsDropValuesNotYetHandedOver)
{
    p.armMidiLearn ("drive");
    controller (20, 127);   // queued, not handed over yet

    juce::MemoryBlock fresh;
    QuarvexAudioProcessor().getStateInformation (fresh);
    p.setStateInformation (fresh.getData(), (int) fresh.getSize());

    // Several ticks of the hand-off's clock, however busy the machine is.
    for (int tick = 0; tick < 6; ++tick)
        uitest::runDisplayTick();

    EXPECT_EQ (treeValue ("drive"), 0.0f);
}

TEST (MidiLearn, ALoadThatLeavesTheTreeAloneStillDropsTheLearnedValue)
{
    // The tree holds the output gain at its default (-6 dB). A learned controller at its
    // bottom turns it down to -60 dB: the engine hears that at once, the hand-off is queued.
    // Then a document with -6 dB is loaded: the tree's value does not change, yet the loaded
    // -6 dB is what must play, now and after the hand-off's next tick.
    juce::MemoryBlock hostState;
    QuarvexAudioProcessor().getStateInformation (hostState);
    const auto preset = quarvex::state::parseDocument (R"(<PARAMS><PARAM id="outputGain" value="-6"/></PARAMS>)");
    ASSERT_NE (preset, nullptr);

    const std::pair<const char*, std::function<void (QuarvexAudioProcessor&)>> loads[] = {
        { "host state", [&] (QuarvexAudioProcessor& p) { p.setStateInformation (hostState.getData(), (int) hostState.getSize()); } },
        { "preset document", [&] (QuarvexAudioProcessor& p) { ASSERT_TRUE (p.applyStateXml (*preset)); } },
    };

    // The level of a held note, a quarter of a second in.
    const auto noteLevel = [] (QuarvexAudioProcessor& p)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
        for (int i = 0; i < 24; ++i)
        {
            p.processBlock (block, midi);
            midi.clear();
        }
        return analysis::rms (block.getReadPointer (0), block.getNumSamples());
    };

    const auto controller = [] (QuarvexAudioProcessor& p, int cc, int value)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
        p.processBlock (block, midi);
    };

    for (const auto& [what, load] : loads)
    {
        SCOPED_TRACE (what);
        QuarvexAudioProcessor reference;
        reference.prepareToPlay (48000.0, 512);
        load (reference);
        const float expected = noteLevel (reference);
        ASSERT_GT (expected, 0.01f);

        QuarvexAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.armMidiLearn ("outputGain");
        controller (p, 20, 0);
        load (p);
        EXPECT_NEAR (analysis::decibels (noteLevel (p)), analysis::decibels (expected), 0.5f);

        // The hand-off runs (another learned value reaches the tree) and leaves the gain alone.
        p.armMidiLearn ("filterReso");
        controller (p, 21, 127);
        ASSERT_TRUE (runMessagesUntil ([&] { return p.parameters.getRawParameterValue ("filterReso")->load() == 1.0f; }));
        EXPECT_EQ (p.parameters.getRawParameterValue ("outputGain")->load(), -6.0f);
    }
}

// A learned controller's value goes to the host once. A later change by the mouse (a gesture
// on the message thread) or by host automation (from another thread) then stays: the ticks
// that follow hand nothing over again.
TEST_F (MidiLearnFixture, ALearnedValueIsHandedOverOnceAndLaterChangesStay)
{
    auto& drive = *p.parameters.getParameter ("drive");
    const float sixDb = drive.convertTo0to1 (6.0f);

    struct Case { const char* name; std::function<void()> change; const char* heard; };
    const Case cases[] {
        { "a mouse gesture", [&]
          {
              drive.beginChangeGesture();
              drive.setValueNotifyingHost (sixDb);
              drive.endChangeGesture();
          }, "drive:1.000 drive:begin drive:0.250 drive:end" },
        { "host automation", [&]
          {
              // As a plug-in wrapper applies it, on a thread of the host's.
              std::thread ([&]
              {
                  drive.setValue (sixDb);
                  drive.sendValueChangedMessageToListeners (sixDb);
              }).join();
          }, "drive:1.000 drive:0.250" },
    };

    p.armMidiLearn ("drive");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        drive.setValueNotifyingHost (0.0f);
        uitest::runDisplayTick();
        uitest::HostRecorder host (p);

        controller (20, 127);
        uitest::runDisplayTick();
        ASSERT_EQ (treeValue ("drive"), 24.0f);

        c.change();
        ASSERT_EQ (treeValue ("drive"), 6.0f);

        for (int tick = 0; tick < 12; ++tick)   // 400 ms of the 33 ms clock
            uitest::runDisplayTick();

        EXPECT_EQ (treeValue ("drive"), 6.0f);
        EXPECT_EQ (host.summary(), juce::String (c.heard));

        juce::MemoryBlock state;
        p.getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByAttribute ("id", "drive"), nullptr);
        EXPECT_EQ (xml->getChildByAttribute ("id", "drive")->getDoubleAttribute ("value"), 6.0);
    }
}
