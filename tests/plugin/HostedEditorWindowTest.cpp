// The built VST3 module's editor embedded in a host's window on a real X display, the way a
// Linux host shows it: loaded through JUCE's own VST3 hosting, clicked and typed into through
// the X server. Which window has the X input focus decides where a user's keys go: to the
// editor's field or to the host.

#include "core/ParameterDefinitions.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/HostState.h"
#include "support/RealDisplay.h"
#include "support/StateBytes.h"
#include "support/TemporaryFiles.h"
#include "ui/matrix/KnobRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using realdisplay::XInput;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

int parameterIndex (const juce::String& id)
{
    const auto& definitions = parameterDefinitions();

    for (size_t i = 0; i < definitions.size(); ++i)
        if (definitions[i].id == id)
            return (int) i;

    return -1;
}

// The host's part of its window: takes the keyboard focus and keeps the keys that reach it, with
// the plug-in's editor inside.
struct HostPanel final : juce::Component
{
    HostPanel() { setWantsKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        received.add (key);
        return true;
    }

    void resized() override
    {
        if (auto* editor = getChildComponent (0))
            editor->setTopLeftPosition (0, strip);
    }

    static constexpr int strip = 40; // the host's own controls above the editor

    juce::Array<juce::KeyPress> received;
};

struct HostedEditorWindowTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    HostPanel panel;
    std::unique_ptr<realdisplay::ScreenWindow> window;
    // Set by a test that sees the host's windows as Ardour shows them: a main window, and the
    // plug-in's window above it, a utility window of the main window's group.
    bool pluginWindowAboveMain = false;
    juce::Component mainPanel;
    std::unique_ptr<realdisplay::ScreenWindow> mainWindow;
    XInput input;

    void SetUp() override
    {
        ASSERT_TRUE (input.isOpen());

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, juce::File (QUARVEX_VST3_PATH).getFullPathName());
        ASSERT_EQ (types.size(), 1);

        juce::String error;
        plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        editor.reset (plugin->createEditor());
        ASSERT_NE (editor, nullptr);
        panel.addAndMakeVisible (*editor);
        panel.setSize (editor->getWidth(), editor->getHeight() + HostPanel::strip);

        std::function<void (unsigned long)> beforeShowing;

        if (pluginWindowAboveMain)
        {
            mainPanel.setSize (700, 500);
            mainWindow = std::make_unique<realdisplay::ScreenWindow> ("Host main", mainPanel);
            const auto leader = (unsigned long) (juce::pointer_sized_uint) mainWindow->getPeer()->getNativeHandle();
            beforeShowing = [this, leader] (unsigned long w) { input.makePluginWindowOf (w, leader); };
        }

        window = std::make_unique<realdisplay::ScreenWindow> ("Host", panel, beforeShowing);
        ASSERT_TRUE (window->isOnScreen());

        // The editor paints in a window of its own, mapped inside the host's; then the host's
        // panel takes the keyboard (once the window manager's focus has settled).
        realdisplay::runFor (800);
        panel.grabKeyboardFocus();
        realdisplay::runFor (100);
        ASSERT_TRUE (panel.hasKeyboardFocus (false));
        hostFocus = input.inputFocus();
    }

    void TearDown() override
    {
        editor.reset();
        window.reset();
        mainWindow.reset();
        plugin.reset();
        realdisplay::runFor (50);
    }

    // Where the centre of the CUTOFF knob lies in the editor, taken from an editor of the
    // project's own at the hosted editor's size.
    juce::Point<int> cutoffKnobCentre()
    {
        QuarvexAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> layout (processor.createEditor());
        layout->setSize (editor->getWidth(), editor->getHeight());

        for (auto& entry : quarvex::ui::matrix::modKnobRegistry())
            if (entry.processor == &processor && entry.parameterId == "filterCutoff" && entry.knob != nullptr)
                return layout->getLocalArea (entry.knob.getComponent(), entry.knob->getLocalBounds()).getCentre();

        ADD_FAILURE() << "no CUTOFF knob in the editor";
        return {};
    }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;

        for (auto* parameter : plugin->getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    float cutoffHz() const
    {
        const auto index = parameterIndex ("filterCutoff");
        return parameterDefinitions()[(size_t) index].range.convertFrom0to1 (plugin->getParameters()[index]->getValue());
    }

    unsigned long hostFocus = 0;
};

struct HostedEditorAboveMainWindowTest : HostedEditorWindowTest
{
    HostedEditorAboveMainWindowTest() { pluginWindowAboveMain = true; }
};
} // namespace

TEST_F (HostedEditorWindowTest, TheCutoffFieldTakesTheValueTypedIntoItAndReturnLoadsNoPreset)
{
    const auto knob = cutoffKnobCentre();
    auto before = parameterValues();

    input.doubleClick (*editor, knob);
    // The field has the keys once the editor's window has the X input focus.
    ASSERT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() != hostFocus; }, 3000))
        << "the editor's window never took the keyboard for its field";
    realdisplay::runFor (200);

    input.key ("a", XInput::ctrl);
    input.type ("300");
    input.key ("Return");

    ASSERT_TRUE (realdisplay::runUntil ([&] { return std::abs (cutoffHz() - 300.0f) < 0.5f; }, 3000))
        << "cutoff is " << cutoffHz() << " Hz";

    // Nothing else changed: no preset was loaded in place of the sound.
    const auto after = parameterValues();
    before[(size_t) parameterIndex ("filterCutoff")] = after[(size_t) parameterIndex ("filterCutoff")];
    EXPECT_EQ (after, before);

    // The field is closed and the host has its keys back.
    EXPECT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() == hostFocus; }, 3000));
    EXPECT_TRUE (panel.received.isEmpty());
}

// A window manager that focuses the host's window on every click (openbox does) takes the
// keyboard from an open field as the user clicks into it: the field stays open and takes the keys.
TEST_F (HostedEditorWindowTest, AClickIntoAnOpenFieldKeepsItOpenAndTakingTheKeys)
{
    const auto knob = cutoffKnobCentre();
    const auto field = knob.translated (0, 45); // the value row under the dial

    input.doubleClick (*editor, knob);
    ASSERT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() != hostFocus; }, 3000))
        << "the editor's window never took the keyboard for its field";
    realdisplay::runFor (600);
    const auto fieldFocus = input.inputFocus();

    input.click (*editor, field);
    realdisplay::runFor (600);
    EXPECT_EQ (input.inputFocus(), fieldFocus) << "the click into the field gave the keyboard away";

    input.key ("a", XInput::ctrl);
    input.type ("300");
    input.key ("Return");

    EXPECT_TRUE (realdisplay::runUntil ([&] { return std::abs (cutoffHz() - 300.0f) < 0.5f; }, 3000))
        << "cutoff is " << cutoffHz() << " Hz";
    EXPECT_TRUE (panel.received.isEmpty()) << "the host got keys typed into the field";
    EXPECT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() == hostFocus; }, 3000));
}

TEST_F (HostedEditorWindowTest, AfterAClickOnAKnobTheHostGetsTheKeysTheEditorDoesNotTake)
{
    struct Case
    {
        const char* key;
        unsigned int modifiers;
        juce::KeyPress expected;
        // The X input focus on the host's own window, which holds the editor's: the keys go to
        // the window under the pointer (the editor's) unless that one leaves them to the host.
        bool focusOnHostWindow = false;
    };

    const Case cases[] = {
        { "space", XInput::none, juce::KeyPress (juce::KeyPress::spaceKey) },
        { "s", XInput::ctrl, juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0) },
        { "F5", XInput::none, juce::KeyPress (juce::KeyPress::F5Key) },
        { "space", XInput::none, juce::KeyPress (juce::KeyPress::spaceKey), true },
    };

    const auto knob = cutoffKnobCentre();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + (c.focusOnHostWindow ? ", focus on the host's window" : ""));
        panel.received.clearQuick();

        // Apart from the last case's click by more than a double-click's time.
        realdisplay::runFor (600);
        input.click (*editor, knob);
        realdisplay::runFor (300);
        EXPECT_EQ (input.inputFocus(), hostFocus);

        // (The host moves the focus on to a window of its own as soon as it sees it arrive.)
        if (c.focusOnHostWindow)
            input.setInputFocus ((unsigned long) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle());

        input.key (c.key, c.modifiers);
        ASSERT_TRUE (realdisplay::runUntil ([&] { return ! panel.received.isEmpty(); }, 2000))
            << "the host never got the key";
        EXPECT_TRUE (panel.received.getFirst().getKeyCode() == c.expected.getKeyCode()
                     && panel.received.getFirst().getModifiers().isCtrlDown() == c.expected.getModifiers().isCtrlDown())
            << panel.received.getFirst().getTextDescription();
    }
}

TEST_F (HostedEditorWindowTest, AFieldEndsWithItsValueWhenTheHostTakesTheKeyboardBack)
{
    const auto knob = cutoffKnobCentre();

    input.doubleClick (*editor, knob);
    ASSERT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() != hostFocus; }, 3000));
    realdisplay::runFor (200);

    input.key ("a", XInput::ctrl);
    input.type ("300");
    // The host takes the X input focus back, as one does when the user clicks into it.
    realdisplay::runFor (200);
    input.setInputFocus (hostFocus);

    ASSERT_TRUE (realdisplay::runUntil ([&] { return std::abs (cutoffHz() - 300.0f) < 0.5f; }, 3000))
        << "cutoff is " << cutoffHz() << " Hz";

    // The field is closed: the host keeps the keys, and the editor does not take them back.
    input.key ("F5");
    ASSERT_TRUE (realdisplay::runUntil ([&] { return ! panel.received.isEmpty(); }, 2000));
    EXPECT_EQ (panel.received.getFirst().getKeyCode(), juce::KeyPress::F5Key);
    EXPECT_EQ (input.inputFocus(), hostFocus);
}

// A dialog of the editor's ("Sound not restored", for a state it refused) takes the keyboard;
// closed, by its key or its button, it gives it back to the host's plug-in window it came from,
// where the window manager would pick a window itself (openbox picked the host's main window).
// A dialog that shows as another closes (a question after "Save preset as...", here a second
// refusal) takes the keyboard from it, and gives it back to the plug-in window in turn.
TEST_F (HostedEditorAboveMainWindowTest, ADialogThatClosesGivesTheKeyboardBackToThePluginWindow)
{
    enum class Closing { byReturn, byButton, withAnotherDialogAfterIt };

    testhoststate::HostState state;
    ASSERT_TRUE (testhoststate::unwrapHostState (*plugin, state));
    const auto refused = testhoststate::rewrapHostState (state, teststate::hostStateBytes (R"(<?xml version="1.0"?><FOO/>)"));

    for (const auto closing : { Closing::byReturn, Closing::byButton, Closing::withAnotherDialogAfterIt })
    {
        SCOPED_TRACE (closing == Closing::byReturn   ? "closed by Return"
                      : closing == Closing::byButton ? "closed by its button"
                                                     : "another dialog after it");
        plugin->setStateInformation (refused.getData(), (int) refused.getSize());

        ASSERT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() != hostFocus; }, 3000))
            << "no dialog took the keyboard";
        realdisplay::runFor (300);
        const auto dialog = input.inputFocus();

        if (closing == Closing::byButton)
        {
            // The dialog's one button lies in its lower middle. (A click that comes while the
            // dialog is still settling may be lost: it is clicked again while it stays.)
            for (int attempt = 0; attempt < 3 && input.inputFocus() == dialog; ++attempt)
            {
                input.clickAtFocusedWindow (0.5f, 0.85f);
                realdisplay::runUntil ([&] { return input.inputFocus() != dialog; }, 1000);
            }
        }
        else if (closing == Closing::withAnotherDialogAfterIt)
        {
            plugin->setStateInformation (refused.getData(), (int) refused.getSize());
            realdisplay::runFor (500);
            input.key ("Return");
            ASSERT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() != dialog; }, 3000));
            realdisplay::runFor (300);
            EXPECT_NE (input.inputFocus(), hostFocus) << "the dialog after it did not get the keyboard";
            input.key ("Return");
        }
        else
        {
            input.key ("Return");
        }

        EXPECT_TRUE (realdisplay::runUntil ([&] { return input.inputFocus() == hostFocus; }, 3000))
            << "the keyboard went to window " << input.inputFocus() << ", not to the plug-in window " << hostFocus;
        realdisplay::runFor (300);
        EXPECT_EQ (input.inputFocus(), hostFocus);
        EXPECT_TRUE (panel.received.isEmpty()) << "a key meant for a dialog reached the host";

        panel.received.clearQuick();
        input.key ("F5");
        EXPECT_TRUE (realdisplay::runUntil ([&] { return ! panel.received.isEmpty(); }, 2000))
            << "the host's plug-in window never got the key";
        panel.received.clearQuick();
        input.setInputFocus (hostFocus);
        realdisplay::runFor (300);
    }
}
