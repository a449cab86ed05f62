/*
 * Lays out eight WaveCell toggles as a grid bound to one choice parameter. A click goes through
 * selectWave to the parameter, and each change comes back through WaveListener to
 * refreshWaveCells.
 */
#include "ui/widgets/WaveRow.h"

#include "ui/widgets/ParameterAttachment.h"

#include <atomic>

namespace quarvex::ui::widgets
{
namespace
{
int nextWaveRowGroupId()
{
    // Every row gets a fresh id, so one row's radio group never darkens the cells of another row.
    static std::atomic<int> lastId { 4000 };
    return ++lastId;
}
} // namespace

WaveRow::WaveRow (juce::AudioProcessorValueTreeState& treeToUse, const juce::String& waveParameterId)
    : tree (treeToUse),
      parameterId (waveParameterId),
      radioGroupId (nextWaveRowGroupId())
{
    for (int i = 0; i < numCells; ++i)
    {
        auto& cell = cells[(size_t) i];
        cell = std::make_unique<WaveCell> (i);
        cell->setRadioGroupId (radioGroupId);
        cell->onClick = [this, i] { selectWave (i); };
        addAndMakeVisible (*cell);
    }

    // The listener is registered only after all cells exist, because a change may call
    // refreshWaveCells straight away.
    listener = std::make_unique<WaveListener> (*this);
    tree.addParameterListener (parameterId, listener.get());

    refreshWaveCells();
    setSize (156, 76);
}

WaveRow::~WaveRow()
{
    // The listener is removed here, before any member is destroyed, so no later change reaches
    // cells that are already gone.
    tree.removeParameterListener (parameterId, listener.get());
}

juce::AudioParameterChoice* WaveRow::choice() const
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
}

void WaveRow::refreshWaveCells()
{
    const auto* wave = choice();
    // The pwm wave (index 8) matches no cell and leaves every cell dark. A missing parameter
    // lights cell 0.
    const int index = wave != nullptr ? wave->getIndex() : 0;

    for (int i = 0; i < numCells; ++i)
        cells[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
}

void WaveRow::selectWave (int waveIndex)
{
    auto* wave = choice();

    if (wave == nullptr || waveIndex == wave->getIndex())
        return;

    setNormalisedInOneGesture (*wave, wave->convertTo0to1 ((float) waveIndex));
}

void WaveRow::setCellsPerRow (int cellsInARow)
{
    const int clamped = juce::jlimit (1, numCells, cellsInARow);

    if (clamped == cellsPerRow)
        return;

    cellsPerRow = clamped;
    resized();
}

void WaveRow::resized()
{
    const int width = getWidth();
    const int rows = (numCells + cellsPerRow - 1) / cellsPerRow;
    // Rows are never shorter than 28 px, so in a short component the lower rows run past the
    // bottom edge.
    const int rowHeight = juce::jmax (28, (getHeight() - 4 * (rows - 1)) / rows);
    const int cellWidth = (width - 4 * (cellsPerRow - 1)) / cellsPerRow;

    for (int i = 0; i < numCells; ++i)
    {
        const int row = i / cellsPerRow, column = i % cellsPerRow;
        const bool lastInRow = column == cellsPerRow - 1 || i == numCells - 1;
        int x = 0;

        for (int c = 0; c < column; ++c)
        {
            x += juce::jlimit (0, juce::jmax (0, width - x), cellWidth);
            x += juce::jlimit (0, juce::jmax (0, width - x), 4);
        }

        const int remaining = juce::jmax (0, width - x);
        // The last cell in a row takes all the remaining width. At width 156 with 3 cells per row,
        // cellWidth is 49, and cell 7 starts at x = 53 and is 103 px wide.
        const int w = lastInRow ? remaining : juce::jlimit (0, remaining, cellWidth);
        cells[(size_t) i]->setBounds (x, row * (rowHeight + 4), w, rowHeight);
    }
}
} // namespace quarvex::ui::widgets
