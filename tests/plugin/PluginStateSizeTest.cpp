// The largest sound the plug-in takes, through the built VST3 module as a host drives it: the
// state saved after it is taken back whole by a fresh instance.
#include "support/HostState.h"
#include "support/JuceTestEnvironment.h"
#include "support/LargestSound.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
using testhoststate::HostState;
using testhoststate::rewrapHostState;
using testhoststate::unwrapHostState;

// What a state holds: the root's "pad" and each parameter's value as written.
struct Held
{
    // Stays -1 when the state cannot be unwrapped or parsed, or when its root has no "pad"
    // attribute, so a failed read never matches a real length.
    int padLength = -1;
    std::map<juce::String, juce::String> values;
};

// Unwraps the instance's host state and parses its own bytes as XML, skipping the first 8 bytes
// and leaving out the last one; on any failure the result keeps padLength -1 and holds no values.
Held heldIn (juce::AudioPluginInstance& plugin)
{
    Held held;
    HostState state;

    if (unwrapHostState (plugin, state))
        if (const auto document = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (state.ours.getData()) + 8,
                                                                         (int) state.ours.getSize() - 9)))
        {
            held.padLength = document->hasAttribute ("pad") ? document->getStringAttribute ("pad").length() : -1;

            // Keyed by id, so a repeated PARAM id keeps only its last value and is counted once.
            for (auto* parameter : document->getChildWithTagNameIterator ("PARAM"))
                held.values[parameter->getStringAttribute ("id")] = parameter->getStringAttribute ("value");
        }

    return held;
}

class PluginStateSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const juce::File bundle (QUARVEX_VST3_PATH);
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (types.size(), 1) << "no plug-in found in " << bundle.getFullPathName();
        description = *types[0];
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void;
    // each caller asserts the pointer itself.
    std::unique_ptr<juce::AudioPluginInstance> freshInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};
} // namespace

TEST_F (PluginStateSizeTest, TheLargestSoundTakenComesBackWholeFromTheStateSavedAfterIt)
{
    auto probe = freshInstance();
    ASSERT_NE (probe, nullptr);
    HostState source;
    ASSERT_TRUE (unwrapHostState (*probe, source));

    // The longest pad the plug-in takes, found as a host sees it: by the parameters it shows
    // after the load (the first continuous one is given at 0.81 of its range, its default is not).
    juce::MemoryBlock defaultState;
    // Each trial starts from these default bytes, so the shown parameter's value before a load is
    // always its default and a change can only come from the load being taken.
    probe->getStateInformation (defaultState);
    const auto& definitions = parameterDefinitions();
    const auto firstContinuous = std::find_if (definitions.begin(), definitions.end(),
                                               [] (const auto& d) { return d.kind == ParameterKind::floating; });
    // Relies on the host's parameters coming in the same order as parameterDefinitions().
    auto* shown = probe->getParameters()[(int) (firstContinuous - definitions.begin())];

    // True when the plug-in took a state padded to padLength, seen as the shown parameter moving
    // off its default.
    const auto takes = [&] (int padLength)
    {
        probe->setStateInformation (defaultState.getData(), (int) defaultState.getSize());
        const auto before = shown->getValue();
        const auto state = rewrapHostState (source, teststate::hostStateBytes (teststate::growingSoundText (padLength)));
        probe->setStateInformation (state.getData(), (int) state.getSize());
        return shown->getValue() != before;
    };

    // The bisection keeps taken as a length that is taken and refused as one that is not; the two
    // asserts check both ends, and the first middle is 32768.
    int taken = 0, refused = 64 * 1024;
    ASSERT_TRUE (takes (taken));
    ASSERT_FALSE (takes (refused));

    // Stops when refused is taken + 1, so taken is the largest length taken, provided every
    // shorter pad is also taken.
    while (refused - taken > 1)
    {
        const int middle = (taken + refused) / 2;
        (takes (middle) ? taken : refused) = middle;
    }

    EXPECT_GT (taken, 50000);

    auto first = freshInstance();
    ASSERT_NE (first, nullptr);
    // Loaded into a new instance so nothing from the probe's trials carries over.
    const auto largest = rewrapHostState (source, teststate::hostStateBytes (teststate::growingSoundText (taken)));
    first->setStateInformation (largest.getData(), (int) largest.getSize());
    const auto firstHeld = heldIn (*first);
    ASSERT_EQ (firstHeld.padLength, taken);
    ASSERT_EQ (firstHeld.values.size(), parameterDefinitions().size());

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = freshInstance();
    ASSERT_NE (second, nullptr);
    // The second instance sees only the bytes the first saved, so a matching pad and matching
    // values show that the save held the whole sound.
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto secondHeld = heldIn (*second);
    EXPECT_EQ (secondHeld.padLength, taken);
    EXPECT_EQ (secondHeld.values, firstHeld.values);
}
