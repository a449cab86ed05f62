// Where the keyboard goes in the editor's window, and what a typed value lands on, tried in a
// real window with a window manager, the pointer and the keys sent through the X server.

#include "ui/editor/Editor.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/RealDisplay.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"
#include "ui/widgets/KnobWidget.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using realdisplay::XInput;

namespace
{
// The standalone program's window as JUCE makes it: a title bar of its own holding an "Options"
// button that takes the keyboard and comes first in the window's keyboard order, above the
// editor. (A Return that reaches it is counted.)
class StandaloneLikeWindow final : public juce::DocumentWindow
{
public:
    explicit StandaloneLikeWindow (juce::Component& content)
        : juce::DocumentWindow ("Quarvex", juce::Colours::black,
                                juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
    {
        setUsingNativeTitleBar (false);
        juce::Component::addAndMakeVisible (optionsButton);
        optionsButton.onClick = [this] { ++optionsPressed; };
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        addToDesktop();
        setVisible (true);
        toFront (true);
        realdisplay::runUntil ([this] { return isOnScreen(); });
    }

    ~StandaloneLikeWindow() override { clearContentComponent(); }

    void resized() override
    {
        juce::DocumentWindow::resized();
        optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
    }

    void closeButtonPressed() override {}

    bool isOnScreen() const
    {
        auto* peer = getPeer();
        return isShowing() && peer != nullptr && peer->isFocused();
    }

    juce::TextButton optionsButton { "Options" };
    int optionsPressed = 0;
};

// What a stray key must not change: the preset, its name as the strip shows it, the changed
// mark and every value.
struct Sound
{
    juce::String name, source, shownName;
    bool dirty = false;
    std::vector<float> values;
    EditorPanel panel = EditorPanel::Main;
};

void expectSameSound (const Sound& before, const Sound& after)
{
    EXPECT_EQ (after.name, before.name);
    EXPECT_EQ (after.source, before.source);
    EXPECT_EQ (after.shownName, before.shownName);
    EXPECT_EQ (after.dirty, before.dirty);
    EXPECT_EQ (after.values, before.values);
    EXPECT_EQ (after.panel, before.panel);
}

// The plain values one parameter takes, in order.
struct ValueLog final : juce::AudioProcessorParameter::Listener
{
    explicit ValueLog (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ValueLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override { values.push_back (parameter.convertFrom0to1 (newValue)); }
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& parameter;
    std::vector<float> values;
};

struct EditorFocusWindowTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<StandaloneLikeWindow> window;
    XInput input;

    void SetUp() override
    {
        ASSERT_TRUE (input.isOpen());
        open();
    }

    void TearDown() override { close(); }

    void open()
    {
        editor = std::make_unique<Editor> (processor);
        window = std::make_unique<StandaloneLikeWindow> (*editor);
        ASSERT_TRUE (window->isOnScreen());
    }

    void close()
    {
        window.reset();
        editor.reset();
        realdisplay::runFor (50);
    }

    widgets::PresetNavStrip& strip() { return editor->getHeader().presetStrip; }

    Sound sound()
    {
        Sound s { processor.getPresetName(), processor.getPresetSource(), strip().getPresetName(), processor.presetDirty.load(), {} };
        for (auto* p : processor.getParameters())
            s.values.push_back (p->getValue());
        s.panel = editor->getActivePanel();
        return s;
    }

    // A key that shows: the scale moves a step (to 125 % from 100 %, otherwise back to 100 %).
    // The X server delivers keys in order, so once it shows, the keys sent before it have been
    // handled.
    bool sentinel()
    {
        const float before = editor->getDisplayScale();
        input.key (juce::approximatelyEqual (before, 1.0f) ? "equal" : "0", XInput::ctrl);
        return realdisplay::runUntil ([&] { return ! juce::approximatelyEqual (editor->getDisplayScale(), before); });
    }

    // The window has the X focus back and JUCE has given the keyboard to something in it.
    bool keyboardInWindow()
    {
        return realdisplay::runUntil ([&]
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return window->isOnScreen() && focused != nullptr && (focused == window.get() || window->isParentOf (focused));
        });
    }

    widgets::KnobWidget* knobLabelled (const juce::String& label)
    {
        std::vector<widgets::KnobWidget*> knobs;
        uitest::collectComponents (editor->getCanvas(), knobs);
        for (auto* knob : knobs)
            if (knob->getLabel() == label)
                return knob;
        return nullptr;
    }

    // An edited sound: a factory preset with one value moved, the strip showing the mark.
    void editedPreset (int position)
    {
        editor->loadFactoryPresetByIndex (position);
        auto* reso = processor.parameters.getParameter ("filterReso");
        reso->setValueNotifyingHost (reso->getValue() < 0.5f ? 0.8f : 0.2f);
        ASSERT_TRUE (realdisplay::runUntil ([&] { return strip().getPresetName().endsWith (widgets::PresetNavStrip::unsavedMark); }));
    }
};

// After each way a field, a panel or a dialog closes, and after a click on an arrow, a Return
// changes nothing: not the preset, its name, the changed mark, any value or the panel shown;
// the window's Options button does not get it either. (Before, JUCE gave the keyboard to the first control that takes it, the previous-
// preset arrow, and the Return loaded the previous preset over the edited sound. And a dialog
// closed with an Escape as soon as it had the keyboard, before the editor's next tick, left the
// keyboard with nothing in the window where the program runs fast.)
TEST_F (EditorFocusWindowTest, AReturnAfterAnythingClosesChangesNothing)
{
    struct Closing
    {
        const char* name;
        std::function<void (EditorFocusWindowTest&)> openAndClose;
    };

    const std::vector<Closing> closings {
        { "a click on the next arrow", [] (EditorFocusWindowTest& t)
          {
              const int position = t.editor->getCurrentPresetIndex();
              t.input.click (t.strip().nextButton);
              ASSERT_TRUE (realdisplay::runUntil ([&] { return t.editor->getCurrentPresetIndex() == position + 1; }));
          } },
        { "Escape from Save preset as", [] (EditorFocusWindowTest& t)
          {
              t.strip().handleMenuResult (widgets::PresetNavStrip::saveAsItem);
              ASSERT_TRUE (realdisplay::runUntil ([&]
              {
                  auto* shown = t.editor->getDialogQueue().getShowingWindow();
                  return shown != nullptr && shown->getPeer() != nullptr && shown->getPeer()->isFocused();
              }));
              t.input.key ("Escape");
              ASSERT_TRUE (realdisplay::runUntil ([&] { return t.editor->getDialogQueue().getShowingWindow() == nullptr; }));
          } },
        { "a rename committed with Return", [] (EditorFocusWindowTest& t)
          {
              t.input.click (t.strip(), t.strip().nameHitArea().getCentre());
              ASSERT_TRUE (realdisplay::runUntil ([&]
              {
                  auto* field = t.strip().getRenameEditor();
                  return field != nullptr && field->hasKeyboardFocus (false);
              }));
              t.input.type ("renamed");
              t.input.key ("Return");
              ASSERT_TRUE (realdisplay::runUntil ([&] { return t.processor.getPresetName() == "renamed"; }));
          } },
        { "Escape from the matrix panel", [] (EditorFocusWindowTest& t)
          {
              t.input.click (t.editor->getFooter().getMatrixButton());
              ASSERT_TRUE (realdisplay::runUntil ([&] { return t.editor->getActivePanel() == EditorPanel::Matrix; }));
              t.input.key ("Escape");
              ASSERT_TRUE (realdisplay::runUntil ([&] { return t.editor->getActivePanel() == EditorPanel::Main; }));
          } },
        { "a tempo typed into BPM and Return", [] (EditorFocusWindowTest& t)
          {
              auto& bpm = t.editor->getHeader().tempoDisplay;
              t.input.doubleClick (bpm, bpm.getLocalBounds().getCentre());
              ASSERT_TRUE (realdisplay::runUntil ([&] { return bpm.getEditor() != nullptr && bpm.getEditor()->hasKeyboardFocus (false); }));
              t.input.type ("97");
              t.input.key ("Return");
              ASSERT_TRUE (realdisplay::runUntil ([&] { return bpm.getEditor() == nullptr; }));
              EXPECT_NEAR (t.processor.parameters.getParameter ("lfoSyncBpm")->convertFrom0to1 (
                               t.processor.parameters.getParameter ("lfoSyncBpm")->getValue()), 97.0f, 0.01f);
          } },
        { "a browser load with Return", [] (EditorFocusWindowTest& t)
          {
              const auto source = t.processor.getPresetSource();
              t.input.click (t.strip().browseButton);
              ASSERT_TRUE (realdisplay::runUntil ([&] { return t.editor->getActivePanel() == EditorPanel::Browse; }));
              t.input.key ("Down");
              t.input.key ("Return");
              ASSERT_TRUE (realdisplay::runUntil ([&]
              {
                  return t.editor->getActivePanel() == EditorPanel::Main && t.processor.getPresetSource() != source;
              }));
          } },
    };

    bool first = true;
    for (const auto& closing : closings)
    {
        SCOPED_TRACE (closing.name);

        if (! first)
        {
            close();
            open();
        }
        first = false;

        editedPreset (5);
        closing.openAndClose (*this);
        EXPECT_TRUE (keyboardInWindow());

        const auto before = sound();
        input.key ("Return");
        EXPECT_TRUE (sentinel()) << "the scale chord after the Return did not reach the editor";
        realdisplay::runFor (100);

        expectSameSound (before, sound());
        EXPECT_EQ (window->optionsPressed, 0);
    }
}

// The window opens with the keyboard on the editor: Ctrl + scales it at once, without a click
// into it first (the window's own Options button is first in its keyboard order).
TEST_F (EditorFocusWindowTest, CtrlPlusRightAfterTheWindowOpensScalesIt)
{
    for (const float start : { 1.0f, 1.25f })
    {
        SCOPED_TRACE (start);
        close();
        editor = std::make_unique<Editor> (processor);
        editor->setScale (start);
        window = std::make_unique<StandaloneLikeWindow> (*editor);
        ASSERT_TRUE (window->isOnScreen());

        input.key ("equal", XInput::ctrl);
        EXPECT_TRUE (realdisplay::runUntil ([&] { return editor->getDisplayScale() > start; }));
        EXPECT_EQ (window->optionsPressed, 0);
    }
}

// A value typed into a field, then a tap on the next arrow (the press and the release back to
// back, as a touchpad sends them): the value lands on the preset it was typed for, and the
// next preset comes clean, with its own values.
TEST_F (EditorFocusWindowTest, ATypedValueLandsOnItsPresetWhenATapLoadsTheNext)
{
    struct Field
    {
        const char* name;
        const char* parameterId;
        const char* typed;
        float expected;
        std::function<void (EditorFocusWindowTest&)> open;
        std::function<bool (EditorFocusWindowTest&)> isOpen;
    };

    const std::vector<Field> fields {
        { "CUTOFF", "filterCutoff", "300", 300.0f,
          [] (EditorFocusWindowTest& t)
          {
              auto* knob = t.knobLabelled ("CUTOFF");
              ASSERT_NE (knob, nullptr);
              t.input.doubleClick (*knob, knob->getLocalBounds().getCentre());
          },
          [] (EditorFocusWindowTest& t)
          {
              auto* field = t.knobLabelled ("CUTOFF")->getInlineEditor();
              return field != nullptr && field->hasKeyboardFocus (false);
          } },
        { "BPM", "lfoSyncBpm", "100", 100.0f,
          [] (EditorFocusWindowTest& t)
          {
              auto& bpm = t.editor->getHeader().tempoDisplay;
              t.input.doubleClick (bpm, bpm.getLocalBounds().getCentre());
          },
          [] (EditorFocusWindowTest& t)
          {
              auto* field = t.editor->getHeader().tempoDisplay.getEditor();
              return field != nullptr && field->hasKeyboardFocus (false);
          } },
    };

    for (const auto& field : fields)
    {
        SCOPED_TRACE (field.name);

        constexpr int position = 3;
        editor->loadFactoryPresetByIndex (position);
        const auto original = processor.getPresetSource();
        auto& parameter = *processor.parameters.getParameter (field.parameterId);
        ValueLog log (parameter);

        field.open (*this);
        ASSERT_TRUE (realdisplay::runUntil ([&] { return field.isOpen (*this); }));
        input.type (field.typed);

        input.click (strip().nextButton, 1, 0);
        ASSERT_TRUE (realdisplay::runUntil ([&] { return editor->getCurrentPresetIndex() == position + 1; }));
        ASSERT_TRUE (sentinel());
        realdisplay::runFor (200);

        // The typed value was set, and it was set before the load replaced the sound.
        ASSERT_FALSE (log.values.empty());
        EXPECT_NEAR (log.values.front(), field.expected, field.expected * 1.0e-4f);
        EXPECT_NE (processor.getPresetSource(), original);

        // The next preset, clean: as it loads again.
        const auto loaded = sound();
        EXPECT_FALSE (loaded.dirty);
        EXPECT_FALSE (loaded.shownName.endsWith (widgets::PresetNavStrip::unsavedMark));
        editor->loadFactoryPresetByIndex (position + 1);
        EXPECT_EQ (loaded.values, sound().values);
    }
}
} // namespace
