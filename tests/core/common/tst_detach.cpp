/*
 * Hands coroutines that succeed or fail in different ways to detach() and checks what reaches the
 * log and the notice callback. Nobody awaits these tasks, so they report progress through a shared
 * bool. The tests wait on that flag or on the log while the event loop runs, except where the task
 * throws before its first suspension.
 */
#include "core/common/detach.h"
#include "platform/kelzo_exception.h"
#include "support/log_capture.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace std::chrono_literals;

namespace {

enum class Ending { succeeds, throwsAtOnce, throwsLater, throwsOther, valueThenThrows };

// Suspends through the event loop, so what follows in the awaiting coroutine runs later and not
// inside the call that started it.
QCoro::Task<> pause()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5ms);
    co_await timer;
}

// The flag is shared by value: the coroutine frame keeps it alive even if a failed check has
// already ended the test function.
QCoro::Task<> endAs(Ending ending, std::shared_ptr<bool> finished)
{
    if (ending == Ending::throwsAtOnce)
        throw KelzoException(QStringLiteral("disk full"));
    co_await pause();
    *finished = true;
    if (ending == Ending::throwsLater)
        throw KelzoException(QStringLiteral("disk full"));
    // An int carries no message, hence the "an unknown error" text expected for this ending.
    if (ending == Ending::throwsOther)
        throw 7;
}

QCoro::Task<int> valueOrThrow(std::shared_ptr<bool> finished)
{
    co_await pause();
    *finished = true;
    throw KelzoException(QStringLiteral("disk full"));
    co_return 1;
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestDetach : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failuresAreLoggedAndTold_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("reported"); // empty: nothing reported
        QTest::newRow("succeeds") << Ending::succeeds << "";
        QTest::newRow("throws before it waits") << Ending::throwsAtOnce << "Saving failed: disk full";
        QTest::newRow("throws after it waited") << Ending::throwsLater << "Saving failed: disk full";
        QTest::newRow("throws something else") << Ending::throwsOther << "Saving failed: an unknown error";
        QTest::newRow("a task with a result") << Ending::valueThenThrows << "Saving failed: disk full";
    }
    void failuresAreLoggedAndTold()
    {
        QFETCH(Ending, ending);
        QFETCH(QString, reported);
        test::LogCapture log;
        QStringList told;
        auto finished = std::make_shared<bool>(false);
        const FailureNotice tell = [&told](const QString &message) { told << message; };
        if (ending == Ending::valueThenThrows)
            detach(valueOrThrow(finished), QStringLiteral("Saving"), tell);
        else
            detach(endAs(ending, finished), QStringLiteral("Saving"), tell);
        // throwsAtOnce leaves before the flag is set, so waiting for it would time out.
        if (ending != Ending::throwsAtOnce)
            QTRY_VERIFY(*finished);
        QCoreApplication::processEvents();
        QCOMPARE(told, reported.isEmpty() ? QStringList() : QStringList{reported});
        // Checks both directions: the row that succeeds must leave no "Saving failed" in the log.
        QCOMPARE(log.contains(QStringLiteral("Saving failed")), !reported.isEmpty());
        if (!reported.isEmpty())
            QVERIFY(log.contains(reported));
    }

    // Telling the user may fail too (the page is gone): the failure stays in the log.
    void aFailingNoticeIsLogged()
    {
        test::LogCapture log;
        auto finished = std::make_shared<bool>(false);
        detach(endAs(Ending::throwsLater, finished), QStringLiteral("Saving"),
               [](const QString &) { throw KelzoException(QStringLiteral("no page")); });
        // Waits on the log and not on the flag, which is set before the throw and so before the
        // notice runs.
        QTRY_VERIFY(log.contains(QStringLiteral("Telling the user failed too: no page")));
        QVERIFY(log.contains(QStringLiteral("Saving failed: disk full")));
    }
};

QTEST_GUILESS_MAIN(TestDetach)
#include "tst_detach.moc"
