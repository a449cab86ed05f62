/*
 * Runs a window's dialogs one at a time. show() queues a dialog under a nonzero ticket, and
 * showNext() opens the front one through the presenter when nothing shows. The window's callback
 * reaches closed() through a weak reference; closed() hands the answer over, parks the window for
 * later deletion and opens the next. close() and closeAll() end a window without an answer by
 * deleting it.
 */
#include "ui/widgets/DialogQueue.h"

#include "ui/widgets/FileChooserWindow.h"
#include "ui/widgets/QueuedDialogWindow.h"

#include <algorithm>

namespace quarvex::ui
{
DialogQueue::DialogQueue() : presenter (&DialogQueue::openAlertWindow)
{
}

DialogQueue::~DialogQueue()
{
    // Cleared first, so callbacks of windows deleted below find the queue gone and do nothing.
    masterReference.clear();
    closeAll();
    closedWindows.clear();
}

void DialogQueue::closeAll()
{
    if (showingTicket != 0)
        ++closedWindowCount;

    waiting.clear();
    showingAnswer = nullptr;
    showingTicket = 0;
    // A modal window deleted here is cancelled by JUCE; its callback then finds it is no longer
    // the one showing (or the queue gone).
    showingWindow = nullptr;
}

void DialogQueue::close (Ticket ticket)
{
    if (ticket == 0)
        return;

    if (ticket == showingTicket)
    {
        ++closedWindowCount;
        showingAnswer = nullptr;
        showingTicket = 0;
        // Deleted, its modal state is cancelled; its callback finds it is no longer the one showing.
        showingWindow = nullptr;

        // Inside an answer, closed() opens the next dialog once the answer has returned.
        if (! answering)
            showNext();

        return;
    }

    waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [ticket] (const Waiting& w) { return w.ticket == ticket; }),
                   waiting.end());
}

void DialogQueue::setLookAndFeel (juce::LookAndFeel* ownersLookAndFeel)
{
    lookAndFeel = ownersLookAndFeel != nullptr ? ownersLookAndFeel : &programLookAndFeel;
}

void DialogQueue::setPresenter (Presenter newPresenter)
{
    presenter = std::move (newPresenter);
}

DialogQueue::Ticket DialogQueue::show (Dialog dialog)
{
    // Skips 0 on wrap-around, since 0 means no dialog shows: after 4294967295 the next ticket is
    // 1.
    if (++lastTicket == 0)
        ++lastTicket;

    waiting.push_back ({ lastTicket, std::move (dialog) });
    const auto ticket = lastTicket;

    if (! answering)
        showNext();

    return ticket;
}

void DialogQueue::showNext()
{
    // Only one window at a time; the front dialog waits until closed() or close() clears the
    // showing ticket.
    if (showingTicket != 0 || waiting.empty())
        return;

    auto next = std::move (waiting.front());
    waiting.pop_front();

    showingTicket = next.ticket;
    showingAnswer = std::move (next.dialog.answer);

    showingWindow = presenter (next.dialog, *lookAndFeel,
                               [self = juce::WeakReference<DialogQueue> (this), ticket = next.ticket] (int result, const juce::String& fieldText)
                               {
                                   if (self != nullptr)
                                       self->closed (ticket, result, fieldText);
                               });
}

void DialogQueue::closed (Ticket ticket, int result, const juce::String& fieldText)
{
    // Ignores a stale callback: a window ended by close() or closeAll() no longer has the showing
    // ticket.
    if (ticket == 0 || ticket != showingTicket)
        return;

    showingTicket = 0;
    ++closedWindowCount;
    auto answer = std::move (showingAnswer);
    showingAnswer = nullptr;

    if (showingWindow != nullptr)
    {
        closedWindows.push_back (std::move (showingWindow));
        deleteClosedWindowsLater();
    }

    // The answer may destroy the queue; the weak reference tells whether the members may still be
    // touched afterwards.
    const juce::WeakReference<DialogQueue> self (this);
    answering = true;

    if (answer)
        answer (result, fieldText);

    if (self == nullptr)
        return;

    answering = false;
    showNext();
}

void DialogQueue::deleteClosedWindowsLater()
{
    juce::MessageManager::callAsync ([self = juce::WeakReference<DialogQueue> (this)]
    {
        if (self != nullptr)
            self->closedWindows.clear();
    });
}

std::unique_ptr<juce::Component> DialogQueue::openAlertWindow (const Dialog& dialog, juce::LookAndFeel& lookAndFeel, Closed closed)
{
    std::unique_ptr<QueuedDialogWindow> window;

    if (dialog.fileChoice.has_value())
        window = std::make_unique<FileChooserWindow> (dialog, lookAndFeel);
    else
        window = std::make_unique<QueuedDialogWindow> (dialog, lookAndFeel);

    window->open (std::move (closed));
    return window;
}
} // namespace quarvex::ui
