/*
 * Checks that waitTask can drive a QCoro task from plain, non-coroutine test code. It hands back
 * the task's value, lets the task's own exception through to the caller, and throws WaitTimeout
 * when the limit passes first.
 */
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QCoro::Task<int> answerLater(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return 42;
}

QCoro::Task<> failLater()
{
    // Suspending once before the throw makes the exception leave a coroutine that was resumed by
    // the event loop, not one still in its first call.
    co_await answerLater(5ms);
    throw std::runtime_error("device refused the login");
}

} // namespace

class TestWaitTask : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void givesTheValueOrTheTasksOwnError()
    {
        QCOMPARE(kelzo::test::waitTask(answerLater(5ms)), 42);
        try {
            kelzo::test::waitTask(failLater());
            QFAIL("the task's exception did not reach the caller");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("device refused the login"));
        }
    }

    void aTaskThatNeverEndsTimesOutInsteadOfHanging()
    {
        // The task needs 10 s against a limit of 50 ms, so the limit ends the wait.
        QVERIFY_THROWS_EXCEPTION(kelzo::test::WaitTimeout, kelzo::test::waitTask(answerLater(10s), 50ms));
        // The abandoned task still ends cleanly later without touching the waiter.
        QCOMPARE(kelzo::test::waitTask(answerLater(5ms)), 42);
    }
};

QTEST_GUILESS_MAIN(TestWaitTask)
#include "tst_wait_task.moc"
