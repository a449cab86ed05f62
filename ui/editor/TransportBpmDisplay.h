#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quarvex::ui
{
// The header's tempo read-out: a "BPM" caption over the tempo, lit while the LFO follows the
// tempo. When editable, a double-click opens an inline field; Return or a click elsewhere
// writes the typed tempo (clamped to 40..240) to "lfoSyncBpm" as one change gesture, Escape
// leaves everything as it was. The header pushes the tempo and the synced state (it repaints
// on every refresh, changed or not). The header names it Header::TransportBpmDisplay.
// Message thread only.
class TransportBpmDisplay : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    static constexpr double minimumBpm = 40.0;
    static constexpr double maximumBpm = 240.0;

    explicit TransportBpmDisplay (juce::AudioProcessorValueTreeState& parameters);
    ~TransportBpmDisplay() override;

    bool editable = false; // a double-click starts editing
    bool synced = false;   // the LFO follows the tempo: lit colours
    double bpm = 120.0;    // the tempo shown

    void setBpm (double newBpm); // clamped to 40..240; repaints
    void setSynced (bool isSynced);
    void setEditable (bool isEditable);

    void beginEdit();
    void endEdit (bool commit);
    void cancelEdit(); // closes the field without writing anything

    bool isEditing() const noexcept { return editor != nullptr; }
    juce::TextEditor* getEditor() const noexcept { return editor.get(); }

    // The tempo as shown: one decimal below 100, none from 100 up ("87.5", "120").
    static juce::String formatBpm (double bpm);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void closeEditor();

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBpmDisplay)
};
} // namespace quarvex::ui
