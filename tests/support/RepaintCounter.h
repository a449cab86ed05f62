#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaint requests that reach a component (its own and its children's), without a
// window: while it lives it sits in the component's cached-image slot, which JUCE tells of
// every repaint, and swallows them. It also keeps the area they cover, in the component's
// coordinates (a child's repaint covers only the child's bounds). The component must be
// visible. Do not paint the component while a counter is installed.
class RepaintCounter final
{
public:
    explicit RepaintCounter (juce::Component& c) : component (c)
    {
        component.setCachedComponentImage (new Counting (*this));
        reset(); // installing it repaints
    }

    ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

    int get() const noexcept { return count; }
    void reset() noexcept { count = 0; area.clear(); }

    // Whether a repaint since the last reset covered this point.
    bool covered (juce::Point<int> point) const { return area.containsPoint (point); }

private:
    struct Counting final : juce::CachedComponentImage
    {
        explicit Counting (RepaintCounter& o) : owner (o) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (owner.component.getLocalBounds()); }
        bool invalidate (const juce::Rectangle<int>& r) override
        {
            ++owner.count;
            owner.area.add (r);
            return false;
        }
        void releaseResources() override {}

        RepaintCounter& owner;
    };

    juce::Component& component;
    int count = 0;
    juce::RectangleList<int> area;

    JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
};
