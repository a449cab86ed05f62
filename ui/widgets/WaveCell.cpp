/*
 * Builds one glyph path per wave, caches it for the life of the process and pairs each wave with a
 * one-line description. WaveCell draws both: paintButton copies the cached path, scales it evenly
 * to fit inside a 2 px margin and strokes it over the chip background.
 */
#include "ui/widgets/WaveCell.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/PlotPainting.h"

#include <array>
#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
constexpr float boxWidth = 28.0f;
constexpr float boxHeight = 9.0f;
// Lines run 0.5 units inside the top and bottom of the 9-unit box, and middle lies halfway between
// them.
constexpr float top = 0.5f;
constexpr float bottom = 8.5f;
constexpr float middle = 4.5f;

// Passes the listed points to curveThrough by index. The list lives until the call returns, so
// capturing it by reference is sound.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    return curveThrough ((int) points.size(), [&points] (int i) { return points.begin()[i]; });
}

void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    path.addPath (polyline (points));
}

// The case numbers follow the wave choice list. Index 0 and any unknown index fall to default,
// which draws the saw.
juce::Path makeGlyph (int wave)
{
    switch (wave)
    {
        case 1: return polyline ({ { 0, top }, { 14, top }, { 14, bottom }, { 28, bottom } });
        case 2: return polyline ({ { 0, bottom }, { 7, bottom }, { 7, top }, { 14, top }, { 14, bottom }, { 28, bottom } });
        case 3: return polyline ({ { 0, bottom }, { 4, bottom }, { 4, top }, { 10, top }, { 10, bottom },
                                   { 18, bottom }, { 18, top }, { 24, top }, { 24, bottom }, { 28, bottom } });
        case 4:
        {
            auto path = polyline ({ { 0, bottom }, { 4, bottom } });
            path.cubicTo (8, bottom, 8, top, 14, top);
            path.cubicTo (20, top, 20, bottom, 24, bottom);
            path.lineTo (28, bottom);
            return path;
        }
        case 5:
        {
            // The saw with a row of small zigzags riding on its slope.
            auto path = polyline ({ { 0, top }, { 28, bottom } });
            // Gives the saw line's height at x: x = 0 gives 0.5, x = 28 gives 8.5, and x = 4 gives
            // about 1.64.
            const auto ramp = [] (float x) { return x / boxWidth * 8.0f + top; };

            // There are seven zigzags, each 4 units wide (a = 0 .. 24), so the last one ends at x
            // = 28. Each middle point takes the slope's height at a + 4, so it dips below the
            // line, since y grows downwards.
            for (int k = 0; k <= 6; ++k)
            {
                const auto a = 4.0f * (float) k;
                addPolyline (path, { { a, ramp (a) }, { a + 2, ramp (a + 4) }, { a + 4, ramp (a) } });
            }

            return path;
        }
        case 6:
        {
            auto path = polyline ({ { 0, bottom }, { 14, top }, { 28, bottom } });

            for (int k = 0; k <= 6; ++k)
            {
                const auto a = 4.0f * (float) k;
                // Each zigzag rises from the middle line to the triangle's height at a + 2. At a =
                // 12 it reaches 0.5, the apex; at a = 0 it reaches about 7.36.
                addPolyline (path, { { a, middle }, { a + 2, std::abs (a + 2 - 14) / 14.0f * 8.0f + top }, { a + 4, middle } });
            }

            return path;
        }
        case 7:
        {
            auto path = polyline ({ { 0, bottom }, { 8, top }, { 20, top }, { 28, bottom } });

            for (int k = 0; k <= 5; ++k)
            {
                // Draws six bumps between x = 2 and 26, each rising from the middle line to 1.5,
                // just under the flat top.
                const auto x = 4.0f * (float) k + 2.0f;
                addPolyline (path, { { x, middle }, { x + 2, 1.5f }, { x + 4, middle } });
            }

            return path;
        }
        case 8: return polyline ({ { 0, top }, { 10, top }, { 10, bottom }, { 28, bottom } });
        default: return polyline ({ { 0, top }, { 28, bottom }, { 28, top } });
    }
}

constexpr const char* descriptions[] = {
    "Sawtooth \xe2\x80\x94 bright, classic",
    "Square \xe2\x80\x94 hollow, woody",
    "Pulse \xe2\x80\x94 narrow, nasal",
    "Short pulse \xe2\x80\x94 thin, buzzy",
    "Half sine \xe2\x80\x94 soft, dark",
    "Resonant saw \xe2\x80\x94 vocal, formant-y",
    "Resonant triangle \xe2\x80\x94 chimey, glassy",
    "Resonant trapezoid \xe2\x80\x94 hollow formant",
    "Pulse-width modulation \xe2\x80\x94 band-limited rect, duty via PW knob",
};
} // namespace

const juce::Path& waveIconPath (int waveIndex)
{
    // As a function-local static, the array is built on the first call only, and C++ makes that
    // initialisation thread-safe.
    static const std::array<juce::Path, 9> glyphs = []
    {
        std::array<juce::Path, 9> made;

        for (int i = 0; i < (int) made.size(); ++i)
            made[(size_t) i] = makeGlyph (i);

        return made;
    }();

    // Index 0 and every index outside 1..8 share glyphs[0], which came from makeGlyph's default
    // branch.
    return glyphs[(size_t) (waveIndex >= 1 && waveIndex <= 8 ? waveIndex : 0)];
}

const char* waveDescription (int waveIndex)
{
    return waveIndex >= 0 && waveIndex < (int) std::size (descriptions) ? descriptions[waveIndex] : "";
}

WaveCell::WaveCell (int index)
    : juce::Button ({}),
      waveIndex (index)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (juce::String::fromUTF8 (waveDescription (waveIndex)));
    setSize (36, 28);
}

void WaveCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    const bool enabled = isEnabled();

    paintChipBackground (g, getLocalBounds().toFloat(), highlighted, down, on, drawsFocused(), enabled);

    g.setColour (! enabled ? palette::textDisabled
                           : (highlighted || on) ? palette::textPrimary : palette::textSecondary);

    // Leaves a 2 px margin on each side. A cell narrower or shorter than 4 px gives 0, and so a
    // zero scale.
    const auto aw = (float) juce::jmax (0, getWidth() - 4);
    const auto ah = (float) juce::jmax (0, getHeight() - 4);
    // A single scale for both axes keeps the glyph's shape. A 36 x 28 cell gives aw = 32, ah = 24
    // and s = min(2.67, 1.14) = 1.14, then x = 2 and y ≈ 8.86, which centres the glyph vertically.
    const auto s = juce::jmin (ah / boxHeight, aw / boxWidth);
    const auto x = 2.0f + aw / 2.0f - boxWidth * s / 2.0f;
    const auto y = 2.0f + ah / 2.0f - boxHeight * s / 2.0f;

    // Declaring with auto copies the path, so the transform leaves the shared cached glyph
    // untouched.
    auto glyph = waveIconPath (waveIndex);
    glyph.applyTransform (juce::AffineTransform::scale (s).translated (x, y));
    // The stroke is applied after scaling, so the line stays 1 px wide whatever the cell size.
    g.strokePath (glyph, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace quarvex::ui::widgets
