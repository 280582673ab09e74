// The timer of the waits a user sets: it fires once per start and never
// before its time, whatever the length; a restart begins the wait anew, and
// the awaitable form waits as long. Only lower bounds are checked: a loaded
// machine may take longer.
#include "core/layout/exec/minimum_wait_timer.h"
#include "support/wait_task.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::waitTask;

namespace {

constexpr qint64 kNsPerMs = 1'000'000;

void addLengths()
{
    QTest::addColumn<int>("ms");
    for (int ms : {0, 1, 3, 21, 100, 257, 400})
        QTest::addRow("%d ms", ms) << ms;
}

QByteArray took(qint64 ns)
{
    return QByteArray::number(double(ns) / 1e6) + " ms";
}

} // namespace

class TestMinimumWaitTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firesOnceAndNeverEarly_data() { addLengths(); }
    void firesOnceAndNeverEarly()
    {
        QFETCH(int, ms);
        MinimumWaitTimer timer;
        QCOMPARE(timer.timerType(), Qt::PreciseTimer);
        QSignalSpy fired(&timer, &MinimumWaitTimer::timeout);
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            timer.start(ms);
            QVERIFY(timer.isActive());
            QVERIFY(fired.wait(ms + 10000));
            const qint64 ns = clock.nsecsElapsed();
            QVERIFY2(ns >= ms * kNsPerMs, took(ns).constData());
            QCOMPARE(fired.count(), run + 1);
            QVERIFY(!timer.isActive());
        }
    }
    void awaitedWaitIsNeverShort_data() { addLengths(); }
    void awaitedWaitIsNeverShort()
    {
        QFETCH(int, ms);
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            waitTask(waitAtLeast(ms), std::chrono::milliseconds(ms + 10000));
            const qint64 ns = clock.nsecsElapsed();
            QVERIFY2(ns >= ms * kNsPerMs, took(ns).constData());
        }
    }

    // A start while running begins the wait again from then.
    void restartBeginsAnew()
    {
        MinimumWaitTimer timer;
        QSignalSpy fired(&timer, &MinimumWaitTimer::timeout);
        timer.start(50);
        QElapsedTimer clock;
        clock.start();
        timer.start(120);
        QVERIFY(fired.wait(10000));
        QVERIFY2(clock.nsecsElapsed() >= 120 * kNsPerMs, took(clock.nsecsElapsed()).constData());
        QCOMPARE(fired.count(), 1);
    }
};

QTEST_MAIN(TestMinimumWaitTimer)
#include "tst_minimum_wait_timer.moc"
