#include "ui/widgets/FileChooserWindow.h"
#include "support/DialogTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"
#include "ui/lookandfeel/LookAndFeel.h"
#include "ui/widgets/AlertDialogs.h"

#include <gtest/gtest.h>

#include <optional>

using quarvex::ui::AlertDialogs;
using quarvex::ui::DialogQueue;

namespace
{
// A folder of the test's own with a state file, a preset and a sub-folder, and a chooser of
// the program's own on a screen of the test's own, opened through the dialogs' queue.
struct FileChooserDialogTest : ::testing::Test
{
    juce::File folder = testfiles::makeTemporaryFolder ("quarvex-chooser");
    quarvex::ui::LookAndFeel look;   // the owner's, outliving the windows
    AlertDialogs alerts;
    dialogtest::ScreenDialogs screen { alerts.getQueue() };
    std::optional<juce::File> answered;

    FileChooserDialogTest()
    {
        alerts.getQueue().setLookAndFeel (&look);
        folder.getChildFile ("old.qvxstate").replaceWithText ("state");
        folder.getChildFile ("bass.xml").replaceWithText ("<PARAMS/>");
        folder.getChildFile ("Documents").createDirectory();
    }

    ~FileChooserDialogTest() override
    {
        alerts.closeAll();
        uitest::runPendingMessages();
        folder.deleteRecursively();
    }

    // Opens a chooser and maps its window, as the window system does with a window manager (which
    // gives it the focus) or without one; the chooser that shows.
    dialogtest::ScreenFileChooserWindow* open (bool saving, const juce::String& name, const juce::String& patterns = "*",
                                               bool windowManager = true)
    {
        DialogQueue::FileChoice choice;
        choice.saving = saving;
        choice.folder = folder;
        choice.name = name;
        choice.patterns = patterns;
        choice.extension = ".qvxstate";
        alerts.chooseFile ({ saving ? "Save current state" : "Load a saved state", choice, saving ? "Save" : "Load" },
                           [this] (const juce::File& file) { answered = file; });

        auto* window = screen.showingFileChooser();

        if (window != nullptr)
        {
            window->getScreenPeer().map (windowManager);
            uitest::runPendingMessages();
        }

        return window;
    }

    // Keys typed into the chooser's window, as the window system delivers them.
    void type (const juce::String& text)
    {
        for (const auto c : text)
            screen.showingFileChooser()->getScreenPeer().type (juce::KeyPress ((int) c, {}, c));

        uitest::runPendingMessages();
    }

    void press (int keyCode)
    {
        screen.showingFileChooser()->getScreenPeer().type (juce::KeyPress (keyCode));
        uitest::runPendingMessages();
    }
};

// Once the window is on the screen its name field has the keyboard focus and its proposal
// selected: a name typed at once replaces the proposal, Return chooses it in the folder shown,
// with the extension when it was typed without one, and never a folder.
TEST_F (FileChooserDialogTest, ANameTypedAtOnceIsChosenInTheFolderShown)
{
    struct Case { const char* typed; const char* chosen; };
    const Case cases[] {
        { "mystate", "mystate.qvxstate" },
        { "deep bass.state", "deep bass.state" },
        { "take 1.5", "take 1.5.qvxstate" },   // a number after the dot is no extension
        { "trailing.", "trailing.qvxstate" },
        { "old", "old.qvxstate" },             // a file there: the one who asked decides
    };

    for (const auto& c : cases)
    {
        for (const bool windowManager : { true, false })
        {
            SCOPED_TRACE (juce::String (c.typed) + (windowManager ? ", window manager" : ", no window manager"));
            answered.reset();
            auto* window = open (true, "Quarvex state.qvxstate", "*", windowManager);
            ASSERT_NE (window, nullptr);

            auto* field = window->getField();
            ASSERT_NE (field, nullptr);
            EXPECT_TRUE (field->hasKeyboardFocus (false));
            EXPECT_EQ (field->getText(), "Quarvex state.qvxstate");
            EXPECT_EQ (field->getHighlightedText(), "Quarvex state.qvxstate");
            EXPECT_EQ (window->getBrowser().getRoot(), folder);

            type (c.typed);
            press (juce::KeyPress::returnKey);

            ASSERT_TRUE (answered.has_value());
            EXPECT_EQ (*answered, folder.getChildFile (c.chosen));
            EXPECT_EQ (screen.showingFileChooser(), nullptr);
        }
    }
}

// A name that leads to a folder goes into it: nothing is chosen (no file is made with a
// folder's name), and the field holds the proposal again, selected. A blank name, or one in a
// folder that does not exist, chooses nothing either.
TEST_F (FileChooserDialogTest, AFolderIsGoneIntoNeverChosen)
{
    auto* window = open (true, "Quarvex state.qvxstate");
    ASSERT_NE (window, nullptr);

    type ("Documents");
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (answered.has_value());
    ASSERT_EQ (screen.showingFileChooser(), window);
    EXPECT_EQ (window->getBrowser().getRoot(), folder.getChildFile ("Documents"));
    EXPECT_EQ (window->getField()->getHighlightedText(), "Quarvex state.qvxstate");

    type ("..");
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (answered.has_value());
    EXPECT_EQ (window->getBrowser().getRoot(), folder);

    for (const char* nothing : { "   ", "missing/mystate" })
    {
        SCOPED_TRACE (nothing);
        window->getField()->setText (nothing);
        window->choose();
        uitest::runPendingMessages();
        EXPECT_FALSE (answered.has_value());
        EXPECT_EQ (screen.showingFileChooser(), window);
    }

    // The choosing button does what Return does.
    window->getField()->setText ("typed");
    window->triggerButtonClick ("Save");
    uitest::runPendingMessages();
    ASSERT_TRUE (answered.has_value());
    EXPECT_EQ (*answered, folder.getChildFile ("typed.qvxstate"));
    EXPECT_FALSE (folder.getChildFile ("Documents.qvxstate").exists());
}

// Opening chooses only a file that exists, listed by the patterns; a folder is gone into.
// Escape, also from the name field, and "Cancel" answer no file.
TEST_F (FileChooserDialogTest, OpeningChoosesOnlyAFileThatExists)
{
    auto* window = open (false, {}, "*.xml");
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->getField()->hasKeyboardFocus (false));
    EXPECT_EQ (window->getField()->getText(), "");

    type ("nothing.xml");
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (answered.has_value());
    EXPECT_EQ (screen.showingFileChooser(), window);

    window->getField()->setText ("bass.xml");
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (answered.has_value());
    EXPECT_EQ (*answered, folder.getChildFile ("bass.xml"));

    for (const bool fromField : { true, false })
    {
        SCOPED_TRACE (fromField ? "Escape in the field" : "Cancel");
        answered.reset();
        window = open (false, "bass.xml");
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getField()->getText(), "bass.xml");

        if (fromField)
            press (juce::KeyPress::escapeKey);
        else
            window->triggerButtonClick ("Cancel");

        uitest::runPendingMessages();
        ASSERT_TRUE (answered.has_value());
        EXPECT_EQ (*answered, juce::File());
        EXPECT_EQ (screen.showingFileChooser(), nullptr);
    }
}

// The chooser is one of the program's dialogs: it waits its turn behind another, wears the
// look-and-feel of the queue's owner, and takes the keys typed at once when its turn comes.
TEST_F (FileChooserDialogTest, TheChooserWaitsItsTurnAndWearsTheProgramsLook)
{
    alerts.showError ("State not loaded", "Not a state.");
    ASSERT_NE (screen.showing(), nullptr);

    DialogQueue::FileChoice choice;
    choice.saving = true;
    choice.folder = folder;
    choice.name = "Quarvex state.qvxstate";
    choice.extension = ".qvxstate";
    alerts.chooseFile ({ "Save current state", choice, "Save" }, [this] (const juce::File& file) { answered = file; });
    EXPECT_EQ (screen.showingFileChooser(), nullptr);

    screen.showing()->getScreenPeer().map (true);
    uitest::runPendingMessages();
    screen.showing()->getScreenPeer().type (juce::KeyPress (juce::KeyPress::returnKey));
    uitest::runPendingMessages();

    auto* window = screen.showingFileChooser();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (&window->getLookAndFeel(), &look);
    EXPECT_EQ (&window->getBrowser().getLookAndFeel(), &look);
    window->getScreenPeer().map (true);
    uitest::runPendingMessages();

    type ("mystate");
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (answered.has_value());
    EXPECT_EQ (*answered, folder.getChildFile ("mystate.qvxstate"));
}
} // namespace
