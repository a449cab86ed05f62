// Sheets of the preset browser at its design size in four states, its buttons, and the
// preset navigation strip.

#include "Gallery.h"

#include "core/PresetCatalogue.h"
#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/AccentButton.h"
#include "ui/views/BrowseView.h"
#include "ui/views/BrowseViewImpl.h"
#include "ui/views/HairBorderButton.h"
#include "ui/views/PreviewImageCache.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/views/StarButton.h"
#include "ui/widgets/PresetNavStrip.h"

namespace
{
using namespace quarvex::ui::views;
using quarvex::ui::widgets::PresetNavStrip;

// A browser with the processor and catalogue it reads; the view goes first.
struct BrowserHost final : juce::Component
{
    // The processor and catalogue are declared before view, so they are built before the view that
    // reads them is made here.
    BrowserHost()
    {
        view = std::make_unique<BrowseView> (processor, catalogue);
        addAndMakeVisible (*view);
        setSize (1100, 620);
    }

    // Destroying the view in the destructor body takes it down before the catalogue, the processor
    // and the Component base, whatever order the members are declared in.
    ~BrowserHost() override { view.reset(); }

    void resized() override { view->setBounds (getLocalBounds()); }

    // Sheets reach into the implementation to set selection, hover and scroll state directly
    // instead of driving them through real input.
    BrowseView::Impl& impl() { return view->getImpl(); }

    // Builds a synthetic single-click, undragged mouse event at `at` in c's own coordinates, with
    // c as both the event and originating component and default pressure, orientation, rotation
    // and tilt. The current time is used as both the event time and the mouse-down time.
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, at.toFloat(), now, 1, false);
    }

    QuarvexAudioProcessor processor;
    quarvex::presets::Catalogue catalogue = quarvex::presets::Catalogue::load();
    std::unique_ptr<BrowseView> view;
};

using Prepare = std::function<void (BrowserHost&)>;

// Each browser sheet holds one section with one fresh host at 1100 x 620 and a 1200 px maximum
// width; the prepare callback is passed along with the host to set the state shown.
gallery::Sheet browserSheet (const char* title, Prepare prepare)
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1200;
    // The title goes through fromUTF8 because titles may carry UTF-8 escapes, as the flagship
    // title does.
    sheet.section (juce::String::fromUTF8 (title)).add ("1100 x 620", gallery::component (std::make_shared<BrowserHost>(), std::move (prepare)));
    return sheet;
}

// The bool exists only so addSheet runs while the namespace-scope variable is initialised; the
// sheet's builder is the lambda handed over.
const bool fresh = gallery::addSheet ("browser-fresh", []
{
    // An empty prepare leaves the browser exactly as constructed.
    return browserSheet ("Opened fresh: ALL, A to Z, first row selected", [] (BrowserHost&) {});
});

const bool category = gallery::addSheet ("browser-category", []
{
    return browserSheet ("PLUCKS chosen, row 3 hovered, row 2 auditioned, sidebar row hovered", [] (BrowserHost& h)
    {
        auto& impl = h.impl();
        impl.selectCategory (8);
        // Indices here are zero-based and the titles count from one: audition index 1 is row 2,
        // and rowBounds (2) is row 3.
        impl.presetList.auditionIndex = 1;
        // 40 px right and 10 px down from the row's top-left corner lands inside the row rather
        // than on its border.
        impl.presetList.mouseMove (h.eventAt (impl.presetList, impl.presetList.rowBounds (2).getTopLeft().translated (40, 10)));
        impl.sidebar.mouseMove (h.eventAt (impl.sidebar, impl.sidebar.rowBounds (3).getCentre()));
    });
});

const bool search = gallery::addSheet ("browser-search", []
{
    return browserSheet ("Search \"glass\", RECENT order, AUDITION box hovered", [] (BrowserHost& h)
    {
        auto& impl = h.impl();
        // The field text is set without a change message, so setSearchText is called separately to
        // filter the list; both are needed for the field and the list to agree.
        impl.presetList.searchField.setText ("glass", false);
        impl.setSearchText ("glass");
        // The default sort is A to Z, so one toggle gives the RECENT order named in the title.
        impl.toggleSortMode();
        // Hovers the audition box of row index 1, the second visible row of the filtered list.
        impl.presetList.mouseMove (h.eventAt (impl.presetList, impl.presetList.auditionBounds (1).getCentre()));
    });
});

const bool flagship = gallery::addSheet ("browser-flagship", []
{
    return browserSheet ("Flagship murk line selected in BASS \xc2\xb7 REESE, starred", [] (BrowserHost& h)
    {
        auto& impl = h.impl();
        impl.selectCategory (2);
        impl.selectRow (5);
        impl.detailPanel.setFavourite (true);
    });
});

const bool scrolled = gallery::addSheet ("browser-scrolled", []
{
    return browserSheet ("ALL after Down pressed seven times: scrolled by 24 px", [] (BrowserHost& h)
    {
        // Keys go to the outer view, the path real key presses take, not to the list directly.
        for (int i = 0; i < 7; ++i)
            h.view->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    });
});

const bool wheeled = gallery::addSheet ("browser-wheel", []
{
    return browserSheet ("ALL after ten notches of the wheel, scroll indicator hovered", [] (BrowserHost& h)
    {
        auto& list = h.impl().presetList;
        juce::MouseWheelDetails notch {};
        // A negative deltaY scrolls the list down; the same notch is applied ten times.
        notch.deltaY = -50.0f / 256.0f;

        for (int i = 0; i < 10; ++i)
            list.mouseWheelMove (h.eventAt (list, { 300, 300 }), notch);

        // Hovering 2 px right of the thumb's centre still lands on the thumb, which shows the
        // indicator's hover state.
        list.mouseMove (h.eventAt (list, list.scrollThumb().getCentre().translated (2, 0)));
    });
});

const bool scrolledToEnd = gallery::addSheet ("browser-end", []
{
    return browserSheet ("ALL scrolled to the end, RECENT order", [] (BrowserHost& h)
    {
        auto& list = h.impl().presetList;
        // The sort is toggled before scrolling, so maxScrollOffset is read for the list in its
        // RECENT order.
        h.impl().toggleSortMode();
        list.setScrollOffset (list.maxScrollOffset());
    });
});

const bool empty = gallery::addSheet ("browser-empty", []
{
    return browserSheet ("A search that matches nothing", [] (BrowserHost& h)
    {
        // The same two-step pattern as the search sheet: the field shows the text and
        // setSearchText applies the filter.
        h.impl().presetList.searchField.setText ("zzz", false);
        h.impl().setSearchText ("zzz");
    });
});

//==============================================================================
template <typename ButtonType>
gallery::Item buttonItem (std::shared_ptr<ButtonType> button, int w, int h, bool over, bool down, bool on, bool enabled)
{
    // The lambda captures size and state by value and applies them to the shared button when the
    // item is prepared.
    return gallery::component (button, std::function<void (ButtonType&)> ([=] (ButtonType& b)
    {
        b.setSize (w, h);
        // dontSendNotification keeps the toggle from firing the button's change callbacks while
        // the sheet is set up.
        b.setToggleState (on, juce::dontSendNotification);
        b.setEnabled (enabled);
        // down wins over over, so the "pressed" row, which sets both, shows the pressed look.
        b.setState (down ? juce::Button::buttonDown : over ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }));
}

// One button look per row; "on" rows only make sense for toggling buttons.
struct State { const char* name; bool over, down, on, enabled; };
const State buttonStates[] {
    { "normal", false, false, false, true },
    { "hover", true, false, false, true },
    { "pressed", true, true, false, true },
    { "on", false, false, true, true },
    { "on + hover", true, false, true, true },
    { "disabled", false, false, false, false },
    { "disabled + on", false, false, true, false },
};

const bool buttons = gallery::addSheet ("browser-buttons", []
{
    gallery::Sheet sheet;

    auto& stars = sheet.section ("Star 46 x 46");
    for (const auto& s : buttonStates)
        stars.add (s.name, buttonItem (std::make_shared<StarButton>(), 46, 46, s.over, s.down, s.on, s.enabled));

    auto& loads = sheet.section ("LOAD 178 x 46");
    for (const auto& s : buttonStates)
        if (! s.on)
            loads.add (s.name, buttonItem (std::make_shared<AccentButton> ("LOAD"), 178, 46, s.over, s.down, false, s.enabled));

    auto& sorts = sheet.section ("Sort 89 x 36");
    for (const auto& s : buttonStates)
        if (! s.on)
            sorts.add (s.name, buttonItem (std::make_shared<HairBorderButton> (sortButtonText (true)), 89, 36, s.over, s.down, false, s.enabled));
    // The RECENT label appears once, in its normal state, for comparison with the A to Z row.
    sorts.add ("RECENT", buttonItem (std::make_shared<HairBorderButton> (sortButtonText (false)), 89, 36, false, false, false, true));
    return sheet;
});

//==============================================================================
struct StripHost final : juce::Component
{
    StripHost (int w, int h)
    {
        addAndMakeVisible (strip);
        setSize (w, h);
    }

    void resized() override { strip.setBounds (getLocalBounds()); }
    // Fills the host with the palette background, so the strip is drawn over the colour it sits on
    // in the header.
    void paint (juce::Graphics& g) override { g.fillAll (quarvex::ui::palette::background); }

    PresetNavStrip strip;
};

const bool strip = gallery::addSheet ("preset-nav-strip", []
{
    gallery::Sheet sheet;
    using StripPrepare = std::function<void (StripHost&)>;
    const auto item = [] (int w, int h, StripPrepare prepare)
    {
        return gallery::component (std::make_shared<StripHost> (w, h), std::move (prepare));
    };

    auto& states = sheet.section ("In the header: 372 x 48");
    states.add ("factory preset", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetPosition (3, 64);
        h.strip.setPresetName ("init reese");
    }));
    states.add ("edited", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetPosition (35, 64);
        h.strip.setPresetName ("murk line *");
    }));
    states.add ("user preset, long name", item (372, 48, [] (StripHost& h)
    {
        // userPosition and noPosition are special positions passed in place of an index to show
        // the user and unloaded cases.
        h.strip.setPresetPosition (PresetNavStrip::userPosition, 64);
        h.strip.setPresetName ("a user preset with a very long name indeed");
    }));
    states.add ("no preset loaded", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetPosition (PresetNavStrip::noPosition, 64);
        h.strip.setPresetName ("untitled *");
    }));
    states.add ("renaming", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetPosition (7, 64);
        h.strip.setPresetName ("hollow drift");
        // Rename begins after the name is set, so the edit starts from "hollow drift".
        h.strip.beginRename();
    }));

    auto& hovers = sheet.section ("Buttons");
    hovers.add ("previous hovered", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetName ("glass cry");
        h.strip.prevButton.setState (juce::Button::buttonOver);
    }));
    hovers.add ("next pressed", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetName ("glass cry");
        h.strip.nextButton.setState (juce::Button::buttonDown);
    }));
    hovers.add ("BROWSE hovered", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetName ("glass cry");
        h.strip.browseButton.setState (juce::Button::buttonOver);
    }));
    hovers.add ("BROWSE pressed, disabled strip", item (372, 48, [] (StripHost& h)
    {
        h.strip.setPresetName ("glass cry");
        h.strip.browseButton.setState (juce::Button::buttonDown);
        h.strip.prevButton.setEnabled (false);
    }));

    auto& sizes = sheet.section ("Sizes");
    // 36 px tall against the 48 px of the header rows, to show the strip at its constructed
    // height.
    sizes.add ("constructed 372 x 36", item (372, 36, [] (StripHost& h) { h.strip.setPresetName ("init clean"); }));
    sizes.add ("narrow 240 x 48", item (240, 48, [] (StripHost& h) { h.strip.setPresetName ("pressure bloom"); }));
    return sheet;
});
} // namespace

namespace
{
// Every factory preset's preview picture, as the detail panel's preview box shows it.
const bool previews = gallery::addSheet ("preset-previews", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1000;
    // The catalogue is loaded once per build of this sheet and walked category by category, one
    // section each.
    const auto catalogue = quarvex::presets::Catalogue::load();

    for (const auto& category : catalogue.categories)
    {
        auto& section = sheet.section (category.name);

        for (const auto& entry : category.entries)
        {
            // The picture is read before the paint lambda and captured by value, so painting never
            // touches the file.
            const auto picture = readPreviewImage (findPreviewImageFile (entry.previewSrc));
            section.add (entry.displayName, 232, 96, [picture] (juce::Graphics& g)
            {
                using namespace quarvex::ui;
                g.setColour (palette::plotBackground);
                // The box is 232 x 96, the size passed to section.add; the outline sits 0.5 px in
                // so its 1 px line falls on whole pixels.
                g.fillRoundedRectangle (0.0f, 0.0f, 232.0f, 96.0f, 2.0f);
                g.setColour (palette::line);
                g.drawRoundedRectangle (0.5f, 0.5f, 231.0f, 95.0f, 2.0f, 1.0f);
                g.setColour (palette::textMuted);
                g.setFont (makeFont (FontRole::Label));
                g.drawText ("SIGNAL PREVIEW", 12, 8, 200, 12, juce::Justification::centredLeft, false);

                // The image is centred in the 208 x 64 area below the label and only ever shrunk,
                // never enlarged; an invalid picture, such as one whose file was not found, shows
                // NO PREVIEW instead.
                if (picture.isValid())
                    g.drawImage (picture, juce::Rectangle<float> (12.0f, 24.0f, 208.0f, 64.0f),
                                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
                else
                    g.drawText ("NO PREVIEW", 12, 24, 208, 64, juce::Justification::centred, false);
            });
        }
    }

    return sheet;
});
} // namespace
