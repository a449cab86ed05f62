/*
 * Exercises the preset header strip: a previous button, a two-line text area from x 36 to 240 with
 * the factory position above and the preset name below, a next button and a browse button, each
 * firing its own callback. A press on the name line opens a rename field. The field commits
 * trimmed text on Return or on losing focus and cancels on Escape, while menu ids are routed
 * through handleMenuResult. Painting is checked pixel by pixel against reference images drawn with
 * the strip's fonts and colours. fitName, given an injected measuring function, is checked for how
 * it cuts a long name before its unsaved-changes mark.
 */
#include "core/QuarvexAudioProcessor.h"
#include "core/StateAcceptance.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/PresetNavStrip.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using quarvex::ui::widgets::PresetNavStrip;

namespace
{
// A strip at its size in the header, with every callback recorded.
struct StripHost
{
    // Makes the strip 48 px tall, two 24 px text lines, instead of its default 36. Each callback
    // is recorded as a string, so tests can compare both which ones fired and in what order.
    StripHost()
    {
        strip.setBounds (0, 0, 372, 48);
        strip.onPrev = [this] { calls.add ("prev"); };
        strip.onNext = [this] { calls.add ("next"); };
        strip.onBrowse = [this] { calls.add ("browse"); };
        strip.onRename = [this] (const juce::String& name) { calls.add ("rename " + name); };
        strip.onSave = [this] { calls.add ("save"); };
        strip.onSaveAs = [this] { calls.add ("save as"); };
        strip.onLoad = [this] { calls.add ("load"); };
        strip.onRevealFolder = [this] { calls.add ("reveal"); };
        strip.setPresetName ("murk line");
    }

    PresetNavStrip strip;
    juce::StringArray calls;
};

// A point inside the name line, which spans x 36 to 240 and y 24 to 48.
const juce::Point<float> onName { 100.0f, 36.0f };
} // namespace

TEST (PresetNavStrip, LaysOutItsPartsAndReportsTheButtons)
{
    PresetNavStrip fresh;
    EXPECT_EQ (fresh.getWidth(), 372);
    // A strip built without a size gets 372 by 36 from its constructor.
    EXPECT_EQ (fresh.getHeight(), 36);
    EXPECT_EQ (fresh.getTooltip(), juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder"));

    StripHost host;
    // The prev button ends at 28 and the text area starts at 36. Next sits at the area's right
    // end, 240, and browse takes the last 96 px, inset 4 px top and bottom.
    EXPECT_EQ (host.strip.prevButton.getBounds(), juce::Rectangle<int> (0, 0, 28, 48));
    EXPECT_EQ (host.strip.nextButton.getBounds(), juce::Rectangle<int> (240, 0, 28, 48));
    EXPECT_EQ (host.strip.browseButton.getBounds(), juce::Rectangle<int> (276, 4, 96, 40));
    EXPECT_EQ (host.strip.prevButton.getTitle(), "Previous preset");
    EXPECT_EQ (host.strip.nextButton.getTitle(), "Next preset");
    EXPECT_EQ (host.strip.browseButton.getTitle(), "Browse presets");

    host.strip.prevButton.triggerClick();
    host.strip.nextButton.triggerClick();
    host.strip.browseButton.triggerClick();
    // triggerClick delivers the click through the message queue, so the callbacks fire only once
    // pending messages run.
    uitest::runPendingMessages();
    EXPECT_EQ (host.calls, juce::StringArray ("prev", "next", "browse"));
}

TEST (PresetNavStrip, TheMenuOffersFourActionsThatReachTheirCallbacks)
{
    const auto items = uitest::flattenMenu (PresetNavStrip::buildMenu());
    // Four actions plus the two separators, which flattenMenu also returns as items.
    ASSERT_EQ (items.size(), 6u);

    struct Item { bool separator; int id; const char* text; };
    const Item expected[] {
        { false, 1, "Save preset" },
        { false, 2, "Save preset as\xe2\x80\xa6" },
        { true, 0, "" },
        { false, 3, "Load preset from file\xe2\x80\xa6" },
        { true, 0, "" },
        { false, 4, "Reveal user preset folder" },
    };

    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (items[i].separator, expected[i].separator);
        EXPECT_EQ (items[i].id, expected[i].id);
        EXPECT_EQ (items[i].text, juce::String::fromUTF8 (expected[i].text));
        if (! items[i].separator)
        {
            EXPECT_TRUE (items[i].enabled);
            EXPECT_FALSE (items[i].ticked);
        }
    }

    struct Result { int id; const char* call; };
    // Only ids 1 to 4 reach a callback. 0, which a dismissed popup menu returns, and the
    // out-of-range ids do nothing.
    const Result results[] { { 1, "save" }, { 2, "save as" }, { 3, "load" }, { 4, "reveal" }, { 0, nullptr }, { 5, nullptr }, { -1, nullptr } };

    for (const auto& r : results)
    {
        SCOPED_TRACE (r.id);
        StripHost host;
        host.strip.handleMenuResult (r.id);
        EXPECT_EQ (host.calls, r.call != nullptr ? juce::StringArray (r.call) : juce::StringArray());
    }

    // Without callbacks nothing happens.
    PresetNavStrip bare;
    // Every id is sent to a strip with no callbacks set; the test passes as long as none of them
    // is invoked.
    for (int id = 0; id <= 4; ++id)
        bare.handleMenuResult (id);
}

TEST (PresetNavStrip, OnlyAPressOnTheNameRenames)
{
    struct Case { const char* name; juce::Point<float> at; bool renames; };
    // The name's hit area includes its left edge at x 36 and excludes x 240, where the next button
    // starts. y 10 is on the position line, and x 32 is in the gap after the prev button.
    const Case cases[] {
        { "name", onName, true },
        { "name, left edge", { 36.0f, 24.0f }, true },
        { "name, right edge excluded", { 240.0f, 30.0f }, false },
        { "position line", { 100.0f, 10.0f }, false },
        { "left of the name", { 32.0f, 36.0f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripHost host;
        // mouseDown opens the field at once. It fires no callback, not even a rename, until the
        // field commits.
        host.strip.mouseDown (uitest::mouseEvent (host.strip, c.at));
        EXPECT_EQ (host.strip.getRenameEditor() != nullptr, c.renames);
        EXPECT_TRUE (host.calls.isEmpty());
    }

    // A right-click outside the name opens nothing.
    StripHost host;
    host.strip.mouseDown (uitest::mouseEvent (host.strip, { 100.0f, 10.0f }, uitest::rightButton));
    EXPECT_EQ (host.strip.getRenameEditor(), nullptr);
    // dismissAllActiveMenus returns false when there was no menu to close, so this shows the
    // right-click opened none.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());   // no menu was open
}

// A double-click on the name opens the rename with the whole name selected, so that what is
// typed replaces it: the second press lands on the field, which takes it as part of the press
// that opened it (it used to select only the word under the pointer, and "Deep Test" typed
// over "murk line" gave "Deep Test line"). A click of the field's own afterwards places the
// caret, and a double-click of its own selects a word, as in any field.
TEST (PresetNavStrip, ADoubleClickOnTheNameLeavesTheWholeNameSelected)
{
    StripHost host;
    // The headless window routes presses through JUCE's own event path with the given timestamps.
    // The click count, and so double-clicks, come from the times passed below.
    uitest::HeadlessWindow window (host.strip);
    const juce::Point<float> onLine { 112.0f, 36.0f };   // on "line"
    const auto pressAndRelease = [&] (juce::int64 at)
    {
        window.mouseAt (host.strip, onLine, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at);
        // The release comes 40 ms after each press, with no buttons held.
        window.mouseAt (host.strip, onLine, {}, at + 40);
    };
    const auto selected = [&] { return host.strip.getRenameEditor()->getHighlightedText(); };

    const auto start = juce::Time::currentTimeMillis();
    pressAndRelease (start);
    // Coming 150 ms after the first, this press counts as a double-click, and its second half
    // lands on the field that the first half opened.
    pressAndRelease (start + 150);
    ASSERT_NE (host.strip.getRenameEditor(), nullptr);
    EXPECT_EQ (selected(), "murk line");

    // 1.5 s later comes a fresh single click in the field, which drops the selection and only
    // places the caret.
    pressAndRelease (start + 1500);
    EXPECT_EQ (selected(), "");

    // Two presses 150 ms apart inside the field that is already open select the word under the
    // pointer.
    pressAndRelease (start + 3000);
    pressAndRelease (start + 3150);
    EXPECT_EQ (selected(), "line");
    EXPECT_TRUE (host.calls.isEmpty());
}

TEST (PresetNavStrip, RenamingCommitsTrimmedTextOrCancels)
{
    struct Case { const char* name; const char* typed; int key; const char* nameAfter; juce::StringArray calls; };
    // Blanks trim to nothing, which is refused like Escape: the name stays and no callback fires.
    const Case cases[] {
        { "Return", "  deep murk  ", juce::KeyPress::returnKey, "deep murk", juce::StringArray ("rename deep murk") },
        { "blanks", "    ", juce::KeyPress::returnKey, "murk line", {} },
        { "Escape", "other", juce::KeyPress::escapeKey, "murk line", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripHost host;
        host.strip.mouseDown (uitest::mouseEvent (host.strip, onName));
        auto* field = host.strip.getRenameEditor();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), "murk line");
        // The field covers exactly the name line.
        EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (36, 24, 204, 24));

        field->setText (c.typed, false);
        field->keyPressed (juce::KeyPress (c.key));
        // Messages are run before the checks, so anything the commit queued has happened.
        uitest::runPendingMessages();

        EXPECT_EQ (host.strip.getRenameEditor(), nullptr);
        EXPECT_EQ (host.strip.getPresetName(), c.nameAfter);
        EXPECT_EQ (host.calls, c.calls);
    }

    // The unsaved-changes mark belongs to the display, not to the name: the field opens without
    // it, and a committed name never ends in it.
    struct Marked { const char* shown; const char* inField; const char* typed; const char* committed; };
    // Traced: "  Night bass * *  " trims to "Night bass * *" and loses each trailing mark, leaving
    // "Night bass". "Night bass*" has no blank before its star, so it is not taken as the mark and
    // is kept.
    const Marked marked[] {
        { "Init clean *", "Init clean", nullptr, "Init clean" },
        { "Init clean *", "Init clean", "Night bass *", "Night bass" },
        { "Init clean *", "Init clean", "  Night bass * *  ", "Night bass" },
        { "Init clean", "Init clean", "Night bass*", "Night bass*" },
    };

    for (const auto& m : marked)
    {
        SCOPED_TRACE (m.typed != nullptr ? m.typed : "unchanged");
        StripHost host;
        host.strip.setPresetName (m.shown);
        host.strip.mouseDown (uitest::mouseEvent (host.strip, onName));
        auto* field = host.strip.getRenameEditor();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), m.inField);

        // With no typed text, the field commits what it opened with, which shows the mark is gone
        // even without an edit.
        if (m.typed != nullptr)
            field->setText (m.typed, false);

        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        uitest::runPendingMessages();
        EXPECT_EQ (host.calls, juce::StringArray ("rename " + juce::String (m.committed)));
        EXPECT_EQ (host.strip.getPresetName(), m.committed);
    }

    // Losing the focus commits like Return.
    StripHost host;
    host.strip.beginRename();
    host.strip.getRenameEditor()->setText ("\tnew name ", false);
    // Calling focusLost as a mouse click would commits the text with its tab and blanks trimmed.
    host.strip.getRenameEditor()->focusLost (juce::Component::focusChangedByMouseClick);
    uitest::runPendingMessages();
    EXPECT_EQ (host.strip.getRenameEditor(), nullptr);
    EXPECT_EQ (host.calls, juce::StringArray ("rename new name"));
}

TEST (PresetNavStrip, PaintsThePositionAndTheName)
{
    StripHost host;
    // Position 3 of 64 is shown zero-padded as "PRESET 03 / 64".
    host.strip.setPresetPosition (3, 64);

    // Draws one line of text alone, on a canvas the strip's size, with the given font role and
    // colour, as the expected pixels.
    const auto reference = [] (FontRole role, juce::Colour colour, const juce::String& text, juce::Rectangle<int> area)
    {
        return uitest::paintToImage (372, 48, [&] (juce::Graphics& g)
        {
            g.setColour (colour);
            g.setFont (makeFont (role));
            g.drawText (text, area, juce::Justification::centredLeft, true);
        });
    };

    const auto image = uitest::paintComponent (host.strip);
    const juce::Rectangle<int> positionLine { 36, 0, 204, 24 }, nameLine { 36, 24, 204, 24 };
    const auto position = reference (FontRole::Label, palette::textMuted, "PRESET 03 / 64", positionLine);
    const auto name = reference (FontRole::Body, palette::textPrimary, "murk line", nameLine);

    for (int y = 0; y < 48; ++y)
        for (int x = 36; x < 240; ++x)
        {
            const auto& expected = y < 24 ? position : name;
            // Each pixel of the text area must match its line's reference within a tolerance of 1.
            // ASSERT stops at the first mismatch instead of reporting thousands.
            ASSERT_TRUE (uitest::coloursClose (image.getPixelAt (x, y), expected.getPixelAt (x, y), 1)) << x << ", " << y;
        }

    // The ink counts make sure the matching images are not both blank.
    EXPECT_GT (uitest::countInk (image, positionLine, juce::Colours::black), 30);
    EXPECT_GT (uitest::countInk (image, nameLine, juce::Colours::black), 30);

    // A user preset and a sound that no preset loaded show no factory position.
    struct Position { int index; const char* text; };
    // userPosition and noPosition are special values with their own text. 64 shows that the last
    // factory preset reads 64 of 64.
    const Position positions[] {
        { PresetNavStrip::userPosition, "USER PRESET" },
        { PresetNavStrip::noPosition, "PRESET -- / 64" },
        { 64, "PRESET 64 / 64" },
    };

    for (const auto& p : positions)
    {
        SCOPED_TRACE (p.text);
        host.strip.setPresetPosition (p.index, 64);
        EXPECT_EQ (host.strip.positionText(), p.text);
        const auto shown = uitest::paintComponent (host.strip);
        const auto expected = reference (FontRole::Label, palette::textMuted, p.text, positionLine);
        EXPECT_TRUE (editortest::samePixels (shown, expected, positionLine));
    }

    // While renaming, the field covers the name and the name is not drawn under it.
    host.strip.beginRename();
    // The field is hidden so that the paint shows only what the strip itself draws under it.
    host.strip.getRenameEditor()->setVisible (false);
    const auto renaming = uitest::paintComponent (host.strip);
    EXPECT_EQ (uitest::countInk (renaming, nameLine, juce::Colours::black), 0);
}

TEST (PresetNavStrip, ALongNameIsCutBeforeItsUnsavedChangesMark)
{
    const juce::String longName ("Subterranean Reese Growl With A Very Long Tail");
    const juce::Rectangle<int> nameLine { 36, 24, 204, 24 };

    struct Case { const char* name; juce::String text, shown; };
    // With the mark, the name is cut so that the ellipsis comes before " *". Without the mark, the
    // whole name goes to drawText, which adds its own ellipsis at the edge.
    const Case cases[] {
        { "long, edited: the mark after the ellipsis", longName + " *", "Subterranean Reese Growl With A... *" },
        { "long, saved", longName, longName },
        { "short, edited", "murk line *", "murk line *" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripHost host;
        host.strip.setPresetName (c.text);
        EXPECT_EQ (host.strip.getPresetName(), c.text);

        const auto image = uitest::paintComponent (host.strip);
        const auto expected = uitest::paintToImage (372, 48, [&] (juce::Graphics& g)
        {
            g.setColour (palette::textPrimary);
            g.setFont (makeFont (FontRole::Body));
            g.drawText (c.shown, nameLine, juce::Justification::centredLeft, true);
        });

        int differing = 0;

        for (int y = nameLine.getY(); y < nameLine.getBottom(); ++y)
            for (int x = nameLine.getX(); x < nameLine.getRight(); ++x)
                differing += image.getPixelAt (x, y) == expected.getPixelAt (x, y) ? 0 : 1;

        EXPECT_EQ (differing, 0);
        // More than 60 inked pixels rules out both images being empty.
        EXPECT_GT (uitest::countInk (image, nameLine, juce::Colours::black), 60);
    }
}

// The name is fitted with a few measurements whatever its length: each one is counted here
// (10 px a character), and a name of 100,000 characters takes no more than a name of 100.
TEST (PresetNavStrip, ANameOfAnyLengthIsFittedWithAFewMeasurements)
{
    const auto longText = juce::String::repeatedString ("x", 100000);

    struct Case { const char* name; juce::String text; float width; juce::String shown; int mostMeasurements; };
    // At 10 px a character, 200 px holds 20 characters: "abcdefghijklmno... *" is 15 letters plus
    // the five-character tail, exactly 200. A name with no mark takes no measurement at all.
    // Blanks before the cut are dropped, or the 15-character cut would keep five spaces. At 210
    // px, 21 characters fit: 16 letters and the tail. At 30 px not even the tail's 50 px fits, yet
    // the tail is still what is shown.
    const Case cases[] {
        { "fits", "murk line *", 200.0f, "murk line *", 1 },
        { "too long, no mark: drawText cuts it", longText, 200.0f, longText, 0 },
        { "too long, with the mark", "abcdefghijklmnopqrstuvwxyz *", 200.0f, "abcdefghijklmno... *", 8 },
        { "blanks before the cut are dropped", "abcdefghij     klmnopqrstuvwxyz *", 200.0f, "abcdefghij... *", 8 },
        { "blanks at the end of the name", "abcdefghijklmnop          *", 210.0f, "abcdefghijklmnop... *", 8 },
        { "nothing fits but the ellipsis and the mark", "abcdefghij *", 30.0f, "... *", 8 },
        { "100,000 characters with the mark", longText + " *", 200.0f, "xxxxxxxxxxxxxxx... *", 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int measurements = 0;
        // Past the bound everything fits, so a fitting that measures too often ends at once.
        const auto shown = PresetNavStrip::fitName (c.text, c.width, [&measurements, &c] (const juce::String& text)
        {
            // Every call is counted, and the EXPECT_LE below reports any case that measured more
            // often than its bound.
            return ++measurements > c.mostMeasurements ? 0.0f : 10.0f * (float) text.length();
        });

        EXPECT_EQ (shown, c.shown);
        EXPECT_LE (measurements, c.mostMeasurements);
    }
}

// A long name with its mark is painted as its fitted text, in the strip's font.
TEST (PresetNavStrip, AVeryLongEditedNameIsPaintedCutBeforeItsMark)
{
    StripHost host;
    const juce::Rectangle<int> nameLine { 36, 24, 204, 24 };
    // About 95,000 characters come before the mark; they are measured below with the real Body
    // font instead of a fixed width per character.
    const auto name = juce::String::repeatedString ("Subterranean Reese ", 5000) + PresetNavStrip::unsavedMark;
    host.strip.setPresetName (name);

    const auto font = makeFont (FontRole::Body);
    const auto fitted = PresetNavStrip::fitName (name, (float) nameLine.getWidth(),
                                                 [&font] (const juce::String& t) { return font.getStringWidthFloat (t); });
    EXPECT_TRUE (fitted.endsWith ("... *")) << fitted;
    EXPECT_TRUE (fitted.startsWith ("Subterranean Reese")) << fitted;

    const auto image = uitest::paintComponent (host.strip);
    const auto expected = uitest::paintToImage (372, 48, [&] (juce::Graphics& g)
    {
        g.setColour (palette::textPrimary);
        g.setFont (font);
        g.drawText (fitted, nameLine, juce::Justification::centredLeft, true);
    });

    // samePixels compares only the name line, so the painted strip must equal fitName's result
    // drawn alone.
    EXPECT_TRUE (editortest::samePixels (image, expected, nameLine));
    EXPECT_GT (uitest::countInk (image, nameLine, juce::Colours::black), 60);
}

// The rename field takes no more characters than a preset name keeps.
TEST (PresetNavStrip, TheRenameFieldTakesNoMoreThanANameKeeps)
{
    StripHost host;
    host.strip.beginRename();
    auto* field = host.strip.getRenameEditor();
    ASSERT_NE (field, nullptr);

    field->setText ({});
    // 100,000 characters are inserted at once, and the field keeps only the first maxNameLength.
    field->insertTextAtCaret (juce::String::repeatedString ("ab", 50000));
    EXPECT_EQ (field->getText().length(), quarvex::state::maxNameLength);

    host.strip.commitRename();
    // The committed name is that capped text: the leading "ab" pairs, maxNameLength / 2 of them.
    EXPECT_EQ (host.calls, juce::StringArray ("rename " + juce::String::repeatedString ("ab", quarvex::state::maxNameLength / 2)));
}
