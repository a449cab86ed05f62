/*
 * Implements a rotary slider that draws its own dial: a halo, the modulation ring with its amount
 * arc and live dot, the track, the value arc, the cap, the pointer, and label and value rows
 * beneath. A press near the ring drags the modulation amount through the begin/set/end callbacks.
 * Any other press goes to the slider's own vertical drag, whose gesture the attachment sees.
 * Alt-click, arrow keys, reset and paste all go through setValueAsGesture, so each discrete change
 * is one gesture. Double-click, Return, Space or the menu open an inline text field, whose
 * callbacks commit or cancel through closeEditor, which defers the field's deletion. Dropping a
 * source index from 1 to 7 calls onSourceDropped, and two timers drive the MIDI-learn pulse and a
 * one-second flash.
 */
#include "ui/widgets/KnobWidget.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/Clipboard.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/TextField.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/widgets/ValueParser.h"

#include <cmath>
#include <limits>

namespace quarvex::ui::widgets
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float startAngle = 1.25f * pi;
constexpr float endAngle = 2.75f * pi;
constexpr float twelveOClock = 2.0f * pi;
// Drops and the menu's source indices are accepted only from 1 up to this count.
constexpr int numberOfSources = 7;
constexpr int flashMs = 1000;

// Menu item ids.
enum MenuId
{
    // No item uses 0, which is what the menu reports when it is dismissed.
    midiLearnId = 2,
    resetId = 3,
    copyId = 4,
    pasteId = 5,
    enterValueId = 6,
    revealId = 7,
    removeModulationId = 8,
    // Source item i (counting from 0) gets id 101 + i, and handleContextMenuResult subtracts 100
    // to give the source counted from 1. For example, the third name is id 103 and source 3.
    firstSourceId = 101
};

// Because screen y grows downward, angle 0 is straight up and angle π/2 gives (cx + radius, cy).
juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float thickness)
{
    // Swapping lets callers pass the ends in either order. For example, a bipolar value left of
    // centre has its angle below 2π and still draws up to twelve o'clock.
    if (from > to)
        std::swap (from, to);

    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Builds the string from UTF-8 bytes, so that non-ASCII characters in the literal keep their
// meaning.
juce::String symbol (const char* utf8) { return juce::String::fromUTF8 (utf8); }
} // namespace

// Gives the dial's pixel sizes for each size class, as read by dialLayout. Class 1 and any
// unrecognised class fall to the default.
KnobGeometry knobSizeGeometry (int sizeClass)
{
    switch (sizeClass)
    {
        case 0: return { 52, 40, 30, 50 };
        case 2: return { 64, 52, 42, 62 };
        case 3: return { 88, 76, 62, 88 };
        default: return { 56, 44, 34, 54 };
    }
}

// Gives the whole component's width and height, dial plus text rows. For example, class 0 is 52
// wide and 85 tall, and unknown classes take the default as in knobSizeGeometry.
KnobSize knobComponentSize (int sizeClass)
{
    switch (sizeClass)
    {
        case 0: return { 52, 85 };
        case 2: return { 64, 97 };
        case 3: return { 96, 138 };
        default: return { 56, 89 };
    }
}

KnobWidget::KnobWidget (int sizeClassToUse, bool isBipolar, bool isModulated)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      sizeClass (sizeClassToUse),
      bipolar (isBipolar),
      modulated (isModulated),
      valueFormatter (&KnobWidget::defaultValueText),
      valueReader (&parseValueText),
      editTextFormatter (&KnobWidget::defaultEditText)
{
    // With stop-at-end set to true, a drag past either end stays there instead of wrapping to the
    // other end.
    setRotaryParameters (startAngle, endAngle, true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    const auto size = knobComponentSize (sizeClass);
    setSize (size.width, size.height);
}

KnobWidget::~KnobWidget()
{
    // The timers stop first so that no pulse or flash callback runs while the knob is being torn
    // down.
    pulseTimer.stopTimer();
    flashTimer.stopTimer();
    closeEditor();
    // Any open drag is closed so that a begun gesture gets its end. The attachment is reset only
    // afterwards, because a value drag's end reaches the parameter through the attachment.
    endOpenDrags();
    attachment.reset();
}

void KnobWidget::endOpenDrags()
{
    // A ring drag's gesture belongs to the amount callbacks: close it here.
    if (ringDragging)
    {
        ringDragging = false;
        pressed = false;

        if (endAmount)
            endAmount();
    }

    // A value drag's gesture is closed by the slider's release, which tells the attachment.
    if (valueDragging)
    {
        pressed = false;
        // A synthetic release from the main mouse source, at position zero. Handing it to the
        // slider ends its drag the same way a real release would.
        const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                        juce::MouseInputSource::defaultTiltY, this, this, juce::Time::getCurrentTime(),
                                        {}, juce::Time::getCurrentTime(), 1, false);
        juce::Slider::mouseUp (release);
    }
}

bool KnobWidget::attachToParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    // The old attachment lets go of its parameter before the new one binds.
    attachment.reset();
    attachment = attachSliderToParameter (tree, parameterId, *this);
    repaint();
    // Returns false when no attachment was made or the one made did not attach.
    return attachment != nullptr && attachment->isAttached();
}

juce::String KnobWidget::defaultValueText (double value)
{
    // Formats with two decimals, so that -0.5 reads "-0.50".
    return withAsciiMinus (formatFixed (value, 2));
}

void KnobWidget::setValueFormatter (std::function<juce::String (double)> formatter)
{
    // An empty function restores the default formatter instead of leaving the knob with nothing to
    // call.
    valueFormatter = formatter ? std::move (formatter) : std::function<juce::String (double)> (&KnobWidget::defaultValueText);
    repaint();
}

void KnobWidget::setValueReader (ValueReader reader)
{
    valueReader = reader ? std::move (reader) : ValueReader (&parseValueText);
}

juce::String KnobWidget::defaultEditText (double value)
{
    // With an ASCII minus, so the text is a number to other programs too.
    return withAsciiMinus (formatFixed (value, 6));
}

double KnobWidget::getShownValue()
{
    // A bound knob holds what its parameter shows. A value set into the knob goes through the
    // range twice: the parameter keeps the plain value of its float normalised position, and
    // the knob is shown the plain value of that kept value's position again (its attachment
    // brings the knob there, also when the parameter held that position already). The value
    // shown is the shortest decimal that, set into the knob, leaves that same value.
    const auto min = getMinimum(), max = getMaximum();
    // Maps a value to its proportion of the slider's range and back again. This is the round trip
    // that the parameter and the attachment apply.
    const auto throughRange = [this] (double value) { return proportionOfLengthToValue (valueToProportionOfLength (value)); };

    return shortestSettlingDecimal (getValue(), [min, max, &throughRange] (double candidate)
    {
        // NaN compares unequal to everything, so a candidate outside the range can never settle on
        // the value.
        if (candidate < min || candidate > max)
            return std::numeric_limits<double>::quiet_NaN();

        return throughRange (throughRange (candidate));
    });
}

void KnobWidget::setEditTextFormatter (std::function<juce::String (double)> formatter)
{
    editTextFormatter = formatter ? std::move (formatter) : std::function<juce::String (double)> (&KnobWidget::defaultEditText);
}

void KnobWidget::setLabel (const juce::String& text)
{
    label = text;
    // The title gives the knob the same name for accessibility as the label drawn under it.
    setTitle (text);
    repaint();
}

void KnobWidget::setTooltipText (const juce::String& text)
{
    setTooltip (text);
    setHelpText (text);
}

void KnobWidget::setMenuExtender (std::function<void (juce::PopupMenu&)> extender) { menuExtender = std::move (extender); }
void KnobWidget::setOnSourceDropped (std::function<bool (int)> callback) { onSourceDropped = std::move (callback); }

void KnobWidget::setModulateFromCallbacks (juce::StringArray names, std::function<void (int)> callback)
{
    sourceNames = std::move (names);
    onModulateFrom = std::move (callback);
}

void KnobWidget::setModulationSummaryCallbacks (std::function<juce::String()> summary, std::function<void()> remove)
{
    summaryCallback = std::move (summary);
    removeModulationCallback = std::move (remove);
}

void KnobWidget::setModAmountCallbacks (std::function<float()> read, std::function<void()> begin,
                                        std::function<void (float)> set, std::function<void()> end)
{
    readAmount = std::move (read);
    beginAmount = std::move (begin);
    setAmount = std::move (set);
    endAmount = std::move (end);
}

void KnobWidget::setOnMidiLearn (std::function<void()> callback) { onMidiLearn = std::move (callback); }
void KnobWidget::setOnRevealInMatrix (std::function<void()> callback) { onRevealInMatrix = std::move (callback); }

void KnobWidget::setModulatable()
{
    // Drops are refused until this is set (see isInterestedInDragSource).
    modulatable = true;
    repaint();
}

void KnobWidget::setModulated (bool shouldShowRing)
{
    // The editor sets these twenty times a second: an idle window repaints nothing.
    if (modulated == shouldShowRing)
        return;

    modulated = shouldShowRing;
    repaint();
}

void KnobWidget::setLiveModValue (double value)
{
    // The clamped value is the live dot's position along the dial's 0..1 sweep. Re-sending the
    // same value repaints nothing.
    const auto clamped = juce::jlimit (0.0, 1.0, value);

    if (liveModValue == clamped)
        return;

    liveModValue = clamped;
    repaint();
}

void KnobWidget::setMidiLearnArmed (bool armed)
{
    midiLearnArmed = armed;

    if (armed)
    {
        // 33 ms is about 30 ticks a second, each of which advances the pulse.
        pulseTimer.startTimer (33);
    }
    else
    {
        pulseTimer.stopTimer();
        // Resetting the phase makes the next arming start from the same brightness.
        pulsePhase = 0.0f;
    }

    repaint();
}

bool KnobWidget::isPulsing() const noexcept { return pulseTimer.isTimerRunning(); }

void KnobWidget::advancePulse()
{
    // Thirty steps of 1/30 make one cycle, so at 33 ms a tick the pulse repeats about once a
    // second.
    pulsePhase += 1.0f / 30.0f;

    if (pulsePhase > 1.0f)
        pulsePhase -= 1.0f;

    repaint();
}

void KnobWidget::flash()
{
    flashing = true;
    // paint compares the millisecond counter against this end time, so any repaint after it drops
    // the highlight.
    flashEnd = juce::Time::getMillisecondCounter() + (juce::uint32) flashMs;
    // Nothing else need repaint the knob when the highlight runs out (a knob above the open
    // matrix panel, or one whose ring does not change): it ends by itself.
    flashTimer.startTimer (flashMs);
    repaint();
}

void KnobWidget::endFlash()
{
    // The timer stops on its first call, so it fires once per flash.
    flashTimer.stopTimer();

    if (! flashing)
        return; // already ended by a paint

    flashing = false;
    repaint();
}

bool KnobWidget::isFlashTimerRunning() const noexcept { return flashTimer.isTimerRunning(); }

//==============================================================================
KnobWidget::DialLayout KnobWidget::dialLayout() const
{
    const auto geometry = knobSizeGeometry (sizeClass);
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The dial's square side is the smallest of the width, the height and the class's box. k
    // scales the track, cap and ring down when the component is smaller than the box.
    const auto s = juce::jmin (w, h, (float) geometry.box);
    const auto k = s / (float) geometry.box;
    // Leaves a gap of up to 4 px below the dial. For example, class 0 at 52×85 gives s = 52,
    // textTop = 56 and a text height of 29.
    const auto textTop = juce::roundToInt (s) + juce::jmin (getHeight() - juce::roundToInt (s), 4);
    return { s, w / 2.0f, s / 2.0f, (w - s) / 2.0f,
             k * (float) geometry.track, k * (float) geometry.cap, k * (float) geometry.ring,
             textTop, getHeight() - textTop };
}

double KnobWidget::referenceValue() const
{
    // A bipolar knob's reference is its centre value 0. Any other knob's reference is its default,
    // the double-click value.
    return bipolar ? 0.0 : getDoubleClickReturnValue();
}

void KnobWidget::paint (juce::Graphics& g)
{
    // The highlight ends here when a repaint comes after flashEnd. The flash timer covers the case
    // where nothing repaints.
    if (flashing && juce::Time::getMillisecondCounter() > flashEnd)
        flashing = false;

    const auto d = dialLayout();
    const bool emphasised = dragOver || flashing;

    // Halo.
    if (hovered || pressed || emphasised)
    {
        // The halo sits 2 px inside the dial's square.
        const auto side = juce::jmax (d.s - 4.0f, 0.0f);
        const juce::Rectangle<float> halo (d.x0 + 2.0f, 2.0f, side, side);
        g.setColour (emphasised ? palette::accentWash : palette::hoverWash);
        g.fillEllipse (halo);
        g.setColour (emphasised ? palette::modulation : palette::line.withAlpha ((juce::uint8) 0xA6));
        g.drawEllipse (halo, emphasised ? 1.5f : 1.0f);
    }

    // Modulation ring.
    if (modulated || dragOver)
    {
        // The ring is dimmed while it only marks a modulated knob, and drawn at full strength
        // while a source hovers over it.
        g.setColour (modulated && ! dragOver ? palette::modulation.withAlpha ((juce::uint8) 0x73) : palette::modulation);
        g.drawEllipse (juce::Rectangle<float> (d.ring, d.ring).withCentre ({ d.cx, d.cy }), dragOver ? 1.5f : 1.0f);
    }

    if (modulated)
    {
        if (readAmount)
        {
            const auto a = juce::jlimit (-1.0f, 1.0f, readAmount());
            // Maps an amount in -1..1 onto the dial. -1 lands at startAngle, 0 at twelve o'clock
            // (1.25π + 0.75π) and +1 at endAngle. The arc is drawn from twelve o'clock to that
            // angle.
            const auto e = startAngle + 1.5f * pi * (a + 1.0f) / 2.0f;
            g.setColour (ringDragging ? palette::modulation : palette::modulation.withAlpha ((juce::uint8) 0xB8));
            strokeArc (g, d.cx, d.cy, d.ring / 2.0f, twelveOClock, e, ringDragging ? 2.25f : 1.75f);
        }

        // The live dot uses the same 1.5π sweep. For example, a live value of 0.5 puts it at
        // twelve o'clock.
        const auto theta = startAngle + 1.5f * pi * (float) liveModValue;
        g.setColour (palette::modulation);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (pointOnCircle (d.cx, d.cy, d.ring / 2.0f, theta)));
    }

    // Track.
    g.setColour (palette::line);
    strokeArc (g, d.cx, d.cy, d.track / 2.0f, startAngle, endAngle, 1.5f);

    // Value arc.
    const auto thetaValue = startAngle + 1.5f * pi * (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    // Colour priority: disabled, then pressed, then hovered.
    auto valueColour = ! isEnabled() ? palette::accent.withAlpha ((juce::uint8) 0x80)
                     : pressed       ? palette::hot
                     : hovered       ? palette::accent.brighter (0.1f)
                                     : palette::accent;

    if (midiLearnArmed)
    {
        // The factor swings between 0.5 and 1.0. For a full-alpha colour that is about 128 to 255,
        // and jmin keeps the result within a byte.
        const auto alpha = (float) valueColour.getAlpha() * (0.75f + 0.25f * std::sin (2.0f * pi * pulsePhase));
        valueColour = valueColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (alpha)));
    }

    g.setColour (valueColour);
    // A bipolar arc spans from twelve o'clock to the value, on either side. A unipolar arc grows
    // from the start of the track.
    strokeArc (g, d.cx, d.cy, d.track / 2.0f, bipolar ? twelveOClock : startAngle, thetaValue, 1.5f);

    // Cap.
    const auto capArea = juce::Rectangle<float> (d.cap, d.cap).withCentre ({ d.cx, d.cy });
    g.setColour (hovered || pressed ? palette::controlFill.brighter (0.08f) : palette::controlFill);
    g.fillEllipse (capArea);
    g.setColour (palette::line);
    g.drawEllipse (capArea, 0.5f);

    // Bipolar centre mark.
    if (bipolar)
    {
        g.setColour (palette::textMuted);
        // A 2×5 px mark at the top of the track, where a bipolar value is 0.
        g.fillRoundedRectangle (d.cx - 1.0f, d.cy - d.track / 2.0f, 2.0f, 5.0f, 1.0f);
    }

    // Pointer.
    {
        const auto pw = bipolar ? 3.0f : 5.0f;
        const auto ph = bipolar ? 6.0f : 5.0f;
        // The pointer sits inside the cap's rim, pulled in by half its height.
        const auto centre = pointOnCircle (d.cx, d.cy, d.cap / 2.0f - ph / 2.0f, thetaValue);
        g.setColour (palette::textPrimary);
        g.fillRoundedRectangle (juce::Rectangle<float> (pw, ph).withCentre (centre), 1.0f);
    }

    // Focus.
    if (showsFocusOutline())
    {
        g.setColour (palette::focus);
        // The outline sits 2 px outside the dial's square.
        g.drawRoundedRectangle (d.x0 - 2.0f, -2.0f, d.s + 4.0f, d.s + 4.0f, 4.0f, 2.0f);
    }

    if (! showText)
        return;

    const auto w = getWidth();
    const auto lh = juce::jmin (d.textHeight, 12);
    // The label row takes up to 12 px and the value row what is left, up to 13. For example, 29 px
    // gives 12 and 13.
    const auto vh = juce::jmin (d.textHeight - lh, 13);

    // A row too low for its font (a knob squeezed below its full height) is left out rather
    // than drawn across its neighbour.
    const auto labelFont = makeFont (FontRole::Label);

    if (label.isNotEmpty() && (float) lh >= labelFont.getHeight())
    {
        g.setFont (labelFont);
        g.setColour (palette::textSecondary);
        g.drawText (label.toUpperCase(), 0, d.textTop, w, lh, juce::Justification::centred, true);
    }

    const auto valueFont = makeFont (FontRole::Value);

    if ((float) vh >= valueFont.getHeight())
    {
        const auto value = getValue();
        // A value within 1e-6 of the reference counts as at rest. It is drawn muted, and on a
        // bipolar knob a fixed symbol replaces the number.
        const bool atReference = std::abs (value - referenceValue()) < 0.000001;
        const auto text = bipolar && atReference ? symbol ("\xe2\x80\x94") : valueFormatter (getShownValue());
        g.setFont (valueFont);
        g.setColour (atReference ? palette::textMuted : palette::textPrimary);
        g.drawText (text, 0, d.textTop + lh, w, vh, juce::Justification::centred, true);
    }

    if (! isEnabled())
    {
        g.setColour (palette::disabledShade);
        // A disabled knob gets a shade over its whole area, text included.
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    }
}

void KnobWidget::resized()
{
    juce::Slider::resized();

    if (inlineEditor != nullptr)
    {
        // Over the value row; across the middle of the dial on a knob that draws no text rows
        // or has no room under its dial for a line of text (the header's GLIDE).
        constexpr int fieldHeight = 18, smallestFieldHeight = 14;
        const auto w = getWidth(), h = getHeight();
        // For example, class 0 at 52×85 gives y = 68 and a row of 17 px, so the field lies at (2,
        // 68, 48, 17). Class 3 at 96×138 gives y = 104 and an 18 px row.
        const auto y = juce::jmin (h, knobSizeGeometry (sizeClass).box + 16);
        const auto rowHeight = juce::jmax (juce::jmin (h - y, fieldHeight), 0);

        if (showText && rowHeight >= smallestFieldHeight)
        {
            inlineEditor->setBounds (2, y, juce::jmax (w - 4, 0), rowHeight);
        }
        else
        {
            const auto height = juce::jmin (h, fieldHeight);
            // The field is centred on the dial's centre and clamped inside the component. For
            // example, class 0 only 60 px tall gives y = 60, no row, a height of 18 and top = 26 -
            // 9 = 17.
            const auto top = juce::jlimit (0, h - height, juce::roundToInt (dialLayout().cy) - height / 2);
            inlineEditor->setBounds (2, top, juce::jmax (w - 4, 0), height);
        }
    }
}

//==============================================================================
void KnobWidget::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    juce::Slider::mouseEnter (e);
}

void KnobWidget::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    repaint();
    juce::Slider::mouseExit (e);
}

void KnobWidget::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // A right-click only opens the menu and never starts a drag.
        showContextMenu();
        return;
    }

    if (e.mods.isAltDown())
    {
        // Resets to the default as one gesture, without starting a slider drag.
        setValueAsGesture (getDoubleClickReturnValue());
        return;
    }

    // While the field is open, the press neither grabs the ring nor lights the dial, but the
    // slider still receives it.
    if (inlineEditor == nullptr)
    {
        const auto d = dialLayout();
        const auto distance = e.position.getDistanceFrom ({ d.cx, d.cy });

        // The ring is grabbed within 5 px of its radius, and only when there are callbacks to read
        // and set the amount.
        if (modulated && readAmount && setAmount && std::abs (distance - d.ring / 2.0f) <= 5.0f)
        {
            pressed = true;
            ringDragging = true;
            ringStartAmount = juce::jlimit (-1.0f, 1.0f, readAmount());
            // The amount and the y at the press are the base that each mouseDrag works from, so a
            // drag never accumulates rounding.
            ringStartY = juce::roundToInt (e.position.y);

            if (beginAmount)
                beginAmount();

            repaint();
            return;
        }

        pressed = true;
        repaint();
        // The velocity-mode parameters are set again on every press, with no key allowed to swap
        // the drag mode.
        setVelocityModeParameters (1.0, 1, 0.0, false);
    }

    juce::Slider::mouseDown (e);
}

void KnobWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (ringDragging)
    {
        const auto perPixel = e.mods.isShiftDown() ? 0.0025f : 0.01f;
        // 0.01 per pixel (0.0025 with Shift), and an upward drag raises the amount. For example, a
        // start of 0.2 dragged 30 px up gives 0.5, and 100 px covers half the -1..1 range.
        const auto amount = juce::jlimit (-1.0f, 1.0f, ringStartAmount + ((float) ringStartY - e.position.y) * perPixel);

        if (setAmount)
            setAmount (amount);

        repaint();
        return;
    }

    // A disabled knob still takes presses but no value drags.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void KnobWidget::mouseUp (const juce::MouseEvent& e)
{
    // pressed is cleared for both kinds of drag.
    pressed = false;

    if (ringDragging)
    {
        ringDragging = false;

        // Closes the gesture that beginAmount opened at the press.
        if (endAmount)
            endAmount();

        repaint();
        return;
    }

    repaint();
    juce::Slider::mouseUp (e);
}

void KnobWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    enterEditMode();
}

bool KnobWidget::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        enterEditMode();
        return true;
    }

    const auto mods = key.getModifiers();

    // With Shift, Ctrl or Alt the key is left unhandled, so other handlers can use it.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const bool down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;

    if (! up && ! down)
        return false;

    // Steps by the interval, or by 1% of the range when there is none. For example, 0..10 with no
    // interval steps 0.1. An empty range gives a step of 0, and the key is left unhandled.
    const auto step = getInterval() != 0.0 ? getInterval() : 0.01 * (getMaximum() - getMinimum());

    if (step == 0.0)
        return false;

    setValueAsGesture (getValue() + (up ? step : -step));
    return true;
}

void KnobWidget::focusGained (FocusChangeType cause)
{
    // An open value field keeps the keys: the window, given the focus back when the context
    // menu that opened the field closes, hands it to the knob that had it before.
    if (inlineEditor != nullptr && cause != focusChangedByMouseClick)
        inlineEditor->grabKeyboardFocus();

    repaint();
}

void KnobWidget::focusLost (FocusChangeType) { repaint(); }

void KnobWidget::setValueAsGesture (double newValue)
{
    // One gesture for one discrete change; none when the value would not move.
    if (juce::jlimit (getMinimum(), getMaximum(), newValue) == getValue())
        return;

    // The scoped notification brackets the change with a drag start and end. The synchronous set
    // therefore lands inside that one gesture.
    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

//==============================================================================
int KnobWidget::sourceFromDescription (const juce::var& description)
{
    // Integers pass as they are, and strings of digits only (after trimming) are parsed, so " 3 "
    // gives 3. Other strings are looked up as source tags. Anything else gives 0, which every
    // range check here refuses.
    if (description.isInt() || description.isInt64())
        return (int) description;

    if (description.isString())
    {
        const auto text = description.toString().trim();

        if (text.isNotEmpty() && text.containsOnly ("0123456789"))
            return text.getIntValue();

        return matrix::sourceIndexFromTag (description.toString());
    }

    return 0;
}

bool KnobWidget::isInterestedInDragSource (const SourceDetails& details)
{
    const auto source = sourceFromDescription (details.description);
    // Only indices from 1 to 7 are accepted, and only on a knob marked modulatable.
    return modulatable && source >= 1 && source <= numberOfSources;
}

void KnobWidget::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void KnobWidget::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void KnobWidget::itemDropped (const SourceDetails& details)
{
    dragOver = false;
    const auto source = sourceFromDescription (details.description);

    // The knob shows the ring only when the callback reports that the assignment was made.
    if (onSourceDropped && source >= 1 && source <= numberOfSources && onSourceDropped (source))
        modulated = true;

    repaint();
}

//==============================================================================
juce::PopupMenu KnobWidget::buildContextMenu()
{
    juce::PopupMenu menu;
    // A non-empty summary means the knob is already modulated: the summary heads the menu, with
    // the remove item beside the submenu.
    const auto summary = summaryCallback ? summaryCallback() : juce::String();

    if (! sourceNames.isEmpty() && onModulateFrom)
    {
        juce::PopupMenu sources;

        for (int i = 0; i < sourceNames.size(); ++i)
            sources.addItem (firstSourceId + i, sourceNames[i], true, false);

        // The menu draws a submenu's arrow itself: the text carries none of its own.
        const juce::String modulateFrom ("Modulate from");

        if (summary.isNotEmpty())
        {
            menu.addSectionHeader (summary);
            menu.addSubMenu (modulateFrom, sources);

            if (removeModulationCallback)
                menu.addItem (removeModulationId, "Remove modulation");

            menu.addSeparator();
        }
        else
        {
            menu.addSubMenu (modulateFrom, sources);
        }
    }

    if (onMidiLearn)
        menu.addItem (midiLearnId, midiLearnArmed ? "Cancel MIDI learn" : "MIDI learn");

    menu.addItem (resetId, "Reset to default");
    menu.addItem (copyId, "Copy value");
    menu.addItem (pasteId, "Paste value");
    menu.addItem (enterValueId, "Enter value...");

    if (onRevealInMatrix)
    {
        menu.addSeparator();
        menu.addItem (revealId, "Reveal in matrix");
    }

    if (menuExtender)
    {
        menu.addSeparator();
        menuExtender (menu);
    }

    return menu;
}

std::function<void (int)> KnobWidget::contextMenuCallback()
{
    // The SafePointer makes a menu result that arrives after the knob is deleted do nothing.
    return [knob = juce::Component::SafePointer<KnobWidget> (this)] (int id)
    {
        if (knob != nullptr)
            knob->handleContextMenuResult (id);
    };
}

void KnobWidget::showContextMenu()
{
    presentContextMenu (buildContextMenu(), contextMenuCallback());
}

void KnobWidget::presentContextMenu (juce::PopupMenu menu, std::function<void (int)> onResult)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), std::move (onResult));
}

void KnobWidget::handleContextMenuResult (int id)
{
    // The range check uses the current name count, so an id past the last name falls through to
    // the switch and matches nothing there.
    if (id >= firstSourceId && id < firstSourceId + sourceNames.size())
    {
        if (onModulateFrom)
        {
            // For example, id 103 becomes source 3.
            onModulateFrom (id - 100);
            modulated = true;
            repaint();
        }

        return;
    }

    switch (id)
    {
        case midiLearnId:
            if (onMidiLearn)
                onMidiLearn();
            break;

        case resetId:
            setValueAsGesture (getDoubleClickReturnValue());
            break;

        case copyId:
            // With an ASCII minus, which other programs read as a number.
            clipboard().copyText (withAsciiMinus (formatGeneral (getShownValue())));
            break;

        case pasteId:
        {
            // The reader refuses an over-long text after its first maxValueTextLength characters.
            const auto parsed = valueReader (clipboard().getText(), getMinimum(), getMaximum());

            if (parsed.ok)
                setValueAsGesture (parsed.value);

            break;
        }

        case enterValueId:
            enterEditMode();
            break;

        case revealId:
            if (onRevealInMatrix)
                onRevealInMatrix();
            break;

        case removeModulationId:
            if (removeModulationCallback)
            {
                removeModulationCallback();
                modulated = false;
                repaint();
            }
            break;

        default:
            break;
    }
}

//==============================================================================
void KnobWidget::enterEditMode()
{
    // Only one field is open at a time; another request while it is open does nothing.
    if (inlineEditor != nullptr)
        return;

    auto field = std::make_unique<TextField>();
    auto& editor = *field;
    inlineEditor = std::move (field);
    styleTextEditor (editor, makeFont (FontRole::Value), palette::controlFill, palette::focus, palette::focus,
                     palette::textPrimary, palette::accent.withAlpha ((juce::uint8) 0x4C));
    editor.setBorder (juce::BorderSize<int> (1, 4, 1, 4));
    editor.setInputRestrictions (maxValueTextLength);
    // The edit text uses six decimals and is selected whole, so typing replaces it.
    editor.setText (editTextFormatter (getShownValue()), false);
    editor.selectAll();
    // Saved so that commitEdit can tell an untouched field from an edited one.
    editStartText = editor.getText();

    // The editor's own callbacks never delete it on the spot (see closeEditor), and they do
    // nothing once the knob is gone.
    const juce::Component::SafePointer<KnobWidget> knob (this);
    editor.onReturnKey = [knob] { if (knob != nullptr) knob->commitEdit (true); };
    editor.onEscapeKey = [knob] { if (knob != nullptr) knob->cancelEdit(); };
    editor.onFocusLost = [knob] { if (knob != nullptr) knob->commitEdit (true); };
    // The field's other commit and cancel hooks run the same focus-loss and Escape actions.
    editor.commitOpenEdit = editor.onFocusLost;
    editor.cancelOpenEdit = editor.onEscapeKey;

    addAndMakeVisible (editor);
    // resized places the field before it is shown and focused.
    resized();
    editor.grabKeyboardFocus();
    repaint();
}

void KnobWidget::commitEdit (bool apply)
{
    if (inlineEditor == nullptr)
        return;

    // A field confirmed as it opened changes nothing, whatever its text would read as.
    if (apply && inlineEditor->getText() != editStartText)
    {
        // Unparseable or refused text closes the field without changing the value.
        const auto parsed = valueReader (inlineEditor->getText(), getMinimum(), getMaximum());

        if (parsed.ok)
            setValueAsGesture (parsed.value);
    }

    closeEditor();
}

void KnobWidget::cancelEdit()
{
    closeEditor();
}

void KnobWidget::closeEditor()
{
    if (inlineEditor == nullptr)
        return;

    // Taken out first, so that the focus loss that removing it may cause finds no editor.
    // The editor is most likely closing from one of its own callbacks (Return, Escape,
    // focus loss), so it is deleted only after the current message has been handled.
    std::shared_ptr<juce::TextEditor> closing (inlineEditor.release());
    // Hidden and removed at once, so the knob draws as if the field had gone.
    closing->setVisible (false);
    removeChildComponent (closing.get());
    // The queued lambda holds the last shared owner. The field is deleted when that message has
    // run, after the callback that closed it has returned.
    juce::MessageManager::callAsync ([closing] {});
    repaint();
}
} // namespace quarvex::ui::widgets
