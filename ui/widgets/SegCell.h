#pragma once

#include "ui/widgets/TabButton.h"

namespace quarvex::ui::widgets
{
// One cell of a segmented choice: drawn and behaving as a tab button (chip background, label
// in capitals in the Heading role, clicking toggles it, keyboard focus, pointing-hand cursor,
// accessible title = its label), but sized to its label: max (43, label width + 24) wide and
// 32 high as built. Owners may resize it and give it a radio group.
class SegCell : public TabButton
{
public:
    explicit SegCell (const juce::String& label);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegCell)
};
} // namespace quarvex::ui::widgets
