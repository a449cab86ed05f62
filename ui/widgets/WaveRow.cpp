#include "ui/widgets/WaveRow.h"

#include <atomic>

namespace quarvex::ui::widgets
{
namespace
{
int nextWaveRowGroupId()
{
    static std::atomic<int> lastId { 4000 };
    return ++lastId;
}
} // namespace

void WaveRow::WaveListener::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        row.refreshWaveCells();
    else
        refresh.post();
}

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

    listener = std::make_unique<WaveListener> (*this);
    tree.addParameterListener (parameterId, listener.get());

    refreshWaveCells();
    setSize (156, 76);
}

WaveRow::~WaveRow()
{
    tree.removeParameterListener (parameterId, listener.get());
}

juce::AudioParameterChoice* WaveRow::choice() const
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
}

void WaveRow::refreshWaveCells()
{
    const auto* wave = choice();
    const int index = wave != nullptr ? wave->getIndex() : 0;

    for (int i = 0; i < numCells; ++i)
        cells[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
}

void WaveRow::selectWave (int waveIndex)
{
    auto* wave = choice();

    if (wave == nullptr || waveIndex == wave->getIndex())
        return;

    wave->beginChangeGesture();
    wave->setValueNotifyingHost (wave->convertTo0to1 ((float) waveIndex));
    wave->endChangeGesture();
}

void WaveRow::resized()
{
    const int width = getWidth();
    const int rowHeight = juce::jmax (28, (getHeight() - 4) / 2);
    const int cellWidth = (width - 12) / 4;

    for (int row = 0; row < 2; ++row)
    {
        const int y = row == 0 ? 0 : 4 + rowHeight;
        int x = 0;

        for (int column = 0; column < 4; ++column)
        {
            const int remaining = width - x;
            const int w = column < 3 ? juce::jlimit (0, juce::jmax (0, remaining), cellWidth) : juce::jmax (0, remaining);
            cells[(size_t) (row * 4 + column)]->setBounds (x, y, w, rowHeight);
            x += w;
            x += juce::jlimit (0, juce::jmax (0, width - x), 4);
        }
    }
}
} // namespace quarvex::ui::widgets
