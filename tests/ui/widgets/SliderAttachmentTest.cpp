/*
 * Checks attachSliderToParameter, which ties a juce::Slider to one parameter of the processor's
 * tree. The returned attachment copies the parameter's plain range and current value into the
 * slider and carries later changes both ways. It wraps a drag in one host gesture and stops acting
 * once it is destroyed. Parameter-to-slider updates travel through the message queue, so tests run
 * pending messages before reading the slider, while slider changes sent with synchronous
 * notification are read back at once. An id that matches no parameter still yields an attachment
 * object, but one that is not attached and leaves the slider untouched.
 */
#include "ui/widgets/SliderAttachment.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using quarvex::ui::widgets::attachSliderToParameter;

namespace
{
struct SliderAttachmentTest : ::testing::Test
{
    // A 24 by 200 vertical slider with no text box gives the drags a known track: points at x 12
    // lie on it, and moving up from y 150 raises the value.
    SliderAttachmentTest()
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setBounds (0, 0, 24, 200);
    }

    // Each test's attachment is a local of the test body, so it is destroyed before the slider and
    // the processor it refers to.
    QuarvexAudioProcessor processor;
    juce::Slider slider;
};

TEST_F (SliderAttachmentTest, BoundSliderTakesTheRangeAndValueOfItsParameter)
{
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    ASSERT_NE (cutoff, nullptr);
    // Set before attaching, so the checks after construction show that the attachment reads the
    // parameter's current plain value, 1000, and not a default.
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (1000.0f));

    auto attachment = attachSliderToParameter (processor.parameters, "filterCutoff", slider);
    ASSERT_NE (attachment, nullptr);
    EXPECT_TRUE (attachment->isAttached());
    EXPECT_EQ (attachment->getParameter(), cutoff);
    // The slider takes the parameter's plain range of 20 to 20000, not the normalised 0 to 1.
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 20000.0);
    EXPECT_NEAR (slider.getValue(), 1000.0, 0.5);

    // Parameter to slider.
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (440.0f));
    // Parameter changes reach the slider through the message queue, so the queue is run before the
    // slider is read.
    uitest::runPendingMessages();
    EXPECT_NEAR (slider.getValue(), 440.0, 0.5);

    // Slider to parameter.
    slider.setValue (5000.0, juce::sendNotificationSync);
    // Synchronous notification makes the attachment write the parameter inside setValue, so no
    // queue run is needed; the 1 Hz tolerance covers the float round trip through the normalised
    // value.
    EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValue()), 5000.0f, 1.0f);
}

TEST_F (SliderAttachmentTest, DraggingTheBoundSliderSendsOneGesture)
{
    auto attachment = attachSliderToParameter (processor.parameters, "oscDrift", slider);
    uitest::GestureRecorder recorder (processor);

    // One press at y 150, two upward moves, then release: the whole drag must be a single gesture,
    // not one gesture per move.
    uitest::drag (slider, { 12.0f, 150.0f }, { { 12.0f, 120.0f }, { 12.0f, 100.0f } });

    const auto events = recorder.events();
    // At least a begin, one value and an end; how many value events come between depends on how
    // many moves change the value.
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, uitest::GestureRecorder::Kind::begin);
    EXPECT_EQ (events.back().kind, uitest::GestureRecorder::Kind::end);
    int begins = 0, ends = 0;

    for (const auto& e : events)
    {
        EXPECT_EQ (e.parameterId, "oscDrift");
        begins += e.kind == uitest::GestureRecorder::Kind::begin ? 1 : 0;
        ends += e.kind == uitest::GestureRecorder::Kind::end ? 1 : 0;
    }

    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_GT (processor.parameters.getParameter ("oscDrift")->getValue(), 0.0f);
}

TEST_F (SliderAttachmentTest, UnknownIdLeavesTheSliderUnbound)
{
    // The slider gets a range and value that no parameter here has, so any copying from a
    // parameter would show in the checks below.
    slider.setRange (0.0, 10.0);
    slider.setValue (3.0, juce::dontSendNotification);
    uitest::GestureRecorder recorder (processor);

    // A missing id, an empty id, and one that differs from filterCutoff only in case: none of them
    // binds, so the lookup is case-sensitive.
    for (const auto* id : { "noSuchParameter", "", "FILTERCUTOFF" })
    {
        SCOPED_TRACE (id);
        auto attachment = attachSliderToParameter (processor.parameters, id, slider);
        ASSERT_NE (attachment, nullptr);
        EXPECT_FALSE (attachment->isAttached());
        EXPECT_EQ (attachment->getParameter(), nullptr);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), 10.0);
        EXPECT_DOUBLE_EQ (slider.getValue(), 3.0);

        // Dragging and setting an unbound slider must reach no parameter; the value is put back to
        // 3 so each pass starts from the same state.
        uitest::drag (slider, { 12.0f, 150.0f }, { { 12.0f, 50.0f } });
        slider.setValue (3.0, juce::sendNotificationSync);
    }

    // The recorder spans all three passes, so a stray gesture from any of them fails here.
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}

TEST_F (SliderAttachmentTest, DestroyedAttachmentStopsFollowingTheParameter)
{
    auto* drift = processor.parameters.getParameter ("oscDrift");
    auto attachment = attachSliderToParameter (processor.parameters, "oscDrift", slider);
    drift->setValueNotifyingHost (0.25f);
    uitest::runPendingMessages();
    // The slider shows the normalised 0.25 unchanged, so oscDrift's plain range coincides with 0
    // to 1 in these checks.
    EXPECT_NEAR (slider.getValue(), 0.25, 1e-6);

    // After the reset, the parameter moving to 0.75 must not reach the slider, and a slider change
    // must not reach the parameter.
    attachment.reset();
    drift->setValueNotifyingHost (0.75f);
    uitest::runPendingMessages();
    EXPECT_NEAR (slider.getValue(), 0.25, 1e-6);

    slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (drift->getValue(), 0.75f);
}
} // namespace

TEST_F (SliderAttachmentTest, DestroyedMidDragEndsTheGestureItOpened)
{
    auto* drift = processor.parameters.getParameter ("oscDrift");
    auto attachment = attachSliderToParameter (processor.parameters, "oscDrift", slider);
    // HostRecorder records what the host is told, and its summary is compared as text.
    const uitest::HostRecorder host (processor);

    const juce::Point<float> from { 12.0f, 150.0f }, to { 12.0f, 120.0f };
    // mouseDown and mouseDrag are called directly with no mouseUp, so the gesture is still open
    // when the attachment is destroyed.
    slider.mouseDown (uitest::mouseEvent (slider, from, uitest::leftButton, 1, false, from));
    slider.mouseDrag (uitest::mouseEvent (slider, to, uitest::leftButton, 1, true, from));
    const auto dragged = host.summary();
    EXPECT_TRUE (dragged.startsWith ("oscDrift:begin oscDrift:")) << dragged;
    EXPECT_FALSE (dragged.contains ("end")) << dragged;
    // The last value the host heard is the parameter's current value, written to three decimals.
    EXPECT_TRUE (dragged.endsWith (juce::String (drift->getValue(), 3))) << dragged;

    // What the host heard: the gesture the drag opened, with its values, and its end.
    attachment.reset();
    // Destroying the attachment mid-drag must add exactly one end after what the drag already
    // sent.
    const auto heard = dragged + " oscDrift:end";
    EXPECT_EQ (host.summary(), heard);

    // The release that follows has nothing left to end: no second "end", nothing else.
    slider.mouseUp (uitest::mouseEvent (slider, to, uitest::leftButton, 1, true, from));
    uitest::runPendingMessages();
    EXPECT_EQ (host.summary(), heard);
}
