#pragma once

#include "ui/widgets/KnobWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class QuarvexAudioProcessor;

// Where the knobs that the modulation matrix can drive, the matrix panel and the editor meet:
// the process-wide registry of wired knobs, the matrix hooks of each editor, and the read-outs over the four matrix slots. The slot parameters ("mod" + i + "Source" / "Dest" /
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

// The two matrix hooks of one editor: a knob asks for the matrix panel, the matrix has flashed
// the knobs of a destination. Each editor installs its own for its life, on its root component;
// a knob or a matrix row reaches the hooks of the editor it sits in, so that two editors open
// in one process (two plug-in instances) each keep theirs, and closing one leaves the other's
// working.
class ScopedMatrixHooks final
{
public:
    // The root must outlive the installation.
    ScopedMatrixHooks (juce::Component& root, MatrixHook revealInMatrix, MatrixHook destinationRevealed);
    ~ScopedMatrixHooks();

    juce::Component& getRoot() const noexcept { return root; }

private:
    friend MatrixHook revealInMatrixHandler (const juce::Component&);
    friend MatrixHook destinationRevealedHandler (const juce::Component&);

    juce::Component& root;
    const MatrixHook revealInMatrix, destinationRevealed;

    JUCE_DECLARE_NON_COPYABLE (ScopedMatrixHooks)
};

// The handler installed for the nearest root that holds the component (the component itself
// included), the latest installation first; empty when the component sits in no such root.
MatrixHook revealInMatrixHandler (const juce::Component& from);
MatrixHook destinationRevealedHandler (const juce::Component& from);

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
