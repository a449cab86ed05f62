#pragma once

// The gallery: sheets of controls in their states, painted at 100 % and 200 % into PNG files
// for a person to look at. A control adds itself with a file in tests/gallery that registers
// a sheet:
//
//     static const bool registered = gallery::addSheet ("knobs", [] {
//         gallery::Sheet sheet;
//         auto& states = sheet.section ("States");
//         states.add ("hover", gallery::component (std::make_shared<MyKnob>(), [] (MyKnob& k) { ... }));
//         return sheet;
//     });

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace gallery
{
// One picture on a sheet: a caption under an area of width x height logical pixels that
// `paint` fills (with the graphics context's origin at the area's top-left corner).
struct Item
{
    juce::String caption;
    int width = 0;
    int height = 0;
    std::function<void (juce::Graphics&)> paint;
};

struct Section
{
    juce::String title;
    std::vector<Item> items;

    Section& add (juce::String caption, int width, int height, std::function<void (juce::Graphics&)> paint)
    {
        items.push_back ({ std::move (caption), width, height, std::move (paint) });
        return *this;
    }

    Section& add (juce::String caption, Item item)
    {
        item.caption = std::move (caption);
        items.push_back (std::move (item));
        return *this;
    }
};

struct Sheet
{
    std::vector<Section> sections;
    int maxWidth = 1000; // items wrap onto a new row beyond this

    Section& section (juce::String title)
    {
        sections.push_back ({ std::move (title), {} });
        return sections.back();
    }
};

// Registers a sheet under a file name (letters, digits and '-'); the maker runs when the
// gallery is drawn, after the look-and-feel exists. Returns true, for static registration.
bool addSheet (const juce::String& name, std::function<Sheet()> maker);

// The program's look-and-feel, installed on every component the gallery paints.
juce::LookAndFeel& lookAndFeel();

// An item that paints a component (with its children) at its current size; `prepare` runs
// on it first, with the look-and-feel already installed. The component stays alive as long
// as the item.
template <typename ComponentType>
Item component (std::shared_ptr<ComponentType> c, std::function<void (ComponentType&)> prepare = {})
{
    c->setLookAndFeel (&lookAndFeel());

    if (prepare)
        prepare (*c);

    // The item's copy of the pointer takes the look-and-feel off again before the component goes.
    std::shared_ptr<ComponentType> holder (c.get(), [c] (ComponentType* p) { p->setLookAndFeel (nullptr); });
    return { {}, c->getWidth(), c->getHeight(), [holder] (juce::Graphics& g) { holder->paintEntireComponent (g, true); } };
}
} // namespace gallery
