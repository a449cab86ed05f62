// Document benchmark: what the costliest documents an attacker can hand the program cost to read,
// through each reader (the settings file, the stored sound in it, host state bytes, a preset
// file), each document as large as that reader's size limit lets it be. Prints the time of each
// read; run it under /usr/bin/time -v, with a case filter, for the memory a case takes.
//
// Usage: quarvex_document_bench [case-name-filter]

#include "core/QuarvexAudioProcessor.h"
#include "core/StateAcceptance.h"
#include "core/UserSettings.h"
#include "core/UserSettingsPropertySet.h"
#include "ui/editor/UserPresets.h"
#include "support/StateBytes.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

// Fills the room the reader leaves with one kind of trouble.
struct Body
{
    const char* name;
    std::function<juce::String (int room)> make;
};

std::vector<Body> bodies()
{
    return {
        { "nesting behind <?>", [] (int room) { return "<?> <!-- ?>" + repeated ("<a>", room / 3) + " -->"; } },
        { "escapes behind <?>", [] (int room) { return "<?> <!-- ?><a b=\"" + repeated ("&amp;", room / 5) + "\"/> -->"; } },
        { "escapes in one value", [] (int room) { return "<a b=\"" + repeated ("&amp;", room / 5) + "\"/>"; } },
        { "empty elements", [] (int room) { return repeated ("<a/>", room / 4); } },
        { "elements 64 deep", [] (int room) { return repeated (repeated ("<a>", 62) + repeated ("</a>", 62), room / 434); } },
        { "1024 names, many attributes", [] (int room)
          {
              juce::String element ("<a");
              for (int i = 0; i < 1000; ++i)
                  element << " n" << i << "=\"\"";
              element << "/>";
              return repeated (element, room / element.length());
          } },
    };
}

double millisecondsOf (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String filter (argc > 1 ? argv[1] : "");
    const auto folder = juce::File::createTempFile ("quarvex-document-bench");
    folder.createDirectory();
    const auto settingsFile = folder.getChildFile ("Quarvex.settings");
    const auto presetFile = folder.getChildFile ("preset.xml");
    constexpr int spare = 1000;

    QuarvexAudioProcessor processor;

    // Each with the room its size limit leaves (a stored sound takes 4/3 of its state's size
    // in the settings file, so the state limit is the smaller).
    struct Reader
    {
        const char* name;
        int room;
        std::function<void (const juce::String& body)> read;
    };

    const Reader readers[] = {
        { "settings file", quarvex::UserSettings::maxFileBytes - spare, [&] (const juce::String& body)
          {
              settingsFile.replaceWithText ("<PROPERTIES>" + body + "</PROPERTIES>");
              quarvex::UserSettings settings (settingsFile);
              settings.takeMessageForUser();
          } },
        { "stored sound", quarvex::state::maxStateBytes - spare, [&] (const juce::String& body)
          {
              const auto state = teststate::hostStateBytes ("<PARAMS>" + body + "</PARAMS>");
              settingsFile.replaceWithText ("<PROPERTIES><VALUE name=\"filterState\" val=\"" + state.toBase64Encoding() + "\"/></PROPERTIES>");
              quarvex::UserSettings settings (settingsFile);
              quarvex::UserSettingsPropertySet window (settings);
              settings.takeMessageForUser();
          } },
        { "host state", quarvex::state::maxStateBytes - spare, [&] (const juce::String& body)
          {
              const auto state = teststate::hostStateBytes ("<PARAMS>" + body + "</PARAMS>");
              processor.setStateInformation (state.getData(), (int) state.getSize());
          } },
        { "preset file", (int) quarvex::ui::maxPresetFileBytes - spare, [&] (const juce::String& body)
          {
              presetFile.replaceWithText ("<PARAMS displayName=\"x\">" + body + "</PARAMS>");
              quarvex::ui::UserPresetDocument preset;
              if (quarvex::ui::readUserPresetFile (presetFile, preset).wasOk())
                  processor.applyStateXml (*preset.document);
          } },
    };

    double slowest = 0.0;

    for (const auto& reader : readers)
    {
        for (const auto& body : bodies())
        {
            const auto name = juce::String (reader.name) + ": " + body.name;

            if (! name.containsIgnoreCase (filter))
                continue;

            const auto text = body.make (reader.room);
            const auto ms = millisecondsOf ([&] { reader.read (text); });
            slowest = juce::jmax (slowest, ms);
            std::printf ("%-50s %8d bytes %9.1f ms\n", name.toRawUTF8(), (int) text.getNumBytesAsUTF8(), ms);
        }
    }

    std::printf ("slowest: %.1f ms\n", slowest);
    folder.deleteRecursively();
    return 0;
}
