#pragma once

// A processor with one control over its parameter tree, for sheets of controls that bind to
// parameters. The processor is set up before the control is built, and outlives it.

#include "core/QuarvexAudioProcessor.h"

#include <functional>
#include <memory>

namespace gallery
{
template <typename Control>
struct ProcessorHost final : juce::Component
{
    using Setup = std::function<void (QuarvexAudioProcessor&)>;
    using Make = std::function<std::unique_ptr<Control> (juce::AudioProcessorValueTreeState&)>;

    ProcessorHost (const Setup& setup, const Make& make, int width, int height)
    {
        if (setup)
            setup (processor);

        control = make (processor.parameters);
        addAndMakeVisible (*control);
        setSize (width, height);
    }

    ~ProcessorHost() override { control.reset(); }

    void resized() override { control->setBounds (getLocalBounds()); }

    QuarvexAudioProcessor processor;
    std::unique_ptr<Control> control;
};

// Sets a parameter to a value in its own units.
inline void setPlain (QuarvexAudioProcessor& processor, const juce::String& id, float value)
{
    if (auto* p = processor.parameters.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// An item showing the control in a host of the given size; `prepare` runs on the host after
// the control has its size.
template <typename Control>
Item hostedItem (typename ProcessorHost<Control>::Setup setup, typename ProcessorHost<Control>::Make make,
                 int width, int height, std::function<void (ProcessorHost<Control>&)> prepare = {})
{
    return component (std::make_shared<ProcessorHost<Control>> (setup, make, width, height), std::move (prepare));
}
} // namespace gallery
