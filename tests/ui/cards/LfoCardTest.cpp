#include "SynthCardTestSupport.h"

#include "engine/Lfo.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/cards/LfoCard.h"
#include "support/RepaintCounter.h"

#include <thread>

using namespace cardtest;

namespace
{
struct LfoCardTest : CardTest
{
    std::unique_ptr<LfoCard> makeCard()
    {
        auto card = std::make_unique<LfoCard> (processor.parameters, processor);
        card->setBounds (0, 0, 347, 248);
        return card;
    }

    void setSynced (bool synced) { matrix::setChoiceIndex (processor.parameters, "lfo1Sync", synced ? 1 : 0); }

    static void clickCell (SegToggle& toggle, int index)
    {
        auto& cell = toggle.getCell (index);
        uitest::click (cell, cell.getLocalBounds().getCentre().toFloat());
        uitest::runPendingMessages();
    }
};
} // namespace

TEST_F (LfoCardTest, RateAndDepthShowTheirTexts)
{
    const auto& range = parameter ("lfo1Rate").getNormalisableRange();
    struct Case { bool synced; const char* parameter; float value; const char* text; };
    const Case cases[] {
        { false, "lfo1Rate", 1.0f, "1.00 Hz" },
        { false, "lfo1Rate", 0.05f, "0.05 Hz" },
        { false, "lfo1Rate", 12.5f, "12.5 Hz" },
        { false, "lfo1Rate", 20.0f, "20.0 Hz" },
        { true, "lfo1Rate", range.start, "1/1" },
        { true, "lfo1Rate", range.end, "1/32" },
        { true, "lfo1Rate", range.convertFrom0to1 (0.5f), "1/8" },
        { false, "lfo1Depth", 0.5f, "50 %" },
        { true, "lfo1Depth", 0.125f, "12 %" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " at " + juce::String (c.value) + (c.synced ? ", synced" : ""));
        setSynced (c.synced);
        auto card = makeCard();
        setFromHost (c.parameter, c.value);
        auto& knob = juce::String (c.parameter) == "lfo1Rate" ? card->getRateKnob() : card->getDepthKnob();
        EXPECT_TRUE (paintsValueText (knob, 2, false, c.text)) << "should show " << c.text;
    }
}

// Over the whole range of the rate, in steps that land on every boundary between divisions,
// the knob shows the division the engine plays.
TEST_F (LfoCardTest, SyncedRateShowsTheDivisionTheEnginePlaysOverTheWholeRange)
{
    setSynced (true);
    auto card = makeCard();
    auto& rate = parameter ("lfo1Rate");
    const auto* raw = processor.parameters.getRawParameterValue ("lfo1Rate");
    const auto& range = rate.getNormalisableRange();
    juce::StringArray seen;

    for (int i = 0; i <= 900; ++i)
    {
        rate.setValueNotifyingHost ((float) i / 900.0f);
        const auto* division = lfoSyncDivisions[syncDivisionIndex (range.convertTo0to1 (raw->load()))].label;
        seen.addIfNotAlreadyThere (division);
        ASSERT_TRUE (paintsValueText (card->getRateKnob(), 2, false, division)) << "position " << i << " / 900 should show " << division;
    }

    EXPECT_EQ (seen.size(), 10);
}

TEST_F (LfoCardTest, ClickingSyncThenMovingTheRateShowsDivisionsAtOnce)
{
    setFromHost ("lfo1Rate", 1.0f);
    auto card = makeCard();
    ASSERT_TRUE (paintsValueText (card->getRateKnob(), 2, false, "1.00 Hz"));

    clickCell (*card->getSyncToggle(), 1);
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "lfo1Sync"), 1);
    dragKnob (card->getRateKnob(), -60.0f);

    const auto& range = parameter ("lfo1Rate").getNormalisableRange();
    const auto* expected = quarvex::ui::syncDivisionLabel (range.convertTo0to1 ((float) card->getRateKnob().getValue()));
    EXPECT_TRUE (paintsValueText (card->getRateKnob(), 2, false, expected)) << expected;
}

// However the sync mode changes, the RATE knob repaints with the new text at the display
// clock's next tick, without waiting for the mouse or a change of the rate.
TEST_F (LfoCardTest, TheRateTextFollowsTheSyncModeAtTheNextTick)
{
    struct Case { const char* name; std::function<void (LfoCardTest&, LfoCard&, bool synced)> change; };
    const Case cases[] {
        { "a click on the toggle", [] (LfoCardTest&, LfoCard& card, bool synced)
          {
              auto& cell = card.getSyncToggle()->getCell (synced ? 1 : 0);
              uitest::click (cell, cell.getLocalBounds().getCentre().toFloat());
          } },
        { "the host, on its own thread", [] (LfoCardTest& t, LfoCard&, bool synced)
          {
              std::thread host ([&t, synced] { t.setSynced (synced); });
              host.join();
          } },
        { "a preset", [] (LfoCardTest& t, LfoCard&, bool synced) { t.applyPresetWith ("lfo1Sync", synced ? 1.0f : 0.0f); } },
    };

    setFromHost ("lfo1Rate", 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setSynced (false);
        auto card = makeCard();
        card->setVisible (true);
        auto& knob = card->getRateKnob();
        ASSERT_TRUE (paintsValueText (knob, 2, false, "1.00 Hz"));

        for (const bool synced : { true, false })
        {
            RepaintCounter repaints (knob);
            c.change (*this, *card, synced);
            uitest::runDisplayTick();
            EXPECT_GT (repaints.get(), 0) << (synced ? "to SYNC" : "to FREE");
        }
    }
}

TEST_F (LfoCardTest, TogglesSetShapeAndSyncAndTheSourceChipCarriesTheLfo)
{
    auto card = makeCard();
    ASSERT_NE (card->getShapeToggle(), nullptr);
    ASSERT_NE (card->getSyncToggle(), nullptr);

    const char* shapes[] { "SIN", "TRI", "SQR", "S&H" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (card->getShapeToggle()->getCell (i).getButtonText(), shapes[i]);
    EXPECT_EQ (card->getSyncToggle()->getCell (0).getButtonText(), "FREE");
    EXPECT_EQ (card->getSyncToggle()->getCell (1).getButtonText(), "SYNC");

    clickCell (*card->getShapeToggle(), 3);
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "lfo1Shape"), 3);

    // A preset lights its shape and sync mode.
    applyPresetWith ("lfo1Shape", 1.0f);
    applyPresetWith ("lfo1Sync", 1.0f);
    EXPECT_TRUE (card->getShapeToggle()->getCell (1).getToggleState());
    EXPECT_FALSE (card->getShapeToggle()->getCell (3).getToggleState());
    EXPECT_TRUE (card->getSyncToggle()->getCell (1).getToggleState());
    EXPECT_FALSE (card->getSyncToggle()->getCell (0).getToggleState());

    EXPECT_EQ (card->getSourceChip().tag, "lfo1");
    EXPECT_EQ (card->getSourceChip().label, "LFO");
}

// While synced, the RATE knob's typed-value field starts with the division the knob shows, and
// a division's label typed into it (after a double-click or the menu's "Enter value...") or
// pasted selects that division: the knob then shows it and the engine's own lookup plays it.
// The label of the division already playing keeps the rate where it is, off the division's
// centre; other texts with a "/" are refused, and the rest are read as a rate, as every text
// is while the LFO runs free.
TEST_F (LfoCardTest, ADivisionTypedIntoTheRateKnobSelectsItWhileSynced)
{
    enum class Way { doubleClick, menuEntry, paste };
    // hz 0: a division; shown null: the division the engine plays; kept: the rate stays as it
    // was, and no gesture is sent.
    struct Case { bool synced; Way way; const char* typed; const char* shown; float hz; bool kept; };
    std::vector<Case> cases;

    for (const auto& division : lfoSyncDivisions)
        cases.push_back ({ true, Way::doubleClick, division.label, division.label, 0.0f, juce::String (division.label) == "1/12" });

    const Case others[] {
        { true, Way::menuEntry, "1/16", "1/16", 0.0f, false },
        { true, Way::paste, "1/4", "1/4", 0.0f, false },
        { true, Way::paste, "1/12", "1/12", 0.0f, true },
        { true, Way::doubleClick, " 1 / 12 ", "1/12", 0.0f, true },
        { true, Way::doubleClick, "12 Hz", nullptr, 12.0f, false },     // a rate: the division at its position
        { true, Way::doubleClick, "2.5", nullptr, 2.5f, false },
        { true, Way::doubleClick, "1/64", "1/12", 0.0f, true },         // no division of the list: refused
        { true, Way::doubleClick, "1/5", "1/12", 0.0f, true },
        { true, Way::doubleClick, "1/4T", "1/12", 0.0f, true },
        { true, Way::doubleClick, "1/8.", "1/12", 0.0f, true },
        { true, Way::paste, "3/16", "1/12", 0.0f, true },
        { false, Way::doubleClick, "1/4", "1.00 Hz", 1.0f, false },
        { false, Way::paste, "1/16", "1.00 Hz", 1.0f, false },
        { false, Way::doubleClick, "2.5", "2.50 Hz", 2.5f, false },
    };
    cases.insert (cases.end(), std::begin (others), std::end (others));

    auto& rate = parameter ("lfo1Rate");
    const auto& range = rate.getNormalisableRange();
    const auto* raw = processor.parameters.getRawParameterValue ("lfo1Rate");
    // What the engine plays: the division at the raw value's position in the range.
    const auto played = [&] { return lfoSyncDivisions[syncDivisionIndex (range.convertTo0to1 (raw->load()))]; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\"" + (c.synced ? ", synced" : ", free") + ", way " + juce::String ((int) c.way));
        setSynced (c.synced);
        setFromHost ("lfo1Rate", range.convertFrom0to1 (0.62f));  // "1/12" (row 5.58 rounds to 6), off its centre
        const auto before = plain ("lfo1Rate");
        auto card = makeCard();
        auto& knob = card->getRateKnob();
        uitest::GestureRecorder gestures (processor);

        if (c.way == Way::paste)
        {
            uitest::ScopedFakeClipboard clipboard (c.typed);
            knob.handleContextMenuResult (5);
        }
        else
        {
            if (c.way == Way::doubleClick)
                uitest::doubleClick (knob, { (float) knob.getWidth() / 2.0f, 24.0f });
            else
                knob.handleContextMenuResult (6);

            auto* field = knob.getInlineEditor();
            ASSERT_NE (field, nullptr);
            EXPECT_EQ (field->getText(), c.synced ? "1/12" : "2.493775");
            EXPECT_EQ (field->getHighlightedText(), field->getText());
            gestures.clear();

            for (auto character : juce::String (c.typed))
                uitest::pressKey (*field, (int) character, {}, character);

            uitest::pressKey (*field, juce::KeyPress::returnKey);
            uitest::runPendingMessages();
            ASSERT_FALSE (knob.isEditing());
        }

        if (c.kept)
            EXPECT_EQ (plain ("lfo1Rate"), before);
        else if (c.hz > 0.0f)
            EXPECT_NEAR (plain ("lfo1Rate"), c.hz, c.hz * 1.0e-5f);
        else
            EXPECT_STREQ (played().label, c.shown) << "the engine plays the typed division";

        const juce::String shown = c.shown != nullptr ? c.shown : played().label;
        EXPECT_TRUE (paintsValueText (knob, 2, false, shown)) << "should show " << shown;

        if (c.kept)
            EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
        else
            expectOneGesture (gestures, "lfo1Rate");
    }
}
