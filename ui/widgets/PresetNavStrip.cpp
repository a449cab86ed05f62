/*
 * Draws the header's preset strip and turns presses on it into callbacks. The position and name
 * lines are painted from presetIndex, presetCount and presetName, which the editor sets. A press
 * in nameHitArea opens either the right-click menu, whose answer goes to handleMenuResult, or a
 * TextField for renaming. A rename is open exactly while renameEditor is non-null, which paint,
 * resized, commitRename and cancelRename check. Every way out of a rename ends in
 * removeRenameEditor.
 */
#include "ui/widgets/PresetNavStrip.h"

#include "core/StateAcceptance.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/TextField.h"

namespace quarvex::ui::widgets
{
namespace
{
// The rectangle sits half a pixel inside the component so a 1 px stroke covers whole pixels. The
// size is clamped, so a 0-wide component gives a 0-wide rectangle, not -1.
juce::Rectangle<float> outlineRect (const juce::Component& c)
{
    return { 0.5f, 0.5f, juce::jmax (0.0f, (float) c.getWidth() - 1.0f), juce::jmax (0.0f, (float) c.getHeight() - 1.0f) };
}

// The name line in the current font, cut with an ellipsis when too long. The unsaved-changes
// mark that the editor appends (" *") stays in sight after the ellipsis of a cut name.
void drawName (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> area)
{
    const auto font = g.getCurrentFont();
    const auto text = PresetNavStrip::fitName (name, (float) area.getWidth(),
                                               [&font] (const juce::String& t) { return font.getStringWidthFloat (t); });
    g.drawText (text, area, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
const juce::String PresetNavStrip::unsavedMark (" *");

juce::String PresetNavStrip::fitName (const juce::String& name, float maxWidth, const std::function<float (const juce::String&)>& widthOf)
{
    const auto& mark = unsavedMark;
    const juce::String ellipsis ("...");
    const auto fits = [&] (const juce::String& text) { return widthOf (text) <= maxWidth; };

    // A name without the mark is cut by drawText's own ellipsis.
    if (! name.endsWith (mark) || fits (name))
        return name;

    // The longest start of the name that fits before the ellipsis and the mark, found by
    // halving the range of lengths: a few measurements for a name of any length.
    const auto kept = name.dropLastCharacters (mark.length());
    // trimEnd stops a cut at a blank from leaving a gap before the dots: with kept "Warm Pad" and
    // length 5, the candidate is "Warm... *", not "Warm ... *".
    const auto candidate = [&] (int length) { return kept.substring (0, length).trimEnd() + ellipsis + mark; };
    // Invariant: candidate (fitting) is the best length known to fit, and tooLong is a length
    // known not to fit. Length 0 is taken without measuring, so when even "... *" is too wide,
    // "... *" is what comes back.
    int fitting = 0, tooLong = kept.length() + 1;

    while (tooLong - fitting > 1)
    {
        // The middle is always strictly between the bounds while they differ by more than 1. For a
        // kept length of 15, tooLong starts at 16 and the first middle is 8, so about four
        // measurements settle it.
        const int middle = fitting + (tooLong - fitting) / 2;

        if (fits (candidate (middle)))
            fitting = middle;
        else
            tooLong = middle;
    }

    return candidate (fitting);
}

juce::String PresetNavStrip::withoutUnsavedMark (const juce::String& text)
{
    auto result = text.trimEnd();

    // The loop removes stacked marks: "Bass * *" becomes "Bass *", then "Bass". "Bass*" keeps its
    // star, because the mark begins with a blank.
    while (result.endsWith (unsavedMark))
        result = result.dropLastCharacters (unsavedMark.length()).trimEnd();

    return result;
}

//==============================================================================
PresetNavStrip::ArrowButton::ArrowButton (const juce::String& name, int directionToPoint)
    : juce::Button (name), direction (directionToPoint)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Reached by Tab; a click leaves the keyboard where it was, so a later Return does not
    // step again (it would replace the sound without a question).
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (direction == 0 ? "Previous preset" : "Next preset");
}

void PresetNavStrip::ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool focused = hasKeyboardFocus (false);

    // Hovered, pressed or keyboard-focused arrows share the chip background; at rest an arrow gets
    // only a faint fill and an outline.
    if (highlighted || down || focused)
    {
        paintChipBackground (g, getLocalBounds().toFloat(), highlighted, down, false, focused, isEnabled());
    }
    else
    {
        // The alphas 26 and 89 out of 255 are roughly 10% and 35%.
        g.setColour (palette::controlFill.withAlpha ((juce::uint8) 26));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
        g.setColour (palette::line.withAlpha ((juce::uint8) 89));
        g.drawRoundedRectangle (outlineRect (*this), 2.0f, 1.0f);
    }

    // The disabled colour is chosen before the highlighted one.
    g.setColour (! isEnabled() ? palette::textDisabled : highlighted ? palette::textPrimary : palette::textSecondary);

    // The chevron keeps an 8 px margin on every side, clamped so a button under 16 px gives a
    // zero-size chevron at (8, 8). For a 28 by 36 arrow it spans x 8..20 and y 8..28, with its
    // point at y 18.
    const float iw = (float) juce::jmax (0, getWidth() - 16), ih = (float) juce::jmax (0, getHeight() - 16);
    const float left = 8.0f, top = 8.0f, right = 8.0f + iw, bottom = 8.0f + ih, middle = 8.0f + ih / 2.0f;
    juce::Path chevron;

    // Direction 1 points right; any other value points left.
    if (direction == 1)
    {
        chevron.startNewSubPath (left, top);
        chevron.lineTo (right, middle);
        chevron.lineTo (left, bottom);
    }
    else
    {
        chevron.startNewSubPath (right, top);
        chevron.lineTo (left, middle);
        chevron.lineTo (right, bottom);
    }

    g.strokePath (chevron, juce::PathStrokeType (highlighted ? 1.5f : 1.25f, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
}

//==============================================================================
PresetNavStrip::BrowseButton::BrowseButton()
    : juce::Button ("browse")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Reached by Tab; a click leaves the keyboard where it was (the browser gives it back
    // there when it closes).
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setTitle ("Browse presets");
}

void PresetNavStrip::BrowseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The fill alpha is 56 when pressed and 41 when hovered, with no fill at rest; pressed is
    // checked first.
    const int alpha = down ? 56 : highlighted ? 41 : 0;

    if (alpha > 0)
    {
        g.setColour (palette::accent.withAlpha ((juce::uint8) alpha));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (palette::focus);
        g.drawRoundedRectangle (outlineRect (*this), 4.0f, 2.0f);
    }
    else
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (outlineRect (*this), 4.0f, 1.5f);
    }

    g.setColour (down || highlighted ? palette::textPrimary : palette::accentText);
    g.setFont (makeFont (FontRole::Label));
    g.drawText ("BROWSE", getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
PresetNavStrip::PresetNavStrip()
{
    // The field's own commit on losing the focus comes a message later, after the click.
    const auto afterRename = [this] (const std::function<void()>& callback)
    {
        // The rename is committed before the callback runs, so the new name goes to the preset
        // shown when the click came. With no rename open, commitRename returns at once.
        commitRename();

        if (callback)
            callback();
    };
    prevButton.onClick = [this, afterRename] { afterRename (onPrev); };
    nextButton.onClick = [this, afterRename] { afterRename (onNext); };
    browseButton.onClick = [this, afterRename] { afterRename (onBrowse); };

    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (browseButton);

    setTooltip (juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder"));
    // At this default size, the previous arrow covers x 0..28, the next arrow 240..268 and BROWSE
    // 276..372. The position and name lines cover x 36..240 (372 - 168 = 204 wide).
    setSize (372, 36);
}

PresetNavStrip::~PresetNavStrip()
{
    removeRenameEditor();
}

void PresetNavStrip::setPresetName (const juce::String& name)
{
    presetName = name;
    repaint();
}

void PresetNavStrip::setPresetPosition (int index, int count)
{
    presetIndex = index;
    presetCount = count;
    repaint();
}

juce::String PresetNavStrip::positionText() const
{
    // This is checked before the range test, because -1 is also below 1 and would otherwise read
    // as no position.
    if (presetIndex == userPosition)
        return "USER PRESET";

    // %02d pads to two digits: index 3 of 64 gives "PRESET 03 / 64", while 128 stays three digits.
    if (presetIndex < 1)
        return juce::String::formatted ("PRESET -- / %02d", presetCount);

    return juce::String::formatted ("PRESET %02d / %02d", presetIndex, presetCount);
}

juce::Rectangle<int> PresetNavStrip::nameHitArea() const
{
    const int w = getWidth(), h = getHeight();
    // The right edge, 36 + (w - 168) = w - 132, meets the next arrow's left edge; h - h / 2 starts
    // the lower half, 18 for h = 36.
    return { 36, h - h / 2, juce::jmax (0, w - 168), h / 2 };
}

void PresetNavStrip::resized()
{
    const int w = getWidth(), h = getHeight();

    prevButton.setBounds (0, 0, 28, h);
    nextButton.setBounds (w - 132, 0, 28, h);
    // The next arrow ends at w - 104, leaving an 8 px gap before BROWSE, which sits 4 px in from
    // the top and bottom.
    browseButton.setBounds (w - 96, 4, 96, juce::jmax (0, h - 8));

    // The field is laid on the same rectangle as nameHitArea, so it covers the spot whose press
    // opened it.
    if (renameEditor != nullptr)
        renameEditor->setBounds (36, h - h / 2, juce::jmax (0, w - 168), h / 2);
}

void PresetNavStrip::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int lineWidth = juce::jmax (0, w - 168);

    g.setColour (palette::textMuted);
    g.setFont (makeFont (FontRole::Label));
    g.drawText (positionText(), 36, 0, lineWidth, h / 2, juce::Justification::centredLeft, true);

    // While the field is open the name line is not painted, so no text shows under it.
    if (renameEditor == nullptr)
    {
        g.setColour (palette::textPrimary);
        g.setFont (makeFont (FontRole::Body));
        drawName (g, presetName, { 36, h / 2, lineWidth, h - h / 2 });
    }
}

juce::PopupMenu PresetNavStrip::buildMenu()
{
    juce::PopupMenu menu;
    menu.addItem (saveItem, "Save preset");
    menu.addItem (saveAsItem, juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (loadItem, juce::String::fromUTF8 ("Load preset from file\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (revealFolderItem, "Reveal user preset folder");
    return menu;
}

void PresetNavStrip::handleMenuResult (int id)
{
    const auto call = [] (const std::function<void()>& callback)
    {
        if (callback)
            callback();
    };

    switch (id)
    {
        case saveItem:         call (onSave); break;
        case saveAsItem:       call (onSaveAs); break;
        case loadItem:         call (onLoad); break;
        case revealFolderItem: call (onRevealFolder); break;
        // A dismissed menu reports 0, which falls through to here and calls nothing.
        default:               break;
    }
}

void PresetNavStrip::mouseDown (const juce::MouseEvent& e)
{
    // Only the name counts; the position line and the gaps do nothing.
    if (! nameHitArea().contains (e.getPosition()))
        return;

    if (e.mods.isPopupMenu())
    {
        // The menu answers after this call has returned; the SafePointer turns that answer into
        // nothing if the strip is gone by then.
        juce::Component::SafePointer<PresetNavStrip> safe (this);
        buildMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safe] (int id)
        {
            if (safe != nullptr)
                safe->handleMenuResult (id);
        });
        return;
    }

    beginRename();
}

void PresetNavStrip::beginRename()
{
    // An open field is dropped without a commit, since removeRenameEditor clears the pointer
    // before its focus-lost call could find it.
    removeRenameEditor();

    auto made = std::make_unique<TextField>();
    auto& field = *made;
    // renameEditor owns the field before it is set up; the reference stays valid because moving a
    // unique_ptr does not move the object.
    renameEditor = std::move (made);
    field.setPasswordCharacter (0);
    field.setInputRestrictions (quarvex::state::maxNameLength);
    // With false, setting the starting text sends no change notification.
    field.setText (withoutUnsavedMark (presetName), false);
    styleTextEditor (field, makeFont (FontRole::Body), palette::panel, palette::accent, palette::accent,
                     palette::textPrimary, palette::accent.withAlpha ((juce::uint8) 76));
    field.setIndents (2, 0);
    field.setTitle ("Preset name");

    // The field may be gone when a posted key message arrives; these run only while it exists.
    field.onReturnKey = [this] { commitRename(); };
    field.onEscapeKey = [this] { cancelRename(); };
    field.onFocusLost = [this] { commitRename(); };
    field.commitOpenEdit = field.onFocusLost;
    field.cancelOpenEdit = field.onEscapeKey;

    addAndMakeVisible (field);
    resized();
    field.selectAll();
    field.takeClicksOfTheOpeningPress();

    // A strip that is not on screen opens the field without asking for the keyboard focus.
    if (isShowing())
        field.grabKeyboardFocus();

    repaint();

    if (onRenameStarted)
        onRenameStarted();
}

void PresetNavStrip::commitRename()
{
    if (renameEditor == nullptr)
        return;

    // Marks are stripped before the trim, so text of only marks and blanks, such as " * *", counts
    // as empty. Then the name stays, onRename is not called, and the field still closes.
    const auto text = withoutUnsavedMark (renameEditor->getText()).trim();

    if (text.isNotEmpty())
    {
        presetName = text;

        if (onRename)
            onRename (text);
    }

    // The field is removed first, so the resized and repaint that follow see no field and draw the
    // name line again.
    removeRenameEditor();
    resized();
    repaint();
}

void PresetNavStrip::cancelRename()
{
    if (renameEditor == nullptr)
        return;

    removeRenameEditor();
    resized();
    repaint();
}

void PresetNavStrip::removeRenameEditor()
{
    // Released before it is destroyed, so a focus-lost call made while it goes finds no field.
    if (auto field = std::move (renameEditor))
        removeChildComponent (field.get());
}
} // namespace quarvex::ui::widgets
