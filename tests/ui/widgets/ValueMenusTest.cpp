/*
 * Tests the parameter context-menu helpers: currentValueText, the float and choice submenus built
 * by the hidden functions, and the ValuePrompt text-entry dialog the float submenu opens. The
 * fixture owns a real processor and a Window that is a DialogHost with AlertDialogs and a card
 * child. Its ValuePrompt is bound to that card and reaches the dialogs through the card's host
 * window. Menus are checked by flattening them into records, or by walking item texts with
 * findItem and running an item's action. GestureRecorder captures the begin, value and end calls a
 * host would see, and the later tests cover the prompt's lifetime when it is reopened or its owner
 * is destroyed.
 */
#include "ui/widgets/ValueMenus.h"
#include "ui/widgets/DialogHost.h"
#include "ui/widgets/ValueFormatter.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/DialogTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "TestTreeProcessor.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;

namespace
{
// Menu headers join the parameter name and the current value with this separator, as in "Noise
// routing" + dot + "35%".
const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
const juce::String typeValue = juce::String::fromUTF8 ("Type value\xe2\x80\xa6");

// 0.35 becomes formatWhole (35) + "%", giving "35%".
juce::String percent (double v) { return formatWhole (v * 100.0) + "%"; }
// juce::String writes an ASCII hyphen, so -3 gives "-3.00 Hz", unlike the library's own text
// without a formatter.
juce::String hertz (double v) { return juce::String (v, 2) + " Hz"; }

// The item reached through the texts of its parents and its own text, or null.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, std::initializer_list<juce::String> path)
{
    const juce::PopupMenu* current = &menu;
    const juce::PopupMenu::Item* found = nullptr;

    for (const auto& text : path)
    {
        if (current == nullptr)
            return nullptr;

        found = nullptr;

        // Passing false to the iterator visits only this level, so each path text must match a
        // direct item; the first match wins.
        for (juce::PopupMenu::MenuItemIterator it (*current, false); it.next();)
            if (it.getItem().text == text)
            {
                found = &it.getItem();
                break;
            }

        if (found == nullptr)
            return nullptr;

        // A leaf has no submenu, so any further text in the path makes the next step return null.
        current = found->subMenu.get();
    }

    return found;
}

void choose (const juce::PopupMenu& menu, std::initializer_list<juce::String> path)
{
    // The ASSERTs here return only from choose, not from the calling test, which goes on after a
    // missing or inert item.
    const auto* item = findItem (menu, path);
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (item->action != nullptr);
    item->action();
}

// A window that owns dialogs, as the editor does, with a card inside it; its dialogs are
// stand-ins that the test answers.
struct Window final : juce::Component, DialogHost
{
    // The card is a child so that its parent chain reaches this DialogHost.
    Window() { addAndMakeVisible (card); }
    AlertDialogs& getAlertDialogs() override { return dialogs; }

    AlertDialogs dialogs;
    juce::Component card;
    // Declared after dialogs because it is built from dialogs.getQueue(). It records each
    // presented dialog and lets the test type into and click it.
    dialogtest::PresentedDialogs presented { dialogs.getQueue() };
};

struct ValueMenusTest : ::testing::Test
{
    // Drains queued messages in the destructor body, before members are destroyed, so asynchronous
    // dialog callbacks still find the processor, window and prompt alive.
    ~ValueMenusTest() override { uitest::runPendingMessages(); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // setValueNotifyingHost takes a normalised 0..1 value, so plain values are converted; plain()
    // converts back.
    void setPlain (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float plain (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

    QuarvexAudioProcessor processor;
    Window window;
    // Declared after window because it refers to window.card, so it is also destroyed first.
    ValuePrompt prompt { window.card };
};

TEST_F (ValueMenusTest, CurrentValueText)
{
    setPlain ("osc2DetuneHz", -3.0f);
    // A null parameter gives empty text.
    EXPECT_EQ (currentValueText (nullptr, hertz), "");
    EXPECT_EQ (currentValueText (&parameter ("osc2DetuneHz"), hertz), "-3.00 Hz");
    // With no formatter, the parameter's own text is used, written with the minus sign MINUS
    // stands for in the formatter tests.
    EXPECT_EQ (currentValueText (&parameter ("osc2DetuneHz"), {}), juce::String::fromUTF8 ("\xe2\x88\x92" "3.00"));
    setPlain ("noiseRouting", 0.35f);
    EXPECT_EQ (currentValueText (&parameter ("noiseRouting"), percent), "35%");
    EXPECT_EQ (currentValueText (&parameter ("noiseRouting"), {}), "0.35");
}

TEST_F (ValueMenusTest, FloatSubmenuItems)
{
    setPlain ("noiseRouting", 0.35f);
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.parameters, "noiseRouting", "Noise routing", percent, prompt);
    // An unknown id adds nothing, so only three records follow: the header and its two entries.
    hidden::addFloatSubmenu (menu, processor.parameters, "noSuchParameter", "Nothing", percent, prompt);

    const auto records = uitest::flattenMenu (menu);
    ASSERT_EQ (records.size(), 3u);
    EXPECT_EQ (records[0].text, "Noise routing" + dot + "35%");
    EXPECT_EQ (records[0].depth, 0);
    EXPECT_TRUE (records[0].hasSubMenu);
    EXPECT_TRUE (records[0].enabled);
    EXPECT_EQ (records[1].text, typeValue);
    EXPECT_EQ (records[2].text, "Reset to default");

    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ (records[i].depth, 1);
        EXPECT_TRUE (records[i].enabled);
        EXPECT_FALSE (records[i].ticked);
    }

    EXPECT_EQ (records[1].text.length(), 11); // one ellipsis character, not three dots
}

TEST_F (ValueMenusTest, ResetToDefaultIsOneGesture)
{
    setPlain ("osc2DetuneHz", 7.5f);
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.parameters, "osc2DetuneHz", "Hz detune", hertz, prompt);
    uitest::GestureRecorder recorder (processor);

    // The header text carries the value at build time, 7.50 Hz.
    choose (menu, { "Hz detune" + dot + "7.50 Hz", "Reset to default" });
    EXPECT_FLOAT_EQ (plain ("osc2DetuneHz"), 0.0f);
    // The recorder logs normalised values: 0.500 is the default of 0 Hz, written as one begin,
    // value, end gesture.
    EXPECT_EQ (recorder.summary(), "osc2DetuneHz:begin osc2DetuneHz:0.500 osc2DetuneHz:end");
    // Reset writes the value directly and opens no prompt.
    EXPECT_FALSE (prompt.isOpen());
}

TEST_F (ValueMenusTest, TypeValueOpensTheOwnersPrompt)
{
    setPlain ("osc2DetuneHz", -3.0f);
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.parameters, "osc2DetuneHz", "Hz detune", hertz, prompt);

    choose (menu, { "Hz detune" + dot + "-3.00 Hz", typeValue });
    ASSERT_TRUE (prompt.isOpen());
    // The dialog's title is the submenu label, and its field is pre-filled with the formatter's
    // text for the current value.
    EXPECT_EQ (window.presented.showingTitle(), "Hz detune");
    ASSERT_EQ (window.presented.presented.size(), 1u);
    const auto& dialog = window.presented.presented[0].dialog;
    EXPECT_EQ (dialog.message, "Enter value");
    EXPECT_EQ (dialog.fieldText, "-3.00 Hz");
    EXPECT_EQ (dialog.fieldLabel, "");

    // OK on the pre-filled text leaves the value where it was and tells the host nothing,
    // also where the text is rounded (-3.004 shows as -3.00 Hz).
    for (const float before : { -3.0f, -3.004f })
    {
        setPlain ("osc2DetuneHz", before);
        // Compared exactly, so rounding -3.004 down to "-3.00 Hz" must not lead to a write.
        const auto held = parameter ("osc2DetuneHz").getValue();
        hidden::promptForFloatValue (prompt, &parameter ("osc2DetuneHz"), "Hz detune", hertz);
        EXPECT_EQ (window.presented.presented.back().dialog.fieldText, "-3.00 Hz");
        // Started after the prompt opens, so only what the OK click does is recorded.
        uitest::GestureRecorder recorder (processor);
        window.presented.click ("OK");
        EXPECT_FALSE (prompt.isOpen());
        EXPECT_EQ (window.presented.showingTitle(), "(none)");
        EXPECT_EQ (parameter ("osc2DetuneHz").getValue(), held);
        EXPECT_EQ (recorder.summary(), "");
    }
}

TEST_F (ValueMenusTest, PromptAppliesTypedText)
{
    struct Case { const char* id; float before; const char* text; const char* button; float after; bool gesture; };
    // No formatter is passed, so text is parsed against the parameter's range. "250" clamps to 1
    // and "-4" to 0, "25%" gives 0.25, and surrounding spaces are ignored. Refused texts and
    // Cancel change nothing and record no gesture. On Hz detune, "inf" clamps to 20, and "25%"
    // reads as 25 and also clamps to 20.
    const Case cases[] {
        { "noiseRouting", 0.5f, "250", "OK", 1.0f, true },
        { "noiseRouting", 0.5f, "25%", "OK", 0.25f, true },
        { "noiseRouting", 0.5f, " 0.125 ", "OK", 0.125f, true },
        { "noiseRouting", 0.5f, "-4", "OK", 0.0f, true },
        { "noiseRouting", 0.5f, "35%", "Cancel", 0.5f, false },
        { "noiseRouting", 0.5f, "abc", "OK", 0.5f, false },     // refused
        { "noiseRouting", 0.5f, "", "OK", 0.5f, false },
        { "noiseRouting", 0.5f, "nan", "OK", 0.5f, false },
        { "osc2DetuneHz", 1.0f, "-3.00 Hz", "OK", -3.0f, true },
        { "osc2DetuneHz", 1.0f, "\xe2\x88\x92" "12.5", "OK", -12.5f, true },
        { "osc2DetuneHz", 1.0f, "inf", "OK", 20.0f, true },
        { "osc2DetuneHz", 1.0f, "25%", "OK", 20.0f, true },      // no per-cent scaling outside -1..1
        { "subDcwDepth", 0.0f, "100%", "OK", 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + juce::String::fromUTF8 (c.text) + "\" " + c.button);
        setPlain (c.id, c.before);
        hidden::promptForFloatValue (prompt, &parameter (c.id), "Title", {});
        ASSERT_TRUE (prompt.isOpen());
        window.presented.type (juce::String::fromUTF8 (c.text));

        uitest::GestureRecorder recorder (processor);
        window.presented.click (c.button);

        EXPECT_FALSE (prompt.isOpen());
        EXPECT_NEAR (plain (c.id), c.after, 1e-5f);
        const auto summary = recorder.summary (c.id);
        // An applied value is exactly three events: begin, the value, end.
        EXPECT_EQ (summary.startsWith ("begin ") && summary.endsWith (" end"), c.gesture) << summary;
        EXPECT_EQ (recorder.events().size(), c.gesture ? 3u : 0u) << recorder.summary();
    }
}

TEST_F (ValueMenusTest, ApplyValueTextReportsRefusal)
{
    auto& routing = parameter ("noiseRouting");
    // The static form returns whether the text was accepted, and a refused text leaves the earlier
    // value in place.
    EXPECT_TRUE (ValuePrompt::applyValueText (routing, "25%"));
    EXPECT_NEAR (routing.getValue(), 0.25f, 1e-6f);
    EXPECT_FALSE (ValuePrompt::applyValueText (routing, "NaN"));
    EXPECT_FALSE (ValuePrompt::applyValueText (routing, "x1"));
    EXPECT_NEAR (routing.getValue(), 0.25f, 1e-6f);
}

TEST_F (ValueMenusTest, NullParameterOrNoWindowOpensNothing)
{
    // A null parameter opens nothing.
    hidden::promptForFloatValue (prompt, nullptr, "Title", percent);
    EXPECT_FALSE (prompt.isOpen());

    // A card that sits in no window with dialogs.
    juce::Component loose;
    ValuePrompt alone (loose);
    // The loose card has no DialogHost ancestor, so no dialog is shown and the window's queue
    // stays empty.
    hidden::promptForFloatValue (alone, &parameter ("noiseRouting"), "Title", percent);
    EXPECT_FALSE (alone.isOpen());
    EXPECT_TRUE (window.presented.presented.empty());
}

TEST_F (ValueMenusTest, OpeningAgainReplacesTheOpenPrompt)
{
    hidden::promptForFloatValue (prompt, &parameter ("noiseRouting"), "First", percent);
    const auto first = window.presented.presented.at (0);
    // The second opening closes the first window, whose component becomes null, and presents a new
    // one.
    hidden::promptForFloatValue (prompt, &parameter ("subDcwDepth"), "Second", percent);
    EXPECT_EQ (first.window.getComponent(), nullptr);
    ASSERT_EQ (window.presented.presented.size(), 2u);
    EXPECT_EQ (window.presented.showingTitle(), "Second");
    ASSERT_TRUE (prompt.isOpen());

    setPlain ("noiseRouting", 0.5f);
    first.closed (1, "10%");   // the first window's late answer finds nothing to do
    window.presented.type ("40%");
    window.presented.click ("OK");
    EXPECT_NEAR (plain ("subDcwDepth"), 0.4f, 1e-6f);
    // The first prompt's late "10%" was ignored, so noiseRouting keeps 0.5.
    EXPECT_NEAR (plain ("noiseRouting"), 0.5f, 1e-6f);
}

// A prompt whose card goes, while it shows or while it waits behind another dialog, is closed
// or dropped and applies nothing; the menu that outlives it opens nothing.
TEST_F (ValueMenusTest, DestroyingTheOwnerWhilePromptIsOpenLeavesNothingBehind)
{
    for (const bool waiting : { false, true })
    {
        SCOPED_TRACE (waiting ? "waiting" : "showing");
        setPlain ("noiseRouting", 0.5f);
        window.presented.presented.clear();
        juce::PopupMenu menu;
        uitest::GestureRecorder recorder (processor);

        // Showing an error first makes the prompt wait in the queue behind it.
        if (waiting)
            window.dialogs.showError ("Preset not loaded", "Not a preset.");

        {
            // The scope's closing brace destroys this prompt while its dialog is showing or
            // queued.
            ValuePrompt owned (window.card);
            hidden::addFloatSubmenu (menu, processor.parameters, "noiseRouting", "Noise routing", percent, owned);
            choose (menu, { "Noise routing" + dot + "50%", typeValue });
            ASSERT_TRUE (owned.isOpen());
            ASSERT_EQ (window.presented.showingTitle(), waiting ? "Preset not loaded" : "Noise routing");
        }

        if (waiting)
        {
            // The destroyed prompt's queued entry is gone, and OK only closes the error.
            EXPECT_EQ (window.dialogs.getQueue().getNumWaiting(), 0);
            window.presented.click ("OK");
        }
        else
        {
            const auto first = window.presented.presented.at (0);
            EXPECT_EQ (first.window.getComponent(), nullptr);
            first.closed (1, "10%");   // a late answer of the closed window calls back into nothing
            uitest::runPendingMessages();
        }

        EXPECT_EQ (window.presented.showingTitle(), "(none)");

        // The menu outlived its prompt owner: choosing "Type value…" now does nothing.
        choose (menu, { "Noise routing" + dot + "50%", typeValue });
        uitest::runPendingMessages();
        // Still only the one earlier dialog, so the stale action presented nothing new.
        EXPECT_EQ (window.presented.presented.size(), 1u);
        EXPECT_NEAR (plain ("noiseRouting"), 0.5f, 1e-6f);
        EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
    }
}

TEST_F (ValueMenusTest, ChoiceSubmenuTicksTheCurrentChoice)
{
    // Selects index 2 through its plain value.
    parameter ("subWave").setValueNotifyingHost (parameter ("subWave").convertTo0to1 (2.0f));
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("subWave"));
    ASSERT_NE (wave, nullptr);

    juce::PopupMenu menu;
    hidden::addChoiceSubmenu (menu, processor.parameters, "subWave", "Sub wave");
    hidden::addChoiceSubmenu (menu, processor.parameters, "subDcwDepth", "Not a choice");
    // A non-choice and an unknown id add nothing, so the records are the header plus one per
    // choice.
    hidden::addChoiceSubmenu (menu, processor.parameters, "noSuchParameter", "Nothing");

    const auto records = uitest::flattenMenu (menu);
    ASSERT_EQ (records.size(), (size_t) wave->choices.size() + 1);
    EXPECT_EQ (records[0].text, "Sub wave" + dot + wave->choices[2]);
    EXPECT_TRUE (records[0].hasSubMenu);

    for (int i = 0; i < wave->choices.size(); ++i)
    {
        const auto& r = records[(size_t) i + 1];
        EXPECT_EQ (r.depth, 1);
        EXPECT_EQ (r.text, wave->choices[i]);
        EXPECT_TRUE (r.enabled);
        // Only the current index is ticked.
        EXPECT_EQ (r.ticked, i == 2) << i;
    }
}

TEST_F (ValueMenusTest, ChoosingAChoiceIsOneGesture)
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("subRouting"));
    ASSERT_NE (mode, nullptr);
    ASSERT_EQ (mode->choices.size(), 2);

    juce::PopupMenu menu;
    hidden::addChoiceSubmenu (menu, processor.parameters, "subRouting", "Sub routing");
    uitest::GestureRecorder recorder (processor);

    // The menu is built once, so its header keeps "pre drive" after the choice changes, and the
    // same path reaches both items.
    choose (menu, { "Sub routing" + dot + "pre drive", "post filter" });
    EXPECT_EQ (mode->getIndex(), 1);
    choose (menu, { "Sub routing" + dot + "pre drive", "pre drive" });
    EXPECT_EQ (mode->getIndex(), 0);
    // The ticked choice sets the same value again, inside a gesture.
    choose (menu, { "Sub routing" + dot + "pre drive", "pre drive" });
    EXPECT_EQ (mode->getIndex(), 0);
    // Normalised values: index 1 of two choices logs 1.000 and index 0 logs 0.000.
    EXPECT_EQ (recorder.summary ("subRouting"), "begin 1.000 end begin 0.000 end begin 0.000 end");
}

TEST (ValueMenus, SingleChoiceShowsOneTickedItemThatDoesNothing)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // One choice at index 0, so the only item is also the current one.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "only", 1 }, "only", juce::StringArray { "lonely" }, 0));
    TestTreeProcessor single (std::move (layout));
    juce::PopupMenu menu;
    hidden::addChoiceSubmenu (menu, single.tree, "only", "Only");

    const auto records = uitest::flattenMenu (menu);
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].text, "Only" + dot + "lonely");
    EXPECT_EQ (records[1].text, "lonely");
    EXPECT_TRUE (records[1].ticked);

    uitest::GestureRecorder recorder (single);
    choose (menu, { "Only" + dot + "lonely", "lonely" });
    // Unlike the two-choice case, picking the ticked item records no gesture at all.
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}
} // namespace
