#include "ui/editor/TransportBpmDisplay.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ParameterAttachment.h"
#include "ui/widgets/TextField.h"
#include "ui/widgets/ValueFormatter.h"

namespace quarvex::ui
{
namespace
{
constexpr float corner = 2.0f;

// The leading decimal number of the text (digits with at most one point); 0 when there is
// none, a lone point included.
double leadingDecimal (const juce::String& text)
{
    auto p = text.getCharPointer();
    juce::String number;
    bool point = false;

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '.' && ! point)
            point = true;
        else if (! juce::CharacterFunctions::isDigit (c))
            break;

        number += juce::String::charToString (c);
    }

    // JUCE's own reader, independent of the C locale.
    return number.getDoubleValue();
}
} // namespace

TransportBpmDisplay::TransportBpmDisplay (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
}

TransportBpmDisplay::~TransportBpmDisplay()
{
    // A field still open is dropped without writing it.
    editor.reset();
}

void TransportBpmDisplay::setBpm (double newBpm)
{
    bpm = juce::jlimit (minimumBpm, maximumBpm, newBpm);
    repaint();
}

void TransportBpmDisplay::setSynced (bool isSynced)
{
    synced = isSynced;
    repaint();
}

void TransportBpmDisplay::setEditable (bool isEditable)
{
    editable = isEditable;
    repaint();
}

juce::String TransportBpmDisplay::formatBpm (double value)
{
    return value < 100.0 ? formatFixed (value, 1) : formatWhole (value);
}

void TransportBpmDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editable)
        beginEdit();
}

void TransportBpmDisplay::resized()
{
    if (editor != nullptr)
        editor->setBounds (6, 4, juce::jmax (getWidth() - 12, 0), juce::jmax (getHeight() - 8, 0));
}

void TransportBpmDisplay::beginEdit()
{
    if (editor != nullptr)
        return;

    auto made = std::make_unique<widgets::TextField>();
    auto& field = *made;
    editor = std::move (made);
    field.setMultiLine (false);
    field.setJustification (juce::Justification::centredLeft); // the text stays where the read-out shows it

    // Transparent background and outlines: the display's own frame shows through, and the
    // caret (which takes the focused-outline colour) is not drawn.
    styleTextEditor (field, makeFont (FontRole::Value), juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                     juce::Colours::transparentBlack, palette::textPrimary, palette::accent.withAlpha ((juce::uint8) 0x59));
    field.setInputRestrictions (0, "0123456789.");
    field.setText (formatFixed (bpm, 1), false);
    field.selectAll();

    // The field's callbacks never delete it on the spot (closeEditor), and do nothing once
    // the display is gone.
    const juce::Component::SafePointer<TransportBpmDisplay> display (this);
    field.onReturnKey = [display] { if (display != nullptr) display->endEdit (true); };
    field.onEscapeKey = [display] { if (display != nullptr) display->cancelEdit(); };
    field.onFocusLost = [display] { if (display != nullptr) display->endEdit (true); };
    field.commitOpenEdit = field.onFocusLost;
    field.cancelOpenEdit = field.onEscapeKey;

    addAndMakeVisible (field);
    resized();
    field.grabKeyboardFocus();
    repaint();
}

void TransportBpmDisplay::endEdit (bool commit)
{
    if (editor == nullptr)
        return;

    if (commit)
    {
        const auto text = editor->getText().trim();

        if (text.isNotEmpty())
        {
            const auto value = juce::jlimit (minimumBpm, maximumBpm, leadingDecimal (text));

            if (auto* parameter = parameters.getParameter ("lfoSyncBpm"))
                widgets::setNormalisedInOneGesture (*parameter, parameter->convertTo0to1 ((float) value));

            bpm = value;
        }
    }

    closeEditor();
}

void TransportBpmDisplay::cancelEdit()
{
    closeEditor();
}

void TransportBpmDisplay::closeEditor()
{
    if (editor == nullptr)
        return;

    // Taken out first, so that the focus loss its removal may cause finds no field; deleted
    // once the current message (most likely one of the field's own callbacks) is done.
    std::shared_ptr<juce::TextEditor> closing (editor.release());
    closing->setVisible (false);
    removeChildComponent (closing.get());
    juce::MessageManager::callAsync ([closing] {});
    repaint();
}

void TransportBpmDisplay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (palette::controlFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

    const auto outline = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    if (hasKeyboardFocus (false))
    {
        g.setColour (palette::focus);
        g.drawRoundedRectangle (outline, corner, 2.0f);
    }
    else
    {
        g.setColour (palette::line);
        g.drawRoundedRectangle (outline, corner, 1.0f);
    }

    if (editor != nullptr)
        return;

    auto inner = juce::Rectangle<int> (8, 2, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - 4, 0));
    const auto captionRow = inner.removeFromTop (12);

    g.setFont (makeFont (FontRole::MicroLabel));
    g.setColour (synced ? palette::textMuted : palette::textDisabled);
    g.drawText (juce::String ("BPM").toUpperCase(), captionRow, juce::Justification::centredLeft, true);

    g.setFont (makeFont (FontRole::Value));
    g.setColour (synced ? palette::textSecondary : palette::textDisabled);
    g.drawText (formatBpm (bpm), inner, juce::Justification::centredLeft, true);
}
} // namespace quarvex::ui
