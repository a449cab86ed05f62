/*
 * Draws the plot frame and builds open polyline paths from a caller's point function.
 */
#include "ui/widgets/PlotPainting.h"

#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui::widgets
{
void paintPlotFrame (juce::Graphics& g, int width, int height, float cornerSize)
{
    const float w = (float) width, h = (float) height;

    g.setColour (palette::plotBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);
    g.setColour (palette::line);
    // The outline is inset by half a pixel so that the 1 px line lies on whole pixels inside the
    // bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, cornerSize, 1.0f);
}

juce::Path curveThrough (int numPoints, const std::function<juce::Point<float> (int)>& pointAt)
{
    juce::Path path;

    // Zero or fewer points give an empty path and pointAt is never called; one point gives a bare
    // subpath.
    if (numPoints <= 0)
        return path;

    path.preallocateSpace (numPoints * 3);
    path.startNewSubPath (pointAt (0));

    for (int i = 1; i < numPoints; ++i)
        path.lineTo (pointAt (i));

    return path;
}
} // namespace quarvex::ui::widgets
