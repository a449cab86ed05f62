#pragma once

#include "ui/matrix/RoutingRow.h"
#include "ui/widgets/ParameterAttachment.h"
#include "ui/widgets/ParameterRefreshListener.h"
#include "ui/widgets/SliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QuarvexAudioProcessor;

namespace quarvex::ui::widgets
{
// The modulation-matrix panel: a heading, a close button and one routing row per slot, each
// bound to its slot's four parameters ("mod" + s + "Source" / "Dest" / "Amount", "matrix" + s
// + "Curve"). The rows follow the parameters whoever changes them (parameter listeners flag
// a refresh of the row for the display clock's next tick, which also comes while the panel
// is hidden); the user picks a
// destination, changes or clears the source through the source button's menu, picks the
// curve and clears the slot, each change of a parameter one change gesture. Moving the mouse
// over a row flashes the knobs of its destination. The processor must outlive the panel.
class MatrixSlideOut : public juce::Component
{
public:
    explicit MatrixSlideOut (QuarvexAudioProcessor& processor);
    ~MatrixSlideOut() override;

    // Fired by the close button.
    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int numRows = 4;

protected:
    // Shows the source menu at the row's source button; the chosen item id (0 when dismissed)
    // goes to `onResult`. Asynchronous in the program.
    virtual void presentSourceMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult);

private:
    using ParamListener = ParameterRefreshListener;

    void buildSlot (int row);
    void wireSlot (int row);
    void refreshSlot (int row);
    void clearSlot (int row);
    void setSlotCurveLinear (int row);
    void setSlotCurveExp (int row);
    void showSourceMenu (int row);
    void revealDestination (int row);
    void listenTo (const juce::String& parameterId, int row);

    QuarvexAudioProcessor& processor;
    juce::Label heading;
    juce::TextButton closeButton;
    std::array<std::unique_ptr<RoutingRow>, numRows> rows;
    // Declared before the attachments that point at them, so they go after them.
    std::array<std::unique_ptr<juce::Slider>, numRows> amountSliders;
    std::array<std::unique_ptr<ParameterAttachment>, numRows> destinationAttachments;
    std::array<std::unique_ptr<SliderAttachment>, numRows> amountAttachments;
    // Last, so they leave their parameters first.
    std::vector<std::unique_ptr<ParamListener>> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};
} // namespace quarvex::ui::widgets
