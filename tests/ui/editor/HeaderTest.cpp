/*
 * Tests the editor's header bar against a real processor. It covers the read-out text formats,
 * where each child sits and what the bar paints, and how each control turns user input into host
 * parameter gestures. It also covers how the controls follow changes made on other threads or by a
 * loaded state, the tempo read-out fed by the audio thread, the preset strip callbacks and typed
 * entry on the glide knob. The HeaderTest fixture owns one processor, a Header bound to it at 1100
 * by 48, and a GestureRecorder on the same processor, and records every header callback by name in
 * calls. Changes made on another thread reach the controls only at uitest::runDisplayTick, so most
 * tests set a value, run a tick and then check.
 */
#include "ui/editor/Header.h"
#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "EditorTestSupport.h"
#include "support/RepaintCounter.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace quarvex::ui;

namespace
{
// Negative octave texts and the silent output text are built with this character, while finite
// gains such as "-59.4 dB" use the ASCII hyphen.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

// Sets a parameter in its own units, as the host does (on this thread).
void setPlain (QuarvexAudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = *processor.parameters.getParameter (id);
    // setValueNotifyingHost runs the parameter's listeners on the calling thread, so a call from
    // the test thread acts as the message thread unless it is wrapped in changeFromAnotherThread;
    // the id must name an existing parameter, as the pointer is dereferenced unchecked.
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

float plain (QuarvexAudioProcessor& processor, const juce::String& id)
{
    auto& p = *processor.parameters.getParameter (id);
    // Converts the normalised value back to the parameter's own units; for example the octave chip
    // test records 0.750 for octave 3, which this turns back into 3.
    return p.convertFrom0to1 (p.getValue());
}

// A header on a fresh processor at its design size, with every callback recorded.
struct HeaderTest : ::testing::Test
{
    HeaderTest()
    {
        // The bounds are set before anything else so the children are laid out at the design size
        // that the layout and paint tests expect.
        header.setBounds (0, 0, 1100, 48);
        header.setVisible (true);
        header.onPrev = [this] { calls.add ("prev"); };
        header.onNext = [this] { calls.add ("next"); };
        header.onBrowse = [this] { calls.add ("browse"); };
        header.onSettings = [this] { calls.add ("settings"); };
        // One tick here handles anything the construction left waiting, so each test starts with
        // the header showing the processor's current values.
        uitest::runDisplayTick();
    }

    // Sets parameters as the host's automation does, on a thread of its own.
    void changeFromAnotherThread (const std::function<void()>& change)
    {
        std::thread audio (change);
        // Joining before returning means the change and all its listener calls have finished on
        // the other thread before the test checks that nothing reached the controls yet.
        audio.join();
    }

    // Declared first so it is built before the header and recorder that refer to it and destroyed
    // after them.
    QuarvexAudioProcessor processor;
    Header header { processor };
    uitest::GestureRecorder recorder { processor };
    // The names of header callbacks fired, in order; tests clear it before each action.
    juce::StringArray calls;
};

// Whether the events all belong to one parameter, every value change lies inside a gesture
// and every gesture is closed.
::testing::AssertionResult gesturesOfOneParameter (const std::vector<uitest::GestureRecorder::Event>& events, const juce::String& id)
{
    using Kind = uitest::GestureRecorder::Kind;
    // open counts begins minus ends seen so far; values counts value events.
    int open = 0, values = 0;

    for (const auto& e : events)
    {
        if (e.parameterId != id)
            return ::testing::AssertionFailure() << "a change of " << e.parameterId;

        // For the stream begin, value, end, open goes 1, 1, 0, so the value is seen inside the
        // gesture and the stream closes.
        open += e.kind == Kind::begin ? 1 : e.kind == Kind::end ? -1 : 0;

        if (e.kind == Kind::value)
        {
            ++values;

            // Exactly one open gesture is required, so a value after a second nested begin fails
            // as well as one before any begin.
            if (open != 1)
                return ::testing::AssertionFailure() << "a value outside a gesture";
        }
    }

    if (open != 0)
        return ::testing::AssertionFailure() << "a gesture left open";

    // A stream of begins and ends only, with no value, does not count as a change.
    if (values == 0)
        return ::testing::AssertionFailure() << "no value change";

    return ::testing::AssertionSuccess();
}
} // namespace

//==============================================================================
TEST (HeaderTexts, ReadOutsAreWrittenWithoutTheLocale)
{
    // Every expected string below uses a dot and plain digits, so the formatters must give the
    // same text under this comma locale.
    editortest::ScopedCommaLocale locale;

    struct Case { juce::String text, expected; };
    // Glide below one second is whole milliseconds with halves going to even (0.5 ms to 0, 1.5 ms
    // to 2), and 0.9996 s still rounds to "1000 ms" rather than switching units; from 1 s on it is
    // seconds with two decimals. Gains of -59.5 dB and below share the silent text, -0.04 dB shows
    // "0.0 dB" with no sign, and octave indices 0 to 4 read as -2 to +2.
    const Case cases[] {
        { formatGlideTime (0.0), "0 ms" },
        { formatGlideTime (0.0005), "0 ms" }, // 0.5 ms, a half to even
        { formatGlideTime (0.0015), "2 ms" },
        { formatGlideTime (0.25), "250 ms" },
        { formatGlideTime (0.9996), "1000 ms" },
        { formatGlideTime (1.0), "1.00 s" },
        { formatGlideTime (1.255), "1.25 s" },
        { formatGlideTime (2.0), "2.00 s" },
        { formatMasterDb (-60.0), minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB") },
        { formatMasterDb (-59.5), minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB") },
        { formatMasterDb (-59.4), "-59.4 dB" },
        { formatMasterDb (-6.0), "-6.0 dB" },
        { formatMasterDb (-0.04), "0.0 dB" },
        { formatMasterDb (6.0), "6.0 dB" },
        { octaveLabelText (0), "OCT " + minus + "2" },
        { octaveLabelText (1), "OCT " + minus + "1" },
        { octaveLabelText (2), "OCT 0" },
        { octaveLabelText (3), "OCT +1" },
        { octaveLabelText (4), "OCT +2" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

//==============================================================================
TEST_F (HeaderTest, ChildrenSitInTheirZonesWithoutOverlapping)
{
    struct Case { const char* name; juce::Component* child; juce::Rectangle<int> bounds; };
    const Case cases[] {
        { "preset strip", &header.presetStrip, { 108, 0, 372, 48 } },
        { "octave read-out", &header.octaveLabel, { 488, 14, 64, 28 } },
        { "octave down", &header.octaveDownChip, { 556, 14, 28, 28 } },
        { "octave up", &header.octaveUpChip, { 588, 14, 28, 28 } },
        { "glide knob", header.glideKnob.get(), { 624, 2, 52, 46 } },
        { "legato", &header.legatoTab, { 684, 14, 58, 28 } },
        { "tempo", &header.tempoDisplay, { 750, 8, 92, 36 } },
        { "gear", &header.settingsButton, { 850, 10, 28, 28 } },
        { "output slider", &header.masterSlider, { 886, 24, 132, 24 } },
        { "level text", &header.levelLabel, { 1026, 20, 58, 28 } },
    };

    // The count must match exactly, so an extra child added to the header fails here.
    ASSERT_EQ (header.getNumChildComponents(), (int) std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.child, nullptr);
        EXPECT_EQ (c.child->getParentComponent(), &header);
        EXPECT_TRUE (c.child->isVisible());
        EXPECT_EQ (c.child->getBounds(), c.bounds);
        EXPECT_TRUE (header.getLocalBounds().contains (c.child->getBounds()));

        for (const auto& other : cases)
        {
            if (other.child != c.child)
            {
                // Each child is checked against the other children's expected bounds, so one
                // misplaced child fails against every neighbour it now overlaps.
                EXPECT_FALSE (c.child->getBounds().intersects (other.bounds)) << other.name;
            }
        }
    }

    // Each divider lies midway in a gap: the strip ends at 480 and the octave read-out starts at
    // 488, giving 484; legato ends at 742 and tempo starts at 750, giving 746; tempo ends at 842
    // and the gear starts at 850, giving 846.
    EXPECT_EQ (header.getDividerXs(), (std::vector<int> { 484, 746, 846 }));
}

TEST_F (HeaderTest, PaintsTheMarkDividersAndGroupCaptions)
{
    // Only the header's own paint runs, with no children, so every ink pixel found below comes
    // from the header itself.
    const auto image = uitest::paintToImage (1100, 48, [this] (juce::Graphics& g) { header.paint (g); }, 1.0f, palette::background);
    const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y); };

    // A line along the bottom.
    for (int x : { 0, 10, 550, 1099 })
    {
        EXPECT_TRUE (uitest::coloursClose (at (x, 47), palette::line)) << x;
        // The row above must stay background, so the line is exactly one pixel high.
        EXPECT_TRUE (uitest::coloursClose (at (x, 46), palette::background)) << x;
    }

    // The diamond around (20, 24) and the wordmark beside it, nothing past the mark zone.
    EXPECT_TRUE (uitest::coloursClose (at (20, 24), palette::textPrimary, 8));
    // Seven pixels to the left and six above the centre are background, which bounds the size of
    // the mark.
    EXPECT_TRUE (uitest::coloursClose (at (20, 18), palette::background));
    EXPECT_TRUE (uitest::coloursClose (at (13, 24), palette::background));
    EXPECT_GT (uitest::countInk (image, { 34, 0, 66, 47 }, palette::background), 60);
    EXPECT_TRUE (uitest::coloursClose (uitest::brightestPixel (image.getClippedImage ({ 34, 0, 66, 47 })), palette::textPrimary, 8));
    // The columns between the wordmark and the preset strip at 108 stay empty.
    EXPECT_EQ (uitest::countInk (image, { 100, 0, 8, 47 }, palette::background), 0);

    // Three 18-px dividers in the middle of the gaps.
    for (int x : { 484, 746, 846 })
    {
        SCOPED_TRACE (x);
        // Rows 15 to 32 are lit and rows 14 and 33 are not, an 18-pixel line; the neighbouring
        // columns checked below show it is one pixel wide.
        EXPECT_TRUE (uitest::coloursClose (at (x, 15), palette::line));
        EXPECT_TRUE (uitest::coloursClose (at (x, 32), palette::line));
        EXPECT_TRUE (uitest::coloursClose (at (x, 14), palette::background));
        EXPECT_TRUE (uitest::coloursClose (at (x, 33), palette::background));
        EXPECT_TRUE (uitest::coloursClose (at (x - 1, 24), palette::background));
        EXPECT_TRUE (uitest::coloursClose (at (x + 1, 24), palette::background));
    }

    // The captions over their groups, and nothing else painted above the controls.
    const auto captions = uitest::paintToImage (1100, 48, [] (juce::Graphics& g)
    {
        g.setFont (makeFont (FontRole::MicroLabel));
        g.setColour (palette::textMuted);
        g.drawText ("VOICE", 488, 2, 254, 12, juce::Justification::centredLeft, true);
        g.drawText ("MASTER", 886, 20, 198, 12, juce::Justification::centredLeft, true);
    }, 1.0f, palette::background);

    for (const juce::Rectangle<int> area : { juce::Rectangle<int> (488, 0, 254, 14), juce::Rectangle<int> (886, 14, 198, 20) })
    {
        SCOPED_TRACE (area.toString());
        // Pixel equality over each caption area proves both the caption text and that nothing else
        // is painted there.
        EXPECT_TRUE (editortest::samePixels (image, captions, area));
        // Without this, two blank areas would also compare equal.
        EXPECT_GT (uitest::countInk (image, area, palette::background), 20);
    }
}

//==============================================================================
TEST_F (HeaderTest, EachControlChangesOnlyItsParameterInGestures)
{
    struct Case
    {
        const char* name;
        const char* id;
        float from;                        // the parameter's value before, in its units
        std::function<void()> act;         // what the user does
        // std::nullopt marks a case where the control must send nothing and leave the value as it
        // was.
        std::optional<float> to;           // the value after; none when nothing may change
        std::function<juce::String()> shown;
        juce::String expectedShown;
    };

    auto& h = header;
    const auto octaveText = [&h] { return h.octaveLabel.getText(); };
    // The chip cases include both ends, where a press past +2 or -2 is ignored; both output resets
    // land on -6 dB, and the glide drag runs far past the top so it ends at the range maximum of 2
    // s.
    const Case cases[] {
        { "octave up", "octave", 2.0f, [&h] { h.octaveUpChip.triggerClick(); }, 3.0f, octaveText, "OCT +1" },
        { "octave down", "octave", 2.0f, [&h] { h.octaveDownChip.triggerClick(); }, 1.0f, octaveText, "OCT " + minus + "1" },
        { "octave up twice", "octave", 2.0f, [&h] { h.octaveUpChip.triggerClick(); h.octaveUpChip.triggerClick(); }, 4.0f, octaveText, "OCT +2" },
        { "octave up at +2", "octave", 4.0f, [&h] { h.octaveUpChip.triggerClick(); }, std::nullopt, octaveText, "OCT +2" },
        { "octave down at -2", "octave", 0.0f, [&h] { h.octaveDownChip.triggerClick(); }, std::nullopt, octaveText, "OCT " + minus + "2" },
        { "legato", "legato", 0.0f, [&h] { h.legatoTab.triggerClick(); }, 1.0f,
          [&h] { return juce::String (h.legatoTab.getToggleState() ? "on" : "off"); }, "on" },
        { "output, Alt-click", "outputGain", -12.0f,
          [&h] { uitest::click (h.masterSlider, { 20.0f, 12.0f }, uitest::leftButton.withFlags (juce::ModifierKeys::altModifier)); },
          -6.0f, [&h] { return h.levelLabel.getText(); }, "-6.0 dB" },
        { "output, double-click", "outputGain", -40.0f, [&h] { uitest::doubleClick (h.masterSlider, { 20.0f, 12.0f }); },
          -6.0f, [&h] { return h.levelLabel.getText(); }, "-6.0 dB" },
        { "glide, drag up", "glideTime", 0.0f, [&h] { uitest::drag (*h.glideKnob, { 26.0f, 30.0f }, { { 26.0f, 20.0f }, { 26.0f, -300.0f } }); },
          2.0f, [&h] { return juce::String (h.glideKnob->getValue(), 2); }, "2.00" },
        { "tempo, typed", "lfoSyncBpm", 120.0f, [&h]
          {
              uitest::doubleClick (h.tempoDisplay, { 40.0f, 18.0f });
              // An ASSERT inside this lambda returns from the lambda only, ending this case's
              // action while the loop goes on.
              ASSERT_NE (h.tempoDisplay.getEditor(), nullptr);
              h.tempoDisplay.getEditor()->insertTextAtCaret ("90");
              uitest::pressKey (*h.tempoDisplay.getEditor(), juce::KeyPress::returnKey);
          },
          90.0f, [&h] { return TransportBpmDisplay::formatBpm (h.tempoDisplay.bpm); }, "90.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from its own value, a tick makes the controls show it, and the recorder
        // is cleared so the setup's events are not counted.
        setPlain (processor, c.id, c.from);
        uitest::runDisplayTick();
        recorder.clear();

        c.act();
        // The tick lets the read-outs catch up with the value the action set before they are
        // compared.
        uitest::runDisplayTick();

        if (c.to.has_value())
        {
            EXPECT_TRUE (gesturesOfOneParameter (recorder.events(), c.id)) << recorder.summary();
            EXPECT_NEAR (plain (processor, c.id), *c.to, 1.0e-3f);
        }
        else
        {
            EXPECT_EQ (recorder.summary(), "");
            EXPECT_NEAR (plain (processor, c.id), c.from, 1.0e-6f);
        }

        EXPECT_EQ (c.shown(), c.expectedShown);
    }

    // A chip press is exactly one gesture with one value.
    setPlain (processor, "octave", 2.0f);
    recorder.clear();
    header.octaveUpChip.triggerClick();
    uitest::runDisplayTick();
    // Octave 3 on its 0 to 4 range normalises to 3 / 4 = 0.750, sent between one begin and one
    // end.
    EXPECT_EQ (recorder.summary(), "octave:begin octave:0.750 octave:end");

    // A click on the tab before the host's change reached it asks for the value the parameter
    // already has: the host hears nothing back.
    setPlain (processor, "legato", 0.0f);
    uitest::runDisplayTick();
    // The tab still shows off here, because the host's change waits for the next tick.
    changeFromAnotherThread ([&] { setPlain (processor, "legato", 1.0f); });
    recorder.clear();
    uitest::click (header.legatoTab, header.legatoTab.getLocalBounds().getCentre().toFloat());
    // The click asks for on, the value the parameter already holds, so no gesture or value reaches
    // the host.
    EXPECT_EQ (recorder.summary(), "");
    uitest::runDisplayTick();
    EXPECT_EQ (plain (processor, "legato"), 1.0f);
    EXPECT_TRUE (header.legatoTab.getToggleState());
}

TEST_F (HeaderTest, ControlsFollowTheHostOnlyOnceTheMessageThreadGetsTheChange)
{
    struct Case
    {
        const char* id;
        float value;
        std::function<juce::String()> shown;
        juce::String before, after;
    };

    auto& h = header;
    const Case cases[] {
        { "octave", 0.0f, [&h] { return h.octaveLabel.getText(); }, "OCT 0", "OCT " + minus + "2" },
        { "glideTime", 0.5f, [&h] { return juce::String (h.glideKnob->getValue(), 3); }, "0.000", "0.500" },
        { "legato", 1.0f, [&h] { return juce::String (h.legatoTab.getToggleState() ? "on" : "off"); }, "off", "on" },
        { "outputGain", -20.0f, [&h] { return juce::String (h.masterSlider.getValue(), 1) + " | " + h.levelLabel.getText(); },
          "-6.0 | -6.0 dB", "-20.0 | -20.0 dB" },
        { "lfo1Sync", 1.0f, [&h] { return juce::String (h.tempoDisplay.synced ? "synced" : "free"); }, "free", "synced" },
        { "lfoSyncBpm", 150.0f, [&h] { return TransportBpmDisplay::formatBpm (h.tempoDisplay.bpm); }, "120", "150" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Fresh processor defaults: octave index 2, no glide, legato off, output at -6 dB, free
        // LFO and 120 BPM.
        ASSERT_EQ (c.shown(), c.before);

        // Host automation calls the listeners on its own thread: nothing happens there.
        changeFromAnotherThread ([&] { setPlain (processor, c.id, c.value); });
        EXPECT_EQ (c.shown(), c.before);

        uitest::runDisplayTick();
        EXPECT_EQ (c.shown(), c.after);
    }

    // No control sent anything back to the host while following.
    for (const auto& e : recorder.events())
        EXPECT_NE (e.kind, uitest::GestureRecorder::Kind::begin) << e.parameterId;
}

TEST_F (HeaderTest, ControlsFollowALoadedPreset)
{
    auto xml = processor.getStateXml();
    ASSERT_NE (xml, nullptr);

    const std::pair<const char*, float> values[] {
        { "octave", 3.0f }, { "glideTime", 1.5f }, { "legato", 1.0f }, { "outputGain", 0.0f }, { "lfo1Sync", 1.0f }, { "lfoSyncBpm", 87.5f },
    };

    // Rewrites the value attribute of matching PARAM children in place, so the applied state
    // differs from the current one only in these six parameters.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        for (const auto& [id, value] : values)
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", (double) value);

    ASSERT_TRUE (processor.applyStateXml (*xml));
    uitest::runDisplayTick();

    // The open header follows; one opened on the loaded sound shows it from the start.
    const auto showsTheLoadedSound = [] (Header& h)
    {
        EXPECT_EQ (h.octaveLabel.getText(), "OCT +1");
        EXPECT_NEAR (h.glideKnob->getValue(), 1.5, 1.0e-4);
        EXPECT_TRUE (h.legatoTab.getToggleState());
        EXPECT_NEAR (h.masterSlider.getValue(), 0.0, 1.0e-4);
        EXPECT_EQ (h.levelLabel.getText(), "0.0 dB");
        EXPECT_TRUE (h.tempoDisplay.synced);
        EXPECT_EQ (TransportBpmDisplay::formatBpm (h.tempoDisplay.bpm), "87.5");
    };

    showsTheLoadedSound (header);
    // This header is built after the load with no tick run, so it must read the values at
    // construction.
    Header opened (processor);
    showsTheLoadedSound (opened);
}

TEST_F (HeaderTest, ManyChangesFromAnotherThreadBringOneRefreshAndNoneReachesAGoneHeader)
{
    RepaintCounter tempoRepaints (header.tempoDisplay);

    // A tempo refresh repaints the read-out only when what it shows changes.
    header.refreshSyncDisplay();
    // Nothing changed, so this refresh must not repaint.
    EXPECT_EQ (tempoRepaints.get(), 0);
    setPlain (processor, "lfoSyncBpm", 133.0f);
    header.refreshSyncDisplay();
    EXPECT_EQ (tempoRepaints.get(), 1);
    tempoRepaints.reset();

    changeFromAnotherThread ([this]
    {
        // 200 rounds of three changes; the last round, i = 199, gives bpm 259, sync index 1 and
        // octave index 4.
        for (int i = 0; i < 200; ++i)
        {
            setPlain (processor, "lfoSyncBpm", 60.0f + (float) i);
            setPlain (processor, "lfo1Sync", (float) (i % 2));
            setPlain (processor, "octave", (float) (i % 5));
        }
    });

    EXPECT_EQ (tempoRepaints.get(), 0);
    // The octave label still shows the fixture's starting value, since nothing is handled until
    // the tick.
    EXPECT_EQ (header.octaveLabel.getText(), "OCT 0");
    uitest::runDisplayTick();
    // Tempo and sync both changed hundreds of times yet cause a single repaint, so refreshes are
    // coalesced until the tick.
    EXPECT_EQ (tempoRepaints.get(), 1); // one refresh for both tempo parameters
    EXPECT_EQ (TransportBpmDisplay::formatBpm (header.tempoDisplay.bpm), "240"); // 259, clamped to the range
    EXPECT_TRUE (header.tempoDisplay.synced); // the last changes: 199 % 2 and 199 % 5
    EXPECT_EQ (header.octaveLabel.getText(), "OCT +2");

    // A refresh still waiting when its header goes runs into nothing, and the header has left
    // its parameters: later changes reach nothing of it (a call into a listener that is gone
    // fails the test under the sanitizer).
    auto doomed = std::make_unique<Header> (processor);
    // Both changes leave refreshes waiting for the doomed header as well as for the fixture's
    // header.
    changeFromAnotherThread ([this] { setPlain (processor, "octave", 1.0f); setPlain (processor, "lfoSyncBpm", 99.0f); });
    doomed.reset();
    uitest::runDisplayTick();
    // The surviving header still gets the waiting change: octave index 1 reads -1.
    EXPECT_EQ (header.octaveLabel.getText(), "OCT " + minus + "1");

    for (const auto* id : { "octave", "lfo1Sync", "lfoSyncBpm" })
        changeFromAnotherThread ([this, id] { setPlain (processor, id, plain (processor, id) > 1.0f ? 0.0f : 1.0f); });

    uitest::runDisplayTick();
}

//==============================================================================
namespace
{
// A play head that counts who asks it, by thread.
struct CountingPlayHead final : juce::AudioPlayHead
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> getPosition() const override
    {
        // Counts by the calling thread, so the test can tell whether the header ever asks the play
        // head.
        ++(juce::MessageManager::getInstance()->isThisTheMessageThread() ? messageThreadCalls : otherThreadCalls);
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    juce::Optional<double> bpm;
    // Atomic and mutable because getPosition is const and is called on the audio thread while the
    // message thread reads the counts.
    mutable std::atomic<int> messageThreadCalls { 0 }, otherThreadCalls { 0 };
};
} // namespace

TEST (HeaderTempo, ShowsTheTempoTheAudioThreadUsedAndNeverAsksThePlayHead)
{
    struct Case
    {
        const char* name;
        bool withPlayHead;
        juce::Optional<double> hostBpm;
        int syncIndex;
        const char* shown;
        juce::Colour valueColour;
    };

    // The cases show formatBpm giving whole numbers at 128 and above and one decimal below, as in
    // 20.0 and 90.0. A free LFO shows the value in the disabled colour, and when no tempo comes
    // from the host the typed 90 is shown.
    const Case cases[] {
        { "host tempo 300", true, 300.0, 1, "300", palette::textSecondary },
        { "host tempo 20", true, 20.0, 1, "20.0", palette::textSecondary },
        { "host tempo, free LFO", true, 128.0, 0, "128", palette::textDisabled },
        { "play head without tempo", true, {}, 1, "90.0", palette::textSecondary },
        { "no play head", false, {}, 0, "90.0", palette::textDisabled },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuarvexAudioProcessor processor;
        CountingPlayHead playHead;
        playHead.bpm = c.hostBpm;
        processor.setPlayHead (c.withPlayHead ? &playHead : nullptr);
        // Prepared before the block so processBlock runs as a host would run it.
        processor.prepareToPlay (48000.0, 64);
        setPlain (processor, "lfo1Sync", (float) c.syncIndex);

        Header header (processor);
        header.setBounds (0, 0, 1100, 48);

        // One block on an audio thread of its own.
        std::thread audio ([&processor]
        {
            juce::AudioBuffer<float> block (2, 64);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
        });
        audio.join();

        // A tempo typed after the block shows without waiting for the next one (when the
        // host gives none); the host's tempo stays shown when it does.
        setPlain (processor, "lfoSyncBpm", 90.0f);
        uitest::runDisplayTick();
        header.refreshSyncDisplay();

        EXPECT_EQ (TransportBpmDisplay::formatBpm (header.tempoDisplay.bpm), c.shown);
        EXPECT_EQ (header.tempoDisplay.synced, c.syncIndex != 0);
        EXPECT_EQ (playHead.messageThreadCalls.load(), 0);
        // With a play head present, exactly one query is expected, the one from the single audio
        // block.
        EXPECT_EQ (playHead.otherThreadCalls.load(), c.withPlayHead ? 1 : 0);

        // What the read-out shows: the value row in the lit or unlit colour.
        const auto image = uitest::paintComponent (header.tempoDisplay, 1.0f, palette::background);
        // The expected read-out is drawn on the control fill, and only rows 16 to 31 of the value
        // row are compared.
        const auto expected = uitest::paintToImage (92, 36, [&c] (juce::Graphics& g)
        {
            g.setFont (makeFont (FontRole::Value));
            g.setColour (c.valueColour);
            g.drawText (c.shown, juce::Rectangle<int> (8, 14, 76, 20), juce::Justification::centredLeft, true);
        }, 1.0f, palette::controlFill);
        EXPECT_TRUE (editortest::samePixels (image, expected, { 8, 16, 76, 16 }));

        // The play head is destroyed before the processor at the end of each loop pass, so the
        // processor must stop pointing at it first.
        processor.setPlayHead (nullptr);
    }
}

//==============================================================================
TEST_F (HeaderTest, StripShowsThePresetAndItsButtonsAndTheGearReachTheEditor)
{
    const auto name = juce::String ("Subterranean Growl With A Very Long Name For The Strip *");
    // Position 7 of 64 is drawn as "07 / 64", the index padded to two digits.
    header.setPresetPosition (7, 64);
    header.setPresetName (name);
    EXPECT_EQ (header.presetStrip.getPresetIndex(), 7);
    EXPECT_EQ (header.presetStrip.getPresetCount(), 64);
    EXPECT_EQ (header.presetStrip.getPresetName(), name);

    // Drawn in the strip's place: "PRESET 07 / 64" over the name.
    const auto image = uitest::paintComponent (header);
    const auto positionLine = uitest::paintToImage (1100, 48, [] (juce::Graphics& g)
    {
        g.setFont (makeFont (FontRole::Label));
        g.setColour (palette::textMuted);
        g.drawText ("PRESET 07 / 64", 144, 0, 204, 24, juce::Justification::centredLeft, true);
    });
    EXPECT_TRUE (editortest::samePixels (image, positionLine, { 144, 0, 204, 24 }));
    // The name row under the position line must carry ink, even though the name is far longer than
    // the strip.
    EXPECT_GT (uitest::countInk (image, { 144, 24, 204, 22 }, juce::Colours::black), 60);

    struct Case { const char* name; juce::Button* button; const char* call; };
    const Case cases[] {
        { "previous arrow", &header.presetStrip.prevButton, "prev" },
        { "next arrow", &header.presetStrip.nextButton, "next" },
        { "BROWSE", &header.presetStrip.browseButton, "browse" },
        { "gear", &header.settingsButton, "settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        calls.clear();
        c.button->triggerClick();
        // Pending messages are run so that any callback delivered later still arrives before the
        // check.
        uitest::runPendingMessages();
        EXPECT_EQ (calls, juce::StringArray (c.call));
    }

    // Unset callbacks are not called, and nothing else changes.
    header.onPrev = header.onNext = header.onBrowse = header.onSettings = nullptr;
    calls.clear();
    recorder.clear();

    for (const auto& c : cases)
        c.button->triggerClick();

    uitest::runPendingMessages();
    EXPECT_TRUE (calls.isEmpty());
    // The buttons must change no parameter either.
    EXPECT_EQ (recorder.summary(), "");
}

TEST_F (HeaderTest, GlideKnobIsADialAloneAndTheOtherControlsAreSetUp)
{
    auto& knob = *header.glideKnob;
    EXPECT_FALSE (knob.showText);
    EXPECT_EQ (knob.getLabel(), "GLIDE");
    EXPECT_EQ (knob.getTitle(), "GLIDE");
    EXPECT_FALSE (knob.isModulatable());
    EXPECT_FALSE (knob.isModulated());

    // The dial is drawn whole inside the bar: ink in the knob's bounds, none on its edges.
    const auto image = uitest::paintComponent (knob, 1.0f, palette::background);
    EXPECT_GT (uitest::countInk (image, palette::background), 200);
    // The two bottom rows stay empty, so the dial fits within the bar's height.
    EXPECT_EQ (uitest::countInk (image, { 0, knob.getHeight() - 2, knob.getWidth(), 2 }, palette::background), 0);

    EXPECT_EQ (header.legatoTab.getTooltip(), "Legato envelope retriggering");
    EXPECT_TRUE (header.tempoDisplay.editable);

    bool allowsClick = true, allowsChildClick = true;
    // With both flags false, clicks on the level text go to what lies behind it.
    header.levelLabel.getInterceptsMouseClicks (allowsClick, allowsChildClick);
    EXPECT_FALSE (allowsClick);
    EXPECT_FALSE (allowsChildClick);
    EXPECT_DOUBLE_EQ (header.masterSlider.getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (header.masterSlider.getMaximum(), 6.0);
    // -6 dB is also the value both output reset cases in the gesture test land on.
    EXPECT_DOUBLE_EQ (header.masterSlider.getDoubleClickReturnValue(), -6.0);
    EXPECT_EQ (header.octaveDownChip.getButtonText(), minus + "1");
    EXPECT_EQ (header.octaveUpChip.getButtonText(), "+1");
}

// Typed entry on GLIDE, as on every other knob: the field shows across the dial (the knob has
// no value row under it), takes the keys typed into the window, also when the window gets the
// focus back from the menu that opened it, and Return applies the value in one gesture.
TEST_F (HeaderTest, GlideTakesATypedValue)
{
    auto& knob = *header.glideKnob;
    // The header is shown in a window so keyboard focus and typed keys behave as they would in a
    // real window.
    uitest::HeadlessWindow window (header);
    auto& glide = *processor.parameters.getParameter ("glideTime");

    struct Case { const char* name; std::function<void()> open; };
    const Case cases[] {
        { "Enter value... from its menu", [&]
          {
              knob.grabKeyboardFocus();          // the right-click focuses the knob
              window.setWindowFocused (false);   // the menu's own window takes the focus
              knob.handleContextMenuResult (6);
              window.setWindowFocused (true);    // and gives it back when it closes
          } },
        { "Return on the knob", [&]
          {
              knob.grabKeyboardFocus();
              window.typeKey (juce::KeyPress (juce::KeyPress::returnKey));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (processor, "glideTime", 0.0f);
        uitest::runPendingMessages();
        // Built after the reset so only the typed entry's events are recorded.
        const uitest::HostRecorder host (processor);

        c.open();
        auto* field = knob.getInlineEditor();
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->isVisible());
        // The field is 48 wide at x 2 on a 52-wide knob, leaving 2 pixels on each side.
        EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (2, 14, 48, 18));   // a whole line of text, centred on the dial
        EXPECT_TRUE (field->hasKeyboardFocus (false));

        for (const auto character : juce::String ("250 ms"))
            window.typeKey (juce::KeyPress ((int) character, {}, character));

        EXPECT_EQ (field->getText(), "250 ms");
        window.typeKey (juce::KeyPress (juce::KeyPress::returnKey));
        uitest::runPendingMessages();

        EXPECT_FALSE (knob.isEditing());
        EXPECT_NEAR (plain (processor, "glideTime"), 0.25f, 1.0e-4f);
        // The expected value is 0.25 s normalised and printed with three decimals, all between one
        // begin and one end.
        EXPECT_EQ (host.summary(), "glideTime:begin glideTime:" + juce::String (glide.convertTo0to1 (0.25f), 3) + " glideTime:end");
    }

    // A click on the knob itself while the field is open takes the focus from the field, which
    // applies what it holds and closes, as a click anywhere else does.
    knob.grabKeyboardFocus();
    window.typeKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (knob.getInlineEditor(), nullptr);
    knob.getInlineEditor()->setText ("100 ms", false);
    // The click lands on the dial, not on the field, so the field loses focus and applies "100
    // ms", which is 0.1 s.
    window.clickAt (knob, { 4.0f, 4.0f });
    uitest::runPendingMessages();
    EXPECT_FALSE (knob.isEditing());
    EXPECT_TRUE (knob.hasKeyboardFocus (false));
    EXPECT_NEAR (plain (processor, "glideTime"), 0.1f, 1.0e-4f);
}
