#include "ui/widgets/DialogQueue.h"
#include "support/DialogTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using quarvex::ui::DialogQueue;

namespace
{
DialogQueue::Dialog dialog (const juce::String& title, juce::StringArray& answers)
{
    DialogQueue::Dialog d;
    d.title = title;
    d.message = "Message of " + title;
    d.buttons = { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } };
    d.answer = [&answers, title] (int result, const juce::String&) { answers.add (title + " " + juce::String (result)); };
    return d;
}
} // namespace

// Closing the dialog that shows (a prompt whose owner went away, a replaced prompt) brings the
// next waiting one at once, in turn, and the closed one is never answered; its window goes.
// Closing one that waits drops it without a window or an answer, and the one that shows stays.
// A ticket already answered or closed changes nothing.
TEST (DialogQueueTest, ClosingADialogShowsTheNextOneThatWaits)
{
    DialogQueue queue;
    dialogtest::PresentedDialogs dialogs (queue);
    juce::StringArray answers;

    const auto first = queue.show (dialog ("First", answers));
    const auto second = queue.show (dialog ("Second", answers));
    const auto third = queue.show (dialog ("Third", answers));
    const auto fourth = queue.show (dialog ("Fourth", answers));
    ASSERT_EQ (dialogs.showingTitle(), "First");
    ASSERT_EQ (queue.getNumWaiting(), 3);

    queue.close (first);
    EXPECT_EQ (dialogs.showingTitle(), "Second");
    EXPECT_EQ (queue.getNumWaiting(), 2);
    EXPECT_EQ (dialogs.presented[0].window.getComponent(), nullptr);

    queue.close (third);   // waiting: dropped, never shown
    EXPECT_EQ (dialogs.showingTitle(), "Second");
    EXPECT_EQ (queue.getNumWaiting(), 1);

    queue.close (first);   // closed already
    EXPECT_EQ (dialogs.showingTitle(), "Second");

    queue.close (second);
    EXPECT_EQ (dialogs.showingTitle(), "Fourth");
    EXPECT_EQ (queue.getNumWaiting(), 0);

    dialogs.click ("OK");
    queue.close (fourth);  // answered already
    EXPECT_EQ (dialogs.showingTitle(), "(none)");

    ASSERT_EQ (dialogs.presented.size(), 3u);
    EXPECT_EQ (dialogs.presented[1].dialog.title, "Second");
    EXPECT_EQ (dialogs.presented[2].dialog.title, "Fourth");
    EXPECT_EQ (answers, juce::StringArray ("Fourth 1"));

    // A dialog asked for after all that shows at once.
    queue.show (dialog ("Fifth", answers));
    EXPECT_EQ (dialogs.showingTitle(), "Fifth");
}

// An answer that closes the dialog showing next (its own follow-up, already queued) and asks
// for another: the one asked for shows once the answer has returned.
TEST (DialogQueueTest, AnAnswerThatClosesTheNextDialogLetsTheOneAfterShow)
{
    DialogQueue queue;
    dialogtest::PresentedDialogs dialogs (queue);
    juce::StringArray answers;

    DialogQueue::Ticket second = 0;
    auto first = dialog ("First", answers);
    first.answer = [&] (int, const juce::String&)
    {
        queue.close (second);
        queue.show (dialog ("Third", answers));
    };

    queue.show (std::move (first));
    second = queue.show (dialog ("Second", answers));
    dialogs.click ("OK");

    EXPECT_EQ (dialogs.showingTitle(), "Third");
    EXPECT_EQ (queue.getNumWaiting(), 0);
    ASSERT_EQ (dialogs.presented.size(), 2u);
    EXPECT_EQ (dialogs.presented[1].dialog.title, "Third");
}

// Every window that closes is counted, however it closes (answered, closed by its ticket, with
// all the others), and nothing else is: a dialog dropped while it waits had no window. An owner
// that looks now and then learns of a window that opened and closed in between.
TEST (DialogQueueTest, CountsEveryWindowThatCloses)
{
    DialogQueue queue;
    dialogtest::PresentedDialogs dialogs (queue);
    juce::StringArray answers;
    EXPECT_EQ (queue.getClosedWindowCount(), 0u);

    queue.show (dialog ("Answered", answers));
    const auto closedByTicket = queue.show (dialog ("Closed by its ticket", answers));
    const auto dropped = queue.show (dialog ("Dropped while waiting", answers));
    queue.show (dialog ("Closed with all", answers));

    dialogs.click ("OK");
    EXPECT_EQ (queue.getClosedWindowCount(), 1u);

    queue.close (dropped);
    EXPECT_EQ (queue.getClosedWindowCount(), 1u);

    queue.close (closedByTicket);
    queue.close (closedByTicket);
    EXPECT_EQ (queue.getClosedWindowCount(), 2u);
    ASSERT_EQ (dialogs.showingTitle(), "Closed with all");

    queue.closeAll();
    queue.closeAll();
    EXPECT_EQ (queue.getClosedWindowCount(), 3u);
    EXPECT_EQ (answers, juce::StringArray ("Answered 1"));
}
