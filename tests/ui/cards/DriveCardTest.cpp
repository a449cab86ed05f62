/*
 * Tests the drive card's bypass when driveEnabled is off. The curve toggle and the amount knob dim
 * to alpha 0.4 while the enable chip stays at 1. The accent bar changes colour and the header
 * shows "BYPASSED". Also covered are the knob's dB text, its modulation and MIDI-learn wiring, and
 * the chip's place on a narrow card. Each test builds its own card through makeCard. A chip click
 * changes the parameter at once, but the card shows the bypass only at the next display tick's
 * poll. After setFromHost the new state is checked without a runDisplayTick of its own.
 */
#include "CardTestSupport.h"
#include "support/RepaintCounter.h"

using namespace cardtest;
namespace palette = quarvex::ui::palette;

namespace
{
struct DriveCardTest : CardTest
{
    std::unique_ptr<DriveCard> makeCard()
    {
        auto card = std::make_unique<DriveCard> (processor.parameters, processor);
        card->setBounds (0, 0, 195, 248);
        return card;
    }

    // Maps the flag to the plain values 1 and 0.
    void setEnabledFromHost (bool on) { setFromHost ("driveEnabled", on ? 1.0f : 0.0f); }

    // The drive's accent bar colour as painted, a little below its top.
    static juce::Colour barColour (DriveCard& card) { return uitest::paintComponent (card).getPixelAt (3, 40); }

    // Ink of the header between the title's text (to x 47) and the chip, where "BYPASSED" shows.
    static int bypassedInk (DriveCard& card)
    {
        // The measured area runs from x 50, past the title, to the chip's left edge, over 28 rows
        // from y 12. It is counted against the panel colour with tolerance 40.
        const auto chip = card.getEnableChip().getBounds();
        const auto image = uitest::paintComponent (card);
        return uitest::countInk (image, { 50, 12, chip.getX() - 50, 28 }, palette::panel, 40);
    }
};

void expectDimmed (DriveCard& card, bool dimmed)
{
    // Only the curve toggle and the knob dim. The chip keeps alpha 1 in both states, and
    // showsEnabled must agree with the alpha.
    const auto alpha = dimmed ? 0.4f : 1.0f;
    EXPECT_FLOAT_EQ (card.getCurveToggle()->getAlpha(), alpha);
    EXPECT_FLOAT_EQ (card.getKnob().getAlpha(), alpha);
    EXPECT_FLOAT_EQ (card.getEnableChip().getAlpha(), 1.0f);
    EXPECT_EQ (card.showsEnabled(), ! dimmed);
}
} // namespace

TEST_F (DriveCardTest, ACardBuiltWhileTheDriveIsOffStartsBypassed)
{
    setEnabledFromHost (false);
    auto card = makeCard();

    expectDimmed (*card, true);
    // When bypassed, the bar is the drive colour at alpha 89 of 255 over the panel. When on, it is
    // alpha 242, as checked in the next test.
    EXPECT_TRUE (uitest::coloursClose (barColour (*card), palette::panel.overlaidWith (palette::driveColour.withAlpha ((juce::uint8) 89)), 3));
    EXPECT_GT (bypassedInk (*card), 40);
}

TEST_F (DriveCardTest, SwitchingTheDriveOffThroughTheChipDimsTheCurveAndAmountAtTheNextPoll)
{
    auto card = makeCard();
    expectDimmed (*card, false);
    EXPECT_TRUE (uitest::coloursClose (barColour (*card), palette::panel.overlaidWith (palette::driveColour.withAlpha ((juce::uint8) 242)), 3));
    EXPECT_EQ (bypassedInk (*card), 0);
    EXPECT_EQ (card->getEnableChip().displayText(), "ON");

    uitest::GestureRecorder gestures (processor);
    auto& chip = card->getEnableChip();
    uitest::click (chip, chip.getLocalBounds().getCentre().toFloat());
    // One click is one gesture that sets driveEnabled to 0. The chip's text changes straight away.
    EXPECT_EQ (gestures.summary(), "driveEnabled:begin driveEnabled:0.000 driveEnabled:end");
    EXPECT_EQ (chip.displayText(), "OFF");

    // The card still shows enabled after the click. Only runDisplayTick's poll dims it.
    ASSERT_TRUE (card->showsEnabled()) << "not before the poll";
    uitest::runDisplayTick();
    expectDimmed (*card, true);
    EXPECT_TRUE (uitest::coloursClose (barColour (*card), palette::panel.overlaidWith (palette::driveColour.withAlpha ((juce::uint8) 89)), 3));
    EXPECT_GT (bypassedInk (*card), 40);

    // Turning the drive back on from the host undims the controls and clears the header's ink.
    setEnabledFromHost (true);
    expectDimmed (*card, false);
    EXPECT_EQ (bypassedInk (*card), 0);
}

// A change of the bypass, either way, repaints the card's own painting (the accent bar and the
// header's "BYPASSED") at the poll, not only the dimmed controls.
TEST_F (DriveCardTest, TheBypassPollRepaintsTheBarAndTheHeader)
{
    auto card = makeCard();
    card->setVisible (true);

    // Off first, then on. A fresh card starts enabled, so each pass is a real change and must
    // repaint.
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        RepaintCounter repaints (*card);
        setEnabledFromHost (on);
        EXPECT_EQ (card->showsEnabled(), on);
        // (3, 40) is the pixel that barColour samples. (60, 26) lies inside the header area that
        // bypassedInk counts.
        EXPECT_TRUE (repaints.covered ({ 3, 40 })) << "the accent bar";
        EXPECT_TRUE (repaints.covered ({ 60, 26 })) << "the header, where BYPASSED shows";
    }
}

TEST_F (DriveCardTest, DimmedControlsKeepWorking)
{
    setEnabledFromHost (false);
    auto card = makeCard();
    ASSERT_FALSE (card->showsEnabled());

    uitest::GestureRecorder gestures (processor);
    // Pending messages are run before the parameter is read. Index 2 is sent as the normalised
    // 1.000 that the summary records.
    card->getCurveToggle()->getCell (2).triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "driveMode"), 2);
    EXPECT_EQ (gestures.summary(), "driveMode:begin driveMode:1.000 driveMode:end");

    gestures.clear();
    // A drag of -80 must raise drive above 1 dB in one gesture. The bypass stays on afterwards.
    dragKnob (card->getKnob(), -80.0f);
    EXPECT_GT (plain ("drive"), 1.0f);
    expectOneGesture (gestures, "drive");
    EXPECT_FALSE (card->showsEnabled());
}

TEST_F (DriveCardTest, AmountShowsOneDecimalInDecibels)
{
    struct Case { float db; const char* text; };
    // One decimal: 6.25 shows "6.2" and 23.96 rounds up to "24.0".
    for (const auto& c : { Case { 12.0f, "12.0 dB" }, Case { 0.0f, "0.0 dB" }, Case { 6.25f, "6.2 dB" }, Case { 23.96f, "24.0 dB" } })
    {
        auto card = makeCard();
        setFromHost ("drive", c.db);
        EXPECT_TRUE (showsValueText (card->getKnob(), c.text)) << c.db << " should show " << c.text;
    }
}

TEST_F (DriveCardTest, AmountKnobIsWiredForModulationAndMidiLearn)
{
    matrix::setChoiceIndex (processor.parameters, "mod3Source", 5); // LFO 1
    matrix::setChoiceIndex (processor.parameters, "mod3Dest", 2);   // drive
    auto card = makeCard();
    auto& knob = card->getKnob();

    EXPECT_TRUE (knob.isModulatable());
    EXPECT_TRUE (knob.isModulated()) << "a slot already drives the drive: the ring shows";

    int entries = 0;
    // The registry must hold exactly one entry for this knob, carrying destination 2, the "drive"
    // id and this processor.
    for (const auto& e : matrix::modKnobRegistry())
        if (e.knob.getComponent() == &knob)
        {
            ++entries;
            EXPECT_EQ (e.destination, 2);
            EXPECT_EQ (e.parameterId, "drive");
            EXPECT_EQ (e.processor, &processor);
        }
    EXPECT_EQ (entries, 1);

    const auto items = describe (knob.buildContextMenu());
    EXPECT_TRUE (items.contains (">Modulate from"));
    EXPECT_TRUE (items.contains ("Remove modulation"));
    EXPECT_TRUE (items.contains ("MIDI learn"));
    EXPECT_TRUE (items.contains ("Reveal in matrix"));

    // A dropped source takes over the slot that drives the drive.
    juce::Component source;
    // The velocity source replaces slot 3's source in place and claims no new slot.
    knob.itemDropped ({ juce::var ("velocity"), &source, {} });
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "mod3Source"), 1);
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "mod1Dest"), 3) << "slot 1 keeps its default, velocity to amp";
}

TEST_F (DriveCardTest, ANarrowCardStillGivesTheChipItsFullWidthCentredOnTheRowsRight)
{
    auto card = makeCard();
    // At 40 wide, the inner row is 16 px (40 less 12 each side).
    card->setSize (40, 248);
    const auto chip = card->getEnableChip().getBounds();
    // The chip's width is its preferred width, but never less than 52.
    const int cw = juce::jmax (52, card->getEnableChip().preferredWidth());

    EXPECT_EQ (chip.getWidth(), cw);
    EXPECT_EQ (chip.getHeight(), 20);
    // With cw 52: 12 + (16 - 52) / 2 = 12 - 18 = -6, so the chip spans -6..46 around the row's
    // centre at 20.
    EXPECT_EQ (chip.getX(), 12 + (16 - cw) / 2) << chip.toString(); // about 8 px either side of the row's middle
    EXPECT_NEAR (chip.getCentreX(), 12 + 16 / 2, 1) << chip.toString();
    EXPECT_EQ (card->getKnob().getWidth(), 16);
}
