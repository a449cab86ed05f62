/*
 * Drives the X server through a connection of its own: XTest fakes pointer motion, button and key
 * events, and each batch ends with an XSync so the server has handled it before the call returns.
 * The higher calls build on the lower ones: click moves the pointer, runs the message queue, then
 * presses; type maps each character to a key symbol and lets keySymbol wrap it in modifier
 * presses. screenPixels opens and closes a separate connection to read the root window's pixels,
 * while focus and window-manager hints go through the input connection.
 */
#include "support/RealDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace realdisplay
{
namespace
{
// The header keeps the connection as void*, so every use casts it back here.
Display* xDisplay (void* display) { return static_cast<Display*> (display); }

KeySym keySymForCharacter (juce::juce_wchar c)
{
    // X names these key symbols by word ("space", "period"), not by the character, so they are
    // mapped; other characters, such as 'a' or '7', are their own key symbol names.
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
    // XOpenDisplay gives null when no display can be reached; isOpen reports that.
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
}

void XInput::flush()
{
    // XSync waits until the server has processed every request sent so far; False keeps the events
    // queued for this connection.
    XSync (xDisplay (display), False);
}

void XInput::moveTo (juce::Point<int> screenPosition)
{
    // Screen -1 moves the pointer on the screen it is already on.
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
    // The program is given time to see the pointer arrive, so its enter and move handling runs
    // before the press.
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
    // Unlike click, no queue run separates the two clicks, only a 40 ms pause.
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

    // Modifiers go down as ctrl, shift, alt and come up in reverse: ctrl|shift sends Control_L
    // down, Shift_L down, the key, Shift_L up, Control_L up.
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
        // Shift is added only when the key's unshifted symbol differs and its shifted one matches,
        // as for a key whose symbols are '=' and '+'; keycode 0 means no key carries the symbol.
        const bool needsShift = code != 0 && XkbKeycodeToKeysym (d, code, 0, 0) != sym
                                && XkbKeycodeToKeysym (d, code, 0, 1) == sym;
        keySymbol (sym, needsShift ? (unsigned int) shift : (unsigned int) none);
    }
}

juce::Image screenPixels (juce::Rectangle<int> area)
{
    auto* d = XOpenDisplay (nullptr);

    if (d == nullptr)
        return {};

    XSync (d, False);
    const auto root = DefaultRootWindow (d);
    XWindowAttributes rootAttributes {};
    XGetWindowAttributes (d, root, &rootAttributes);
    // The area is clipped to the root window; an area fully off-screen yields a null image.
    area = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });
    juce::Image pixels;

    if (! area.isEmpty())
    {
        if (auto* image = XGetImage (d, root, area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                     AllPlanes, ZPixmap))
        {
            pixels = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            const juce::Image::BitmapData data (pixels, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    // The pixel is read as 24-bit with red in bits 16 to 23: 0x336699 becomes red
                    // 0x33, green 0x66, blue 0x99.
                    data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
                }

            XDestroyImage (image);
        }
    }

    XCloseDisplay (d);
    return pixels;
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

void XInput::clickAtFocusedWindow (float x, float y)
{
    auto* d = xDisplay (display);
    const auto window = (Window) inputFocus();
    XWindowAttributes attributes {};

    // Focus None (0) or PointerRoot (1) names no real window, and a window whose attributes cannot
    // be read is skipped, so no click is sent.
    if (window <= 1 || XGetWindowAttributes (d, window, &attributes) == 0)
        return;

    int rootX = 0, rootY = 0;
    Window child = None;
    // The window's origin in root coordinates: with it at (200, 100) and width 400, x = 0.5 puts
    // the pointer at 400.
    XTranslateCoordinates (d, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    moveTo ({ rootX + juce::roundToInt ((float) attributes.width * x), rootY + juce::roundToInt ((float) attributes.height * y) });
    juce::Thread::sleep (100);
    clickHere();
}

void XInput::makePluginWindowOf (unsigned long window, unsigned long leader)
{
    auto* d = xDisplay (display);
    Atom utility = XInternAtom (d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    XChangeProperty (d, (Window) window, XInternAtom (d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<unsigned char*> (&utility), 1);

    for (auto w : { (Window) window, (Window) leader })
    {
        XWMHints hints {};

        if (auto* existing = XGetWMHints (d, w))
        {
            hints = *existing;
            XFree (existing);
        }

        // Both windows keep their existing hints and join the leader's group, the leader naming
        // itself.
        hints.flags |= WindowGroupHint;
        hints.window_group = (Window) leader;
        XSetWMHints (d, w, &hints);
    }

    flush();
}
} // namespace realdisplay
