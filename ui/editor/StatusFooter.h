#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarvex::ui::widgets
{
// The thin bar along the bottom of the editor: the MATRIX toggle, then the voice count, the
// status line (how many modulation slots are active), the sample rate and the CPU load. It
// reads nothing by itself: the editor pushes every value through the setters, each of which
// repaints only when the value changes. Message thread only.
class StatusFooter : public juce::Component
{
public:
    // A chip-drawn text button that never flips its own toggle state.
    class FooterButton : public juce::Button
    {
    public:
        explicit FooterButton (const juce::String& text);

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterButton)
    };

    StatusFooter();
    // The same footer; the tree is not read.
    explicit StatusFooter (juce::AudioProcessorValueTreeState& parameters);
    ~StatusFooter() override;

    // Called after every click on MATRIX, once the toggle has flipped.
    std::function<void()> onMatrixToggle;

    void setStatusText (const juce::String& text);
    void setMatrixOpen (bool open);
    void setVoiceCount (int count);
    void setSampleRate (double hz);
    void setCpuLoad (float percent);

    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isMatrixOpen() const noexcept { return matrixOpen; }
    int getVoiceCount() const noexcept { return voiceCount; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getCpuLoad() const noexcept { return cpuLoad; }
    FooterButton& getMatrixButton() noexcept { return matrixButton; }

    // "48 kHz", "44.1 kHz": whole kilohertz without decimals, others with one.
    static juce::String formatSampleRate (double hz);
    // "CPU 12.5%": one decimal, independent of the locale.
    static juce::String formatCpuLoad (float percent);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void matrixClicked();

    double sampleRate = 48000.0;
    int voiceCount = 1;
    float cpuLoad = 0.0f;
    bool matrixOpen = false;
    juce::String statusText { "LFO ready" };
    FooterButton matrixButton { "MATRIX" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace quarvex::ui::widgets
