#pragma once

#include "support/UiTestSupport.h"

#include <clocale>
#include <locale>
#include <string>

namespace editortest
{
// Whether any pixel of the area has (within a small tolerance) this colour: a glyph stem or a
// filled shape drawn in it covers whole pixels.
inline bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (uitest::coloursClose (image.getPixelAt (x, y), colour, tolerance))
                return true;

    return false;
}

// Whether the two images have the same pixels inside the area.
inline bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// While it lives, numbers are written with a decimal comma by the C++ streams (which
// juce::String's number constructors use) and, where such a locale is installed, by printf.
class ScopedCommaLocale final
{
public:
    ScopedCommaLocale()
        : previous (std::locale::global (std::locale (std::locale::classic(), new CommaNumpunct))),
          previousC (std::setlocale (LC_ALL, nullptr))
    {
        for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8" })
            if (std::setlocale (LC_ALL, name) != nullptr)
                break;
    }

    ~ScopedCommaLocale()
    {
        std::setlocale (LC_ALL, previousC.c_str());
        std::locale::global (previous);
    }

private:
    struct CommaNumpunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    std::locale previous;
    std::string previousC;
};
} // namespace editortest
