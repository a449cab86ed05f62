#include "support/RealDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace realdisplay
{
namespace
{
Display* xDisplay (void* display) { return static_cast<Display*> (display); }

KeySym keySymForCharacter (juce::juce_wchar c)
{
    switch (c)
    {
        case ' ':  return XK_space;
        case '.':  return XK_period;
        case ',':  return XK_comma;
        case '-':  return XK_minus;
        case '+':  return XK_plus;
        case '%':  return XK_percent;
        case '_':  return XK_underscore;
        case '/':  return XK_slash;
        case ':':  return XK_colon;
        default:   break;
    }

    const char name[2] = { (char) c, 0 };
    return XStringToKeysym (name);
}
} // namespace

XInput::XInput() : display (XOpenDisplay (nullptr)) {}

XInput::~XInput()
{
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
}

void XInput::flush()
{
    XSync (xDisplay (display), False);
}

void XInput::moveTo (juce::Point<int> screenPosition)
{
    XTestFakeMotionEvent (xDisplay (display), -1, screenPosition.x, screenPosition.y, CurrentTime);
    flush();
}

void XInput::moveTo (const juce::Component& component, juce::Point<int> local)
{
    moveTo (screenPositionOf (component, local));
}

void XInput::clickHere (int button, int holdMs)
{
    XTestFakeButtonEvent (xDisplay (display), (unsigned int) button, True, CurrentTime);
    flush();

    if (holdMs > 0)
        juce::Thread::sleep (holdMs);

    XTestFakeButtonEvent (xDisplay (display), (unsigned int) button, False, CurrentTime);
    flush();
}

void XInput::click (const juce::Component& component, juce::Point<int> local, int button, int holdMs)
{
    moveTo (component, local);
    runFor (60);
    clickHere (button, holdMs);
}

void XInput::click (const juce::Component& component, int button, int holdMs)
{
    click (component, component.getLocalBounds().getCentre(), button, holdMs);
}

void XInput::doubleClick (const juce::Component& component, juce::Point<int> local)
{
    moveTo (component, local);
    runFor (60);
    clickHere();
    juce::Thread::sleep (40);
    clickHere();
}

void XInput::keySymbol (unsigned long keySym, unsigned int modifiers)
{
    auto* d = xDisplay (display);
    std::vector<KeySym> held;

    if ((modifiers & ctrl) != 0)
        held.push_back (XK_Control_L);
    if ((modifiers & shift) != 0)
        held.push_back (XK_Shift_L);
    if ((modifiers & alt) != 0)
        held.push_back (XK_Alt_L);

    for (auto sym : held)
        XTestFakeKeyEvent (d, XKeysymToKeycode (d, sym), True, CurrentTime);

    const auto code = XKeysymToKeycode (d, (KeySym) keySym);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);

    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent (d, XKeysymToKeycode (d, *it), False, CurrentTime);

    flush();
}

void XInput::key (const char* keySymbolName, unsigned int modifiers)
{
    const auto sym = XStringToKeysym (keySymbolName);
    jassert (sym != NoSymbol);
    keySymbol (sym, modifiers);
}

void XInput::type (const juce::String& text)
{
    auto* d = xDisplay (display);

    for (auto c : text)
    {
        const auto sym = keySymForCharacter (c);
        const auto code = XKeysymToKeycode (d, sym);
        const bool needsShift = code != 0 && XkbKeycodeToKeysym (d, code, 0, 0) != sym
                                && XkbKeycodeToKeysym (d, code, 0, 1) == sym;
        keySymbol (sym, needsShift ? (unsigned int) shift : (unsigned int) none);
    }
}

unsigned long XInput::inputFocus() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus (xDisplay (display), &focus, &revert);
    return focus;
}

void XInput::setInputFocus (unsigned long window)
{
    XSetInputFocus (xDisplay (display), (Window) window, RevertToParent, CurrentTime);
    flush();
}
} // namespace realdisplay
