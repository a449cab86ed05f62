#pragma once

#include "ui/widgets/PostedRefresh.h"
#include "ui/widgets/WaveCell.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace quarvex::ui::widgets
{
// The wave choice of one oscillator as eight wave cells (saw .. restrapezoid) in two rows of
// four, bound to a wave choice parameter of the tree. A click on a dark cell sets the
// parameter in one change gesture; the lit cell follows the parameter, also when the host
// changes it. All cells of a row share one radio group, its id taken from a process-wide
// counter (4001 for the first row built, then 4002, ...). The pwm wave has no cell: while the
// parameter holds it every cell is dark. Message thread only; the parameter listener may be
// called on any thread.
class WaveRow : public juce::Component
{
public:
    static constexpr int numCells = 8;

    WaveRow (juce::AudioProcessorValueTreeState& tree, const juce::String& waveParameterId);
    ~WaveRow() override;

    // Lights the cell of the parameter's current wave and darkens the others.
    void refreshWaveCells();

    // Sets the wave parameter to the index (one change gesture) unless it holds it already
    // or the id names no choice parameter.
    void selectWave (int waveIndex);

    int getRadioGroupId() const noexcept { return radioGroupId; }
    WaveCell& getCell (int index) { return *cells[(size_t) index]; }

    // How many cells share a row (1..8; 4 when built: two rows of four, 8: one row of eight).
    void setCellsPerRow (int cellsInARow);
    int getCellsPerRow() const noexcept { return cellsPerRow; }

    // Rows of getCellsPerRow() cells from the top, 4 px apart, each max(28, (height - the gaps)
    // / rows) high; in a row, cells of (width - the gaps) / cells-per-row with 4 px gaps, the
    // last taking what remains.
    void resized() override;

private:
    // Refreshes the cells at once on the message thread; from any other thread it only flags
    // the refresh for the display clock's next tick.
    class WaveListener final : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit WaveListener (WaveRow& owner) : refresh ([&owner] { owner.refreshWaveCells(); }) {}
        void parameterChanged (const juce::String&, float) override { refresh.runOrPost(); }

    private:
        PostedRefresh refresh;
    };

    juce::AudioParameterChoice* choice() const;

    juce::AudioProcessorValueTreeState& tree;
    const juce::String parameterId;
    const int radioGroupId;
    std::array<std::unique_ptr<WaveCell>, numCells> cells;
    int cellsPerRow = 4;
    std::unique_ptr<WaveListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveRow)
};
} // namespace quarvex::ui::widgets
