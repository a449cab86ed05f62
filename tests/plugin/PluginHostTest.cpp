// Loads the built VST3 module the way a host does, through JUCE's own VST3 hosting.
#include "support/AudioAnalysis.h"
#include "support/JuceTestEnvironment.h"
#include "core/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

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
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (Fn& f) : callback (f) {}

        void visitVST3Client (const VST3Client& client) override
        {
            Interface* object = nullptr;
            if (auto* component = client.getIComponentPtr())
                if (component->queryInterface (Interface::iid, (void**) &object) == Steinberg::kResultOk && object != nullptr)
                {
                    callback (*object);
                    object->release();
                    called = true;
                }
        }

        Fn& callback;
        bool called = false;
    };

    Visitor visitor (fn);
    instance.getExtensions (visitor);
    return visitor.called;
}

juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

class PluginHostTest : public ::testing::Test
{
protected:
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

    static void TearDownTestSuite() { instance.reset(); }

    void SetUp() override
    {
        if (instance == nullptr)
            GTEST_SKIP() << "the plug-in did not load";
    }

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
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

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
    ASSERT_GE (hosted.size(), (int) definitions.size());

    for (size_t i = 0; i < definitions.size(); ++i)
        EXPECT_EQ (hosted[(int) i]->getName (100), definitions[i].name) << "index " << i;

    EXPECT_EQ (hosted[0]->getName (100), "osc 1 wave");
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

    for (int i = 0; i < instance->getNumPrograms(); ++i)
        EXPECT_FALSE (instance->getProgramName (i).isEmpty());
    EXPECT_LE (instance->getNumPrograms(), 1);
}

TEST_F (PluginHostTest, PlaysANoteAndFallsSilentAfterTheRelease)
{
    instance->prepareToPlay (sampleRate, blockSize);

    // The plug-in reports its latency once prepared; the host learns of the change by message.
    Steinberg::uint32 reported = 0;
    EXPECT_TRUE (withVst3Interface<Steinberg::Vst::IAudioProcessor> (*instance, [&] (Steinberg::Vst::IAudioProcessor& p)
    {
        reported = p.getLatencySamples();
    }));
    EXPECT_EQ (reported, 3u);
    EXPECT_TRUE (runMessagesUntil ([&] { return instance->getLatencySamples() == 3; }))
        << "the host sees " << instance->getLatencySamples();
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);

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
    const auto held = renderBlocks (20, midi);   // about 0.2 s
    const int n = held.getNumSamples() - blockSize;

    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (analysis::allFinite (held.getReadPointer (ch), held.getNumSamples()));
        EXPECT_GT (analysis::rms (held.getReadPointer (ch, blockSize), n), 0.05f) << "channel " << ch;
    }
    EXPECT_NEAR (analysis::zeroCrossingFrequency (held.getReadPointer (0, blockSize), n, sampleRate), 220.0, 1.0);

    // The default release is 0.2 s; 0.4 s later nothing is left.
    midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
    const auto released = renderBlocks (40, midi);
    EXPECT_GT (analysis::rms (released.getReadPointer (0), blockSize), 0.01f);   // a release, not a cut
    const int tail = 8 * blockSize;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (analysis::peak (released.getReadPointer (ch, released.getNumSamples() - tail), tail), 1e-6f) << "channel " << ch;

    instance->releaseResources();
}
