#include "core/UserSettings.h"
#include "core/UserSettingsPropertySet.h"
#include "support/JuceTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using quarvex::SharedUserSettings;
using quarvex::UserSettings;

namespace
{
using StoredValues = std::map<std::string, std::string>;

// What the file holds, read as JUCE's XML properties format; {"<unreadable>", ...} when it is not.
StoredValues readStoredValues (const juce::File& file)
{
    const auto root = juce::parseXML (file);

    if (root == nullptr || root->getTagName() != "PROPERTIES")
        return { { "<unreadable>", file.loadFileAsString().toStdString() } };

    StoredValues values;
    for (auto* value : root->getChildIterator())
    {
        EXPECT_EQ (value->getTagName(), "VALUE");
        values[value->getStringAttribute ("name").toStdString()] = value->getStringAttribute ("val").toStdString();
    }
    return values;
}

// Another writer of the file (another process, or JUCE's own PropertiesFile elsewhere).
void writeStoredValues (const juce::File& file, const StoredValues& values)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [name, val] : values)
    {
        auto* element = root.createNewChildElement ("VALUE");
        element->setAttribute ("name", juce::String (name));
        element->setAttribute ("val", juce::String (val));
    }
    ASSERT_TRUE (root.writeTo (file));
}

class UserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name of its own: ctest runs the test programs in parallel, and two processes asking
        // for "a child that does not exist yet" at the same moment would get the same one.
        folder = testfiles::makeTemporaryFolder ("quarvex-settings-test");
        ASSERT_TRUE (folder.isDirectory());
        file = folder.getChildFile ("Quarvex.settings");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, file;
};
} // namespace

TEST_F (UserSettingsTest, StarringAndUnstarringWriteTheFileAtOnce)
{
    UserSettings settings (file);
    EXPECT_FALSE (quarvex::isFavourite (&settings, "murk_line.xml"));
    EXPECT_FALSE (file.exists());

    quarvex::setFavourite (&settings, "murk_line.xml", true);
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "fav_murk_line.xml", "1" } }));
    EXPECT_TRUE (quarvex::isFavourite (&settings, "murk_line.xml"));
    EXPECT_FALSE (quarvex::isFavourite (&settings, "glass_reese.xml"));

    quarvex::setFavourite (&settings, "murk_line.xml", false);
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "fav_murk_line.xml", "0" } }));
    EXPECT_FALSE (quarvex::isFavourite (&settings, "murk_line.xml"));
}

TEST_F (UserSettingsTest, AMissingHolderReportsNoFavouriteAndStoresNothing)
{
    EXPECT_FALSE (quarvex::isFavourite (nullptr, "murk_line.xml"));
    quarvex::setFavourite (nullptr, "murk_line.xml", true);
    EXPECT_FALSE (file.exists());
}

TEST_F (UserSettingsTest, ANewHolderReadsTheKeysBack)
{
    {
        UserSettings settings (file);
        quarvex::setFavourite (&settings, "murk_line.xml", true);
        quarvex::setFavourite (&settings, "tide_bed.xml", true);
        quarvex::setFavourite (&settings, "tide_bed.xml", false);
        settings.setValue ("displayScale", 1.25);
        settings.setValue ("showTooltips", false);
    }

    UserSettings reopened (file);
    EXPECT_TRUE (quarvex::isFavourite (&reopened, "murk_line.xml"));
    EXPECT_FALSE (quarvex::isFavourite (&reopened, "tide_bed.xml"));
    EXPECT_TRUE (reopened.containsKey ("fav_tide_bed.xml"));
    EXPECT_DOUBLE_EQ (reopened.getDoubleValue ("displayScale", 1.0), 1.25);
    EXPECT_EQ (reopened.getValue ("showTooltips"), "0");
    EXPECT_TRUE (reopened.getBoolValue ("missing", true));
}

TEST_F (UserSettingsTest, WritersOfOneFileKeepEachOthersKeys)
{
    // Both holders read the file while it is still empty.
    UserSettings browser (file);
    UserSettings editor (file);

    quarvex::setFavourite (&browser, "murk_line.xml", true);
    editor.setValue ("displayScale", 1.25);
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.25" }, { "fav_murk_line.xml", "1" } }));

    // Another process adds a key and changes one since; the next write keeps both changes.
    writeStoredValues (file, { { "displayScale", "1.25" }, { "fav_murk_line.xml", "0" }, { "windowX", "10" } });
    quarvex::setFavourite (&browser, "acid_runner.xml", true);

    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.25" }, { "fav_acid_runner.xml", "1" },
                                                        { "fav_murk_line.xml", "0" }, { "windowX", "10" } }));
    EXPECT_FALSE (quarvex::isFavourite (&browser, "murk_line.xml"));
    EXPECT_DOUBLE_EQ (browser.getDoubleValue ("displayScale"), 1.25);
}

TEST_F (UserSettingsTest, AFailedSaveIsLoggedAndTheValueKeptInMemory)
{
    // The settings folder would have to be made where a regular file already is.
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto unwritable = blocker.getChildFile ("Quarvex.settings");

    ScopedLogCapture log;
    {
        UserSettings settings (unwritable);
        EXPECT_FALSE (settings.setValue ("showTooltips", true));
        quarvex::setFavourite (&settings, "murk_line.xml", true);
        EXPECT_TRUE (quarvex::isFavourite (&settings, "murk_line.xml"));
    }

    const auto expected = "user settings: could not save " + unwritable.getFullPathName().toStdString();
    EXPECT_EQ (log.messages(), (std::vector<std::string> { expected, expected }));
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

TEST_F (UserSettingsTest, AValueNotYetSavedSurvivesReadingTheFileAgain)
{
    writeStoredValues (file, { { "showTooltips", "1" }, { "displayScale", "1" } });
    UserSettings settings (file);

    {
        ScopedLogCapture log;
        const testfiles::ScopedNoFileWrites noWrites;
        EXPECT_FALSE (settings.setValue ("showTooltips", false));
    }
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1" }, { "showTooltips", "1" } }));

    // Another process changes another key; the next write reads the file again and must keep
    // this holder's unsaved change as well as the other process's.
    writeStoredValues (file, { { "showTooltips", "1" }, { "displayScale", "1.5" } });
    EXPECT_TRUE (settings.reload());
    EXPECT_EQ (settings.getValue ("showTooltips"), "0");
    EXPECT_TRUE (settings.setValue ("fav_murk_line.xml", true));

    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.5" }, { "fav_murk_line.xml", "1" },
                                                        { "showTooltips", "0" } }));

    // Once saved, the file's value counts again.
    writeStoredValues (file, { { "showTooltips", "1" }, { "displayScale", "1.5" }, { "fav_murk_line.xml", "1" } });
    EXPECT_TRUE (settings.reload());
    EXPECT_EQ (settings.getValue ("showTooltips"), "1");
}

TEST_F (UserSettingsTest, AnUnreadableFileIsLoggedAndReplacedOnTheNextWrite)
{
    ASSERT_TRUE (file.replaceWithText ("garbage, not settings"));

    ScopedLogCapture log;
    UserSettings settings (file);
    EXPECT_FALSE (quarvex::isFavourite (&settings, "murk_line.xml"));
    quarvex::setFavourite (&settings, "murk_line.xml", true);

    const auto expected = "user settings: could not read " + file.getFullPathName().toStdString();
    EXPECT_EQ (log.messages(), (std::vector<std::string> { expected, expected }));
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "fav_murk_line.xml", "1" } }));
}

// Points the home folder somewhere else while it lives.
struct ScopedHome
{
    explicit ScopedHome (const juce::File& home)
    {
        if (const auto* current = std::getenv ("HOME"))
            saved = current;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (saved.has_value())
            setenv ("HOME", saved->c_str(), 1);
        else
            unsetenv ("HOME");
    }

    std::optional<std::string> saved;
};

// The shared holder on the standard location, with the home folder pointed at a temporary
// one so the user's own settings are never read or written.
TEST_F (UserSettingsTest, TheSharedHolderIsOneObjectOnConfigQuarvex)
{
    const auto expectedFile = folder.getChildFile (".config/Quarvex/Quarvex.settings");

    {
        const ScopedHome home (folder);
        EXPECT_EQ (quarvex::userSettingsOptions().getDefaultFile(), expectedFile);

        SharedUserSettings browser;
        SharedUserSettings editor;
        EXPECT_EQ (&browser.get(), &editor.get());
        EXPECT_EQ (browser->getFile(), expectedFile);

        quarvex::setFavourite (browser, "murk_line.xml", true);
        EXPECT_TRUE (quarvex::isFavourite (editor, "murk_line.xml"));
    }

    EXPECT_EQ (readStoredValues (expectedFile), (StoredValues { { "fav_murk_line.xml", "1" } }));
    EXPECT_FALSE (folder.getChildFile (".Quarvex").exists());
}

TEST_F (UserSettingsTest, TheStandaloneWindowsSettingsShareTheFileWithoutRevertingAnything)
{
    writeStoredValues (file, { { "displayScale", "1.25" }, { "fav_murk_line.xml", "1" } });
    UserSettings settings (file);
    quarvex::UserSettingsPropertySet window (settings);
    EXPECT_EQ (window.getValue ("fav_murk_line.xml"), "1");

    // The standalone window stores its keys as it runs...
    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "ALSA");
    window.setValue ("audioSetup", &audioSetup);
    window.setValue ("filterState", "VkMyIQ==");
    EXPECT_EQ (readStoredValues (file).count ("filterState"), 1u);

    // ...while the editor changes the scale and another process stars a preset...
    settings.setValue ("displayScale", 1.5);
    auto stored = readStoredValues (file);
    stored["fav_tide_bed.xml"] = "1";
    writeStoredValues (file, stored);

    // ...and at quit the window's position: nothing anyone else wrote is lost or reverted.
    window.setValue ("windowX", 10);
    window.setValue ("windowY", 20);
    stored = readStoredValues (file);
    EXPECT_EQ (stored["displayScale"], "1.5");
    EXPECT_EQ (stored["fav_murk_line.xml"], "1");
    EXPECT_EQ (stored["fav_tide_bed.xml"], "1");
    EXPECT_EQ (stored["filterState"], "VkMyIQ==");
    EXPECT_EQ (stored["windowX"], "10");
    EXPECT_EQ (stored["windowY"], "20");
    EXPECT_EQ (stored.count ("audioSetup"), 1u);

    // "Reset to default state" removes the saved state from the file too.
    window.removeValue ("filterState");
    EXPECT_EQ (readStoredValues (file).count ("filterState"), 0u);
    EXPECT_EQ (readStoredValues (file)["displayScale"], "1.5");
}
