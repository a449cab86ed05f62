// Sheets of the look-and-feel step: chip and card backgrounds, the font roles, knob texts
// at the knob widths, symbol glyphs, and JUCE's stock widgets under the look-and-feel.

#include "Gallery.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
using namespace quarvex::ui;

// Some sample texts below contain escaped non-ASCII bytes. A juce::String built straight from a
// char pointer expects ASCII, so these texts go through fromUTF8.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The five flags are handed to paintChipBackground in this order: highlighted, down, toggled,
// focused, enabled.
struct ChipState
{
    const char* name;
    bool highlighted, down, toggled, focused, enabled;
};

// Thirteen combinations. In the disabled rows only toggled and focused vary, and highlight and
// press stay false.
const ChipState chipStates[] {
    { "normal", false, false, false, false, true },
    { "hover", true, false, false, false, true },
    { "pressed", false, true, false, false, true },
    { "hover+pressed", true, true, false, false, true },
    { "focused", false, false, false, true, true },
    { "toggled", false, false, true, false, true },
    { "toggled+hover", true, false, true, false, true },
    { "toggled+hover+pressed", true, true, true, false, true },
    { "toggled+focused", false, false, true, true, true },
    { "disabled", false, false, false, false, false },
    { "disabled+toggled", false, false, true, false, false },
    { "disabled+focused", false, false, false, true, false },
    { "disabled+toggled+focused", false, false, true, true, false },
};

const bool chips = gallery::addSheet ("chips", []
{
    gallery::Sheet sheet;

    // The loop variables are copies (auto, not a reference) taken from the initializer list. w and
    // h are captured again by name because a C++17 lambda can't capture structured bindings.
    for (auto [title, w, h] : { std::tuple<const char*, int, int> { "Chip 64 x 24", 64, 24 },
                                std::tuple<const char*, int, int> { "Cell 28 x 28", 28, 28 } })
    {
        auto& section = sheet.section (title);

        for (const auto& s : chipStates)
            section.add (s.name, w, h, [s, w = w, h = h] (juce::Graphics& g)
            {
                // The chip fills its whole item, from (0, 0) to the item's width and height.
                paintChipBackground (g, { 0.0f, 0.0f, (float) w, (float) h }, s.highlighted, s.down, s.toggled, s.focused, s.enabled);
            });
    }

    auto& odd = sheet.section ("Odd sizes");
    // Edge cases: a chip half a pixel wide and a 3 x 3 one, each drawn inside an 8 x 20 item that
    // is larger than the rectangle.
    odd.add ("0.5 x 20", 8, 20, [] (juce::Graphics& g) { paintChipBackground (g, { 0.0f, 0.0f, 0.5f, 20.0f }, false, false, false, false, true); });
    odd.add ("3 x 3 toggled", 8, 20, [] (juce::Graphics& g) { paintChipBackground (g, { 0.0f, 0.0f, 3.0f, 3.0f }, false, false, true, false, true); });
    odd.add ("40.5 x 17.5 at (0.25, 0.25)", 48, 24, [] (juce::Graphics& g)
    {
        // A fractional origin and size: the chip spans 0.25 to 40.75 across and 0.25 to 17.75
        // down, inside a 48 x 24 item.
        paintChipBackground (g, { 0.25f, 0.25f, 40.5f, 17.5f }, true, false, true, false, true);
    });
    return sheet;
});

const bool cards = gallery::addSheet ("cards", []
{
    gallery::Sheet sheet;
    auto& section = sheet.section ("Card background");
    section.add ("240 x 140", 240, 140, [] (juce::Graphics& g) { paintCardBackground (g, { 0, 0, 240, 140 }); });
    section.add ("with chips inside", 240, 140, [] (juce::Graphics& g)
    {
        paintCardBackground (g, { 0, 0, 240, 140 });
        g.setFont (makeFont (FontRole::Heading));
        g.setColour (palette::textSecondary);
        // The heading starts 12 px from the left and runs 216 px, leaving a 12 px margin on each
        // side of the 240 px card.
        g.drawText (applyRoleCase (FontRole::Heading, "Voice filter"), 12, 12, 216, 16, juce::Justification::centredLeft);
        const char* cells[] { "LADDER", "DIODE", "STATE", "PHASE" };

        for (int i = 0; i < 4; ++i)
        {
            // Chips are 50 wide on a 54 px step, which leaves 4 px gaps. Their left edges fall at
            // 12, 66, 120 and 174, and the last chip ends at 224, inside the 12 px right margin.
            const juce::Rectangle<float> r (12.0f + (float) i * 54.0f, 36.0f, 50.0f, 24.0f);
            // Only the second chip (i == 1) is toggled, and only its text uses the primary colour.
            paintChipBackground (g, r, false, false, i == 1, false, true);
            g.setFont (makeFont (FontRole::Label));
            g.setColour (i == 1 ? palette::textPrimary : palette::textSecondary);
            g.drawText (cells[i], r, juce::Justification::centred);
        }
    });
    // A 12 x 12 card, far smaller than the 240 x 140 ones above.
    section.add ("12 x 12", 12, 12, [] (juce::Graphics& g) { paintCardBackground (g, { 0, 0, 12, 12 }); });
    return sheet;
});

struct RoleInfo
{
    FontRole role;
    const char* name;
    const char* sample;
};

// The symbols section looks up names in this table by a role's integer value. Entries must
// therefore stay in FontRole's enumerator order, starting from zero.
const RoleInfo roles[] {
    { FontRole::Wordmark, "Wordmark", "QUARVEX" },
    { FontRole::DialogTitle, "DialogTitle", "Save preset" },
    { FontRole::Heading, "Heading", "Oscillator 1  Voice filter  LFO" },
    { FontRole::Body, "Body", "Running text, menus and alerts \xe2\x80\x94 Save preset, Load\xe2\x80\xa6" },
    { FontRole::Caption, "Caption", "Small secondary text: 12 presets in Bass" },
    { FontRole::Value, "Value", "20.00 kHz  \xe2\x88\x92" "60.0 dB  +48.0 st  1/16 T  \xe2\x88\x92\xe2\x88\x9e dB" },
    { FontRole::Label, "Label", "cutoff  env amt  release  sustain" },
    { FontRole::MicroLabel, "MicroLabel", "lfo 1  vel  key" },
    { FontRole::ChipLabel, "ChipLabel", "mod wheel  dcw 1" },
    { FontRole::Display, "Display", "Acid Line 303" },
};

const bool fonts = gallery::addSheet ("fonts", []
{
    gallery::Sheet sheet;
    auto& section = sheet.section ("Font roles");

    for (const auto& info : roles)
    {
        // The spec supplies the numbers printed in the caption. The font itself comes from
        // makeFont, and its typeface gives the face name and style.
        const auto& spec = fontSpecForRole (info.role);
        const auto font = makeFont (info.role);
        const auto face = font.getTypefacePtr();
        // Height is printed with one decimal and tracking with two, so a height of 14 shows as
        // "14.0". ", capitals" is added only when the spec marks the role as upper case.
        const auto caption = juce::String (info.name) + " - " + face->getName() + " " + face->getStyle() + ", "
                           + juce::String (spec.height, 1) + " high, tracking " + juce::String (spec.tracking, 2)
                           + (spec.upperCase ? ", capitals" : "");
        // The role's case rule runs on the sample before drawing, so capital roles show capitals
        // even when the sample is written in mixed case.
        const auto text = applyRoleCase (info.role, utf8 (info.sample));
        // The item is 1.6 times the role's height, rounded up: a height of 14 gives 22.4 and so 23
        // px.
        const int height = (int) std::ceil (spec.height * 1.6f);

        section.add (caption, 460, height, [font, text] (juce::Graphics& g)
        {
            g.setColour (palette::textPrimary);
            g.setFont (font);
            // The drawing height comes from the clip bottom rather than a fixed number, so it
            // follows the item height computed above. The final true lets drawText end an
            // over-long line with an ellipsis.
            g.drawText (text, 0, 0, 460, g.getClipBounds().getBottom(), juce::Justification::centredLeft, true);
        });
    }

    auto& symbols = sheet.section ("Symbols from the fallback face");
    // Four roles draw the same line of symbols so their glyphs can be compared.
    for (auto role : { FontRole::Body, FontRole::Heading, FontRole::Value, FontRole::Label })
    {
        const auto font = makeFont (role);
        // The caption is the role's name from the roles table, found by the role's integer value.
        symbols.add (roles[(int) role].name, 160, 28, [font] (juce::Graphics& g)
        {
            g.setColour (palette::textPrimary);
            g.setFont (font);
            // The literal is split into adjacent pieces because a \x escape keeps consuming hex
            // digits, and B is one. The pieces are joined at compile time. The final false means
            // an over-long line gets no ellipsis.
            g.drawText (utf8 ("A\xe2\x9c\x95" "B \xe2\x96\xb8 C \xe2\x80\x94 \xe2\x88\x92"), 0, 0, 160, 28, juce::Justification::centredLeft, false);
        });
    }
    return sheet;
});

// The label and value rows of a knob as the knob lays them out under its dial.
void paintKnobText (juce::Graphics& g, int width, const juce::String& label, const juce::String& value)
{
    // Paints a block 25 px tall: the label row takes the top 12 px and the value row the 13 px
    // below it, matching the 25 px items added in the knob-text sheet.
    g.setColour (palette::controlFill);
    g.fillRect (0, 0, width, 25);
    g.setColour (palette::textSecondary);
    g.setFont (makeFont (FontRole::Label));
    // The label goes through the Label role's case rule. Both rows end with an ellipsis when the
    // text is too wide.
    g.drawText (applyRoleCase (FontRole::Label, label), 0, 0, width, 12, juce::Justification::centred, true);
    g.setColour (palette::textPrimary);
    g.setFont (makeFont (FontRole::Value));
    g.drawText (value, 0, 12, width, 13, juce::Justification::centred, true);
}

const bool knobText = gallery::addSheet ("knob-text", []
{
    gallery::Sheet sheet;
    struct Knob { int width; const char* label; const char* value; };
    // Each group pairs a section title with knobs that carry their own width. Some values contain
    // escaped bytes and so go through utf8 below.
    const std::pair<const char*, std::vector<Knob>> groups[] {
        { "52 px: envelope rows", { { 52, "ATTACK", "10.00" }, { 52, "DECAY", "0.25" }, { 52, "SUSTAIN", "1.00" },
                                    { 52, "RELEASE", "10.00" }, { 52, "RELEASE", "\xe2\x88\x92" "60.0 dB" }, { 52, "ENV AMT", "20.00 kHz" } } },
        { "56 px: oscillators, detune", { { 56, "DCW", "100%" }, { 56, "VOLUME", "-60.00" }, { 56, "DRIFT", "35%" },
                                          { 56, "DETUNE", "+100 ct" }, { 56, "RELEASE", "20.00 kHz" } } },
        { "64 px: filter, sub, noise, drive, LFO", { { 64, "ENV AMT", "+48.0 st" }, { 64, "LEVEL", "-60.00" }, { 64, "AMOUNT", "\xe2\x88\x92" "12.0 dB" },
                                                    { 64, "RATE", "20.00 Hz" }, { 64, "DEPTH", "100 %" }, { 64, "RELEASE", "20.00 kHz" } } },
        { "96 px: cutoff, resonance", { { 96, "CUTOFF", "20.0 kHz" }, { 96, "RESO", "100 %" } } },
    };

    for (const auto& [title, knobs] : groups)
    {
        auto& section = sheet.section (title);

        for (const auto& k : knobs)
        {
            const auto label = utf8 (k.label), value = utf8 (k.value);
            // Both widths are measured on exactly the strings that paintKnobText draws: the label
            // after its case rule, the value as given.
            const auto labelWidth = makeFont (FontRole::Label).getStringWidthFloat (applyRoleCase (FontRole::Label, label));
            const auto valueWidth = makeFont (FontRole::Value).getStringWidthFloat (value);
            // The caption prints the label width and the value width to one decimal, e.g. "31.5 /
            // 24.0", so they can be compared with the knob width the item is drawn at.
            section.add (juce::String (labelWidth, 1) + " / " + juce::String (valueWidth, 1), k.width, 25,
                         [w = k.width, label, value] (juce::Graphics& g) { paintKnobText (g, w, label, value); });
        }
    }
    return sheet;
});

const bool buttons = gallery::addSheet ("buttons", []
{
    gallery::Sheet sheet;

    // Each state forces a button state together with a toggle flag and an enabled flag.
    struct State { const char* name; juce::Button::ButtonState state; bool toggled, enabled; };
    const State states[] {
        { "normal", juce::Button::buttonNormal, false, true },
        { "hover", juce::Button::buttonOver, false, true },
        { "pressed", juce::Button::buttonDown, false, true },
        { "toggled", juce::Button::buttonNormal, true, true },
        { "toggled+hover", juce::Button::buttonOver, true, true },
        { "disabled", juce::Button::buttonNormal, false, false },
        { "disabled+toggled", juce::Button::buttonNormal, true, false },
    };

    for (auto [text, w, h] : { std::tuple<const char*, int, int> { "Save preset", 110, 28 },
                               std::tuple<const char*, int, int> { "LOAD", 64, 24 } })
    {
        // Titles read like "Save preset 110 x 28".
        auto& section = sheet.section (juce::String (text) + " " + juce::String (w) + " x " + juce::String (h));

        for (const auto& s : states)
            section.add (s.name, gallery::component (std::make_shared<juce::TextButton> (text), std::function<void (juce::TextButton&)> ([s, w = w, h = h] (juce::TextButton& b)
            {
                b.setSize (w, h);
                b.setToggleState (s.toggled, juce::dontSendNotification);
                b.setEnabled (s.enabled);
                // The forced state is set last because setEnabled makes JUCE's Button work out its
                // state again from the mouse, which would undo a state set before it.
                b.setState (s.state);
            })));
    }

    auto& rule = sheet.section ("Font by text and height");
    // Only the first tuple names its type; the other braced entries convert to it. "Save preset"
    // repeats at heights 24, 28, 18 and 12, and "Reset" and "RESET" share 72 x 30, so each pair
    // differs in one thing only.
    for (auto [text, w, h] : { std::tuple<const char*, int, int> { "OK", 48, 28 }, { "LOAD", 64, 28 }, { "Reset", 72, 30 }, { "RESET", 72, 30 },
                               { "Save preset", 110, 24 }, { "Save preset", 110, 28 }, { "Save preset", 110, 18 }, { "Save preset", 110, 12 },
                               { "A much longer button text", 120, 28 } })
    {
        // Captions join the text and the height, e.g. "Save preset @18".
        rule.add (juce::String (text) + " @" + juce::String (h), gallery::component (std::make_shared<juce::TextButton> (utf8 (text)),
                  std::function<void (juce::TextButton&)> ([w = w, h = h] (juce::TextButton& b) { b.setSize (w, h); })));
    }
    return sheet;
});

const bool widgets = gallery::addSheet ("widgets", []
{
    gallery::Sheet sheet;
    using Prepare = std::function<void (juce::ComboBox&)>;
    auto& combos = sheet.section ("Combo boxes");

    // Captures the section by reference, which holds because addCombo is only called inside this
    // sheet function. The inner lambda copies its arguments with [=] so it can run later.
    const auto addCombo = [&combos] (const char* caption, int w, bool select, bool enabled)
    {
        combos.add (caption, gallery::component (std::make_shared<juce::ComboBox>(), Prepare ([=] (juce::ComboBox& box)
        {
            // Items get ids 1 to 4 in list order, so id 2 below selects "DIODE". Boxes with
            // nothing selected show "Choose...".
            box.addItemList ({ "LADDER", "DIODE", "STATE", "PHASE" }, 1);
            box.setTextWhenNothingSelected ("Choose...");
            if (select)
                box.setSelectedId (2, juce::dontSendNotification);
            box.setEnabled (enabled);
            // Every box is 26 px tall; only the width varies, down to 60 in the narrow case.
            box.setSize (w, 26);
        })));
    };

    addCombo ("selected", 120, true, true);
    addCombo ("nothing selected", 120, false, true);
    addCombo ("disabled", 120, true, false);
    addCombo ("narrow", 60, true, true);

    auto& labels = sheet.section ("Labels and inline editors");
    labels.add ("styleLabel, Caption role", gallery::component (std::make_shared<juce::Label>(), std::function<void (juce::Label&)> ([] (juce::Label& l)
    {
        // The shared styling helper with the Caption font and muted text. The next item, a plain
        // Label with JUCE's default font, sits beside it for comparison.
        styleLabel (l, "Display scale", makeFont (FontRole::Caption), palette::textMuted);
        l.setSize (140, 20);
    })));
    labels.add ("label with JUCE's default font", gallery::component (std::make_shared<juce::Label> ("", "Default font (embedded regular)"),
                std::function<void (juce::Label&)> ([] (juce::Label& l) { l.setSize (220, 20); })));
    labels.add ("styleTextEditor, Value role", gallery::component (std::make_shared<juce::TextEditor>(), std::function<void (juce::TextEditor&)> ([] (juce::TextEditor& e)
    {
        styleTextEditor (e, makeFont (FontRole::Value), palette::controlFill, palette::focus, palette::focus,
                         palette::textPrimary, palette::accent.withAlpha ((juce::uint8) 0x4C));
        e.setBorder ({ 1, 4, 1, 4 });
        // Passing false sets the text without sending a change message.
        e.setText ("2.4000", false);
        e.setSize (80, 20);
        // Selecting all the text makes the highlight colour passed above visible.
        e.selectAll();
    })));
    return sheet;
});
} // namespace
