// The editor's open text fields (a knob's typed value, the tempo, the preset's name) never
// outlive the sound they were opened for or the editor itself.

#include "ui/editor/Editor.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/DialogTestSupport.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"
#include "ui/widgets/KnobWidget.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;

namespace
{
widgets::KnobWidget& knobLabelled (Editor& editor, const juce::String& label)
{
    std::vector<widgets::KnobWidget*> knobs;
    uitest::collectComponents (editor.getCanvas(), knobs);
    for (auto* knob : knobs)
        if (knob->getLabel() == label)
            return *knob;
    throw std::runtime_error ("no such knob");
}

struct OpenFieldsTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;

    float plain (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }
};

// One field of each kind: how it opens with a text typed into it, whether it is still open,
// and whether what was typed has landed.
struct Field
{
    const char* name;
    std::function<juce::TextEditor* (Editor&)> openAndType;
    std::function<bool (Editor&)> isOpen;
    std::function<bool (OpenFieldsTest&)> landed;
};

const std::vector<Field>& fields()
{
    static const std::vector<Field> all {
        { "CUTOFF",
          [] (Editor& e)
          {
              auto& knob = knobLabelled (e, "CUTOFF");
              knob.enterEditMode();
              knob.getInlineEditor()->setText ("300");
              return knob.getInlineEditor();
          },
          [] (Editor& e) { return knobLabelled (e, "CUTOFF").getInlineEditor() != nullptr; },
          [] (OpenFieldsTest& t) { return std::abs (t.plain ("filterCutoff") - 300.0f) < 0.05f; } },
        { "BPM",
          [] (Editor& e)
          {
              auto& bpm = e.getHeader().tempoDisplay;
              bpm.beginEdit();
              bpm.getEditor()->setText ("100");
              return bpm.getEditor();
          },
          [] (Editor& e) { return e.getHeader().tempoDisplay.getEditor() != nullptr; },
          [] (OpenFieldsTest& t) { return std::abs (t.plain ("lfoSyncBpm") - 100.0f) < 0.01f; } },
        { "preset name",
          [] (Editor& e)
          {
              auto& strip = e.getHeader().presetStrip;
              strip.beginRename();
              strip.getRenameEditor()->setText ("typed name");
              return strip.getRenameEditor();
          },
          [] (Editor& e) { return e.getHeader().presetStrip.getRenameEditor() != nullptr; },
          [] (OpenFieldsTest& t) { return t.processor.getPresetName() == "typed name"; } },
    };
    return all;
}

// A sound loaded from outside the editor (a host's state, the standalone program's "Load a
// saved state...") while a field is open: the field closes at the editor's next tick, and
// what was typed goes nowhere: the new sound keeps every value, its name and a clean mark.
TEST_F (OpenFieldsTest, AFieldClosesWhenASoundIsLoadedFromOutside)
{
    for (const auto& field : fields())
    {
        SCOPED_TRACE (field.name);
        Editor editor (processor);
        uitest::HeadlessWindow window (editor);

        editor.loadFactoryPresetByIndex (7);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        editor.loadFactoryPresetByIndex (3);
        editor.tick();

        ASSERT_NE (field.openAndType (editor), nullptr);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        const auto loaded = allValues();
        const auto name = processor.getPresetName();

        editor.tick();
        uitest::runPendingMessages();

        EXPECT_FALSE (field.isOpen (editor));
        EXPECT_FALSE (field.landed (*this));
        EXPECT_EQ (allValues(), loaded);
        EXPECT_EQ (processor.getPresetName(), name);
        EXPECT_FALSE (processor.presetDirty.load());
    }
}

// The same for a value prompt ("Type value..." of a card's menu): it closes, without setting
// anything, when a sound comes from outside.
TEST_F (OpenFieldsTest, AValuePromptClosesWhenASoundIsLoadedFromOutside)
{
    Editor editor (processor);
    uitest::HeadlessWindow window (editor);
    dialogtest::ScreenDialogs screen (editor.getDialogQueue());

    editor.loadFactoryPresetByIndex (7);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    editor.loadFactoryPresetByIndex (3);
    editor.tick();

    auto& knob = editor.getCanvas().subStrip.getKnob();
    const auto menu = knob.buildContextMenu();
    bool opened = false;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (! opened && it.getItem().text == juce::String::fromUTF8 ("Type value\xe2\x80\xa6") && it.getItem().action != nullptr)
        {
            it.getItem().action();
            opened = true;
        }
    ASSERT_TRUE (opened);
    ASSERT_NE (screen.showing(), nullptr);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    const auto loaded = allValues();
    editor.tick();
    uitest::runPendingMessages();

    EXPECT_EQ (screen.showing(), nullptr);
    EXPECT_EQ (allValues(), loaded);
}

// The editor closing (a host closes its window) with a field open keeps what was typed, on
// the sound it was typed for, as a click elsewhere would.
TEST_F (OpenFieldsTest, AFieldOpenWhenTheEditorClosesIsCommitted)
{
    for (const auto& field : fields())
    {
        SCOPED_TRACE (field.name);
        {
            Editor editor (processor);
            uitest::HeadlessWindow window (editor);
            editor.loadFactoryPresetByIndex (3);
            ASSERT_NE (field.openAndType (editor), nullptr);
        }
        uitest::runPendingMessages();
        EXPECT_TRUE (field.landed (*this));
    }
}

// Every load the editor makes itself (an arrow, a user preset file) commits the open fields
// first, on the sound they were opened for; the loaded sound comes clean.
TEST_F (OpenFieldsTest, ALoadByTheEditorCommitsTheOpenFieldsFirst)
{
    for (const auto& field : fields())
    {
        SCOPED_TRACE (field.name);
        Editor editor (processor);
        uitest::HeadlessWindow window (editor);
        editor.loadFactoryPresetByIndex (3);
        const auto source = processor.getPresetSource();

        bool landedOnItsSound = false;
        const auto check = [&]
        {
            if (processor.getPresetSource() == source && field.landed (*this))
                landedOnItsSound = true;
        };

        ASSERT_NE (field.openAndType (editor), nullptr);
        // Looked at whenever a value moves: the load sets the values before the identity.
        struct Watch final : juce::AudioProcessorParameter::Listener
        {
            std::function<void()> seen;
            void parameterValueChanged (int, float) override { seen(); }
            void parameterGestureChanged (int, bool) override {}
        } watch;
        watch.seen = check;
        for (auto* p : processor.getParameters())
            p->addListener (&watch);

        editor.loadFactoryPresetByIndex (4);
        check();

        for (auto* p : processor.getParameters())
            p->removeListener (&watch);

        EXPECT_FALSE (field.isOpen (editor));
        EXPECT_TRUE (landedOnItsSound);
        EXPECT_FALSE (processor.presetDirty.load());
        EXPECT_EQ (editor.getCurrentPresetIndex(), 4);
    }
}
// A press anywhere else in the editor commits an open field at once, before anything else
// runs: whatever the release then does (a tap sends it right behind the press) finds the
// value set, whether or not the field had the keyboard focus to lose.
TEST_F (OpenFieldsTest, APressElsewhereCommitsAFieldAtOnce)
{
    for (const auto& field : fields())
    {
        SCOPED_TRACE (field.name);
        Editor editor (processor);
        uitest::HeadlessWindow window (editor);
        editor.loadFactoryPresetByIndex (3);
        ASSERT_NE (field.openAndType (editor), nullptr);

        auto& footer = editor.getFooter();
        const auto now = juce::Time::currentTimeMillis();
        window.mouseAt (footer, { 4.0f, 4.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), now);
        EXPECT_TRUE (field.landed (*this));
        EXPECT_FALSE (field.isOpen (editor));

        window.mouseAt (footer, { 4.0f, 4.0f }, {}, now);
        uitest::runPendingMessages();
    }
}
} // namespace
