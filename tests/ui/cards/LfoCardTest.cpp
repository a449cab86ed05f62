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
