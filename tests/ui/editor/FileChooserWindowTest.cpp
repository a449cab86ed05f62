// The program's file choosers in real windows, with a window manager, typed into through the X
// server as a user does: "Save current state...", "Load a saved state..." and "Load preset from
// file...".

#include "ui/editor/Editor.h"
#include "ui/editor/StateFileActions.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/RealDisplay.h"
#include "support/TemporaryFiles.h"
#include "ui/widgets/FileChooserWindow.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quarvex::ui;
using realdisplay::XInput;

namespace
{
// The standalone program's parts: a processor, its editor in a window of its own and the state
// file actions, in a fresh HOME of the test's own.
struct FileChooserWindowTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<realdisplay::ScreenWindow> window;
    juce::PropertySet settings;
    std::unique_ptr<StateFileActions> stateFiles;
    XInput input;

    void SetUp() override
    {
        ASSERT_TRUE (input.isOpen());
        editor.reset (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<realdisplay::ScreenWindow> ("Quarvex", *editor);
        ASSERT_TRUE (window->isOnScreen());
        stateFiles = std::make_unique<StateFileActions> ([this] { return &processor; }, &settings);
    }

    void TearDown() override
    {
        stateFiles.reset();
        window.reset();
        editor.reset();
        realdisplay::runFor (50);
    }

    Editor& quarvexEditor() { return dynamic_cast<Editor&> (*editor); }

    // The chooser that shows, once its window has the keyboard.
    FileChooserWindow* showingChooser()
    {
        FileChooserWindow* shown = nullptr;
        realdisplay::runUntil ([&]
        {
            shown = dynamic_cast<FileChooserWindow*> (quarvexEditor().getDialogQueue().getShowingWindow());
            return shown != nullptr && shown->isShowing() && shown->getPeer() != nullptr && shown->getPeer()->isFocused();
        });
        return shown;
    }

    juce::MemoryBlock currentState()
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }
};

// In a fresh home "Save current state..." proposes a state file in the home folder: a name
// typed at once, and Return, save the state there under that name with the state's extension.
// No file takes the name of the documents folder.
TEST_F (FileChooserWindowTest, SaveCurrentStateTakesTheNameTypedAtOnce)
{
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (812.5f));

    stateFiles->askToSave();
    auto* chooser = showingChooser();
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->getBrowser().getRoot(), home.folder);

    input.type ("mystate");
    input.key ("Return");

    const auto saved = home.folder.getChildFile (juce::String ("mystate") + StateFileActions::fileExtension);
    ASSERT_TRUE (realdisplay::runUntil ([&] { return saved.existsAsFile(); }));
    realdisplay::runUntil ([&] { return quarvexEditor().getDialogQueue().getShowingWindow() == nullptr; });

    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    EXPECT_EQ (bytes, currentState());
    EXPECT_FALSE (home.folder.getChildFile ("Documents").exists());
    EXPECT_EQ (quarvexEditor().getDialogQueue().getShowingWindow(), nullptr);
}

// The open choosers take a typed name too: "Load a saved state..." in the folder of the last
// state, "Load preset from file..." in the user preset folder.
TEST_F (FileChooserWindowTest, TheLoadChoosersTakeTheNameTypedAtOnce)
{
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    const auto setCutoff = [cutoff] (float hz) { cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (hz)); };
    const auto cutoffNow = [this] { return processor.parameters.getRawParameterValue ("filterCutoff")->load(); };

    setCutoff (812.5f);
    stateFiles->saveTo (home.folder.getChildFile ("first.qvxstate"));
    processor.setPresetInfo ("preset bass", {});
    setCutoff (2500.0f);
    quarvexEditor().saveCurrentPreset (false);
    const auto preset = home.userPresetFolder().getChildFile ("preset bass.xml");
    ASSERT_TRUE (preset.existsAsFile());

    struct Case { const char* name; std::function<void()> open; const char* typed; float cutoff; };
    const Case cases[] {
        { "Load a saved state", [this] { stateFiles->askToLoad(); }, "first.qvxstate", 812.5f },
        { "Load preset from file", [this] { quarvexEditor().loadPresetFromFile(); }, "preset bass.xml", 2500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCutoff (5000.0f);
        c.open();
        ASSERT_NE (showingChooser(), nullptr);

        input.type (c.typed);
        input.key ("Return");
        EXPECT_TRUE (realdisplay::runUntil ([&] { return std::abs (cutoffNow() - c.cutoff) < 0.01f; }));
        realdisplay::runUntil ([&] { return quarvexEditor().getDialogQueue().getShowingWindow() == nullptr; });
        EXPECT_EQ (quarvexEditor().getDialogQueue().getShowingWindow(), nullptr);
    }
}
} // namespace
