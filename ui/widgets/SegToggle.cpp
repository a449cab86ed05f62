/*
 * Builds one SegCell per label in a shared radio group and keeps the lit cell in step with a
 * choice parameter. Clicks go through select, which writes the parameter, and the parameter
 * listener leads to refresh, which lights the matching cell. The built widths set the preferred
 * width, while resized splits whatever width the toggle gets evenly.
 */
#include "ui/widgets/SegToggle.h"

#include "ui/widgets/ParameterAttachment.h"

#include <atomic>

namespace quarvex::ui::widgets
{
namespace
{
constexpr int toggleHeight = 32;

// Radio-group ids of the segmented toggles: 1001, 1002, ... for the life of the process.
int nextRadioGroupId()
{
    static std::atomic<int> last { 1000 };
    return ++last;
}
} // namespace

SegToggle::SegToggle (juce::AudioParameterChoice& parameterToUse, const juce::StringArray& labels)
    : parameter (parameterToUse),
      radioGroupId (nextRadioGroupId())
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto cell = std::make_unique<SegCell> (labels[i]);
        cell->setRadioGroupId (radioGroupId);
        cell->setClickingTogglesState (true);
        cell->onClick = [this, i] { select (i); };
        addAndMakeVisible (*cell);
        // These are the widths as built, kept apart from later layout, so the preferred width
        // never follows resizing.
        cellWidths.push_back (cell->getWidth());
        cells.push_back (std::move (cell));
    }

    listener = std::make_unique<ParamListener> (parameter, [this] { refresh(); });
    refresh();

    updatePreferredWidth();
    setSize (preferredWidth, toggleHeight);
}

SegToggle::~SegToggle() = default;

void SegToggle::setGap (int px)
{
    if (px == gap)
        return;

    gap = px;
    updatePreferredWidth();
    setSize (preferredWidth, toggleHeight);
    // This is called directly because setSize skips resized when the size is unchanged, yet the
    // gap has moved.
    resized();
}

void SegToggle::updatePreferredWidth()
{
    int sum = 0;

    for (auto w : cellWidths)
        sum += w;

    // Cells of 43, 50 and 60 with a gap of 4 give 153 + 2 * 4 = 161.
    preferredWidth = sum + juce::jmax (0, (int) cellWidths.size() - 1) * gap;
}

void SegToggle::refresh()
{
    const int current = parameter.getIndex();

    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setToggleState ((int) i == current, juce::dontSendNotification);
}

void SegToggle::select (int index)
{
    if (index == parameter.getIndex())
        return;

    // One change gesture, so that a host writing automation in touch mode records the click.
    setNormalisedInOneGesture (parameter, parameter.convertTo0to1 ((float) index));
}

void SegToggle::resized()
{
    if (cells.empty())
        return;

    const int n = (int) cells.size();
    const int available = juce::jmax (0, getWidth() - (n - 1) * gap);
    const int base = available / n;
    // With width 101, three cells and gap 2, available is 97, base 32 and extra 1, so the first
    // cell is 33 wide.
    const int extra = available % n;
    int x = 0;

    for (int i = 0; i < n; ++i)
    {
        const int w = base + (i < extra ? 1 : 0);
        cells[(size_t) i]->setBounds (x, 0, w, getHeight());
        x += w + gap;
    }
}
} // namespace quarvex::ui::widgets
