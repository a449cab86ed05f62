#pragma once

#include "ui/widgets/KnobWidget.h"

#include <juce_core/juce_core.h>

class QuarvexAudioProcessor;

namespace quarvex::ui::matrix
{
// Makes a knob take part in modulation and MIDI learn: registers it (see KnobRegistry.h),
// marks it modulatable, shows its ring when a slot already drives the destination, and
// fills its callback slots with closures over the processor, the parameter id and the
// destination (source drops and "Modulate from" assign the source, the summary and "Remove
// modulation", the ring drag on the slot's amount, "MIDI learn" / "Cancel MIDI learn" and
// "Reveal in matrix"). Wiring a knob again replaces its callbacks and its registry entry.
// The processor must outlive the knob. Message thread only.
//
// A ring drag resolves its slot when it begins and keeps it until it ends, so the gesture's
// begin and end land on the same amount parameter; while the slot no longer drives the
// destination the drag reads 0 and writes nothing.
void wireKnob (widgets::KnobWidget& knob, QuarvexAudioProcessor& processor,
               const juce::String& parameterId, int destination);
} // namespace quarvex::ui::matrix
