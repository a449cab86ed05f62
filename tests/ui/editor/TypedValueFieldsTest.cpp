#include "../cards/SynthCardTestSupport.h"

#include "ui/editor/Header.h"
#include "ui/editor/SingleCanvasView.h"
#include "support/UiTestSupport.h"

#include <charconv>
#include <map>
#include <tuple>

using namespace cardtest;
using quarvex::ui::views::SingleCanvasView;

namespace
{
using TypedValueFieldsTest = CardTest;

// The decimals of three significant digits (the shortest text of each, and the value it reads
// as) whose magnitudes lie in the four decades below the largest magnitude of min..max, within
// min..max: for a cutoff knob (20..20000) 20.0 to 99.9, 100 to 999, 1000 to 9990 and 10000 to
// 20000.
std::vector<std::pair<juce::String, double>> threeDigitDecimals (double min, double max)
{
    std::vector<std::pair<juce::String, double>> decimals;
    const int top = (int) std::floor (std::log10 (std::max (std::abs (min), std::abs (max))));

    for (int exponent = top - 3; exponent <= top; ++exponent)
    {
        for (int mantissa = 100; mantissa <= 999; ++mantissa)
        {
            // mantissa x 10^(exponent - 2), written exactly.
            const int decimalPlaces = std::max (0, 2 - exponent);
            juce::String digits (mantissa);

            if (exponent > 2)
                digits += juce::String::repeatedString ("0", exponent - 2);

            if (decimalPlaces > 0)
                digits = (decimalPlaces >= digits.length() ? "0." + juce::String::repeatedString ("0", decimalPlaces - digits.length()) + digits
                                                           : digits.dropLastCharacters (decimalPlaces) + "." + digits.getLastCharacters (decimalPlaces));

            // The shortest form: no trailing zeros after the point.
            if (digits.containsChar ('.'))
                digits = digits.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

            for (const auto& text : { digits, "-" + digits })
            {
                double value = 0.0;
                const auto utf8 = text.toStdString();
                std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);

                if (value >= min && value <= max)
                    decimals.emplace_back (text, value);
            }
        }
    }

    return decimals;
}

std::vector<float> normalisedValues (QuarvexAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}
} // namespace

// Every knob of the canvas, its typed-value field opened and confirmed as it opened, with
// Return or by the window losing the keyboard focus: no parameter moves, no gesture reaches
// the host and the sound is not marked changed. The values are off any round figure, the LFO
// rate off the centre of its division, and the LFO both free and synced (where the field
// opens with the division's label).
TEST_F (TypedValueFieldsTest, AFieldConfirmedAsItOpenedChangesNothing)
{
    SingleCanvasView canvas (processor);
    canvas.setBounds (0, 0, 1100, 532);
    uitest::HeadlessWindow window (canvas);

    std::vector<KnobWidget*> knobs;
    uitest::collectComponents (canvas, knobs);
    ASSERT_GE (knobs.size(), 20u);

    int index = 0;
    for (auto* p : processor.getParameters())
        if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
            p->setValueNotifyingHost (0.137f + 0.71f * std::fmod ((float) ++index * 0.618034f, 1.0f));

    auto& rate = parameter ("lfo1Rate");
    rate.setValueNotifyingHost (0.62f);

    enum class Way { returnKey, focusLoss };

    for (const bool synced : { false, true })
    {
        matrix::setChoiceIndex (processor.parameters, "lfo1Sync", synced ? 1 : 0);
        uitest::runDisplayTick();

        for (auto* knob : knobs)
        {
            for (const auto way : { Way::returnKey, Way::focusLoss })
            {
                SCOPED_TRACE (knob->getLabel() + (synced ? ", synced" : ", free") + (way == Way::returnKey ? ", Return" : ", focus loss"));
                processor.presetDirty.store (false);
                const auto before = normalisedValues (processor);
                uitest::GestureRecorder gestures (processor);
                uitest::HostRecorder host (processor);

                knob->enterEditMode();
                auto* field = knob->getInlineEditor();
                ASSERT_NE (field, nullptr);
                ASSERT_TRUE (field->hasKeyboardFocus (false));

                if (knob == &canvas.lfoCard.getRateKnob() && synced)
                {
                    EXPECT_EQ (field->getText(), "1/12");
                }

                if (way == Way::returnKey)
                {
                    EXPECT_TRUE (window.typeKey (juce::KeyPress (juce::KeyPress::returnKey)));
                }
                else
                {
                    window.setWindowFocused (false);
                    window.setWindowFocused (true);
                }

                uitest::runPendingMessages();
                EXPECT_FALSE (knob->isEditing());
                EXPECT_EQ (normalisedValues (processor), before);
                EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
                EXPECT_EQ (host.summary(), "");
                EXPECT_FALSE (processor.presetDirty.load());
            }
        }
    }
}

// A value typed into a knob's field reopens as typed: the field opens again with the value's
// own text, the value row and the copied value come from that same value. The value goes to
// the parameter and back (the parameter keeps the plain value of its float position, the
// knob is shown the plain value of that kept value's position), which for some values lands
// off the one conversion's result: 100 in CUTOFF reopened as 100.000060, 1050 as 1049.999500,
// 0.012 in ATTACK as 0.011999990. Every three-significant-digit value of four decades, on one
// knob of each kind of range the canvas has (CUTOFF, GLIDE, the envelope times, RATE and the
// linear ranges), typed twice: the second time the parameter holds it already.
TEST_F (TypedValueFieldsTest, ATypedValueReopensAsTyped)
{
    // The header (GLIDE) above the canvas, as in the editor.
    juce::Component content;
    quarvex::ui::Header header (processor);
    SingleCanvasView canvas (processor);
    content.setBounds (0, 0, 1100, 620);
    header.setBounds (0, 0, 1100, 88);
    canvas.setBounds (0, 88, 1100, 532);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (canvas);
    uitest::HeadlessWindow window (content);
    matrix::setChoiceIndex (processor.parameters, "lfo1Sync", 0);

    std::vector<KnobWidget*> knobs;
    uitest::collectComponents (content, knobs);

    // One knob for each range: its ends and its curve (where its middle value lies).
    std::map<std::tuple<double, double, double>, KnobWidget*> kinds;

    for (auto* knob : knobs)
    {
        const auto min = knob->getMinimum(), max = knob->getMaximum();
        kinds.emplace (std::make_tuple (min, max, knob->valueToProportionOfLength (0.5 * (min + max))), knob);
    }

    juce::StringArray labels;
    for (const auto& kind : kinds)
        labels.add (kind.second->getLabel());

    SCOPED_TRACE ("kinds: " + labels.joinIntoString (", "));
    ASSERT_GE (kinds.size(), 10u);

    for (const auto* label : { "CUTOFF", "GLIDE", "RATE", "A" })
        EXPECT_TRUE (labels.contains (label)) << label;

    size_t typed = 0;

    for (const auto& kind : kinds)
    {
        auto& knob = *kind.second;
        const auto decimals = threeDigitDecimals (knob.getMinimum(), knob.getMaximum());
        int wrong = 0;

        for (const auto& [text, value] : decimals)
        {
            for (int time = 0; time < 2; ++time)
            {
                knob.enterEditMode();
                ASSERT_NE (knob.getInlineEditor(), nullptr);
                knob.getInlineEditor()->setText (text, false);
                knob.commitEdit (true);

                knob.enterEditMode();
                const auto reopened = knob.getInlineEditor()->getText();
                knob.cancelEdit();
                uitest::runPendingMessages();

                const auto shown = knob.getShownValue();

                if (reopened != KnobWidget::defaultEditText (value) || shown != value)
                {
                    if (++wrong <= 5)
                        ADD_FAILURE() << knob.getLabel() << ": " << text << " reopens \"" << reopened << "\", shows "
                                      << juce::String (shown, 12) << (time == 0 ? "" : " (typed again)");
                }
            }
        }

        EXPECT_EQ (wrong, 0) << knob.getLabel() << ": of " << decimals.size() << " values typed twice";
        typed += decimals.size();
    }

    EXPECT_GT (typed, 30000u);
}
