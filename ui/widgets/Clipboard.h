#pragma once

#include <juce_core/juce_core.h>

namespace quarvex::ui::widgets
{
// The clipboard that controls copy to and paste from. By default the system clipboard; a
// replacement (for example an in-memory one) can be put in its place.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() = 0;
};

// The clipboard in use (message thread).
Clipboard& clipboard();

// Puts `replacement` in use, or the system clipboard again for null; returns the one it
// replaced (null when that was the system clipboard). The caller keeps ownership and keeps
// the replacement alive while it is in use.
Clipboard* replaceClipboard (Clipboard* replacement);
} // namespace quarvex::ui::widgets
