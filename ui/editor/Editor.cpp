#include "ui/editor/Editor.h"

#include "core/QuarvexAudioProcessor.h"
#include "core/StateAcceptance.h"
#include "ui/editor/UserPresets.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/TextField.h"
#include "ui/widgets/ValueMenus.h"

#include <cmath>

namespace quarvex::ui
{
namespace
{
const juce::String factorySourcePrefix ("factory:");
const juce::String userSourcePrefix ("user:");
// Shown for a sound without a preset name (Save writes it under this name too).
const juce::String untitledName ("untitled");

juce::String modulationStatusText (int active)
{
    if (active == 0)
        return "No modulations active";
    if (active == 1)
        return "1 modulation active";
    return juce::String (active) + " modulations active";
}

int scaledSize (int designSize, float scale)
{
    return juce::roundToInt ((float) designSize * scale);
}

// How long a window that opened, or whose dialog closed, still waits for the keyboard to come
// back to it before the editor takes it (the window manager gives the window the X focus a
// little later).
constexpr juce::uint32 focusReturnMs = 2000;

// Inside the editor nothing takes the keyboard by default: a control that asks to (a press on a
// part that takes no keys, a focused field or panel that goes away) passes it up to the editor,
// which wants it, instead of down to the first control in the order. Tab still goes from control
// to control.
class EditorFocusTraverser final : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};
} // namespace

//==============================================================================
float computeSnappedScale (float scale)
{
    float best = kScaleSteps.front();
    float bestDistance = std::abs (scale - best);

    for (const auto step : kScaleSteps)
    {
        const float distance = std::abs (scale - step);

        if (distance < bestDistance)
        {
            best = step;
            bestDistance = distance;
        }
    }

    return best;
}

float storedDisplayScale (const juce::String& storedText)
{
    constexpr float defaultScale = 1.0f;
    const auto value = quarvex::state::readNumber (storedText);

    if (! value.has_value() || *value < (double) kScaleSteps.front() || *value > (double) kScaleSteps.back())
        return defaultScale;

    return computeSnappedScale ((float) *value);
}

float scaleForSize (int width, int height)
{
    const float mean = ((float) width / (float) designWidth + (float) height / (float) designHeight) * 0.5f;
    return computeSnappedScale (mean);
}

void Editor::SnapScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                                const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                                bool isStretchingBottom, bool isStretchingRight)
{
    // The step comes from the size asked for. (JUCE's own aspect-ratio step would first widen a
    // drag towards 1200 x 700 to 1242 x 700, past what the user dragged, and snap it up to the
    // next step.) The four steps lie within the size limits and keep the aspect ratio.
    juce::ignoreUnused (limits);
    const float scale = scaleForSize (bounds.getWidth(), bounds.getHeight());
    const int width = scaledSize (designWidth, scale);
    const int height = scaledSize (designHeight, scale);

    if (isStretchingLeft && ! isStretchingRight)
        bounds.setX (previousBounds.getRight() - width);
    if (isStretchingTop && ! isStretchingBottom)
        bounds.setY (previousBounds.getBottom() - height);

    bounds.setSize (width, height);
}

//==============================================================================
Editor::Editor (QuarvexAudioProcessor& processorToEdit)
    : Editor (processorToEdit, presets::Catalogue::load())
{
}

Editor::Editor (QuarvexAudioProcessor& processorToEdit, presets::Catalogue catalogueToUse)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit),
      catalogue (std::move (catalogueToUse)),
      header (processorToEdit),
      footer (processorToEdit.parameters),
      matrixSlideOut (processorToEdit)
{
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    canvas = std::make_unique<views::SingleCanvasView> (processor);
    browser = std::make_unique<views::BrowseView> (processor, catalogue);

    content.addAndMakeVisible (*canvas);
    content.addChildComponent (*browser);
    content.addChildComponent (matrixSlideOut);

    matrixSlideOut.onClose = [this] { showPanel (EditorPanel::Main); };

    content.addChildComponent (settingsPanel);
    settingsPanel.onClose = [this] { showPanel (EditorPanel::Main); };
    settingsPanel.onScaleChange = [this] (float scale)
    {
        setScale (scale);
        settingsPanel.setScale (displayScale);
    };
    settingsPanel.onTooltipsChanged = [this] (bool on) { setShowTooltips (on); };
    settingsPanel.onRevealUserFolder = [this] { revealUserPresetFolder(); };

    displayScale = storedDisplayScale (settings->getValue ("displayScale"));
    setShowTooltips (settings->getBoolValue ("showTooltips", true));
    addMouseListener (this, true);

    constrainer.setSizeLimits (scaledSize (designWidth, kScaleSteps.front()), scaledSize (designHeight, kScaleSteps.front()),
                               scaledSize (designWidth, kScaleSteps.back()), scaledSize (designHeight, kScaleSteps.back()));
    constrainer.setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setResizable (true, true);
    setConstrainer (&constrainer);
    setSize (scaledSize (designWidth, displayScale), scaledSize (designHeight, displayScale));
    layoutContent();

    alerts.getQueue().setLookAndFeel (&lookAndFeel);
    installDefaultDialogs();
    wireCallbacks();

    // The position, too, comes from the processor (the last editor's, or the restored state's).
    refreshPresetDisplay();

    settingsPanel.setTooltipsOn (showTooltips);
    showPanel (EditorPanel::Main);
    startPacedTimer (50);
}

Editor::~Editor()
{
    // What was typed into a field still open is kept, on the sound it was typed for.
    commitOpenFields();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopPacedTimer();
    setLookAndFeel (nullptr);
    matrixHooks = nullptr;

    // Dialogs that are still open go first; their callbacks find the editor gone.
    alerts.closeAll();
}

void Editor::wireCallbacks()
{
    header.onBrowse = [this] { showPanel (EditorPanel::Browse); };
    header.onSettings = [this] { showPanel (EditorPanel::Settings); };
    header.onPrev = [this] { loadFactoryPresetByIndex (currentPresetIndex > 0 ? currentPresetIndex - 1 : catalogue.totalEntryCount()); };
    header.onNext = [this] { loadFactoryPresetByIndex (currentPresetIndex + 1); };

    auto& strip = header.presetStrip;
    strip.onRenameStarted = [this] { renameGeneration = processor.getPresetIdentityGeneration(); };
    strip.onRename = [this] (const juce::String& name)
    {
        // A preset that came after the rename began (a state the host loaded) keeps its own name.
        if (processor.getPresetIdentityGeneration() == renameGeneration)
            processor.setPresetName (name);

        refreshPresetDisplay();
    };
    strip.onSave = [this] { saveCurrentPreset (false); };
    strip.onSaveAs = [this] { saveCurrentPreset (true); };
    strip.onLoad = [this] { loadPresetFromFile(); };
    strip.onRevealFolder = [this] { revealUserPresetFolder(); };

    browser->onClose = [this] { showPanel (EditorPanel::Main); };
    browser->onPresetLoaded = [this] (const juce::String& xml) { onFactoryPresetLoaded (xml); };

    const juce::Component::SafePointer<Editor> self (this);
    matrixHooks = std::make_unique<matrix::ScopedMatrixHooks> (
        *this,
        [self] (int)
        {
            if (self != nullptr)
                self->showPanel (EditorPanel::Matrix);
        },
        [self] (int)
        {
            if (self != nullptr && self->activePanel != EditorPanel::Matrix)
                self->repaint();
        });

    footer.onMatrixToggle = [this]
    {
        showPanel (activePanel == EditorPanel::Matrix ? EditorPanel::Main : EditorPanel::Matrix);
    };
}

//==============================================================================
void Editor::showPanel (EditorPanel panel)
{
    // A field left open ends on the sound it was typed for; the panel may load another.
    commitOpenFields();

    const bool opening = activePanel == EditorPanel::Main && panel != EditorPanel::Main;
    const bool closing = activePanel != EditorPanel::Main && panel == EditorPanel::Main;

    if (opening)
        focusBeforePanel = focusInsideEditor();

    canvas->setVisible (panel != EditorPanel::Browse);
    browser->setVisible (panel == EditorPanel::Browse);
    settingsPanel.setVisible (panel == EditorPanel::Settings);
    matrixSlideOut.setVisible (panel == EditorPanel::Matrix);

    if (panel == EditorPanel::Settings)
    {
        settingsPanel.toFront (false);
        settingsPanel.setScale (displayScale);
        settingsPanel.setTooltipsOn (showTooltips);
    }
    else if (panel == EditorPanel::Matrix)
    {
        matrixSlideOut.toFront (false);
    }

    footer.setVisible (panel != EditorPanel::Browse);
    footer.setMatrixOpen (panel == EditorPanel::Matrix);

    juce::Component* focusTarget = nullptr;

    switch (panel)
    {
        case EditorPanel::Browse:   focusTarget = browser.get(); break;
        case EditorPanel::Settings: focusTarget = &settingsPanel; break;
        case EditorPanel::Matrix:   focusTarget = &matrixSlideOut; break;
        case EditorPanel::Main:     break;
    }

    panelFocusTarget = focusTarget;

    if (focusTarget != nullptr)
    {
        focusTarget->setWantsKeyboardFocus (true);
        focusTarget->grabKeyboardFocus();
    }

    activePanel = panel;
    settingsPanel.setBounds (740, 56, 360, 532);

    if (closing)
        returnFocus (focusBeforePanel.getComponent());

    repaint();
}

//==============================================================================
std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    return std::make_unique<EditorFocusTraverser>();
}

void Editor::mouseDown (const juce::MouseEvent& e)
{
    // Before the press does anything else (an arrow's click follows at once when a tap sends
    // the release right behind the press); the field whose own control it lands on is left to it.
    widgets::TextField::commitOpenFields (*this, e.eventComponent);
}

void Editor::commitOpenFields()
{
    widgets::TextField::commitOpenFields (*this);
}

void Editor::cancelOpenFields()
{
    widgets::TextField::cancelOpenFields (*this);
    ValuePrompt::dismissOpenPrompts (*this);
}

juce::Component* Editor::focusInsideEditor() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == this || isParentOf (focused)) ? focused : nullptr;
}

void Editor::returnFocus (juce::Component* target)
{
    if (! isShowing())
        return;

    // A text field that was open is gone or going; a hidden control cannot have it.
    if (target != nullptr && target != this && isParentOf (target) && target->isShowing() && target->getWantsKeyboardFocus()
        && dynamic_cast<juce::TextEditor*> (target) == nullptr)
        target->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void Editor::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent != nullptr && (focusedComponent == this || isParentOf (focusedComponent)))
        lastFocusInEditor = focusedComponent;
}

void Editor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();

    // Put into a window: the keyboard comes to the editor once the window is on the screen.
    if (getPeer() != nullptr)
        takeFocusUntil = juce::Time::getMillisecondCounter() + focusReturnMs;

    // In a window of its own, JUCE's own choice whenever the window gets the keyboard (as it
    // opens, when a dialog closes) is the editor: not the window itself, which takes no keys of
    // the editor's (Ctrl + would do nothing), nor a button of the window's (the standalone
    // program's Options, which Return would open). The window gives it away, and the editor
    // goes first in its keyboard order.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent()))
    {
        window->setWantsKeyboardFocus (false);

        for (juce::Component* c = this; c != nullptr && c != window; c = c->getParentComponent())
            c->setExplicitFocusOrder (1);
    }
}

void Editor::takeFocusBackIfPending()
{
    if (takeFocusUntil == 0)
        return;

    if (juce::Time::getMillisecondCounter() > takeFocusUntil)
    {
        takeFocusUntil = 0;
        return;
    }

    auto* peer = getPeer();

    // A menu, a file chooser or a dialog still open keeps it.
    if (! isShowing() || peer == nullptr || juce::Component::getNumCurrentlyModalComponents() > 0
        || getDialogQueue().getShowingWindow() != nullptr)
        return;

    // In a host's window the host decides where the keys go: the editor takes the keyboard back
    // only when its window has it already. A window of its own (the standalone program's) is
    // given it.
    const bool ownWindow = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent()) != nullptr;

    if (! ownWindow && ! peer->isFocused())
    {
        takeFocusUntil = 0;
        return;
    }

    if (focusInsideEditor() == nullptr || focusInsideEditor() != lastFocusInEditor.getComponent())
        returnFocus (lastFocusInEditor.getComponent());

    if (focusInsideEditor() != nullptr)
        takeFocusUntil = 0;
}

void Editor::setShowTooltips (bool on)
{
    showTooltips = on;
    updateTooltipWindow (on && isMouseOver (true));

    settings->setValue ("showTooltips", on);
    settingsPanel.setTooltipsOn (on);
}

// JUCE's tooltip window polls the mouse several times a second for as long as it exists, so it
// is there only while the mouse is over the editor.
void Editor::updateTooltipWindow (bool mouseOver)
{
    if (showTooltips && mouseOver)
    {
        if (tooltipWindow == nullptr)
            tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 500);
    }
    else
    {
        tooltipWindow = nullptr;
    }
}

void Editor::mouseEnter (const juce::MouseEvent&)
{
    updateTooltipWindow (true);
}

void Editor::mouseExit (const juce::MouseEvent&)
{
    // The mouse may have gone to another child of the editor.
    updateTooltipWindow (isMouseOver (true));
}

//==============================================================================
void Editor::setScale (float scale)
{
    displayScale = computeSnappedScale (scale);
    saveDisplayScale();
    setSize (scaledSize (designWidth, displayScale), scaledSize (designHeight, displayScale));
    layoutContent();
    settingsPanel.setScale (displayScale);
}

void Editor::saveDisplayScale()
{
    settings->setValue ("displayScale", (double) displayScale);
}

void Editor::layoutContent()
{
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale (displayScale));
}

void Editor::resized()
{
    const float scale = scaleForSize (getWidth(), getHeight());

    if (! juce::approximatelyEqual (scale, displayScale))
    {
        displayScale = scale;
        saveDisplayScale();
        settingsPanel.setScale (displayScale);
    }

    if (getWidth() != scaledSize (designWidth, displayScale) || getHeight() != scaledSize (designHeight, displayScale))
    {
        // Off the steps: corrected one message later, never from inside resized.
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<Editor> (this)]
        {
            if (self != nullptr)
                self->setScale (self->displayScale);
        });
    }

    layoutContent();

    header.setBounds (0, 0, designWidth, 48);
    if (canvas != nullptr)
        canvas->setBounds (0, 56, designWidth, 532);
    footer.setBounds (0, 596, designWidth, 24);
    if (browser != nullptr)
        browser->setBounds (0, 0, designWidth, designHeight);
    settingsPanel.setBounds (740, 56, 360, 532);
    matrixSlideOut.setBounds (16, 268, 1068, 320);
}

bool Editor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown() && ! modifiers.isCommandDown())
    {
        if (activePanel == EditorPanel::Main)
            return false;

        showPanel (EditorPanel::Main);
        return true;
    }

    if (! modifiers.isCommandDown())
        return false;

    // A text field with the focus (rename, search, tempo, a typed value) takes the chords itself
    // and does nothing with them: the scale does not change under it, whichever way the key
    // arrives here.
    if (const auto* field = dynamic_cast<const juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        field != nullptr && ! field->isReadOnly() && isParentOf (field))
        return false;

    const auto chord = widgets::scaleChordOf (key);

    if (chord == widgets::ScaleChord::up)
    {
        for (size_t i = 0; i + 1 < kScaleSteps.size(); ++i)
        {
            if (juce::approximatelyEqual (displayScale, kScaleSteps[i]))
            {
                setScale (kScaleSteps[i + 1]);
                break;
            }
        }
        return true;
    }

    if (chord == widgets::ScaleChord::down)
    {
        for (size_t i = kScaleSteps.size() - 1; i > 0; --i)
        {
            if (juce::approximatelyEqual (displayScale, kScaleSteps[i]))
            {
                setScale (kScaleSteps[i - 1]);
                break;
            }
        }
        return true;
    }

    if (chord == widgets::ScaleChord::reset)
    {
        setScale (1.0f);
        return true;
    }

    return false;
}

//==============================================================================
void Editor::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

juce::Image Editor::makeGrainTile()
{
    juce::Image tile (juce::Image::ARGB, 96, 96, true);
    juce::Random random (12760416);
    const juce::Image::BitmapData pixels (tile, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < 96; ++y)
    {
        for (int x = 0; x < 96; ++x)
        {
            const auto grey = (juce::uint8) random.nextInt (7);
            const auto alpha = (juce::uint8) random.nextInt (10);
            auto* pixel = pixels.getPixelPointer (x, y);
            // Stored as drawn, in the premultiplied ARGB layout.
            reinterpret_cast<juce::PixelARGB*> (pixel)->setARGB (alpha, grey, grey, grey);
        }
    }

    return tile;
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    if (grainTile.isNull())
        grainTile = makeGrainTile();

    g.setOpacity (1.0f);
    g.setTiledImageFill (grainTile, 0, 0, 1.0f);
    g.fillRect (getLocalBounds());
}

//==============================================================================
void Editor::repaintWhereWindowsClosed()
{
    // On X11 a menu or dialog that closes over the window leaves its picture there until the
    // window repaints that area, and the window is not always told it was uncovered. So the
    // area of every other window of the program that has gone since the last tick is repainted.
    std::vector<juce::Rectangle<int>> areas;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != getTopLevelComponent() && window->isShowing())
            areas.push_back (window->getScreenBounds());

    if (isShowing())
        for (const auto& area : otherWindowAreas)
            if (std::find (areas.begin(), areas.end(), area) == areas.end())
                repaint (getLocalArea (nullptr, area));

    otherWindowAreas = std::move (areas);
}

void Editor::pacedTick()
{
    repaintWhereWindowsClosed();
    header.refreshSyncDisplay();
    matrix::refreshKnobModulation (processor);

    footer.setSampleRate (processor.getSampleRate());
    footer.setVoiceCount (1);
    footer.setCpuLoad (processor.cpuLoadPercent.load (std::memory_order_relaxed));
    footer.setStatusText (modulationStatusText (matrix::countActiveModulations (processor)));

    // The identity may also change without the editor: a state loaded by the host or the
    // standalone program, on any thread. A rename still open then goes with the preset it began on.
    const auto generation = processor.getPresetIdentityGeneration();

    if (generation != renameGeneration)
        header.presetStrip.cancelRename();

    // So does every other field: the sound it was typed for is gone.
    if (generation != lastIdentityGeneration)
        cancelOpenFields();

    // A dialog that closed gives the keyboard back to where it was before, also one that opened
    // and closed between two ticks (an Escape pressed at once): the window that had the
    // keyboard may then never have been told it lost it, and JUCE gives it to nothing.
    const auto dialogsClosed = getDialogQueue().getClosedWindowCount();

    if (dialogsClosed != dialogsClosedSeen)
        takeFocusUntil = juce::Time::getMillisecondCounter() + focusReturnMs;

    dialogsClosedSeen = dialogsClosed;
    takeFocusBackIfPending();

    if (processor.presetDirty.load() != lastDirty || generation != lastIdentityGeneration)
        refreshPresetDisplay();

    // The settings file could not be read or saved (perhaps before any editor existed): told
    // once, by whichever editor takes the message first.
    if (const auto message = settings->takeMessageForUser())
        dialogs.showError (message->title, message->text);

    // A host state the processor refused, perhaps before this editor was opened.
    if (const auto refused = processor.takeRefusedStateMessage(); refused.isNotEmpty())
        dialogs.showError ("Sound not restored", refused);
}

//==============================================================================
std::vector<const presets::CatalogueEntry*> Editor::factoryList() const
{
    return catalogue.allEntries();
}

void Editor::loadFactoryPresetByIndex (int position)
{
    const int total = catalogue.totalEntryCount();

    if (catalogue.categories.empty() || total <= 0)
        return;

    commitOpenFields();

    const int target = position <= 0 ? 1 : std::min (position, total);
    const auto* entry = factoryList()[(size_t) (target - 1)];
    currentPresetIndex = target;
    processor.setFactoryPosition (entry->xml);

    // A preset that is unavailable or cannot be read loads nothing: the sound stays, and so
    // do its name, source and unsaved-changes mark. Only the arrows move on, past the entry.
    std::unique_ptr<juce::XmlElement> document;

    if (entry->available)
        document = presets::embeddedPresetDocument (entry->xml);

    if (document != nullptr && processor.applyStateXml (*document))
        processor.setPresetInfo (entry->displayName, factorySourcePrefix + entry->xml);

    refreshPresetDisplay();
}

int Editor::factoryPositionOf (const juce::String& xmlFileName) const
{
    const auto entries = factoryList();

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->xml == xmlFileName)
            return (int) i + 1;

    return 0;
}

void Editor::onFactoryPresetLoaded (const juce::String& xmlFileName)
{
    // The arrows go on from here, also when the same preset was already the source.
    const int position = factoryPositionOf (xmlFileName);
    juce::String name;

    if (position > 0)
    {
        currentPresetIndex = position;
        name = factoryList()[(size_t) (position - 1)]->displayName;
    }

    processor.setPresetInfo (name, factorySourcePrefix + xmlFileName);
    refreshPresetDisplay();
}

void Editor::refreshPresetDisplay()
{
    // The generation first: a change after it is read shows at the next tick.
    lastIdentityGeneration = processor.getPresetIdentityGeneration();
    lastDirty = processor.presetDirty.load();
    const auto name = processor.getPresetName();
    const auto source = processor.getPresetSource();
    const int position = source.startsWith (factorySourcePrefix) ? factoryPositionOf (source.substring (factorySourcePrefix.length())) : 0;

    // The arrows go on from the position the processor keeps: the factory preset the sound
    // comes from, or the ends of the list for a sound that no preset loaded. A user preset,
    // loaded or saved, leaves it where it was, and so does a step that loaded nothing, past the
    // entry it stepped onto. Kept there, it outlives this editor and goes with the host state.
    currentPresetIndex = factoryPositionOf (processor.getFactoryPosition());

    using widgets::PresetNavStrip;
    const int total = catalogue.totalEntryCount();
    header.setPresetPosition (source.startsWith (userSourcePrefix) ? PresetNavStrip::userPosition : position,
                              total < 2 ? 1 : total);

    auto text = name.isNotEmpty() ? name : untitledName;

    if (lastDirty)
        text << PresetNavStrip::unsavedMark;

    header.setPresetName (text);
}

//==============================================================================
void Editor::saveCurrentPreset (bool saveAs)
{
    userPresetDirectory().createDirectory();

    auto name = processor.getPresetName();

    if (name.isEmpty())
        name = "untitled";

    if (! saveAs)
    {
        writeUserPreset (name, false);
        return;
    }

    const juce::Component::SafePointer<Editor> self (this);
    dialogs.askForPresetName (name, [self] (std::optional<juce::String> answer)
    {
        if (self == nullptr || ! answer.has_value())
            return;

        const auto typed = quarvex::state::limitName (answer->trim());

        // The user pressed Save: an empty name, or one of blanks only, is not saved silently.
        if (typed.isEmpty())
        {
            self->dialogs.showError ("Preset not saved", "A preset name needs at least one character other than spaces.");
            return;
        }

        self->writeUserPreset (typed, true);
    });
}

void Editor::writeUserPreset (const juce::String& name, bool saveAs)
{
    const auto folder = userPresetDirectory();
    folder.createDirectory();
    const auto file = userPresetFile (folder, name);
    const auto existing = existingPresetFile (file);

    // Save puts the current user preset back where it came from (through a link, too).
    const auto source = processor.getPresetSource();
    const bool ownFile = ! saveAs && source.startsWith (userSourcePrefix)
                         && isSameFile (juce::File (source.substring (userSourcePrefix.length())), file);

    // Nothing there, the preset's own file, or something the writer refuses and explains.
    if (existing != ExistingPresetFile::replaceable || ownFile)
    {
        performWrite (file, name);
        return;
    }

    // Two names can share a file ("a/b" and "a:b"), and the folder may hold files of any kind.
    const auto stored = storedPresetName (file);
    juce::String question;

    if (! stored.has_value())
        question = "The file " + file.getFileName() + " already exists in your preset folder and is not a preset Quarvex can read. Replace it with \"" + name + "\"?";
    else if (*stored == name)
        question = "The preset \"" + name + "\" already exists. Replace it?";
    else
        question = "The file " + file.getFileName() + " holds the preset \"" + *stored + "\". Replace it with \"" + name + "\"?";

    const juce::Component::SafePointer<Editor> self (this);
    dialogs.confirm ("Replace preset", question, "Replace",
                     [self, file, name] (bool replace)
                     {
                         if (self != nullptr && replace)
                             self->performWrite (file, name);
                     });
}

void Editor::performWrite (const juce::File& file, const juce::String& name)
{
    const auto document = processor.getStateXml();

    if (document == nullptr)
        return;

    const auto result = writeUserPresetFile (file, presetFileText (*document, name));

    if (result.failed())
    {
        // The old file, the preset identity and the dirty flag stay as they were.
        dialogs.showError ("Preset not saved", result.getErrorMessage());
        return;
    }

    processor.setPresetInfo (name, userSourcePrefix + file.getFullPathName());
    refreshPresetDisplay();
}

void Editor::loadPresetFromFile()
{
    const auto folder = userPresetDirectory();
    folder.createDirectory();

    const juce::Component::SafePointer<Editor> self (this);
    dialogs.chooseFileToLoad (folder, [self] (const juce::File& file)
    {
        if (self != nullptr)
            self->applyPresetFile (file);
    });
}

void Editor::applyPresetFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    commitOpenFields();

    UserPresetDocument loaded;
    const auto result = readUserPresetFile (file, loaded);

    if (result.failed() || ! processor.applyStateXml (*loaded.document))
    {
        dialogs.showError ("Preset not loaded", result.failed() ? result.getErrorMessage()
                                                                 : "Could not load " + file.getFullPathName());
        return;
    }

    processor.setPresetInfo (loaded.name, userSourcePrefix + file.getFullPathName());
    refreshPresetDisplay();
}

void Editor::revealUserPresetFolder()
{
    const auto folder = userPresetDirectory();
    folder.createDirectory();

    // When no file manager opens, the user still learns where the presets are.
    const juce::Component::SafePointer<Editor> self (this);
    dialogs.revealFolder (folder, [self, folder] (bool opened)
    {
        if (self != nullptr && ! opened)
            self->dialogs.showError ("Folder not opened",
                                     "The user preset folder could not be opened in a file manager. It is here:\n"
                                         + folder.getFullPathName());
    });
}

//==============================================================================
void Editor::installDefaultDialogs()
{
    const juce::Component::SafePointer<Editor> self (this);

    // Each dialog waits its turn in the queue; an answer finds the editor gone when it was
    // closed in between.
    dialogs.askForPresetName = [self] (const juce::String& initialName, std::function<void (std::optional<juce::String>)> answer)
    {
        if (self != nullptr)
            self->alerts.askForText ({ "Save preset", "Name your preset", "Preset name:", initialName, "Save" }, std::move (answer));
    };

    dialogs.confirm = alerts.confirmFunction();
    dialogs.showError = alerts.showErrorFunction();

    dialogs.chooseFileToLoad = [self] (const juce::File& startFolder, std::function<void (const juce::File&)> answer)
    {
        if (self == nullptr)
            return;

        DialogQueue::FileChoice choice;
        choice.folder = startFolder;
        choice.patterns = "*.xml";
        self->alerts.chooseFile ({ "Load Quarvex preset", choice, "Load" }, std::move (answer));
    };

    dialogs.revealFolder = [] (const juce::File& folder, std::function<void (bool)> finished)
    {
        ui::revealFolder (folder, std::move (finished));
    };
}
} // namespace quarvex::ui

//==============================================================================
juce::AudioProcessorEditor* createQuarvexEditor (QuarvexAudioProcessor& processor)
{
    return new quarvex::ui::Editor (processor);
}
