/*
 * Checks how CommandQueue orders, replaces and drops commands while one of them is running. Each
 * action notes its name in m_runs when it starts, sleeps, then notes it in m_finished, so the
 * tests can tell commands that never started from those that ran to the end. The queue works
 * through the event loop, so the tests poll with QTRY macros until it is idle.
 */
#include "core/common/command_queue.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace kelzo;

class TestCommandQueue : public QObject
{
    Q_OBJECT

    QStringList m_runs;
    QStringList m_finished;

    // An action that records its run under `name` and lasts `ms`.
    CommandQueue::Action action(const QString &name, int ms = 20, bool ok = true, bool throws = false)
    {
        // The lambda isn't a coroutine itself; it passes its captures by value to the static
        // run(), whose coroutine frame keeps its own copies. The action can therefore go on after
        // the queue has dropped the lambda. The test object is passed as a bare pointer and has to
        // outlive the run.
        return [this, name, ms, ok, throws]() -> QCoro::Task<bool> {
            return run(this, name, ms, ok, throws);
        };
    }
    static QCoro::Task<bool> run(TestCommandQueue *self, QString name, int ms, bool ok, bool throws)
    {
        self->m_runs.append(name);
        co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
        self->m_finished.append(name);
        if (throws)
            throw std::runtime_error("device said no");
        co_return ok;
    }

private Q_SLOTS:
    void init()
    {
        m_runs.clear();
        m_finished.clear();
    }

    void order_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("busyFirst");
        QTest::addColumn<QStringList>("expected");
        // Names are key:n, n counting the calls.
        QTest::newRow("A B A while idle: the running A is not replaced")
            << QStringList{"A", "B", "A"} << false << QStringList{"A:1", "B:2", "A:3"};
        // While busy:0 sleeps for 50 ms, A:1 and B:2 wait. A:3 has the same key as A:1 and takes
        // over its place ahead of B:2, so A:1 never runs.
        QTest::newRow("A B A while busy: the waiting A is replaced in place")
            << QStringList{"A", "B", "A"} << true << QStringList{"busy:0", "A:3", "B:2"};
    }
    void order()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, busyFirst);
        QFETCH(QStringList, expected);
        CommandQueue queue;
        if (busyFirst)
            QVERIFY(queue.queueCommand(QStringLiteral("busy"), action(QStringLiteral("busy:0"), 50)));
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY(queue.queueCommand(keys[i], action(keys[i] + QLatin1Char(':') + QString::number(i + 1))));
        QVERIFY(queue.isProcessing());
        QTRY_VERIFY(!queue.isProcessing());
        QCOMPARE(m_runs, expected);
    }

    void pausesBetweenCommandsAndSurvivesFailures()
    {
        CommandQueue queue;
        test::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        // The first action throws and the second returns false; both are logged, and neither may
        // keep the next command from running.
        queue.queueCommand(QStringLiteral("a"), action(QStringLiteral("a"), 0, true, true));
        queue.queueCommand(QStringLiteral("b"), action(QStringLiteral("b"), 0, false));
        queue.queueCommand(QStringLiteral("c"), action(QStringLiteral("c"), 0));
        QTRY_VERIFY(!queue.isProcessing());
        QCOMPARE(m_finished, (QStringList{"a", "b", "c"}));
        // Two gaps, none after the last.
        QVERIFY(clock.elapsed() >= 2 * CommandQueue::kGapMs);
        QVERIFY(log.contains(QStringLiteral("Error executing command a: device said no")));
        QVERIFY(log.contains(QStringLiteral("Command b failed")));
        QVERIFY(log.contains(QStringLiteral("Command queue empty, stopped processing")));
    }

    void disposeAndClear()
    {
        CommandQueue queue;
        queue.queueCommand(QStringLiteral("a"), action(QStringLiteral("a"), 50));
        queue.queueCommand(QStringLiteral("b"), action(QStringLiteral("b")));
        // clear() drops the waiting b but lets the running a finish, and the queue goes on
        // accepting commands.
        queue.clear();
        QVERIFY(queue.queueCommand(QStringLiteral("c"), action(QStringLiteral("c"))));
        QTRY_VERIFY(!queue.isProcessing());
        QCOMPARE(m_runs, (QStringList{"a", "c"}));

        m_runs.clear();
        m_finished.clear();
        queue.queueCommand(QStringLiteral("d"), action(QStringLiteral("d"), 50));
        queue.queueCommand(QStringLiteral("e"), action(QStringLiteral("e")));
        // dispose() also lets the running d finish and drops the waiting e, but it is final: f is
        // refused.
        queue.dispose();
        QVERIFY(!queue.queueCommand(QStringLiteral("f"), action(QStringLiteral("f"))));
        QTRY_COMPARE(m_finished, QStringList{"d"});
        QTRY_VERIFY(!queue.isProcessing());
        QCOMPARE(m_runs, QStringList{"d"});
    }

    void destroyedWhileRunning()
    {
        // The queue is on the heap so that it can be deleted while a is still asleep. The running
        // action has to finish without its queue, and b must never start.
        auto *queue = new CommandQueue;
        queue->queueCommand(QStringLiteral("a"), action(QStringLiteral("a"), 30));
        queue->queueCommand(QStringLiteral("b"), action(QStringLiteral("b")));
        delete queue;
        QTRY_COMPARE(m_finished, QStringList{"a"});
        test::deliverPending(); // the next command would have started now
        QCOMPARE(m_runs, QStringList{"a"});
    }
};

QTEST_GUILESS_MAIN(TestCommandQueue)
#include "tst_command_queue.moc"
