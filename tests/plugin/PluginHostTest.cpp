// Loads the built VST3 module the way a host does, through JUCE's own VST3 hosting.
#include "support/AudioAnalysis.h"
#include "support/HostState.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"
#include "core/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Builds a layout with no input bus and one output bus in the given set. The tests pass it only to
// checkBusesLayoutSupported, which answers whether the layout would be accepted; the assertion
// after those calls checks that the bus is still stereo.
juce::AudioProcessor::BusesLayout outputLayout (const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (set);
    return layout;
}

// Calls fn with the plug-in's VST3 interface I (queried from its component), if it has one.
template <typename Interface, typename Fn>
bool withVst3Interface (juce::AudioPluginInstance& instance, Fn&& fn)
{
    // JUCE hands an instance's extensions to a visitor. Only a VST3 instance calls
    // visitVST3Client, so for any other kind of instance the callback never runs and called stays
    // false.
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (Fn& f) : callback (f) {}

        void visitVST3Client (const VST3Client& client) override
        {
            // queryInterface adds a reference to the object it returns, so the object is released
            // right after the callback. The callback must not keep the reference beyond its own
            // call.
            Interface* object = nullptr;
            if (auto* component = client.getIComponentPtr())
                if (component->queryInterface (Interface::iid, (void**) &object) == Steinberg::kResultOk && object != nullptr)
                {
                    // If the component is missing, or the query fails or returns null, nothing
                    // runs and called stays false. The caller then sees false, and
                    // HasOneNamedProgram asserts on that.
                    callback (*object);
                    object->release();
                    called = true;
                }
        }

        // Held by reference, because fn lives in withVst3Interface's frame, and getExtensions
        // calls the visitor before that frame returns.
        Fn& callback;
        bool called = false;
    };

    Visitor visitor (fn);
    instance.getExtensions (visitor);
    return visitor.called;
}

// String128 is a fixed array of UTF-16 units ending in a zero. The cast only reinterprets the
// pointer, and the text is read up to that zero, so a name that fills the array without a
// terminator would be read past its end.
juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

class PluginHostTest : public ::testing::Test
{
protected:
    // Loads the module once for the whole suite. If an ASSERT fails here, the function returns
    // early and leaves instance null, so SetUp skips every test instead of dereferencing it.
    static void SetUpTestSuite()
    {
        const juce::File bundle (QUARVEX_VST3_PATH);
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (types.size(), 1) << "no plug-in found in " << bundle.getFullPathName();
        description = *types[0];

        juce::String error;
        instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    // Frees the shared instance when the suite ends, not when the statics are destroyed after the
    // tests.
    static void TearDownTestSuite() { instance.reset(); }

    // For tests that change state, settings or preparation, so the shared instance keeps its
    // defaults for the tests that read them. On failure it records an EXPECT and returns null, and
    // each caller then ASSERTs that the pointer is not null.
    static std::unique_ptr<juce::AudioPluginInstance> createFreshInstance()
    {
        juce::String error;
        auto fresh = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (fresh, nullptr) << error;
        return fresh;
    }

    void SetUp() override
    {
        if (instance == nullptr)
            GTEST_SKIP() << "the plug-in did not load";
    }

    // Static because the description and the shared instance made from this format are used by
    // every test in the suite.
    static juce::VST3PluginFormat format;
    static juce::PluginDescription description;
    static std::unique_ptr<juce::AudioPluginInstance> instance;
};

juce::VST3PluginFormat PluginHostTest::format;
juce::PluginDescription PluginHostTest::description;
std::unique_ptr<juce::AudioPluginInstance> PluginHostTest::instance;
} // namespace

TEST_F (PluginHostTest, DescribesItselfAsTheQuarvexInstrument)
{
    EXPECT_EQ (description.name, "Quarvex");
    EXPECT_EQ (description.manufacturerName, "Ostrande");
    EXPECT_TRUE (description.category.contains ("Instrument")) << description.category;
    EXPECT_TRUE (description.category.contains ("Synth")) << description.category;
    EXPECT_EQ (description.version, "0.2.21");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (instance->getName(), "Quarvex");
}

TEST_F (PluginHostTest, HasOneStereoOutputAndTakesMidiOnly)
{
    // No input bus at all: the instrument takes only MIDI events and produces sound from them.
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // Mono and stereo outputs are accepted. 5.1 and quad are refused.
    EXPECT_TRUE (instance->checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::quadraphonic())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::stereo())));
    // Asking must not have changed the layout in use.
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (PluginHostTest, ShowsTheParametersInLayoutOrder)
{
    const auto& definitions = parameterDefinitions();
    const auto& hosted = instance->getParameters();
    // Only the first definitions.size() hosted parameters are compared by name, because the
    // assertion allows the host to list more than the definitions hold.
    ASSERT_GE (hosted.size(), (int) definitions.size());

    for (size_t i = 0; i < definitions.size(); ++i)
        EXPECT_EQ (hosted[(int) i]->getName (100), definitions[i].name) << "index " << i;

    EXPECT_EQ (hosted[0]->getName (100), "osc 1 wave");
    // The expected name is built from UTF-8 bytes, so the multi-byte character in it compares as
    // the same text after it passes through the VST3 parameter name.
    EXPECT_EQ (hosted[34]->getName (100), juce::String::fromUTF8 ("vel\xe2\x86\x92" "drive"));
    EXPECT_EQ (hosted[81]->getName (100), "mod 4 curve");
    // Default of a log-ranged parameter: cutoff at the top of its range.
    EXPECT_FLOAT_EQ (hosted[40]->getValue(), 1.0f);
}

TEST_F (PluginHostTest, HasOneNamedProgram)
{
    // JUCE's host builds its program list from a program-change parameter, which a plug-in
    // with one program does not publish; the plug-in's own list is asked for directly.
    juce::StringArray names;
    // Lists and programs whose info or name cannot be read are skipped, not counted. The assertion
    // below therefore sees only the names that were actually read.
    const bool hasUnitInfo = withVst3Interface<Steinberg::Vst::IUnitInfo> (*instance, [&] (Steinberg::Vst::IUnitInfo& units)
    {
        for (Steinberg::int32 list = 0; list < units.getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};
            if (units.getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name {};
                if (units.getProgramName (info.id, program, name) == Steinberg::kResultOk)
                    names.add (fromString128 (name));
            }
        }
    });

    ASSERT_TRUE (hasUnitInfo);
    ASSERT_EQ (names.size(), 1);
    EXPECT_FALSE (names[0].isEmpty());

    // On JUCE's side there is at most one program, and each program it lists has a name that is
    // not empty.
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        EXPECT_FALSE (instance->getProgramName (i).isEmpty());
    EXPECT_LE (instance->getNumPrograms(), 1);
}

TEST_F (PluginHostTest, PlaysANoteAndFallsSilentAfterTheRelease)
{
    // Prepared first, because the latency checked below is reported only once the plug-in has been
    // prepared.
    instance->prepareToPlay (sampleRate, blockSize);

    // The plug-in reports its latency once prepared; the host learns of the change by message.
    Steinberg::uint32 reported = 0;
    EXPECT_TRUE (withVst3Interface<Steinberg::Vst::IAudioProcessor> (*instance, [&] (Steinberg::Vst::IAudioProcessor& p)
    {
        reported = p.getLatencySamples();
    }));
    // The component itself reports 3 samples straight away. JUCE's wrapper learns of the change by
    // message, so the message loop runs until the wrapper reports the same value.
    EXPECT_EQ (reported, 3u);
    EXPECT_TRUE (runMessagesUntil ([&] { return instance->getLatencySamples() == 3; }))
        << "the host sees " << instance->getLatencySamples();
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);

    // One buffer is reused for every block and cleared before each one, so each block's output
    // comes only from the plug-in. events is cleared after the first block, so a note-on or
    // note-off is sent exactly once per render.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto renderBlocks = [&] (int count, juce::MidiBuffer& events)
    {
        juce::AudioBuffer<float> out (2, count * blockSize);
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            instance->processBlock (buffer, events);
            events.clear();
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * blockSize, buffer, ch, 0, blockSize);
        }
        return out;
    };

    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 0);
    // 20 blocks × 512 = 10240 samples, which at 48 kHz is about 0.213 s.
    const auto held = renderBlocks (20, midi);   // about 0.2 s
    // The first block is skipped, so the attack and the latency do not weigh on the level. rms and
    // pitch are measured over 10240 − 512 = 9728 samples starting at sample 512.
    const int n = held.getNumSamples() - blockSize;

    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (analysis::allFinite (held.getReadPointer (ch), held.getNumSamples()));
        EXPECT_GT (analysis::rms (held.getReadPointer (ch, blockSize), n), 0.05f) << "channel " << ch;
    }
    // MIDI note 57 lies twelve semitones below note 69, which is 440 Hz: 440 × 2^(−12/12) = 220
    // Hz.
    EXPECT_NEAR (analysis::zeroCrossingFrequency (held.getReadPointer (0, blockSize), n, sampleRate), 220.0, 1.0);

    // The default release is 0.2 s; 0.4 s later nothing is left.
    midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
    // 40 blocks × 512 = 20480 samples, about 0.427 s, which is more than twice the default
    // release.
    const auto released = renderBlocks (40, midi);
    // The first block after the note-off must still be heard, so the release fades the sound
    // rather than cutting it off.
    EXPECT_GT (analysis::rms (released.getReadPointer (0), blockSize), 0.01f);   // a release, not a cut
    // The last 8 × 512 = 4096 samples, about 85 ms, must stay below 1e-6 on both channels.
    const int tail = 8 * blockSize;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (analysis::peak (released.getReadPointer (ch, released.getNumSamples() - tail), tail), 1e-6f) << "channel " << ch;

    instance->releaseResources();
}

namespace
{
using testhoststate::HostState;
using testhoststate::rewrapHostState;
using testhoststate::unwrapHostState;

// Frames the text as 4 bytes of magic, then a 4-byte UTF-8 length that leaves out the trailing
// zero, then the text, then a zero byte. This is the layout documentOf reads back. For example,
// "<A/>" gives 13 bytes with 4 in the length field.
juce::MemoryBlock frameText (const juce::String& text, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Uses JUCE's own framing, so a document passes the plug-in's checks and is refused only for what
// the test changes in it.
juce::MemoryBlock frameDocument (const juce::XmlElement& document)
{
    juce::MemoryBlock ours;
    juce::AudioProcessor::copyXmlToBinary (document, ours);
    return ours;
}

// Reads the length stored at offset 4 as little-endian and parses that many UTF-8 bytes starting
// at offset 8. It expects at least 8 bytes, and returns null when the text is not XML.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& ours)
{
    const auto* bytes = static_cast<const char*> (ours.getData());
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4)));
}

// Counts direct children only; elements nested deeper are not counted.
int countChildren (const juce::XmlElement& element, const juce::String& tag)
{
    int count = 0;
    for (auto* child : element.getChildIterator())
        count += child->hasTagName (tag) ? 1 : 0;
    return count;
}

// The definition is returned by reference into the vector, so a caller can get its index as &d −
// definitions.data(), which is the position of the hosted parameter.
const ParameterDefinition& definitionOf (const juce::String& id)
{
    const auto& definitions = parameterDefinitions();
    const auto found = std::find_if (definitions.begin(), definitions.end(), [&] (const auto& d) { return d.id == id; });
    EXPECT_NE (found, definitions.end()) << id;
    return *found;
}

// A value away from the default for every parameter, with a few set by hand.
std::map<juce::String, double> restoredValues()
{
    std::map<juce::String, double> values;
    for (const auto& d : parameterDefinitions())
    {
        switch (d.kind)
        {
            case ParameterKind::floating:
            {
                // A default that sits in the lower half of the normalized range moves to 0.7, and
                // any other default moves to 0.3, so each value lies at least 0.2 away from its
                // default. For example, cutoff defaults to the top of its range, 1.0, and so goes
                // to 0.3 before it is set by hand below.
                const auto defaultPosition = d.range.convertTo0to1 (d.defaultValue);
                values[d.id] = d.range.convertFrom0to1 (defaultPosition < 0.5f ? 0.7f : 0.3f);
                break;
            }
            case ParameterKind::choice:
                // Moves to the next choice and wraps around at the end. With 3 choices and a
                // default of 2, the value is fmod(3, 3) = 0.
                values[d.id] = std::fmod (d.defaultValue + 1.0f, (float) d.choices->size());
                break;
            case ParameterKind::boolean:
                // Booleans are flipped: a default of 0 becomes 1, and a default of 1 becomes 0.
                values[d.id] = 1.0 - d.defaultValue;
                break;
        }
    }

    // These hand-set values replace the computed ones. The negative mod2Amount checks that a range
    // below zero survives both the restore and the save.
    values["filterCutoff"] = 812.5;
    values["osc1Wave"] = 5;
    values["legato"] = 1;
    values["mod2Amount"] = -0.25;
    return values;
}

// `base` (a saved document) with the given values, MIDI-learn map and preset identity.
std::unique_ptr<juce::XmlElement> stateDocument (const juce::XmlElement& base, const std::map<juce::String, double>& values,
                                                 const juce::String& presetName, bool withMidiLearn)
{
    // Works on a copy, so base stays untouched. The while loop removes every MIDILEARN and
    // UISTATE, including duplicates, so the result holds exactly the ones added below.
    auto document = std::make_unique<juce::XmlElement> (base);
    for (const auto* tag : { "MIDILEARN", "UISTATE" })
        while (auto* child = document->getChildByName (tag))
            document->removeChildElement (child, true);

    // Only PARAM elements whose id appears in values are changed. Any other PARAM keeps the value
    // it had in base.
    for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
    {
        const auto found = values.find (param->getStringAttribute ("id"));
        if (found != values.end())
            param->setAttribute ("value", found->second);
    }

    if (withMidiLearn)
    {
        // Written out of controller order; a save puts them in order.
        auto* midiLearn = document->createNewChildElement ("MIDILEARN");
        // cc 20 is written before cc 7, and the restore test expects the save to list cc 7 first.
        auto* drive = midiLearn->createNewChildElement ("MAP");
        drive->setAttribute ("cc", 20);
        drive->setAttribute ("param", "drive");
        auto* reso = midiLearn->createNewChildElement ("MAP");
        reso->setAttribute ("cc", 7);
        reso->setAttribute ("param", "filterReso");
    }

    // Four attributes are written here. The restore test expects the save to add factoryPosition
    // as a fifth, taken from presetSource.
    auto* ui = document->createNewChildElement ("UISTATE");
    ui->setAttribute ("presetName", presetName);
    ui->setAttribute ("presetSource", "factory:murk_line.xml");
    ui->setAttribute ("presetDirty", "1");
    ui->setAttribute ("activeView", "0");
    return document;
}

std::vector<float> hostedValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Calls dispatchNextMessageOnSystemQueue without waiting for new messages, and stops as soon as
// one call dispatches nothing. The queue is empty when it returns.
void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace

TEST_F (PluginHostTest, AStateSetByTheHostRestoresParametersMidiLearnAndPresetIdentity)
{
    HostState source;
    ASSERT_TRUE (unwrapHostState (*instance, source));
    const auto sourceDocument = documentOf (source.ours);
    ASSERT_NE (sourceDocument, nullptr);
    // The saved document holds one PARAM for each parameter, so every value in restoredValues has
    // an element to land in.
    ASSERT_EQ (countChildren (*sourceDocument, "PARAM"), numParameters);

    const auto values = restoredValues();
    const auto document = stateDocument (*sourceDocument, values, "murk line", true);

    auto target = createFreshInstance();
    ASSERT_NE (target, nullptr);
    // Keeps the host's wrapper from source and replaces only the plug-in's own bytes with the new
    // document.
    const auto state = rewrapHostState (source, frameDocument (*document));
    target->setStateInformation (state.getData(), (int) state.getSize());

    const auto& definitions = parameterDefinitions();
    const auto& hosted = target->getParameters();
    ASSERT_GE (hosted.size(), (int) definitions.size());

    // The hosted values reach JUCE's side by message. The check compares normalized values within
    // 1e-5 and is retried while the message loop runs.
    auto hostedMatch = [&]
    {
        for (size_t i = 0; i < definitions.size(); ++i)
            if (std::abs (hosted[(int) i]->getValue() - definitions[i].range.convertTo0to1 ((float) values.at (definitions[i].id))) > 1.0e-5f)
                return false;
        return true;
    };
    EXPECT_TRUE (runMessagesUntil (hostedMatch));

    for (size_t i = 0; i < definitions.size(); ++i)
        EXPECT_NEAR (hosted[(int) i]->getValue(), definitions[i].range.convertTo0to1 ((float) values.at (definitions[i].id)), 1.0e-5f)
            << definitions[i].id;

    auto hostedValue = [&] (const juce::String& id)
    {
        const auto& d = definitionOf (id);
        // Converts the hosted normalized value back into the parameter's own units. For cutoff,
        // the stored 0-to-1 position comes back near 812.5 Hz.
        return d.range.convertFrom0to1 (hosted[(int) (&d - definitions.data())]->getValue());
    };
    EXPECT_NEAR (hostedValue ("filterCutoff"), 812.5f, 0.01f);
    EXPECT_EQ (juce::roundToInt (hostedValue ("osc1Wave")), 5);
    EXPECT_EQ (juce::roundToInt (hostedValue ("legato")), 1);
    EXPECT_NEAR (hostedValue ("mod2Amount"), -0.25f, 1.0e-5f);

    // The instance's own save gives the restored state back.
    HostState saved;
    ASSERT_TRUE (unwrapHostState (*target, saved));
    const auto savedDocument = documentOf (saved.ours);
    ASSERT_NE (savedDocument, nullptr);
    EXPECT_EQ (savedDocument->getTagName(), "PARAMS");

    EXPECT_EQ (countChildren (*savedDocument, "PARAM"), numParameters);
    std::map<juce::String, double> savedValues;
    for (auto* param : savedDocument->getChildWithTagNameIterator ("PARAM"))
        savedValues[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    for (const auto& [id, value] : values)
    {
        ASSERT_EQ (savedValues.count (id), 1u) << id;
        // The tolerance grows with the value: for 812.5 it is 8.125e-3, and for values whose
        // magnitude is at most 1 it stays 1e-5.
        EXPECT_NEAR (savedValues[id], value, 1.0e-5 * std::max (1.0, std::abs (value))) << id;
    }

    ASSERT_EQ (countChildren (*savedDocument, "MIDILEARN"), 1);
    const auto* midiLearn = savedDocument->getChildByName ("MIDILEARN");
    // The save keeps both maps, ordered by controller number: 7 first, then 20, although they were
    // written the other way round.
    ASSERT_EQ (midiLearn->getNumChildElements(), 2);
    EXPECT_EQ (midiLearn->getChildElement (0)->getTagName(), "MAP");
    EXPECT_EQ (midiLearn->getChildElement (0)->getStringAttribute ("cc"), "7");
    EXPECT_EQ (midiLearn->getChildElement (0)->getStringAttribute ("param"), "filterReso");
    EXPECT_EQ (midiLearn->getChildElement (1)->getTagName(), "MAP");
    EXPECT_EQ (midiLearn->getChildElement (1)->getStringAttribute ("cc"), "20");
    EXPECT_EQ (midiLearn->getChildElement (1)->getStringAttribute ("param"), "drive");

    ASSERT_EQ (countChildren (*savedDocument, "UISTATE"), 1);
    const auto* ui = savedDocument->getChildByName ("UISTATE");
    ASSERT_EQ (ui->getNumAttributes(), 5);
    EXPECT_EQ (ui->getAttributeName (0), "presetName");
    EXPECT_EQ (ui->getAttributeValue (0), "murk line");
    EXPECT_EQ (ui->getAttributeName (1), "presetSource");
    EXPECT_EQ (ui->getAttributeValue (1), "factory:murk_line.xml");
    EXPECT_EQ (ui->getAttributeName (2), "presetDirty");
    EXPECT_EQ (ui->getAttributeValue (2), "1");
    EXPECT_EQ (ui->getAttributeName (3), "activeView");
    EXPECT_EQ (ui->getAttributeValue (3), "0");
    // The fifth attribute is added by the save, from presetSource: "factory:murk_line.xml" gives
    // "murk_line.xml".
    EXPECT_EQ (ui->getAttributeName (4), "factoryPosition");
    EXPECT_EQ (ui->getAttributeValue (4), "murk_line.xml");
}

TEST_F (PluginHostTest, AMalformedStateSetByTheHostChangesNothing)
{
    HostState source;
    ASSERT_TRUE (unwrapHostState (*instance, source));
    const auto sourceDocument = documentOf (source.ours);
    ASSERT_NE (sourceDocument, nullptr);

    auto target = createFreshInstance();
    ASSERT_NE (target, nullptr);
    const auto good = rewrapHostState (source, frameDocument (*stateDocument (*sourceDocument, restoredValues(), "murk line", true)));
    target->setStateInformation (good.getData(), (int) good.getSize());
    // Lets the restore finish before the snapshot, so that valuesBefore and before both hold the
    // good state.
    dispatchPendingMessages();

    HostState before;
    ASSERT_TRUE (unwrapHostState (*target, before));
    const auto valuesBefore = hostedValues (*target);

    // A document that would change every parameter and the preset identity if it were read.
    std::map<juce::String, double> junkValues;
    for (const auto& d : parameterDefinitions())
        junkValues[d.id] = d.defaultValue;
    // Every junk value is the default, with cutoff set to 100. If any of these documents were
    // read, the hosted values would move away from the good state.
    junkValues["filterCutoff"] = 100.0;
    const auto junk = stateDocument (*sourceDocument, junkValues, "JUNKNAME", false);
    const auto junkText = junk->toString (juce::XmlElement::TextFormat().singleLine());

    auto wrongMagic = frameText (junkText);
    // Changes a single byte of the magic and leaves the length and the text as they are, so only
    // the magic check can refuse this frame.
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    auto zeroLength = frameText (junkText);
    // Sets the length field in bytes 4 to 7 to zero while the text is still present.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    // Our documents never declare a DOCTYPE; JUCE's own parser would read this one and expand its entity.
    const auto withDoctype = junkText.replace ("<PARAMS", "<!DOCTYPE PARAMS [<!ENTITY junk \"junk line\">]><PARAMS")
                                     .replace ("JUNKNAME", "&junk;");
    // JUCE's parser takes this document and turns the preset name into "junk line". So if the
    // plug-in accepted it, the name would change.
    const auto parsedByJuce = juce::parseXML (withDoctype);
    ASSERT_NE (parsedByJuce, nullptr);
    ASSERT_NE (parsedByJuce->getChildByName ("UISTATE"), nullptr);
    EXPECT_EQ (parsedByJuce->getChildByName ("UISTATE")->getStringAttribute ("presetName"), "junk line");

    // Dropping the last 40 characters cuts off the closing tags. The assertion makes sure the text
    // really fails to parse.
    const auto truncatedText = junkText.dropLastCharacters (40);
    ASSERT_EQ (juce::parseXML (truncatedText), nullptr);

    // Each level of nesting is a level of recursion in JUCE's parser: this would overflow the stack.
    const auto deeplyNested = junkText.replace ("</PARAMS>", juce::String::repeatedString ("<x>", 100000)
                                                             + juce::String::repeatedString ("</x>", 100000) + "</PARAMS>");
    // Everything else in the document is unchanged; only the root's case differs, and the plug-in
    // must refuse it.
    const auto lowerCaseRoot = junkText.replace ("<PARAMS", "<params").replace ("</PARAMS>", "</params>");

    // "<?>" is no processing instruction: a reader that takes it for one ends it at the next
    // "?>", takes what follows for a comment, and a parser that recurses then reads the levels
    // inside. Either as many as a state may hold, or more than it may.
    const auto hidden = [&junkText] (int levels)
    {
        // Builds a document with the given number of unclosed <x> levels inside the comment that
        // follows "<?>".
        return junkText.replace ("</PARAMS>", "<?> <!-- ?>" + juce::String::repeatedString ("<x>", levels) + " --></PARAMS>");
    };

    const std::vector<std::pair<const char*, juce::MemoryBlock>> garbage {
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "a DOCTYPE", frameText (withDoctype) },
        { "XML that is not well-formed", frameText (truncatedText) },
        { "100000 nested elements", frameText (deeplyNested) },
        { "the root in lower case", frameText (lowerCaseRoot) },
        { "40000 levels hidden behind \"<?>\"", frameText (hidden (40000)) },
        { "100000 levels hidden behind \"<?>\"", frameText (hidden (100000)) },
    };

    for (const auto& [what, ours] : garbage)
    {
        // Each bad frame goes inside the same host wrapper as the good state, so only the
        // plug-in's own bytes differ from one case to the next.
        const auto state = rewrapHostState (source, ours);
        target->setStateInformation (state.getData(), (int) state.getSize());
        dispatchPendingMessages();

        // The sound stays; the host's next save holds the refused bytes as they came, so that
        // saving the session loses nothing.
        EXPECT_EQ (hostedValues (*target), valuesBefore) << what;
        juce::MemoryBlock saved, component;
        target->getStateInformation (saved);
        const auto wrapper = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (wrapper, nullptr) << what;
        ASSERT_NE (wrapper->getChildByName ("IComponent"), nullptr) << what;
        ASSERT_TRUE (component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText())) << what;
        // The IComponent data saved by the host must be longer than the refused frame and must
        // begin with it byte for byte. The refused bytes are therefore kept as they came.
        EXPECT_TRUE (component.getSize() > ours.getSize() && std::memcmp (component.getData(), ours.getData(), ours.getSize()) == 0) << what;
    }

    // Once the sound changes here, a save is that sound again.
    const auto& definitions = parameterDefinitions();
    const auto reso = std::find_if (definitions.begin(), definitions.end(), [] (const auto& d) { return d.id == juce::String ("filterReso"); });
    ASSERT_NE (reso, definitions.end());
    // setValueNotifyingHost takes a normalized value. This change to reso is the only change made
    // after the garbage.
    target->getParameters()[(int) (reso - definitions.begin())]->setValueNotifyingHost (0.25f);
    dispatchPendingMessages();
    HostState after;
    ASSERT_TRUE (unwrapHostState (*target, after));
    const auto afterDocument = documentOf (after.ours);
    ASSERT_NE (afterDocument, nullptr);
    // Cutoff in the new save equals its value before the garbage, not the junk 100. The save is
    // built from the sound that is playing, not from any refused document.
    EXPECT_EQ (afterDocument->getChildByAttribute ("id", "filterCutoff")->getStringAttribute ("value"),
               documentOf (before.ours)->getChildByAttribute ("id", "filterCutoff")->getStringAttribute ("value"));
}

TEST_F (PluginHostTest, ADuplicatedUiStateLoadsTheFirstAndKeepsNoOther)
{
    HostState source;
    ASSERT_TRUE (unwrapHostState (*instance, source));
    const auto sourceDocument = documentOf (source.ours);
    ASSERT_NE (sourceDocument, nullptr);

    // The preset was renamed, and an older UISTATE was left behind after the current one.
    auto document = stateDocument (*sourceDocument, restoredValues(), "renamed bass", false);
    // Added after the current UISTATE, which stateDocument already wrote with the name "renamed
    // bass".
    auto* stale = document->createNewChildElement ("UISTATE");
    stale->setAttribute ("presetName", "old name");
    stale->setAttribute ("presetSource", "factory:tide_bed.xml");
    stale->setAttribute ("presetDirty", "0");
    stale->setAttribute ("activeView", "0");
    ASSERT_EQ (countChildren (*document, "UISTATE"), 2);

    auto target = createFreshInstance();
    ASSERT_NE (target, nullptr);
    const auto state = rewrapHostState (source, frameDocument (*document));
    target->setStateInformation (state.getData(), (int) state.getSize());
    dispatchPendingMessages();

    HostState saved;
    ASSERT_TRUE (unwrapHostState (*target, saved));
    const auto savedDocument = documentOf (saved.ours);
    ASSERT_NE (savedDocument, nullptr);
    // Only one UISTATE is saved, and it is the first one that was read, so the stale name and
    // source are dropped.
    ASSERT_EQ (countChildren (*savedDocument, "UISTATE"), 1);
    EXPECT_EQ (savedDocument->getChildByName ("UISTATE")->getStringAttribute ("presetName"), "renamed bass");
    EXPECT_EQ (savedDocument->getChildByName ("UISTATE")->getStringAttribute ("presetSource"), "factory:murk_line.xml");
}

TEST_F (PluginHostTest, ALearnedControllerFromAStateMovesTheSoundInTheNextBlock)
{
    HostState source;
    ASSERT_TRUE (unwrapHostState (*instance, source));
    const auto sourceDocument = documentOf (source.ours);
    ASSERT_NE (sourceDocument, nullptr);

    // A bright saw into a nearly closed filter, with controller 74 learned for the cutoff.
    std::map<juce::String, double> values;
    for (const auto& d : parameterDefinitions())
        values[d.id] = d.defaultValue;
    // Wave 0 with full DCW depth makes a bright source. An 80 Hz cutoff with no resonance and no
    // envelope amount keeps the filter nearly closed, and zero attack with full sustain keeps the
    // level steady while it is measured.
    values["osc1Wave"] = 0;
    values["osc1DcwDepth"] = 1;
    values["filterCutoff"] = 80;
    values["filterReso"] = 0;
    values["filterEnvAmount"] = 0;
    values["ampAttack"] = 0;
    values["ampSustain"] = 1;
    auto document = stateDocument (*sourceDocument, values, "dark saw", false);
    // Learns controller 74 for filterCutoff through the state alone, without using the editor.
    auto* map = document->createNewChildElement ("MIDILEARN")->createNewChildElement ("MAP");
    map->setAttribute ("cc", 74);
    map->setAttribute ("param", "filterCutoff");

    auto target = createFreshInstance();
    ASSERT_NE (target, nullptr);
    const auto state = rewrapHostState (source, frameDocument (*document));
    target->setStateInformation (state.getData(), (int) state.getSize());
    // No messages are dispatched after setStateInformation, so the learned map must already be in
    // force in processBlock.
    target->prepareToPlay (sampleRate, blockSize);

    // From here on the host's message loop does not run.
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto render = [&] (const std::optional<juce::MidiMessage>& message)
    {
        juce::MidiBuffer midi;
        if (message.has_value())
            midi.addEvent (*message, 0);
        buffer.clear();
        target->processBlock (buffer, midi);
        return analysis::powerShareAbove (buffer.getReadPointer (0), blockSize, sampleRate, 2000.0);
    };

    // One block with the note-on, then ten more blocks let the note settle: 11 × 512 = 5632
    // samples, about 117 ms.
    render (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100));
    for (int i = 0; i < 10; ++i)
        render ({});
    // The share of power above 2000 Hz in one block, which the failure message reports in dB.
    const double closed = render ({});

    // Controller value 127 is the top of its range. The block that carries the event is not
    // measured; the block after it must be at least 30 dB brighter.
    render (juce::MidiMessage::controllerEvent (1, 74, 127));
    const double opened = render ({});
    EXPECT_GT (opened, closed + 30.0) << "closed " << closed << " dB, opened " << opened << " dB";

    target->releaseResources();
}

TEST_F (PluginHostTest, OpensItsOwnEditorAtTheDesignSize)
{
    // The editor stores its settings under HOME: never the user's own.
    const testfiles::ScopedTemporaryHome home;
    auto target = createFreshInstance();
    ASSERT_NE (target, nullptr);
    EXPECT_TRUE (target->hasEditor());

    // The host's window around the plug-in's view takes the size the view asks for.
    std::unique_ptr<juce::AudioProcessorEditor> editor (target->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The editor is created at 1100 × 620, and the host's window takes this size for the view.
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 620);
    // The editor's pending messages are handled before and after it is deleted, while the
    // temporary HOME is still in place.
    dispatchPendingMessages();
    editor.reset();
    dispatchPendingMessages();
}

TEST_F (PluginHostTest, LeftEqualsRightThroughADrivePositionFadeAtEitherRate)
{
    // "wide" stereo without detune or drift: both channels take the same signal, so they must
    // come out the same, through the drive position's 5 ms fade (441 oversampled steps at
    // 44.1 kHz, so it ends halfway through a sample) and after it.
    for (const double rate : { 44100.0, 48000.0 })
    {
        // A fresh instance for each rate, so that nothing from the previous run carries over.
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        auto target = createFreshInstance();
        ASSERT_NE (target, nullptr);
        // Sets a value through setValue, which does not notify the host. The value is normalized
        // from the parameter's own units first.
        const auto set = [&target] (const char* id, float value)
        {
            const auto& d = definitionOf (id);
            target->getParameters()[(int) (&d - parameterDefinitions().data())]->setValue (d.range.convertTo0to1 (value));
        };
        set ("stereoMode", 0.0f);
        set ("filterCutoff", 800.0f);
        set ("filterReso", 0.5f);
        set ("drive", 12.0f);
        // Prepared after the first four values are set, so these are already in force when the
        // first block plays.
        target->prepareToPlay (rate, blockSize);

        constexpr int blocks = 24;
        juce::AudioBuffer<float> buffer (2, blockSize), out (2, blocks * blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
            // drivePosition changes at block 8. From here on, blocks 8 to 23 cover the 5 ms fade
            // and the time after it.
            if (b == 8)
                set ("drivePosition", 1.0f);
            buffer.clear();
            target->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * blockSize, buffer, ch, 0, blockSize);
        }
        target->releaseResources();

        // Blocks 8 to 23 must be clearly audible, so equal channels cannot come from silence
        // alone.
        ASSERT_GT (analysis::rms (out.getReadPointer (0, 8 * blockSize), 16 * blockSize), 0.02f);
        const float* left = out.getReadPointer (0);
        const float* right = out.getReadPointer (1);
        // std::mismatch compares floats with ==, so left and right must be bit-for-bit equal
        // across all 24 × 512 = 12288 samples.
        const auto mismatch = std::mismatch (left, left + out.getNumSamples(), right);
        EXPECT_TRUE (mismatch.first == left + out.getNumSamples()) << "left and right differ from sample " << (mismatch.first - left);
    }
}
