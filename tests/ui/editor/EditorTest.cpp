#include "ui/editor/Editor.h"
#include "ui/editor/UserPresets.h"
#include "core/QuarvexAudioProcessor.h"
#include "core/StateAcceptance.h"
#include "core/UserSettings.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/views/BrowseViewImpl.h"
#include "ui/widgets/ValueChip.h"
#include "support/DialogTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/StateBytes.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        e.dialogs.revealFolder = [this] (const juce::File& folder, std::function<void (bool)> finished)
        {
            revealed.push_back (folder);
            finished (true);
        };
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

    // A knob of the editor's own canvas that takes part in modulation.
    static quarvex::ui::widgets::KnobWidget* wiredKnobIn (Editor& e)
    {
        for (const auto& entry : quarvex::ui::matrix::modKnobRegistry())
            if (auto* knob = entry.knob.getComponent(); knob != nullptr && e.isParentOf (knob))
                return knob;

        ADD_FAILURE() << "no wired knob in the editor";
        return nullptr;
    }

    // Chooses "Reveal in matrix" on a knob of the editor's own canvas.
    static void revealInMatrixFrom (Editor& e)
    {
        if (auto* knob = wiredKnobIn (e))
            knob->handleContextMenuResult (7);
    }

    // The current sound as a preset file of that name.
    juce::String presetText (const juce::String& name) { return presetFileText (*processor.getStateXml(), name); }

    // What a file (or the file its links lead to) holds; nothing when there is none.
    static std::optional<juce::MemoryBlock> bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return std::nullopt;
        return bytes;
    }

    static bool isLink (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    static void link (const juce::File& link, const juce::File& target)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    }

    // The value text that a preset file holds for a parameter.
    static juce::String storedValue (const juce::File& file, const juce::String& id)
    {
        const auto xml = juce::XmlDocument::parse (file);
        const auto* param = xml != nullptr ? xml->getChildByAttribute ("id", id) : nullptr;
        return param != nullptr ? param->getStringAttribute ("value") : juce::String ("(missing)");
    }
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

    // A size from the host or the corner: its step is applied, lit and stored at once (a size
    // off the steps is corrected one message later), and the next editor opens at it.
    struct Resize { const char* name; int width, height; float scale; int finalWidth, finalHeight; };
    const Resize resizes[] {
        { "to the 150 % step", 1650, 930, 1.5f, 1650, 930 },
        { "to the 75 % step", 825, 465, 0.75f, 825, 465 },
        { "to the 100 % step", 1100, 620, 1.0f, 1100, 620 },
        { "towards 1200 x 700", 1200, 700, 1.0f, 1100, 620 },
        { "halfway between 75 and 100 %", 825, 620, 0.75f, 825, 465 },
    };

    for (const auto& r : resizes)
    {
        SCOPED_TRACE (r.name);
        editor->setScale (1.25f);
        editor->setSize (r.width, r.height);

        EXPECT_EQ (editor->getDisplayScale(), r.scale);
        EXPECT_EQ (quarvex::UserSettings (home.settingsFile()).getDoubleValue ("displayScale"), (double) r.scale);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (editor->getSettingsPanel().getScaleButton (i).getToggleState(), kScaleSteps[(size_t) i] == r.scale) << i;

        uitest::runPendingMessages();
        EXPECT_EQ (editor->getBounds().getWidth(), r.finalWidth);
        EXPECT_EQ (editor->getBounds().getHeight(), r.finalHeight);

        makeEditor();
        EXPECT_EQ (editor->getWidth(), r.finalWidth);
        EXPECT_EQ (editor->getHeight(), r.finalHeight);
    }
}

// A stored scale that is no number, or a number outside the steps, opens at 100 %; a number
// within them opens at its nearest step.
TEST_F (EditorTest, AStoredScaleThatIsNoNumberOrOutOfRangeOpensAt100Percent)
{
    struct Case { const char* stored; float scale; };
    const Case cases[] {
        // Not a number, or not a plain one.
        { "abc", 1.0f }, { "", 1.0f }, { "1.25abc", 1.0f }, { "nan", 1.0f }, { "inf", 1.0f }, { "1e999", 1.0f },
        // Out of range.
        { "5", 1.0f }, { "0.1", 1.0f }, { "-1.25", 1.0f }, { "0.7", 1.0f }, { "1.51", 1.0f },
        // In range: the nearest step.
        { "0.75", 0.75f }, { " 1.5 ", 1.5f }, { "1.25", 1.25f }, { "1.1", 1.0f }, { "1.3", 1.25f }, { "125e-2", 1.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("stored \"") + c.stored + "\"");
        EXPECT_EQ (storedDisplayScale (c.stored), c.scale);

        editor.reset();
        ASSERT_TRUE (quarvex::UserSettings (home.settingsFile()).setValue ("displayScale", juce::String (c.stored)));
        makeEditor();
        EXPECT_EQ (editor->getDisplayScale(), c.scale);
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1100.0f * c.scale));
        EXPECT_EQ (editor->getHeight(), juce::roundToInt (620.0f * c.scale));
    }

    // No stored value at all.
    editor.reset();
    ASSERT_TRUE (quarvex::UserSettings (home.settingsFile()).removeValue ("displayScale"));
    makeEditor();
    EXPECT_EQ (editor->getDisplayScale(), 1.0f);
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

namespace
{
// The text fields of the editor, each opened (and given the keyboard focus) as the user opens it.
struct TextFieldOpener
{
    const char* name;
    std::function<juce::TextEditor* (EditorTest&)> open;
};

template <typename ComponentType>
ComponentType* findComponent (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child); found != nullptr && found->isShowing())
            return found;

        if (auto* inside = findComponent<ComponentType> (*child))
            return inside;
    }

    return nullptr;
}

const TextFieldOpener editorTextFields[] {
    { "a knob's typed value", [] (EditorTest& t)
      {
          auto* knob = EditorTest::wiredKnobIn (*t.editor);
          knob->enterEditMode();
          return knob->getInlineEditor();
      } },
    { "the preset name", [] (EditorTest& t)
      {
          t.strip().beginRename();
          return t.strip().getRenameEditor();
      } },
    { "the tempo", [] (EditorTest& t)
      {
          auto& tempo = t.editor->getHeader().tempoDisplay;
          uitest::doubleClick (tempo, tempo.getLocalBounds().getCentre().toFloat());
          return tempo.getEditor();
      } },
    { "the search field", [] (EditorTest& t)
      {
          t.editor->showPanel (EditorPanel::Browse);
          auto* field = findComponent<juce::TextEditor> (t.editor->getBrowser());
          if (field != nullptr)
              field->grabKeyboardFocus();
          return field;
      } },
    { "a value chip's typed value", [] (EditorTest& t) -> juce::TextEditor*
      {
          auto* chip = findComponent<quarvex::ui::widgets::ValueChip> (t.editor->getCanvas());
          if (chip == nullptr)
              return nullptr;
          chip->beginInlineEdit();
          return chip->getInlineEditor();
      } },
};
} // namespace

// Ctrl + and Ctrl - typed into the window while a text field has the focus are the field's,
// which neither types them nor changes the scale; typed over a knob they change the scale.
TEST_F (EditorTest, ScaleKeysLeaveAFocusedTextFieldItsKeys)
{
    uitest::HeadlessWindow window (*editor);
    const juce::KeyPress ctrlPlus ('+', ctrl, '+'), ctrlMinus ('-', ctrl, '-');

    for (const auto& c : editorTextFields)
    {
        SCOPED_TRACE (c.name);
        editor->setScale (1.0f);
        auto* field = c.open (*this);
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (field->hasKeyboardFocus (false));
        field->setText ({}, false);

        EXPECT_TRUE (window.typeKey (ctrlPlus));
        EXPECT_TRUE (window.typeKey (ctrlMinus));
        EXPECT_EQ (field->getText(), "");
        EXPECT_EQ (editor->getDisplayScale(), 1.0f);

        // However the key reaches the editor, the scale stays while the field has the focus.
        EXPECT_FALSE (editor->keyPressed (ctrlPlus));
        EXPECT_EQ (editor->getDisplayScale(), 1.0f);

        field->setText ({}, false);
        uitest::pressKey (*field, juce::KeyPress::escapeKey);
        editor->showPanel (EditorPanel::Main);
        uitest::runPendingMessages();
    }

    // Over a knob, the keys are the editor's.
    auto* knob = wiredKnobIn (*editor);
    knob->grabKeyboardFocus();
    ASSERT_TRUE (knob->hasKeyboardFocus (false));
    EXPECT_TRUE (window.typeKey (ctrlPlus));
    EXPECT_EQ (editor->getDisplayScale(), 1.25f);
    EXPECT_TRUE (window.typeKey (ctrlMinus));
    EXPECT_EQ (editor->getDisplayScale(), 1.0f);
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
        { "Reveal in matrix replaces Settings", [] (EditorTest& t) { revealInMatrixFrom (*t.editor); },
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

    // In a window, so that the keyboard focus can go where the panel sends it.
    uitest::HeadlessWindow window (*editor);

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

        // The panel has the keys: typed keys go to it first.
        if (auto* target = c.focus (*editor))
        {
            EXPECT_TRUE (target->hasKeyboardFocus (false)) << c.name;
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), target) << c.name;
        }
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

// A host state that the processor refuses is told in the window, with the reader's reason: at
// the next tick when an editor is open, or when one next opens (a host restores the session
// before it shows the editor); once. The sound stays.
TEST_F (EditorTest, ARefusedHostStateIsToldNowOrWhenTheEditorNextOpens)
{
    const auto refused = teststate::hostStateBytes ("<?xml version=\"1.0\"?><FOO><PARAM id=\"drive\" value=\"9\"/></FOO>");
    const auto told = "Sound not restored: Quarvex could not restore the sound the host gave it: its root is <FOO>";
    const ScopedLogCapture log;
    set ("drive", 4.0f);

    processor.setStateInformation (refused.getData(), (int) refused.getSize());
    editor->tick();
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].startsWith (told)) << errors[0];
    editor->tick();
    EXPECT_EQ (errors.size(), 1);

    editor.reset();
    processor.setStateInformation (refused.getData(), (int) refused.getSize());
    makeEditor();
    editor->tick();
    ASSERT_EQ (errors.size(), 2);
    EXPECT_TRUE (errors[1].startsWith (told)) << errors[1];
    makeEditor();
    editor->tick();
    EXPECT_EQ (errors.size(), 2);
    EXPECT_EQ (value ("drive"), 4.0f);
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

    click (strip().nextButton);   // from no preset: the first
    EXPECT_EQ (strip().getPresetIndex(), 1);
    EXPECT_EQ (processor.getPresetSource(), "factory:" + entries[0]->xml);

    click (strip().prevButton);   // at the first: loads it again
    EXPECT_EQ (strip().getPresetIndex(), 1);
    EXPECT_EQ (processor.getPresetSource(), "factory:" + entries[0]->xml);

    for (int i = 2; i <= 64; ++i)
    {
        click (strip().nextButton);
        ASSERT_EQ (strip().getPresetIndex(), i);
        EXPECT_EQ (strip().positionText(), juce::String::formatted ("PRESET %02d / 64", i));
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

TEST_F (EditorTest, OnlyAFactoryPresetShowsAFactoryPosition)
{
    // Fresh: the parameter defaults are the sound, and no preset is named for them.
    QuarvexAudioProcessor untouched;
    std::vector<float> defaults;
    for (auto* p : untouched.getParameterList())
        defaults.push_back (p->getValue());
    EXPECT_EQ (allValues(), defaults);

    // Where the arrows go from there: without a factory position before, the next one to the
    // first factory preset and the previous one to the last.
    struct Case { const char* name; std::function<void (EditorTest&)> arrive; const char* position; const char* shown; int next, previous; };
    const Case cases[] {
        { "fresh", [] (EditorTest&) {}, "PRESET -- / 64", "untitled", 1, 64 },
        { "fresh, edited", [] (EditorTest& t) { t.set ("drive", 3.0f); t.editor->tick(); }, "PRESET -- / 64", "untitled *", 1, 64 },
        { "a user preset loaded after factory preset 24", [] (EditorTest& t)
          {
              t.nameToType = "My Bass";
              t.editor->saveCurrentPreset (true);
              t.editor->loadFactoryPresetByIndex (24);
              t.editor->applyPresetFile (t.userFolder().getChildFile ("My Bass.xml"));
          }, "USER PRESET", "My Bass", 25, 23 },
        { "a user preset in a new editor", [] (EditorTest& t)
          {
              t.processor.setPresetInfo ("My Bass", "user:" + t.userFolder().getChildFile ("My Bass.xml").getFullPathName());
              t.makeEditor();
          }, "USER PRESET", "My Bass", 1, 64 },
        { "a factory file this catalogue does not list", [] (EditorTest& t)
          {
              t.processor.setPresetInfo ("old one", "factory:gone.xml");
              t.makeEditor();
          }, "PRESET -- / 64", "old one", 1, 64 },
    };

    const auto catalogue = quarvex::presets::Catalogue::load();   // the editors' copies come and go
    const auto entries = catalogue.allEntries();

    for (const bool next : { true, false })
    {
        for (const auto& c : cases)
        {
            const int position = next ? c.next : c.previous;
            SCOPED_TRACE (juce::String (c.name) + (next ? ", next" : ", previous"));
            processor.setPresetInfo ({}, {});
            makeEditor();
            c.arrive (*this);
            EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
            EXPECT_EQ (strip().positionText(), c.position);
            EXPECT_EQ (shownName(), c.shown);

            click (next ? strip().nextButton : strip().prevButton);
            EXPECT_EQ (strip().positionText(), juce::String::formatted ("PRESET %02d / 64", position));
            EXPECT_EQ (processor.getPresetSource(), "factory:" + entries[(size_t) position - 1]->xml);
        }
    }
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

    // Another window on the same sound, whose strip follows at its next tick.
    Editor other (processor);
    answerDialogs (other);

    // A rename through the name field: the field holds the name alone, the new name is stored
    // without the mark, and the position and the mark stay.
    strip().mouseDown (uitest::mouseEvent (strip(), strip().nameHitArea().getCentre().toFloat()));
    auto* field = strip().getRenameEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), name);
    field->setText ("my bass", false);
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    uitest::runPendingMessages();
    EXPECT_EQ (processor.getPresetName(), "my bass");
    EXPECT_EQ (shownName(), "my bass *");
    EXPECT_EQ (strip().getPresetIndex(), 3);
    other.tick();
    EXPECT_EQ (other.getHeader().presetStrip.getPresetName(), "my bass *");

    // Opened and committed unchanged, it keeps the name as it was.
    strip().beginRename();
    strip().getRenameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    uitest::runPendingMessages();
    EXPECT_EQ (processor.getPresetName(), "my bass");
    EXPECT_EQ (shownName(), "my bass *");

    editor->loadFactoryPresetByIndex (4);
    editor->tick();
    EXPECT_FALSE (shownName().endsWith (" *"));
    other.tick();
    EXPECT_EQ (other.getHeader().presetStrip.getPresetName(), shownName());

    // Also from one unchanged sound to the next.
    editor->loadFactoryPresetByIndex (5);
    editor->tick();
    other.tick();
    EXPECT_EQ (other.getHeader().presetStrip.getPresetName(), shownName());
    EXPECT_EQ (other.getHeader().presetStrip.getPresetIndex(), strip().getPresetIndex());
}

// A rename left open when the sound moves on ends on the preset it began on, and the preset
// that comes shows its own name. The press on an arrow or BROWSE takes the focus from the
// field, whose own commit of the text follows a message later, after the click.
TEST_F (EditorTest, ARenameLeftOpenEndsOnItsOwnPreset)
{
    uitest::HeadlessWindow window (*editor);
    const auto entries = editor->getCatalogue().allEntries();
    juce::StringArray renamed;   // the source a committed name was given to

    const auto forward = strip().onRename;
    strip().onRename = [&, forward] (const juce::String& name)
    {
        renamed.add (processor.getPresetSource() + " " + name);
        forward (name);
    };

    const auto openRenameAndType = [&]
    {
        window.clickAt (strip(), strip().nameHitArea().getCentre().toFloat());
        ASSERT_NE (strip().getRenameEditor(), nullptr);
        ASSERT_TRUE (strip().getRenameEditor()->hasKeyboardFocus (false));
        window.typeKey (juce::KeyPress ('a', ctrl, 'a'));

        for (const auto c : juce::String ("MYNAME"))
            window.typeKey (juce::KeyPress ((int) c, {}, c));
    };

    struct Way { const char* name; std::function<void()> step; int arrivesAt; };
    const Way ways[] {
        { "next arrow", [&] { window.clickAt (strip().nextButton, { 14.0f, 20.0f }); }, 4 },
        { "previous arrow", [&] { window.clickAt (strip().prevButton, { 14.0f, 20.0f }); }, 2 },
        { "BROWSE, then a row", [&]
          {
              window.clickAt (strip().browseButton, { 40.0f, 20.0f });
              auto& list = editor->getBrowser().getImpl().presetList;
              const auto row = (int) (std::find (list.entries.begin(), list.entries.end(), entries[9]) - list.entries.begin());
              list.scrollToRow (row);
              uitest::doubleClick (list, list.rowBounds (row).getTopLeft().translated (100, 20).toFloat());
          }, 10 },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        editor->loadFactoryPresetByIndex (3);
        renamed.clear();

        openRenameAndType();
        way.step();
        uitest::runPendingMessages();
        editor->tick();

        const auto& arrived = *entries[(size_t) way.arrivesAt - 1];
        EXPECT_EQ (strip().getRenameEditor(), nullptr);
        EXPECT_EQ (processor.getPresetSource(), "factory:" + arrived.xml);
        EXPECT_EQ (processor.getPresetName(), arrived.displayName);
        EXPECT_EQ (shownName(), arrived.displayName);
        EXPECT_EQ (renamed.joinIntoString (", "), "factory:" + entries[2]->xml + " MYNAME");
    }

    // A state that the host loads under an open rename: the rename goes with the preset it
    // began on, also when Return comes before the editor's next tick has closed the field.
    juce::MemoryBlock state;
    {
        QuarvexAudioProcessor saved;
        saved.setPresetInfo ("From the host", "factory:" + entries[40]->xml);
        saved.getStateInformation (state);
    }

    for (const bool returnFirst : { true, false })
    {
        SCOPED_TRACE (returnFirst ? "Return before the tick" : "the tick first");
        editor->loadFactoryPresetByIndex (3);
        editor->tick();
        renamed.clear();
        openRenameAndType();

        std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
        host.join();

        if (returnFirst)
        {
            window.typeKey (juce::KeyPress (juce::KeyPress::returnKey));
            uitest::runPendingMessages();
        }

        editor->tick();
        uitest::runPendingMessages();
        EXPECT_EQ (strip().getRenameEditor(), nullptr);
        EXPECT_EQ (processor.getPresetName(), "From the host");
        EXPECT_EQ (shownName(), "From the host");
    }
}

TEST_F (EditorTest, AnAuditionedSoundShowsAsChangedUnderItsName)
{
    nameToType = "My Bass";
    editor->saveCurrentPreset (true);
    ASSERT_EQ (shownName(), "My Bass");

    // In the browser, audition the first row, then leave with Escape.
    editor->showPanel (EditorPanel::Browse);
    auto& browser = editor->getBrowser();
    auto& list = browser.getImpl().presetList;
    uitest::click (list, list.auditionBounds (0).getCentre().toFloat());
    ASSERT_TRUE (uitest::pressKey (browser, juce::KeyPress::escapeKey));
    ASSERT_EQ (editor->getActivePanel(), EditorPanel::Main);

    editor->tick();
    EXPECT_EQ (shownName(), "My Bass *");
    EXPECT_EQ (strip().positionText(), "USER PRESET");
}

// A preset chosen in the open editor's browser is the one the header names, the one whose
// name and source the host's state keeps, and where the arrows go on from; the first and the
// last of the factory list as well as one between them.
TEST_F (EditorTest, APresetChosenInTheBrowserIsTheOneTheHeaderAndTheSavedStateName)
{
    const auto entries = editor->getCatalogue().allEntries();
    ASSERT_EQ (entries.size(), 64u);

    struct Way { const char* name; std::function<void (views::PresetList&, int row)> choose; };
    const Way ways[] {
        { "double click", [] (views::PresetList& list, int row)
          {
              uitest::doubleClick (list, list.rowBounds (row).getTopLeft().translated (100, 20).toFloat());
          } },
        { "Return", [this] (views::PresetList& list, int row)
          {
              uitest::click (list, list.rowBounds (row).getTopLeft().translated (100, 20).toFloat());
              uitest::pressKey (editor->getBrowser(), juce::KeyPress::returnKey);
          } },
        { "LOAD", [this] (views::PresetList& list, int row)
          {
              uitest::click (list, list.rowBounds (row).getTopLeft().translated (100, 20).toFloat());
              click (editor->getBrowser().getImpl().detailPanel.loadButton);
          } },
    };

    for (const int position : { 1, 30, 64 })
    {
        const auto& entry = *entries[(size_t) position - 1];

        for (const auto& way : ways)
        {
            SCOPED_TRACE (entry.displayName + ", " + way.name);
            editor->loadFactoryPresetByIndex (position == 30 ? 31 : 30);   // another preset first
            editor->showPanel (EditorPanel::Browse);

            auto& list = editor->getBrowser().getImpl().presetList;
            const auto found = std::find (list.entries.begin(), list.entries.end(), &entry);
            ASSERT_NE (found, list.entries.end());
            const int row = (int) (found - list.entries.begin());
            list.scrollToRow (row);

            way.choose (list, row);
            uitest::runPendingMessages();
            ASSERT_EQ (editor->getActivePanel(), EditorPanel::Main);

            // The header.
            EXPECT_EQ (shownName(), entry.displayName);
            EXPECT_EQ (strip().positionText(), juce::String::formatted ("PRESET %02d / 64", position));

            // The sound is that preset's.
            QuarvexAudioProcessor reference;
            const auto document = quarvex::presets::embeddedPresetDocument (entry.xml);
            ASSERT_NE (document, nullptr);
            ASSERT_TRUE (reference.applyStateXml (*document));
            std::vector<float> expected;
            for (auto* p : reference.getParameterList())
                expected.push_back (p->getValue());
            EXPECT_EQ (allValues(), expected);

            // The state the host saves names it.
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            QuarvexAudioProcessor restored;
            restored.setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_EQ (restored.getPresetName(), entry.displayName);
            EXPECT_EQ (restored.getPresetSource(), "factory:" + entry.xml);

            // The arrows go on from it.
            click (strip().nextButton);
            EXPECT_EQ (strip().getPresetIndex(), juce::jmin (position + 1, 64));
        }
    }
}

TEST_F (EditorTest, AStateLoadedWhileTheEditorIsOpenShowsInTheStrip)
{
    ASSERT_EQ (editor->getCatalogue().allEntries()[4]->xml, "murk_line.xml");

    struct Case { const char* name; const char* source; bool dirty; const char* position; const char* shown; int nextGoesTo; };
    const Case cases[] {
        { "Night bass", "factory:murk_line.xml", true, "PRESET 05 / 64", "Night bass *", 6 },
        { "My Bass", "user:/home/producer/My Bass.xml", false, "USER PRESET", "My Bass", 4 },
        { "", "", false, "PRESET -- / 64", "untitled", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        editor->loadFactoryPresetByIndex (3);
        editor->tick();

        juce::MemoryBlock state;
        {
            QuarvexAudioProcessor saved;
            saved.setPresetInfo (c.name, c.source);
            saved.presetDirty = c.dirty;
            saved.getStateInformation (state);
        }

        // A host may restore it from a thread of its own; the strip follows on the next tick.
        std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
        host.join();
        EXPECT_EQ (strip().positionText(), "PRESET 03 / 64");
        editor->tick();
        EXPECT_EQ (strip().positionText(), c.position);
        EXPECT_EQ (shownName(), c.shown);

        click (strip().nextButton);
        EXPECT_EQ (strip().getPresetIndex(), c.nextGoesTo);
    }
}
// Saving a user preset or loading one from a file leaves the arrows at the factory position
// they were at: from preset 05 the next arrow goes to 06 and the previous one to 04.
TEST_F (EditorTest, TheArrowsKeepTheirPlaceThroughUserPresets)
{
    using Strip = quarvex::ui::widgets::PresetNavStrip;
    const auto entries = editor->getCatalogue().allEntries();
    const auto userPreset = userFolder().getChildFile ("Kept Place.xml");

    struct Case { const char* name; std::function<void (EditorTest&)> act; };
    const Case cases[] {
        { "Save as", [] (EditorTest& t)
          {
              t.nameToType = "Kept Place";
              t.strip().handleMenuResult (Strip::saveAsItem);
          } },
        { "Save", [] (EditorTest& t) { t.strip().handleMenuResult (Strip::saveItem); } },
        { "a user preset loaded from its file", [userPreset] (EditorTest& t)
          {
              t.fileToChoose = userPreset;
              t.strip().handleMenuResult (Strip::loadItem);
          } },
    };

    for (const bool next : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (next ? ", next" : ", previous"));
            editor->loadFactoryPresetByIndex (5);
            c.act (*this);
            editor->tick();
            ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
            ASSERT_TRUE (processor.getPresetSource().startsWith ("user:"));
            EXPECT_EQ (strip().positionText(), "USER PRESET");

            click (next ? strip().nextButton : strip().prevButton);
            EXPECT_EQ (strip().positionText(), next ? "PRESET 06 / 64" : "PRESET 04 / 64");
            EXPECT_EQ (processor.getPresetSource(), "factory:" + entries[next ? 5u : 3u]->xml);
        }
    }
}

// The arrows' place outlives the editor: an editor opened again on the same processor (a host
// that closes and reopens its window), or on a processor restored from the state the last one
// saved (the standalone program's next start), goes on from the factory preset before the user
// preset, as the editor that loaded the user preset would. A state saved before the place was
// kept still loads: with a user preset the arrows start at the ends of the list, with a factory
// preset at that preset.
TEST_F (EditorTest, TheArrowsKeepTheirPlaceInANewEditorAndAfterARestart)
{
    using Strip = quarvex::ui::widgets::PresetNavStrip;
    const auto catalogue = quarvex::presets::Catalogue::load();   // the editors' copies come and go
    const auto entries = catalogue.allEntries();
    nameToType = "Kept Place";
    editor->saveCurrentPreset (true);
    const auto userPreset = userFolder().getChildFile ("Kept Place.xml");
    ASSERT_TRUE (userPreset.existsAsFile());

    // The state bytes, without the place when `withPlace` is false (as an older version wrote them).
    const auto stateOf = [] (QuarvexAudioProcessor& p, bool withPlace)
    {
        juce::MemoryBlock bytes;
        p.getStateInformation (bytes);

        if (withPlace)
            return bytes;

        auto document = teststate::documentOf (bytes);
        auto* identity = document != nullptr ? document->getChildByName (quarvex::state::part::identityTag) : nullptr;

        if (identity == nullptr)
            return juce::MemoryBlock();

        identity->removeAttribute (quarvex::state::part::factoryPositionAttribute);
        return teststate::hostStateBytes (document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    };

    struct Case
    {
        const char* name;
        bool userPresetLast;   // else factory preset 7
        bool restart, withPlace;
        int next, previous;
    };

    const Case cases[] {
        { "the editor reopened on a user preset", true, false, true, 6, 4 },
        { "a restart on a user preset", true, true, true, 6, 4 },
        { "a restart on a factory preset", false, true, true, 8, 6 },
        { "an older state with a user preset", true, true, false, 1, 64 },
        { "an older state with a factory preset", false, true, false, 8, 6 },
    };

    for (const bool next : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (next ? ", next" : ", previous"));
            makeEditor();
            editor->loadFactoryPresetByIndex (c.userPresetLast ? 5 : 7);

            if (c.userPresetLast)
            {
                fileToChoose = userPreset;
                strip().handleMenuResult (Strip::loadItem);
                ASSERT_EQ (processor.getPresetName(), "Kept Place");
            }

            ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
            const auto name = processor.getPresetName();
            auto restarted = std::make_unique<QuarvexAudioProcessor>();
            auto* target = &processor;

            if (c.restart)
            {
                const auto state = stateOf (processor, c.withPlace);
                ASSERT_GT (state.getSize(), 0u);
                editor.reset();
                restarted->setStateInformation (state.getData(), (int) state.getSize());
                target = restarted.get();
            }

            editor.reset();
            Editor reopened (*target);
            answerDialogs (reopened);
            auto& reopenedStrip = reopened.getHeader().presetStrip;
            EXPECT_EQ (reopenedStrip.getPresetName(), name);
            EXPECT_EQ (reopenedStrip.positionText(), c.userPresetLast ? "USER PRESET" : "PRESET 07 / 64");

            click (next ? reopenedStrip.nextButton : reopenedStrip.prevButton);
            const int position = next ? c.next : c.previous;
            EXPECT_EQ (reopenedStrip.positionText(), juce::String::formatted ("PRESET %02d / 64", position));
            EXPECT_EQ (target->getPresetSource(), "factory:" + entries[(size_t) position - 1]->xml);
        }
    }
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

TEST_F (EditorTest, AStepThatLoadsNothingKeepsTheSoundItsNameAndItsMark)
{
    // A manifest whose second entry claims to be embedded but is not.
    auto catalogue = quarvex::presets::Catalogue::loadFromText (
        R"(<presetManifest version="1"><category id="x" name="X" displayCount="3">)"
        R"(<preset xml="init_clean.xml" flagship="0" displayName="init clean"><description>a</description></preset>)"
        R"(<preset xml="missing_one.xml" flagship="0" displayName="ghost"><description>b</description></preset>)"
        R"(<preset xml="init_reese.xml" flagship="0" displayName="init reese"><description>c</description></preset>)"
        R"(</category></presetManifest>)",
        [] (const juce::String&) { return true; });
    makeEditor (std::move (catalogue));

    editor->loadFactoryPresetByIndex (1);
    set ("drive", 7.0f);
    editor->tick();
    const auto before = allValues();

    click (strip().nextButton);
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (processor.getPresetName(), "init clean");
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
    EXPECT_TRUE (processor.presetDirty.load());
    EXPECT_EQ (strip().positionText(), "PRESET 01 / 03");
    EXPECT_EQ (shownName(), "init clean *");

    // The arrows go on past it.
    click (strip().nextButton);
    EXPECT_EQ (strip().positionText(), "PRESET 03 / 03");
    EXPECT_EQ (shownName(), "init reese");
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
    EXPECT_EQ (strip().getPresetIndex(), quarvex::ui::widgets::PresetNavStrip::userPosition);

    // Save as: under a typed name, trimmed.
    nameToType = "  wide: bass/2  ";
    strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::saveAsItem);
    const auto savedAs = userFolder().getChildFile ("wide_ bass_2.xml");
    ASSERT_TRUE (savedAs.existsAsFile());
    EXPECT_EQ (processor.getPresetName(), "wide: bass/2");

    // Cancel and an emptied name save nothing; a name the user confirmed that holds nothing but
    // blanks is told, and the preset keeps its name.
    struct Unsaved { const char* name; std::optional<juce::String> answer; juce::StringArray told; };
    const juce::String blankNameMessage ("Preset not saved: A preset name needs at least one character other than spaces.");
    const Unsaved unsaved[] {
        { "cancelled", std::nullopt, {} },
        { "emptied", juce::String(), juce::StringArray (blankNameMessage) },
        { "spaces only", juce::String ("   "), juce::StringArray (blankNameMessage) },
        { "blanks of any kind", juce::String (" \t \n"), juce::StringArray (blankNameMessage) },
    };

    for (const auto& u : unsaved)
    {
        SCOPED_TRACE (u.name);
        errors.clear();
        nameToType = u.answer;
        strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::saveAsItem);
        EXPECT_EQ (errors, u.told);
        EXPECT_EQ (processor.getPresetName(), "wide: bass/2");
        EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 2);
    }
    errors.clear();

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
    EXPECT_EQ (strip().positionText(), "USER PRESET");

    // Reveal opens the folder.
    strip().handleMenuResult (quarvex::ui::widgets::PresetNavStrip::revealFolderItem);
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (revealed[0], userFolder());
}

namespace
{
// PATH set to a folder of the test's own while it lives, holding an "xdg-open" that writes the
// argument it was given into a file and exits with the given status, or no "xdg-open" at all.
class ScopedFakeXdgOpen
{
public:
    explicit ScopedFakeXdgOpen (std::optional<int> exitStatus)
    {
        if (const char* path = std::getenv ("PATH"))
            previousPath = path;

        if (exitStatus.has_value())
        {
            const auto script = folder.getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + argumentFile.getFullPathName() + "'\nexit "
                                    + juce::String (*exitStatus) + "\n", false, false, "\n");
            script.setExecutePermission (true);
        }

        ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedFakeXdgOpen()
    {
        ::setenv ("PATH", previousPath.c_str(), 1);
        folder.deleteRecursively();
    }

    // What the fake was asked to open, once it has run.
    juce::String argument() const { return argumentFile.loadFileAsString(); }
    bool hasRun() const { return argumentFile.existsAsFile(); }

private:
    juce::File folder = testfiles::makeTemporaryFolder ("quarvex-fake-xdg-open");
    juce::File argumentFile = folder.getChildFile ("argument");
    std::string previousPath;
};

// The folder openers this process started that have not been reaped yet, running or defunct:
// its children named xdg-open. Only those: JUCE itself starts other programs (gsettings, to
// read the desktop's scale and theme, where it is installed) and may leave them unreaped.
juce::StringArray unreapedFolderOpeners()
{
    juce::StringArray children;
    const auto self = juce::String ((int) getpid());

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (name) state ppid ...": the name may hold spaces, so read from its closing bracket.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");

        if (fields.size() > 1 && fields[1] == self && name == "xdg-open")
            children.add (stat.upToLastOccurrenceOf (")", true, false) + " " + fields[0]);
    }

    return children;
}

// Runs the message thread until `done` holds. The bound (half a minute, for a program that
// runs a two-line script) only keeps a broken build from hanging.
template <typename Predicate>
bool runMessagesFor (Predicate done)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 30000;

    while (! done() && juce::Time::getMillisecondCounter() < giveUp)
    {
        uitest::runPendingMessages();
        juce::Thread::sleep (5);
    }

    return done();
}
} // namespace

// "Reveal user preset folder" (the strip's menu and the settings panel's button) starts
// xdg-open with the folder and leaves no defunct process behind; when the folder cannot be
// opened the user is told where it is.
TEST_F (EditorTest, RevealingTheUserFolderReapsItsHelperAndSaysWhereTheFolderIsWhenItFails)
{
    struct Case { const char* name; std::optional<int> exitStatus; bool fromSettings; bool told; };
    const Case cases[] {
        { "opened, from the strip", 0, false, false },
        { "opened, from the settings panel", 0, true, false },
        { "xdg-open fails", 4, false, true },
        { "xdg-open fails, from the settings panel", 1, true, true },
        { "no xdg-open", std::nullopt, false, true },
    };

    ASSERT_TRUE (unreapedFolderOpeners().isEmpty()) << unreapedFolderOpeners().joinIntoString ("\n");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Editor window (processor);   // with the program's own way of opening folders
        juce::StringArray told;
        window.dialogs.showError = [&told] (const juce::String& title, const juce::String& message) { told.add (title + ": " + message); };
        const ScopedFakeXdgOpen xdgOpen (c.exitStatus);

        if (c.fromSettings)
            window.getSettingsPanel().getRevealFolderButton().triggerClick();
        else
            window.getHeader().presetStrip.handleMenuResult (quarvex::ui::widgets::PresetNavStrip::revealFolderItem);

        if (c.exitStatus.has_value())
        {
            ASSERT_TRUE (runMessagesFor ([&] { return xdgOpen.hasRun() && unreapedFolderOpeners().isEmpty(); }))
                << "still there: " << unreapedFolderOpeners().joinIntoString ("\n");
            EXPECT_EQ (xdgOpen.argument(), userFolder().getFullPathName());
        }

        // Reaped, it has been heard: whatever the user is told, they have been told by now.
        if (c.told)
        {
            ASSERT_EQ (told.size(), 1);
            EXPECT_TRUE (told[0].contains (userFolder().getFullPathName())) << told[0];
        }
        else
        {
            EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");
        }

        EXPECT_TRUE (userFolder().isDirectory());
        EXPECT_TRUE (unreapedFolderOpeners().isEmpty());
    }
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

namespace
{
// Saving "My Bass" where something stands at "My Bass.xml" in the user folder, or a link to
// "real.xml" in another folder.
struct PresetFileEditorTest : EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        userFolder().createDirectory();
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        elsewhere.deleteRecursively();
    }

    // Empties both places.
    void clear()
    {
        target.deleteRecursively();
        ::unlink (target.getFullPathName().toRawUTF8());
        real.deleteFile();
    }

    const juce::File target = userFolder().getChildFile ("My Bass.xml");
    const juce::File elsewhere = testfiles::makeTemporaryFolder ("quarvex-elsewhere");
    const juce::File real = elsewhere.getChildFile ("real.xml");
};
} // namespace

TEST_F (PresetFileEditorTest, SavingOverAnyFileThatIsThereAsksFirst)
{
    // "My Bass" is saved from a factory sound, by Save (under the current name) and by Save as,
    // onto every kind of file that can stand at "My Bass.xml".
    editor->loadFactoryPresetByIndex (7);
    const auto factorySource = processor.getPresetSource();
    const auto bigComment = "<!-- " + juce::String::repeatedString ("x", (int) maxPresetFileBytes) + " -->\r\n<PARAMS";

    struct Case
    {
        const char* name;
        std::function<void()> make;
    };

    const Case cases[] = {
        { "a user's notes", [&] { target.replaceWithText ("my notes"); } },
        { "the preset My Bass", [&] { target.replaceWithText (presetText ("My Bass")); } },
        { "another preset saved under that file name", [&] { target.replaceWithText (presetText ("My:Bass")); } },
        { "a preset over 1 MiB", [&] { target.replaceWithText (presetText ("My Bass").replace ("<PARAMS", bigComment)); } },
        { "a damaged preset", [&] { target.replaceWithText (presetText ("My Bass").substring (0, 300)); } },
        { "a link to a preset", [&] { real.replaceWithText (presetText ("My Bass")); link (target, real); } },
        { "a link that leads nowhere", [&] { link (target, elsewhere.getChildFile ("nothing.xml")); } },
    };

    for (const bool saveAs : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (saveAs ? ", Save as" : ", Save"));
            clear();
            c.make();
            const auto before = bytesOf (target);

            // "No" keeps the file as it was, and the identity too.
            questions.clear();
            replaceAnswer = false;
            nameToType = "My Bass";
            processor.setPresetInfo ("My Bass", factorySource);
            editor->saveCurrentPreset (saveAs);

            ASSERT_EQ (questions.size(), 1);
            EXPECT_TRUE (questions[0].contains ("My Bass")) << questions[0];
            EXPECT_EQ (bytesOf (target), before);
            EXPECT_EQ (processor.getPresetSource(), factorySource);
            EXPECT_TRUE (errors.isEmpty());

            // "Replace" writes the preset, through a link where there is one.
            replaceAnswer = true;
            editor->saveCurrentPreset (saveAs);
            EXPECT_EQ (questions.size(), 2);
            EXPECT_EQ (storedPresetName (target), juce::String ("My Bass"));
            EXPECT_EQ (processor.getPresetSource(), "user:" + target.getFullPathName());
            EXPECT_EQ (isLink (target), juce::String (c.name).startsWith ("a link"));
        }
    }

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PresetFileEditorTest, SaveWritesAUserPresetBackToItsOwnFileWithoutAQuestion)
{
    // Its own file: saved there before, loaded through a link, or loaded from the file that a
    // link in the folder leads to. Save as onto the same file still asks.

    const std::pair<const char*, juce::File> cases[] = {
        { "saved in the folder", target },
        { "loaded through a link in the folder", target },
        { "loaded from where a link in the folder leads", real },
    };

    for (const auto& [what, loadFrom] : cases)
    {
        SCOPED_TRACE (what);
        clear();

        if (juce::String (what).startsWith ("saved"))
        {
            target.replaceWithText (presetText ("My Bass"));
        }
        else
        {
            real.replaceWithText (presetText ("My Bass"));
            link (target, real);
        }

        fileToChoose = loadFrom;
        editor->loadPresetFromFile();
        ASSERT_EQ (processor.getPresetName(), "My Bass");

        set ("drive", 9.0f);
        questions.clear();
        editor->saveCurrentPreset (false);
        EXPECT_TRUE (questions.isEmpty());
        EXPECT_EQ (storedValue (target, "drive").getFloatValue(), 9.0f);
        EXPECT_FALSE (processor.presetDirty.load());

        nameToType = "My Bass";
        replaceAnswer = false;
        editor->saveCurrentPreset (true);
        EXPECT_EQ (questions.size(), 1);
    }

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PresetFileEditorTest, ALinkedPresetIsUpdatedThroughItsLink)
{
    ASSERT_TRUE (real.replaceWithText (presetText ("My Bass")));
    link (target, real);

    fileToChoose = target;
    editor->loadPresetFromFile();
    set ("filterCutoff", 345.0f);
    editor->saveCurrentPreset (false);

    EXPECT_TRUE (isLink (target));
    EXPECT_EQ (juce::File (target.getLinkedTarget()), real);
    EXPECT_NEAR (storedValue (real, "filterCutoff").getFloatValue(), 345.0f, 0.01f);
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PresetFileEditorTest, AFileThatCannotBeReplacedIsReportedWithoutAQuestion)
{
    const auto readOnly = [] (const juce::File& file) { ::chmod (file.getFullPathName().toRawUTF8(), 0444); };

    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* why;
    };

    const Case cases[] = {
        { "a read-only preset", [&] { target.replaceWithText (presetText ("My Bass")); readOnly (target); }, "read-only" },
        { "a link to a read-only preset", [&] { real.replaceWithText (presetText ("My Bass")); readOnly (real); link (target, real); }, "read-only" },
        { "a folder", [&] { target.createDirectory(); }, "folder" },
    };

    for (const auto& c : cases)
    {
        // By Save as, and by Save of the preset whose file it is.
        for (const bool saveAs : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (saveAs ? ", Save as" : ", Save"));
            clear();
            c.make();
            const auto before = bytesOf (target);

            processor.setPresetInfo ("My Bass", "user:" + target.getFullPathName());
            set ("drive", value ("drive") + 1.0f);
            nameToType = "My Bass";
            questions.clear();
            errors.clear();
            editor->saveCurrentPreset (saveAs);

            EXPECT_TRUE (questions.isEmpty());
            ASSERT_EQ (errors.size(), 1);
            EXPECT_TRUE (errors[0].startsWith ("Preset not saved: ")) << errors[0];
            EXPECT_TRUE (errors[0].contains (c.why)) << errors[0];
            EXPECT_EQ (bytesOf (target), before);
            EXPECT_TRUE (processor.presetDirty.load());
        }
    }
}

TEST_F (PresetFileEditorTest, TheNextSaveRemovesWhatASaveKilledHalfWayLeft)
{
    nameToType = "My Bass";
    editor->saveCurrentPreset (true);
    const auto before = bytesOf (target);
    ASSERT_TRUE (before.has_value());
    ASSERT_TRUE (userFolder().getChildFile (".my notes").replaceWithText ("the user's own hidden file"));

    // Another process saves the preset and is killed by the system in the middle: its first
    // write into the temporary file passes its file size limit, and SIGXFSZ ends it.
    set ("drive", 9.0f);
    const auto text = presetText ("My Bass");
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const rlimit noCore { 0, 0 };
        ::setrlimit (RLIMIT_CORE, &noCore);
        const rlimit noWrites { 0, 0 };
        ::setrlimit (RLIMIT_FSIZE, &noWrites);
        std::signal (SIGXFSZ, SIG_DFL);
        writeUserPresetFile (target, text);
        ::_exit (0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << status;
    EXPECT_EQ (bytesOf (target), before);
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 3);   // with a temporary file

    // The next save into the folder removes the killed save's leftover, and only that.
    editor->saveCurrentPreset (false);
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (userFolder(), false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray (".my notes", "My Bass.xml"));
    EXPECT_EQ (storedValue (target, "drive").getFloatValue(), 9.0f);
}

TEST_F (EditorTest, AnOutOfRangePresetIsSavedAgainWithValuesInRange)
{
    // A preset written by hand or by another program, loaded and saved again.
    userFolder().createDirectory();
    const auto file = userFolder().getChildFile ("odd.xml");
    auto text = presetText ("odd");

    const std::tuple<const char*, const char*, const char*> values[] = {
        { "filterModel", "-5", "0" },
        { "osc1Wave", "-2147483648", "0" },
        { "mod1Dest", "-3.5e38", "0" },
        { "mod1Source", "abc", "1" },   // not a number: the default
        { "octave", "2.6", "3" },
        { "legato", "0.7", "1" },
        { "filterCutoff", "1e9", "20000" },
        { "osc2Detune", "-500", "-100" },
    };

    for (const auto& [id, raw, expected] : values)
    {
        const auto param = "<PARAM id=\"" + juce::String (id) + "\" value=\"";
        const int start = text.indexOf (param) + param.length();
        ASSERT_GE (start, param.length()) << id;
        text = text.replaceSection (start, text.indexOfChar (start, '"') - start, raw);
    }

    // Twice: the parameter tree writes back a parameter's value on its first change anyway, so
    // a raw value is kept only once the parameters have been changed before.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_TRUE (file.replaceWithText (text));
        fileToChoose = file;
        editor->loadPresetFromFile();
        ASSERT_EQ (processor.getPresetName(), "odd");
        editor->saveCurrentPreset (false);
        ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
        ASSERT_TRUE (questions.isEmpty());

        for (const auto& [id, raw, expected] : values)
            EXPECT_EQ (storedValue (file, id).getDoubleValue(), juce::String (expected).getDoubleValue()) << id << " was " << raw;

        // Every value written is one its parameter can take.
        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto* parameter = processor.parameters.getParameter (param->getStringAttribute ("id"));
            ASSERT_NE (parameter, nullptr);
            const auto value = (float) param->getDoubleAttribute ("value");
            EXPECT_EQ (parameter->getNormalisableRange().snapToLegalValue (value), value) << param->getStringAttribute ("id");
        }
    }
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

// A name of any length from a preset file, a stored state or the rename field is kept to its
// first characters, and the strip shows it at once with its unsaved-changes mark.
TEST_F (EditorTest, ANameOfAnyLengthIsKeptShortAndShownWithItsMark)
{
    const auto limit = quarvex::state::maxNameLength;
    const auto longName = juce::String::repeatedString ("Reese ", 20000);
    const auto kept = longName.substring (0, limit);

    // A preset file.
    const auto file = userFolder().getChildFile ("long.xml");
    ASSERT_TRUE (userFolder().createDirectory());
    ASSERT_TRUE (file.replaceWithText (presetText (longName)));
    fileToChoose = file;
    editor->loadPresetFromFile();
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (processor.getPresetName(), kept);
    EXPECT_EQ (shownName(), kept);

    // A stored state, with unsaved changes.
    QuarvexAudioProcessor other;
    other.setPresetName ("x");
    other.presetDirty = true;
    juce::MemoryBlock state;
    other.getStateInformation (state);
    auto document = teststate::documentOf (state);
    ASSERT_NE (document, nullptr);
    const auto storedName = juce::String::repeatedString ("Growl ", 20000);
    document->getChildByName ("UISTATE")->setAttribute ("presetName", storedName);
    juce::AudioProcessor::copyXmlToBinary (*document, state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    editor->tick();
    EXPECT_EQ (processor.getPresetName(), storedName.substring (0, limit));
    EXPECT_EQ (shownName(), storedName.substring (0, limit) + " *");

    // The strip draws it cut before its mark.
    const auto image = uitest::paintComponent (strip());
    EXPECT_GT (uitest::countInk (image, { 36, 24, 204, 24 }, juce::Colours::black), 60);

    // The rename field takes no more than the limit.
    strip().beginRename();
    ASSERT_NE (strip().getRenameEditor(), nullptr);
    strip().getRenameEditor()->setText ({});
    strip().getRenameEditor()->insertTextAtCaret (longName);
    EXPECT_EQ (strip().getRenameEditor()->getText(), kept);
    strip().commitRename();
    EXPECT_EQ (processor.getPresetName(), kept.trim());
}

// A preset file just within the size limit: every parameter, and some 20,000 elements that name
// none. It loads, and Save writes back the sound alone, a small file that loads again.
TEST_F (EditorTest, APresetFullOfForeignElementsIsSavedAgainAsTheSoundAlone)
{
    set ("drive", 6.0f);
    set ("filterCutoff", 432.0f);
    auto document = processor.getStateXml();
    document->setAttribute ("displayName", "crowded");

    const auto base = (juce::int64) document->toString().getNumBytesAsUTF8();
    document->createNewChildElement ("FOREIGN")->setAttribute ("note", "from another program");
    const auto each = (juce::int64) document->toString().getNumBytesAsUTF8() - base;

    while ((juce::int64) document->getNumChildElements() * each + base < maxPresetFileBytes * 95 / 100)
        document->createNewChildElement ("FOREIGN")->setAttribute ("note", "from another program");

    userFolder().createDirectory();
    const auto file = userFolder().getChildFile ("crowded.xml");
    ASSERT_TRUE (file.replaceWithText (document->toString()));
    ASSERT_GT (file.getSize(), maxPresetFileBytes * 9 / 10);
    ASSERT_LE (file.getSize(), maxPresetFileBytes);

    set ("drive", 0.0f);
    set ("filterCutoff", 2000.0f);
    editor->applyPresetFile (file);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (value ("drive"), 6.0f);
    EXPECT_EQ (processor.getPresetName(), "crowded");

    editor->saveCurrentPreset (false);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_LT (file.getSize(), 16 * 1024);

    UserPresetDocument again;
    ASSERT_TRUE (readUserPresetFile (file, again).wasOk());
    EXPECT_EQ (again.document->getChildByName ("FOREIGN"), nullptr);
    EXPECT_EQ (again.name, "crowded");

    set ("drive", 0.0f);
    editor->applyPresetFile (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (value ("drive"), 6.0f);
    EXPECT_EQ (value ("filterCutoff"), 432.0f);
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

// Two plug-in instances with their windows open in one process: a knob's "Reveal in matrix"
// opens the matrix of its own window, whichever was built last, and keeps working in the
// window that stays when the other closes.
TEST_F (EditorTest, EachWindowsKnobsRevealItsOwnMatrix)
{
    QuarvexAudioProcessor second;
    auto newer = std::make_unique<Editor> (second);

    struct Case { const char* name; std::function<void()> act; EditorPanel older, newerPanel; };
    const Case cases[] {
        { "a knob of the older window", [&] { revealInMatrixFrom (*editor); }, EditorPanel::Matrix, EditorPanel::Main },
        { "a knob of the newer window", [&] { revealInMatrixFrom (*newer); }, EditorPanel::Main, EditorPanel::Matrix },
    };

    for (const auto& c : cases)
    {
        editor->showPanel (EditorPanel::Main);
        newer->showPanel (EditorPanel::Main);
        c.act();
        EXPECT_EQ (editor->getActivePanel(), c.older) << c.name;
        EXPECT_EQ (newer->getActivePanel(), c.newerPanel) << c.name;
    }

    // The newer window closes: the older one's knobs still reach its matrix.
    newer.reset();
    editor->showPanel (EditorPanel::Main);
    revealInMatrixFrom (*editor);
    EXPECT_EQ (editor->getActivePanel(), EditorPanel::Matrix);

    // The older window closes first: the newer one's still do.
    newer = std::make_unique<Editor> (second);
    editor.reset();
    revealInMatrixFrom (*newer);
    EXPECT_EQ (newer->getActivePanel(), EditorPanel::Matrix);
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
        editor->showPanel (EditorPanel::Main);
        revealInMatrixFrom (*editor);   // the remaining window keeps its own hooks
        EXPECT_EQ (editor->getActivePanel(), EditorPanel::Matrix);
    }

    stop = true;
    audio.join();
    editor.reset();
    uitest::runPendingMessages();
}

//==============================================================================
// Reports, questions and the Save as prompt asked for while another dialog is open wait their
// turn: each one shows after the one before it is closed, and every window is deleted once
// (the sanitizers watch). The editor's own dialog functions make the dialogs.
TEST_F (EditorTest, ASecondDialogWaitsForTheFirstAndBothAreShown)
{
    struct Step { const char* title; const char* button; const char* typed = nullptr; };
    struct Case
    {
        const char* name;
        std::function<void (Editor&, juce::StringArray& answers)> ask;
        std::vector<Step> steps;
        juce::StringArray answers;
    };

    const Case cases[] {
        { "two reports in a row",
          [] (Editor& e, juce::StringArray&)
          {
              e.dialogs.showError ("Preset not saved", "The disk is full.");
              e.dialogs.showError ("Settings not read", "The settings file is damaged.");
          },
          { { "Preset not saved", "OK" }, { "Settings not read", "OK" } }, {} },
        { "Reveal user folder clicked twice, and no file manager opens",
          [] (Editor& e, juce::StringArray&)
          {
              e.dialogs.revealFolder = [] (const juce::File&, std::function<void (bool)> finished) { finished (false); };
              for (int i = 0; i < 2; ++i)
              {
                  e.getSettingsPanel().getRevealFolderButton().triggerClick();
                  uitest::runPendingMessages();
              }
          },
          { { "Folder not opened", "OK" }, { "Folder not opened", "OK" } }, {} },
        { "a report while Save as asks for a name",
          [] (Editor& e, juce::StringArray&)
          {
              e.saveCurrentPreset (true);
              e.dialogs.showError ("Preset not loaded", "Not a preset.");
          },
          { { "Save preset", "Save", "Queued" }, { "Preset not loaded", "OK" } }, {} },
        { "a report while a question waits for its answer",
          [] (Editor& e, juce::StringArray& answers)
          {
              e.dialogs.confirm ("Replace preset", "Replace it?", "Replace", [&answers] (bool yes) { answers.add (yes ? "yes" : "no"); });
              e.dialogs.showError ("Preset not saved", "The disk is full.");
          },
          { { "Replace preset", "Cancel" }, { "Preset not saved", "OK" } }, { "no" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Editor window (processor);   // with the program's own dialogs
        dialogtest::PresentedDialogs dialogs (window.getDialogQueue());
        juce::StringArray answers;

        c.ask (window, answers);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            ASSERT_EQ (dialogs.presented.size(), i + 1);   // the next one only once the one before is closed
            EXPECT_EQ (dialogs.showingTitle(), c.steps[i].title);
            EXPECT_EQ (window.getDialogQueue().getNumWaiting(), (int) (c.steps.size() - i - 1));

            if (c.steps[i].typed != nullptr)
                dialogs.type (c.steps[i].typed);

            dialogs.click (c.steps[i].button);
            EXPECT_EQ (dialogs.presented[i].window.getComponent(), nullptr);   // closed and deleted
        }

        EXPECT_EQ (dialogs.presented.size(), c.steps.size());
        EXPECT_EQ (dialogs.showingTitle(), "(none)");
        EXPECT_EQ (answers, c.answers);
    }

    // The name typed into Save as was saved.
    EXPECT_TRUE (userFolder().getChildFile ("Queued.xml").existsAsFile());
    EXPECT_EQ (processor.getPresetName(), "Queued");
}

// An editor closed with a dialog open and another waiting takes the window with it and
// answers nothing, not even when the closed window's own callback comes late.
TEST_F (EditorTest, AnEditorClosedWithDialogsOpenTakesThemAlong)
{
    juce::StringArray answers;
    std::vector<dialogtest::PresentedDialogs::Presented> presented;
    {
        Editor window (processor);
        dialogtest::PresentedDialogs dialogs (window.getDialogQueue());
        window.dialogs.confirm ("Replace preset", "Replace it?", "Replace", [&answers] (bool yes) { answers.add (yes ? "yes" : "no"); });
        window.dialogs.showError ("Preset not saved", "The disk is full.");
        presented = dialogs.presented;
        ASSERT_EQ (presented.size(), 1u);
    }

    uitest::runPendingMessages();
    EXPECT_EQ (presented[0].window.getComponent(), nullptr);
    presented[0].closed (1, {});
    uitest::runPendingMessages();
    EXPECT_TRUE (answers.isEmpty()) << answers.joinIntoString (", ");
}

namespace
{
// "Type value…" of the one float submenu that a knob's context menu offers.
void chooseTypeValue (quarvex::ui::widgets::KnobWidget& knob)
{
    const auto menu = knob.buildContextMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == juce::String::fromUTF8 ("Type value\xe2\x80\xa6") && it.getItem().action != nullptr)
            return it.getItem().action();

    ADD_FAILURE() << "no Type value item";
}

// A font of the same face and height.
bool sameFont (const juce::Font& a, const juce::Font& b)
{
    return a.getTypefacePtr() == b.getTypefacePtr() && a.getHeight() == b.getHeight();
}
} // namespace

// A dialog's text field takes the keys typed at once, without a click: "Save preset as..." saves
// under the typed name and the Sub DCW's "Type value..." sets the typed value. On X11 a new
// window is not viewable yet when the program first asks for the focus; a window manager then
// gives it the focus, and without one only the program's own request can. The keys go to the
// window that has the focus (to the editor's window, and from it to the dialog, when the dialog
// never got the focus). The same holds for a dialog that waited its turn behind another.
TEST_F (EditorTest, ADialogsTextFieldTakesTheKeysTypedAtOnce)
{
    using Strip = quarvex::ui::widgets::PresetNavStrip;
    struct Field { const char* name; std::function<void (Editor&)> open; const char* typed; std::function<void (EditorTest&)> check; };
    const Field fields[] {
        { "Save preset as", [] (Editor& e) { e.getHeader().presetStrip.handleMenuResult (Strip::saveAsItem); }, "Typed Name",
          [] (EditorTest& t)
          {
              EXPECT_TRUE (t.userFolder().getChildFile ("Typed Name.xml").existsAsFile());
              EXPECT_EQ (t.processor.getPresetName(), "Typed Name");
          } },
        { "Sub DCW, Type value", [] (Editor& e) { chooseTypeValue (e.getCanvas().subStrip.getKnob()); }, "40%",
          [] (EditorTest& t) { EXPECT_NEAR (t.value ("subDcwDepth"), 0.4f, 1e-6f); } },
    };

    for (const auto& field : fields)
    {
        for (const bool windowManager : { true, false })
        {
            for (const bool waits : { false, true })
            {
                SCOPED_TRACE (juce::String (field.name) + (windowManager ? ", window manager" : ", no window manager")
                              + (waits ? ", after another dialog" : ""));
                userFolder().getChildFile ("Typed Name.xml").deleteFile();
                processor.setPresetInfo ("Old Name", {});
                set ("subDcwDepth", 0.8f);

                Editor own (processor);   // with the program's own dialogs
                uitest::HeadlessWindow window (own);
                dialogtest::ScreenDialogs screen (own.getDialogQueue());

                const auto type = [&] (const juce::KeyPress& key)
                {
                    if (auto* dialog = screen.showing(); dialog != nullptr && dialog->getScreenPeer().isFocused())
                        dialog->getScreenPeer().type (key);
                    else
                        window.typeKey (key);
                };

                if (waits)
                    own.dialogs.showError ("Preset not loaded", "Not a preset.");

                field.open (own);

                if (waits)
                {
                    ASSERT_NE (screen.showing(), nullptr);
                    screen.showing()->getScreenPeer().map (windowManager);
                    uitest::runPendingMessages();
                    type (juce::KeyPress (juce::KeyPress::returnKey));
                    uitest::runPendingMessages();
                }

                auto* dialog = screen.showing();
                ASSERT_NE (dialog, nullptr);
                ASSERT_NE (dialog->getField(), nullptr);
                dialog->getScreenPeer().map (windowManager);
                uitest::runPendingMessages();

                for (const auto c : juce::String (field.typed))
                    type (juce::KeyPress ((int) c, {}, c));

                type (juce::KeyPress (juce::KeyPress::returnKey));
                uitest::runPendingMessages();

                EXPECT_EQ (screen.showing(), nullptr);
                field.check (*this);
            }
        }
    }
}

// Every window of the editor's dialogs wears the editor's look-and-feel: its title in the
// dialog-title font, its message and its field in the body font. A window goes with the
// editor, before its look-and-feel, also one that was closed a moment before.
TEST_F (EditorTest, TheEditorsDialogsWearItsLook)
{
    using Strip = quarvex::ui::widgets::PresetNavStrip;
    auto own = std::make_unique<Editor> (processor);
    dialogtest::ScreenDialogs screen (own->getDialogQueue());
    auto& look = own->getLookAndFeel();

    struct Kind { const char* name; std::function<void (Editor&)> open; bool hasField; };
    const Kind kinds[] {
        { "question", [] (Editor& e) { e.dialogs.confirm ("Replace preset", "Replace it?", "Replace", [] (bool) {}); }, false },
        { "message", [] (Editor& e) { e.dialogs.showError ("Preset not saved", "The disk is full."); }, false },
        { "Save preset as", [] (Editor& e) { e.getHeader().presetStrip.handleMenuResult (Strip::saveAsItem); }, true },
        { "Sub DCW, Type value", [] (Editor& e) { chooseTypeValue (e.getCanvas().subStrip.getKnob()); }, true },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        kind.open (*own);
        auto* dialog = screen.showing();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (&dialog->getLookAndFeel(), &look);
        EXPECT_TRUE (sameFont (dialog->getLookAndFeel().getAlertWindowTitleFont(), makeFont (FontRole::DialogTitle)));
        EXPECT_TRUE (sameFont (dialog->getLookAndFeel().getAlertWindowMessageFont(), makeFont (FontRole::Body)));
        ASSERT_EQ (dialog->getField() != nullptr, kind.hasField);

        if (kind.hasField)
        {
            EXPECT_TRUE (sameFont (dialog->getField()->getFont(), makeFont (FontRole::Body)));
        }

        own->getDialogQueue().closeAll();
    }

    // The editor closed by the answer to its last dialog: the window that asked, closed a moment
    // before, goes with it.
    juce::Component::SafePointer<juce::Component> asked;
    bool windowOutlivedEditor = true;
    own->dialogs.confirm ("Close", "Close the window?", "Close", [&] (bool)
    {
        own.reset();
        windowOutlivedEditor = asked != nullptr;
    });
    asked = screen.showing();
    ASSERT_NE (asked.getComponent(), nullptr);
    asked->exitModalState (1);
    uitest::runPendingMessages();
    EXPECT_EQ (own, nullptr);
    EXPECT_FALSE (windowOutlivedEditor);
}

// Every scale chord typed into the window while a text field has the focus does nothing: the
// field's text stays (selected, as a field holds it when opened, so that a field which takes
// only digits would lose it) and so does the scale, from which each chord would move.
TEST_F (EditorTest, ScaleChordsInAFocusedTextFieldNeitherEditNorZoom)
{
    uitest::HeadlessWindow window (*editor);
    const std::pair<const char*, juce::KeyPress> chords[] {
        { "Ctrl +", juce::KeyPress ('+', ctrl, '+') },
        { "Ctrl =", juce::KeyPress ('=', ctrl, '=') },
        { "Ctrl -", juce::KeyPress ('-', ctrl, '-') },
        { "Ctrl _", juce::KeyPress ('_', ctrl.withFlags (juce::ModifierKeys::shiftModifier), '_') },
        { "Ctrl 0", juce::KeyPress ('0', ctrl, '0') },
    };

    for (const auto& field : editorTextFields)
    {
        for (const auto& [chordName, chord] : chords)
        {
            SCOPED_TRACE (juce::String (field.name) + ", " + chordName);
            editor->setScale (1.25f);
            auto* text = field.open (*this);
            ASSERT_NE (text, nullptr);
            ASSERT_TRUE (text->hasKeyboardFocus (false));
            text->setText ("120", false);
            text->selectAll();

            EXPECT_TRUE (window.typeKey (chord));
            EXPECT_EQ (text->getText(), "120");
            EXPECT_EQ (editor->getDisplayScale(), 1.25f);

            uitest::pressKey (*text, juce::KeyPress::escapeKey);
            editor->showPanel (EditorPanel::Main);
            uitest::runPendingMessages();
        }
    }
}
