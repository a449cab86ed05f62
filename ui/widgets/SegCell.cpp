/*
 * Sizes a tab button to its label, not to the tab button's fixed 96 x 56.
 */
#include "ui/widgets/SegCell.h"

#include "ui/lookandfeel/FontRoles.h"

namespace quarvex::ui::widgets
{
namespace
{
constexpr int cellHeight = 32;
constexpr int minimumCellWidth = 43;
constexpr int textMargins = 24;
} // namespace

SegCell::SegCell (const juce::String& label)
    : TabButton (label)
{
    // A 10-px label gives max (43, 34) = 43 wide, and a 60-px label gives 84.
    setSize (juce::jmax (minimumCellWidth, roleTextWidth (FontRole::Heading, label) + textMargins), cellHeight);
    repaint();
}
} // namespace quarvex::ui::widgets
