#include "../cards/SynthCardTestSupport.h"

#include "ui/editor/SingleCanvasView.h"

using namespace cardtest;
using quarvex::ui::views::SingleCanvasView;

namespace
{
using TypedValueFieldsTest = CardTest;

void collectKnobs (juce::Component& parent, std::vector<KnobWidget*>& knobs)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* knob = dynamic_cast<KnobWidget*> (child))
            knobs.push_back (knob);
        else
            collectKnobs (*child, knobs);
    }
}

std::vector<float> normalisedValues (QuarvexAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}
} // namespace

// Every knob of the canvas, its typed-value field opened and confirmed as it opened, with
// Return or by the window losing the keyboard focus: no parameter moves, no gesture reaches
// the host and the sound is not marked changed. The values are off any round figure, the LFO
// rate off the centre of its division, and the LFO both free and synced (where the field
// opens with the division's label).
TEST_F (TypedValueFieldsTest, AFieldConfirmedAsItOpenedChangesNothing)
{
    SingleCanvasView canvas (processor);
    canvas.setBounds (0, 0, 1100, 532);
    uitest::HeadlessWindow window (canvas);

    std::vector<KnobWidget*> knobs;
    collectKnobs (canvas, knobs);
    ASSERT_GE (knobs.size(), 20u);

    int index = 0;
    for (auto* p : processor.getParameters())
        if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
            p->setValueNotifyingHost (0.137f + 0.71f * std::fmod ((float) ++index * 0.618034f, 1.0f));

    auto& rate = parameter ("lfo1Rate");
    rate.setValueNotifyingHost (0.62f);

    enum class Way { returnKey, focusLoss };

    for (const bool synced : { false, true })
    {
        matrix::setChoiceIndex (processor.parameters, "lfo1Sync", synced ? 1 : 0);
        uitest::runDisplayTick();

        for (auto* knob : knobs)
        {
            for (const auto way : { Way::returnKey, Way::focusLoss })
            {
                SCOPED_TRACE (knob->getLabel() + (synced ? ", synced" : ", free") + (way == Way::returnKey ? ", Return" : ", focus loss"));
                processor.presetDirty.store (false);
                const auto before = normalisedValues (processor);
                uitest::GestureRecorder gestures (processor);
                uitest::HostRecorder host (processor);

                knob->enterEditMode();
                auto* field = knob->getInlineEditor();
                ASSERT_NE (field, nullptr);
                ASSERT_TRUE (field->hasKeyboardFocus (false));

                if (knob == &canvas.lfoCard.getRateKnob() && synced)
                {
                    EXPECT_EQ (field->getText(), "1/12");
                }

                if (way == Way::returnKey)
                {
                    EXPECT_TRUE (window.typeKey (juce::KeyPress (juce::KeyPress::returnKey)));
                }
                else
                {
                    window.setWindowFocused (false);
                    window.setWindowFocused (true);
                }

                uitest::runPendingMessages();
                EXPECT_FALSE (knob->isEditing());
                EXPECT_EQ (normalisedValues (processor), before);
                EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
                EXPECT_EQ (host.summary(), "");
                EXPECT_FALSE (processor.presetDirty.load());
            }
        }
    }
}
