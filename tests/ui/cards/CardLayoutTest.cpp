#include "ui/cards/CardLayout.h"

#include <gtest/gtest.h>

using namespace quarvex::ui::widgets;

TEST (CardLayout, SlicesFromTheTopTakeAtMostWhatRemainsAndBoxesCentreTruncatingTowardZero)
{
    struct Case
    {
        juce::Rectangle<int> card;
        int margin;
        std::vector<int> slices;              // negative: a gap of that many pixels
        std::vector<juce::Rectangle<int>> cut; // the slices (gaps left out)
        juce::Rectangle<int> box;             // a 64 x 97 box centred on what remains
    };

    const std::vector<Case> cases {
        { { 0, 0, 196, 276 }, cardMargin, { 26, 40, -8 }, { { 12, 12, 172, 26 }, { 12, 38, 172, 40 } }, { 66, 126, 64, 97 } },
        { { 0, 0, 65, 276 }, narrowCardMargin, { 20, -16 }, { { 8, 8, 49, 20 } }, { 1, 107, 64, 97 } },
        // Slices and gaps that do not fit take what remains; the box sticks out, halved toward zero.
        { { 0, 0, 40, 40 }, cardMargin, { 10, -4, 40, 8 }, { { 12, 12, 16, 10 }, { 12, 26, 16, 2 }, { 12, 28, 16, 0 } }, { 12 - 24, 28 - 48, 64, 97 } },
        // A card smaller than its margins has an empty content area at the margin.
        { { 0, 0, 10, 20 }, cardMargin, { 5 }, { { 12, 12, 0, 0 } }, { 12 - 32, 12 - 48, 64, 97 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.card.toString());
        CardSlicer slicer (cardContentArea (c.card, c.margin));
        std::vector<juce::Rectangle<int>> cut;

        for (auto s : c.slices)
        {
            if (s < 0)
                slicer.gap (-s);
            else
                cut.push_back (slicer.slice (s));
        }

        EXPECT_EQ (cut, c.cut);
        EXPECT_EQ (centredBox (slicer.remaining(), 64, 97), c.box);
    }
}
