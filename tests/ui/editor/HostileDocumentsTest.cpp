#include "ui/editor/Editor.h"
#include "ui/editor/UserPresets.h"
#include "core/QuarvexAudioProcessor.h"
#include "core/StateAcceptance.h"
#include "core/UserSettings.h"
#include "core/UserSettingsPropertySet.h"
#include "support/JuceTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/StateBytes.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quarvex::ui;

namespace
{
// A document built to trick a reader: `prolog` comes before the root element, `body` inside it.
// `body` is given the room the reader's size limit leaves, so every document reaches the parser.
struct Hostile
{
    const char* name;
    juce::String prolog;
    std::function<juce::String (int room)> body;
};

juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

// "<?>" is no processing instruction; a reader that takes it for one ends it at the "?>" of the
// next, and takes what follows for a comment, which a reader that recurses then reads as markup.
const juce::String trick ("<?> <!-- ?>");

std::vector<Hostile> hostileDocuments()
{
    juce::String names;
    for (int i = 0; i < 2000; ++i)
        names << " n" << i << "=\"\"";

    return {
        // As deep as the room allows: 80,000 levels and more overflow a stack that a parser
        // recurses on once per level.
        { "nesting hidden behind a processing instruction", {}, [] (int room) { return trick + repeated ("<a>", room / 3) + " -->"; } },
        { "escapes hidden behind a processing instruction", {},
          [] (int room) { return trick + "<a b=\"" + repeated ("&amp;", room / 5) + "\"/> -->"; } },
        { "nesting 65 deep", {}, [] (int) { return repeated ("<a>", 64) + repeated ("</a>", 64); } },
        { "nesting unclosed", {}, [] (int) { return repeated ("<a>", 500); } },
        { "an entity bomb",
          "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>",
          [] (int) { return juce::String ("<a v=\"&e;&e;&e;&e;&e;&e;&e;&e;\">&e;&e;&e;&e;</a>"); } },
        { "an entity of a file", "<!DOCTYPE R [<!ENTITY f SYSTEM \"/etc/hostname\">]>", [] (int) { return juce::String ("<a v=\"x\">&f;</a>"); } },
        { "an undeclared entity", {}, [] (int) { return juce::String ("<a>&f;</a>"); } },
        { "a character XML cannot hold", {}, [] (int) { return juce::String ("<a v=\"&#1;\"/>"); } },
        { "unbalanced", {}, [] (int) { return juce::String ("<a><b></a></b>"); } },
        { "thousands of different names", {}, [names] (int) { return "<a" + names + "/>"; } },
    };
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

struct HostileDocumentsTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    juce::File folder = testfiles::makeTemporaryFolder ("quarvex-hostile-documents");
    juce::File settingsFile = folder.getChildFile ("Quarvex.settings");
    juce::File copy = folder.getChildFile ("Quarvex.settings.unreadable");

    ~HostileDocumentsTest() override { folder.deleteRecursively(); }

    // The settings file, the standalone program's stored sound in it: each document is refused
    // before anything is built from it; the settings file is kept as a copy, byte for byte.
    void expectSettingsRefuse (const juce::String& settingsText, const char* title, const char* what)
    {
        ASSERT_TRUE (settingsFile.replaceWithText (settingsText));
        ASSERT_LE (settingsFile.getSize(), quarvex::UserSettings::maxFileBytes);
        const auto original = bytesOf (settingsFile);
        const ScopedLogCapture log;

        {
            quarvex::UserSettings settings (settingsFile);
            quarvex::UserSettingsPropertySet window (settings);
            EXPECT_FALSE (window.containsKey ("filterState"));

            const auto message = settings.takeMessageForUser();
            ASSERT_TRUE (message.has_value());
            EXPECT_EQ (message->title, title);
            EXPECT_TRUE (message->text.contains (what)) << message->text;
            EXPECT_TRUE (message->text.contains ("kept as " + copy.getFullPathName())) << message->text;
        }

        EXPECT_TRUE (bytesOf (copy) == original);
        ASSERT_TRUE (copy.deleteFile());
        settingsFile.deleteFile();
    }
};
} // namespace

TEST_F (HostileDocumentsTest, EveryReaderRefusesEveryTrickWithItsOwnMessage)
{
    constexpr int spare = 1000;
    QuarvexAudioProcessor processor;
    auto* drive = processor.parameters.getParameter ("drive");
    drive->setValueNotifyingHost (drive->convertTo0to1 (4.0f));
    processor.setPresetInfo ("kept", "user:/tmp/kept.xml");

    Editor editor (processor);
    juce::StringArray errors;
    editor.dialogs.showError = [&errors] (const juce::String& title, const juce::String& message) { errors.add (title + ": " + message); };

    const auto parameter = juce::String ("<PARAM id=\"drive\" value=\"11\"/>");

    for (const auto& hostile : hostileDocuments())
    {
        SCOPED_TRACE (hostile.name);

        // The settings file.
        expectSettingsRefuse ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + hostile.prolog + "<PROPERTIES><VALUE name=\"displayScale\" val=\"1.5\"/>"
                                  + hostile.body (quarvex::UserSettings::maxFileBytes - spare) + "</PROPERTIES>",
                              "Settings not read", "it is not a settings document: it");

        // The stored sound in a settings file that is itself well-formed.
        const auto sound = teststate::hostStateBytes (hostile.prolog + "<PARAMS>" + parameter + hostile.body (quarvex::state::maxStateBytes - spare) + "</PARAMS>");
        ASSERT_LE (sound.getSize(), (size_t) quarvex::state::maxStateBytes);
        expectSettingsRefuse ("<PROPERTIES><VALUE name=\"filterState\" val=\"" + sound.toBase64Encoding() + "\"/></PROPERTIES>",
                              "Sound not restored", "could not restore the sound it kept when it last closed: it");

        // Host state bytes (from a host, or a state file): the sound does not change, and the
        // refused bytes are what a save hands back, as they came.
        const auto before = processor.getStateXml()->toString();
        const ScopedLogCapture log;
        processor.setStateInformation (sound.getData(), (int) sound.getSize());
        EXPECT_EQ (processor.getStateXml()->toString(), before);
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_TRUE (after == sound);
        ASSERT_EQ (log.messages().size(), 1u);
        EXPECT_EQ (log.messages()[0].rfind ("Quarvex: state not loaded: it", 0), 0u) << log.messages()[0];

        // A preset file, loaded from a file or found where a save would write.
        const auto preset = folder.getChildFile ("hostile.xml");
        ASSERT_TRUE (preset.replaceWithText (hostile.prolog + "<PARAMS displayName=\"hostile\">" + parameter
                                             + hostile.body ((int) maxPresetFileBytes - spare) + "</PARAMS>"));
        ASSERT_LE (preset.getSize(), maxPresetFileBytes);
        errors.clear();
        editor.applyPresetFile (preset);
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].startsWith ("Preset not loaded: Could not load " + preset.getFullPathName() + ": it is not a Quarvex preset: it"))
            << errors[0];
        EXPECT_EQ (processor.getPresetName(), "kept");
        EXPECT_EQ (drive->convertFrom0to1 (drive->getValue()), 4.0f);
        EXPECT_FALSE (storedPresetName (preset).has_value());
    }
}
