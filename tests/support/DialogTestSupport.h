#pragma once

// The program's dialogs in tests, without a display: stand-in windows that a test answers by
// their buttons, and the program's own dialog windows on a screen of the test's own, where they
// get the keyboard focus and the keys as the X11 window system gives them.

#include "support/FakeDisplay.h"
#include "support/UiTestSupport.h"
#include "ui/widgets/DialogQueue.h"
#include "ui/widgets/FileChooserWindow.h"
#include "ui/widgets/QueuedDialogWindow.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace dialogtest
{
//==============================================================================
// A queue's dialogs shown as stand-ins that never reach a screen: a click on one of the
// dialog's buttons closes it with that button's result and the text typed into its field, as
// the program's window does.
class PresentedDialogs
{
public:
    using DialogQueue = quarvex::ui::DialogQueue;

    explicit PresentedDialogs (DialogQueue& queueToWatch) : queue (queueToWatch)
    {
        queue.setPresenter ([this] (const DialogQueue::Dialog& dialog, juce::LookAndFeel&, DialogQueue::Closed closed)
        {
            auto window = std::make_unique<juce::Component> (dialog.title);
            presented.push_back ({ dialog, std::move (closed), window.get(), dialog.fieldText });
            return window;
        });
    }

    // The title of the dialog whose window shows, or "(none)".
    juce::String showingTitle() const
    {
        const auto* window = queue.getShowingWindow();
        return window != nullptr ? window->getName() : juce::String ("(none)");
    }

    // Text typed into the field of the dialog that shows.
    void type (const juce::String& text)
    {
        ASSERT_FALSE (presented.empty());
        presented.back().typed = text;
    }

    // A click on a button of the dialog that shows, and the messages it posts.
    void click (const juce::String& buttonText)
    {
        ASSERT_FALSE (presented.empty());
        auto& shown = presented.back();
        ASSERT_EQ (queue.getShowingWindow(), shown.window.getComponent());

        for (const auto& button : shown.dialog.buttons)
            if (button.text == buttonText)
            {
                shown.closed (button.result, shown.typed);
                uitest::runPendingMessages();
                return;
            }

        FAIL() << "no button " << buttonText << " in " << shown.dialog.title;
    }

    struct Presented
    {
        DialogQueue::Dialog dialog;
        DialogQueue::Closed closed;
        juce::Component::SafePointer<juce::Component> window;   // null once deleted
        juce::String typed;
    };
    std::vector<Presented> presented;

private:
    DialogQueue& queue;
};

//==============================================================================
// A window's peer as X11 gives it to a new top-level window. Until it is viewable, a request
// for the focus goes nowhere. JUCE hears that the window was mapped as its coming to the
// front; under a window manager that happens while the frame around it is not mapped yet, so
// the window becomes viewable only after it. The focus then comes to the window when JUCE asks
// for it, or when a window manager gives it; JUCE hears of that as a focus gain. The window
// with the focus gets the keys.
class ScreenPeer final : public uitest::WindowPeer
{
public:
    using uitest::WindowPeer::WindowPeer;

    // The window system maps the window; a window manager then gives it the focus.
    void map (bool withWindowManager)
    {
        if (withWindowManager)
        {
            handleBroughtToFront();
            viewable = hasFocus = true;
        }
        else
        {
            viewable = true;
            handleBroughtToFront();
        }

        deliverFocusIn();
    }

    // Keys typed on the keyboard, while this window has the focus.
    bool type (const juce::KeyPress& key) { return handleKeyPress (key); }

    bool isFocused() const override { return hasFocus; }

    void grabFocus() override
    {
        if (! viewable || hasFocus)
            return;

        hasFocus = true;
        // The window system tells of it later, as an event.
        juce::MessageManager::callAsync ([self = juce::WeakReference<juce::Component> (&getComponent())]
        {
            if (self != nullptr)
                if (auto* peer = dynamic_cast<ScreenPeer*> (self->getPeer()))
                    peer->deliverFocusIn();
        });
    }

private:
    void deliverFocusIn()
    {
        if (hasFocus && ! toldFocus)
        {
            toldFocus = true;
            handleFocusGain();
        }
    }

    bool viewable = false, hasFocus = false, toldFocus = false;
};

// One of the program's dialog windows (QueuedDialogWindow or a kind of it) on a ScreenPeer.
template <typename Window>
class OnScreen final : public Window
{
public:
    OnScreen (const quarvex::ui::DialogQueue::Dialog& dialog, juce::LookAndFeel& lookAndFeel)
        : Window (dialog, lookAndFeel)
    {
        // Made again, now as this class's peer.
        this->removeFromDesktop();
        this->addToDesktop();
    }

    ScreenPeer& getScreenPeer() const { return *dynamic_cast<ScreenPeer*> (this->getPeer()); }

    juce::ComponentPeer* createNewPeer (int flags, void*) override { return new ScreenPeer (*this, flags); }
};

using ScreenDialogWindow = OnScreen<quarvex::ui::QueuedDialogWindow>;
using ScreenFileChooserWindow = OnScreen<quarvex::ui::FileChooserWindow>;

// A queue's windows as the program makes them, on ScreenPeers.
class ScreenDialogs
{
public:
    using DialogQueue = quarvex::ui::DialogQueue;

    explicit ScreenDialogs (DialogQueue& queueToWatch) : queue (queueToWatch)
    {
        queue.setPresenter ([this] (const DialogQueue::Dialog& dialog, juce::LookAndFeel& lookAndFeel, DialogQueue::Closed closed)
                                -> std::unique_ptr<juce::Component>
        {
            if (dialog.fileChoice.has_value())
            {
                auto window = std::make_unique<ScreenFileChooserWindow> (dialog, lookAndFeel);
                window->open (std::move (closed));
                return window;
            }

            auto window = std::make_unique<ScreenDialogWindow> (dialog, lookAndFeel);
            window->open (std::move (closed));
            windows.push_back (window.get());
            return window;
        });
    }

    // The window of the dialog that shows, or null.
    ScreenDialogWindow* showing() const { return dynamic_cast<ScreenDialogWindow*> (queue.getShowingWindow()); }
    // The window of the file chooser that shows, or null.
    ScreenFileChooserWindow* showingFileChooser() const { return dynamic_cast<ScreenFileChooserWindow*> (queue.getShowingWindow()); }

    fakedisplay::ScopedFakeDisplay display;
    std::vector<juce::Component::SafePointer<ScreenDialogWindow>> windows;

private:
    DialogQueue& queue;
};
} // namespace dialogtest
