/*
 * Builds each section card from cardKinds at its canvas bounds and checks it in two ways. The
 * first test covers layout, with the drive on and then off: every interactive control must lie
 * inside its card, take a click at its centre, overlap no other control, cover none of the card's
 * own painting and have room for its text. The second test drags each card's first knob and checks
 * that it makes exactly one gesture on its parameter. It then checks that the knob follows a later
 * host change and a preset. The cases of the second test are matched to cardKinds by index, so
 * both lists must keep the same order.
 */
#include "CardTestSupport.h"

#include "ui/lookandfeel/FontRoles.h"

using namespace cardtest;
using quarvex::ui::FontRole;
using quarvex::ui::roleTextWidth;

namespace
{
using CardsTest = CardTest;

// The controls a user clicks, drags or types into: knobs, chips and buttons (the cells of
// the segmented toggles).
std::vector<juce::Component*> interactiveControls (juce::Component& parent)
{
    std::vector<juce::Component*> controls;

    for (auto* child : parent.getChildren())
    {
        // The search stops at a control and does not look inside it, so any parts within a knob or
        // chip are not counted as controls of their own.
        if (dynamic_cast<KnobWidget*> (child) != nullptr || dynamic_cast<ValueChip*> (child) != nullptr
            || dynamic_cast<juce::Button*> (child) != nullptr)
            controls.push_back (child);
        else
            for (auto* c : interactiveControls (*child))
                controls.push_back (c);
    }

    return controls;
}

juce::String describe (juce::Component& c)
{
    // Falls back to the component name when no title is set, so untitled controls can still be
    // told apart in failure traces.
    const auto title = c.getTitle().isNotEmpty() ? c.getTitle() : c.getName();
    // typeid names depend on the compiler and are only used here for trace text.
    return juce::String (typeid (c).name()) + " \"" + title + "\"";
}

// What the card paints itself (titles, captions, glyphs) that a control covers: pixels inside
// the control's bounds that differ from the plain panel, leaving out the card's backdrop.
int paintingUnder (juce::Component& card, juce::Rectangle<int> control, juce::Rectangle<int> backdrop)
{
    // Each child's visibility is saved so it can be restored by index once the card has painted.
    std::vector<bool> shown;
    for (auto* child : card.getChildren())
    {
        shown.push_back (child->isVisible());
        // With every child hidden, the image holds only what the card draws itself.
        child->setVisible (false);
    }

    const auto image = uitest::paintComponent (card);

    for (size_t i = 0; i < shown.size(); ++i)
        card.getChildComponent ((int) i)->setVisible (shown[i]);

    int count = 0;
    // Walks the control's rectangle in card coordinates. A pixel counts when it is outside the
    // backdrop and differs from the panel colour by more than the tolerance of 8.
    for (int y = control.getY(); y < control.getBottom(); ++y)
        for (int x = control.getX(); x < control.getRight(); ++x)
            if (! backdrop.contains (x, y) && ! uitest::coloursClose (image.getPixelAt (x, y), quarvex::ui::palette::panel, 8))
                ++count;

    return count;
}

} // namespace

TEST_F (CardsTest, AtTheCanvasSizeEveryControlIsInsideItsCardApartFromTheOthersClickableAndLegible)
{
    for (const bool driveOn : { true, false })
    {
        setFromHost ("driveEnabled", driveOn ? 1.0f : 0.0f); // the drive card's header says BYPASSED while off

        for (const auto& kind : cardKinds())
        {
            SCOPED_TRACE (juce::String (kind.name) + (driveOn ? "" : ", drive off"));
            // A fresh card is made for each kind and drive state and destroyed at the end of the
            // iteration.
            auto card = kind.make (processor);
            card->setBounds (kind.canvasBounds);
            card->setVisible (true);
            const auto controls = interactiveControls (*card);
            ASSERT_FALSE (controls.empty());

            for (size_t i = 0; i < controls.size(); ++i)
            {
                auto& control = *controls[i];
                // Converts from the parent's coordinates, so controls nested in sub-components are
                // compared in the card's own space.
                const auto bounds = card->getLocalArea (control.getParentComponent(), control.getBounds());
                SCOPED_TRACE (describe (control) + " at " + bounds.toString());

                EXPECT_FALSE (bounds.isEmpty());
                EXPECT_TRUE (card->getLocalBounds().contains (bounds));

                // A click on the control's middle reaches it.
                auto* hit = card->getComponentAt (bounds.getCentre());
                // The hit may be a child of the control, such as part of a knob.
                EXPECT_TRUE (hit == &control || control.isParentOf (hit));

                // Starting at i + 1 checks each pair once.
                for (size_t j = i + 1; j < controls.size(); ++j)
                {
                    const auto other = card->getLocalArea (controls[j]->getParentComponent(), controls[j]->getBounds());
                    EXPECT_FALSE (bounds.intersects (other)) << "overlaps " << describe (*controls[j]) << " at " << other.toString();
                }

                // No text of the card lies under the control, and the control's own texts fit
                // without an ellipsis.
                EXPECT_EQ (paintingUnder (*card, bounds, kind.backdrop), 0);

                if (auto* knob = dynamic_cast<KnobWidget*> (&control))
                {
                    EXPECT_LE (roleTextWidth (FontRole::Label, knob->getLabel()), knob->getWidth());
                }
                else if (auto* chip = dynamic_cast<ValueChip*> (&control))
                {
                    // The chip passes when it is no narrower than the width it prefers.
                    EXPECT_GE (chip->getWidth(), chip->preferredWidth());
                }
                else if (auto* button = dynamic_cast<juce::Button*> (&control))
                {
                    EXPECT_LE (roleTextWidth (FontRole::Heading, button->getButtonText()), button->getWidth());
                }
            }
        }
    }
}

TEST_F (CardsTest, KnobsMoveTheirParameterInOneGestureAndFollowTheHostAndPresets)
{
    struct Case { const char* parameter; float fromHost, fromPreset; };
    const std::vector<Case> cases { { "osc2Detune", -14.0f, 35.0f }, { "subLevel", -12.0f, -3.0f },
                                    { "noiseLevel", -32.0f, -6.0f }, { "drive", 6.0f, 14.0f } };
    // The cases line up with cardKinds by position, and the next assert confirms that the
    // parameter matches.
    ASSERT_EQ (cases.size(), cardKinds().size());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& kind = cardKinds()[i];
        const auto& c = cases[i];
        SCOPED_TRACE (kind.name);
        ASSERT_STREQ (kind.knobParameter, c.parameter);

        auto card = kind.make (processor);
        card->setBounds (kind.canvasBounds);
        auto* knob = findChild<KnobWidget> (*card);
        ASSERT_NE (knob, nullptr);

        const auto before = plain (c.parameter);
        uitest::GestureRecorder gestures (processor);
        // A negative dy drags upward by 60 pixels, which is expected to raise the parameter.
        dragKnob (*knob, -60.0f);
        EXPECT_GT (plain (c.parameter), before);
        expectOneGesture (gestures, c.parameter);
        // The knob's value is compared in plain parameter units, not the normalised 0 to 1 range.
        EXPECT_NEAR (knob->getValue(), plain (c.parameter), 1.0e-3);

        setFromHost (c.parameter, c.fromHost);
        EXPECT_NEAR (knob->getValue(), c.fromHost, 1.0e-3);

        // Applies a whole state document, as the browser does, rather than setting the parameter
        // directly.
        applyPresetWith (c.parameter, c.fromPreset);
        EXPECT_NEAR (plain (c.parameter), c.fromPreset, 1.0e-3);
        EXPECT_NEAR (knob->getValue(), c.fromPreset, 1.0e-3);
    }
}
