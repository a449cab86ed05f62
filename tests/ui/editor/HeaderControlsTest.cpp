/*
 * Tests the header's gear button, octave step chips and master output slider by painting them to
 * images and driving them with synthetic clicks, key presses and mouse events. The buttons are
 * checked for name, size, focus, cursor and click reporting, then for glyph colour in each state
 * and the gear's shape, by sampling pixels. The slider is bound to the processor's "outputGain"
 * parameter through the program's own attachment, and a gesture recorder logs begin, value and end
 * events. With that log the tests check that Alt-click and double-click make one gesture, that a
 * plain click does not jump, and that the slider follows the host, another thread and a loaded
 * state.
 */
#include "ui/editor/MasterSlider.h"
#include "ui/editor/SettingsButton.h"
#include "ui/editor/StepChip.h"
#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/SliderAttachment.h"
#include "EditorTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace quarvex::ui;

namespace
{
// The down chip's label is a minus sign given as UTF-8 bytes (not the ASCII hyphen) followed by 1;
// the font test below checks that the face really draws it.
const juce::String minusOne = juce::String::fromUTF8 ("\xe2\x88\x92" "1");

template <typename ButtonType>
juce::Image paintButton (ButtonType& button, bool highlighted, bool down)
{
    // Calls the button's paintButton directly with the given flags, so hover and pressed looks are
    // drawn without any real mouse over the button.
    return uitest::paintToImage (button.getWidth(), button.getHeight(),
                                 [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); },
                                 1.0f, palette::background);
}

int clicksOf (juce::Button& button, const std::function<void()>& gesture)
{
    // The handler captures this local counter by reference, which is why it is cleared again
    // before returning.
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    gesture();
    // Pumps the message queue in case the click or key is delivered asynchronously; without this
    // the count could read 0.
    uitest::runPendingMessages();
    button.onClick = nullptr;
    return clicks;
}

//==============================================================================
// Gear and step chips

TEST (HeaderButtons, GearAndChipsAreFocusableHandCursorSquares)
{
    SettingsButton gear;
    StepChip up ("+1"), down (minusOne);

    EXPECT_EQ (gear.getName(), "settings");
    EXPECT_EQ (gear.getTitle(), "Settings");
    EXPECT_EQ (gear.getTooltip(), "Settings");

    // The text is a juce::String rather than a const char*, because minusOne is not a literal.
    struct Case { const char* name; juce::Button* button; const char* title; const juce::String text; };
    const Case cases[] {
        { "up", &up, "Octave up", "+1" },
        { "down", &down, "Octave down", minusOne },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.button->getTitle(), c.title);
        EXPECT_EQ (c.button->getButtonText(), c.text);
        EXPECT_EQ (c.button->getName(), c.text);
        EXPECT_TRUE (c.button->getTooltip().isEmpty());
    }

    // The casts give the initializer list one element type for the three different button classes.
    for (juce::Button* b : { (juce::Button*) &gear, (juce::Button*) &up, (juce::Button*) &down })
    {
        SCOPED_TRACE (b->getName());
        // All three are 28 by 28 at the origin straight after construction, with no layout
        // applied.
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (0, 0, 28, 28));
        EXPECT_TRUE (b->getWantsKeyboardFocus());
        EXPECT_FALSE (b->getClickingTogglesState());
        EXPECT_TRUE (b->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        // A click or Return reports once each; they never toggle.
        EXPECT_EQ (clicksOf (*b, [b] { b->triggerClick(); }), 1);
        EXPECT_EQ (clicksOf (*b, [b] { uitest::pressKey (*b, juce::KeyPress::returnKey); }), 1);
        // After one click and one Return the toggle state is still off, so neither gesture toggles
        // it.
        EXPECT_FALSE (b->getToggleState());
    }
}

TEST (HeaderButtons, GlyphColourFollowsTheState)
{
    struct Case { const char* name; bool highlighted, down, enabled, parentEnabled; juce::Colour expected; };
    const Case cases[] {
        { "normal", false, false, true, true, palette::textSecondary },
        { "hover", true, false, true, true, palette::textPrimary },
        { "pressed", true, true, true, true, palette::textPrimary },
        { "disabled", false, false, false, true, palette::textDisabled },
        { "disabled under the mouse", true, false, false, true, palette::textDisabled },
        { "parent disabled", false, false, true, false, palette::textDisabled },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh parent and buttons for each case, so a disabled state from one case cannot leak
        // into the next; disabling the parent must grey the children even though they themselves
        // stay enabled.
        juce::Component parent;
        SettingsButton gear;
        StepChip chip ("+1");
        parent.addAndMakeVisible (gear);
        parent.addAndMakeVisible (chip);
        gear.setEnabled (c.enabled);
        chip.setEnabled (c.enabled);
        parent.setEnabled (c.parentEnabled);

        const juce::Image images[] { paintButton (gear, c.highlighted, c.down), paintButton (chip, c.highlighted, c.down) };

        for (const auto& image : images)
        {
            // The glyph colour is taken as the image's brightest pixel; the test relies on the
            // glyph being lighter than the chip fill and the background.
            const auto brightest = uitest::brightestPixel (image);
            EXPECT_TRUE (uitest::coloursClose (brightest, c.expected, 4)) << brightest.toDisplayString (true);
        }
    }
}

TEST (HeaderButtons, GearHasARingAHubAndEightSpokes)
{
    SettingsButton gear;
    const auto image = paintButton (gear, false, false);
    // A point has ink when its pixel differs from the chip fill by more than tolerance 40; floor
    // picks the pixel that contains the fractional point.
    const auto ink = [&] (float x, float y)
    {
        return ! uitest::coloursClose (image.getPixelAt ((int) std::floor (x), (int) std::floor (y)), palette::controlFill, 40);
    };

    EXPECT_TRUE (ink (14.0f, 14.0f));  // hub
    EXPECT_TRUE (ink (9.0f, 14.0f));   // ring, left
    EXPECT_TRUE (ink (14.0f, 19.0f));  // ring, bottom
    EXPECT_FALSE (ink (11.5f, 14.0f)); // between hub and ring
    EXPECT_FALSE (ink (20.5f, 14.0f)); // between ring and spoke

    for (int i = 0; i < 8; ++i)
    {
        // Spokes are 45 degrees apart, sampled 9.2 px from the centre (14, 14); for example i = 2
        // gives the point (14, 23.2), straight below the hub.
        const float a = (float) i * juce::MathConstants<float>::twoPi / 8.0f;
        EXPECT_TRUE (ink (14.0f + 9.2f * std::cos (a), 14.0f + 9.2f * std::sin (a))) << "spoke " << i;
    }

    // Nothing beyond the spokes' ends but the chip.
    EXPECT_FALSE (ink (14.0f, 25.5f));
    EXPECT_FALSE (ink (2.5f, 14.0f));
}

TEST (HeaderButtons, ChipsDrawTheirTextCentredInTheLabelFont)
{
    for (const auto& text : { juce::String ("+1"), minusOne })
    {
        SCOPED_TRACE (text);
        StepChip chip (text);
        const auto drawn = paintButton (chip, false, false);
        // The expected image repeats the chip's drawing with the chip background helper, the
        // secondary text colour and the Label font role, so any pixel of difference fails.
        const auto expected = uitest::paintToImage (28, 28, [&] (juce::Graphics& g)
        {
            paintChipBackground (g, { 0.0f, 0.0f, 28.0f, 28.0f }, false, false, false, false, true);
            g.setColour (palette::textSecondary);
            g.setFont (makeFont (FontRole::Label));
            g.drawText (text, 0, 0, 28, 28, juce::Justification::centred, true);
        }, 1.0f, palette::background);

        EXPECT_TRUE (editortest::samePixels (drawn, expected, drawn.getBounds()));
        // The glyphs exist in the face: the minus sign is drawn, not left blank.
        EXPECT_GT (uitest::countInk (drawn, { 6, 8, 8, 12 }, palette::controlFill, 40), 3);
    }
}

//==============================================================================
// Master slider, bound to "outputGain" as the header binds it: through the program's own
// slider attachment

struct MasterSliderTest : ::testing::Test
{
    MasterSliderTest()
    {
        // Gives the slider its 132 px width before binding, so proportions and paint positions
        // below are in that geometry.
        slider.setBounds (0, 0, 132, 24);
        attachment = widgets::attachSliderToParameter (processor.parameters, "outputGain", slider);
    }

    // Drops the attachment in the destructor body, before any member, the recorder included, is
    // destroyed.
    ~MasterSliderTest() override { attachment.reset(); }

    void setDb (float db)
    {
        // Goes through the host-facing setter in normalised units; the message pump then lets the
        // attachment's update reach the slider.
        gain.setValueNotifyingHost (gain.convertTo0to1 (db));
        uitest::runPendingMessages();
    }

    // Reads the parameter rather than the slider, so the checks see what the host would see.
    float db() const { return gain.convertFrom0to1 (gain.getValue()); }

    juce::Image paint() { return uitest::paintComponent (slider, 1.0f, palette::background); }

    QuarvexAudioProcessor processor;
    // Bound after processor is constructed, since members are initialised in declaration order.
    juce::RangedAudioParameter& gain = *processor.parameters.getParameter ("outputGain");
    MasterSlider slider;
    std::unique_ptr<widgets::SliderAttachment> attachment;
    uitest::GestureRecorder recorder { processor };
};

TEST_F (MasterSliderTest, TakesTheParameterRangeAndDefault)
{
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
    EXPECT_TRUE (slider.getWantsKeyboardFocus());
    EXPECT_TRUE (slider.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 6.0);
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), -6.0);
    // Near rather than exact, because the value passes through the parameter's normalised float.
    EXPECT_NEAR (slider.getValue(), -6.0, 1.0e-4);

    // Unbound, the slider already returns to −6.
    MasterSlider bare;
    EXPECT_DOUBLE_EQ (bare.getDoubleClickReturnValue(), -6.0);
}

TEST_F (MasterSliderTest, AltClickAndDoubleClickSetMinusSixAsOneGesture)
{
    // The normalised value of −6 dB written with three decimals, the form in which the recorder
    // summary shows values.
    const auto minusSix = juce::String (gain.convertTo0to1 (-6.0f), 3);

    setDb (0.0f);
    recorder.clear();
    // At 0 dB the thumb sits far from x 20, so the change can come only from Alt-click, not from a
    // jump to the mouse.
    uitest::click (slider, { 20.0f, 12.0f }, uitest::leftButton.withFlags (juce::ModifierKeys::altModifier));
    EXPECT_NEAR (db(), -6.0f, 1.0e-4f);
    EXPECT_EQ (recorder.summary(), "outputGain:begin outputGain:" + minusSix + " outputGain:end");

    // Alt-press and drag, Alt let go during the drag: the drag goes nowhere, also after an
    // earlier plain press.
    setDb (0.0f);
    // An earlier plain press first, so a leftover drag state from it would show up in the Alt
    // case.
    uitest::click (slider, { 100.0f, 12.0f });
    recorder.clear();
    const auto alt = uitest::leftButton.withFlags (juce::ModifierKeys::altModifier);
    slider.mouseDown (uitest::mouseEvent (slider, { 20.0f, 12.0f }, alt));
    slider.mouseDrag (uitest::mouseEvent (slider, { 60.0f, 12.0f }, alt, 1, true, juce::Point<float> (20.0f, 12.0f)));
    // The drag continues without Alt after the Alt press; the value must still stay at −6 dB.
    slider.mouseDrag (uitest::mouseEvent (slider, { 40.0f, 12.0f }, uitest::leftButton, 1, true, juce::Point<float> (20.0f, 12.0f)));
    slider.mouseUp (uitest::mouseEvent (slider, { 40.0f, 12.0f }, uitest::leftButton, 1, true, juce::Point<float> (20.0f, 12.0f)));
    EXPECT_NEAR (db(), -6.0f, 1.0e-4f);
    EXPECT_EQ (recorder.summary(), "outputGain:begin outputGain:" + minusSix + " outputGain:end");

    setDb (-40.0f);
    recorder.clear();
    uitest::doubleClick (slider, { 20.0f, 12.0f });
    EXPECT_NEAR (db(), -6.0f, 1.0e-4f);

    // The clicks' presses open and close empty gestures; the change is one gesture of its own.
    const auto events = recorder.events();
    int values = 0, begins = 0, ends = 0;

    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ (events[i].parameterId, "outputGain");
        begins += events[i].kind == uitest::GestureRecorder::Kind::begin ? 1 : 0;
        ends += events[i].kind == uitest::GestureRecorder::Kind::end ? 1 : 0;

        if (events[i].kind == uitest::GestureRecorder::Kind::value)
        {
            ++values;
            // A value event needs a neighbour on each side; asserting here stops before indexing
            // past either end of the list.
            ASSERT_TRUE (i > 0 && i + 1 < events.size());
            EXPECT_EQ (events[i - 1].kind, uitest::GestureRecorder::Kind::begin);
            EXPECT_EQ (events[i + 1].kind, uitest::GestureRecorder::Kind::end);
        }
    }

    EXPECT_EQ (values, 1);
    // Equal counts mean every gesture opened by the double-click's presses was also closed.
    EXPECT_EQ (begins, ends);
}

TEST_F (MasterSliderTest, APlainClickDoesNotJumpAndADragMovesRelatively)
{
    setDb (-30.0f);
    recorder.clear();

    // Far left of the thumb (which sits near x 72): no jump to the mouse.
    uitest::click (slider, { 5.0f, 12.0f });
    EXPECT_NEAR (db(), -30.0f, 1.0e-4f);

    uitest::drag (slider, { 5.0f, 12.0f }, { { 15.0f, 12.0f }, { 25.0f, 12.0f } });
    EXPECT_GT (db(), -30.0f + 5.0f);          // 20 px to the right: up by roughly 10 dB
    EXPECT_LT (db(), -30.0f + 20.0f);

    // Only the output level moved, and every gesture was closed.
    const auto summary = recorder.summary ("outputGain");
    // Only the outputGain events are summarised, and the log must open with a begin and close with
    // an end.
    EXPECT_TRUE (summary.startsWith ("begin")) << summary;
    EXPECT_TRUE (summary.endsWith ("end")) << summary;

    for (const auto& e : recorder.events())
        EXPECT_EQ (e.parameterId, "outputGain");
}

TEST_F (MasterSliderTest, FillAndThumbSitLinearlyInDecibels)
{
    struct Case { float db; int x; };
    // The fill spans (dB + 60) / 66 of the width; for example −27 dB gives 33 / 66 × 132 = 66 px,
    // and −12 dB gives 96 px.
    const Case cases[] {
        { -12.0f, 96 },  // 48 / 66 of 132
        { -60.0f, 0 },
        { 6.0f, 132 },
        { -27.0f, 66 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        setDb (c.db);
        EXPECT_NEAR (slider.valueProportion() * 132.0, (double) c.x, 1.0e-3);

        const auto image = paint();
        // jlimit keeps the 6 dB case at x 132 inside the 132-pixel-wide image.
        EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (juce::jlimit (0, 131, c.x), 12), palette::textPrimary, 3)); // thumb

        // Checks the accent fill 7 px left of the thumb only when that point lies inside the
        // image, and the unfilled track 7 px to the right likewise.
        if (c.x >= 8)
        {
            EXPECT_EQ (image.getPixelAt (c.x - 7, 12), palette::accent);
        }

        if (c.x <= 124)
        {
            EXPECT_EQ (image.getPixelAt (c.x + 7, 12), palette::controlFill);
        }

        EXPECT_EQ (image.getPixelAt (juce::jlimit (0, 131, c.x + 20), 2), palette::background); // thin track only
    }
}

TEST_F (MasterSliderTest, FollowsTheParameterFromTheHostAnotherThreadAndAPreset)
{
    setDb (-24.0f);
    EXPECT_NEAR (slider.getValue(), -24.0, 1.0e-3);

    // Cycles the normalised value through 0.0 to 0.9 five hundred times off the message thread,
    // ending at −3 dB; join makes sure all writes happen before the tick.
    std::thread automation ([this]
    {
        for (int i = 0; i < 500; ++i)
            gain.setValueNotifyingHost ((float) (i % 10) / 10.0f);

        gain.setValueNotifyingHost (gain.convertTo0to1 (-3.0f));
    });
    automation.join();
    uitest::runDisplayTick();   // a change from another thread shows at the display clock's next tick
    EXPECT_NEAR (slider.getValue(), -3.0, 1.0e-3);

    auto state = processor.getStateXml();
    ASSERT_NE (state, nullptr);
    auto* param = state->getChildByAttribute ("id", "outputGain");
    ASSERT_NE (param, nullptr);
    // The state stores the value in decibels, so −48 here shows as −48 on the slider.
    param->setAttribute ("value", -48.0);
    ASSERT_TRUE (processor.applyStateXml (*state));
    uitest::runPendingMessages();
    EXPECT_NEAR (slider.getValue(), -48.0, 1.0e-3);
    // −48 dB lies 12 dB above the minimum, so the thumb is at 12 / 66 × 132 = 24 px.
    EXPECT_TRUE (uitest::coloursClose (paint().getPixelAt ((int) std::round (12.0 / 66.0 * 132.0), 12), palette::textPrimary, 3));
}
} // namespace
