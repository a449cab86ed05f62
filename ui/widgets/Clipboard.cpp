/*
 * Chooses between the system clipboard and a replacement set through replaceClipboard. The choice
 * lives in one file-scope pointer, which clipboard() reads on every call.
 */
#include "ui/widgets/Clipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace quarvex::ui::widgets
{
namespace
{
class SystemClipboard final : public Clipboard
{
public:
    void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    juce::String getText() override { return juce::SystemClipboard::getTextFromClipboard(); }
};

Clipboard* replacementClipboard = nullptr;
} // namespace

Clipboard& clipboard()
{
    // Created on first use and kept for the rest of the program; returned whenever no replacement
    // is set.
    static SystemClipboard system;
    return replacementClipboard != nullptr ? *replacementClipboard : system;
}

Clipboard* replaceClipboard (Clipboard* replacement)
{
    // Returns the previous pointer, so a caller can put it back afterwards.
    return std::exchange (replacementClipboard, replacement);
}
} // namespace quarvex::ui::widgets
