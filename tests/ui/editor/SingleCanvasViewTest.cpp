#include "../cards/SynthCardTestSupport.h"

#include "ui/editor/SingleCanvasView.h"
#include "ui/lookandfeel/FontRoles.h"

using namespace cardtest;
using quarvex::ui::FontRole;
using quarvex::ui::roleTextWidth;
using quarvex::ui::views::SingleCanvasView;

namespace
{
using SingleCanvasViewTest = CardTest;

// The eight cards and the bounds the canvas gives them at its design size (1100 x 532).
struct DesignPlace
{
    const char* name;
    juce::Rectangle<int> bounds;
};

const DesignPlace designPlaces[] {
    { "osc 1", { 8, 0, 309, 276 } },      { "detune", { 325, 0, 65, 276 } }, { "osc 2", { 398, 0, 309, 276 } },
    { "sub", { 715, 0, 173, 276 } },      { "noise", { 896, 0, 196, 276 } }, { "filter", { 8, 284, 526, 248 } },
    { "drive", { 542, 284, 195, 248 } }, { "lfo", { 745, 284, 347, 248 } },
};

juce::Component& cardOf (SingleCanvasView& canvas, const char* name)
{
    const juce::String n (name);
    return n == "osc 1" ? (juce::Component&) canvas.osc1Card : n == "osc 2" ? (juce::Component&) canvas.osc2Card
         : n == "detune" ? (juce::Component&) canvas.detuneBar : n == "sub" ? (juce::Component&) canvas.subStrip
         : n == "noise" ? (juce::Component&) canvas.noiseStrip : n == "filter" ? (juce::Component&) canvas.filterPanel
         : n == "drive" ? (juce::Component&) canvas.driveCard : (juce::Component&) canvas.lfoCard;
}

// What a user clicks, drags or types into: knobs, chips, buttons (toggle and wave cells), the
// source chip and the displays that take drags.
bool isInteractive (juce::Component& c)
{
    return dynamic_cast<KnobWidget*> (&c) != nullptr || dynamic_cast<ValueChip*> (&c) != nullptr
        || dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<SourceChip*> (&c) != nullptr
        || dynamic_cast<FilterResponseStrip*> (&c) != nullptr || dynamic_cast<LfoPreviewStrip*> (&c) != nullptr;
}

void collectControls (juce::Component& parent, std::vector<juce::Component*>& controls)
{
    for (auto* child : parent.getChildren())
    {
        if (isInteractive (*child))
            controls.push_back (child);
        else
            collectControls (*child, controls);
    }
}

// Visible, and so are its parents up to the card.
bool visibleIn (juce::Component& control, juce::Component& card)
{
    for (auto* c = &control; c != nullptr && c != &card; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}

juce::String describeControl (juce::Component& c)
{
    const auto title = c.getTitle().isNotEmpty() ? c.getTitle() : c.getName();
    return juce::String (typeid (c).name()) + " \"" + title + "\"";
}
} // namespace

TEST_F (SingleCanvasViewTest, AtTheDesignSizeTheCardsTakeTheirPlacesInTwoRows)
{
    SingleCanvasView canvas (processor);
    canvas.setBounds (0, 56, 1100, 532);

    for (const auto& place : designPlaces)
        EXPECT_EQ (cardOf (canvas, place.name).getBounds(), place.bounds) << place.name;

    ASSERT_EQ (canvas.getNumChildComponents(), 8);
    const juce::Component* order[] { &canvas.osc1Card, &canvas.osc2Card, &canvas.detuneBar, &canvas.subStrip,
                                     &canvas.noiseStrip, &canvas.filterPanel, &canvas.driveCard, &canvas.lfoCard };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (canvas.getChildComponent (i), order[i]) << i;
        EXPECT_TRUE (order[i]->isVisible()) << i;
    }

    // The canvas paints its background around the cards.
    const auto image = uitest::paintComponent (canvas);
    EXPECT_EQ (image.getPixelAt (3, 100), quarvex::ui::palette::background);
    EXPECT_EQ (image.getPixelAt (500, 280), quarvex::ui::palette::background);
}

TEST_F (SingleCanvasViewTest, OtherSizes)
{
    struct Case { int width, height; std::vector<juce::Rectangle<int>> bounds; };
    const Case cases[] {
        // Row 1 takes the whole height; row 2 has none.
        { 1100, 200, { { 8, 0, 309, 200 }, { 325, 0, 65, 200 }, { 398, 0, 309, 200 }, { 715, 0, 173, 200 }, { 896, 0, 196, 200 },
                       { 8, 200, 526, 0 }, { 542, 200, 195, 0 }, { 745, 200, 347, 0 } } },
        // The minimum widths from the left until the row is used up.
        { 400, 532, { { 8, 0, 236, 276 }, { 252, 0, 56, 276 }, { 316, 0, 76, 276 }, { 392, 0, 0, 276 }, { 392, 0, 0, 276 },
                      { 8, 284, 360, 248 }, { 376, 284, 16, 248 }, { 392, 284, 0, 248 } } },
        // 280 px of height: the gap under row 1 takes the last 4 px.
        { 1100, 280, { { 8, 0, 309, 276 }, { 325, 0, 65, 276 }, { 398, 0, 309, 276 }, { 715, 0, 173, 276 }, { 896, 0, 196, 276 },
                       { 8, 280, 526, 0 }, { 542, 280, 195, 0 }, { 745, 280, 347, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        SingleCanvasView canvas (processor);
        canvas.setSize (c.width, c.height);

        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ (cardOf (canvas, designPlaces[i].name).getBounds(), c.bounds[i]) << designPlaces[i].name;
    }
}

TEST_F (SingleCanvasViewTest, AZeroWidthOrHeightLeavesTheCardsWhereTheyWere)
{
    for (const auto& size : { juce::Point<int> (0, 532), juce::Point<int> (1100, 0), juce::Point<int> (0, 0) })
    {
        SingleCanvasView canvas (processor);
        canvas.setSize (1100, 532);
        canvas.setSize (size.x, size.y);

        for (const auto& place : designPlaces)
            EXPECT_EQ (cardOf (canvas, place.name).getBounds(), place.bounds) << place.name << " at " << size.toString();
    }
}

// At the design size no control of any card is hidden, cut off or covered: each lies inside
// its card, overlaps no other control, takes the click at its middle, and shows its texts in
// full (a knob its label and value rows above its bottom edge, a chip its preferred width, a
// button its label).
TEST_F (SingleCanvasViewTest, AtTheDesignSizeEveryControlOfEveryCardIsWholeApartAndClickable)
{
    for (const bool on : { true, false })
    {
        // Bypassed cards write "BYPASSED" into their headers.
        setFromHost ("filterEnabled", on ? 1.0f : 0.0f);
        setFromHost ("driveEnabled", on ? 1.0f : 0.0f);
        SingleCanvasView canvas (processor);
        canvas.setBounds (0, 0, 1100, 532);

        for (const auto& place : designPlaces)
        {
            auto& card = cardOf (canvas, place.name);
            SCOPED_TRACE (juce::String (place.name) + (on ? "" : ", bypassed"));
            ASSERT_EQ (card.getBounds(), place.bounds);

            std::vector<juce::Component*> controls;
            collectControls (card, controls);
            ASSERT_FALSE (controls.empty());

            for (size_t i = 0; i < controls.size(); ++i)
            {
                auto& control = *controls[i];
                const auto bounds = card.getLocalArea (control.getParentComponent(), control.getBounds());
                SCOPED_TRACE (describeControl (control) + " at " + bounds.toString());

                EXPECT_TRUE (visibleIn (control, card));
                EXPECT_FALSE (bounds.isEmpty());
                EXPECT_TRUE (card.getLocalBounds().contains (bounds));
                EXPECT_TRUE (control.getParentComponent()->getLocalBounds().contains (control.getBounds()));

                auto* hit = card.getComponentAt (bounds.getCentre());
                EXPECT_TRUE (hit == &control || control.isParentOf (hit));

                for (size_t j = i + 1; j < controls.size(); ++j)
                {
                    const auto other = card.getLocalArea (controls[j]->getParentComponent(), controls[j]->getBounds());
                    EXPECT_FALSE (bounds.intersects (other)) << "overlaps " << describeControl (*controls[j]) << " at " << other.toString();
                }

                if (auto* knob = dynamic_cast<KnobWidget*> (&control))
                {
                    EXPECT_LE (roleTextWidth (FontRole::Label, knob->getLabel()), knob->getWidth());
                    const auto bands = textBands (*knob);
                    ASSERT_EQ (bands.size(), 2u) << "label and value rows";
                    EXPECT_LT (bands.back().getEnd(), knob->getHeight());
                }
                else if (auto* chip = dynamic_cast<ValueChip*> (&control))
                {
                    EXPECT_GE (chip->getWidth(), chip->preferredWidth());
                }
                else if (auto* button = dynamic_cast<juce::Button*> (&control); button != nullptr && button->getButtonText().isNotEmpty())
                {
                    EXPECT_LE (roleTextWidth (FontRole::Heading, button->getButtonText()), button->getWidth());
                }
            }
        }
    }
}

// The menu draws the arrow of every submenu itself, so no submenu's text carries one of its
// own ("Modulate from" and the cards' submenus, on every knob of the canvas, modulated or not):
// each submenu shows one arrow.
TEST_F (SingleCanvasViewTest, EverySubmenuOfAKnobsMenuShowsOnlyTheArrowTheMenuDraws)
{
    const juce::String arrows = juce::String::fromUTF8 (">\xe2\x96\xb8\xe2\x96\xb6\xe2\x96\xba\xe2\x80\xba\xc2\xbb\xe2\x86\x92\xe2\x9e\x9c");

    for (const bool modulated : { false, true })
    {
        if (modulated)
        {
            // Every destination modulated, so that the knobs' menus also hold a summary.
            for (int slot = 1; slot <= 4; ++slot)
            {
                matrix::setChoiceIndex (processor.parameters, "mod" + juce::String (slot) + "Source", slot);
                matrix::setChoiceIndex (processor.parameters, "mod" + juce::String (slot) + "Dest", slot);
            }
        }

        SingleCanvasView canvas (processor);
        canvas.setBounds (0, 0, 1100, 532);
        std::vector<juce::Component*> controls;
        collectControls (canvas, controls);
        juce::StringArray submenus;

        for (auto* control : controls)
        {
            auto* knob = dynamic_cast<KnobWidget*> (control);

            if (knob == nullptr)
                continue;

            std::function<void (const juce::PopupMenu&)> walk = [&] (const juce::PopupMenu& menu)
            {
                for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
                {
                    const auto& item = it.getItem();

                    if (item.subMenu == nullptr)
                        continue;

                    submenus.addIfNotAlreadyThere (item.text.upToFirstOccurrenceOf (juce::String::fromUTF8 ("\xc2\xb7"), false, false).trim());
                    EXPECT_FALSE (item.text.containsAnyOf (arrows)) << knob->getLabel() << ": \"" << item.text << "\"";
                    EXPECT_EQ (item.text, item.text.trimEnd()) << knob->getLabel();
                    walk (*item.subMenu);
                }
            };

            walk (knob->buildContextMenu());
        }

        SCOPED_TRACE (submenus.joinIntoString (", "));
        EXPECT_TRUE (submenus.contains ("Modulate from"));
        EXPECT_TRUE (submenus.contains ("Noise routing"));
        EXPECT_TRUE (submenus.contains ("Sub mode"));
    }
}
