// A store file with one damaged page: a read that stops there is a failure,
// never a shorter list. The device list read so is moved aside where the user
// finds it, what could be read becomes the list in a new file on which the
// program goes on, and the user is told at every start until they dismiss it.
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Overwrites the first half of a page in the middle of an SQLite file, so
// that a read over the whole table meets it.
bool damageMiddlePage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return false;
    qint64 pageBytes = (quint8(header[16]) << 8) | quint8(header[17]);
    if (pageBytes == 1)
        pageBytes = 65536;
    const qint64 pages = file.size() / pageBytes;
    if (pages < 8)
        return false;
    return file.seek(pages / 2 * pageBytes) && file.write(QByteArray(int(pageBytes / 2), char(0xa5))) == pageBytes / 2;
}

// Overwrites the root pages of a table and its indexes with bytes that are
// no page.
bool damageTablePages(const QString &path, const QString &table)
{
    QList<qint64> roots;
    const QString connection = QStringLiteral("damage-") + table;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE tbl_name = ? AND rootpage > 0"));
        q.addBindValue(table);
        if (q.exec())
            while (q.next())
                roots << q.value(0).toLongLong();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QFile file(path);
    if (roots.isEmpty() || !file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = file.read(100);
    qint64 pageBytes = (quint8(header[16]) << 8) | quint8(header[17]);
    if (pageBytes == 1)
        pageBytes = 65536;
    for (const qint64 root : std::as_const(roots))
        if (!file.seek((root - 1) * pageBytes) || file.write(QByteArray(int(pageBytes), char(0xa5))) != pageBytes)
            return false;
    return true;
}

QStringList setAsideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("devices.sqlite.corrupt-*")}, QDir::Files);
}

} // namespace

class TestStoreDamagedPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsOfADamagedBoxFail_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("many keys at once") << QStringLiteral("getMany");
        QTest::newRow("every entry") << QStringLiteral("entries");
        QTest::newRow("every entry, another connection") << QStringLiteral("storedReader");
    }
    void readsOfADamagedBoxFail()
    {
        QFETCH(QString, read);
        test::TestRoot root;
        const QString folder = AppPaths(root.path()).documents();
        std::vector<KvKey> keys;
        {
            KvStore store;
            store.init(folder);
            auto box = store.openBox(QStringLiteral("settings"));
            std::vector<std::pair<KvKey, Json>> entries;
            for (int i = 0; i < 2000; ++i) {
                keys.push_back(QStringLiteral("key_%1").arg(i, 4, 10, QLatin1Char('0')));
                entries.emplace_back(keys.back(), Json(std::string(300, char('a' + i % 26))));
            }
            box->putAll(entries);
            store.closeAll();
        }
        QVERIFY(damageMiddlePage(KvStore::dataFilePath(folder, QStringLiteral("settings"))));
        KvStore store;
        store.init(folder);
        auto box = store.openBox(QStringLiteral("settings"));
        if (read == QLatin1String("getMany")) {
            // Keys over the whole box, fewer than one statement can look up.
            std::vector<KvKey> spread;
            for (size_t i = 0; i < keys.size(); i += 5)
                spread.push_back(keys[i]);
            QVERIFY_THROWS_EXCEPTION(KvStoreError, box->getMany(spread));
            // Not kept as the answer either.
            QVERIFY_THROWS_EXCEPTION(KvStoreError, box->getMany(spread));
        } else if (read == QLatin1String("entries")) {
            QVERIFY_THROWS_EXCEPTION(KvStoreError, box->entries());
        } else {
            QVERIFY_THROWS_EXCEPTION(KvStoreError, box->storedReader()());
        }
        store.closeAll();
    }

    // A single-row read that meets a damaged page fails too: the seal
    // check of a box being opened, and the probe of whether its file is sealed.
    void singleRowReadsOfADamagedPageFail()
    {
        test::TestRoot root;
        const QString folder = AppPaths(root.path()).documents();
        const QByteArray key(32, 'k');
        {
            KvStore store;
            store.init(folder);
            store.openBox(QStringLiteral("devices"), key)->put(qint64(1), Json("a"));
            store.closeAll();
        }
        const QString path = KvStore::dataFilePath(folder, QStringLiteral("devices"));
        QVERIFY(damageTablePages(path, QStringLiteral("meta")));
        QVERIFY_THROWS_EXCEPTION(KvStoreError, KvStore::fileIsSealed(folder, QStringLiteral("devices")));
        KvStore store;
        store.init(folder);
        QVERIFY_THROWS_EXCEPTION(KvStoreError, store.openBox(QStringLiteral("devices"), key));
    }

    // A list of 3,000 with one damaged page: the devices read are the list,
    // kept in a new file that takes what is added; the damaged file is set
    // aside untouched, and the next start lists the same devices and tells
    // the user again, until they dismiss it.
    void damagedDeviceListIsSetAsideAndTold()
    {
        constexpr int kDevices = 3000;
        test::TestRoot root;
        auto secrets = std::make_shared<test::MemorySecretStore>();
        const QString folder = AppPaths(root.path()).documents();
        qint64 highestStored = -1;
        {
            test::Sandbox first(root.path(), secrets);
            waitTask(first.context().devices().initDatabase());
            QList<DeviceItem> records;
            for (int i = 0; i < kDevices; ++i)
                records << DeviceItem::fromMap(Json{{"id", -1},
                                                    {"tag", QStringLiteral("Room %1").arg(i)},
                                                    {"ipaddr", QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1)},
                                                    {"username", "admin"},
                                                    {"password", "secret"},
                                                    {"modelid", 10002},
                                                    {"kvId", "-2"},
                                                    {"kvIdAlt", ""},
                                                    {"displayName", "Layout Device"},
                                                    {"modenamelist", ""},
                                                    {"portnamelist", ""},
                                                    {"savemodelist", ""},
                                                    {"data", ""},
                                                    {"layoutData", ""},
                                                    {"listorder", i}});
            QCOMPARE(waitTask(first.context().devices().insertDevices(records)).size(), kDevices);
            for (const DeviceItem &item : std::as_const(first.context().devices().allDevices))
                highestStored = std::max(highestStored, qint64(item.id.get()));
        }
        const QString path = KvStore::dataFilePath(folder, DeviceData::kDevicesBox);
        QVERIFY(damageMiddlePage(path));

        QStringList listed;
        QByteArray keptBytes;
        QString keptPath;
        QString notice;
        {
            test::Sandbox damaged(root.path(), secrets);
            DeviceData &devices = damaged.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QVERIFY(!devices.storageFallbackMode.value());
            const qsizetype read = devices.allDevices.size();
            QVERIFY(read > 0 && read < kDevices);
            const QStringList kept = setAsideFiles(folder);
            QCOMPARE(kept.size(), 1);
            keptPath = QDir(folder).filePath(kept.first());
            QVERIFY(devices.damagedListNoticeShown.value());
            // What the list is now, what is missing, how to get it back, and
            // where the damaged file is: its name and its folder, not the whole path.
            notice = QStringLiteral("Your saved device list was damaged. The %1 devices that could be read are your "
                                    "device list now; the devices stored after the damaged part are missing. If you "
                                    "exported your configuration, App Settings \u2192 Load raw configuration brings "
                                    "them back. The damaged file is kept as %2 in the folder \u201c%3\u201d.")
                         .arg(read)
                         .arg(kept.first(), QDir(folder).dirName());
            QCOMPARE(devices.damagedListNotice, notice);
            QCOMPARE(devices.damagedListFile, keptPath);
            QFile keptFile(keptPath);
            QVERIFY(keptFile.open(QIODevice::ReadOnly));
            keptBytes = keptFile.readAll();

            DeviceItem added = devices.allDevices.first();
            added.id = -1;
            added.tag = QStringLiteral("Added while damaged");
            QVERIFY(waitTask(devices.insertDevice(added)));
            QCOMPARE(devices.allDevices.size(), read + 1);
            // The new device takes no id of a record left in the damaged file.
            const auto addedItem = std::find_if(devices.allDevices.cbegin(), devices.allDevices.cend(),
                                                [](const DeviceItem &item) { return item.tag.get() == "Added while damaged"; });
            QVERIFY(addedItem != devices.allDevices.cend());
            QVERIFY2(addedItem->id.get() > highestStored, qPrintable(QString::number(addedItem->id.get())));
            for (const DeviceItem &item : std::as_const(devices.allDevices))
                listed << QStringLiteral("%1 %2").arg(item.id.get()).arg(item.tag.get());
        }

        for (const bool dismiss : {false, true}) {
            test::Sandbox next(root.path(), secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QStringList again;
            for (const DeviceItem &item : std::as_const(devices.allDevices))
                again << QStringLiteral("%1 %2").arg(item.id.get()).arg(item.tag.get());
            QCOMPARE(again, listed);
            QCOMPARE(devices.damagedListNoticeShown.value(), !dismiss);
            if (!dismiss) {
                QCOMPARE(devices.damagedListNotice, notice);
                QCOMPARE(devices.damagedListFile, keptPath);
                devices.dismissDamagedListNotice();
                QVERIFY(devices.damagedListFile.isEmpty());
            }
        }
        QCOMPARE(setAsideFiles(folder).size(), 1);
        QFile keptFile(keptPath);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), keptBytes);
    }
};

QTEST_GUILESS_MAIN(TestStoreDamagedPage)
#include "tst_store_damaged_page.moc"
