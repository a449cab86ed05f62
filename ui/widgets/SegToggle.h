#pragma once

#include "ui/widgets/ParameterRefreshListener.h"
#include "ui/widgets/SegCell.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quarvex::ui::widgets
{
// The items of one choice parameter as a row of equal cells, exactly the selected one lit.
// Clicking a cell sets the parameter in one change gesture (begin, set with host notification,
// end); a click on the lit cell sends nothing. A change from anywhere else (from any thread)
// lights its cell at the display clock's next tick, the parameter listener only flagging the
// refresh. The cells of one toggle form a radio group whose id no other toggle in the process
// shares. Built (preferred width, 32); the labels are given in the order of the parameter's
// choices. The parameter must outlive the toggle.
class SegToggle : public juce::Component
{
public:
    SegToggle (juce::AudioParameterChoice& parameter, const juce::StringArray& labels);
    ~SegToggle() override;

    // Pixels between neighbouring cells; a change resizes the toggle to its preferred width.
    void setGap (int px);
    int getGap() const noexcept { return gap; }

    // The sum of the cells' built widths and the gaps between them.
    int getPreferredWidth() const noexcept { return preferredWidth; }

    int getRadioGroupId() const noexcept { return radioGroupId; }

    // Lights the cell of the parameter's current index (none when it has no cell), darkens
    // the others; no notifications.
    void refresh();

    int getNumCells() const noexcept { return (int) cells.size(); }
    SegCell& getCell (int index) const { return *cells[(size_t) index]; }

    void resized() override;

private:
    using ParamListener = ParameterRefreshListener;

    void select (int index);
    void updatePreferredWidth();

    juce::AudioParameterChoice& parameter;
    std::vector<std::unique_ptr<SegCell>> cells;
    std::vector<int> cellWidths;
    int gap = 0;
    int preferredWidth = 0;
    const int radioGroupId;
    // Last, so it leaves the parameter before the cells go.
    std::unique_ptr<ParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegToggle)
};
} // namespace quarvex::ui::widgets
