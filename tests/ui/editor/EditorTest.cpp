#include "ui/editor/Editor.h"
#include "ui/editor/UserPresets.h"
#include "core/QuarvexAudioProcessor.h"
#include "core/UserSettings.h"
#include "ui/views/BrowseViewImpl.h"
#include "support/JuceTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quarvex::ui;

namespace
{
const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

// An editor on a processor, with HOME in a folder of the test's own and the dialogs answered
// by the test: a name for "Save as", yes or no for questions, a file for "Load", and the
// errors collected.
struct EditorTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    std::unique_ptr<Editor> editor;

    std::optional<juce::String> nameToType;
    bool replaceAnswer = true;
    juce::File fileToChoose;
    juce::StringArray questions, errors;
    std::vector<juce::File> revealed;

    void SetUp() override { makeEditor(); }
    void TearDown() override { editor.reset(); }

    void makeEditor (std::optional<quarvex::presets::Catalogue> catalogue = {})
    {
        editor.reset();
        editor = catalogue.has_value() ? std::make_unique<Editor> (processor, std::move (*catalogue))
                                       : std::make_unique<Editor> (processor);
        answerDialogs (*editor);
    }

    void answerDialogs (Editor& e)
    {
        e.dialogs.askForPresetName = [this] (const juce::String&, std::function<void (std::optional<juce::String>)> answer) { answer (nameToType); };
        e.dialogs.confirm = [this] (const juce::String&, const juce::String& question, const juce::String&, std::function<void (bool)> answer)
        {
            questions.add (question);
            answer (replaceAnswer);
        };
        e.dialogs.showError = [this] (const juce::String& title, const juce::String& message) { errors.add (title + ": " + message); };
        e.dialogs.chooseFileToLoad = [this] (const juce::File&, std::function<void (const juce::File&)> answer) { answer (fileToChoose); };
        e.dialogs.revealFolder = [this] (const juce::File& folder) { revealed.push_back (folder); };
    }

    void set (const char* id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameterList())
            values.push_back (p->getValue());
        return values;
    }

    quarvex::ui::widgets::PresetNavStrip& strip() { return editor->getHeader().presetStrip; }

    // A click on a button, and the message it posts.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        uitest::runPendingMessages();
    }
    juce::String shownName() { return strip().getPresetName(); }

    juce::File userFolder() const { return home.userPresetFolder(); }
};
} // namespace

//==============================================================================
TEST (EditorScale, SnapsToTheNearestStep)
{
    const std::pair<float, float> cases[] = {
        { 0.5f, 0.75f }, { 0.75f, 0.75f }, { 0.875f, 0.75f }, { 0.8751f, 1.0f }, { 1.125f, 1.0f },
        { 1.1251f, 1.25f }, { 1.375f, 1.25f }, { 1.5f, 1.5f }, { 9.0f, 1.5f },
        { std::numeric_limits<float>::quiet_NaN(), 0.75f }, { -3.0f, 0.75f },
    };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (computeSnappedScale (in), out) << in;

    EXPECT_EQ (scaleForSize (1200, 700), 1.0f);
    EXPECT_EQ (scaleForSize (825, 620), 0.75f);   // halfway between 0.75 and 1.0: the lower step
    EXPECT_EQ (scaleForSize (1650, 930), 1.5f);
}

TEST (EditorScale, TheConstrainerGivesOnlyTheFourSizesAndKeepsTheFarEdges)
{
    Editor::SnapScaleConstrainer constrainer;
    constrainer.setSizeLimits (825, 465, 1650, 930);
    constrainer.setFixedAspectRatio (1100.0 / 620.0);

    const juce::Rectangle<int> previous (100, 100, 1100, 620);
    const juce::Rectangle<int> screen (0, 0, 4000, 3000);

    juce::Rectangle<int> bounds (100, 100, 1200, 700);
    constrainer.checkBounds (bounds, previous, screen, false, false, true, true);
    EXPECT_EQ (bounds, juce::Rectangle<int> (100, 100, 1100, 620));

    bounds = { 0, 100, 1400, 790 };   // the left edge dragged outwards
    constrainer.checkBounds (bounds, previous, screen, false, true, false, false);
    EXPECT_EQ (bounds.withPosition (0, 0), juce::Rectangle<int> (1375, 775));
    EXPECT_EQ (bounds.getRight(), previous.getRight());

    bounds = { 100, 400, 1100, 320 };   // the top edge dragged down
    constrainer.checkBounds (bounds, previous, screen, true, false, false, false);
    EXPECT_EQ (bounds.withPosition (0, 0), juce::Rectangle<int> (825, 465));
    EXPECT_EQ (bounds.getBottom(), previous.getBottom());
}

TEST_F (EditorTest, TheScaleIsAppliedStoredAndRestored)
{
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 620);

    const std::tuple<float, int, int> steps[] = { { 0.75f, 825, 465 }, { 1.25f, 1375, 775 }, { 1.5f, 1650, 930 }, { 1.0f, 1100, 620 } };

    for (const auto& [scale, width, height] : steps)
    {
        editor->setScale (scale);
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (editor->getHeight(), height);
        EXPECT_EQ (editor->getContent().getTransform(), juce::AffineTransform::scale (scale));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (editor->getSettingsPanel().getScaleButton (i).getToggleState(), kScaleSteps[(size_t) i] == scale) << scale;
    }

    // Through the settings panel; a new editor opens at the stored scale.
    editor->getSettingsPanel().getScaleButton (2).triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (editor->getDisplayScale(), 1.25f);
    EXPECT_TRUE (editor->getSettingsPanel().getScaleButton (2).getToggleState());

    makeEditor();
    EXPECT_EQ (editor->getWidth(), 1375);
    EXPECT_EQ (editor->getHeight(), 775);

    // A size off the steps is corrected one message later.
    editor->setSize (825, 620);
    EXPECT_EQ (editor->getDisplayScale(), 0.75f);
    uitest::runPendingMessages();
    EXPECT_EQ (editor->getWidth(), 825);
    EXPECT_EQ (editor->getHeight(), 465);
}

TEST_F (EditorTest, KeysChangeTheScaleAndCloseThePanels)
{
    struct Case
    {
        const char* name;
        EditorPanel panel;
        float scaleBefore;
        int keyCode;
        juce::ModifierKeys modifiers;
        juce::juce_wchar character;
        bool consumed;
        float scaleAfter;
        EditorPanel panelAfter;
    };

    const Case cases[] = {
        { "Ctrl + up", EditorPanel::Main, 1.0f, '+', ctrl, '+', true, 1.25f, EditorPanel::Main },
        { "Ctrl = up", EditorPanel::Main, 1.25f, '=', ctrl, '=', true, 1.5f, EditorPanel::Main },
        { "Ctrl + at the top", EditorPanel::Main, 1.5f, '+', ctrl, '+', true, 1.5f, EditorPanel::Main },
        { "Ctrl - down", EditorPanel::Main, 1.0f, '-', ctrl, '-', true, 0.75f, EditorPanel::Main },
        { "Ctrl _ down", EditorPanel::Main, 1.5f, '_', ctrl, '_', true, 1.25f, EditorPanel::Main },
        { "Ctrl - at the bottom", EditorPanel::Main, 0.75f, '-', ctrl, '-', true, 0.75f, EditorPanel::Main },
        { "Ctrl 0", EditorPanel::Main, 1.5f, '0', ctrl, '0', true, 1.0f, EditorPanel::Main },
        { "Ctrl with another key", EditorPanel::Main, 1.0f, 'a', ctrl, 'a', false, 1.0f, EditorPanel::Main },
        { "plus without Ctrl", EditorPanel::Main, 1.0f, '+', {}, '+', false, 1.0f, EditorPanel::Main },
        { "Escape on Main", EditorPanel::Main, 1.0f, juce::KeyPress::escapeKey, {}, 0, false, 1.0f, EditorPanel::Main },
        { "Escape on Settings", EditorPanel::Settings, 1.0f, juce::KeyPress::escapeKey, {}, 0, true, 1.0f, EditorPanel::Main },
        { "Escape on Matrix", EditorPanel::Matrix, 1.0f, juce::KeyPress::escapeKey, {}, 0, true, 1.0f, EditorPanel::Main },
        { "Escape on Browse", EditorPanel::Browse, 1.0f, juce::KeyPress::escapeKey, {}, 0, true, 1.0f, EditorPanel::Main },
        { "Shift Escape keeps the panel", EditorPanel::Settings, 1.0f, juce::KeyPress::escapeKey, shift, 0, false, 1.0f, EditorPanel::Settings },
    };

    for (const auto& c : cases)
    {
        editor->setScale (c.scaleBefore);
        editor->showPanel (c.panel);

        const bool consumed = editor->keyPressed (juce::KeyPress (c.keyCode, c.modifiers, c.character));

        EXPECT_EQ (consumed, c.consumed) << c.name;
        EXPECT_EQ (editor->getDisplayScale(), c.scaleAfter) << c.name;
        EXPECT_EQ (editor->getActivePanel(), c.panelAfter) << c.name;
        EXPECT_EQ (home.settingsFile().existsAsFile(), true);
        EXPECT_EQ (quarvex::UserSettings (home.settingsFile()).getDoubleValue ("displayScale"), (double) c.scaleAfter) << c.name;
    }
}

TEST_F (EditorTest, EachPanelShowsLightsAndFocusesWhatItShould)
{
    enum Shown { canvas = 1, browser = 2, settings = 4, matrix = 8, footer = 16 };

    struct Case
    {
        const char* name;
        std::function<void (EditorTest&)> act;
        EditorPanel panel;
        int shown;
        bool matrixLit;
        std::function<juce::Component* (Editor&)> focus;
    };

    const Case cases[] = {
        { "BROWSE", [] (EditorTest& t) { t.strip().browseButton.triggerClick(); }, EditorPanel::Browse, browser, false,
          [] (Editor& e) -> juce::Component* { return &e.getBrowser(); } },
        { "the browser's Escape", [] (EditorTest& t) { t.editor->getBrowser().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
          EditorPanel::Main, canvas | footer, false, [] (Editor&) -> juce::Component* { return nullptr; } },
        { "MATRIX", [] (EditorTest& t) { t.editor->getFooter().getMatrixButton().triggerClick(); }, EditorPanel::Matrix,
          canvas | matrix | footer, true, [] (Editor& e) -> juce::Component* { return &e.getMatrixSlideOut(); } },
        { "BROWSE while the matrix shows", [] (EditorTest& t) { t.strip().browseButton.triggerClick(); }, EditorPanel::Browse,
          browser, false, [] (Editor& e) -> juce::Component* { return &e.getBrowser(); } },
        { "the gear", [] (EditorTest& t) { t.editor->getHeader().onSettings(); }, EditorPanel::Settings,
          canvas | settings | footer, false, [] (Editor& e) -> juce::Component* { return &e.getSettingsPanel(); } },
        { "the gear again keeps Settings", [] (EditorTest& t) { t.editor->getHeader().onSettings(); }, EditorPanel::Settings,
          canvas | settings | footer, false, [] (Editor& e) -> juce::Component* { return &e.getSettingsPanel(); } },
        { "Reveal in matrix replaces Settings", [] (EditorTest&) { quarvex::ui::matrix::revealInMatrixHandler() (5); },
          EditorPanel::Matrix, canvas | matrix | footer, true, [] (Editor& e) -> juce::Component* { return &e.getMatrixSlideOut(); } },
        { "MATRIX again closes it", [] (EditorTest& t) { t.editor->getFooter().getMatrixButton().triggerClick(); }, EditorPanel::Main,
          canvas | footer, false, [] (Editor&) -> juce::Component* { return nullptr; } },
        { "the settings close button", [] (EditorTest& t)
          {
              t.editor->showPanel (EditorPanel::Settings);
              t.editor->getSettingsPanel().getCloseButton().triggerClick();
          },
          EditorPanel::Main, canvas | footer, false, [] (Editor&) -> juce::Component* { return nullptr; } },
    };

    for (const auto& c : cases)
    {
        c.act (*this);
        uitest::runPendingMessages();

        EXPECT_EQ (editor->getActivePanel(), c.panel) << c.name;
        EXPECT_EQ (editor->getCanvas().isVisible(), (c.shown & canvas) != 0) << c.name;
        EXPECT_EQ (editor->getBrowser().isVisible(), (c.shown & browser) != 0) << c.name;
        EXPECT_EQ (editor->getSettingsPanel().isVisible(), (c.shown & settings) != 0) << c.name;
        EXPECT_EQ (editor->getMatrixSlideOut().isVisible(), (c.shown & matrix) != 0) << c.name;
        EXPECT_EQ (editor->getFooter().isVisible(), (c.shown & footer) != 0) << c.name;
        EXPECT_TRUE (editor->getHeader().isVisible()) << c.name;
        EXPECT_EQ (editor->getFooter().isMatrixOpen(), c.matrixLit) << c.name;
        EXPECT_EQ (editor->getPanelFocusTarget(), c.focus (*editor)) << c.name;
    }

    // Panels lie in front of the canvas.
    auto& content = editor->getContent();
    EXPECT_GT (content.getIndexOfChildComponent (&editor->getSettingsPanel()), content.getIndexOfChildComponent (&editor->getCanvas()));
    EXPECT_GT (content.getIndexOfChildComponent (&editor->getMatrixSlideOut()), content.getIndexOfChildComponent (&editor->getCanvas()));
}

TEST_F (EditorTest, ChildrenSitAtTheirDesignBounds)
{
    EXPECT_EQ (editor->getHeader().getBounds(), juce::Rectangle<int> (0, 0, 1100, 48));
    EXPECT_EQ (editor->getCanvas().getBounds(), juce::Rectangle<int> (0, 56, 1100, 532));
    EXPECT_EQ (editor->getFooter().getBounds(), juce::Rectangle<int> (0, 596, 1100, 24));
    EXPECT_EQ (editor->getBrowser().getBounds(), juce::Rectangle<int> (0, 0, 1100, 620));
    EXPECT_EQ (editor->getSettingsPanel().getBounds(), juce::Rectangle<int> (740, 56, 360, 532));
    EXPECT_EQ (editor->getMatrixSlideOut().getBounds(), juce::Rectangle<int> (16, 268, 1068, 320));
}

TEST_F (EditorTest, TooltipsFollowTheSwitchAndTheStoredChoice)
{
    // The tooltip window (which polls the mouse while it exists) is there only while the mouse
    // is over the editor.
    auto& knobArea = editor->getCanvas();
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);
    editor->mouseEnter (uitest::mouseEvent (knobArea, { 20.0f, 20.0f }));
    EXPECT_NE (editor->getTooltipWindow(), nullptr);
    editor->mouseExit (uitest::mouseEvent (knobArea, { 20.0f, 20.0f }));
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);

    editor->mouseEnter (uitest::mouseEvent (knobArea, { 20.0f, 20.0f }));
    editor->getSettingsPanel().getTooltipsOffButton().triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);
    EXPECT_EQ (quarvex::UserSettings (home.settingsFile()).getValue ("showTooltips"), "0");

    makeEditor();
    EXPECT_FALSE (editor->getShowTooltips());
    editor->mouseEnter (uitest::mouseEvent (editor->getCanvas(), { 20.0f, 20.0f }));
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);
    EXPECT_TRUE (editor->getSettingsPanel().getTooltipsOffButton().getToggleState());
    EXPECT_FALSE (editor->getSettingsPanel().getTooltipsOnButton().getToggleState());

    // A word instead of a number reads as off.
    quarvex::UserSettings (home.settingsFile()).setValue ("showTooltips", "true");
    makeEditor();
    EXPECT_FALSE (editor->getShowTooltips());
}

// The standalone program reads its settings before any editor exists: the window tells the
// user once, whichever editor comes first, and no later editor tells again.
TEST_F (EditorTest, AnUnreadableSettingsFileIsToldOnceInTheWindow)
{
    editor.reset();
    const auto file = home.settingsFile();
    const juce::String truncated ("<?xml version=\"1.0\"?> <PROPERTIES> <VALUE name=\"fav_murk_line.xml\" val=\"1\"/> <VALUE na");
    ASSERT_TRUE (file.replaceWithText (truncated));

    const ScopedLogCapture log;
    const quarvex::SharedUserSettings standaloneSettings;
    makeEditor();
    EXPECT_TRUE (errors.isEmpty());

    editor->tick();
    ASSERT_EQ (errors.size(), 1);
    const auto copy = file.getSiblingFile ("Quarvex.settings.unreadable");
    EXPECT_TRUE (errors[0].startsWith ("Settings not read: Quarvex could not read its settings file " + file.getFullPathName())) << errors[0];
    EXPECT_TRUE (errors[0].contains ("kept as " + copy.getFullPathName() + ", and the default settings are used.")) << errors[0];
    EXPECT_EQ (copy.loadFileAsString(), truncated);

    editor->tick();
    makeEditor();
    editor->tick();
    EXPECT_EQ (errors.size(), 1);
}

// Starring a preset while the settings cannot be saved: told once for a run of failed saves,
// and again when saving fails after it worked.
TEST_F (EditorTest, AFailedSettingsSaveIsToldOnceForARunOfFailures)
{
    const auto folder = home.settingsFile().getParentDirectory().getFullPathName();
    ASSERT_TRUE (home.settingsFile().existsAsFile());
    const auto setFolderMode = [&folder] (mode_t mode) { ASSERT_EQ (::chmod (folder.toRawUTF8(), mode), 0); };

    editor->showPanel (EditorPanel::Browse);
    auto& star = editor->getBrowser().getImpl().detailPanel.starButton;
    const ScopedLogCapture log;

    setFolderMode (0555);
    for (int i = 0; i < 3; ++i)
        click (star);
    editor->tick();
    editor->tick();
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].startsWith ("Settings not saved: Quarvex could not save its settings to " + home.settingsFile().getFullPathName()))
        << errors[0];
    EXPECT_TRUE (errors[0].contains ("is read-only")) << errors[0];

    setFolderMode (0755);
    click (star);
    editor->tick();
    EXPECT_EQ (errors.size(), 1);

    setFolderMode (0555);
    click (star);
    editor->tick();
    EXPECT_EQ (errors.size(), 2);
    setFolderMode (0755);
}

//==============================================================================
TEST_F (EditorTest, TheArrowsStepThroughTheFactoryListAndStopAtBothEnds)
{
    const auto entries = editor->getCatalogue().allEntries();
    ASSERT_EQ (entries.size(), 64u);

    // Fresh: position 1 and the first entry's name, although nothing was loaded.
    EXPECT_EQ (strip().getPresetIndex(), 1);
    EXPECT_EQ (strip().getPresetCount(), 64);
    EXPECT_EQ (shownName(), entries[0]->displayName);

    click (strip().prevButton);   // at the first: loads it again
    EXPECT_EQ (strip().getPresetIndex(), 1);
    EXPECT_EQ (processor.getPresetSource(), "factory:" + entries[0]->xml);

    for (int i = 2; i <= 64; ++i)
    {
        click (strip().nextButton);
        ASSERT_EQ (strip().getPresetIndex(), i);
        EXPECT_EQ (processor.getPresetName(), entries[(size_t) i - 1]->displayName);
        EXPECT_EQ (processor.getPresetSource(), "factory:" + entries[(size_t) i - 1]->xml);
        EXPECT_EQ (shownName(), entries[(size_t) i - 1]->displayName);
    }

    set ("drive", 5.0f);
    click (strip().nextButton);   // at the last: reloads it and clears the edit
    EXPECT_EQ (strip().getPresetIndex(), 64);
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_EQ (editor->getCatalogue().allEntries()[63]->xml, processor.getPresetSource().fromFirstOccurrenceOf (":", false, false));

    // A new editor starts at the processor's factory preset.
    makeEditor();
    EXPECT_EQ (strip().getPresetIndex(), 64);
}

TEST_F (EditorTest, TheNameAndItsDirtyMarkFollowTheProcessor)
{
    editor->loadFactoryPresetByIndex (3);
    const auto name = processor.getPresetName();
    editor->tick();
    EXPECT_EQ (shownName(), name);

    set ("filterCutoff", 500.0f);
    editor->tick();
    EXPECT_EQ (shownName(), name + " *");

    // A rename keeps the position and the mark.
    strip().onRename ("my bass");
    EXPECT_EQ (shownName(), "my bass *");
    EXPECT_EQ (strip().getPresetIndex(), 3);

    editor->loadFactoryPresetByIndex (4);
    editor->tick();
    EXPECT_FALSE (shownName().endsWith (" *"));
}

TEST_F (EditorTest, TheTimerFeedsTheFooter)
{
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    editor->tick();
    EXPECT_EQ (editor->getFooter().getStatusText(), "1 modulation active");   // velocity to amp by default
    EXPECT_EQ (editor->getFooter().getSampleRate(), 44100.0);

    set ("mod1Source", 0.0f);
    editor->tick();
    EXPECT_EQ (editor->getFooter().getStatusText(), "No modulations active");

    for (int slot = 1; slot <= 4; ++slot)
    {
        set (("mod" + juce::String (slot) + "Source").toRawUTF8(), 1.0f);
        set (("mod" + juce::String (slot) + "Dest").toRawUTF8(), 2.0f);
    }
    editor->tick();
    EXPECT_EQ (editor->getFooter().getStatusText(), "4 modulations active");
}

TEST_F (EditorTest, AFactoryPresetThatCannotBeReadIsTreatedAsUnavailable)
{
    // A manifest whose second entry claims to be embedded but is not.
    auto catalogue = quarvex::presets::Catalogue::loadFromText (
        R"(<presetManifest version="1"><category id="x" name="X" displayCount="2">)"
        R"(<preset xml="init_clean.xml" flagship="0" displayName="init clean"><description>a</description></preset>)"
        R"(<preset xml="missing_one.xml" flagship="0" displayName="ghost"><description>b</description></preset>)"
        R"(</category></presetManifest>)",
        [] (const juce::String&) { return true; });
    makeEditor (std::move (catalogue));

    editor->loadFactoryPresetByIndex (1);
    set ("drive", 7.0f);
    const auto before = allValues();

    editor->loadFactoryPresetByIndex (2);
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (strip().getPresetIndex(), 2);
    EXPECT_EQ (processor.getPresetName(), "");
    EXPECT_EQ (processor.getPresetSource(), "");
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_EQ (shownName(), "ghost");
}

//==============================================================================
TEST_F (EditorTest, UserPresetsRoundTripTheSoundNameAndSource)
{
    editor->loadFactoryPresetByIndex (10);
    set ("filterCutoff", 812.5f);
    set ("osc1Wave", 5.0f);
    set ("mod2Amount", -0.25f);
    const auto sound = allValues();
    const auto factoryName = processor.getPresetName();

    // Save: under the current name, at once.
    strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::saveItem);
    const auto saved = userFolder().getChildFile (sanitisePresetFileName (factoryName) + ".xml");
    ASSERT_TRUE (saved.existsAsFile()) << errors.joinIntoString ("\n");
    EXPECT_EQ (processor.getPresetSource(), "user:" + saved.getFullPathName());
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_EQ (strip().getPresetIndex(), 10);

    // Save as: under a typed name, trimmed.
    nameToType = "  wide: bass/2  ";
    strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::saveAsItem);
    const auto savedAs = userFolder().getChildFile ("wide_ bass_2.xml");
    ASSERT_TRUE (savedAs.existsAsFile());
    EXPECT_EQ (processor.getPresetName(), "wide: bass/2");

    // Cancel and an emptied name save nothing.
    for (const auto& answer : { std::optional<juce::String>(), std::optional<juce::String> ("   ") })
    {
        nameToType = answer;
        strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::saveAsItem);
    }
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 2);

    // Load from file, into a changed sound and an editor built anew.
    editor->loadFactoryPresetByIndex (20);
    makeEditor();
    fileToChoose = savedAs;
    strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::loadItem);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (allValues(), sound);
    EXPECT_EQ (processor.getPresetName(), "wide: bass/2");
    EXPECT_EQ (processor.getPresetSource(), "user:" + savedAs.getFullPathName());
    EXPECT_EQ (shownName(), "wide: bass/2");
    EXPECT_EQ (strip().getPresetIndex(), 20);

    // Reveal opens the folder.
    strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::revealFolderItem);
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (revealed[0], userFolder());
}

TEST_F (EditorTest, SavingWithoutANameWritesUntitled)
{
    editor->saveCurrentPreset (false);
    const auto file = userFolder().getChildFile ("untitled.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.getPresetName(), "untitled");
    EXPECT_EQ (quarvex::ui::storedPresetName (file), juce::String ("untitled"));
}

TEST_F (EditorTest, ReplacingAnotherPresetsFileAsksFirst)
{
    nameToType = "a/b";
    editor->saveCurrentPreset (true);
    const auto file = userFolder().getChildFile ("a_b.xml");
    ASSERT_EQ (storedPresetName (file), juce::String ("a/b"));

    // The same name again: no question.
    editor->saveCurrentPreset (false);
    EXPECT_TRUE (questions.isEmpty());

    // Another name for the same file: asked; "no" keeps it.
    replaceAnswer = false;
    nameToType = "a:b";
    editor->saveCurrentPreset (true);
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].contains ("a/b"));
    EXPECT_EQ (storedPresetName (file), juce::String ("a/b"));
    EXPECT_EQ (processor.getPresetName(), "a/b");

    replaceAnswer = true;
    editor->saveCurrentPreset (true);
    EXPECT_EQ (storedPresetName (file), juce::String ("a:b"));
    EXPECT_EQ (processor.getPresetName(), "a:b");
}

TEST_F (EditorTest, AFailedSaveShowsWhyAndChangesNothing)
{
    nameToType = "keeper";
    editor->saveCurrentPreset (true);
    const auto file = userFolder().getChildFile ("keeper.xml");
    const auto before = file.loadFileAsString();

    set ("drive", 9.0f);
    ASSERT_TRUE (processor.presetDirty.load());
    {
        const testfiles::ScopedNoFileWrites noWrites;
        editor->saveCurrentPreset (false);
    }

    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].startsWith ("Preset not saved: ")) << errors[0];
    EXPECT_TRUE (errors[0].contains (file.getFullPathName())) << errors[0];
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_TRUE (processor.presetDirty.load());
    EXPECT_EQ (processor.getPresetName(), "keeper");
    editor->tick();
    EXPECT_EQ (shownName(), "keeper *");
}

TEST_F (EditorTest, HostileFilesAreRefusedAndChangeNothing)
{
    editor->loadFactoryPresetByIndex (5);
    set ("drive", 3.0f);
    const auto before = allValues();
    const auto name = processor.getPresetName();
    const auto source = processor.getPresetSource();

    const auto folder = testfiles::makeTemporaryFolder ("quarvex-hostile");
    const auto good = presetFileText (*processor.getStateXml(), "x");
    const auto write = [&] (const char* fileName, const juce::String& text)
    {
        const auto f = folder.getChildFile (fileName);
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    };
    const auto device = folder.getChildFile ("device.xml");
    ASSERT_EQ (::symlink ("/dev/zero", device.getFullPathName().toRawUTF8()), 0);

    const std::pair<const char*, juce::File> cases[] = {
        { "a DOCTYPE", write ("doctype.xml", good.replace ("<PARAMS", "<!DOCTYPE PARAMS [<!ENTITY a \"b\">]><PARAMS")) },
        { "a foreign root", write ("root.xml", good.replace ("<PARAMS", "<PATCH").replace ("</PARAMS>", "</PATCH>")) },
        { "too large", write ("large.xml", good + juce::String::repeatedString ("<!-- padding -->", 80000)) },
        { "a folder", folder },
        { "a link to a device", device },
        { "not XML", write ("junk.xml", "\x01\x02 not xml") },
    };

    for (const auto& [what, file] : cases)
    {
        errors.clear();
        fileToChoose = file;
        editor->loadPresetFromFile();

        EXPECT_EQ (errors.size(), 1) << what;
        EXPECT_TRUE (errors[0].startsWith ("Preset not loaded: ")) << what << ": " << errors[0];
        EXPECT_EQ (allValues(), before) << what;
        EXPECT_EQ (processor.getPresetName(), name) << what;
        EXPECT_EQ (processor.getPresetSource(), source) << what;
        EXPECT_TRUE (processor.presetDirty.load()) << what;
    }

    // A cancelled chooser does nothing and says nothing.
    errors.clear();
    fileToChoose = juce::File();
    editor->loadPresetFromFile();
    EXPECT_TRUE (errors.isEmpty());
    folder.deleteRecursively();
}

TEST_F (EditorTest, AnswersThatArriveAfterTheEditorIsGoneDoNothing)
{
    std::function<void (std::optional<juce::String>)> lateName;
    std::function<void (const juce::File&)> lateFile;
    editor->dialogs.askForPresetName = [&] (const juce::String&, std::function<void (std::optional<juce::String>)> answer) { lateName = answer; };
    editor->dialogs.chooseFileToLoad = [&] (const juce::File&, std::function<void (const juce::File&)> answer) { lateFile = answer; };

    editor->saveCurrentPreset (true);
    editor->loadPresetFromFile();
    ASSERT_TRUE (lateName != nullptr && lateFile != nullptr);
    editor.reset();

    lateName (juce::String ("late"));
    lateFile (userFolder().getChildFile ("anything.xml"));
    EXPECT_FALSE (userFolder().getChildFile ("late.xml").exists());
    EXPECT_EQ (processor.getPresetName(), "");
}

TEST_F (EditorTest, EditorsComeAndGoWhileTheProcessorPlays)
{
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int block = 0;
        while (! stop.load())
        {
            midi.clear();
            if (block % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 12, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 10);
            processor.processBlock (buffer, midi);
            ++block;
        }
    });

    QuarvexAudioProcessor second;
    for (int round = 0; round < 12; ++round)
    {
        makeEditor();
        auto other = std::make_unique<Editor> (second);
        editor->tick();
        other->tick();
        editor->loadFactoryPresetByIndex (round + 1);
        editor->showPanel (round % 2 == 0 ? EditorPanel::Browse : EditorPanel::Matrix);
        uitest::runPendingMessages();
        other.reset();
        EXPECT_EQ (quarvex::ui::matrix::revealInMatrixHandler(), nullptr);   // the last editor to go empties the hooks
    }

    stop = true;
    audio.join();
    editor.reset();
    uitest::runPendingMessages();
}
