/*
 * Tests the voice filter panel built on the processor's parameters. The enable chip switches
 * filterEnabled, and the display tick dims every control except the chip and paints BYPASSED in
 * the header. The model toggle's four cells set and follow filterModel. The knobs must paint exact
 * value texts, including for values typed into the cutoff field. Each test builds a fresh 526 by
 * 248 panel through makePanel, pushes host values with setFromHost and presets with
 * applyPresetWith, and counts gestures with a GestureRecorder.
 */
#include "SynthCardTestSupport.h"

#include "ui/cards/VoiceFilterPanel.h"

using namespace cardtest;
namespace palette = quarvex::ui::palette;

namespace
{
struct VoiceFilterPanelTest : CardTest
{
    // The panel gets the same bounds as the filter rows in the bindings table, so the pixel checks
    // below measure a laid-out panel.
    std::unique_ptr<VoiceFilterPanel> makePanel()
    {
        auto panel = std::make_unique<VoiceFilterPanel> (processor.parameters, processor);
        panel->setBounds (0, 0, 526, 248);
        return panel;
    }

    // Ink in the header between the model toggle and the chip, where "BYPASSED" shows.
    static int bypassedInk (VoiceFilterPanel& panel)
    {
        // The measured strip starts at y 12 and is 28 rows tall, running from the toggle's right
        // edge to the chip's left edge. countInk counts pixels that stand out from palette::panel,
        // with a tolerance of 40. Zero means the gap is empty; the tests read more than 20 as the
        // word painted.
        const int left = panel.getModelToggle()->getRight();
        const auto room = juce::Rectangle<int> (left, 12, panel.getEnableChip().getX() - left, 28);
        return uitest::countInk (uitest::paintComponent (panel), room, palette::panel, 40);
    }
};

// A dimmed control has alpha 0.4 and an undimmed one has 1. The chip stays at 1 in both states,
// and showsEnabled must be the inverse of dimmed.
void expectDimmed (VoiceFilterPanel& panel, bool dimmed)
{
    const auto alpha = dimmed ? 0.4f : 1.0f;
    EXPECT_FLOAT_EQ (panel.getModelToggle()->getAlpha(), alpha);
    EXPECT_FLOAT_EQ (panel.getCutoffKnob().getAlpha(), alpha);
    EXPECT_FLOAT_EQ (panel.getResoKnob().getAlpha(), alpha);
    EXPECT_FLOAT_EQ (panel.getResponseDisplay().getAlpha(), alpha);
    EXPECT_FLOAT_EQ (panel.getEnvelopeRow().getAlpha(), alpha);
    EXPECT_FLOAT_EQ (panel.getEnvAmountKnob().getAlpha(), alpha);
    EXPECT_FLOAT_EQ (panel.getEnableChip().getAlpha(), 1.0f);
    EXPECT_EQ (panel.showsEnabled(), ! dimmed);
}
} // namespace

TEST_F (VoiceFilterPanelTest, TheChipSwitchesTheFilterAndThePollDimsAllButTheChipAndShowsBypassed)
{
    auto panel = makePanel();
    expectDimmed (*panel, false);
    EXPECT_EQ (bypassedInk (*panel), 0);

    auto& chip = panel->getEnableChip();
    uitest::GestureRecorder gestures (processor);
    // The panel starts undimmed, so the filter is on. A click at the chip's centre must turn
    // filterEnabled to 0 in one gesture, and the chip reads OFF at once.
    uitest::click (chip, chip.getLocalBounds().getCentre().toFloat());
    expectOneGesture (gestures, "filterEnabled");
    EXPECT_EQ (plain ("filterEnabled"), 0.0f);
    EXPECT_EQ (chip.displayText(), "OFF");

    // The chip changes immediately, but the dimming only follows on runDisplayTick.
    expectDimmed (*panel, false); // until the poll
    uitest::runDisplayTick();
    expectDimmed (*panel, true);
    EXPECT_GT (bypassedInk (*panel), 20);

    setFromHost ("filterEnabled", 1.0f); // and the display clock's next tick
    expectDimmed (*panel, false);
    EXPECT_EQ (bypassedInk (*panel), 0);
}

// The enabled state is read at construction as well as on ticks, so a panel built while the filter
// is off needs no tick to start dimmed.
TEST_F (VoiceFilterPanelTest, APanelBuiltWhileTheFilterIsOffStartsDimmed)
{
    setFromHost ("filterEnabled", 0.0f);
    auto panel = makePanel();
    expectDimmed (*panel, true);
    EXPECT_GT (bypassedInk (*panel), 20);
}

TEST_F (VoiceFilterPanelTest, DimmedControlsKeepWorking)
{
    setFromHost ("filterEnabled", 0.0f);
    setFromHost ("filterCutoff", 500.0f);
    auto panel = makePanel();

    uitest::GestureRecorder gestures (processor);
    // Dragging -60 from 500 Hz must still raise the cutoff while the panel is dimmed.
    dragKnob (panel->getCutoffKnob(), -60.0f);
    expectOneGesture (gestures, "filterCutoff");
    EXPECT_GT (plain ("filterCutoff"), 500.0f);

    // Cell 1 is DIODE, going by the names checked in the model toggle test. Picking a model must
    // leave the filter off.
    auto& diode = panel->getModelToggle()->getCell (1);
    uitest::click (diode, diode.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "filterModel"), 1);
    EXPECT_FALSE (panel->showsEnabled());
}

TEST_F (VoiceFilterPanelTest, TheModelToggleNamesTheFourModelsSetsTheModelAndFollowsPresets)
{
    auto panel = makePanel();
    auto* toggle = panel->getModelToggle();
    ASSERT_NE (toggle, nullptr);
    // This is an ASSERT rather than an EXPECT so that getCell for 0 to 3 below stays in range.
    ASSERT_EQ (toggle->getNumCells(), 4);
    const char* names[] { "LADDER", "DIODE", "STATE", "PHASE" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (toggle->getCell (i).getButtonText(), names[i]);

    auto& phase = toggle->getCell (3);
    uitest::click (phase, phase.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "filterModel"), 3);

    // A preset lights its model.
    applyPresetWith ("filterModel", 2.0f);
    // Preset value 2.0 must light cell 2 alone, so the cells behave as one radio group. The << i
    // prints the failing cell.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (toggle->getCell (i).getToggleState(), i == 2) << i;
}

// paintsValueText compares the knob's pixels with those of a reference knob whose formatter
// returns the expected text. Env amount is drawn as size class 2 and bipolar; the other two as
// size class 3.
TEST_F (VoiceFilterPanelTest, KnobsShowTheirValueTexts)
{
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");
    struct Case { const char* parameter; float value; juce::String text; };
    // Below 1000 Hz values round to whole hertz, so 999.6 shows as 1000 Hz. From 1000 Hz up the
    // text is in kHz with one decimal: 1250 shows 1.2 and 20000 shows 20.0. Reso is shown as a
    // whole percent, so 0.125 gives 12 %.
    const Case cases[] {
        { "filterCutoff", 999.6f, "1000 Hz" },
        { "filterCutoff", 1000.0f, "1.0 kHz" },   // kept as 999.999695 by the parameter
        { "filterCutoff", 1000.5f, "1.0 kHz" },
        { "filterCutoff", 1250.0f, "1.2 kHz" },
        { "filterCutoff", 20000.0f, "20.0 kHz" },
        { "filterCutoff", 440.0f, "440 Hz" },
        { "filterReso", 0.5f, "50 %" },
        { "filterReso", 0.125f, "12 %" },
        { "filterEnvAmount", 12.0f, "+12.0 st" },
        { "filterEnvAmount", -6.0f, "-6.0 st" },
        { "filterEnvAmount", 0.0f, dash }, // the bipolar knob's centre mark
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " at " + juce::String (c.value));
        // The panel is built before setFromHost, so the knob must follow a change made after it
        // exists.
        auto panel = makePanel();
        setFromHost (c.parameter, c.value);
        const juce::String id (c.parameter);
        // Any id other than the two named here falls through to the env amount knob.
        auto& knob = id == "filterCutoff" ? panel->getCutoffKnob() : id == "filterReso" ? panel->getResoKnob() : panel->getEnvAmountKnob();
        const bool envAmount = &knob == &panel->getEnvAmountKnob();
        EXPECT_TRUE (paintsValueText (knob, envAmount ? 2 : 3, envAmount, c.text)) << "should show " << c.text;
    }
}

// A value typed into CUTOFF shows as typed: under the dial, in the field opened again and on
// the clipboard, although the parameter keeps a float of its normalised position (1000 Hz
// comes back as 999.999695, 440 Hz as 440.000061).
TEST_F (VoiceFilterPanelTest, AValueTypedIntoCutoffReadsBackAsTyped)
{
    // Each case holds the typed text, the text under the dial, the field's text when reopened (six
    // decimals), and the clipboard text.
    struct Case { const char* typed; const char* shown; const char* field; const char* copied; };
    const Case cases[] {
        { "1000", "1.0 kHz", "1000.000000", "1000" },
        { "440", "440 Hz", "440.000000", "440" },
        { "2.4k", "2.4 kHz", "2400.000000", "2400" },
        { "999.6", "1000 Hz", "999.600000", "999.6" },
        { "12345.6", "12.3 kHz", "12345.600000", "12345.6" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto panel = makePanel();
        auto& knob = panel->getCutoffKnob();
        knob.enterEditMode();
        auto* field = knob.getInlineEditor();
        ASSERT_NE (field, nullptr);
        field->setText (c.typed);
        uitest::pressKey (*field, juce::KeyPress::returnKey);
        uitest::runDisplayTick();

        // The typed number must reach the parameter within 0.01, scaled for a trailing k. For
        // 2.4k, getDoubleValue stops at the k and returns 2.4, and 2.4 times 1000 gives 2400.
        EXPECT_NEAR (plain ("filterCutoff"), juce::String (c.typed).getDoubleValue() * (juce::String (c.typed).endsWith ("k") ? 1000.0 : 1.0), 0.01);
        EXPECT_TRUE (paintsValueText (knob, 3, false, c.shown)) << "should show " << c.shown;

        uitest::ScopedFakeClipboard clipboard;
        // The faked clipboard captures what menu result 4 writes. It must be the typed number
        // without padding: 999.6 for 999.6, even though the dial shows 1000 Hz.
        knob.handleContextMenuResult (4);
        EXPECT_EQ (clipboard.text, c.copied);

        // The reopened field must show 1000.000000, not the stored 999.999695. cancelEdit then
        // closes it, so the next case starts with no field open.
        knob.enterEditMode();
        ASSERT_NE (knob.getInlineEditor(), nullptr);
        EXPECT_EQ (knob.getInlineEditor()->getText(), c.field);
        knob.cancelEdit();
    }
}
