// Where the keyboard focus goes inside the editor when a panel or a field closes.

#include "ui/editor/Editor.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;

namespace
{
struct EditorFocusTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    Editor editor { processor };
    uitest::HeadlessWindow window { editor };

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    void escape()
    {
        window.typeKey (juce::KeyPress (juce::KeyPress::escapeKey));
        uitest::runPendingMessages();
    }
};

// A panel opened from a control that has the keyboard (reached by Tab, opened with Space or
// Return) gives it back to that control when it closes; opened with the keyboard on the
// editor, it gives it back to the editor: never to the first control in the order.
TEST_F (EditorFocusTest, APanelGivesTheKeyboardBackToWhereItWas)
{
    struct Opener { const char* name; juce::Button& button; EditorPanel panel; };
    const Opener openers[] {
        { "BROWSE", editor.getHeader().presetStrip.browseButton, EditorPanel::Browse },
        { "MATRIX", editor.getFooter().getMatrixButton(), EditorPanel::Matrix },
        { "settings", editor.getHeader().settingsButton, EditorPanel::Settings },
    };

    for (const auto& opener : openers)
    {
        for (const bool fromTheButton : { true, false })
        {
            SCOPED_TRACE (juce::String (opener.name) + (fromTheButton ? ", the button focused" : ", the editor focused"));
            juce::Component& before = fromTheButton ? static_cast<juce::Component&> (opener.button) : editor;
            before.grabKeyboardFocus();
            ASSERT_EQ (focused(), &before);

            opener.button.triggerClick();
            uitest::runPendingMessages();
            ASSERT_EQ (editor.getActivePanel(), opener.panel);
            EXPECT_NE (focused(), &before);

            escape();
            ASSERT_EQ (editor.getActivePanel(), EditorPanel::Main);
            EXPECT_EQ (focused(), &before);
        }
    }
}

// A field that closes leaves the keyboard with the control it belongs to when that takes keys
// (a knob), else with the editor: the name's field and the tempo's belong to no such control.
TEST_F (EditorFocusTest, AClosedFieldLeavesTheKeyboardWithItsControlOrTheEditor)
{
    auto& strip = editor.getHeader().presetStrip;
    auto& bpm = editor.getHeader().tempoDisplay;
    auto& glide = *editor.getHeader().glideKnob;

    struct Case { const char* name; std::function<juce::TextEditor*()> open; juce::KeyPress closeKey; juce::Component* expected; };
    const Case cases[] {
        { "rename, Return", [&] { strip.beginRename(); return strip.getRenameEditor(); }, juce::KeyPress (juce::KeyPress::returnKey), &editor },
        { "rename, Escape", [&] { strip.beginRename(); return strip.getRenameEditor(); }, juce::KeyPress (juce::KeyPress::escapeKey), &editor },
        { "BPM, Return", [&] { bpm.beginEdit(); return bpm.getEditor(); }, juce::KeyPress (juce::KeyPress::returnKey), &editor },
        { "glide, Return", [&] { glide.enterEditMode(); return glide.getInlineEditor(); }, juce::KeyPress (juce::KeyPress::returnKey), &glide },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.grabKeyboardFocus();
        auto* field = c.open();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (field->hasKeyboardFocus (false));

        window.typeKey (c.closeKey);
        uitest::runPendingMessages();
        EXPECT_EQ (focused(), c.expected);
    }
}
} // namespace
