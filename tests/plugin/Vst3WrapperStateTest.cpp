// The component state a VST3 host keeps for the plug-in is the processor's own bytes followed
// by a block of JUCE's plug-in wrapper: a zero 64-bit word, a private tree holding the bypass
// value, the tree's size as a little-endian 64-bit number, and "JUCEPrivateData". The wrapper
// reads that block before the processor sees anything, so a crafted one must neither crash the
// host nor reach the sound. The states here are handed to the built VST3 as a host hands them.
#include "support/AudioAnalysis.h"
#include "support/JuceTestEnvironment.h"
#include "support/StateBytes.h"
#include "core/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr const char* privateDataMagic = "JUCEPrivateData";

// A component state taken apart at the wrapper's block.
struct ComponentState
{
    juce::MemoryBlock ours;
    juce::MemoryBlock privateTree;
};

::testing::AssertionResult splitComponentState (const juce::MemoryBlock& component, ComponentState& out)
{
    const auto magicSize = std::strlen (privateDataMagic);
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto size = component.getSize();
    if (size < magicSize + 16 || std::memcmp (bytes + size - magicSize, privateDataMagic, magicSize) != 0)
        return ::testing::AssertionFailure() << "no wrapper block at the end of " << size << " bytes";

    const auto treeSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + size - magicSize - 8);
    if (treeSize > size - magicSize - 16)
        return ::testing::AssertionFailure() << "the wrapper's tree size " << treeSize << " does not fit " << size << " bytes";

    const auto treeStart = size - magicSize - 8 - treeSize;
    out.ours.replaceAll (bytes, treeStart - 8);
    out.privateTree.replaceAll (bytes + treeStart, treeSize);
    return ::testing::AssertionSuccess();
}

// Our bytes and a private tree, with the tree's size as given.
juce::MemoryBlock joinComponentState (const juce::MemoryBlock& ours, const juce::MemoryBlock& privateTree, juce::uint64 declaredTreeSize)
{
    juce::MemoryOutputStream out;
    out.write (ours.getData(), ours.getSize());
    out.writeInt64 (0);
    out.write (privateTree.getData(), privateTree.getSize());
    out.writeInt64 ((juce::int64) declaredTreeSize);
    out << privateDataMagic;
    return out.getMemoryBlock();
}

juce::MemoryBlock joinComponentState (const ComponentState& state)
{
    return joinComponentState (state.ours, state.privateTree, state.privateTree.getSize());
}

// JUCE's VST3 host keeps both VST3 states base64-encoded in a "VST3PluginState" element; it
// hands the "IComponent" bytes to the component as they are.
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState, component;
    plugin.getStateInformation (hostState);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (hostState, data);
    plugin.setStateInformation (data.getData(), (int) data.getSize());
}

// The private tree the wrapper writes (the root, "Bypass" on), with `levels` trees nested below
// the root. Written by hand: JUCE's writer recurses as its reader does.
juce::MemoryBlock nestedPrivateTree (int levels)
{
    juce::MemoryOutputStream out;
    out.writeString (privateDataMagic);
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    juce::var (true).writeToStream (out);
    out.writeCompressedInt (1);
    for (int level = 1; level <= levels; ++level)
    {
        out.writeString ("x");
        out.writeCompressedInt (0);
        out.writeCompressedInt (level < levels ? 1 : 0);
    }
    return out.getMemoryBlock();
}

std::vector<float> hostedValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::AudioProcessorParameter& hostedParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto& definitions = parameterDefinitions();
    const auto found = std::find_if (definitions.begin(), definitions.end(), [&] (const auto& d) { return d.id == id; });
    return *plugin.getParameters()[(int) (found - definitions.begin())];
}

// The rms of the second half of a note's first 0.1 s.
float rmsOfANote (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 110), 0);
    std::vector<float> held;
    for (int b = 0; b < 10; ++b)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        midi.clear();
        if (b >= 5)
            held.insert (held.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    plugin.releaseResources();
    return analysis::rms (held.data(), (int) held.size());
}

class Vst3WrapperStateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const juce::File bundle (QUARVEX_VST3_PATH);
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (types.size(), 1) << "no plug-in found in " << bundle.getFullPathName();
        description = *types[0];
    }

    // An instance, with the bypass parameter the wrapper adds; none without it.
    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        const bool usable = plugin != nullptr && plugin->getBypassParameter() != nullptr;
        EXPECT_TRUE (usable) << error;
        return usable ? std::move (plugin) : nullptr;
    }

    // An instance with a sound of its own (another wave, a lower cutoff, resonance) and the
    // bypass as given.
    static std::unique_ptr<juce::AudioPluginInstance> createInstanceWithOwnSound (bool bypassed)
    {
        auto plugin = createInstance();
        if (plugin != nullptr)
        {
            hostedParameter (*plugin, "osc1Wave").setValueNotifyingHost (0.5f);
            hostedParameter (*plugin, "filterCutoff").setValueNotifyingHost (0.55f);
            hostedParameter (*plugin, "filterReso").setValueNotifyingHost (0.4f);
            plugin->getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        }
        return plugin;
    }

    // Sets the state and waits until the host shows `expected`, as the wrapper's controller
    // tells it.
    static ::testing::AssertionResult setStateAndWaitFor (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component,
                                                          const std::vector<float>& expected)
    {
        setComponentState (plugin, component);
        if (runMessagesUntil ([&] { return hostedValues (plugin) == expected; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the host does not show the values expected";
    }

    // An instance with its own sound and the bypass as given, to load states into, and the
    // private trees of two more: one whose bypass points the other way, one whose is the same.
    struct Trio
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        ComponentState otherParts, sameParts;
    };

    static ::testing::AssertionResult makeTrio (bool bypassed, Trio& trio)
    {
        trio.plugin = createInstanceWithOwnSound (bypassed);
        const auto other = createInstanceWithOwnSound (! bypassed);
        const auto same = createInstanceWithOwnSound (bypassed);

        if (trio.plugin == nullptr || other == nullptr || same == nullptr)
            return ::testing::AssertionFailure() << "an instance could not be made";

        if (auto split = splitComponentState (componentStateOf (*other), trio.otherParts); ! split)
            return split;

        return splitComponentState (componentStateOf (*same), trio.sameParts);
    }

    // Hands the plug-in a state it must refuse: the bypass and every value stay as they were.
    static void loadRefusedState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state, bool bypassed,
                                  const std::vector<float>& valuesBefore)
    {
        setComponentState (plugin, state);
        settle();
        EXPECT_EQ (plugin.getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (hostedValues (plugin), valuesBefore);
    }

    void SetUp() override
    {
        if (description.name.isEmpty())
            GTEST_SKIP() << "the plug-in was not found";
    }

    // Lets the module's message thread and this one run what the state load posted.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            juce::Thread::sleep (2);
        }
    }

    static juce::VST3PluginFormat format;
    static juce::PluginDescription description;
};

juce::VST3PluginFormat Vst3WrapperStateTest::format;
juce::PluginDescription Vst3WrapperStateTest::description;
} // namespace

TEST_F (Vst3WrapperStateTest, ASavedStateRestoresTheSoundAndTheBypass)
{
    for (const bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "saved bypassed" : "saved playing");
        const auto source = createInstanceWithOwnSound (bypassed);
        const auto target = createInstance();
        ASSERT_TRUE (source != nullptr && target != nullptr);
        target->getBypassParameter()->setValueNotifyingHost (bypassed ? 0.0f : 1.0f);

        const auto saved = componentStateOf (*source);
        ComponentState parts;
        ASSERT_TRUE (splitComponentState (saved, parts));
        const auto expected = hostedValues (*source);
        ASSERT_NE (hostedValues (*target), expected);

        EXPECT_TRUE (setStateAndWaitFor (*target, saved, expected));
        EXPECT_EQ (hostedValues (*target), expected);
        EXPECT_EQ (target->getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f);

        ComponentState restored;
        ASSERT_TRUE (splitComponentState (componentStateOf (*target), restored));
        EXPECT_TRUE (restored.ours == parts.ours);
        EXPECT_TRUE (restored.privateTree == parts.privateTree);

        // A bypassed instrument is silent.
        const auto level = rmsOfANote (*target);
        if (bypassed)
            EXPECT_EQ (level, 0.0f);
        else
            EXPECT_GT (level, 0.02f);
    }
}

TEST_F (Vst3WrapperStateTest, AStateWhosePrivateSizeDoesNotFitIsRefused)
{
    const auto plugin = createInstance();
    const auto other = createInstanceWithOwnSound (true);
    ASSERT_TRUE (plugin != nullptr && other != nullptr);

    ComponentState crafted;
    ASSERT_TRUE (splitComponentState (componentStateOf (*other), crafted));
    const auto stateSize = joinComponentState (crafted).getSize();

    const auto valuesBefore = hostedValues (*plugin);
    ComponentState before;
    ASSERT_TRUE (splitComponentState (componentStateOf (*plugin), before));

    const std::pair<const char*, juce::uint64> lyingSizes[] {
        { "the size of the whole state", stateSize },
        { "2^32 + 64 (64 as a 32-bit number)", (juce::uint64 (1) << 32) + 64 },
        { "2^64 - 1", std::numeric_limits<juce::uint64>::max() },
    };

    for (const auto& [what, declared] : lyingSizes)
    {
        SCOPED_TRACE (what);
        setComponentState (*plugin, joinComponentState (crafted.ours, crafted.privateTree, declared));
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        EXPECT_EQ (hostedValues (*plugin), valuesBefore);
        ComponentState after;
        ASSERT_TRUE (splitComponentState (componentStateOf (*plugin), after));
        EXPECT_TRUE (after.ours == before.ours);
        EXPECT_TRUE (after.privateTree == before.privateTree);
    }
}

TEST_F (Vst3WrapperStateTest, ADeepPrivateTreeIsIgnoredAndTheSoundRestored)
{
    const auto plugin = createInstance();
    const auto other = createInstanceWithOwnSound (false);
    ASSERT_TRUE (plugin != nullptr && other != nullptr);

    ComponentState crafted;
    ASSERT_TRUE (splitComponentState (componentStateOf (*other), crafted));
    crafted.privateTree = nestedPrivateTree (100000);
    ASSERT_GT (crafted.privateTree.getSize(), 500000u);

    // The sound is the crafted state's own; its tree's "Bypass" is not read.
    const auto expected = hostedValues (*other);
    ASSERT_NE (hostedValues (*plugin), expected);
    EXPECT_TRUE (setStateAndWaitFor (*plugin, joinComponentState (crafted), expected));
    EXPECT_EQ (hostedValues (*plugin), expected);
    EXPECT_EQ (plugin->getBypassParameter()->getValue(), 0.0f);
}

// The wrapper's block says bypass, but it belongs to the sound before it: a sound the processor
// refuses (a document with another root) takes its bypass with it, and a state holding the
// block alone, with no sound before it, is refused whole. Either way the sound and the bypass
// stay as they were, whichever way the block points. The refused state is handed back by the
// next save as it came, so that the host's session keeps it.
TEST_F (Vst3WrapperStateTest, ARefusedSoundTakesItsBypassWithItAndComesBackAsItCame)
{
    const auto foreign = teststate::hostStateBytes (R"(<?xml version="1.0" encoding="UTF-8"?><FOO><PARAM id="drive" value="9"/></FOO>)");

    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed, the block says playing" : "playing, the block says bypassed");
        Trio trio;
        ASSERT_TRUE (makeTrio (bypassed, trio));
        auto& [plugin, otherParts, sameParts] = trio;
        settle();
        const auto valuesBefore = hostedValues (*plugin);

        const std::pair<const char*, juce::MemoryBlock> refused[] {
            { "a sound with the root <FOO>", joinComponentState (foreign, otherParts.privateTree, otherParts.privateTree.getSize()) },
            { "the block alone", joinComponentState ({}, otherParts.privateTree, otherParts.privateTree.getSize()) },
        };

        for (const auto& [what, state] : refused)
        {
            SCOPED_TRACE (what);
            loadRefusedState (*plugin, state, bypassed, valuesBefore);
        }

        // The foreign sound with the bypass as it stands comes back byte for byte.
        const auto asItCame = joinComponentState (foreign, sameParts.privateTree, sameParts.privateTree.getSize());
        setComponentState (*plugin, asItCame);
        settle();
        EXPECT_TRUE (componentStateOf (*plugin) == asItCame);
        EXPECT_EQ (hostedValues (*plugin), valuesBefore);

        // Until the sound changes here: then the save is the sound that plays.
        hostedParameter (*plugin, "drive").setValueNotifyingHost (0.3f);
        settle();
        ComponentState afterChange;
        ASSERT_TRUE (splitComponentState (componentStateOf (*plugin), afterChange));
        ASSERT_GT (afterChange.ours.getSize(), 9u);
        const auto document = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (afterChange.ours.getData()) + 8,
                                                                      (int) afterChange.ours.getSize() - 9));
        ASSERT_NE (document, nullptr);
        EXPECT_TRUE (document->hasTagName ("PARAMS"));
    }
}

// The wrapper's size check at its edges. The block and the zero word before it must fit in
// front of the size: with exactly those in front (no sound) the state is refused as holding no
// sound; one byte fewer in front (no room for the whole zero word) it is refused by the size
// check; one byte more in front (a sound of one byte) reaches the processor, which refuses it.
// None of them changes the sound or the bypass. A state refused by the wrapper reaches nothing,
// not even the refused state kept from before, which the next save still hands back.
TEST_F (Vst3WrapperStateTest, TheSizeCheckHoldsAtItsEdges)
{
    const auto foreign = teststate::hostStateBytes (R"(<?xml version="1.0"?><FOO/>)");

    const auto privateBlock = [] (const juce::MemoryBlock& front, const juce::MemoryBlock& tree)
    {
        juce::MemoryOutputStream out;
        out.write (front.getData(), front.getSize());
        out.write (tree.getData(), tree.getSize());
        out.writeInt64 ((juce::int64) tree.getSize());
        out << privateDataMagic;
        return out.getMemoryBlock();
    };
    const auto zeros = [] (size_t n) { return juce::MemoryBlock (n, true); };

    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "playing");
        Trio trio;
        ASSERT_TRUE (makeTrio (bypassed, trio));
        auto& [plugin, otherParts, sameParts] = trio;

        const auto kept = joinComponentState (foreign, sameParts.privateTree, sameParts.privateTree.getSize());
        setComponentState (*plugin, kept);
        settle();
        const auto valuesBefore = hostedValues (*plugin);
        ASSERT_TRUE (componentStateOf (*plugin) == kept);

        const std::pair<const char*, juce::MemoryBlock> edges[] {
            { "exactly the zero word in front", privateBlock (zeros (8), otherParts.privateTree) },
            { "one byte fewer in front", privateBlock (zeros (7), otherParts.privateTree) },
            { "no zero word in front", privateBlock ({}, otherParts.privateTree) },
        };

        for (const auto& [what, state] : edges)
        {
            SCOPED_TRACE (what);
            loadRefusedState (*plugin, state, bypassed, valuesBefore);
            EXPECT_TRUE (componentStateOf (*plugin) == kept);
        }

        // One byte more in front: a sound of one byte, which the processor refuses and keeps.
        const auto oneMore = privateBlock (zeros (9), otherParts.privateTree);
        setComponentState (*plugin, oneMore);
        settle();
        EXPECT_EQ (plugin->getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (hostedValues (*plugin), valuesBefore);
        ComponentState keptNow;
        ASSERT_TRUE (splitComponentState (componentStateOf (*plugin), keptNow));
        EXPECT_TRUE (keptNow.ours == zeros (1));
    }
}
