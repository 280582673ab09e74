/*
 * Checks how a coroutine started from a widget and left to run reports its end. detachShown gets a
 * page, a task and a label; a failure becomes a bar on the page, or a log line once the page is
 * gone. The tasks come from failAfter, which throws after a delay, and from ask, which waits for a
 * dialog and notes its answer in a shared record.
 */
#include "platform/kelzo_exception.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QCoro/QCoroTimer>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace std::chrono_literals;

namespace {

// The timer is a local of the coroutine, so it lives in the coroutine's frame while the task is
// suspended. The exception leaves through the task, not through the caller of failAfter.
QCoro::Task<> failAfter(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    throw KelzoException(QStringLiteral("the switch did not answer"));
}

// Gives an empty string while there is no bar, so it can be polled until the bar appears.
QString barText(QWidget *page)
{
    QWidget *bar = pageMessageBar(page);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
    return label ? label->text() : QString();
}

struct Answers
{
    int count = 0;
    // Neither Rejected (0) nor Accepted (1), so an answer that did not come cannot pass for one.
    int last = -1;
};

// The record is held by shared pointer, so a late wake-up would still have a valid place to write
// to.
QCoro::Task<> ask(QDialog *dialog, std::shared_ptr<Answers> answers)
{
    const int answer = co_await execAsync(dialog);
    answers->last = answer;
    ++answers->count;
}

} // namespace

class TestDetachShown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void aFailureShowsOnThePage()
    {
        QWidget page;
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        detachShown(&page, failAfter(5ms), QStringLiteral("Routing"));
        QTRY_COMPARE(barText(&page), QStringLiteral("Routing failed: the switch did not answer"));
        test::saveScreenshot(&page, QStringLiteral("detach_shown_failure"));
    }

    // The page closed before the task failed: the failure is logged, nothing is shown.
    void aClosedPageOnlyLogs()
    {
        test::LogCapture log;
        auto page = std::make_unique<QWidget>();
        page->show();
        detachShown(page.get(), failAfter(20ms), QStringLiteral("Routing"));
        // The page goes well before the 20 ms are over, so the failure finds no widget to show
        // itself on.
        page.reset();
        QTRY_VERIFY(log.contains(QStringLiteral("Routing failed: the switch did not answer")));
        QVERIFY(!log.contains(QStringLiteral("Telling the user failed too")));
    }

    // A dialog that finishes twice (its reject run by two connections) answers
    // once: the second finish wakes nothing, after the asking coroutine ended.
    void aDialogThatFinishesTwiceAnswersOnce()
    {
        QWidget page;
        page.show();
        auto *dialog = new QDialog(&page);
        auto answers = std::make_shared<Answers>();
        detachShown(&page, ask(dialog, answers), QStringLiteral("asking"));
        QTRY_VERIFY(dialog->isVisible());
        QPointer<QDialog> shown(dialog);
        dialog->reject();
        dialog->reject();
        QTRY_COMPARE(answers->count, 1);
        QCOMPARE(answers->last, int(QDialog::Rejected));
        // Waiting for the dialog's deletion and then letting events settle gives a second wake-up
        // time to raise the count before it is checked again.
        QTRY_VERIFY(!shown);
        test::settle();
        QCOMPARE(answers->count, 1);
    }
};

QTEST_MAIN(TestDetachShown)
#include "tst_detach_shown.moc"
