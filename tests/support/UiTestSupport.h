#pragma once

// Helpers for user-interface tests and the gallery: running posted messages, recording
// parameter gestures, synthetic mouse and key input, an in-memory clipboard, reading menus,
// and painting into images. No display is needed for any of them.

#include "core/MessageTick.h"
#include "ui/widgets/Clipboard.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace juce
{
// Dispatches one message of the message thread's queue (juce_events, Linux).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace uitest
{
//==============================================================================
// Messages

// Runs posted messages (juce::MessageManager::callAsync, async updates) until the queue is
// empty, including messages that those messages post (at most `maxRounds` passes over the
// queue). Returns whether anything ran. Timers are not waited for (runMessagesUntil in
// JuceTestEnvironment.h does).
inline bool runPendingMessages (int maxRounds = 1000)
{
    bool ranAnything = false;

    for (int round = 0; round < maxRounds && juce::dispatchNextMessageOnSystemQueue (true); ++round)
        ranAnything = true;

    return ranAnything;
}

// Runs posted messages, then one tick of the shared display clock (MessageTick) and the
// messages that tick posted: what a control flagged for refreshing (a parameter changed from
// another thread, or one whose listener always waits for the clock) shows after this.
inline void runDisplayTick()
{
    runPendingMessages();
    juce::SharedResourcePointer<quarvex::MessageTick> clock;
    clock->tickNow();
    runPendingMessages();
}

//==============================================================================
// Parameter gestures

// Records gesture begin, value change and gesture end of parameters, in the order they happen
// (from any thread). Attach it to the parameters to watch; it detaches itself when destroyed.
class GestureRecorder final
{
public:
    enum class Kind { begin, value, end };

    struct Event
    {
        Kind kind;
        juce::String parameterId; // empty for a parameter without an id
        float value;              // the new normalised value for Kind::value, else 0
    };

    GestureRecorder() = default;
    explicit GestureRecorder (juce::AudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            attach (*p);
    }

    ~GestureRecorder()
    {
        for (auto& w : watchers)
            w->parameter.removeListener (w.get());
    }

    void attach (juce::AudioProcessorParameter& parameter)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter);
        watchers.push_back (std::make_unique<Watcher> (*this, parameter, withId != nullptr ? withId->getParameterID() : juce::String()));
        parameter.addListener (watchers.back().get());
    }

    std::vector<Event> events() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return recorded;
    }

    // The events of one parameter written compactly, for example "begin 0.250 end".
    juce::String summary (const juce::String& parameterId) const
    {
        juce::StringArray parts;

        for (const auto& e : events())
            if (e.parameterId == parameterId)
                parts.add (describe (e));

        return parts.joinIntoString (" ");
    }

    // Every event with its parameter id, for example "cutoff:begin cutoff:0.250 cutoff:end".
    juce::String summary() const
    {
        juce::StringArray parts;

        for (const auto& e : events())
            parts.add (e.parameterId + ":" + describe (e));

        return parts.joinIntoString (" ");
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        recorded.clear();
    }

private:
    // One listener per parameter, so parameters outside a processor (index -1) stay apart.
    struct Watcher final : juce::AudioProcessorParameter::Listener
    {
        Watcher (GestureRecorder& o, juce::AudioProcessorParameter& p, juce::String parameterId)
            : owner (o), parameter (p), id (std::move (parameterId)) {}

        void parameterValueChanged (int, float newValue) override { owner.add ({ Kind::value, id, newValue }); }
        void parameterGestureChanged (int, bool starting) override { owner.add ({ starting ? Kind::begin : Kind::end, id, 0.0f }); }

        GestureRecorder& owner;
        juce::AudioProcessorParameter& parameter;
        const juce::String id;
    };

    static juce::String describe (const Event& e)
    {
        return e.kind == Kind::begin ? juce::String ("begin")
             : e.kind == Kind::end   ? juce::String ("end")
                                     : juce::String (e.value, 3);
    }

    void add (Event e)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        recorded.push_back (std::move (e));
    }

    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Watcher>> watchers;
    std::vector<Event> recorded;
};

// What a host hears of a processor's parameters: the juce::AudioProcessorListener calls
// (gesture begin, value change, gesture end) in the order they come, from any thread.
class HostRecorder final : private juce::AudioProcessorListener
{
public:
    explicit HostRecorder (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostRecorder() override { processor.removeListener (this); }

    // Every call with its parameter id, for example "cutoff:begin cutoff:0.250 cutoff:end".
    juce::String summary() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return heard.joinIntoString (" ");
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heard.clear();
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { add (index, juce::String (value, 3)); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add (index, "begin"); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add (index, "end"); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void add (int index, const juce::String& what)
    {
        const auto& parameters = processor.getParameters();
        const auto* withId = juce::isPositiveAndBelow (index, parameters.size())
                                 ? dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[index])
                                 : nullptr;
        const std::lock_guard<std::mutex> lock (mutex);
        heard.add ((withId != nullptr ? withId->getParameterID() : juce::String (index)) + ":" + what);
    }

    juce::AudioProcessor& processor;
    mutable std::mutex mutex;
    juce::StringArray heard;
};

//==============================================================================
// Mouse and keys

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// A mouse event for `component` at `position` (its local coordinates), as the main mouse
// source would deliver it.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys modifiers = leftButton, int numberOfClicks = 1,
                                    bool wasDragged = false, std::optional<juce::Point<float>> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             downPosition.value_or (position), now, numberOfClicks, wasDragged);
}

// A press, drags through `path` and a release, delivered straight to the component's mouse
// handlers; positions are local. Returns nothing; the component's reactions are what a test reads.
inline void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
                  juce::ModifierKeys modifiers = leftButton)
{
    c.mouseDown (mouseEvent (c, from, modifiers, 1, false, from));
    auto last = from;

    for (auto p : path)
    {
        c.mouseDrag (mouseEvent (c, p, modifiers, 1, true, from));
        last = p;
    }

    c.mouseUp (mouseEvent (c, last, modifiers, 1, path.size() > 0, from));
}

inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys modifiers = leftButton)
{
    drag (c, at, {}, modifiers);
}

// Two clicks and the double-click callback, in the order JUCE delivers them.
inline void doubleClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys modifiers = leftButton)
{
    click (c, at, modifiers);
    c.mouseDown (mouseEvent (c, at, modifiers, 2));
    c.mouseUp (mouseEvent (c, at, modifiers, 2));
    c.mouseDoubleClick (mouseEvent (c, at, modifiers, 2));
}

inline void wheel (juce::Component& c, juce::Point<float> at, float deltaY, juce::ModifierKeys modifiers = {})
{
    juce::MouseWheelDetails details {};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    c.mouseWheelMove (mouseEvent (c, at, modifiers, 0), details);
}

// Delivers a key press to the component; returns whether it was handled.
inline bool pressKey (juce::Component& c, int keyCode, juce::ModifierKeys modifiers = {}, juce::juce_wchar textCharacter = 0)
{
    return c.keyPressed (juce::KeyPress (keyCode, modifiers, textCharacter));
}

// The peer of a window that has no native window behind it: it keeps its bounds and does
// nothing else. Whether it has the keyboard focus, and what asking for it does, is the
// subclass's to say.
class WindowPeer : public juce::ComponentPeer
{
public:
    WindowPeer (juce::Component& component, int flags) : juce::ComponentPeer (component, flags) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

// A window without a display: the component sits on the desktop in a window whose peer does
// nothing of its own (it has the keyboard focus unless told otherwise), and the pointer moves
// and keys that the window is given go through JUCE's own dispatch (the component under the
// pointer, its enter, move and exit calls, the mouse listeners of its parents; the focused
// component and its parents for keys), as a real window's would.
class HeadlessWindow final
{
public:
    explicit HeadlessWindow (juce::Component& contentToShow) : content (contentToShow)
    {
        host.setBounds (contentToShow.getLocalBounds());
        host.addAndMakeVisible (content);
        host.setVisible (true);
        host.addToDesktop (0);
    }

    ~HeadlessWindow()
    {
        // The pointer leaves first, so nothing keeps it over a component that goes.
        movePointerTo ({ -1000.0f, -1000.0f });
        host.removeFromDesktop();
        host.removeChildComponent (&content);
    }

    // Moves the pointer, without a button, to a point of the content's.
    void movePointerTo (juce::Point<float> position)
    {
        if (auto* peer = host.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    // Moves the pointer to a point of one of the content's components.
    void movePointerTo (juce::Component& over, juce::Point<float> position)
    {
        movePointerTo (content.getLocalPoint (&over, position));
    }

    // A left click through the window at a point of one of the content's components, as the
    // system delivers it: the pressed component takes the keyboard focus when it wants it.
    void clickAt (juce::Component& over, juce::Point<float> position)
    {
        const auto now = juce::Time::currentTimeMillis();
        mouseAt (over, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), now);
        mouseAt (over, position, {}, now);
    }

    // The pointer at a point of one of the content's components with these buttons held, at
    // this time (milliseconds since 1970, as juce::Time::currentTimeMillis gives them), as the
    // system delivers it: pressing, dragging and releasing as the buttons change. JUCE reads
    // the times (a press held longer than 300 ms counts as a drag in its mouse events).
    void mouseAt (juce::Component& over, juce::Point<float> position, juce::ModifierKeys buttons, juce::int64 timeMs)
    {
        if (auto* peer = host.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, content.getLocalPoint (&over, position), buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, timeMs);
    }

    // The window loses the keyboard focus to another one (a pop-up menu, say) or gets it back,
    // as the system tells it.
    void setWindowFocused (bool shouldBeFocused)
    {
        if (auto* peer = dynamic_cast<Peer*> (host.getPeer()))
        {
            peer->focused = shouldBeFocused;

            if (shouldBeFocused)
                peer->handleFocusGain();
            else
                peer->handleFocusLoss();
        }
    }

    // A key typed into the window: the component with the keyboard focus gets it first, then
    // its parents in turn until one uses it. Returns whether one did.
    bool typeKey (const juce::KeyPress& key)
    {
        auto* peer = host.getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

private:
    struct Peer final : WindowPeer
    {
        using WindowPeer::WindowPeer;

        bool isFocused() const override { return focused; }
        void grabFocus() override {}

        bool focused = true;
    };

    struct Host final : juce::Component
    {
        juce::ComponentPeer* createNewPeer (int flags, void*) override { return new Peer (*this, flags); }
    };

    juce::Component& content;
    Host host;
};

//==============================================================================
// Clipboard

// An in-memory clipboard that is in use while it lives.
class ScopedFakeClipboard final : public quarvex::ui::widgets::Clipboard
{
public:
    explicit ScopedFakeClipboard (juce::String initialText = {})
        : text (std::move (initialText)), previous (quarvex::ui::widgets::replaceClipboard (this)) {}
    ~ScopedFakeClipboard() override { quarvex::ui::widgets::replaceClipboard (previous); }

    void copyText (const juce::String& newText) override
    {
        text = newText;
        ++copies;
    }

    juce::String getText() override { return text; }

    juce::String text;
    int copies = 0;

private:
    quarvex::ui::widgets::Clipboard* previous;
};

//==============================================================================
// Finding components

// Every component of type T inside parent, in child order; the children of one found are not
// searched.
template <typename T>
void collectComponents (juce::Component& parent, std::vector<T*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            found.push_back (match);
        else
            collectComponents (*child, found);
    }
}

//==============================================================================
// Menus

struct MenuItemRecord
{
    int depth;            // 0 for the top level, 1 inside a submenu, ...
    int id;               // 0 for separators, headers and submenu parents
    juce::String text;
    bool enabled;
    bool ticked;
    bool separator;
    bool sectionHeader;
    bool hasSubMenu;
};

// Every item of the menu in display order, each submenu's items right after their parent item.
inline std::vector<MenuItemRecord> flattenMenu (const juce::PopupMenu& menu, int depth = 0)
{
    std::vector<MenuItemRecord> records;

    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        records.push_back ({ depth, item.itemID, item.text, item.isEnabled, item.isTicked,
                             item.isSeparator, item.isSectionHeader, item.subMenu != nullptr });

        if (item.subMenu != nullptr)
            for (auto& r : flattenMenu (*item.subMenu, depth + 1))
                records.push_back (std::move (r));
    }

    return records;
}

// The record of the first item with this text, or null.
inline const MenuItemRecord* findMenuItem (const std::vector<MenuItemRecord>& records, const juce::String& text)
{
    for (const auto& r : records)
        if (r.text == text)
            return &r;

    return nullptr;
}

//==============================================================================
// Painting

// An image of `width` x `height` logical pixels at `scale`, filled with `background`, on
// which `paint` draws in logical coordinates.
inline juce::Image paintToImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                                 float scale = 1.0f, juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// The component with its children as the user sees it, over `background`.
inline juce::Image paintComponent (juce::Component& component, float scale = 1.0f,
                                   juce::Colour background = juce::Colours::black)
{
    return paintToImage (component.getWidth(), component.getHeight(),
                         [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); },
                         scale, background);
}

// Whether two colours differ by at most `tolerance` in each of alpha, red, green and blue.
inline bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

// The brightest pixel of the image: a text or glyph colour where a glyph covers a whole pixel,
// on controls whose fills, washes and outlines are all darker than their text colours.
inline juce::Colour brightestPixel (const juce::Image& image)
{
    juce::Colour best = juce::Colours::black;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (x, y);

    return best;
}

// The number of pixels in `area` that differ from `background` by more than `tolerance`.
inline int countInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance = 24)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! coloursClose (image.getPixelAt (x, y), background, tolerance))
                ++count;

    return count;
}

inline int countInk (const juce::Image& image, juce::Colour background, int tolerance = 24)
{
    return countInk (image, image.getBounds(), background, tolerance);
}

// Writes the image as a PNG; returns false when it could not.
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}
} // namespace uitest
