// The editor in a real window, with a window manager, clicked and typed into through the X
// server as a user does.

#include "ui/editor/Editor.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/RealDisplay.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using realdisplay::XInput;

namespace
{
// An editor on a processor in a window of its own, HOME in a folder of the test's own.
struct EditorWindowTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<realdisplay::ScreenWindow> window;
    XInput input;

    void SetUp() override
    {
        ASSERT_TRUE (input.isOpen());
        editor = std::make_unique<Editor> (processor);
        window = std::make_unique<realdisplay::ScreenWindow> ("Quarvex", *editor);
        ASSERT_TRUE (window->isOnScreen());
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        realdisplay::runFor (50);
    }

    widgets::PresetNavStrip& strip() { return editor->getHeader().presetStrip; }

    // The window of the dialog that shows, once it has the keyboard.
    juce::Component* showingDialog()
    {
        juce::Component* shown = nullptr;
        realdisplay::runUntil ([&]
        {
            shown = editor->getDialogQueue().getShowingWindow();
            return shown != nullptr && shown->isShowing() && shown->getPeer() != nullptr && shown->getPeer()->isFocused();
        });
        return shown;
    }
};

TEST_F (EditorWindowTest, SavePresetAsTakesTheNameTypedAtOnce)
{
    strip().handleMenuResult (widgets::PresetNavStrip::saveAsItem);
    ASSERT_NE (showingDialog(), nullptr);

    input.type ("deep one");
    input.key ("Return");
    ASSERT_TRUE (realdisplay::runUntil ([&] { return home.userPresetFolder().getChildFile ("deep one.xml").existsAsFile(); }));

    EXPECT_EQ (processor.getPresetName(), "deep one");
    EXPECT_EQ (editor->getDialogQueue().getShowingWindow(), nullptr);
}
} // namespace
