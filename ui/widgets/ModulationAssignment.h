#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The modulation vocabulary of the interface and the free functions that turn a request to
// modulate a control with a source into changes of the sixteen slot parameters ("mod" + i +
// "Source" / "Dest" / "Amount", "matrix" + i + "Curve", i = 1..4). Sources and destinations
// are indexed as the items of modSourceChoices and modDestChoices. Every setter wraps each
// single parameter change in its own change gesture. Message thread only.
namespace quarvex::ui::matrix
{
// The short tags of the eight sources in index order ("OFF", "VEL", ... "DCW2").
extern const juce::StringArray modSourceShortTags;

// The display names of sources 1..7 ("Velocity" ... "DCW env osc 2").
juce::StringArray sourceDisplayNames();

// Sources 1..7 from their drag tags ("velocity", "key", "modwheel", "aftertouch", "lfo1",
// "dcw1Env", "dcw2Env"; exact, case-sensitive); 0 for any other text.
int sourceIndexFromTag (const juce::String& tag);

// The colour of a drag tag; palette::accent for any other text.
juce::Colour sourceColourForTag (const juce::String& tag);

// The destination a parameter stands for; 0 for parameters that stand for none.
int destinationIndexForParam (const juce::String& parameterId);

// Puts the source on the destination: reuses the destination's slot when it has one
// (replacing its source, and giving it the default amount 0.35 when its amount is below
// 0.001 in magnitude), else takes the first free slot (source, destination, amount 0.35, in
// this order). Returns false and changes nothing for s < 1, d < 1 or when no slot is left.
bool assignModulation (juce::AudioProcessorValueTreeState& tree, int source, int destination);

// Sets the slot's amount to 0.35 when its magnitude is below 0.001.
void ensureModAmount (juce::AudioProcessorValueTreeState& tree, int slot);

// Frees every slot on the destination: source to 0, then amount to 0; the destination stays.
void removeModulationForDestination (juce::AudioProcessorValueTreeState& tree, int destination);

// "Modulating: " + source name + " · " + signed whole per cent + " %" for the first slot
// that modulates the destination; empty when none does.
juce::String modulationSummaryText (juce::AudioProcessorValueTreeState& tree, int destination);

// "mod" + slot + field, field being "Source", "Dest" or "Amount".
juce::String modSlotParameterId (int slot, const char* field);

// "mod" + slot + "Amount", or null for slot 0 or less or when absent.
juce::RangedAudioParameter* amountParameterForSlot (juce::AudioProcessorValueTreeState& tree, int slot);

// Choice parameters with at least two items: index / (n - 1) inside a change gesture.
void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index);

// The plain value snapped to the range and normalised, inside a change gesture.
void setParameterPlainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float plainValue);

// The choice index, or -1 for a missing or non-choice parameter.
int getChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

// The plain value (normalised value clamped, converted and snapped); 0 when missing.
float getParameterPlainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
} // namespace quarvex::ui::matrix
