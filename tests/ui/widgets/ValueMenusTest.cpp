#include "ui/widgets/ValueMenus.h"
#include "ui/widgets/ValueFormatter.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "TestTreeProcessor.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;

namespace
{
const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
const juce::String typeValue = juce::String::fromUTF8 ("Type value\xe2\x80\xa6");

juce::String percent (double v) { return formatWhole (v * 100.0) + "%"; }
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

        for (juce::PopupMenu::MenuItemIterator it (*current, false); it.next();)
            if (it.getItem().text == text)
            {
                found = &it.getItem();
                break;
            }

        if (found == nullptr)
            return nullptr;

        current = found->subMenu.get();
    }

    return found;
}

void choose (const juce::PopupMenu& menu, std::initializer_list<juce::String> path)
{
    const auto* item = findItem (menu, path);
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (item->action != nullptr);
    item->action();
}

// A prompt whose window is a plain component: nothing reaches the screen, but the modal state,
// its callback and the ownership are the real ones.
struct HeadlessPrompt final : ValuePrompt
{
    ~HeadlessPrompt() override = default;

    struct Window final : juce::Component
    {
        explicit Window (const juce::String& title) : juce::Component (title) { addAndMakeVisible (value); }
        juce::TextEditor value { "value" };
    };

    std::unique_ptr<juce::Component> createWindow (const juce::String& title, const juce::String& text) override
    {
        auto window = std::make_unique<Window> (title);
        window->value.setText (text, false);
        ++windowsMade;
        lastTitle = title;
        return window;
    }

    // Ends the modal state as the window's buttons do, then runs the callback.
    void press (int result)
    {
        ASSERT_NE (getWindow(), nullptr);
        getWindow()->exitModalState (result);
        uitest::runPendingMessages();
    }

    int windowsMade = 0;
    juce::String lastTitle;
};

struct ValueMenusTest : ::testing::Test
{
    ~ValueMenusTest() override { uitest::runPendingMessages(); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void setPlain (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float plain (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

    QuarvexAudioProcessor processor;
};

TEST_F (ValueMenusTest, CurrentValueText)
{
    setPlain ("osc2DetuneHz", -3.0f);
    EXPECT_EQ (currentValueText (nullptr, hertz), "");
    EXPECT_EQ (currentValueText (&parameter ("osc2DetuneHz"), hertz), "-3.00 Hz");
    EXPECT_EQ (currentValueText (&parameter ("osc2DetuneHz"), {}), juce::String::fromUTF8 ("\xe2\x88\x92" "3.00"));
    setPlain ("noiseRouting", 0.35f);
    EXPECT_EQ (currentValueText (&parameter ("noiseRouting"), percent), "35%");
    EXPECT_EQ (currentValueText (&parameter ("noiseRouting"), {}), "0.35");
}

TEST_F (ValueMenusTest, FloatSubmenuItems)
{
    setPlain ("noiseRouting", 0.35f);
    HeadlessPrompt prompt;
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.parameters, "noiseRouting", "Noise routing", percent, prompt);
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
    HeadlessPrompt prompt;
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.parameters, "osc2DetuneHz", "Hz detune", hertz, prompt);
    uitest::GestureRecorder recorder (processor);

    choose (menu, { "Hz detune" + dot + "7.50 Hz", "Reset to default" });
    EXPECT_FLOAT_EQ (plain ("osc2DetuneHz"), 0.0f);
    EXPECT_EQ (recorder.summary(), "osc2DetuneHz:begin osc2DetuneHz:0.500 osc2DetuneHz:end");
    EXPECT_FALSE (prompt.isOpen());
}

TEST_F (ValueMenusTest, TypeValueOpensTheOwnersPrompt)
{
    setPlain ("osc2DetuneHz", -3.0f);
    HeadlessPrompt prompt;
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.parameters, "osc2DetuneHz", "Hz detune", hertz, prompt);

    choose (menu, { "Hz detune" + dot + "-3.00 Hz", typeValue });
    ASSERT_TRUE (prompt.isOpen());
    EXPECT_EQ (prompt.lastTitle, "Hz detune");
    ASSERT_NE (prompt.getValueEditor(), nullptr);
    EXPECT_EQ (prompt.getValueEditor()->getText(), "-3.00 Hz");
    EXPECT_TRUE (prompt.getWindow()->isCurrentlyModal (false));

    // OK on the pre-filled text leaves the value where it was, inside one gesture.
    uitest::GestureRecorder recorder (processor);
    prompt.press (1);
    EXPECT_FALSE (prompt.isOpen());
    EXPECT_NEAR (plain ("osc2DetuneHz"), -3.0f, 1e-5f);
    EXPECT_EQ (recorder.summary(), "osc2DetuneHz:begin osc2DetuneHz:0.425 osc2DetuneHz:end");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (ValueMenusTest, PromptAppliesTypedText)
{
    struct Case { const char* id; float before; const char* text; int result; float after; bool gesture; };
    const Case cases[] {
        { "noiseRouting", 0.5f, "250", 1, 1.0f, true },
        { "noiseRouting", 0.5f, "25%", 1, 0.25f, true },
        { "noiseRouting", 0.5f, " 0.125 ", 1, 0.125f, true },
        { "noiseRouting", 0.5f, "-4", 1, 0.0f, true },
        { "noiseRouting", 0.5f, "35%", 0, 0.5f, false },     // Cancel
        { "noiseRouting", 0.5f, "abc", 1, 0.5f, false },     // refused
        { "noiseRouting", 0.5f, "", 1, 0.5f, false },
        { "noiseRouting", 0.5f, "nan", 1, 0.5f, false },
        { "osc2DetuneHz", 1.0f, "-3.00 Hz", 1, -3.0f, true },
        { "osc2DetuneHz", 1.0f, "\xe2\x88\x92" "12.5", 1, -12.5f, true },
        { "osc2DetuneHz", 1.0f, "inf", 1, 20.0f, true },
        { "osc2DetuneHz", 1.0f, "25%", 1, 20.0f, true },      // no per-cent scaling outside -1..1
        { "subDcwDepth", 0.0f, "100%", 1, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + juce::String::fromUTF8 (c.text) + "\" result " + juce::String (c.result));
        setPlain (c.id, c.before);
        HeadlessPrompt prompt;
        hidden::promptForFloatValue (prompt, &parameter (c.id), "Title", {});
        ASSERT_NE (prompt.getValueEditor(), nullptr);
        prompt.getValueEditor()->setText (juce::String::fromUTF8 (c.text), false);

        uitest::GestureRecorder recorder (processor);
        prompt.press (c.result);

        EXPECT_FALSE (prompt.isOpen());
        EXPECT_NEAR (plain (c.id), c.after, 1e-5f);
        const auto summary = recorder.summary (c.id);
        EXPECT_EQ (summary.startsWith ("begin ") && summary.endsWith (" end"), c.gesture) << summary;
        EXPECT_EQ (recorder.events().size(), c.gesture ? 3u : 0u) << recorder.summary();
    }
}

TEST_F (ValueMenusTest, ApplyValueTextReportsRefusal)
{
    auto& routing = parameter ("noiseRouting");
    EXPECT_TRUE (ValuePrompt::applyValueText (routing, "25%"));
    EXPECT_NEAR (routing.getValue(), 0.25f, 1e-6f);
    EXPECT_FALSE (ValuePrompt::applyValueText (routing, "NaN"));
    EXPECT_FALSE (ValuePrompt::applyValueText (routing, "x1"));
    EXPECT_NEAR (routing.getValue(), 0.25f, 1e-6f);
}

TEST_F (ValueMenusTest, NullParameterOpensNothing)
{
    HeadlessPrompt prompt;
    hidden::promptForFloatValue (prompt, nullptr, "Title", percent);
    EXPECT_FALSE (prompt.isOpen());
    EXPECT_EQ (prompt.windowsMade, 0);
}

TEST_F (ValueMenusTest, OpeningAgainReplacesTheOpenPrompt)
{
    HeadlessPrompt prompt;
    hidden::promptForFloatValue (prompt, &parameter ("noiseRouting"), "First", percent);
    juce::Component::SafePointer<juce::Component> first (prompt.getWindow());
    hidden::promptForFloatValue (prompt, &parameter ("subDcwDepth"), "Second", percent);
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (prompt.windowsMade, 2);
    uitest::runPendingMessages(); // the first window's cancelled callback finds nothing to do
    ASSERT_TRUE (prompt.isOpen());

    setPlain ("noiseRouting", 0.5f);
    prompt.getValueEditor()->setText ("40%", false);
    prompt.press (1);
    EXPECT_NEAR (plain ("subDcwDepth"), 0.4f, 1e-6f);
    EXPECT_NEAR (plain ("noiseRouting"), 0.5f, 1e-6f);
}

TEST_F (ValueMenusTest, DestroyingTheOwnerWhilePromptIsOpenLeavesNothingBehind)
{
    setPlain ("noiseRouting", 0.5f);
    juce::Component::SafePointer<juce::Component> window;
    juce::Component::SafePointer<juce::TextEditor> editor;
    juce::PopupMenu menu;
    uitest::GestureRecorder recorder (processor);

    {
        HeadlessPrompt prompt;
        hidden::addFloatSubmenu (menu, processor.parameters, "noiseRouting", "Noise routing", percent, prompt);
        choose (menu, { "Noise routing" + dot + "50%", typeValue });
        window = prompt.getWindow();
        editor = prompt.getValueEditor();
        ASSERT_NE (window.getComponent(), nullptr);
        editor->setText ("10%", false);
        ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    }

    EXPECT_EQ (window.getComponent(), nullptr);
    EXPECT_EQ (editor.getComponent(), nullptr);
    uitest::runPendingMessages(); // the cancelled modal state calls back into nothing
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The menu outlived its prompt owner: choosing "Type value…" now does nothing.
    choose (menu, { "Noise routing" + dot + "50%", typeValue });
    uitest::runPendingMessages();
    EXPECT_NEAR (plain ("noiseRouting"), 0.5f, 1e-6f);
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}

TEST_F (ValueMenusTest, ChoiceSubmenuTicksTheCurrentChoice)
{
    parameter ("subWave").setValueNotifyingHost (parameter ("subWave").convertTo0to1 (2.0f));
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("subWave"));
    ASSERT_NE (wave, nullptr);

    juce::PopupMenu menu;
    hidden::addChoiceSubmenu (menu, processor.parameters, "subWave", "Sub wave");
    hidden::addChoiceSubmenu (menu, processor.parameters, "subDcwDepth", "Not a choice");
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

    choose (menu, { "Sub routing" + dot + "pre drive", "post filter" });
    EXPECT_EQ (mode->getIndex(), 1);
    choose (menu, { "Sub routing" + dot + "pre drive", "pre drive" });
    EXPECT_EQ (mode->getIndex(), 0);
    // The ticked choice sets the same value again, inside a gesture.
    choose (menu, { "Sub routing" + dot + "pre drive", "pre drive" });
    EXPECT_EQ (mode->getIndex(), 0);
    EXPECT_EQ (recorder.summary ("subRouting"), "begin 1.000 end begin 0.000 end begin 0.000 end");
}

TEST (ValueMenus, SingleChoiceShowsOneTickedItemThatDoesNothing)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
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
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}
} // namespace
