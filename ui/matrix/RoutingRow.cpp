/*
 * Lays out and paints one matrix row as a passive view. Its setters store what to show and
 * repaint, and its controls are public so the owner can bind them. Mouse entries and moves
 * anywhere in the row, nested controls included, reach the hover relay registered on the row,
 * which calls onHover. The slot number and the dot are painted straight into two fixed columns on
 * the left. Every other part is a child component that resized places from left to right in fixed
 * widths.
 */
#include "ui/matrix/RoutingRow.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui::widgets
{
namespace
{
// paint and resized inset by the same padding, so the painted number and dot columns line up with
// the space that resized leaves before the source button.
constexpr int padding = 12;
constexpr float corner = 2.0f;
constexpr int numberWidth = 24, dotWidth = 12, sourceWidth = 140, destinationWidth = 160;
constexpr int amountWidth = 220, curveWidth = 40, clearWidth = 32, gap = 8;
// The bar keeps a fixed 220 × 15 size whatever its area, with a 156-pixel track inside it.
constexpr int barWidth = 220, barHeight = 15, barTrack = 156;
constexpr float dotSize = 6.0f;
} // namespace

RoutingRow::RoutingRow()
{
    sourceButton.setWantsKeyboardFocus (true);
    sourceButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    sourceButton.setTitle ("Modulation source");
    sourceButton.setHelpText ("Choose the source for this modulation slot.");

    destinationBox.setWantsKeyboardFocus (true);
    destinationBox.setTooltip ("Choose modulation destination");

    amountBar.setTrackWidth (barTrack);

    // Both curve cells share radio group 1, so clicking one turns the other off. LIN starts on
    // until the owner sets the slot's curve.
    for (auto* cell : { &linCell, &expCell })
    {
        cell->setRadioGroupId (1);
        cell->setClickingTogglesState (true);
    }

    linCell.setToggleState (true, juce::dontSendNotification);

    clearButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x95"));
    clearButton.setWantsKeyboardFocus (true);
    clearButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    clearButton.setTitle ("Clear modulation slot");
    clearButton.setTooltip ("Clear modulation slot");
    clearButton.setHelpText ("Remove the source, destination, and amount from this modulation slot.");
    clearButton.onClick = [this]
    {
        if (onClear)
            onClear();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &sourceButton, &destinationBox, &amountBar, &linCell, &expCell, &clearButton })
        addAndMakeVisible (*c);

    // Passing true makes the relay hear the events of all nested children too, so hovering the
    // source button or the box still reports the row.
    addMouseListener (&hoverRelay, true);
    setSize (680, 60);
}

RoutingRow::~RoutingRow()
{
    // The relay is a member, so it is unregistered here before it is destroyed.
    removeMouseListener (&hoverRelay);
}

void RoutingRow::setSlotNumber (int number)
{
    slotNumber = number;
    repaint();
}

void RoutingRow::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    repaint();
}

void RoutingRow::setEmpty (bool shouldBeEmpty)
{
    empty = shouldBeEmpty;
    sourceButton.setVisible (! empty);
    amountBar.setVisible (! empty);

    if (empty)
        destinationBox.setText ("--", juce::dontSendNotification);

    repaint();
}

void RoutingRow::setAmount (float newAmount)
{
    amount = juce::jlimit (-1.0f, 1.0f, newAmount);
    amountBar.setValue (amount);
    repaint();
}

void RoutingRow::setSourceText (const juce::String& text)
{
    sourceButton.setButtonText (text);
}

void RoutingRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour (palette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);
    g.setColour (palette::line);
    // The outline is inset by half a pixel so the one-pixel stroke falls on whole pixels. jmax
    // keeps the size from going negative on a zero-sized row.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), corner, 1.0f);

    auto inner = getLocalBounds().reduced (padding);

    const auto numberBox = inner.removeFromLeft (numberWidth);
    g.setFont (makeFont (FontRole::Label));
    g.setColour (palette::textSecondary);
    // Two digits, zero-padded: slot 3 reads "03".
    g.drawText (juce::String::formatted ("%02d", slotNumber), numberBox, juce::Justification::centredLeft, true);

    const auto dotBox = inner.removeFromLeft (dotWidth);

    // At 680 × 60 the dot box starts at x 36, y 12 and is 12 × 36, so the 6-pixel dot is drawn at
    // (39, 27).
    if (! empty)
    {
        g.setColour (palette::modulation);
        g.fillEllipse ((float) dotBox.getX() + ((float) dotBox.getWidth() - dotSize) / 2.0f,
                       (float) dotBox.getY() + ((float) dotBox.getHeight() - dotSize) / 2.0f, dotSize, dotSize);
    }
}

void RoutingRow::resized()
{
    auto inner = getLocalBounds().reduced (padding);

    // These two columns hold no components; paint draws the number and the dot there.
    inner.removeFromLeft (numberWidth);
    inner.removeFromLeft (dotWidth);
    sourceButton.setBounds (inner.removeFromLeft (sourceWidth));
    inner.removeFromLeft (gap);
    destinationBox.setBounds (inner.removeFromLeft (destinationWidth));
    inner.removeFromLeft (gap);
    // At 680 × 60 the amount area starts at x 12 + 24 + 12 + 140 + 8 + 160 + 8 = 364 and is 220
    // wide. The bar therefore sits at x 364 and y 12 + (36 − 15) / 2 = 22.
    const auto amountArea = inner.removeFromLeft (amountWidth);
    inner.removeFromLeft (gap);
    linCell.setBounds (inner.removeFromLeft (curveWidth));
    expCell.setBounds (inner.removeFromLeft (curveWidth));
    inner.removeFromLeft (gap);
    clearButton.setBounds (inner.removeFromLeft (clearWidth));

    // The bar keeps its size, centred in its area (halves rounded toward zero).
    amountBar.setBounds (amountArea.getX() + (amountArea.getWidth() - barWidth) / 2,
                         padding + (amountArea.getHeight() - barHeight) / 2, barWidth, barHeight);
}
} // namespace quarvex::ui::widgets
