#include "ui/widgets/QueuedDialogWindow.h"
#include "ui/widgets/AlertDialogs.h"
#include "ui/lookandfeel/LookAndFeel.h"
#include "support/FakeDisplay.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

using quarvex::ui::DialogQueue;
using quarvex::ui::QueuedDialogWindow;

namespace
{
// How far a colour lies from the line of blends between two colours (0..441), and where along
// it (0 at `from`, 1 at `to`).
struct Blend
{
    float distance, along;
};

Blend blendOf (juce::Colour c, juce::Colour from, juce::Colour to)
{
    const float p[] { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() };
    const float a[] { (float) from.getRed(), (float) from.getGreen(), (float) from.getBlue() };
    const float b[] { (float) to.getRed(), (float) to.getGreen(), (float) to.getBlue() };
    float dot = 0.0f, length = 0.0f;

    for (int i = 0; i < 3; ++i)
    {
        dot += (p[i] - a[i]) * (b[i] - a[i]);
        length += (b[i] - a[i]) * (b[i] - a[i]);
    }

    const float t = length > 0.0f ? juce::jlimit (0.0f, 1.0f, dot / length) : 0.0f;
    float distance = 0.0f;

    for (int i = 0; i < 3; ++i)
        distance += juce::square (p[i] - (a[i] + t * (b[i] - a[i])));

    return { std::sqrt (distance), t };
}

// The parts of a painted alert box: where its text and its icon lie. Text is every pixel that
// is a blend of the background and the text colour (more of the text), the icon every pixel of
// another colour (not a blend with the outline either).
struct Painted
{
    juce::Rectangle<int> text, icon;
    int iconPixels = 0;
};

Painted paintedParts (juce::AlertWindow& window)
{
    // The box itself, without its buttons and field.
    std::vector<juce::Component*> shown;

    for (auto* child : window.getChildren())
        if (child->isVisible())
        {
            shown.push_back (child);
            child->setVisible (false);
        }

    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    {
        juce::Graphics g (image);
        window.paintEntireComponent (g, false);
    }

    for (auto* child : shown)
        child->setVisible (true);

    const auto background = window.findColour (juce::AlertWindow::backgroundColourId);
    const auto text = window.findColour (juce::AlertWindow::textColourId);
    const auto outline = window.findColour (juce::AlertWindow::outlineColourId);
    Painted parts;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getAlpha() < 255)
                continue;   // the rounded corners, outside the box

            const auto ofText = blendOf (pixel, background, text);

            if (ofText.distance <= 24.0f)
            {
                if (ofText.along > 0.5f)
                    parts.text = parts.text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : parts.text.getUnion ({ x, y, 1, 1 });
            }
            else if (blendOf (pixel, background, outline).distance > 24.0f)
            {
                parts.icon = parts.icon.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : parts.icon.getUnion ({ x, y, 1, 1 });
                ++parts.iconPixels;
            }
        }
    }

    return parts;
}
} // namespace

// The program's messages and questions (a sound not restored at start, a folder the system
// could not open after "Reveal user preset folder", a question with two buttons, a short
// message) in the program's look-and-feel: the icon lies whole inside the box, apart from its
// edge, and clear of the text. (JUCE's own drawing puts it partly outside the box, under the
// start of the text.)
TEST (AlertBoxTest, TheIconLiesInsideTheBoxClearOfTheText)
{
    fakedisplay::ScopedFakeDisplay display;
    quarvex::ui::LookAndFeel lookAndFeel;

    struct Case
    {
        const char* title;
        const char* message;
        juce::MessageBoxIconType icon;
        bool question;
    };

    const Case cases[] {
        { "Sound not restored",
          "Quarvex could not restore the sound it kept when it last closed: the stored state is not a Quarvex state. It starts with the default sound.",
          juce::MessageBoxIconType::WarningIcon, false },
        { "Folder not opened",
          "The user preset folder could not be opened in a file manager. It is here:\n/home/someone/.config/Quarvex/User",
          juce::MessageBoxIconType::WarningIcon, false },
        { "Replace preset", "The preset \"Night bass\" already exists. Replace it?", juce::MessageBoxIconType::QuestionIcon, true },
        { "Preset not saved", "The disk is full.", juce::MessageBoxIconType::WarningIcon, false },
        { "About", "Quarvex", juce::MessageBoxIconType::InfoIcon, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        DialogQueue::Dialog dialog;
        dialog.title = c.title;
        dialog.message = c.message;
        dialog.icon = c.icon;
        dialog.buttons = { { c.question ? "Replace" : "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } };

        if (c.question)
            dialog.buttons.push_back (quarvex::ui::AlertDialogs::cancelButton());

        QueuedDialogWindow window (dialog, lookAndFeel);
        const auto parts = paintedParts (window);
        SCOPED_TRACE ("box " + window.getLocalBounds().toString() + ", text " + parts.text.toString() + ", icon " + parts.icon.toString());

        ASSERT_FALSE (parts.text.isEmpty());
        EXPECT_GT (parts.iconPixels, 200);
        EXPECT_TRUE (window.getLocalBounds().reduced (6).contains (parts.icon));
        EXPECT_FALSE (parts.icon.expanded (6).intersects (parts.text));

        // Above the buttons.
        for (auto* child : window.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
            {
                EXPECT_LT (parts.icon.getBottom(), child->getY());
            }
    }
}
