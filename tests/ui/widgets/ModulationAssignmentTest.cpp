/*
 * Checks the modulation-matrix helpers that tie a knob's destination to one of the processor's mod
 * slots. Each slot is three parameters, modNSource, modNDest and modNAmount, which the fixture
 * reads and writes by building their IDs. assignModulation picks or reuses a slot for a
 * destination, modulationSummaryText describes it, and removeModulationForDestination clears it. A
 * GestureRecorder attached to the processor shows what a host hears of each write, and refused
 * assignments must leave it empty.
 */
#include "ui/widgets/ModulationAssignment.h"
#include "ui/matrix/BipolarBar.h"
#include "ui/lookandfeel/Palette.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;

namespace
{
// One mod slot as plain values: source and destination are choice indices, and amount is the
// plain, unnormalised value.
struct Slot { int source, destination; float amount; };

struct ModulationAssignmentTest : ::testing::Test
{
    juce::AudioProcessorValueTreeState& tree() { return processor.parameters; }

    // Reads slot i by building its parameter IDs: i = 2 gives mod2Source, mod2Dest and mod2Amount.
    Slot slot (int i)
    {
        const auto n = juce::String (i);
        return { matrix::getChoiceIndex (tree(), "mod" + n + "Source"), matrix::getChoiceIndex (tree(), "mod" + n + "Dest"),
                 matrix::getParameterPlainValue (tree(), "mod" + n + "Amount") };
    }

    void setSlot (int i, Slot s)
    {
        const auto n = juce::String (i);
        matrix::setChoiceIndex (tree(), "mod" + n + "Source", s.source);
        matrix::setChoiceIndex (tree(), "mod" + n + "Dest", s.destination);
        matrix::setParameterPlainValue (tree(), "mod" + n + "Amount", s.amount);
    }

    // SCOPED_TRACE tags each failure with the slot number. The amount is compared within 1e-6
    // because it passes through a float parameter.
    void expectSlot (int i, Slot expected)
    {
        SCOPED_TRACE ("slot " + juce::String (i));
        const auto s = slot (i);
        EXPECT_EQ (s.source, expected.source);
        EXPECT_EQ (s.destination, expected.destination);
        EXPECT_NEAR (s.amount, expected.amount, 1e-6f);
    }

    QuarvexAudioProcessor processor;
};

// Tags are matched case-sensitively, so "LFO1" and "Velocity" give 0, as do the empty string and
// "off". Index 0 means no source.
TEST (ModulationVocabulary, TagsAndDestinations)
{
    const std::pair<const char*, int> tags[] { { "velocity", 1 }, { "key", 2 }, { "modwheel", 3 }, { "aftertouch", 4 },
                                               { "lfo1", 5 }, { "dcw1Env", 6 }, { "dcw2Env", 7 },
                                               { "LFO1", 0 }, { "Velocity", 0 }, { "", 0 }, { "off", 0 } };

    for (const auto& [tag, index] : tags)
        EXPECT_EQ (matrix::sourceIndexFromTag (tag), index) << tag;

    EXPECT_EQ (matrix::sourceColourForTag ("modwheel"), palette::sourceModWheel);
    EXPECT_EQ (matrix::sourceColourForTag ("dcw2Env"), palette::sourceDcw2Env);
    // An unknown tag falls back to the accent colour.
    EXPECT_EQ (matrix::sourceColourForTag ("nothing"), palette::accent);

    EXPECT_EQ (matrix::destinationIndexForParam ("filterCutoff"), 1);
    EXPECT_EQ (matrix::destinationIndexForParam ("osc2Detune"), 10);
    EXPECT_EQ (matrix::destinationIndexForParam ("osc2PulseWidth"), 22);
    // On/off switches are not destinations and give 0.
    EXPECT_EQ (matrix::destinationIndexForParam ("filterEnabled"), 0);
    EXPECT_EQ (matrix::destinationIndexForParam ("driveEnabled"), 0);
    // The short tags are indexed by source index, 0 included (index 3, modwheel, is "MWHL"), so
    // they hold one entry more than the seven display names.
    EXPECT_EQ (matrix::modSourceShortTags.size(), 8);
    EXPECT_EQ (matrix::modSourceShortTags[3], "MWHL");
    EXPECT_EQ (matrix::sourceDisplayNames().size(), 7);
}

TEST_F (ModulationAssignmentTest, AssignTakesAFreeSlotThenReusesIt)
{
    // A fresh processor already has slot 1 set to velocity on destination 3 at 0.5, so a new
    // assignment to destination 1 goes to slot 2.
    expectSlot (1, { 1, 3, 0.5f });
    uitest::GestureRecorder recorder (processor);

    // Each of the three writes is its own begin, value, end gesture. The values are normalised:
    // 0.714 is 5/7 and 0.045 is 1/22, the source and destination indices over their choice ranges.
    // 0.675 is (0.35 + 1) / 2, the default amount 0.35 over a -1..1 range.
    EXPECT_TRUE (matrix::assignModulation (tree(), 5, 1));
    expectSlot (2, { 5, 1, 0.35f });
    EXPECT_EQ (recorder.summary(), "mod2Source:begin mod2Source:0.714 mod2Source:end "
                                   "mod2Dest:begin mod2Dest:0.045 mod2Dest:end "
                                   "mod2Amount:begin mod2Amount:0.675 mod2Amount:end");

    // A second assignment to the same destination rewrites slot 2's source and keeps its 0.35
    // amount instead of taking another slot. Slot 1 is left as it was.
    EXPECT_TRUE (matrix::assignModulation (tree(), 2, 1));
    expectSlot (2, { 2, 1, 0.35f });
    expectSlot (1, { 1, 3, 0.5f });
    EXPECT_EQ (matrix::modulationSummaryText (tree(), 1), juce::String::fromUTF8 ("Modulating: Key \xc2\xb7 +35 %"));
}

TEST_F (ModulationAssignmentTest, ReusedSlotKeepsItsAmountUnlessItIsNone)
{
    // Slot 2 already points at destination 1, but with no source and amount 0, so the reused slot
    // takes the default 0.35.
    setSlot (2, { 0, 1, 0.0f });
    EXPECT_TRUE (matrix::assignModulation (tree(), 5, 1));
    expectSlot (2, { 5, 1, 0.35f });

    // A reused slot that has a source keeps its amount, negative ones included.
    setSlot (3, { 3, 2, -0.2f });
    EXPECT_TRUE (matrix::assignModulation (tree(), 4, 2));
    expectSlot (3, { 4, 2, -0.2f });
    EXPECT_EQ (matrix::modulationSummaryText (tree(), 2), juce::String::fromUTF8 ("Modulating: Aftertouch \xc2\xb7 -20 %"));

    // Removal clears the source and the amount but leaves the destination index in place, and the
    // summary becomes empty.
    matrix::removeModulationForDestination (tree(), 2);
    expectSlot (3, { 0, 2, 0.0f });
    EXPECT_EQ (matrix::modulationSummaryText (tree(), 2), "");
}

// The knob's summary and the matrix row's bar show one amount alike: whole per cent, to the
// nearest, an exact half to even. Amounts just off a half (0.245 is stored as 0.245000005)
// round to the nearer side: working in floats would make them halves.
TEST_F (ModulationAssignmentTest, TheSummaryRoundsTheAmountAsTheMatrixBarDoes)
{
    // Traced: 0.125 is 12.5 % and goes to the even 12. 0.375 goes to 38, -0.625 to -62, and 0.0625
    // is 6.25 % and goes to 6.
    const std::pair<float, const char*> cases[] {
        { 0.125f, "+12 %" }, { -0.125f, "-12 %" }, { 0.375f, "+38 %" }, { -0.625f, "-62 %" }, { 0.0625f, "+6 %" },
        { 0.35f, "+35 %" }, { 1.0f, "+100 %" }, { 0.245f, "+25 %" }, { 0.255f, "+25 %" }, { -0.185f, "-19 %" },
    };

    for (const auto& [amount, text] : cases)
    {
        setSlot (2, { 5, 1, amount });
        EXPECT_EQ (matrix::modulationSummaryText (tree(), 1), juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 ") + text) << amount;
        // The bar formats the stored amount read back from the parameter, so both paths see the
        // same float.
        EXPECT_EQ (widgets::BipolarBar::percentText (matrix::getParameterPlainValue (tree(), "mod2Amount")), text) << amount;
    }
}

TEST_F (ModulationAssignmentTest, RefusalsChangeNothing)
{
    // Slots 2 to 4 are filled on destinations 4 to 6 before the recorder attaches, and slot 1
    // keeps its default on destination 3.
    setSlot (2, { 2, 4, 0.1f });
    setSlot (3, { 3, 5, 0.1f });
    setSlot (4, { 4, 6, 0.1f });
    uitest::GestureRecorder recorder (processor);

    EXPECT_FALSE (matrix::assignModulation (tree(), 5, 9)); // four slots on four other destinations
    // Source 0 and destination 0 are refused as well.
    EXPECT_FALSE (matrix::assignModulation (tree(), 0, 1));
    EXPECT_FALSE (matrix::assignModulation (tree(), 5, 0));
    // A refusal writes nothing, so not even the begin of a gesture reaches the recorder.
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}
} // namespace
