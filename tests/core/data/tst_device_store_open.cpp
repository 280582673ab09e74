#include "core/data/app_data.h"
#include "support/sandbox.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "store_child.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/read_only_folder.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace kelzo;

namespace {
void writeJunk(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
}
} // namespace

class TestDeviceStoreOpen : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    QString docs() { return context().paths().documents(); }
    QString devicesFile() { return KvStore::dataFilePath(docs(), DeviceData::kDevicesBox); }
    QString settingsFile() { return KvStore::dataFilePath(docs(), DeviceData::kSettingsBox); }
    QStringList corruptFiles() { return QDir(docs()).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files); }


private Q_SLOTS:
    void init()
    {
        start();
        devices().openRetryDelaysMs = {0, 20, 20, 20};
    }
    void cleanup()
    {
        stop();
    }

    void opensAndStaysOpen()
    {
        QSignalSpy fallback(&devices().storageFallbackMode, &NotifyingBool::changed);
        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(devices().hasDevicesBox());
        QVERIFY(settings().isOpen());
        QVERIFY(devices()._verifyDatabaseHealth());
        QCOMPARE(fallback.count(), 0);
        kelzo::test::waitTask(devices().initDatabase());
        QCOMPARE(log.lines().filter(QStringLiteral("Device store initialised")).size(), 1);
    }

    // Attempt 1 meets a lock held elsewhere; the holder lets go and attempt 2 opens.
    void retryAfterTransientLock()
    {
        devices().openRetryDelaysMs = {0, 250, 1000, 3000};
        QLockFile other(KvStore::lockFilePath(docs(), DeviceData::kSettingsBox));
        QVERIFY(other.tryLock(0));
        QTimer::singleShot(50, &devices().storageFallbackMode, [&other] { other.unlock(); });
        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(devices().hasDevicesBox());
        QVERIFY(settings().isOpen());
        QVERIFY(!devices().storageFallbackMode.value());
        QVERIFY(log.contains(QStringLiteral("Opening the device store failed (attempt 1)")));
        QVERIFY(!log.contains(QStringLiteral("attempt 2")));
        QVERIFY(corruptFiles().isEmpty());
    }

    // A box file that is no database does not open on a later attempt
    // either: it is set aside at once, byte for byte, and a box made from
    // what it gives (nothing here) takes its place, so the store keeps
    // running on disk; the user is told of each at every start until they
    // dismiss it, and a box that opened keeps its records.
    void unreadableFilesAreSetAsideAndTold_data()
    {
        QTest::addColumn<bool>("devicesBad");
        QTest::addColumn<bool>("settingsBad");
        QTest::newRow("devices only") << true << false;
        QTest::newRow("settings only") << false << true;
        QTest::newRow("both") << true << true;
    }
    void unreadableFilesAreSetAsideAndTold()
    {
        QFETCH(bool, devicesBad);
        QFETCH(bool, settingsBad);
        // A healthy devices box with a record, made first.
        kelzo::test::waitTask(devices().initDatabase());
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("Keep"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(d)));
        settings().setNow(QStringLiteral("kept_setting"), QStringLiteral("yes"));
        fresh();
        if (devicesBad) {
            QFile::remove(devicesFile() + QStringLiteral("-wal"));
            writeJunk(devicesFile());
        }
        if (settingsBad)
            writeJunk(settingsFile());

        for (int start = 0; start < 2; ++start) {
            test::LogCapture log;
            kelzo::test::waitTask(devices().initDatabase());
            QVERIFY(!devices().storageFallbackMode.value());
            QVERIFY(devices().hasDevicesBox());
            QVERIFY(settings().isOpen());
            QVERIFY(!log.contains(QStringLiteral("Opening the device store failed")));
            QCOMPARE(corruptFiles().filter(QRegularExpression(QStringLiteral("\\.corrupt-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.\\d{3}$"))).size(),
                     int(devicesBad) + int(settingsBad));
            QCOMPARE(devices().damagedListNoticeShown.value(), devicesBad);
            QCOMPARE(devices().damagedSettingsNoticeShown.value(), settingsBad);
            if (devicesBad)
                QVERIFY2(devices().damagedListNotice.startsWith(
                             QStringLiteral("Your device list was damaged, and none of its devices could be read.")),
                         qPrintable(devices().damagedListNotice));
            if (settingsBad)
                QVERIFY2(devices().damagedSettingsNotice.startsWith(
                             QStringLiteral("Your app settings were damaged and none of them could be read")),
                         qPrintable(devices().damagedSettingsNotice));
            QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
            QCOMPARE(devices().allDevices.size(), devicesBad ? start : 1);
            QCOMPARE(settings().getNow(QStringLiteral("kept_setting")).has_value(), !settingsBad);
            if (devicesBad && start == 0) {
                // No id of the damaged list can be read: new ones start after
                // a margin, which the log names.
                QVERIFY(log.contains(QStringLiteral("new devices take ids from %1 on").arg(DeviceData::kUnknownIdsMargin)));
                DeviceItem added = test::deviceRecord(-1, QStringLiteral("Added"), 0);
                QVERIFY(kelzo::test::waitTask(devices().insertDevice(added)));
                QCOMPARE(added.id.get(), DeviceData::kUnknownIdsMargin);
            }
            fresh();
        }
    }

    // A disk that takes no more bytes: the log says that the lock file could
    // not be created and the system's reason, and blames no other process.
    void lockFileThatCannotBeWritten()
    {
        struct rlimit previous {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        struct rlimit none = previous;
        none.rlim_cur = 0;
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(devices().storageFallbackMode.value());
        // The system's words for the error, in the user's language.
        const QString reason = QStringLiteral("could not be created (%1)").arg(QString::fromLocal8Bit(std::strerror(EFBIG)));
        QVERIFY2(log.contains(QStringLiteral(".lock ") + reason), qPrintable(log.lines().join(u'\n')));
        QVERIFY2(log.contains(QStringLiteral("Device store unavailable after retries (")), qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.contains(QStringLiteral("another process")));
        QVERIFY(!log.contains(QStringLiteral("file-sync")));
    }

    // A second instance holds the store: its files are never moved.
    void liveSecondInstanceKeepsItsFiles()
    {
        kelzo::test::waitTask(devices().initDatabase());
        const QByteArray key = secrets().secrets.value(DeviceData::kDevicesKeyName);
        fresh();
        devices().openRetryDelaysMs = {0, 20, 20, 20};
        QProcess holder;
        QVERIFY(test::startStoreChild(holder, QStringLiteral("hold"), rootPath(), key));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(devices().storageFallbackMode.value());
        QVERIFY(log.contains(QStringLiteral("in use by another process")));
        QVERIFY(log.contains(QStringLiteral("still locked by another process or a file-sync service")));
        QVERIFY(corruptFiles().isEmpty());
        QVERIFY(QFile::exists(devicesFile()));
        holder.kill();
        holder.waitForFinished();

        // Once it is gone (even killed) the store opens normally.
        fresh();
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
    }

    // A holder killed after it made its lock file and before it wrote its
    // owner leaves an empty file: nobody holds it, so the boxes open with
    // their records and nothing is moved aside.
    void emptyLockFileOfAKilledHolder_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("devices") << QStringList{DeviceData::kDevicesBox};
        QTest::newRow("settings") << QStringList{DeviceData::kSettingsBox};
        QTest::newRow("both") << QStringList{DeviceData::kDevicesBox, DeviceData::kSettingsBox};
    }
    void emptyLockFileOfAKilledHolder()
    {
        QFETCH(QStringList, boxes);
        kelzo::test::waitTask(devices().initDatabase());
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("Keep"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(d)));
        settings().setNow(QStringLiteral("kept_setting"), QStringLiteral("yes"));
        fresh();
        devices().openRetryDelaysMs = {0, 20, 20, 20};
        for (const QString &name : boxes) {
            QFile lock(KvStore::lockFilePath(docs(), name));
            QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }

        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY2(!devices().storageFallbackMode.value(), qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.contains(QStringLiteral("Opening the device store failed")));
        QVERIFY(corruptFiles().isEmpty());
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(devices().allDevices.size(), 1);
        QCOMPARE(devices().allDevices.first().tag.get(), QStringLiteral("Keep"));
        QCOMPARE(settings().getNow(QStringLiteral("kept_setting")), std::optional<QString>(QStringLiteral("yes")));
    }

    // A live holder that has its lock but has not yet written its owner is
    // still a holder: its boxes are refused and its files stay.
    void liveHolderWithoutOwnerIsRefused()
    {
        kelzo::test::waitTask(devices().initDatabase());
        fresh();
        devices().openRetryDelaysMs = {0, 20, 20, 20};
        QProcess holder;
        QVERIFY(test::startStoreChild(holder, QStringLiteral("unwritten"), rootPath(), QByteArrayLiteral("-")));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
        QCOMPARE(QFileInfo(KvStore::lockFilePath(docs(), DeviceData::kDevicesBox)).size(), 0);
        QVERIFY(KvStore::isLockedByOtherProcess(docs(), DeviceData::kDevicesBox));

        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(devices().storageFallbackMode.value());
        QVERIFY(log.contains(QStringLiteral("in use by another process")));
        QVERIFY(corruptFiles().isEmpty());
        QVERIFY(QFile::exists(KvStore::lockFilePath(docs(), DeviceData::kDevicesBox)));
        holder.kill();
        holder.waitForFinished();

        fresh();
        QVERIFY(!KvStore::isLockedByOtherProcess(docs(), DeviceData::kDevicesBox));
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
    }

    // Without its key an encrypted list is neither replaced by a new key nor moved aside.
    void missingKeyLeavesDataInPlace()
    {
        kelzo::test::waitTask(devices().initDatabase());
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("Keep"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(d)));
        const auto key = secrets().secrets.value(DeviceData::kDevicesKeyName);
        fresh();
        devices().openRetryDelaysMs = {0, 20, 20, 20};
        secrets().secrets.clear();
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(devices().storageFallbackMode.value());
        QVERIFY(secrets().secrets.isEmpty());
        QVERIFY(corruptFiles().isEmpty());
        secrets().secrets.insert(DeviceData::kDevicesKeyName, key);
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(devices().allDevices.size(), 1);
    }

    // A data folder that cannot be written: the store runs in memory, and
    // the words on screen say why, where, and what to do.
    void dataFolderThatCannotBeWrittenIsTold()
    {
        kelzo::test::waitTask(devices().initDatabase());
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("Keep"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(d)));
        fresh();
        devices().openRetryDelaysMs = {0, 20, 20, 20};
        {
            test::ReadOnlyFolder readOnly(docs());
            QVERIFY(readOnly.ok());
            kelzo::test::waitTask(devices().initDatabase());
        }
        QVERIFY(devices().storageFallbackMode.value());
        const QString &reason = devices().storageFallbackReason;
        QVERIFY2(reason.startsWith(QStringLiteral("Kelzo Control cannot write to its data folder, %1 (%2).")
                                       .arg(QDir::toNativeSeparators(docs()), QString::fromLocal8Bit(std::strerror(EACCES)))),
                 qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("Give your user the right to write to that folder")), qPrintable(reason));
        // Nothing was moved: once the folder is writable the list is there.
        QVERIFY(corruptFiles().isEmpty());
        fresh();
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(devices().allDevices.size(), 1);
    }

    // A store file of 0 bytes at a first start (made, then the start was
    // stopped) is no damage: no key and no other file tells of a list.
    void emptyFileOfAFirstStartIsNoDamage_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("devices") << DeviceData::kDevicesBox;
        QTest::newRow("settings") << DeviceData::kSettingsBox;
    }
    void emptyFileOfAFirstStartIsNoDamage()
    {
        QFETCH(QString, box);
        QDir().mkpath(docs());
        QFile empty(KvStore::dataFilePath(docs(), box));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
        QVERIFY(!devices().damagedListNoticeShown.value());
        QVERIFY(!devices().damagedSettingsNoticeShown.value());
        QVERIFY(corruptFiles().isEmpty());
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("First"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(d)));
        QCOMPARE(d.id.get(), qint64(0));
    }

    void quarantineOfMissingFilesMovesNothing()
    {
        test::LogCapture log;
        QVERIFY(!devices()._quarantineStoreFiles());
        QVERIFY(log.lines().filter(QStringLiteral("Quarantined")).isEmpty());
    }
};

STORE_CHILD_MAIN(TestDeviceStoreOpen)
#include "tst_device_store_open.moc"
