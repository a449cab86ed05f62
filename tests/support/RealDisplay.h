#pragma once

// Tests in real windows, on the X display that tests/support/with-display.sh gives the test
// program (a virtual X server with a window manager). The windows are JUCE's own X11 windows,
// mapped, managed and focused by the window manager as on a user's desktop; the pointer and the
// keys come through the X server (the XTEST extension), so they reach the program the way a
// user's clicks and keys do: into the window that has the X input focus, then through JUCE's
// own dispatch.
//
// Only the programs built with quarvex_add_window_test_executable include this; every other
// test program runs without a display (JuceTestEnvironment.h).

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace juce
{
// Dispatches one message of the message thread's queue, X events included (juce_events, Linux).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace realdisplay
{
//==============================================================================
// JUCE on the display the program was started on, for the whole test program.
struct RealDisplayEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        const char* display = std::getenv ("DISPLAY");
        ASSERT_TRUE (display != nullptr && *display != 0) << "run this program through tests/support/with-display.sh";
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override { initialiser.reset(); }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

inline ::testing::Environment* const realDisplayEnvironment = ::testing::AddGlobalTestEnvironment (new RealDisplayEnvironment);

//==============================================================================
// Runs the message thread's queue (X events, timers, posted calls) for about this long.
inline void runFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    }
}

// Runs the queue until `done` holds, for at most `timeoutMs`; returns whether it holds.
template <typename Predicate>
bool runUntil (Predicate done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    }

    return true;
}

// There is no telling when the program has handled everything that the X server has sent it
// (the editor's display clock keeps the queue busy): wait for what the input should bring about
// with runUntil. To see that a key did nothing, send after it a key that does something visible
// and wait for that: the X server delivers them in order.

//==============================================================================
// The user's hands: pointer and keyboard input sent through the X server, as a real device's.
// A connection of its own, apart from JUCE's. (Xlib's headers stay in RealDisplay.cpp: their
// macros, KeyPress and None among them, would clash with JUCE's names.)
class XInput
{
public:
    XInput();
    ~XInput();

    bool isOpen() const noexcept { return display != nullptr; }

    // Modifier keys held while a key is pressed.
    enum Modifiers : unsigned int
    {
        none = 0,
        shift = 1,
        ctrl = 2,
        alt = 4
    };

    // The pointer moves to a point of the screen.
    void moveTo (juce::Point<int> screenPosition);

    // The pointer moves to a point of a component that shows on the screen.
    void moveTo (const juce::Component& component, juce::Point<int> local);

    // A button (1 left, 2 middle, 3 right) pressed and released at the pointer, with `holdMs`
    // between them; 0 sends them back to back, as a touchpad tap does.
    void clickHere (int button = 1, int holdMs = 0);

    // A click at a point of a component, the pointer moved there first and the program given
    // time to see it arrive.
    void click (const juce::Component& component, juce::Point<int> local, int button = 1, int holdMs = 0);

    // A click at the middle of a component.
    void click (const juce::Component& component, int button = 1, int holdMs = 0);

    // Two clicks, as a double-click.
    void doubleClick (const juce::Component& component, juce::Point<int> local);

    // A key pressed and released, named as X names its key symbols ("Return", "Escape", "plus",
    // "minus", "0", "a", "space", "Tab"), with modifier keys held.
    void key (const char* keySymbolName, unsigned int modifiers = none);

    // Printable ASCII text typed key by key (Shift where the character needs it).
    void type (const juce::String& text);

    // The X window that has the input focus (0 for none, 1 for the pointer's root).
    unsigned long inputFocus() const;

    // A click at a point of the window that has the input focus, given as fractions of its
    // width and height (a dialog of another program's, whose layout a test only knows roughly).
    void clickAtFocusedWindow (float x, float y);

    // Gives the X input focus to a window, as a program or a window manager may.
    void setInputFocus (unsigned long window);

    // Makes a window not yet mapped a plug-in window as Ardour makes it: a utility window in
    // the group of the host's main window (`leader`). A window manager then keeps it above
    // the main window, and openbox gives the focus to the main window when a window of
    // another group that took it from the plug-in window closes.
    void makePluginWindowOf (unsigned long window, unsigned long leader);

    // Where a point of a component that shows lies on the screen.
    static juce::Point<int> screenPositionOf (const juce::Component& component, juce::Point<int> local)
    {
        return component.localPointToGlobal (local);
    }

private:
    void keySymbol (unsigned long keySym, unsigned int modifiers);
    void flush();

    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XInput)
};

// What the X server shows in an area of the screen (screen coordinates; the part of it on the
// screen), as a picture of the same size; a null image without a display.
juce::Image screenPixels (juce::Rectangle<int> area);

//==============================================================================
// A component shown in a top-level window of its own on the screen, as the standalone program
// shows its editor: a native title bar, placed by the window manager. The constructor waits
// until the window is on the screen and has the keyboard focus (the window manager gives a new
// window the focus).
class ScreenWindow final : public juce::DocumentWindow
{
public:
    // `beforeShowing` is given the window's X window once it exists, before it is mapped.
    ScreenWindow (const juce::String& title, juce::Component& content,
                  std::function<void (unsigned long)> beforeShowing = {})
        : juce::DocumentWindow (title, juce::Colours::black, 0, false)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        addToDesktop();

        if (beforeShowing != nullptr && getPeer() != nullptr)
            beforeShowing ((unsigned long) (juce::pointer_sized_uint) getPeer()->getNativeHandle());

        setVisible (true);
        toFront (true);
        runUntil ([this] { return isOnScreen(); });
    }

    ~ScreenWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}

    // Mapped, and the keyboard focus is inside it.
    bool isOnScreen() const
    {
        auto* peer = getPeer();
        return isShowing() && peer != nullptr && peer->isFocused();
    }
};
} // namespace realdisplay
