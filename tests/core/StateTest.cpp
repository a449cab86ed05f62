#include "core/QuarvexAudioProcessor.h"
#include "core/StateAcceptance.h"
#include "support/JuceTestEnvironment.h"
#include "support/LargestSound.h"
#include "support/StateBytes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
float valueOf (QuarvexAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

void set (QuarvexAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::MemoryBlock stateOf (QuarvexAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock stateBytes (const juce::String& xmlText, int lengthField = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const auto utf8 = xmlText.toUTF8();
    const auto length = (int) std::strlen (utf8);
    out.writeInt (0x21324356);
    out.writeInt (lengthField >= -1000000 && lengthField != -1 ? lengthField : length);
    out.write (utf8, (size_t) length);
    out.writeByte (0);
    return block;
}

// `depth` elements of the given tag, each inside the one before.
juce::String nested (const juce::String& tag, int depth)
{
    return juce::String::repeatedString ("<" + tag + ">", depth) + juce::String::repeatedString ("</" + tag + ">", depth);
}

// The document in state bytes, when the program takes them back.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    quarvex::state::Sound sound;
    return quarvex::state::acceptState (block.getData(), block.getSize(), sound).wasOk() ? teststate::documentOf (block) : nullptr;
}
} // namespace

TEST (State, FreshInstanceSavesParametersAndUiStateOnly)
{
    QuarvexAudioProcessor p;
    const auto block = stateOf (p);

    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) length + 9, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = documentOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getNumChildElements(), 83);
    int params = 0;
    for (auto* child : xml->getChildIterator())
        params += child->hasTagName ("PARAM") ? 1 : 0;
    EXPECT_EQ (params, 82);
    EXPECT_EQ (xml->getChildByName ("MIDILEARN"), nullptr);

    const auto* ui = xml->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getNumAttributes(), 2);
    EXPECT_EQ (ui->getStringAttribute ("presetDirty"), "0");
    EXPECT_EQ (ui->getStringAttribute ("activeView"), "0");
}

TEST (State, RoundTripRestoresEverythingAndGivesTheSameBytes)
{
    QuarvexAudioProcessor original;
    set (original, "filterCutoff", 812.5f);
    set (original, "osc1Wave", 5.0f);
    set (original, "legato", 1.0f);
    set (original, "mod3Amount", -0.25f);
    original.setPresetInfo ("murk line", "factory:murk_line.xml");
    set (original, "drive", 7.0f);   // after the identity: dirty
    original.armMidiLearn ("drive");
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 20, 64), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    original.prepareToPlay (48000.0, 64);
    original.processBlock (buffer, midi);
    ASSERT_EQ (original.getControllerMapping (20), original.indexOfParameter ("drive"));

    const auto saved = stateOf (original);

    QuarvexAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* parameter : original.getParameterList())
        EXPECT_EQ (parameter->getValue(), restored.parameters.getParameter (parameter->getParameterID())->getValue())
            << parameter->getParameterID();
    EXPECT_EQ (restored.getPresetName(), "murk line");
    EXPECT_EQ (restored.getPresetSource(), "factory:murk_line.xml");
    EXPECT_TRUE (restored.presetDirty.load());
    EXPECT_EQ (restored.getControllerMapping (20), restored.indexOfParameter ("drive"));

    EXPECT_EQ (stateOf (restored), saved);
}

TEST (State, BadInputChangesNothing)
{
    const auto valid = juce::String ("<?xml version=\"1.0\"?><PARAMS><PARAM id=\"drive\" value=\"12\"/></PARAMS>");

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    auto wrongMagic = stateBytes (valid);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto shortBlock = stateBytes (valid);
    shortBlock.setSize (8);

    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", shortBlock },
        { "wrong magic", wrongMagic },
        { "zero length", stateBytes (valid, 0) },
        { "negative length", stateBytes (valid, -5) },
        { "length beyond the block", stateBytes (valid, 100000) },
        { "length one byte beyond the block", stateBytes (valid, (int) std::strlen (valid.toRawUTF8()) + 2) },
        { "malformed", stateBytes ("<PARAMS><PARAM id=\"drive\" value=\"12\"></PARAMS>") },
        { "doctype", stateBytes ("<?xml version=\"1.0\"?><!DOCTYPE PARAMS [<!ENTITY a \"&a;&a;\">]><PARAMS><PARAM id=\"drive\" value=\"12\"/></PARAMS>") },
        { "entity alone", stateBytes ("<?xml version=\"1.0\"?><!ENTITY x \"y\"><PARAMS><PARAM id=\"drive\" value=\"12\"/></PARAMS>") },
        { "wrong root", stateBytes ("<?xml version=\"1.0\"?><PRESET><PARAM id=\"drive\" value=\"12\"/></PRESET>") },
        { "root in lower case", stateBytes ("<?xml version=\"1.0\"?><params><PARAM id=\"drive\" value=\"12\"/></params>") },
        { "nested 40000 deep", stateBytes ("<PARAMS><PARAM id=\"drive\" value=\"12\"/>" + nested ("x", 40000) + "</PARAMS>") },
        { "40000 levels behind a processing instruction that hides a comment",
          stateBytes ("<PARAMS><PARAM id=\"drive\" value=\"12\"/><?> <!-- ?>" + juce::String::repeatedString ("<x>", 40000) + " --></PARAMS>") },
        { "text past the state limit",
          stateBytes ("<PARAMS><PARAM id=\"drive\" value=\"12\"/><!--" + juce::String::repeatedString ("x", quarvex::state::maxStateBytes) + "--></PARAMS>") },
        { "a root attribute larger than a sound can keep",
          stateBytes ("<PARAMS note=\"" + juce::String::repeatedString ("x", quarvex::state::maxSoundBytes) + "\"><PARAM id=\"drive\" value=\"12\"/></PARAMS>") },
    };

    for (const auto& c : cases)
    {
        QuarvexAudioProcessor p;
        set (p, "filterCutoff", 500.0f);
        p.setPresetInfo ("kept", "user:/tmp/kept.xml");
        set (p, "osc1Level", -3.0f);
        const auto before = stateOf (p);

        const auto soundBefore = p.getStateXml()->toString();
        p.setStateInformation (c.bytes.getData(), (int) c.bytes.getSize());

        // The sound and its identity stay; the refused bytes are what the next save hands back
        // (nothing to keep of no bytes), until the sound changes.
        EXPECT_FALSE (p.tookLastState()) << c.name;
        EXPECT_EQ (p.getStateXml()->toString(), soundBefore) << c.name;
        EXPECT_EQ (p.getPresetName(), "kept") << c.name;
        EXPECT_EQ (p.getPresetSource(), "user:/tmp/kept.xml") << c.name;
        EXPECT_EQ (valueOf (p, "drive"), 0.0f) << c.name;
        EXPECT_EQ (stateOf (p), c.bytes.isEmpty() ? before : c.bytes) << c.name;
        p.setPresetName ("kept");
        EXPECT_EQ (stateOf (p), before) << c.name;
    }

    // The well-formed version of the same document does load, also when its length field
    // takes in the terminating zero byte, the last byte of the block.
    for (const int extra : { 0, 1 })
    {
        QuarvexAudioProcessor p;
        const auto good = stateBytes (valid, (int) std::strlen (valid.toRawUTF8()) + extra);
        p.setStateInformation (good.getData(), (int) good.getSize());
        EXPECT_EQ (valueOf (p, "drive"), 12.0f) << "length + " << extra;
    }
}

// A host state that is refused is kept as it came and handed back by every save until the sound
// changes here, so that a host saving its session does not replace the user's sound with the
// default one; the refusal and its reason wait for the editor, once. Any change of the sound
// ends it: a parameter (from the host, or a learned controller), a preset, a good state, a
// rename. A good state forgets it at once.
TEST (State, ARefusedHostStateIsKeptAsItCameUntilTheSoundChanges)
{
    const auto refused = stateBytes ("<?xml version=\"1.0\"?><FOO><PARAM id=\"drive\" value=\"9\"/></FOO>");
    const auto good = stateBytes ("<?xml version=\"1.0\"?><PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>");

    struct Change
    {
        const char* what;
        std::function<void (QuarvexAudioProcessor&)> make;
    };

    const Change changes[] = {
        { "a parameter", [] (QuarvexAudioProcessor& p) { set (p, "filterReso", 0.5f); } },
        { "a preset", [] (QuarvexAudioProcessor& p) { ASSERT_TRUE (p.applyStateXml (*p.getStateXml())); } },
        { "a good state", [&good] (QuarvexAudioProcessor& p) { p.setStateInformation (good.getData(), (int) good.getSize()); } },
        { "a rename", [] (QuarvexAudioProcessor& p) { p.setPresetName ("renamed"); } },
        { "a controller learned", [] (QuarvexAudioProcessor& p)
          {
              p.armMidiLearn ("drive");
              p.prepareToPlay (48000.0, 64);
              juce::AudioBuffer<float> buffer (2, 64);
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 0), 0);
              p.processBlock (buffer, midi);
          } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        QuarvexAudioProcessor p;
        set (p, "drive", 5.0f);
        p.setPresetInfo ("mine", "user:/tmp/mine.xml");
        EXPECT_TRUE (p.takeRefusedStateMessage().isEmpty());

        p.setStateInformation (refused.getData(), (int) refused.getSize());
        EXPECT_FALSE (p.tookLastState());
        EXPECT_EQ (valueOf (p, "drive"), 5.0f);
        EXPECT_EQ (stateOf (p), refused);
        EXPECT_EQ (stateOf (p), refused);   // every save, not only the first

        const auto message = p.takeRefusedStateMessage();
        EXPECT_TRUE (message.startsWith ("Quarvex could not restore the sound the host gave it: its root is <FOO>")) << message;
        EXPECT_TRUE (p.takeRefusedStateMessage().isEmpty());

        change.make (p);
        const auto after = documentOf (stateOf (p));
        ASSERT_NE (after, nullptr);
        EXPECT_TRUE (after->hasTagName ("PARAMS"));
        EXPECT_TRUE (p.takeRefusedStateMessage().isEmpty());
    }

    // A good state is taken and says so to the wrapper.
    QuarvexAudioProcessor p;
    p.setStateInformation (refused.getData(), (int) refused.getSize());
    p.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_TRUE (p.tookLastState());
    EXPECT_TRUE (quarvexTookLastState (p));
    EXPECT_EQ (valueOf (p, "drive"), 3.0f);
    juce::AudioProcessorGraph notQuarvex;
    EXPECT_FALSE (quarvexTookLastState (notQuarvex));
}

TEST (State, DuplicateChildrenAreTakenOutAndTheFirstOneUsed)
{
    QuarvexAudioProcessor p;
    const auto bytes = stateBytes (R"(<?xml version="1.0"?>
<PARAMS>
  <PARAM id="drive" value="6"/>
  <UISTATE presetName="renamed" presetSource="user:/home/u/renamed.xml" presetDirty="0" activeView="1"/>
  <MIDILEARN><MAP cc="20" param="drive"/></MIDILEARN>
  <UISTATE presetName="old name" presetSource="user:/home/u/old.xml" presetDirty="1" activeView="3"/>
  <MIDILEARN><MAP cc="21" param="filterReso"/></MIDILEARN>
</PARAMS>)");
    p.setStateInformation (bytes.getData(), (int) bytes.getSize());

    EXPECT_EQ (valueOf (p, "drive"), 6.0f);
    EXPECT_EQ (p.getPresetName(), "renamed");
    EXPECT_EQ (p.getPresetSource(), "user:/home/u/renamed.xml");
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_EQ (p.getControllerMapping (20), p.indexOfParameter ("drive"));
    EXPECT_EQ (p.getControllerMapping (21), -1);

    // Nothing stale is left to be saved again: one UISTATE and one MIDILEARN, the loaded ones.
    const auto saved = documentOf (stateOf (p));
    ASSERT_NE (saved, nullptr);
    int uiStates = 0, midiLearns = 0;
    for (auto* child : saved->getChildIterator())
    {
        uiStates += child->hasTagName ("UISTATE") ? 1 : 0;
        midiLearns += child->hasTagName ("MIDILEARN") ? 1 : 0;
    }
    EXPECT_EQ (uiStates, 1);
    EXPECT_EQ (midiLearns, 1);
    EXPECT_EQ (saved->getChildByName ("UISTATE")->getStringAttribute ("presetName"), "renamed");

    const auto preset = p.getStateXml();
    EXPECT_EQ (preset->getChildByName ("UISTATE"), nullptr);
    EXPECT_EQ (preset->getChildByName ("MIDILEARN"), nullptr);

    // The same for a preset document with extra children: none of them stays.
    const auto document = quarvex::state::parseDocument (R"(<PARAMS><PARAM id="drive" value="3"/><UISTATE presetName="a"/><UISTATE presetName="b"/><MIDILEARN/><MIDILEARN/></PARAMS>)");
    ASSERT_NE (document, nullptr);
    ASSERT_TRUE (p.applyStateXml (*document));
    const auto applied = p.getStateXml();
    EXPECT_EQ (applied->getChildByName ("UISTATE"), nullptr);
    EXPECT_EQ (applied->getChildByName ("MIDILEARN"), nullptr);
    EXPECT_EQ (p.getPresetName(), "renamed");
}

// The factory position (the preset the arrows go on from) goes with the state: a user preset
// keeps the one before it, a factory preset or a sound from no preset sets it. A state without
// it (written before it was kept) loads as before: a factory preset's source sets the position
// to that preset, an empty source to none, a user preset's leaves it as it was. A position that
// is no file name of the catalogue, however long, is kept as a name is.
TEST (State, TheFactoryPositionGoesWithTheStateAndOlderStatesLoad)
{
    QuarvexAudioProcessor p;
    EXPECT_EQ (p.getFactoryPosition(), "");

    p.setPresetInfo ("murk line", "factory:murk_line.xml");
    EXPECT_EQ (p.getFactoryPosition(), "murk_line.xml");
    p.setPresetInfo ("mine", "user:/home/u/mine.xml");
    EXPECT_EQ (p.getFactoryPosition(), "murk_line.xml");
    p.setPresetName ("renamed");
    EXPECT_EQ (p.getFactoryPosition(), "murk_line.xml");

    const auto saved = stateOf (p);
    EXPECT_EQ (documentOf (saved)->getChildByName ("UISTATE")->getStringAttribute ("factoryPosition"), "murk_line.xml");

    QuarvexAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getFactoryPosition(), "murk_line.xml");
    EXPECT_EQ (restored.getPresetSource(), "user:/home/u/mine.xml");
    EXPECT_EQ (stateOf (restored), saved);

    p.setPresetInfo ({}, {});
    EXPECT_EQ (p.getFactoryPosition(), "");
    EXPECT_FALSE (documentOf (stateOf (p))->getChildByName ("UISTATE")->hasAttribute ("factoryPosition"));

    struct Case { const char* name; juce::String identity; juce::String position; };
    const Case cases[] {
        { "older, a user preset: the position stays", R"(presetName="mine" presetSource="user:/home/u/mine.xml")", "before.xml" },
        { "older, a factory preset", R"(presetName="murk line" presetSource="factory:murk_line.xml")", "murk_line.xml" },
        { "older, no preset", R"(presetDirty="1")", "" },
        { "a user preset after a factory one", R"(presetSource="user:/u/a.xml" factoryPosition="init_sub.xml")", "init_sub.xml" },
        { "a position of no preset", R"(presetSource="factory:a.xml" factoryPosition="nothing.xml")", "nothing.xml" },
        { "a long position", "factoryPosition=\"" + juce::String::repeatedString ("x", 5000) + "\"",
          juce::String::repeatedString ("x", quarvex::state::maxNameLength) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuarvexAudioProcessor loaded;
        loaded.setFactoryPosition ("before.xml");
        const auto bytes = stateBytes (R"(<PARAMS><PARAM id="drive" value="6"/><UISTATE )" + c.identity + "/></PARAMS>");
        loaded.setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_EQ (valueOf (loaded, "drive"), 6.0f);
        EXPECT_EQ (loaded.getFactoryPosition(), c.position);
    }
}

TEST (State, LoadingAStateWithoutMapsForgetsTheLearnedControllers)
{
    QuarvexAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.armMidiLearn ("drive");
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 0);
    p.processBlock (buffer, midi);
    ASSERT_EQ (p.getControllerMapping (20), p.indexOfParameter ("drive"));

    const auto fresh = stateOf (*std::make_unique<QuarvexAudioProcessor>());
    p.setStateInformation (fresh.getData(), (int) fresh.getSize());

    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ (p.getControllerMapping (cc), -1) << "controller " << cc;
    EXPECT_EQ (documentOf (stateOf (p))->getChildByName ("MIDILEARN"), nullptr);
}

TEST (State, ValuesAreSanitisedAndMapsValidated)
{
    QuarvexAudioProcessor p;
    const auto bytes = stateBytes (R"(<?xml version="1.0"?>
<PARAMS>
  <PARAM id="filterCutoff" value="nan"/>
  <PARAM id="drive" value="inf"/>
  <PARAM id="osc2Level" value="-1e999"/>
  <PARAM id="osc2Detune" value="500"/>
  <PARAM id="subLevel" value="-500"/>
  <PARAM id="noSuchParameter" value="3"/>
  <MIDILEARN>
    <MAP cc="7" param="drive"/>
    <MAP cc="7" param="filterReso"/>
    <MAP cc="128" param="drive"/>
    <MAP cc="-1" param="drive"/>
    <MAP param="drive"/>
    <MAP cc="9" param="noSuchParameter"/>
    <MAP cc="10" param="osc1Level"/>
  </MIDILEARN>
  <UISTATE presetDirty="1" activeView="2"/>
</PARAMS>)");
    p.setStateInformation (bytes.getData(), (int) bytes.getSize());

    EXPECT_EQ (valueOf (p, "filterCutoff"), 20000.0f);   // default
    EXPECT_EQ (valueOf (p, "drive"), 0.0f);              // default
    EXPECT_EQ (valueOf (p, "osc2Level"), -60.0f);        // default
    EXPECT_EQ (valueOf (p, "osc2Detune"), 100.0f);       // clamped
    EXPECT_EQ (valueOf (p, "subLevel"), -120.0f);        // clamped
    EXPECT_EQ (valueOf (p, "lfoSyncBpm"), 120.0f);       // missing: default

    EXPECT_EQ (p.getControllerMapping (7), p.indexOfParameter ("filterReso"));   // the later map holds
    EXPECT_EQ (p.getControllerMapping (9), -1);
    EXPECT_EQ (p.getControllerMapping (10), p.indexOfParameter ("osc1Level"));
    for (int cc : { 0, 127 })
        EXPECT_EQ (p.getControllerMapping (cc), -1);

    EXPECT_TRUE (p.presetDirty.load());
    EXPECT_EQ (p.getPresetName(), "");

    // Neither extra child stays in the tree.
    const auto xml = p.getStateXml();
    EXPECT_EQ (xml->getChildByName ("MIDILEARN"), nullptr);
    EXPECT_EQ (xml->getChildByName ("UISTATE"), nullptr);
}

TEST (State, EveryLoadedValueIsOneItsParameterCanTake)
{
    // What a load makes of each "value": a value the parameter can take stays as written, to
    // the byte; any other number becomes the one the parameter plays; text that is not a
    // finite number becomes the default.
    struct Case
    {
        const char* id;
        const char* in;
        const char* out;   // the text kept, or the number written
    };

    const Case cases[] = {
        { "filterReso", "0.3", "0.3" },
        { "osc1PulseWidth", "0.95", "0.95" },
        { "ampAttack", "1e-3", "1e-3" },
        { "osc2Detune", " -100 ", " -100 " },
        { "drive", "-0", "-0" },
        { "driveMode", "2", "2" },
        { "legato", "1.0", "1.0" },
        { "filterModel", "-5", "0" },
        { "osc1Wave", "-2147483648", "0" },
        { "mod1Dest", "-3.5e38", "0" },
        { "mod2Dest", "1e300", "22" },
        { "octave", "2.6", "3" },
        { "legato", "0.7", "1" },
        { "syncOsc1", "-1", "0" },
        { "filterCutoff", "1e9", "20000" },
        { "osc2Detune", "-500", "-100" },
        { "mod1Source", "abc", "1" },
        { "drive", "12abc", "0" },
        { "drive", "", "0" },
        { "filterCutoff", ".", "20000" },
        { "filterCutoff", "-e5", "20000" },
        { "filterCutoff", "nan", "20000" },
        { "filterCutoff", "-1e999", "20000" },
        { "osc2Level", "-1e999", "-60" },
        { "lfoSyncBpm", "0x10", "120" },
        { "noSuchParameter", "abc", "abc" },
        // Continuous parameters whose default or nearest legal value lies between two whole
        // numbers: written as that value, never rounded.
        { "osc1PulseWidth", "nan", "0.5" },
        { "filterSustain", "abc", "0.6" },
        { "osc2PulseWidth", "2", "0.95" },
        { "osc1PulseWidth", "-1", "0.05" },
        { "ampAttack", "0", "0.001" },
        { "mod1Amount", "inf", "0.5" },
    };

    QuarvexAudioProcessor p;

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("PARAMS");
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", c.id }, { "value", c.in } }), nullptr);
        p.sanitiseStateValues (tree);

        const auto value = tree.getChild (0).getProperty ("value");
        if (juce::String (c.in) == c.out)
            EXPECT_TRUE (value.isString() && value.toString() == c.out) << c.id << " " << c.in << " became " << value.toString();
        else
            EXPECT_EQ ((float) (double) value, juce::String (c.out).getFloatValue()) << c.id << " " << c.in << " became " << value.toString();

        // A choice, a switch or a whole number is written as one, as the stored presets have them.
        if (const auto* parameter = p.parameters.getParameter (c.id); parameter != nullptr && parameter->getNormalisableRange().interval > 0.0f)
        {
            EXPECT_EQ (value.toString(), c.out) << c.id << " " << c.in;
        }
    }

    // A host state with such values plays them and saves them in range. Loaded twice: the
    // tree writes back a parameter's value on its first change anyway.
    const auto bytes = stateBytes (R"(<?xml version="1.0"?><PARAMS><PARAM id="filterModel" value="-5"/><PARAM id="osc1Wave" value="9"/><PARAM id="legato" value="0.7"/>)"
                                   R"(<PARAM id="osc1PulseWidth" value="nan"/><PARAM id="filterSustain" value="abc"/></PARAMS>)");
    for (int round = 0; round < 2; ++round)
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
    const auto saved = documentOf (stateOf (p));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByAttribute ("id", "filterModel")->getDoubleAttribute ("value"), 0.0);
    EXPECT_EQ (saved->getChildByAttribute ("id", "osc1Wave")->getDoubleAttribute ("value"), 8.0);
    EXPECT_EQ (saved->getChildByAttribute ("id", "legato")->getDoubleAttribute ("value"), 1.0);
    EXPECT_EQ (valueOf (p, "osc1Wave"), 8.0f);
    EXPECT_NEAR (valueOf (p, "osc1PulseWidth"), 0.5f, 1.0e-6f);   // defaults between whole numbers
    EXPECT_NEAR (valueOf (p, "filterSustain"), 0.6f, 1.0e-6f);
}

TEST (State, ApplyingAPresetDocument)
{
    QuarvexAudioProcessor p;
    p.setPresetInfo ("before", "factory:init_clean.xml");
    p.armMidiLearn ("drive");
    set (p, "drive", 9.0f);
    ASSERT_TRUE (p.presetDirty.load());

    const auto preset = quarvex::state::parseDocument (R"(<PARAMS displayName="x"><PARAM id="filterReso" value="0.5"/></PARAMS>)");
    ASSERT_NE (preset, nullptr);
    EXPECT_TRUE (p.applyStateXml (*preset));

    EXPECT_EQ (valueOf (p, "filterReso"), 0.5f);
    EXPECT_EQ (valueOf (p, "drive"), 0.0f);             // missing from the document: default
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_EQ (p.getPresetName(), "before");            // identity is the caller's business
    EXPECT_TRUE (p.isMidiLearnArmedFor ("drive"));      // still armed
    EXPECT_FALSE (p.undoManager.canUndo());

    // A document with another root, or the root in another case, is refused and changes nothing.
    set (p, "filterReso", 0.25f);
    for (const auto* text : { R"(<PRESET><PARAM id="filterReso" value="0.9"/></PRESET>)",
                              R"(<params><PARAM id="filterReso" value="0.9"/></params>)" })
    {
        const auto wrongRoot = quarvex::state::parseDocument (text);
        ASSERT_NE (wrongRoot, nullptr);
        EXPECT_FALSE (p.applyStateXml (*wrongRoot)) << text;
        EXPECT_EQ (valueOf (p, "filterReso"), 0.25f);
        EXPECT_TRUE (p.presetDirty.load());
    }
    EXPECT_EQ (p.getStateXml()->getTagName(), "PARAMS");
}

TEST (State, NestingIsMeasuredBeforeParsing)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int depth;   // -1: not followed, refused
    };

    const Case cases[] = {
        { "root alone", "<PARAMS/>", 1 },
        { "declaration, comment, children", "<?xml version=\"1.0\"?>\n<!-- c --><PARAMS a=\"1\">\n <PARAM id=\"x\" value=\"1\"/>\n <UISTATE/>\n</PARAMS>", 2 },
        { "map inside midi learn", "<PARAMS><MIDILEARN><MAP cc=\"1\" param=\"drive\"/></MIDILEARN></PARAMS>", 3 },
        { "byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf<PARAMS><X/></PARAMS>"), 2 },
        { "markup inside a comment, CDATA and values", "<a><!-- <b><b> --><![CDATA[<c><c>]]><d v='/>' w=\">\"/></a>", 2 },
        { "text and white space around children", "<a>\r\n\t text &amp; more <b>x</b> tail </a>", 2 },
        { "64 levels", nested ("n", 64), 64 },
        { "65 levels stop the count", nested ("n", 65), 65 },
        { "40000 levels stop the count", nested ("n", 40000), 65 },
        { "quote after a bare equals sign", "<a><b =\"/>\"><c><c></c></c></a>", -1 },
        { "unquoted value", "<a b=c><d/></a>", -1 },
        { "space after the angle bracket", "< a/>", -1 },
        { "stray closing tag", "<a></a></a>", 1 },
        { "unclosed", "<a><b>", -1 },
        { "angle bracket in a value", "<a b=\"<c>\"/>", -1 },
        { "empty", "", -1 },
        { "text only", "PARAMS", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quarvex::state::nestingDepth (c.text), c.depth) << c.name;

    // Deep documents never reach the parser; shallow ones of the same form do.
    EXPECT_EQ (quarvex::state::parseDocument (nested ("n", 65)), nullptr);
    EXPECT_NE (quarvex::state::parseDocument (nested ("n", 64)), nullptr);
}

TEST (State, TextTheNestingScanCannotFollowIsRefusedThoughJuceWouldParseIt)
{
    // JUCE's parser is lenient: it reads all of these (recursing once per element, so deeply
    // nested text of such a form would overflow the stack). The scan does not follow them, so
    // its nesting count means nothing, and the reader refuses them.
    const char* texts[] = {
        "<PARAMS><PARAM id=\"drive\" value=\"1\" <!-- a comment inside a tag -->/></PARAMS>",
        "<PARAMS><PARAM id=\"drive\" value=\"<1>\"/></PARAMS>",
        "<PARAMS><PARAM id=\"drive\"value=\"1\"/></PARAMS>",
        "<PARAMS>< PARAM id=\"drive\" value=\"1\"/></PARAMS>",
        "<PARAMS><PARAM id=\"drive\" value=\"1\"/></></PARAMS>",
    };

    for (const auto* text : texts)
    {
        ASSERT_NE (juce::XmlDocument::parse (text), nullptr) << text;
        EXPECT_EQ (quarvex::state::nestingDepth (text), -1) << text;
        EXPECT_EQ (quarvex::state::parseDocument (text), nullptr) << text;
    }
}

TEST (State, AttributeValuesFullOfEscapesAreReadInFull)
{
    // JUCE's own parser copies a value read so far at each of its escapes, so such values once
    // had to be refused; the reader takes each escape once, and reads them all.
    const auto longText = juce::String::repeatedString ("a", 64 * 1024);
    const auto escapes = juce::String::repeatedString ("&amp;", 4000);
    const auto costly = "<PARAMS displayName=\"" + longText + escapes + "\"/>";
    const auto halfCostly = "<PARAM id=\"" + longText + juce::String::repeatedString ("&amp;", 1500) + "\"/>";

    const auto read = quarvex::state::parseDocument (costly);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->getStringAttribute ("displayName") == longText + juce::String::repeatedString ("&", 4000));

    const auto two = quarvex::state::parseDocument ("<PARAMS>" + halfCostly + halfCostly.replace ("<PARAM", "<OTHER") + "</PARAMS>");
    ASSERT_NE (two, nullptr);
    EXPECT_EQ (two->getNumChildElements(), 2);
    EXPECT_EQ (two->getChildElement (1)->getStringAttribute ("id").length(), 64 * 1024 + 1500);

    // The same escapes as element text, a long value with a few and a short one with many are read.
    const auto asText = quarvex::state::parseDocument ("<PARAMS>" + longText + escapes + "</PARAMS>");
    ASSERT_NE (asText, nullptr);
    EXPECT_EQ (asText->getAllSubText().length(), 64 * 1024 + 4000);

    const auto fewEscapes = quarvex::state::parseDocument ("<PARAMS displayName=\"" + longText + "&lt;&amp;\"/>");
    ASSERT_NE (fewEscapes, nullptr);
    EXPECT_EQ (fewEscapes->getStringAttribute ("displayName"), longText + "<&");

    const auto shortValue = quarvex::state::parseDocument ("<PARAMS displayName=\"" + juce::String::repeatedString ("&quot;", 300) + "\"/>");
    ASSERT_NE (shortValue, nullptr);
    EXPECT_EQ (shortValue->getStringAttribute ("displayName"), juce::String::repeatedString ("\"", 300));
}

TEST (State, DocumentsWithDeclarationsAreRefusedBeforeParsing)
{
    // A self-referencing entity would make the parser recurse without end.
    EXPECT_EQ (quarvex::state::parseDocument ("<!DOCTYPE x [<!ENTITY a \"&a;\">]><x>&a;</x>"), nullptr);
    EXPECT_EQ (quarvex::state::parseDocument ("<?xml version=\"1.0\"?>\n<!doctype PARAMS><PARAMS/>"), nullptr);
    EXPECT_EQ (quarvex::state::parseDocument ("<PARAMS><PARAM></PARAMS>"), nullptr);
    EXPECT_NE (quarvex::state::parseDocument ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS/>"), nullptr);
}

// A loaded document leaves only the sound in the tree: for each parameter the first element that
// names it, with its id and value. Elements that name no parameter, later ones for the same
// parameter, other attributes and anything nested inside are not kept, so a sound loaded from a
// large document is saved again as a small one that loads again.
TEST (State, OnlyWhatNamesAParameterIsKeptInTheSound)
{
    QuarvexAudioProcessor source;
    set (source, "drive", 7.0f);
    set (source, "filterCutoff", 812.5f);
    auto document = source.getStateXml();
    document->setAttribute ("displayName", "big one");

    for (int i = 0; i < 20000; ++i)
        document->createNewChildElement ("JUNK")->setAttribute ("n", i);

    auto* driveAgain = document->createNewChildElement ("PARAM");
    driveAgain->setAttribute ("id", "drive");
    driveAgain->setAttribute ("value", 9.0);
    auto* first = document->getChildByAttribute ("id", "filterCutoff");
    first->setAttribute ("note", juce::String::repeatedString ("n", 10000));
    first->createNewChildElement ("INSIDE")->setAttribute ("x", juce::String::repeatedString ("x", 10000));
    document->getChildByAttribute ("id", "osc2Detune")->setAttribute ("value", "1" + juce::String::repeatedString ("0", 100));

    QuarvexAudioProcessor p;
    ASSERT_TRUE (p.applyStateXml (*document));
    EXPECT_EQ (valueOf (p, "drive"), 7.0f);
    EXPECT_EQ (valueOf (p, "filterCutoff"), valueOf (source, "filterCutoff"));
    EXPECT_EQ (valueOf (p, "osc2Detune"), 100.0f);   // a number of 101 digits, played at the top of the range

    const auto kept = p.getStateXml();
    EXPECT_EQ (kept->getStringAttribute ("displayName"), "big one");
    EXPECT_EQ (kept->getNumChildElements(), (int) p.getParameterList().size());

    for (const auto* child : kept->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        for (int i = 0; i < child->getNumAttributes(); ++i)
            EXPECT_TRUE (child->getAttributeName (i) == "id" || child->getAttributeName (i) == "value") << child->getStringAttribute ("id");
        EXPECT_EQ (child->getNumChildElements(), 0) << child->getStringAttribute ("id");
    }

    // The host state of that sound is small and restores it.
    const auto state = stateOf (p);
    EXPECT_LT (state.getSize(), 16u * 1024u);
    QuarvexAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (valueOf (restored, "drive"), 7.0f);
    EXPECT_EQ (stateOf (restored), state);

    // The same through host state bytes: the elements that name nothing are gone.
    document->deleteAllChildElementsWithTagName ("JUNK");
    for (int i = 0; i < 2000; ++i)
        document->createNewChildElement ("JUNK")->setAttribute ("n", i);
    const auto bytes = stateBytes (document->toString (juce::XmlElement::TextFormat().singleLine()));
    ASSERT_LE (bytes.getSize(), (size_t) quarvex::state::maxStateBytes);
    QuarvexAudioProcessor fromHost;
    fromHost.setStateInformation (bytes.getData(), (int) bytes.getSize());
    EXPECT_EQ (valueOf (fromHost, "drive"), 7.0f);
    const auto hostKept = documentOf (stateOf (fromHost));
    ASSERT_NE (hostKept, nullptr);
    EXPECT_EQ (hostKept->getChildByName ("JUNK"), nullptr);
    EXPECT_EQ (hostKept->getNumChildElements(), (int) fromHost.getParameterList().size() + 1);   // and UISTATE
}

// A number is read whatever its length, as long as the whole sound stays within its bound: a
// value written with many more digits than a float holds plays what it says, through a host
// state and a preset document alike. Only a sound too large as a whole is refused.
TEST (State, ANumberIsReadWhateverItsLength)
{
    struct Case
    {
        const char* what;
        const char* id;
        juce::String value;
        float plays;
    };

    const auto zeros = [] (int n) { return juce::String::repeatedString ("0", n); };
    const Case cases[] = {
        { "67 characters", "filterReso", "0.5" + zeros (63) + "1", 0.5f },
        { "65 characters", "filterReso", "0.25" + zeros (60) + "1", 0.25f },
        { "1000 characters", "filterCutoff", "812.5" + zeros (995), 812.5f },
        { "leading zeros", "drive", zeros (500) + "7", 7.0f },
        { "a long exponent form", "osc2Detune", "-3." + zeros (300) + "e1", -30.0f },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement document ("PARAMS");
        auto* parameter = document.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", c.id);
        parameter->setAttribute ("value", c.value);

        QuarvexAudioProcessor fromHost;
        const auto bytes = stateBytes (document.toString (juce::XmlElement::TextFormat().singleLine()));
        fromHost.setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_FLOAT_EQ (valueOf (fromHost, c.id), c.plays) << c.what;

        QuarvexAudioProcessor fromPreset;
        ASSERT_TRUE (fromPreset.applyStateXml (document)) << c.what;
        EXPECT_FLOAT_EQ (valueOf (fromPreset, c.id), c.plays) << c.what;

        // And it saves and comes back as the same sound.
        QuarvexAudioProcessor again;
        const auto saved = stateOf (fromHost);
        again.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FLOAT_EQ (valueOf (again, c.id), c.plays) << c.what;
    }

    // Every parameter with a value of 1000 characters: more than a sound may hold, refused whole.
    QuarvexAudioProcessor source;
    auto document = source.getStateXml();
    for (auto* child : document->getChildIterator())
        child->setAttribute ("value", "0." + zeros (998));
    QuarvexAudioProcessor p;
    set (p, "drive", 5.0f);
    EXPECT_FALSE (p.applyStateXml (*document));
    EXPECT_EQ (valueOf (p, "drive"), 5.0f);
}

// The state is always written so that it reads back: characters that XML cannot hold are left
// out of the preset identity, and a name or source of any length is kept to its bound, the one
// never at the cost of the other.
TEST (State, TheStateIsWrittenOnlyInAFormItsReaderTakes)
{
    struct Case
    {
        const char* name;
        juce::String presetName, presetSource, restoredName, restoredSource;
    };

    const auto huge = juce::String::repeatedString ("\"", quarvex::state::maxStateBytes / 4);
    const auto longPath = "user:/tmp/" + juce::String::repeatedString ("d/", 20000) + "x.xml";
    const Case cases[] = {
        { "control characters", juce::String ("bass") + juce::String::charToString (1) + "line" + juce::String::charToString (0x1b),
          "user:/tmp/a" + juce::String::charToString (2) + ".xml", "bassline", "user:/tmp/a.xml" },
        { "a non-character", "bass" + juce::String::charToString (0xfffe), "factory:x.xml", "bass", "factory:x.xml" },
        { "a name too long for the state", huge, "user:/tmp/" + huge, huge.substring (0, quarvex::state::maxNameLength),
          ("user:/tmp/" + huge).substring (0, quarvex::state::maxSourceLength) },
        { "a source too long for the state", "murk line", longPath, "murk line", longPath.substring (0, quarvex::state::maxSourceLength) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuarvexAudioProcessor p;
        set (p, "drive", 5.0f);
        p.setPresetInfo (c.presetName, c.presetSource);
        const auto state = stateOf (p);
        ASSERT_NE (documentOf (state), nullptr);

        QuarvexAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (valueOf (restored, "drive"), 5.0f);
        EXPECT_EQ (restored.getPresetName(), c.restoredName);
        EXPECT_EQ (restored.getPresetSource(), c.restoredSource);
    }
}

TEST (State, DirtyFlagFollowsChangesOutsideLoads)
{
    QuarvexAudioProcessor p;
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_EQ (p.getPresetName(), "");
    EXPECT_EQ (p.getPresetSource(), "");

    // Any parameter change (user interface or host automation alike) makes it dirty.
    for (const char* id : { "osc1Wave", "drive", "matrix4Curve", "legato" })
    {
        p.setPresetInfo ("x", "factory:x.xml");
        ASSERT_FALSE (p.presetDirty.load());
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (p.presetDirty.load()) << id;
    }

    // Renaming keeps it dirty; applying a preset and setting the identity leaves it clean,
    // although every parameter changed during the apply.
    p.setPresetName ("renamed");
    EXPECT_TRUE (p.presetDirty.load());
    EXPECT_EQ (p.getPresetSource(), "factory:x.xml");

    const auto preset = quarvex::state::parseDocument (R"(<PARAMS><PARAM id="drive" value="3"/><PARAM id="osc1Wave" value="4"/></PARAMS>)");
    ASSERT_TRUE (p.applyStateXml (*preset));
    p.setPresetInfo ("applied", "factory:applied.xml");
    EXPECT_FALSE (p.presetDirty.load());
}

TEST (State, PresetKeepsAHeldNoteAHostStateReleasesIt)
{
    QuarvexAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    midi.clear();

    const auto preset = quarvex::state::parseDocument (R"(<PARAMS><PARAM id="filterCutoff" value="300"/></PARAMS>)");
    ASSERT_TRUE (p.applyStateXml (*preset));
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.engine.getCurrentNote(), 40);

    const auto state = stateOf (p);
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (p.engine.getCurrentNote(), 40);   // released at the next block, on the audio thread
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.engine.getCurrentNote(), -1);
}

// A preset name is kept to its first maxNameLength characters, whether a stored state,
// a preset's identity or a rename sets it; a shorter name is kept to the byte.
TEST (State, APresetNameIsKeptToItsFirstCharactersWhereverItComesFrom)
{
    const int limit = quarvex::state::maxNameLength;
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };

    struct Case { const char* name; juce::String in, kept; };
    const Case cases[] {
        { "short", "murk line", "murk line" },
        { "blanks around it", "  murk line  ", "  murk line  " },
        { "exactly the limit", juce::String::repeatedString ("a", limit), juce::String::repeatedString ("a", limit) },
        { "one more", juce::String::repeatedString ("a", limit + 1), juce::String::repeatedString ("a", limit) },
        { "100,000 characters", juce::String::repeatedString ("Reese ", 100000 / 6), juce::String::repeatedString ("Reese ", 100000 / 6).substring (0, limit) },
        { "two-byte characters", juce::String::repeatedString (utf8 ("\xc3\xa9"), limit + 40), juce::String::repeatedString (utf8 ("\xc3\xa9"), limit) },
        { "four-byte characters", juce::String::repeatedString (utf8 ("\xf0\x9f\x98\x80"), limit + 1), juce::String::repeatedString (utf8 ("\xf0\x9f\x98\x80"), limit) },
        { "mixed, within the limit", utf8 ("a\xc3\xa9\xf0\x9f\x98\x80 b"), utf8 ("a\xc3\xa9\xf0\x9f\x98\x80 b") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = c.kept.toStdString();

        // From a stored state, and saved again as kept.
        QuarvexAudioProcessor source;
        auto document = documentOf (stateOf (source));
        ASSERT_NE (document, nullptr);
        document->getChildByName ("UISTATE")->setAttribute ("presetName", c.in);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*document, state);

        QuarvexAudioProcessor p;
        p.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (p.getPresetName().toStdString(), expected);
        const auto saved = documentOf (stateOf (p));
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getChildByName ("UISTATE")->getStringAttribute ("presetName").toStdString(), expected);

        // From a preset's identity and from a rename.
        p.setPresetInfo (c.in, "user:/tmp/x.xml");
        EXPECT_EQ (p.getPresetName().toStdString(), expected);
        p.setPresetName ("other");
        p.setPresetName (c.in);
        EXPECT_EQ (p.getPresetName().toStdString(), expected);
        EXPECT_LE (quarvex::state::limitName (c.in).length(), limit);
    }
}

// The largest sound the program takes comes back whole from the state saved after it, although
// JUCE writes its values back at full precision and adds the parameters it lacks: the bound
// counts what a save writes.
TEST (State, TheLargestSoundTakenComesBackWholeFromItsSave)
{
    const auto largest = teststate::largestAcceptedState();
    const auto loadedDocument = teststate::documentOf (largest);
    ASSERT_NE (loadedDocument, nullptr);

    QuarvexAudioProcessor first;
    first.setStateInformation (largest.getData(), (int) largest.getSize());
    const auto saved = stateOf (first);
    const auto savedDocument = documentOf (saved);
    ASSERT_NE (savedDocument, nullptr);

    // The save did grow: values rewritten, parameters added.
    const auto soundBytes = [] (juce::XmlElement document)
    {
        document.deleteAllChildElementsWithTagName ("UISTATE");
        return document.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).getNumBytesAsUTF8();
    };
    EXPECT_GT (soundBytes (*savedDocument), soundBytes (*loadedDocument) + 1000);
    EXPECT_EQ (savedDocument->getStringAttribute ("pad"), loadedDocument->getStringAttribute ("pad"));

    QuarvexAudioProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* parameter : first.getParameterList())
        EXPECT_EQ (parameter->getValue(), second.parameters.getParameter (parameter->getParameterID())->getValue()) << parameter->getParameterID();
    EXPECT_EQ (stateOf (second), saved);

    // One character more is refused, and changes nothing: the sound stays, and a save hands the
    // refused bytes back as they came.
    const auto tooLarge = teststate::hostStateBytes (teststate::growingSoundText (loadedDocument->getStringAttribute ("pad").length() + 1));
    const auto soundBefore = second.getStateXml()->toString();
    second.setStateInformation (tooLarge.getData(), (int) tooLarge.getSize());
    EXPECT_FALSE (second.tookLastState());
    EXPECT_EQ (second.getStateXml()->toString(), soundBefore);
    EXPECT_EQ (stateOf (second), tooLarge);
}

// A sound that loads also saves: the names a save adds (the learned controllers, the preset
// identity, every parameter) are counted when a document is taken, so a save never passes the
// reader's bound on names and comes back whole.
TEST (State, ASoundThatLoadsAlsoSaves)
{
    // The names of a save: 14 of its own, "PARAMS" and the root's other attributes.
    const int mostExtraAttributes = quarvex::state::maxDistinctNames - 15;

    for (const int extra : { mostExtraAttributes, mostExtraAttributes + 1, 1018 })
    {
        SCOPED_TRACE (extra);
        juce::String attributes;
        for (int i = 0; i < extra; ++i)
            attributes << " a" << i << "=\"" << i << "\"";
        const auto document = quarvex::state::parseDocument ("<PARAMS displayName=\"wide\"" + attributes + "><PARAM id=\"drive\" value=\"7\"/></PARAMS>");
        ASSERT_NE (document, nullptr);

        QuarvexAudioProcessor p;
        p.setPresetInfo ("wide", "user:/tmp/wide.xml");
        p.armMidiLearn ("drive");
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 0);
        p.prepareToPlay (48000.0, 64);
        p.processBlock (buffer, midi);

        const bool taken = p.applyStateXml (*document);
        EXPECT_EQ (taken, extra <= mostExtraAttributes);

        const auto state = stateOf (p);
        const auto saved = documentOf (state);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getNumAttributes(), taken ? extra + 1 : 0);

        QuarvexAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (valueOf (restored, "drive"), taken ? 7.0f : 0.0f);
        EXPECT_EQ (restored.getControllerMapping (20), restored.indexOfParameter ("drive"));
        EXPECT_EQ (stateOf (restored), state);
    }
}

// JUCE's value trees decode a "base64:" attribute into as many bytes as the number in front of
// its dot says (an attacker's "-1." asks for 2^64): such attributes are never kept in a sound.
TEST (State, Base64AttributesAreNotKept)
{
    for (const auto* size : { "-1.", "4000000000.", "3.AAAA" })
    {
        SCOPED_TRACE (size);
        const auto attribute = juce::String ("base64:pad=\"") + size + "\"";
        const auto bytes = stateBytes ("<PARAMS " + attribute + "><PARAM id=\"drive\" value=\"6\"/><UISTATE " + attribute
                                       + " presetName=\"b\"/><MIDILEARN " + attribute + "><MAP " + attribute + " cc=\"3\" param=\"drive\"/></MIDILEARN></PARAMS>");

        QuarvexAudioProcessor p;
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_EQ (valueOf (p, "drive"), 6.0f);
        EXPECT_EQ (p.getPresetName(), "b");
        EXPECT_EQ (p.getControllerMapping (3), p.indexOfParameter ("drive"));
        EXPECT_EQ (p.getStateXml()->getNumAttributes(), 0);

        const auto preset = quarvex::state::parseDocument ("<PARAMS " + attribute + "><PARAM id=\"drive\" value=\"5\"/></PARAMS>");
        ASSERT_TRUE (p.applyStateXml (*preset));
        EXPECT_EQ (valueOf (p, "drive"), 5.0f);
        EXPECT_EQ (p.getStateXml()->getNumAttributes(), 0);
    }
}

// A save writes each value as it was loaded, or as the number the parameter holds once it has
// changed; the sound bound counts such a number at the widest a save writes one. Whatever the
// parameters come to hold (anywhere in their ranges, and the tiny values around zero that take
// the most digits), the numbers the processor's save writes keep a sound's bound where it was
// for values that take no room at all.
TEST (State, NumbersAreWrittenWithinTheWidthTheSoundBoundCounts)
{
    QuarvexAudioProcessor processor;

    auto blank = processor.getStateXml();
    ASSERT_NE (blank, nullptr);
    for (auto* child : blank->getChildIterator())
        child->setAttribute ("value", juce::String());
    const auto bound = quarvex::state::largestSavedSoundBytes (*blank);

    juce::Random random (42);
    int widest = 0;

    for (int round = 0; round < 300; ++round)
    {
        for (auto* parameter : processor.getParameterList())
        {
            const auto& range = parameter->getNormalisableRange();
            float value = range.convertFrom0to1 (random.nextFloat());

            if (round % 2 == 1 && range.start < 0.0f && range.end > 0.0f)
                value = (random.nextBool() ? 1.0f : -1.0f) * (float) std::pow (10.0, -7.0 + 4.0 * random.nextDouble());

            parameter->setValueNotifyingHost (range.convertTo0to1 (value));
        }

        const auto saved = processor.getStateXml();
        ASSERT_NE (saved, nullptr);
        for (const auto* child : saved->getChildIterator())
            widest = std::max (widest, child->getStringAttribute ("value").length());

        ASSERT_EQ (quarvex::state::largestSavedSoundBytes (*saved), bound) << "round " << round << ", numbers up to " << widest << " characters";
    }

    // The widest number JUCE writes of a float: "-0.0000123456789..." with 20 decimal places.
    EXPECT_EQ (widest, 23);
}

// With the largest sound, every controller learned and the longest name and source, of the
// characters that take the most room written, a save still fits its bound and reads back whole.
TEST (State, TheLargestOfEverythingSavesWithinTheStateBound)
{
    auto document = teststate::documentOf (teststate::largestAcceptedState());
    ASSERT_NE (document, nullptr);
    const auto& definitions = parameterDefinitions();
    const auto longestId = std::max_element (definitions.begin(), definitions.end(),
                                             [] (const auto& a, const auto& b) { return a.id.length() < b.id.length(); })->id;
    auto* midiLearn = document->createNewChildElement ("MIDILEARN");
    for (int cc = 0; cc < 128; ++cc)
    {
        auto* map = midiLearn->createNewChildElement ("MAP");
        map->setAttribute ("cc", cc);
        map->setAttribute ("param", longestId);
    }
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*document, state);

    QuarvexAudioProcessor p;
    p.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (p.getControllerMapping (127), p.indexOfParameter (longestId));
    const auto widest = juce::String::repeatedString (juce::String::charToString (0x10ffff), 5000);
    p.setPresetInfo (widest, "user:" + widest);

    const auto saved = stateOf (p);
    EXPECT_GT (saved.getSize(), 100u * 1024u);
    const auto savedDocument = documentOf (saved);
    ASSERT_NE (savedDocument, nullptr);

    QuarvexAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getPresetName(), widest.substring (0, quarvex::state::maxNameLength));
    EXPECT_EQ (restored.getPresetSource(), ("user:" + widest).substring (0, quarvex::state::maxSourceLength));
    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ (restored.getControllerMapping (cc), restored.indexOfParameter (longestId)) << cc;
    EXPECT_EQ (stateOf (restored), saved);
}
