#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class QuarvexAudioProcessor;

// Preview pictures of the factory presets: each preset plays one held note through the
// processor, and the picture shows the note's level over time (note-on to past the release)
// beside one cycle of its waveform, in the interface's colours on a transparent ground.
namespace quarvex::previews
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int playedNote = 36;
inline constexpr int playedVelocity = 100;
inline constexpr double holdSeconds = 1.0;
inline constexpr double renderSeconds = 1.6;

inline constexpr int pictureWidth = 208;
inline constexpr int pictureHeight = 64;

// The held note's mono signal: note-on at 0, note-off after holdSeconds.
std::vector<float> renderHeldNote (QuarvexAudioProcessor& processor);

// The picture of a rendered note.
juce::Image paintPreview (const std::vector<float>& signal);

// The picture of an embedded factory preset, named by its XML file name as the manifest gives
// it, played on a processor of its own; a null image when the preset does not load.
juce::Image paintPresetPreview (const juce::String& xmlFileName);
} // namespace quarvex::previews
