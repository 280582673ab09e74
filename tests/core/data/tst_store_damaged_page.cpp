// A store file with one damaged page: a read that stops there is a failure,
// never a shorter list. The device list read so is moved aside where the user
// finds it, the user is told, and nothing written after it lands in its place.
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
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

    void damagedDeviceListIsSetAsideAndTold()
    {
        constexpr int kDevices = 3000;
        test::TestRoot root;
        auto secrets = std::make_shared<test::MemorySecretStore>();
        const QString folder = AppPaths(root.path()).documents();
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
        }
        const QString path = KvStore::dataFilePath(folder, DeviceData::kDevicesBox);
        QVERIFY(damageMiddlePage(path));

        test::Sandbox next(root.path(), secrets);
        DeviceData &devices = next.context().devices();
        waitTask(devices.initDatabase());
        QVERIFY(!waitTask(devices.getAllDevice()));
        QVERIFY(devices.storageFallbackMode.value());
        QVERIFY(devices.allDevices.size() < kDevices);
        const QStringList kept = setAsideFiles(folder);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(devices.storageFallbackReason.contains(QDir(folder).filePath(kept.first())),
                 qPrintable(devices.storageFallbackReason));
        QVERIFY(devices.storageFallbackReason.contains(QLatin1String("damaged")));
        QFile keptFile(QDir(folder).filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        const QByteArray keptBytes = keptFile.readAll();
        keptFile.close();

        // What the program writes next lands nowhere near the records it could not read.
        DeviceItem added = devices.allDevices.isEmpty() ? DeviceItem() : devices.allDevices.first();
        if (!devices.allDevices.isEmpty()) {
            added.id = -1;
            QVERIFY(!waitTask(devices.insertDevice(added)));
        }
        QVERIFY(!waitTask(devices.getAllDevice()));
        QVERIFY(devices.allDevices.size() < kDevices);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), keptBytes);
    }
};

QTEST_GUILESS_MAIN(TestStoreDamagedPage)
#include "tst_store_damaged_page.moc"
