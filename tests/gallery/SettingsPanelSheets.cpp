// The settings panel at its design size, with the scale and tooltip buttons lit as the editor
// lights them.

#include "Gallery.h"

#include "ui/editor/SettingsPanel.h"

namespace
{
using quarvex::ui::widgets::SettingsPanel;

gallery::Item panelItem (float scale, bool tooltips, std::function<void (SettingsPanel&)> more = {})
{
    // Captures scale, tooltips and more by value. Each time the item is prepared, it sets the
    // design size first, then the scale and tooltip state, and then runs the extra step.
    return gallery::component<SettingsPanel> (std::make_shared<SettingsPanel>(), [=] (SettingsPanel& p)
    {
        p.setSize (360, 532);
        p.setScale (scale);
        p.setTooltipsOn (tooltips);

        // An empty extra step is skipped, so the plain items only get size, scale and tooltips.
        if (more)
            more (p);
    });
}

const bool panels = gallery::addSheet ("settings-panel", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1200;

    auto& states = sheet.section ("Design size 360 x 532");
    states.add ("100 %, tooltips on", panelItem (1.0f, true));
    states.add ("150 %, tooltips off", panelItem (1.5f, false));
    states.add ("75 %, hover on 125 and on the folder button", panelItem (0.75f, true, [] (SettingsPanel& p)
    {
        // Scale buttons are picked by index, and the label names index 2 as the 125 button. The
        // close button is put into hover as well, though the label does not mention it.
        p.getScaleButton (2).setState (juce::Button::buttonOver);
        p.getRevealFolderButton().setState (juce::Button::buttonOver);
        p.getCloseButton().setState (juce::Button::buttonOver);
    }));
    return sheet;
});
} // namespace
