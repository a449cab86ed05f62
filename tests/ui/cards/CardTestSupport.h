#pragma once

// Shared by the section-card tests: a processor with the matrix registry cleaned around each
// test, gestures on its parameters, the value text a knob shows, and context menus as text.

#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/matrix/KnobRegistry.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/KnobWidget.h"

#include <gtest/gtest.h>

namespace cardtest
{
namespace matrix = quarvex::ui::matrix;
using quarvex::ui::widgets::KnobWidget;
using Kind = uitest::GestureRecorder::Kind;

struct CardTest : ::testing::Test
{
    void SetUp() override { matrix::pruneModKnobRegistry(); }

    void TearDown() override
    {
        uitest::runPendingMessages();
        matrix::pruneModKnobRegistry();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float plain (const juce::String& id) { return matrix::getParameterPlainValue (processor.parameters, id); }

    // A change from the host: the plain value, with host notification, on this thread; then
    // the display clock's next tick, which shows it.
    void setFromHost (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        uitest::runDisplayTick();
    }

    // A preset document (the current tree with one parameter changed) applied as the browser does.
    void applyPresetWith (const juce::String& id, float plainValue)
    {
        auto xml = processor.getStateXml();
        ASSERT_NE (xml, nullptr);
        bool found = false;

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
            {
                param->setAttribute ("value", (double) plainValue);
                found = true;
            }

        ASSERT_TRUE (found) << id;
        ASSERT_TRUE (processor.applyStateXml (*xml));
        uitest::runDisplayTick();
    }

    QuarvexAudioProcessor processor;
};

// One change gesture on `id` and nothing on any other parameter: begin first, end last, at
// least one value in between.
inline void expectOneGesture (const uitest::GestureRecorder& recorder, const juce::String& id)
{
    const auto events = recorder.events();
    ASSERT_GE (events.size(), 3u) << recorder.summary();
    EXPECT_EQ (events.front().kind, Kind::begin) << recorder.summary();
    EXPECT_EQ (events.back().kind, Kind::end) << recorder.summary();
    int begins = 0, ends = 0;

    for (const auto& e : events)
    {
        EXPECT_EQ (e.parameterId, id) << recorder.summary();
        begins += e.kind == Kind::begin ? 1 : 0;
        ends += e.kind == Kind::end ? 1 : 0;
    }

    EXPECT_EQ (begins, 1) << recorder.summary();
    EXPECT_EQ (ends, 1) << recorder.summary();
}

// A vertical drag of `dy` pixels from the dial's centre.
inline void dragKnob (KnobWidget& knob, float dy)
{
    const juce::Point<float> from ((float) knob.getWidth() / 2.0f, 24.0f);
    uitest::drag (knob, from, { from.translated (0.0f, dy / 2.0f), from.translated (0.0f, dy) });
}

// Whether the knob shows `expected` as its value text: its painting is the same as when a
// formatter that returns `expected` is in place. The knob keeps that formatter afterwards.
inline bool showsValueText (KnobWidget& knob, const juce::String& expected)
{
    const auto shown = uitest::paintComponent (knob);
    knob.setValueFormatter ([expected] (double) { return expected; });
    const auto reference = uitest::paintComponent (knob);

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            if (shown.getPixelAt (x, y) != reference.getPixelAt (x, y))
                return false;

    return true;
}

// The menu as text: "-" for separators, "#text" for headers, ">text" for submenu parents,
// plain text for items, a leading "  " per submenu level.
inline juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray items;

    for (const auto& r : uitest::flattenMenu (menu))
        items.add (juce::String::repeatedString ("  ", r.depth)
                   + (r.separator ? juce::String ("-") : r.sectionHeader ? "#" + r.text : r.hasSubMenu ? ">" + r.text : r.text)
                   + (r.ticked ? " (ticked)" : ""));

    return items;
}

// Runs the action of the item with this text inside the submenu whose parent text starts
// with `submenuPrefix`; false when there is none.
inline bool chooseSubmenuItem (const juce::PopupMenu& menu, const juce::String& submenuPrefix, const juce::String& itemText)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& parent = it.getItem();

        if (parent.subMenu == nullptr || ! parent.text.startsWith (submenuPrefix))
            continue;

        for (juce::PopupMenu::MenuItemIterator sub (*parent.subMenu, false); sub.next();)
            if (sub.getItem().text == itemText && sub.getItem().action)
            {
                sub.getItem().action();
                return true;
            }
    }

    return false;
}

// Texts joined with "|", for comparing whole menus.
inline juce::String joined (std::initializer_list<juce::String> texts)
{
    juce::StringArray all;
    for (const auto& t : texts)
        all.add (t);
    return all.joinIntoString ("|");
}

inline const juce::String middleDot = juce::String::fromUTF8 ("  \xc2\xb7  ");
} // namespace cardtest

#include "ui/cards/DetuneBar.h"
#include "ui/cards/DriveCard.h"
#include "ui/cards/NoiseStrip.h"
#include "ui/cards/SubStrip.h"

#include <functional>
#include <memory>

namespace cardtest
{
using namespace quarvex::ui::widgets;

// One of the cards at the size the synth canvas gives it at its design size (1100 x 532).
struct CardKind
{
    const char* name;
    std::function<std::unique_ptr<juce::Component> (QuarvexAudioProcessor&)> make;
    juce::Rectangle<int> canvasBounds;
    const char* knobParameter;
    juce::Rectangle<int> backdrop; // what the card paints behind its controls on purpose
};

inline const std::vector<CardKind>& cardKinds()
{
    static const std::vector<CardKind> kinds {
        { "detune bar", [] (QuarvexAudioProcessor& p) { return std::make_unique<DetuneBar> (p.parameters); }, { 325, 0, 65, 276 }, "osc2Detune", { 31, 28, 3, 220 } },
        { "sub strip", [] (QuarvexAudioProcessor& p) { return std::make_unique<SubStrip> (p.parameters); }, { 715, 0, 173, 276 }, "subLevel", {} },
        { "noise strip", [] (QuarvexAudioProcessor& p) { return std::make_unique<NoiseStrip> (p.parameters); }, { 896, 0, 196, 276 }, "noiseLevel", {} },
        { "drive card", [] (QuarvexAudioProcessor& p) { return std::make_unique<DriveCard> (p.parameters, p); }, { 542, 284, 195, 248 }, "drive", {} },
    };
    return kinds;
}

// The first descendant of this type, or null.
template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* c = dynamic_cast<Type*> (child))
            return c;

        if (auto* c = findChild<Type> (*child))
            return c;
    }

    return nullptr;
}
} // namespace cardtest
