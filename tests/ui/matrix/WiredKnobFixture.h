/*
 * Test helpers for knobs wired to the modulation matrix. setSlot and getSlot reach a slot's
 * source, destination and amount parameters through ids built from the slot number, and setSlots
 * also resets and fills the engine's per-slot output values. makeWiredKnob first attaches a knob
 * to its parameter, then wires it to a destination. The knob registry outlives single tests, so
 * WiredKnobTest prunes it in SetUp, and registryEntriesFor then counts only the knobs of the
 * running test.
 */
#pragma once

#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "ui/matrix/KnobRegistry.h"
#include "ui/matrix/KnobWiring.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/KnobWidget.h"

#include <gtest/gtest.h>

#include <memory>

namespace wiredknob
{
namespace matrix = quarvex::ui::matrix;
using quarvex::ui::widgets::KnobWidget;

struct Slot
{
    int source, destination;
    float amount;
};

inline void setSlot (QuarvexAudioProcessor& processor, int i, Slot s)
{
    // The slot number goes straight into the ids, so slot 1 reads and writes "mod1Source",
    // "mod1Dest" and "mod1Amount".
    const auto n = juce::String (i);
    matrix::setChoiceIndex (processor.parameters, "mod" + n + "Source", s.source);
    matrix::setChoiceIndex (processor.parameters, "mod" + n + "Dest", s.destination);
    matrix::setParameterPlainValue (processor.parameters, "mod" + n + "Amount", s.amount);
}

inline Slot getSlot (QuarvexAudioProcessor& processor, int i)
{
    const auto n = juce::String (i);
    return { matrix::getChoiceIndex (processor.parameters, "mod" + n + "Source"),
             matrix::getChoiceIndex (processor.parameters, "mod" + n + "Dest"),
             matrix::getParameterPlainValue (processor.parameters, "mod" + n + "Amount") };
}

// All four slots at once, each with its engine output.
inline void setSlots (QuarvexAudioProcessor& processor, std::initializer_list<Slot> slots, std::initializer_list<float> outputs = {})
{
    // Parameter slots are numbered from 1, so the first Slot in the list fills mod1.
    int i = 1;
    for (const auto& s : slots)
        setSlot (processor, i++, s);

    // Every output is zeroed first, so slots left out of outputs read 0 and not a value from an
    // earlier call.
    for (auto& v : processor.engine.modSlotValues)
        v.store (0.0f);

    // Outputs are stored from engine index 0, so output k belongs to parameter slot k + 1.
    size_t k = 0;
    for (auto v : outputs)
        processor.engine.modSlotValues[k++].store (v);
}

// Compares component addresses, so a knob registered twice counts 2 and a knob never wired counts
// 0.
inline int registryEntriesFor (const KnobWidget& knob)
{
    int n = 0;
    for (const auto& e : matrix::modKnobRegistry())
        if (e.knob.getComponent() == &knob)
            ++n;
    return n;
}

// A plain knob attached to its parameter, not wired.
inline std::unique_ptr<KnobWidget> makeKnob (QuarvexAudioProcessor& processor, const char* id)
{
    auto knob = std::make_unique<KnobWidget> (1, false, false);
    EXPECT_TRUE (knob->attachToParameter (processor.parameters, id));
    return knob;
}

inline std::unique_ptr<KnobWidget> makeWiredKnob (QuarvexAudioProcessor& processor, const char* id, int destination)
{
    auto knob = makeKnob (processor, id);
    matrix::wireKnob (*knob, processor, id, destination);
    return knob;
}

// The process-wide registry starts every test without the knobs of earlier ones.
struct WiredKnobTest : ::testing::Test
{
    void SetUp() override { matrix::pruneModKnobRegistry(); }

    QuarvexAudioProcessor processor;
};
} // namespace wiredknob
