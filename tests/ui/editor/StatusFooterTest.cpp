/*
 * Tests StatusFooter by painting it at its design size of 1100 x 24 and comparing each text zone,
 * pixel for pixel, with a reference that draws only that text in the MicroLabel font, with the
 * expected colour and justification, on the same background. The footer's getters and static
 * formatters are checked alongside the drawing. Number formatting is run under a comma locale as
 * well. The matrix button's callback, bounds and focus are checked, and a RepaintCounter shows
 * that each setter repaints only when its value really changes.
 */
#include "ui/editor/StatusFooter.h"
#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "EditorTestSupport.h"
#include "support/RepaintCounter.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quarvex::ui;
using quarvex::ui::widgets::StatusFooter;

namespace
{
// Zones of the texts at the design size 1100 x 24.
const juce::Rectangle<int> voiceZone (112, 1, 104, 23);
// The zones meet end to end: voice 112 to 216, status 216 to 906, rate 906 to 1002 and CPU 1002 to
// 1084, which leaves 16 pixels on the right.
const juce::Rectangle<int> statusZone (216, 1, 690, 23);
const juce::Rectangle<int> rateZone (906, 1, 96, 23);
const juce::Rectangle<int> cpuZone (1002, 1, 82, 23);

struct StatusFooterTest : ::testing::Test
{
    StatusFooterTest()
    {
        // The zones above assume this exact size.
        footer.setSize (1100, 24);
        footer.setVisible (true);
    }

    // Painted at scale 1 on the background colour, the same as the reference, so untouched pixels
    // compare equal.
    juce::Image paint() { return uitest::paintComponent (footer, 1.0f, palette::background); }

    // What the footer should show in a zone: the text alone, as the footer draws it.
    static juce::Image reference (const juce::String& text, juce::Rectangle<int> zone, juce::Justification justification, juce::Colour colour)
    {
        // A full-size image, but samePixels compares only inside the zone given, so other texts do
        // not matter.
        return uitest::paintToImage (1100, 24, [&] (juce::Graphics& g)
        {
            g.setFont (makeFont (FontRole::MicroLabel));
            g.setColour (colour);
            g.drawText (text, zone, justification, true);
        }, 1.0f, palette::background);
    }

    QuarvexAudioProcessor processor;
    StatusFooter footer { processor.parameters };
};

TEST_F (StatusFooterTest, ShowsItsInitialValuesUntilTheEditorPushesOthers)
{
    EXPECT_EQ (footer.getVoiceCount(), 1);
    EXPECT_EQ (footer.getStatusText(), "LFO ready");
    EXPECT_DOUBLE_EQ (footer.getSampleRate(), 48000.0);
    EXPECT_FLOAT_EQ (footer.getCpuLoad(), 0.0f);
    EXPECT_FALSE (footer.isMatrixOpen());

    const auto image = paint();
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    // One voice is drawn in the hot colour; the other texts use muted or secondary colours.
    EXPECT_TRUE (editortest::samePixels (image, reference ("VOICE 1", voiceZone, left, palette::hot), voiceZone));
    EXPECT_TRUE (editortest::samePixels (image, reference ("LFO ready", statusZone, left, palette::textMuted), statusZone));
    EXPECT_TRUE (editortest::samePixels (image, reference ("48 kHz", rateZone, right, palette::textSecondary), rateZone));
    EXPECT_TRUE (editortest::samePixels (image, reference ("CPU 0.0%", cpuZone, right, palette::textSecondary), cpuZone));

    // The line along the top.
    EXPECT_EQ (image.getPixelAt (500, 0), palette::line);
    // Row 0 carries the line and row 12 is plain background.
    EXPECT_EQ (image.getPixelAt (500, 12), palette::background);
}

TEST_F (StatusFooterTest, CpuTextHasOneDecimalWhateverTheLocale)
{
    struct Case { float load; const char* text; juce::Colour colour; };
    const Case cases[] {
        { 0.0f, "CPU 0.0%", palette::textSecondary },
        { 3.14159f, "CPU 3.1%", palette::textSecondary },
        { 12.25f, "CPU 12.2%", palette::textSecondary },  // an exact half rounds to even
        { 12.35f, "CPU 12.4%", palette::textSecondary },  // the float lies above 12.35
        { 19.96f, "CPU 20.0%", palette::textSecondary },  // the colour follows the unrounded load
        { 20.0f, "CPU 20.0%", palette::warning },
        { 87.5f, "CPU 87.5%", palette::warning },
        { 100.0f, "CPU 100.0%", palette::warning },
    };

    // Each case runs twice, the second time under a locale whose decimal separator is a comma, and
    // the text must still use a point.
    for (const bool commaLocale : { false, true })
    {
        // Held in a unique_ptr so the comma locale lasts for exactly one pass of the inner loop.
        std::unique_ptr<editortest::ScopedCommaLocale> locale;

        if (commaLocale)
            locale = std::make_unique<editortest::ScopedCommaLocale>();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.text) + (commaLocale ? " (comma locale)" : ""));
            EXPECT_EQ (StatusFooter::formatCpuLoad (c.load), c.text);

            footer.setCpuLoad (c.load);
            const auto image = paint();
            EXPECT_TRUE (editortest::samePixels (image, reference (c.text, cpuZone, juce::Justification::centredRight, c.colour), cpuZone));
        }
    }
}

TEST_F (StatusFooterTest, SampleRateInKilohertz)
{
    struct Case { double hz; const char* text; };
    const Case cases[] {
        { 48000.0, "48 kHz" }, { 96000.0, "96 kHz" }, { 44100.0, "44.1 kHz" }, { 88200.0, "88.2 kHz" },
        { 0.0, "0 kHz" }, { 22050.0, "22.1 kHz" }, { 192000.0, "192 kHz" },
    };

    editortest::ScopedCommaLocale locale;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (StatusFooter::formatSampleRate (c.hz), c.text);

        footer.setSampleRate (c.hz);
        EXPECT_TRUE (editortest::samePixels (paint(), reference (c.text, rateZone, juce::Justification::centredRight, palette::textSecondary), rateZone));
    }
}

TEST_F (StatusFooterTest, VoiceCountAndStatusText)
{
    // Zero voices are drawn in the disabled colour, and no hot pixel may remain in the voice zone.
    footer.setVoiceCount (0);
    footer.setStatusText ("3 modulations active");
    auto image = paint();
    EXPECT_TRUE (editortest::samePixels (image, reference ("VOICE 0", voiceZone, juce::Justification::centredLeft, palette::textDisabled), voiceZone));
    EXPECT_FALSE (editortest::containsColour (image, voiceZone, palette::hot));
    EXPECT_TRUE (editortest::samePixels (image, reference ("3 modulations active", statusZone, juce::Justification::centredLeft, palette::textMuted), statusZone));

    footer.setVoiceCount (1);
    image = paint();
    // Going back to one voice brings the hot colour back.
    EXPECT_TRUE (editortest::containsColour (image, voiceZone, palette::hot));

    // A status too long for its zone ends in an ellipsis instead of running into the sample rate.
    footer.setSize (400, 24);
    footer.setStatusText ("A status line far too long for the little room the footer has left over here");
    image = paint();
    const auto narrowStatus = juce::Rectangle<int> (216, 1, 400 - 16 - 82 - 96 - 216, 23);
    EXPECT_TRUE (editortest::samePixels (image, uitest::paintToImage (400, 24, [&] (juce::Graphics& g)
    {
        g.setFont (makeFont (FontRole::MicroLabel));
        g.setColour (palette::textMuted);
        g.drawText (footer.getStatusText(), narrowStatus, juce::Justification::centredLeft, true);
    }, 1.0f, palette::background), narrowStatus));
}

TEST_F (StatusFooterTest, MatrixButtonTogglesAndReportsEachClickOnce)
{
    auto& button = footer.getMatrixButton();
    // At the design width the button sits at x 16, 2 from the top, and is 88 by 20.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (16, 2, 88, 20));
    EXPECT_EQ (button.getButtonText(), "MATRIX");
    EXPECT_FALSE (button.getClickingTogglesState());
    EXPECT_TRUE (button.getWantsKeyboardFocus());
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    std::vector<bool> reported;
    // The callback records isMatrixOpen at the moment it runs, which shows the state has flipped
    // before the callback fires.
    footer.onMatrixToggle = [&] { reported.push_back (footer.isMatrixOpen()); };

    const auto buttonArea = button.getBounds();
    // The button counts as lit when any pixel inside it has the accent text colour.
    const auto litText = [&] { return editortest::containsColour (paint(), buttonArea, palette::accentText); };
    EXPECT_FALSE (litText());

    button.triggerClick();
    // triggerClick delivers its click through the message queue, so pending messages are run
    // before anything is checked.
    uitest::runPendingMessages();
    EXPECT_EQ (reported, std::vector<bool> ({ true }));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (litText());

    button.triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (reported, std::vector<bool> ({ true, false }));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (litText());

    // The editor's answer lights or darkens the toggle without calling back.
    footer.setMatrixOpen (true);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (litText());
    EXPECT_EQ (reported.size(), 2u);

    // Without a callback a click still toggles.
    footer.onMatrixToggle = nullptr;
    // With no callback set, a click still toggles the state.
    button.triggerClick();
    uitest::runPendingMessages();
    EXPECT_FALSE (footer.isMatrixOpen());
}

TEST_F (StatusFooterTest, MatrixButtonBoundsFollowTheWidth)
{
    struct Case { int width, height; juce::Rectangle<int> bounds; };
    const Case cases[] {
        { 1100, 24, { 16, 2, 88, 20 } },
        { 100, 24, { 16, 2, 68, 20 } },
        { 20, 3, { 16, 2, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        footer.setSize (c.width, c.height);
        EXPECT_EQ (footer.getMatrixButton().getBounds(), c.bounds) << c.width << " x " << c.height;
    }
}

TEST_F (StatusFooterTest, SettersRepaintOnlyOnAChange)
{
    struct Case { const char* name; std::function<void()> same, changed; };
    const Case cases[] {
        { "status text", [this] { footer.setStatusText ("LFO ready"); }, [this] { footer.setStatusText ("No modulations active"); } },
        { "voice count", [this] { footer.setVoiceCount (1); }, [this] { footer.setVoiceCount (0); } },
        { "sample rate", [this] { footer.setSampleRate (48000.0); }, [this] { footer.setSampleRate (44100.0); } },
        { "cpu load", [this] { footer.setCpuLoad (0.0f); }, [this] { footer.setCpuLoad (0.1f); } },
        { "matrix open", [this] { footer.setMatrixOpen (false); }, [this] { footer.setMatrixOpen (true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh counter for each case.
        RepaintCounter repaints (footer);

        // The same value as the initial one shown in the first test causes no repaint.
        c.same();
        EXPECT_EQ (repaints.get(), 0);

        c.changed();
        EXPECT_GT (repaints.get(), 0);

        // The new value again: nothing.
        repaints.reset();
        // Setting the new value a second time does nothing either.
        c.changed();
        EXPECT_EQ (repaints.get(), 0);
    }

    // A value within JUCE's approximately-equal tolerance of the shown one (a step of one unit
    // in the last place) counts as the same; a few steps more is a change.
    struct Near { const char* name; std::function<void()> set; bool repaints; };
    const Near near[] {
        { "sample rate, one step up", [this] { footer.setSampleRate (std::nextafter (44100.0, 1.0e9)); }, false },
        { "sample rate, one step down", [this] { footer.setSampleRate (std::nextafter (44100.0, 0.0)); }, false },
        { "sample rate, four steps up", [this] { footer.setSampleRate (44100.0 + 4.0 * (std::nextafter (44100.0, 1.0e9) - 44100.0)); }, true },
        { "cpu load, one step up", [this] { footer.setCpuLoad (std::nextafter (0.1f, 1.0f)); }, false },
        { "cpu load, four steps up", [this] { footer.setCpuLoad (0.1f + 4.0f * (std::nextafter (0.1f, 1.0f) - 0.1f)); }, true },
    };

    // The loop left the sample rate at 44100 and the CPU load at 0.1, the values the near cases
    // step away from.
    ASSERT_EQ (footer.getSampleRate(), 44100.0);

    for (const auto& c : near)
    {
        SCOPED_TRACE (c.name);
        // A counter for each case, so one case's repaint cannot count for the next.
        RepaintCounter repaints (footer);
        c.set();
        EXPECT_EQ (repaints.get() > 0, c.repaints);
    }
}
} // namespace
