#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaint requests that reach a component (its own and its children's), without a
// window: while it lives it sits in the component's cached-image slot, which JUCE tells of
// every repaint, and swallows them. The component must be visible. Do not paint the component
// while a counter is installed.
class RepaintCounter final
{
public:
    explicit RepaintCounter (juce::Component& c) : component (c)
    {
        component.setCachedComponentImage (new Counting (count));
        count = 0; // installing it repaints
    }

    ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

    int get() const noexcept { return count; }
    void reset() noexcept { count = 0; }

private:
    struct Counting final : juce::CachedComponentImage
    {
        explicit Counting (int& n) : counter (n) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++counter; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++counter; return false; }
        void releaseResources() override {}

        int& counter;
    };

    juce::Component& component;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
};
