/*
 * Tests the oscillator card for oscillator 1 and 2. Its eight-cell wave row sets oscNWave in one
 * gesture and lights no cell for the pwm wave. The row relights after a change from another thread
 * only at the display tick. Also covered are the knob labels and texts, the drift knob shared by
 * both cards, the header's title and caption, and the layout. makeCard builds a card at 309 x 276.
 * wave reaches a wave choice by its id; litCells and clickCell read and press the row's cells.
 */
#include "SynthCardTestSupport.h"

#include "ui/cards/OscCard.h"

#include <thread>

using namespace cardtest;

namespace
{
struct OscCardTest : CardTest
{
    std::unique_ptr<OscCard> makeCard (int oscillator)
    {
        auto card = std::make_unique<OscCard> (processor, oscillator);
        card->setBounds (0, 0, 309, 276);
        return card;
    }

    juce::AudioParameterChoice& wave (int oscillator)
    {
        // Builds ids such as "osc2Wave".
        return *dynamic_cast<juce::AudioParameterChoice*> (&parameter ("osc" + juce::String (oscillator) + "Wave"));
    }

    // The cells' toggle states, "1" for a lit cell.
    static juce::String litCells (OscCard& card)
    {
        juce::String lit;
        // One character per cell, in order. "00000100" means only cell 5 is lit.
        for (int i = 0; i < WaveRow::numCells; ++i)
            lit << (card.getWaveRow().getCell (i).getToggleState() ? "1" : "0");
        return lit;
    }

    static void clickCell (OscCard& card, int index)
    {
        auto& cell = card.getWaveRow().getCell (index);
        uitest::click (cell, cell.getLocalBounds().getCentre().toFloat());
        // The click's effects are flushed before the caller checks parameters or cells.
        uitest::runPendingMessages();
    }
};
} // namespace

TEST_F (OscCardTest, ACellClickSetsTheWaveInOneGestureAndTheLitCellSetsNothing)
{
    for (const int osc : { 1, 2 })
    {
        SCOPED_TRACE ("oscillator " + juce::String (osc));
        auto card = makeCard (osc);
        const auto id = "osc" + juce::String (osc) + "Wave";
        // A new card lights cell 0, the wave that index 0 selects.
        ASSERT_EQ (litCells (*card), "10000000");

        uitest::GestureRecorder gestures (processor);
        clickCell (*card, 0);
        // Clicking the cell that is already lit sends no gesture at all.
        EXPECT_EQ (gestures.summary(), "");

        clickCell (*card, 5);
        // Index 5 of a choice running 0..8 is sent as 5 / 8 = 0.625.
        EXPECT_EQ (gestures.summary(), id + ":begin " + id + ":0.625 " + id + ":end");
        EXPECT_EQ (wave (osc).getIndex(), 5);
        EXPECT_EQ (litCells (*card), "00000100");
    }
}

TEST_F (OscCardTest, APresetWithThePwmWaveLeavesEveryCellDarkAndACellThenSelectsItsWave)
{
    auto card = makeCard (2);
    // Index 8 lies past the eight cells 0..7, so every cell goes dark. A later click still selects
    // its own wave.
    applyPresetWith ("osc2Wave", 8.0f);
    EXPECT_EQ (litCells (*card), "00000000");

    clickCell (*card, 3);
    EXPECT_EQ (wave (2).getIndex(), 3);
    EXPECT_EQ (litCells (*card), "00010000");
}

// Host automation arrives on another thread: the cells are left alone there, and the display
// clock's next tick on the message thread lights the new cell.
TEST_F (OscCardTest, AWaveChangeFromAnotherThreadRelightsTheCellsOnTheMessageThread)
{
    auto card = makeCard (1);
    // A first tick before the host runs, so the later tick is the one that brings in the thread's
    // change.
    uitest::runDisplayTick();

    std::thread host ([this]
    {
        // 40 alternating writes of waves 2 and 6. The last, at i = 39, sets wave 6.
        for (int i = 0; i < 40; ++i)
            wave (1).setValueNotifyingHost (wave (1).convertTo0to1 ((float) (i % 2 == 0 ? 2 : 6)));
    });
    host.join();

    // Until the tick, the cells still show wave 0. The tick lights cell 6.
    EXPECT_EQ (litCells (*card), "10000000");
    uitest::runDisplayTick();
    EXPECT_EQ (litCells (*card), "00000010");
}

TEST_F (OscCardTest, KnobsShowTheFormattersTexts)
{
    struct Case { const char* knob; const char* parameter; float value; juce::String text; };
    const Case cases[] {
        { "DCW", "osc1DcwDepth", 0.5f, "50%" },
        { "DCW", "osc1DcwDepth", 1.0f, "100%" },
        { "DCW", "osc1DcwDepth", 0.125f, "12%" },
        { "DCW", "osc1DcwDepth", 0.375f, "38%" },
        { "VOLUME", "osc1Level", -6.0f, "-6.00" },
        { "VOLUME", "osc1Level", 0.0f, "0.00" },
        { "DRIFT", "oscDrift", 0.5f, "50%" },
        { "DRIFT", "oscDrift", 0.0f, "0%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob) + " at " + juce::String (c.value));
        auto card = makeCard (1);
        setFromHost (c.parameter, c.value);
        // The case's label picks the knob, and the knob's own label must match it.
        auto& knob = juce::String (c.knob) == "DCW" ? card->getDcwKnob() : juce::String (c.knob) == "VOLUME" ? card->getVolumeKnob() : card->getDriftKnob();
        EXPECT_EQ (knob.getLabel(), c.knob);
        EXPECT_TRUE (paintsValueText (knob, 1, false, c.text)) << "should show " << c.text;
    }
}

TEST_F (OscCardTest, BothDriftKnobsFollowTheOneSharedParameter)
{
    auto first = makeCard (1);
    auto second = makeCard (2);

    uitest::GestureRecorder gestures (processor);
    dragKnob (first->getDriftKnob(), -60.0f);
    expectOneGesture (gestures, "oscDrift");
    EXPECT_GT (plain ("oscDrift"), 0.0f);
    // The second card's drift knob holds the value written through the first card within 1e-4,
    // with no tick run.
    EXPECT_NEAR (second->getDriftKnob().getValue(), plain ("oscDrift"), 1.0e-4);
}

TEST_F (OscCardTest, TheHeaderNamesTheOscillatorAndTheEnvelopeKnobsTheirStages)
{
    for (const int osc : { 1, 2 })
    {
        auto card = makeCard (osc);
        EXPECT_EQ (card->getOscillator(), osc);
        EXPECT_EQ (card->getDcwDisplay().getOscillator(), osc);

        const char* stages[] { "A", "D", "S", "R" };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (card->getEnvelopeRow().getKnob (i).getLabel(), stages[i]);
    }

    // The two cards paint different titles in the header's left part and the same caption at its right.
    auto one = makeCard (1), two = makeCard (2);
    const auto a = uitest::paintComponent (*one), b = uitest::paintComponent (*two);
    int titleDiff = 0, captionDiff = 0, captionInk = 0;
    // Header rows 12..29 and columns 12..296 are compared pixel by pixel. Left of x 100 counts as
    // title and the rest as caption. Ink is counted from x 225 with tolerance 24.
    for (int y = 12; y < 30; ++y)
        for (int x = 12; x < 297; ++x)
        {
            const bool differs = a.getPixelAt (x, y) != b.getPixelAt (x, y);
            (x < 100 ? titleDiff : captionDiff) += differs ? 1 : 0;
            captionInk += x >= 225 && ! uitest::coloursClose (a.getPixelAt (x, y), quarvex::ui::palette::panel, 24) ? 1 : 0;
        }
    EXPECT_GT (titleDiff, 0);
    EXPECT_EQ (captionDiff, 0);
    EXPECT_GT (captionInk, 0);
}

// At the canvas's size, and for a card narrower than its margins, what each part gets.
TEST_F (OscCardTest, LayoutAtTheCanvasSizeAndWhenNarrow)
{
    struct Case { int width, height; juce::Rectangle<int> waves, envelope, display, dcw, volume, drift; };
    // At 309 x 276, the inner width is 285. The bottom row is the 93 px display, then three 56 px
    // knobs, each after an 8 px gap: 12 + 93 + 8 = 113, 177, 241, ending at 297. Rows stack 38+28,
    // +8 → 74+93, +8 → 175+89 = 264. At 20 wide, every part collapses to zero width at x 12.
    const Case cases[] {
        { 309, 276, { 12, 38, 285, 28 }, { 12, 74, 285, 93 }, { 12, 175, 93, 89 }, { 113, 175, 56, 89 }, { 177, 175, 56, 89 }, { 241, 175, 56, 89 } },
        { 20, 276, { 12, 38, 0, 28 }, { 12, 74, 0, 93 }, { 12, 175, 0, 89 }, { 12, 175, 0, 89 }, { 12, 175, 0, 89 }, { 12, 175, 0, 89 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        OscCard card (processor, 1);
        card.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (card.getWaveRow().getBounds(), c.waves);
        EXPECT_EQ (card.getEnvelopeRow().getBounds(), c.envelope);
        EXPECT_EQ (card.getDcwDisplay().getBounds(), c.display);
        EXPECT_EQ (card.getDcwKnob().getBounds(), c.dcw);
        EXPECT_EQ (card.getVolumeKnob().getBounds(), c.volume);
        EXPECT_EQ (card.getDriftKnob().getBounds(), c.drift);
    }
}
