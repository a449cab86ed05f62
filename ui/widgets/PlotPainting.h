#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Painters shared by the synth displays (filter response, DCW, LFO preview).
namespace quarvex::ui::widgets
{
// The display's ground: its bounds filled with palette::plotBackground as a rounded rectangle
// and outlined 1 px in palette::line, half a pixel inside the edges.
void paintPlotFrame (juce::Graphics& g, int width, int height, float cornerSize);

// An open curve through the points 0 .. numPoints - 1 that pointAt gives, joined by lines.
juce::Path curveThrough (int numPoints, const std::function<juce::Point<float> (int)>& pointAt);
} // namespace quarvex::ui::widgets
