#include "ui/widgets/DialogQueue.h"

namespace quarvex::ui
{
namespace
{
// Deletes the window once the message that is running has returned: a window's modal
// callback is called by JUCE, which may still look at the window when the callback returns.
void deleteLater (std::unique_ptr<juce::Component> window)
{
    if (window != nullptr)
        juce::MessageManager::callAsync ([w = std::shared_ptr<juce::Component> (std::move (window))] {});
}
} // namespace

DialogQueue::DialogQueue() : presenter (&DialogQueue::openAlertWindow)
{
}

DialogQueue::~DialogQueue()
{
    closeAll();
}

void DialogQueue::closeAll()
{
    waiting.clear();
    showingAnswer = nullptr;
    isShowing = false;
    ++showingSerial;
    // A modal window deleted here is cancelled by JUCE; its callback then finds it is no longer
    // the one showing (or the queue gone).
    showingWindow = nullptr;
}

void DialogQueue::setPresenter (Presenter newPresenter)
{
    presenter = std::move (newPresenter);
}

void DialogQueue::show (Dialog dialog)
{
    waiting.push_back (std::move (dialog));

    if (! answering)
        showNext();
}

void DialogQueue::showNext()
{
    if (isShowing || waiting.empty())
        return;

    auto dialog = std::move (waiting.front());
    waiting.pop_front();

    isShowing = true;
    showingAnswer = std::move (dialog.answer);
    const auto serial = ++showingSerial;

    showingWindow = presenter (dialog, [self = juce::WeakReference<DialogQueue> (this), serial] (int result, const juce::String& fieldText)
    {
        if (self != nullptr)
            self->closed (serial, result, fieldText);
    });
}

void DialogQueue::closed (juce::uint32 serial, int result, const juce::String& fieldText)
{
    if (! isShowing || serial != showingSerial)
        return;

    isShowing = false;
    auto answer = std::move (showingAnswer);
    showingAnswer = nullptr;
    deleteLater (std::move (showingWindow));

    const juce::WeakReference<DialogQueue> self (this);
    answering = true;

    if (answer)
        answer (result, fieldText);

    if (self == nullptr)
        return;

    answering = false;
    showNext();
}

std::unique_ptr<juce::Component> DialogQueue::openAlertWindow (const Dialog& dialog, Closed closed)
{
    auto window = std::make_unique<juce::AlertWindow> (dialog.title, dialog.message, dialog.icon);

    if (dialog.fieldName.isNotEmpty())
        window->addTextEditor (dialog.fieldName, dialog.fieldText, dialog.fieldLabel, false);

    for (const auto& button : dialog.buttons)
        window->addButton (button.text, button.result, button.shortcut);

    const juce::Component::SafePointer<juce::AlertWindow> shown (window.get());
    window->enterModalState (true, juce::ModalCallbackFunction::create ([shown, field = dialog.fieldName, closed] (int result)
    {
        const auto text = shown != nullptr && field.isNotEmpty() ? shown->getTextEditorContents (field) : juce::String();

        if (closed)
            closed (result, text);
    }), false);

    return window;
}
} // namespace quarvex::ui
