/*
 * Translates requests to modulate a control into writes to the mod-slot parameters of a value
 * tree, and holds the tables that name, colour and index sources and destinations. Source indices
 * are table position plus one, leaving 0 for no source; destination indices are array positions.
 * The slot functions read through getChoiceIndex and getParameterPlainValue and write through
 * setChoiceIndex and setParameterPlainValue, each change in its own gesture. assignModulation and
 * removeModulationForDestination scan slots 1..numModSlots in order, so lower slots win.
 */
#include "ui/widgets/ModulationAssignment.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ParameterAttachment.h"
#include "ui/widgets/ValueFormatter.h"

#include "engine/ModMatrix.h"

#include <cmath>
#include <iterator>

namespace quarvex::ui::matrix
{
namespace
{
// Amount given to a newly filled slot, or to a reused slot whose amount is effectively zero.
constexpr float defaultAmount = 0.35f;
// Magnitudes below this count as no amount.
constexpr float noAmount = 0.001f;

struct SourceInfo
{
    const char* dragTag;
    const char* displayName;
    // Held by address; sourceColourForTag dereferences it when asked.
    const juce::Colour* colour;
};

// Sources 1..7.
const SourceInfo sources[] {
    { "velocity", "Velocity", &palette::sourceVelocity },
    { "key", "Key", &palette::sourceKey },
    { "modwheel", "Mod wheel", &palette::sourceModWheel },
    { "aftertouch", "Aftertouch", &palette::sourceAftertouch },
    { "lfo1", "LFO 1", &palette::sourceLfo1 },
    { "dcw1Env", "DCW env osc 1", &palette::sourceDcw1Env },
    { "dcw2Env", "DCW env osc 2", &palette::sourceDcw2Env },
};

// Destinations by index; null for those without a parameter.
const char* const destinationParameters[] {
    // Array position is the destination index; position 0 and the null entries are destinations
    // with no parameter, which destinationIndexForParam never returns.
    nullptr, "filterCutoff", "drive", nullptr, "osc1DcwDepth", "osc2DcwDepth", "subLevel", nullptr,
    "osc1Level", "osc2Level", "osc2Detune", "osc2DetuneHz", "osc2PhaseOffset", "subDcwDepth",
    "filterReso", "filterEnvAmount", "oscDrift", "lfo1Rate", "lfo1Depth", "outputGain", "noiseLevel",
    "osc1PulseWidth", "osc2PulseWidth",
};
} // namespace

juce::String modSlotParameterId (int slot, const char* field)
{
    // modSlotParameterId (2, "Dest") gives "mod2Dest".
    return "mod" + juce::String (slot) + field;
}

// Index 0 is "OFF", so these tags sit one ahead of the sources table and line up with source
// indices.
const juce::StringArray modSourceShortTags { "OFF", "VEL", "KEY", "MWHL", "AT", "LFO1", "DCW1", "DCW2" };

juce::StringArray sourceDisplayNames()
{
    juce::StringArray names;

    for (const auto& s : sources)
        names.add (s.displayName);

    return names;
}

int sourceIndexFromTag (const juce::String& tag)
{
    // Position plus one keeps 0 free for no source: "lfo1" at position 4 returns 5.
    for (int i = 0; i < (int) std::size (sources); ++i)
        if (tag == sources[i].dragTag)
            return i + 1;

    return 0;
}

juce::Colour sourceColourForTag (const juce::String& tag)
{
    const int index = sourceIndexFromTag (tag);
    // index - 1 undoes the shift made by sourceIndexFromTag.
    return index > 0 ? *sources[index - 1].colour : palette::accent;
}

int destinationIndexForParam (const juce::String& parameterId)
{
    // Starts at 1 because index 0 is no destination; the first match wins.
    for (int i = 1; i < (int) std::size (destinationParameters); ++i)
        if (destinationParameters[i] != nullptr && parameterId == destinationParameters[i])
            return i;

    return 0;
}

void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));

    // Fewer than two items leave no n - 1 to divide by.
    if (choice == nullptr || choice->choices.size() < 2)
        return;

    // With 8 source choices, index 5 gives 5 / 7, about 0.714, which the choice maps back to item
    // 5.
    widgets::setNormalisedInOneGesture (*choice, (float) index / (float) (choice->choices.size() - 1));
}

void setParameterPlainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float plainValue)
{
    if (auto* parameter = tree.getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        // Snapping before normalising keeps the written value on the range's legal grid.
        widgets::setNormalisedInOneGesture (*parameter, range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    }
}

int getChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
    return choice != nullptr ? choice->getIndex() : -1;
}

float getParameterPlainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    auto* parameter = tree.getParameter (parameterId);

    if (parameter == nullptr)
        return 0.0f;

    const auto& range = parameter->getNormalisableRange();
    // Clamp, convert, then snap, so the result always lies inside the range.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
}

juce::RangedAudioParameter* amountParameterForSlot (juce::AudioProcessorValueTreeState& tree, int slot)
{
    return slot > 0 ? tree.getParameter (modSlotParameterId (slot, "Amount")) : nullptr;
}

void ensureModAmount (juce::AudioProcessorValueTreeState& tree, int slot)
{
    if (amountParameterForSlot (tree, slot) == nullptr)
        return;

    // The first lookup only checks that the slot's amount parameter exists; the ids are rebuilt
    // for the read and the write.
    if (std::abs (getParameterPlainValue (tree, modSlotParameterId (slot, "Amount"))) < noAmount)
        setParameterPlainValue (tree, modSlotParameterId (slot, "Amount"), defaultAmount);
}

bool assignModulation (juce::AudioProcessorValueTreeState& tree, int source, int destination)
{
    if (source < 1 || destination < 1)
        return false;

    // First pass: a slot already on the destination is reused, so repeated calls for one
    // destination fill no second slot; its amount is kept unless near zero.
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        if (getChoiceIndex (tree, modSlotParameterId (slot, "Dest")) == destination)
        {
            setChoiceIndex (tree, modSlotParameterId (slot, "Source"), source);
            ensureModAmount (tree, slot);
            return true;
        }
    }

    // Second pass: a slot whose source is 0 counts as free whatever its destination and amount
    // hold.
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        if (getChoiceIndex (tree, modSlotParameterId (slot, "Source")) == 0)
        {
            setChoiceIndex (tree, modSlotParameterId (slot, "Source"), source);
            setChoiceIndex (tree, modSlotParameterId (slot, "Dest"), destination);
            setParameterPlainValue (tree, modSlotParameterId (slot, "Amount"), defaultAmount);
            return true;
        }
    }

    // Every slot is taken and nothing was written.
    return false;
}

void removeModulationForDestination (juce::AudioProcessorValueTreeState& tree, int destination)
{
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        if (getChoiceIndex (tree, modSlotParameterId (slot, "Dest")) == destination)
        {
            setChoiceIndex (tree, modSlotParameterId (slot, "Source"), 0);
            // The destination is kept, so a later assignModulation for it reuses this slot in its
            // first pass.
            setParameterPlainValue (tree, modSlotParameterId (slot, "Amount"), 0.0f);
        }
    }
}

juce::String modulationSummaryText (juce::AudioProcessorValueTreeState& tree, int destination)
{
    const auto names = sourceDisplayNames();

    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        const int dest = getChoiceIndex (tree, modSlotParameterId (slot, "Dest"));
        const int source = getChoiceIndex (tree, modSlotParameterId (slot, "Source"));

        // Skips missing parameters (-1), other destinations and sources outside 1..7; only the
        // first matching slot is reported.
        if (dest < 0 || source < 0 || dest != destination || source < 1 || source > 7)
            continue;

        int percent = 0;

        // With no amount parameter the percentage stays 0 and shows as "+0 %".
        if (auto* amount = tree.getRawParameterValue (modSlotParameterId (slot, "Amount")))
            percent = wholePerCent (amount->load());

        // names is 0-based for sources 1..7, hence source - 1; a negative percentage brings its
        // own minus through juce::String.
        return "Modulating: " + names[source - 1] + juce::String::fromUTF8 (" \xc2\xb7 ")
             + (percent >= 0 ? "+" : "") + juce::String (percent) + " %";
    }

    return {};
}
} // namespace quarvex::ui::matrix
