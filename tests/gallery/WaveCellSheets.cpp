// The wave cells with their glyphs in every state, and the wave row of an oscillator card.

#include "Gallery.h"
#include "ProcessorHost.h"

#include "ui/widgets/WaveCell.h"
#include "ui/widgets/WaveRow.h"

namespace
{
using quarvex::ui::widgets::WaveCell;
using quarvex::ui::widgets::WaveRow;

// A cell whose focus outline can be shown without a window holding the keyboard focus.
struct GalleryCell final : WaveCell
{
    using WaveCell::WaveCell;
    // Public so the prepare step can switch the focus outline on per item.
    bool showFocus = false;

protected:
    // Focus drawing follows the sheet's flag instead of real keyboard focus.
    bool drawsFocused() const override { return showFocus; }
};

using CellPrepare = std::function<void (GalleryCell&)>;

struct State
{
    const char* name;
    bool on, over, down, enabled, focused;
};

// Defaults to 36 x 28. The size is set first, then the toggle state, enabled state and focus flag,
// and the forced button state last.
gallery::Item cellItem (int wave, const State& s, int width = 36, int height = 28)
{
    return gallery::component (std::make_shared<GalleryCell> (wave), CellPrepare ([s, width, height] (GalleryCell& c)
    {
        c.setSize (width, height);
        c.setToggleState (s.on, juce::dontSendNotification);
        c.setEnabled (s.enabled);
        c.showFocus = s.focused;
        // Down wins over over, which is why the "pressed" state also sets over.
        c.setState (s.down ? juce::Button::buttonDown : s.over ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }));
}

// Indexed by the wave number passed to each cell, in the same order as the wave loop below.
const char* const waveNames[] = { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm" };

const bool cells = gallery::addSheet ("wave-cells", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 900;

    const State unlit { "unlit", false, false, false, true, false };
    const State lit { "lit", true, false, false, true, false };

    auto& waves = sheet.section ("Every wave, unlit and lit (36 x 28)");
    // Nine waves, each unlit and lit, give 18 items.
    for (int wave = 0; wave < 9; ++wave)
    {
        waves.add (juce::String (waveNames[wave]), cellItem (wave, unlit));
        waves.add (juce::String (waveNames[wave]) + " lit", cellItem (wave, lit));
    }

    const State states[] {
        { "normal", false, false, false, true, false },
        { "hover", false, true, false, true, false },
        { "pressed", false, true, true, true, false },
        { "lit", true, false, false, true, false },
        { "lit + hover", true, true, false, true, false },
        { "focused", false, false, false, true, true },
        { "lit + focused", true, false, false, true, true },
        { "disabled", false, false, false, false, false },
        { "disabled + lit", true, false, false, false, false },
    };

    auto& stateSection = sheet.section ("States: resonant saw");
    for (const auto& s : states)
        stateSection.add (s.name, cellItem (5, s));

    auto& sizes = sheet.section ("Sizes: halfsine");
    sizes.add ("56 x 36", cellItem (4, lit, 56, 36));
    sizes.add ("44 x 36", cellItem (4, unlit, 44, 36));
    sizes.add ("24 x 28", cellItem (4, unlit, 24, 28));
    // A 3 pixel width is the case the label marks as drawing no glyph.
    sizes.add ("3 x 28 (no glyph)", cellItem (4, unlit, 3, 28));

    using Host = gallery::ProcessorHost<WaveRow>;
    const auto rowItem = [] (int wave, int width, int height)
    {
        // Writes osc1Wave as a plain value, builds the row over that id, then refreshes its cells
        // so the lit cell follows the value.
        return gallery::hostedItem<WaveRow> ([wave] (QuarvexAudioProcessor& p) { gallery::setPlain (p, "osc1Wave", (float) wave); },
                                             [] (juce::AudioProcessorValueTreeState& tree) { return std::make_unique<WaveRow> (tree, "osc1Wave"); },
                                             width, height, [] (Host& h) { h.control->refreshWaveCells(); });
    };

    auto& rows = sheet.section ("Wave row of an oscillator card");
    rows.add ("saw, 156 x 76", rowItem (0, 156, 76));
    rows.add ("restriangle, 190 x 76", rowItem (6, 190, 76));
    // Wave 8 is pwm, the case the label marks as having no cell lit.
    rows.add ("pwm: no cell lit", rowItem (8, 156, 76));
    rows.add ("narrow 100 x 60", rowItem (3, 100, 60));
    return sheet;
});
} // namespace
