#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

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

    // The same controller later learned for another parameter no longer moves drive.
    p.armMidiLearn ("filterReso");
    controller (20, 0);
    ASSERT_TRUE (handOver ("filterReso", 0.0f));
    controller (20, 127);
    ASSERT_TRUE (handOver ("filterReso", 1.0f));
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

    // driveMode has three items: 0..31 first, 32..95 second, 96.. third.
    const Case cases[] = {
        { "driveMode", 0, 0.0f }, { "driveMode", 31, 0.0f }, { "driveMode", 32, 1.0f }, { "driveMode", 95, 1.0f },
        { "driveMode", 96, 2.0f }, { "driveMode", 127, 2.0f },
        { "legato", 63, 0.0f }, { "legato", 64, 1.0f }, { "legato", 0, 0.0f },
        { "osc1Level", 0, -60.0f }, { "osc1Level", 127, 6.0f },
    };

    for (const auto& c : cases)
    {
        p.armMidiLearn (c.id);
        controller (30, c.value);
        EXPECT_TRUE (handOver (c.id, c.expected)) << c.id << " at " << c.value << " reads " << treeValue (c.id);
    }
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

    const auto until = juce::Time::getMillisecondCounter() + 200;   // several timer ticks
    runMessagesUntil ([until] { return juce::Time::getMillisecondCounter() >= until; });
    EXPECT_EQ (treeValue ("drive"), 0.0f);
}
