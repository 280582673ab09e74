// A process killed while it saves layouts leaves each of them, on the next
// start, either as it was before the save or as last saved; never torn.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/layout/storage/layout_storage.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

using namespace kelzo;
using namespace kelzo::layout;

// The saving is done by a separate child program given the same root directory, so the test
// process can open what the kill left behind in a fresh AppContext. The row number sets how many
// report lines are awaited before the kill.
class TestLayoutStorageKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSaverLeavesEveryLayoutWhole_data()
    {
        QTest::addColumn<int>("linesBeforeKill");
        QTest::newRow("early") << 9;
        QTest::newRow("later") << 43;
    }
    void killedSaverLeavesEveryLayoutWhole()
    {
        QFETCH(int, linesBeforeKill);
        test::TestRoot root;
        QProcess saver;
        saver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelzo_layout_save_child"), {root.path()});
        QVERIFY(saver.waitForStarted());
        QByteArray out;
        // The loop also ends when the child stops running, so a child that quits early falls
        // through to the checks below.
        while (out.count('\n') < linesBeforeKill && saver.state() == QProcess::Running) {
            saver.waitForReadyRead(10000);
            out += saver.readAllStandardOutput();
        }
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a save. The
        // CrashExit check then shows that it did not end normally.
        QCOMPARE(::kill(pid_t(saver.processId()), SIGKILL), 0);
        QVERIFY(saver.waitForFinished(10000));
        // Takes in reports written between the last read and the kill; without them a device could
        // seem to be several rounds ahead of its last report.
        out += saver.readAllStandardOutput();
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        // The last round each device reported stored; a line cut short by the
        // kill does not count.
        QHash<qint64, qint64> acknowledged;
        const QList<QByteArray> lines = out.split('\n');
        // The piece after the last newline is left out: "1 4\n2 4\n3" gives two reports and
        // ignores "3". A later line for the same device replaces the earlier one.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split(' ');
            QCOMPARE(fields.size(), 2);
            acknowledged[fields[0].toLongLong()] = fields[1].toLongLong();
        }
        QVERIFY(lines.size() > linesBeforeKill);

        AppContext reopened(AppContextOptions{root.path(), QString()});
        test::waitTask(reopened.devices().initDatabase());
        QVERIFY(test::waitTask(reopened.devices().getAllDevice()));
        QVERIFY(!reopened.devices().storageFallbackMode.value());
        QCOMPARE(reopened.devices().allDevices.size(), 4);
        for (const DeviceItem &record : reopened.devices().allDevices) {
            const LayoutLoadOutcome outcome = reopened.layouts().loadLayoutWithOutcome(record);
            QVERIFY2(outcome.issues.isEmpty() && !outcome.usedLenientReader,
                     qPrintable(outcome.issues.value(0).message));
            const QString name = outcome.model->name.value_or(QString());
            QVERIFY2(name.startsWith(QLatin1String("round ")), qPrintable(name));
            QCOMPARE(outcome.model->pages.first()->components.size(), 300);
            const qint64 round = name.mid(6).toLongLong();
            const qint64 stored = acknowledged.value(record.id, 0);
            // The kill can fall after a round is stored but before it is reported, so one round
            // ahead is allowed. With 4 reported, 4 and 5 pass while 3 and 6 fail; a device without
            // a report counts as 0.
            QVERIFY2(round == stored || round == stored + 1,
                     qPrintable(QStringLiteral("device %1 holds round %2, last stored %3")
                                    .arg(record.id.get())
                                    .arg(round)
                                    .arg(stored)));
        }
    }
};

QTEST_GUILESS_MAIN(TestLayoutStorageKill)
#include "tst_layout_storage_kill.moc"
