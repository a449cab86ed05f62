/*
 * Builds the editor's top bar and the free helpers that format its read-outs. The constructor
 * wires each control to its parameter. The GLIDE knob and master slider use slider attachments,
 * and the LEGATO tab uses a parameter attachment. The octave and tempo read-outs use
 * RefreshListener subclasses that post a refresh when "octave", "lfo1Sync" or "lfoSyncBpm" change.
 * refreshSyncDisplay also reads the host tempo that the audio thread published through the
 * processor's atomics. resized carves fixed-width zones from both ends of the bar and records the
 * divider x positions that paint draws, so paint relies on resized having run.
 */
#include "ui/editor/Header.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ValueFormatter.h"

#include <cmath>

namespace quarvex::ui
{
namespace
{
const juce::String& minusSign()
{
    // Built once on first use and returned by reference, so every caller shares one string holding
    // U+2212.
    static const auto s = juce::String::charToString ((juce::juce_wchar) 0x2212);
    return s;
}

// The octave-down chip's caption is U+2212 followed by "1"; the up chip's "+1" is plain ASCII.
juce::String octaveDownText() { return minusSign() + "1"; }

// The zones of the bar, from the left and from the right of the work area.
constexpr int sideMargin = 16;
// At the 1100-wide design size these widths leave 372 px for the preset strip: 1068 after the side
// margins, less 84 mark, 198 master, 28 gear, 92 tempo, 254 voice and five 8 px gaps.
constexpr int markWidth = 84;
constexpr int masterWidth = 198;
constexpr int gearWidth = 28;
constexpr int tempoWidth = 92;
constexpr int voiceWidth = 254;
constexpr int zoneGap = 8;

// The VOICE row.
constexpr int rowTop = 14;
// Height of the octave label, chips and LEGATO tab; the chips are also rowHeight wide, so they are
// square.
constexpr int rowHeight = 28;
// The glide knob starts higher than the row, at y 2, because its dial sits in the top of its
// bounds.
constexpr int glideTop = 2;

// The mark and the captions.
constexpr int captionHeight = 12;
// Caption text is at most 12 px tall; dividers are 18 px lines centred vertically, e.g. from y 15
// to 33 in a 48 px bar.
constexpr int dividerHeight = 18;
} // namespace

//==============================================================================
juce::String octaveLabelText (int choiceIndex)
{
    // Index 2 is the centre choice; below it the distance is shown with U+2212, above it with "+",
    // e.g. 0 gives "OCT −2" and 4 gives "OCT +2".
    if (choiceIndex == 2)
        return "OCT 0";

    // Integers are written without the locale.
    return choiceIndex < 2 ? "OCT " + minusSign() + juce::String (2 - choiceIndex)
                           : "OCT +" + juce::String (choiceIndex - 2);
}

juce::String formatGlideTime (double seconds)
{
    // Values under half a millisecond print as "0 ms" (e.g. 0.0004 s) instead of going to the
    // shared formatter.
    if (seconds < 0.0005)
        return "0 ms";

    // The glide knob's own text: whole milliseconds below a second, else seconds.
    return formatParameterValue ("glideTime", seconds);
}

juce::String formatMasterDb (double decibels)
{
    // At −59.5 dB and below the text is minus-infinity, e.g. −60 gives "−∞ dB"; above it
    // formatFixed gives one decimal and any U+2212 in its output becomes an ASCII hyphen, e.g. −6
    // gives "-6.0 dB".
    if (decibels <= -59.5)
        return minusSign() + juce::String::charToString ((juce::juce_wchar) 0x221e) + " dB";

    return formatFixed (decibels, 1).replace (minusSign(), "-") + " dB";
}

bool isLfoSynced (juce::AudioProcessorValueTreeState& parameters)
{
    // A missing parameter, or one that is not a choice, reads as not synced; otherwise any index
    // past the first counts as synced.
    const auto* sync = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("lfo1Sync"));
    return sync != nullptr && sync->getIndex() != 0;
}

double effectiveSyncBpm (QuarvexAudioProcessor& processor)
{
    // The host's tempo as the audio thread passed it to the engine: the play head belongs to
    // the audio thread and is never asked from here.
    if (processor.tempoFromHost.load (std::memory_order_relaxed))
    {
        // A published host tempo that is NaN, infinite, zero or negative is ignored, and the
        // setting is used instead.
        const double hostBpm = processor.engine.bpm.load (std::memory_order_relaxed);

        if (std::isfinite (hostBpm) && hostBpm > 0.0)
            return hostBpm;
    }

    // Otherwise the setting, read at once so that a typed tempo shows before the next block.
    if (const auto* raw = processor.parameters.getRawParameterValue ("lfoSyncBpm"))
        return juce::jlimit (TransportBpmDisplay::minimumBpm, TransportBpmDisplay::maximumBpm, (double) raw->load());

    // Reached only when "lfoSyncBpm" does not exist.
    return 120.0;
}

//==============================================================================
Header::RefreshListener::RefreshListener (juce::AudioProcessorValueTreeState& treeToUse,
                                          std::initializer_list<const char*> parameterIds, std::function<void()> refreshToRun)
    : tree (treeToUse),
      refresh (std::move (refreshToRun))
{
    // Only parameters that exist are registered and remembered in ids, so the destructor removes
    // exactly the listeners it added.
    for (const auto* id : parameterIds)
    {
        if (tree.getParameter (id) == nullptr)
            continue;

        ids.add (id);
        tree.addParameterListener (id, this);
    }
}

Header::RefreshListener::~RefreshListener()
{
    // Unregistering here means the tree stops calling parameterChanged before the refresh member
    // is destroyed.
    for (const auto& id : ids)
        tree.removeParameterListener (id, this);
}

// The lambda holds a reference to the header, so the listener must not outlive it; the header owns
// it and resets it in its destructor.
Header::OctaveListener::OctaveListener (Header& header, juce::AudioProcessorValueTreeState& tree)
    : RefreshListener (tree, { "octave" }, [&header] { header.refreshOctaveLabel(); })
{
}

Header::SyncListener::SyncListener (Header& header, juce::AudioProcessorValueTreeState& tree)
    : RefreshListener (tree, { "lfo1Sync", "lfoSyncBpm" }, [&header] { header.refreshSyncDisplay(); })
{
}

//==============================================================================
Header::Header (QuarvexAudioProcessor& processorToUse)
    : processor (processorToUse),
      parameters (processorToUse.parameters),
      octaveDownChip (octaveDownText()),
      tempoDisplay (processorToUse.parameters)
{
    // Each forwarder checks its callback at click time, so the editor may set onPrev, onNext and
    // onBrowse after construction.
    presetStrip.onPrev = [this] { if (onPrev) onPrev(); };
    presetStrip.onNext = [this] { if (onNext) onNext(); };
    presetStrip.onBrowse = [this] { if (onBrowse) onBrowse(); };
    addAndMakeVisible (presetStrip);

    octaveLabel.setJustificationType (juce::Justification::centred);
    octaveLabel.setColour (juce::Label::textColourId, palette::textSecondary);
    octaveLabel.setFont (makeFont (FontRole::Label));
    addAndMakeVisible (octaveLabel);

    // Each chip moves "octave" one choice down or up; stepOctave clamps at the ends.
    octaveDownChip.onClick = [this] { stepOctave (-1); };
    octaveUpChip.onClick = [this] { stepOctave (1); };
    addAndMakeVisible (octaveDownChip);
    addAndMakeVisible (octaveUpChip);

    // The dial alone: the VOICE caption names the group, the knob's label is its title.
    glideKnob = std::make_unique<widgets::KnobWidget> (0, false, false);
    glideKnob->showText = false;
    glideKnob->repaint();
    glideKnob->setLabel ("GLIDE");
    glideKnob->setValueFormatter (formatGlideTime);
    addAndMakeVisible (*glideKnob);
    glideAttachment = widgets::attachSliderToParameter (parameters, "glideTime", *glideKnob);

    legatoTab.setTooltip ("Legato envelope retriggering");
    addAndMakeVisible (legatoTab);

    if (auto* legato = parameters.getParameter ("legato"))
    {
        // The callback mirrors the parameter into the tab without a click notification, so a host
        // or preset change does not loop back into onClick; 0.5 and above reads as on.
        legatoAttachment = std::make_unique<widgets::ParameterAttachment> (*legato, [this] (float on)
        {
            legatoTab.setToggleState (on >= 0.5f, juce::dontSendNotification);
        }, parameters.undoManager);

        // After a click, the tab's toggle state as it then stands is written to "legato" as one
        // complete gesture.
        legatoTab.onClick = [this]
        {
            if (legatoAttachment != nullptr)
                legatoAttachment->setValueAsCompleteGesture (legatoTab.getToggleState() ? 1.0f : 0.0f);
        };

        // Sets the tab from the parameter's current value at construction. If "legato" does not
        // exist, the tab is shown but has no click handler.
        legatoAttachment->sendInitialUpdate();
    }

    addAndMakeVisible (tempoDisplay);
    tempoDisplay.setEditable (true);

    addAndMakeVisible (masterSlider);
    outputAttachment = widgets::attachSliderToParameter (parameters, "outputGain", masterSlider);

    levelLabel.setFont (makeFont (FontRole::Value));
    levelLabel.setColour (juce::Label::textColourId, palette::textPrimary);
    levelLabel.setJustificationType (juce::Justification::centredRight);
    levelLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (levelLabel);
    // The level text follows every slider value change; the next line sets it once from the value
    // the slider holds after its attachment is made.
    masterSlider.onValueChange = [this] { levelLabel.setText (formatMasterDb (masterSlider.getValue()), juce::dontSendNotification); };
    levelLabel.setText (formatMasterDb (masterSlider.getValue()), juce::dontSendNotification);

    addAndMakeVisible (settingsButton);
    settingsButton.onClick = [this] { if (onSettings) onSettings(); };

    // The listeners are made after every control and attachment exists, and the two refresh calls
    // then fill the read-outs once without waiting for a change.
    octaveListener = std::make_unique<OctaveListener> (*this, parameters);
    syncListener = std::make_unique<SyncListener> (*this, parameters);

    refreshOctaveLabel();
    refreshSyncDisplay();
}

Header::~Header()
{
    dividerXs.clear();

    // Listeners first (a change arriving now finds nothing to post to), then the bindings,
    // while every control still exists.
    syncListener.reset();
    octaveListener.reset();
    legatoAttachment.reset();
    outputAttachment.reset();
    glideAttachment.reset();
}

//==============================================================================
void Header::refreshSyncDisplay()
{
    // The editor calls this twenty times a second: the read-out repaints only when it changes.
    const bool synced = isLfoSynced (parameters);
    // Exact comparison suffices: an unchanged host tempo or setting yields the same double each
    // tick, so nothing repaints.
    const double bpm = effectiveSyncBpm (processor);

    if (synced == tempoDisplay.synced && bpm == tempoDisplay.bpm)
        return;

    tempoDisplay.synced = synced;
    tempoDisplay.bpm = bpm;
    tempoDisplay.repaint();
}

void Header::refreshOctaveLabel()
{
    const auto* octave = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("octave"));
    // Without a usable "octave" choice parameter, the label falls back to index 2, "OCT 0".
    octaveLabel.setText (octaveLabelText (octave != nullptr ? octave->getIndex() : 2), juce::dontSendNotification);
}

void Header::stepOctave (int delta)
{
    auto* octave = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("octave"));

    if (octave == nullptr)
        return;

    const int current = octave->getIndex();
    // Clamps to the first and last choice; e.g. at the last choice a +1 step leaves target equal
    // to current and nothing is sent.
    const int target = juce::jlimit (0, octave->choices.size() - 1, current + delta);

    if (target == current)
        return;

    // The choice index is converted to the parameter's 0..1 form before being set in a single
    // gesture.
    widgets::setNormalisedInOneGesture (*octave, octave->convertTo0to1 ((float) target));
}

void Header::setPresetName (const juce::String& name)
{
    presetStrip.setPresetName (name);
}

void Header::setPresetPosition (int index, int count)
{
    presetStrip.setPresetPosition (index, count);
}

//==============================================================================
void Header::resized()
{
    // Cleared first so that repeated resizes never pile up stale divider positions.
    dividerXs.clear();

    const int h = getHeight();
    // At the 1100 x 48 design size the work area runs from x 16 to 1084.
    auto area = getLocalBounds().withTrimmedLeft (sideMargin).withTrimmedRight (sideMargin);

    area.removeFromLeft (markWidth);
    area.removeFromLeft (zoneGap);

    // Zones are taken from the right in the order master, gear, tempo, voice, each followed by a
    // gap; at the design size master is 886–1084, gear 850–878, tempo 750–842 and voice 488–742.
    auto master = area.removeFromRight (masterWidth);
    area.removeFromRight (zoneGap);
    const auto gear = area.removeFromRight (gearWidth);
    area.removeFromRight (zoneGap);
    const auto tempo = area.removeFromRight (tempoWidth);
    area.removeFromRight (zoneGap);
    auto voice = area.removeFromRight (voiceWidth);
    area.removeFromRight (zoneGap);

    // The strip gets what is left between the mark and VOICE, 108–480 at the design size, so a
    // narrower header shrinks the strip first.
    presetStrip.setBounds (area);

    // Each divider sits in the middle of the gap after its zone, e.g. x 484, 746 and 846 at the
    // design size.
    dividerXs.push_back (presetStrip.getRight() + zoneGap / 2);
    dividerXs.push_back (voice.getRight() + zoneGap / 2);
    dividerXs.push_back (tempo.getRight() + zoneGap / 2);

    // The VOICE row, from the left.
    const int y = juce::jmin (rowTop, h);
    // take cuts width from the left of voice and places the piece at the row's y with the given
    // height; skip cuts a gap and places nothing.
    const auto take = [&voice, y] (int width, int height)
    {
        const auto piece = voice.removeFromLeft (width);
        return juce::Rectangle<int> (piece.getX(), y, piece.getWidth(), height);
    };
    const auto skip = [&voice] (int width) { voice.removeFromLeft (width); };

    // At the design size: label 488–552, down chip 556–584, up chip 588–616, then the knob from
    // 624.
    octaveLabel.setBounds (take (64, rowHeight));
    skip (4);
    octaveDownChip.setBounds (take (rowHeight, rowHeight));
    skip (4);
    octaveUpChip.setBounds (take (rowHeight, rowHeight));
    skip (8);

    if (glideKnob != nullptr)
    {
        // The size-0 knob draws its dial in the top of its bounds; it keeps to the bar, so
        // that nothing of it (its hover halo included) is cut off at the bottom edge.
        const auto standard = widgets::knobComponentSize (0);
        const auto piece = voice.removeFromLeft (standard.width);
        // The height is the standard knob height, cut to what fits below y 2 (e.g. at most 46 in a
        // 48 px bar) and never negative.
        glideKnob->setBounds (piece.getX(), glideTop, piece.getWidth(), juce::jlimit (0, standard.height, h - glideTop));
        skip (8);
    }

    // LEGATO is 78 wide, or whatever width VOICE has left if that is less.
    legatoTab.setBounds (take (juce::jmin (78, voice.getWidth()), rowHeight));

    tempoDisplay.setBounds (tempo.withTrimmedTop (8).withTrimmedBottom (4));
    // The gear is square and centred vertically, e.g. at y 10 in a 48 px bar.
    settingsButton.setBounds (gear.getX(), (h - gearWidth) / 2, gearWidth, gearWidth);

    // In the master zone, 14 px stay clear at the top. The level text takes the right 58 px from y
    // 20, and the slider takes the rest less an 8 px gap, from y 24.
    master.removeFromTop (14);
    levelLabel.setBounds (master.removeFromRight (58).withTrimmedTop (6));
    masterSlider.setBounds (master.withTrimmedRight (8).withTrimmedTop (10));
}

void Header::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour (palette::line);
    // A one-pixel line along the bottom edge; the rest stays transparent.
    g.fillRect (0, h - 1, w, 1);

    // The mark: a small diamond and the wordmark.
    const float cy = (float) (h / 2);
    // The diamond is 8 px wide and high, centred at x 20 and at the integer half height, e.g. 24.
    juce::Path diamond;
    diamond.addQuadrilateral (20.0f, cy - 4.0f, 24.0f, cy, 20.0f, cy + 4.0f, 16.0f, cy);
    g.setColour (palette::textPrimary);
    g.fillPath (diamond);

    g.setFont (makeFont (FontRole::Wordmark));
    // The wordmark is drawn in x 34–100 and shortened with an ellipsis if it does not fit.
    g.drawText ("QUARVEX", juce::Rectangle<int> (34, 0, 66, h), juce::Justification::centredLeft, true);

    g.setColour (palette::line);

    // Uses the positions resized recorded; before the first resize the list is empty and no
    // divider is drawn.
    for (const int x : dividerXs)
        g.fillRect (x, (h - dividerHeight) / 2, 1, dividerHeight);

    // Group captions over the union of their controls.
    auto voice = octaveLabel.getBounds().getUnion (octaveDownChip.getBounds()).getUnion (octaveUpChip.getBounds());

    // The caption boxes follow the controls' current bounds. When the glide knob is present, its
    // top at y 2 lifts the VOICE caption above the row.
    if (glideKnob != nullptr)
        voice = voice.getUnion (glideKnob->getBounds());

    voice = voice.getUnion (legatoTab.getBounds());
    const auto master = masterSlider.getBounds().getUnion (levelLabel.getBounds());

    g.setFont (makeFont (FontRole::MicroLabel));
    g.setColour (palette::textMuted);

    // Each caption is drawn left-aligned at the top of its box, at most 12 px tall.
    for (const auto& [text, area] : { std::pair<const char*, juce::Rectangle<int>> { "VOICE", voice }, { "MASTER", master } })
        g.drawText (juce::String (text).toUpperCase(), area.withHeight (juce::jmin (captionHeight, area.getHeight())),
                    juce::Justification::centredLeft, true);
}
} // namespace quarvex::ui
