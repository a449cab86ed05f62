#pragma once

#include "ui/widgets/KnobWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

class QuarvexAudioProcessor;

// The process-wide meeting points of the knobs that the modulation matrix can drive, the
// matrix panel and the editor: the registry of wired knobs, the two matrix hooks, and the
// read-outs over the four matrix slots. The slot parameters ("mod" + i + "Source" / "Dest" /
// "Amount") are looked up by id on every call, never cached. Message thread only.
namespace quarvex::ui::matrix
{
// One wired knob. The knob is held weakly (a destroyed knob reads as null and is never
// touched); the processor is the one the knob was wired to, kept only to tell the knobs of
// one plug-in instance from those of another (compared, never dereferenced through the entry).
struct ModKnobEntry
{
    juce::Component::SafePointer<widgets::KnobWidget> knob;
    int destination = 0;
    const QuarvexAudioProcessor* processor = nullptr;
    juce::String parameterId;
};

// Every wired knob of the process, in wiring order; a knob has at most one entry.
std::vector<ModKnobEntry>& modKnobRegistry();

// Removes the entries whose knob is gone or whose destination is 0 or less; the others keep
// their order.
void pruneModKnobRegistry();

// Adds the knob (or updates its entry) with its processor, parameter and destination; prunes
// first.
void registerModKnob (widgets::KnobWidget& knob, const QuarvexAudioProcessor& processor,
                      const juce::String& parameterId, int destination);

using MatrixHook = std::function<void (int destination)>;

// A knob asks for the matrix panel / the matrix has flashed the knobs of a destination.
// Empty until an editor installs its handlers (see ScopedMatrixHooks).
MatrixHook& revealInMatrixHandler();
MatrixHook& destinationRevealedHandler();

// Installs handlers in both hooks for its life, replacing what they held. When it goes, it
// empties each hook only while that hook still holds the handler it installed: a later
// installation (another editor in the same process) keeps its handlers.
class ScopedMatrixHooks final
{
public:
    ScopedMatrixHooks (MatrixHook revealInMatrix, MatrixHook destinationRevealed);
    ~ScopedMatrixHooks();

    // Whether a hook currently holds the handler of this installation.
    bool ownsRevealInMatrixHandler() const;
    bool ownsDestinationRevealedHandler() const;

private:
    const std::uint64_t token;

    JUCE_DECLARE_NON_COPYABLE (ScopedMatrixHooks)
};

// The slots (0..4) whose source and destination are both above 0.
int countActiveModulations (QuarvexAudioProcessor& processor);

// The lowest slot 1..4 with a source above 0 on the destination, or 0.
int slotForDestination (QuarvexAudioProcessor& processor, int destination);

// For the knobs wired to this processor (knobs of other processors are left alone): the
// ring (shown while a slot drives the knob's destination or its summed slot output is not
// about 0), the live dot (the summed outputs of the engine's slots on the destination,
// mapped from -1..1 to 0..1) and the MIDI-learn indicator (see refreshKnobMidiLearn).
// Prunes the registry first. The editor calls it on its refresh timer.
void refreshKnobModulation (QuarvexAudioProcessor& processor);

// The learn indicator of every knob wired to this processor follows whether the processor
// is armed for the knob's parameter; a knob whose state does not change is left alone (its
// pulse keeps running).
void refreshKnobMidiLearn (QuarvexAudioProcessor& processor);
} // namespace quarvex::ui::matrix
