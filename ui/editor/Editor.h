#pragma once

#include "core/MessageTick.h"
#include "core/PacedTimer.h"
#include "core/PresetCatalogue.h"
#include "core/UserSettings.h"
#include "ui/editor/Header.h"
#include "ui/editor/SettingsPanel.h"
#include "ui/editor/SingleCanvasView.h"
#include "ui/editor/StatusFooter.h"
#include "ui/lookandfeel/LookAndFeel.h"
#include "ui/matrix/KnobRegistry.h"
#include "ui/matrix/MatrixSlideOut.h"
#include "ui/views/BrowseView.h"
#include "ui/widgets/DialogHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class QuarvexAudioProcessor;

namespace quarvex::ui
{
// What shows over the synth canvas: nothing, the preset browser, the settings panel or the
// modulation-matrix slide-out.
enum class EditorPanel
{
    Main = 0,
    Browse = 1,
    Settings = 2,
    Matrix = 3
};

// The design is laid out at 1100 x 620 and shown at one of kScaleSteps.
inline constexpr int designWidth = 1100;
inline constexpr int designHeight = 620;

// The nearest scale step (a tie keeps the smaller step; below the first or not a number gives
// the first, above the last gives the last).
float computeSnappedScale (float scale);

// The scale step for the text stored under "displayScale": a number from the first step to the
// last, snapped to its nearest step; 1.0 for no text, text that is not a plain number, and a
// number outside that range.
float storedDisplayScale (const juce::String& storedText);

// The scale step for a window size: the nearest step to the mean of width / 1100 and height / 620.
float scaleForSize (int width, int height);

// The plug-in editor: header, synth canvas, footer, and the panels over them (browser,
// settings, matrix). It owns the look-and-feel and the preset catalogue, routes its children's
// callbacks, runs the preset actions and keeps the display scale and the tooltip choice in the
// per-user settings file. Message thread only.
class Editor final : public juce::AudioProcessorEditor,
                     public juce::DragAndDropContainer,
                     public DialogHost,
                     private juce::FocusChangeListener,
                     private PacedTimer
{
public:
    // With the catalogue of the embedded manifest.
    explicit Editor (QuarvexAudioProcessor& processor);
    // With another catalogue (tests).
    Editor (QuarvexAudioProcessor& processor, presets::Catalogue catalogue);
    ~Editor() override;

    //==============================================================================
    // Panels, scale, tooltips.
    void showPanel (EditorPanel panel);
    EditorPanel getActivePanel() const noexcept { return activePanel; }
    // The child that the last showPanel gave the keyboard focus to (none for Main).
    juce::Component* getPanelFocusTarget() const noexcept { return panelFocusTarget.getComponent(); }

    void setScale (float scale);
    float getDisplayScale() const noexcept { return displayScale; }
    void saveDisplayScale();
    void layoutContent();

    void setShowTooltips (bool on);
    bool getShowTooltips() const noexcept { return showTooltips; }
    // While tooltips are on and the mouse is over the editor.
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    // A press anywhere in the editor commits every open field but the one it lands on.
    void mouseDown (const juce::MouseEvent&) override;

    //==============================================================================
    // The keyboard. No control takes it by default: the editor itself wants it (for its scale
    // chords; Return does nothing here), so a press on a part that takes no keys, or a field,
    // panel or dialog that closes, leaves it with the control that had it before, else with
    // the editor, never with the first control in the order (an arrow that Return would press).
    // In a window of its own the editor takes it when the window opens and when a dialog
    // closes.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    // Commits (or cancels) every field open in the editor: before anything loads a sound, so
    // what was typed lands on the sound it was typed for.
    void commitOpenFields();
    void cancelOpenFields();

    //==============================================================================
    // User presets, in the folder given by userPresetDirectory().
    void saveCurrentPreset (bool saveAs);
    // Writes the current sound under the name. Replacing a file that is there asks first,
    // except when Save (saveAs false) writes the current user preset back to its own file; a
    // file that cannot be replaced (read-only, a folder) is reported without a question. On
    // failure the user is told and nothing changes.
    void writeUserPreset (const juce::String& name, bool saveAs = false);
    void loadPresetFromFile();
    // Loads a chosen file (an empty file: the choice was cancelled); on failure the user is
    // told and nothing changes.
    void applyPresetFile (const juce::File& file);
    void revealUserPresetFolder();

    // How the editor asks and tells the user. The program shows JUCE's dialogs one at a time
    // through the editor's dialog queue (a question or message asked for while another is open
    // waits its turn; a result that arrives after the editor is gone does nothing); tests
    // answer here.
    struct Dialogs
    {
        // Asks for a preset name (Save as); the answer is nothing when cancelled.
        std::function<void (const juce::String& initialName, std::function<void (std::optional<juce::String>)> answer)> askForPresetName;
        // Asks a yes/no question.
        std::function<void (const juce::String& title, const juce::String& question, const juce::String& yesText,
                            std::function<void (bool)> answer)> confirm;
        std::function<void (const juce::String& title, const juce::String& message)> showError;
        // Lets the user pick a file to load; the answer is an empty file when cancelled.
        std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> answer)> chooseFileToLoad;
        // Opens a folder in the file manager, then tells whether that worked (later, on the
        // message thread).
        std::function<void (const juce::File& folder, std::function<void (bool opened)> finished)> revealFolder;
    };
    Dialogs dialogs;
    // The program's dialogs, in the editor's look-and-feel; the controls inside the editor ask
    // through them too (the value prompts).
    AlertDialogs& getAlertDialogs() override { return alerts; }
    // Where the program's dialogs wait their turn.
    DialogQueue& getDialogQueue() noexcept { return alerts.getQueue(); }

    //==============================================================================
    // Factory presets. The arrows step on from the current position, which is 0 while the
    // sound came from no preset: then the next arrow goes to the first preset and the previous
    // arrow to the last. Loading or saving a user preset leaves the position as it was.
    void loadFactoryPresetByIndex (int position);
    void onFactoryPresetLoaded (const juce::String& xmlFileName);
    // Shows the processor's preset identity in the strip: the factory position only for a
    // factory preset, "USER PRESET" for a user preset, a neutral name when there is none, and
    // the unsaved-changes mark. A new factory source (or none) also moves the arrows' position
    // to it.
    void refreshPresetDisplay();
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Snaps every size the host or the corner resizer asks for to one of the four scales.
    class SnapScaleConstrainer final : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    // Children, for tests and the gallery.
    Header& getHeader() noexcept { return header; }
    widgets::StatusFooter& getFooter() noexcept { return footer; }
    widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    widgets::MatrixSlideOut& getMatrixSlideOut() noexcept { return matrixSlideOut; }
    views::SingleCanvasView& getCanvas() noexcept { return *canvas; }
    views::BrowseView& getBrowser() noexcept { return *browser; }
    juce::Component& getContent() noexcept { return content; }
    const presets::Catalogue& getCatalogue() const noexcept { return catalogue; }

    // The 96 x 96 grain drawn over everything (fixed seed: the same in every editor and run).
    static juce::Image makeGrainTile();

    // The editor's 50 ms tick, callable by tests.
    void tick() { pacedTick(); }

private:
    void pacedTick() override;
    void repaintWhereWindowsClosed();
    void updateTooltipWindow (bool mouseOver);
    void installDefaultDialogs();
    // The keyboard to `target` when it still shows in the editor and takes keys, else to the
    // editor.
    void returnFocus (juce::Component* target);
    // The control inside the editor that has the keyboard, or the editor; null when neither.
    juce::Component* focusInsideEditor() const;
    // The window's own keyboard, when it opens and when a dialog closes (see above).
    void takeFocusBackIfPending();
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void parentHierarchyChanged() override;
    void wireCallbacks();
    void performWrite (const juce::File& file, const juce::String& name);
    std::vector<const presets::CatalogueEntry*> factoryList() const;
    // The position of the first factory entry with this XML file name, 0 when there is none.
    int factoryPositionOf (const juce::String& xmlFileName) const;

    QuarvexAudioProcessor& processor;
    LookAndFeel lookAndFeel;
    presets::Catalogue catalogue;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component content;
    Header header;
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    widgets::MatrixSlideOut matrixSlideOut;
    std::unique_ptr<views::SingleCanvasView> canvas;
    std::unique_ptr<views::BrowseView> browser;
    EditorPanel activePanel = EditorPanel::Main;
    int currentPresetIndex = 0;
    bool lastDirty = false;
    // The processor's identity generation as the strip last showed it.
    juce::uint32 lastIdentityGeneration = 0;
    // The identity generation when the strip's rename field opened: the preset it renames.
    juce::uint32 renameGeneration = 0;
    // The screen areas of the program's other windows (menus, dialogs) at the last tick.
    std::vector<juce::Rectangle<int>> otherWindowAreas;
    juce::Image grainTile;
    float displayScale = 1.0f;
    bool showTooltips = true;
    SharedUserSettings settings;
    SnapScaleConstrainer constrainer;
    std::unique_ptr<matrix::ScopedMatrixHooks> matrixHooks;
    juce::Component::SafePointer<juce::Component> panelFocusTarget;
    // Who had the keyboard when a panel or a dialog opened: it gets it back when that closes.
    juce::Component::SafePointer<juce::Component> focusBeforePanel;
    // The last control inside the editor (or the editor) that had the keyboard.
    juce::Component::SafePointer<juce::Component> lastFocusInEditor;
    // The dialog queue's count of closed windows when the editor last looked.
    juce::uint32 dialogsClosedSeen = 0;
    // Until when the editor in a window of its own still takes the keyboard back (0: not).
    juce::uint32 takeFocusUntil = 0;

    // The dialogs of the default Dialogs, owned here so that they go with the editor.
    AlertDialogs alerts;

    // The window's display refresh wakes the message thread anyway: it paces the 50 ms read-outs
    // and the shared clock of the displays, so an idle editor wakes nothing of its own. Last, so
    // that it goes first.
    juce::SharedResourcePointer<MessageTick> sharedTick;
    juce::VBlankAttachment displayRefresh { this, [this] { pulse(); sharedTick->pulse(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace quarvex::ui
