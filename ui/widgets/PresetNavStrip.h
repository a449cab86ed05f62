#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quarvex::ui::widgets
{
// The preset area of the header: previous and next arrows, the position ("PRESET 03 / 64")
// over the preset's name, and a BROWSE button. A click on the name renames the preset in place;
// a right-click on it offers save, save as, load from file and reveal folder. The strip owns
// no preset logic: it shows what the editor gives it and reports every action through a callback.
// A rename left open ends (is committed) before an arrow or BROWSE reports its click, so that it
// names the preset it began on, not the one the click brings.
class PresetNavStrip : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    // The previous (direction 0, chevron pointing left) or next (1) arrow.
    class ArrowButton final : public juce::Button
    {
    public:
        ArrowButton (const juce::String& name, int direction);
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        const int direction;
    };

    // The outlined BROWSE button.
    class BrowseButton final : public juce::Button
    {
    public:
        BrowseButton();
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    // Menu item ids of the name's right-click menu.
    enum MenuItem
    {
        saveItem = 1,
        saveAsItem = 2,
        loadItem = 3,
        revealFolderItem = 4
    };

    PresetNavStrip();
    ~PresetNavStrip() override;

    std::function<void()> onPrev;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void()> onRenameStarted;                      // the rename field has opened
    std::function<void (const juce::String& name)> onRename;   // a rename was committed, with the trimmed text
    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onLoad;
    std::function<void()> onRevealFolder;

    // The unsaved-changes mark that the editor appends to the name.
    static const juce::String unsavedMark;
    // The text without the unsaved-changes marks at its end (and the blanks before them).
    static juce::String withoutUnsavedMark (const juce::String& text);

    // The text the name line shows in maxWidth, measured with widthOf: the name itself when it
    // fits or has no unsaved-changes mark (drawText then adds its own ellipsis); otherwise the
    // longest start of it that fits before "..." and the mark.
    static juce::String fitName (const juce::String& name, float maxWidth,
                                 const std::function<float (const juce::String&)>& widthOf);

    // The name line, shown exactly as given (the editor appends its unsaved-changes marker
    // " *", which stays in sight when a long name is cut short).
    void setPresetName (const juce::String& name);

    // Positions that are no place in the factory list: a user preset, and a sound that no
    // preset loaded.
    static constexpr int userPosition = -1;
    static constexpr int noPosition = 0;
    // The position line: "PRESET 03 / 64" for a factory preset (index from 1), "USER PRESET"
    // for userPosition and "PRESET -- / 64" for noPosition (or any other index below 1).
    void setPresetPosition (int index, int count);
    juce::String positionText() const;

    const juce::String& getPresetName() const noexcept { return presetName; }
    int getPresetIndex() const noexcept { return presetIndex; }
    int getPresetCount() const noexcept { return presetCount; }

    // The area a press on the name counts in: x from 36 to w - 132, the lower half.
    juce::Rectangle<int> nameHitArea() const;

    // The name's right-click menu.
    static juce::PopupMenu buildMenu();
    void handleMenuResult (int id);

    // Opens the field with the name, without its unsaved-changes mark; a committed name never
    // ends in the mark.
    void beginRename();
    void commitRename();
    void cancelRename();
    juce::TextEditor* getRenameEditor() const noexcept { return renameEditor.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    ArrowButton prevButton { "prev", 0 };
    ArrowButton nextButton { "next", 1 };
    BrowseButton browseButton;

private:
    void removeRenameEditor();

    int presetIndex = 1;
    int presetCount = 1;
    juce::String presetName;
    std::unique_ptr<juce::TextEditor> renameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNavStrip)
};
} // namespace quarvex::ui::widgets
