// The editor in a real window, with a window manager, clicked and typed into through the X
// server as a user does.

#include "ui/editor/Editor.h"
#include "ui/editor/SingleCanvasView.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/RealDisplay.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using realdisplay::XInput;

namespace
{
// An editor on a processor in a window of its own, HOME in a folder of the test's own.
struct EditorWindowTest : ::testing::Test
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<realdisplay::ScreenWindow> window;
    XInput input;

    void SetUp() override
    {
        ASSERT_TRUE (input.isOpen());
        editor = std::make_unique<Editor> (processor);
        window = std::make_unique<realdisplay::ScreenWindow> ("Quarvex", *editor);
        ASSERT_TRUE (window->isOnScreen());
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        realdisplay::runFor (50);
    }

    widgets::PresetNavStrip& strip() { return editor->getHeader().presetStrip; }

    // The window of the dialog that shows, once it has the keyboard.
    juce::Component* showingDialog()
    {
        juce::Component* shown = nullptr;
        realdisplay::runUntil ([&]
        {
            shown = editor->getDialogQueue().getShowingWindow();
            return shown != nullptr && shown->isShowing() && shown->getPeer() != nullptr && shown->getPeer()->isFocused();
        });
        return shown;
    }
};

TEST_F (EditorWindowTest, SavePresetAsTakesTheNameTypedAtOnce)
{
    strip().handleMenuResult (widgets::PresetNavStrip::saveAsItem);
    ASSERT_NE (showingDialog(), nullptr);

    input.type ("deep one");
    input.key ("Return");
    ASSERT_TRUE (realdisplay::runUntil ([&] { return home.userPresetFolder().getChildFile ("deep one.xml").existsAsFile(); }));

    EXPECT_EQ (processor.getPresetName(), "deep one");
    EXPECT_EQ (editor->getDialogQueue().getShowingWindow(), nullptr);
}

// The top-level windows on the screen other than these.
std::vector<juce::Component*> otherWindows (std::initializer_list<const juce::Component*> known)
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && std::find (known.begin(), known.end(), c) == known.end())
            found.push_back (c);

    return found;
}

// Of the pixels of `area` (screen coordinates) that a window over the editor changed
// (`covered` against `before`), how many still show that window's picture `after` it closed.
struct Picture
{
    int changed = 0, left = 0;
};

Picture pictureLeft (const juce::Image& before, const juce::Image& covered, const juce::Image& after, juce::Rectangle<int> area)
{
    Picture picture;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (covered.getPixelAt (x, y) != before.getPixelAt (x, y))
            {
                ++picture.changed;
                picture.left += after.getPixelAt (x, y) == covered.getPixelAt (x, y) ? 1 : 0;
            }

    return picture;
}
} // namespace

// A menu or a dialog that closes leaves no picture of itself on the window, with the pointer
// kept still: the window repaints what it covered (no compositor keeps a copy, and the window
// is not always told of the uncovered area). Pictures taken from the X server before, while
// covered, and after.
TEST_F (EditorWindowTest, AClosedMenuOrDialogLeavesNoPictureOnTheWindow)
{
    auto& knob = editor->getCanvas().filterPanel.getCutoffKnob();
    realdisplay::runFor (300);
    const auto editorArea = editor->getScreenBounds();
    const auto shot = [&] { return realdisplay::screenPixels (editorArea); };

    // The knob's menu, dismissed.
    {
        const auto before = shot();
        input.moveTo (knob, knob.getLocalBounds().getCentre());
        realdisplay::runFor (100);
        knob.showContextMenu();
        std::vector<juce::Component*> menus;
        ASSERT_TRUE (realdisplay::runUntil ([&] { menus = otherWindows ({ window.get() }); return ! menus.empty(); }))
            << juce::Desktop::getInstance().getNumComponents() << " windows";
        realdisplay::runFor (400);
        auto menuArea = menus.front()->getScreenBounds();
        for (auto* m : otherWindows ({ window.get() }))
            menuArea = menuArea.getUnion (m->getScreenBounds());
        const auto covered = shot();

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (realdisplay::runUntil ([&] { return otherWindows ({ window.get() }).empty(); })) << [&]
        {
            juce::String names;
            for (auto* w : otherWindows ({ window.get() }))
                names << typeid (*w).name() << " " << w->getScreenBounds().toString() << "; ";
            return names;
        }();
        realdisplay::runFor (600);
        const auto after = shot();

        const auto area = menuArea.getIntersection (editorArea) - editorArea.getPosition();
        const auto picture = pictureLeft (before, covered, after, area);
        EXPECT_GT (picture.changed, 1000);
        EXPECT_EQ (picture.left, 0) << "of " << picture.changed << " pixels the menu changed in " << area.toString();
    }

    // Save as: the dialog, answered with a name and Return.
    {
        const auto before = shot();
        strip().handleMenuResult (widgets::PresetNavStrip::saveAsItem);
        auto* dialog = showingDialog();
        ASSERT_NE (dialog, nullptr);
        realdisplay::runFor (400);
        const auto dialogArea = dialog->getScreenBounds();
        const auto covered = shot();

        input.type ("left behind");
        input.key ("Return");
        ASSERT_TRUE (realdisplay::runUntil ([&] { return editor->getDialogQueue().getShowingWindow() == nullptr; }));
        realdisplay::runFor (600);
        const auto after = shot();

        const auto area = dialogArea.getIntersection (editorArea) - editorArea.getPosition();
        const auto picture = pictureLeft (before, covered, after, area);
        EXPECT_GT (picture.changed, 1000);
        EXPECT_EQ (picture.left, 0) << "of " << picture.changed << " pixels the dialog changed in " << area.toString();
    }
}
