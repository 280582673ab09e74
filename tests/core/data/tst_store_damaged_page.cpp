// A store file with one damaged page: a read that stops there is a failure,
// never a shorter list. The device list read so is moved aside where the user
// finds it, what could be read becomes the list in a new file on which the
// program goes on, and the user is told at every start until they dismiss it.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "platform/secret_store.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>
#include <map>
#include <unistd.h>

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

// Overwrites the root pages of a table and its indexes (or of the table
// alone, which leaves its keys readable through the index) with bytes that
// are no page.
enum class Roots { withIndexes, tableOnly };
bool damageTablePages(const QString &path, const QString &table, Roots which = Roots::withIndexes)
{
    QList<qint64> roots;
    const QString connection = QStringLiteral("damage-") + table;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE tbl_name = ? AND rootpage > 0 AND (? OR type = 'table')"));
        q.addBindValue(table);
        q.addBindValue(which == Roots::withIndexes);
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

qint64 pageBytesOf(const QByteArray &header)
{
    const qint64 bytes = (quint8(header[16]) << 8) | quint8(header[17]);
    return bytes == 1 ? 65536 : bytes;
}

// The shapes of damage a store file meets: its header, the rest of its first
// page (the schema), one byte of that page (its kind of page), the root page
// of its table (the index of keys left whole), and a page of records in the
// middle of the file.
enum class Damage { header, firstPage, firstPageKind, tableRoot, recordPage };

bool damage(const QString &path, Damage shape)
{
    if (shape == Damage::tableRoot)
        return damageTablePages(path, QStringLiteral("entries"), Roots::tableOnly);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return false;
    const qint64 pageBytes = pageBytesOf(header);
    switch (shape) {
    case Damage::header:
        return file.seek(0) && file.write(QByteArray(100, char(0xa5))) == 100;
    case Damage::firstPage:
        return file.seek(100) && file.write(QByteArray(int(pageBytes - 100), char(0xa5))) == pageBytes - 100;
    case Damage::firstPageKind:
        // A table leaf page, its kind changed to one that does not exist.
        return file.read(1) == QByteArray(1, char(0x0d)) && file.seek(100) && file.write(QByteArray(1, char(0x07))) == 1;
    case Damage::recordPage: {
        const qint64 pages = file.size() / pageBytes;
        for (qint64 page = pages / 2; page < pages - 1; ++page) {
            if (!file.seek(page * pageBytes) || file.read(1) != QByteArray(1, char(0x0d)))
                continue;
            return file.seek(page * pageBytes) && file.write(QByteArray(int(pageBytes / 2), char(0xa5))) == pageBytes / 2;
        }
        return false;
    }
    case Damage::tableRoot:
        break;
    }
    return false;
}

void addDamageRows()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("allLeft"); // every record is still on a page that reads
    QTest::newRow("no database: header overwritten") << int(Damage::header) << true;
    QTest::newRow("first page overwritten after the header") << int(Damage::firstPage) << true;
    QTest::newRow("one byte of the first page") << int(Damage::firstPageKind) << true;
    QTest::newRow("root page of the table") << int(Damage::tableRoot) << true;
    QTest::newRow("a page of records") << int(Damage::recordPage) << false;
}

// Opens the settings box in the store as a box whose file was made
// read-only: it reads, and refuses every write. Permissions do not bind the
// superuser, so a root test process opens it as an ordinary user, with the
// folders on the way opened for that user for that moment.
bool openReadOnly(KvStore &store, const QString &file)
{
    // Side files an earlier read-only connection could not remove.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
        return false;
    const QString folder = QFileInfo(file).absolutePath();
    QList<QPair<QString, QFile::Permissions>> opened;
    if (::geteuid() == 0) {
        opened.append({folder, QFile::permissions(folder)});
        QFile::setPermissions(folder, opened.last().second | QFile::WriteOther | QFile::ExeOther);
        for (QString above = QFileInfo(folder).absolutePath(); above != QDir::rootPath();
             above = QFileInfo(above).absolutePath()) {
            opened.append({above, QFile::permissions(above)});
            QFile::setPermissions(above, opened.last().second | QFile::ExeOther);
        }
        if (::setegid(65534) != 0 || ::seteuid(65534) != 0)
            return false;
    }
    bool ok = true;
    try {
        store.init(folder);
        store.openBox(DeviceData::kSettingsBox);
    } catch (const std::exception &) {
        ok = false;
    }
    if (::getuid() == 0) {
        ok = ::seteuid(0) == 0 && ::setegid(0) == 0 && ok;
        for (const auto &[path, permissions] : std::as_const(opened))
            QFile::setPermissions(path, permissions);
    }
    return ok;
}

QStringList setAsideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("devices.sqlite.corrupt-*")}, QDir::Files);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

DeviceItem roomRecord(int i)
{
    return DeviceItem::fromMap(Json{{"id", -1},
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
}

// Stores that many rooms through the store; answers the highest id given.
qint64 storeRooms(DeviceData &devices, int count)
{
    test::waitTask(devices.initDatabase());
    QList<DeviceItem> records;
    for (int i = 0; i < count; ++i)
        records << roomRecord(i);
    qint64 highest = -1;
    for (const DeviceItem &item : test::waitTask(devices.insertDevices(records)))
        highest = std::max(highest, qint64(item.id.get()));
    return highest;
}

QList<qint64> listedIds(const DeviceData &devices)
{
    QList<qint64> ids;
    for (const DeviceItem &item : devices.allDevices)
        ids << item.id.get();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A root whose device list of 800 rooms has one damaged page, its list's key
// in the key files of the root's private folder, which every process over
// the root reads; what a read of the damaged file gives.
struct DamagedListRoot {
    test::TestRoot root;
    const AppContextOptions options{root.path(), QString()};
    const QString folder = AppPaths(root.path()).documents();
    const QString path = KvStore::dataFilePath(folder, DeviceData::kDevicesBox);
    qint64 highestStored = -1;
    QByteArray damagedBytes;
    QList<qint64> readable;

    bool make(Damage shape = Damage::recordPage)
    {
        {
            AppContext first(options);
            highestStored = storeRooms(first.devices(), 800);
        }
        if (!(shape == Damage::recordPage ? damageMiddlePage(path) : damage(path, shape)))
            return false;
        damagedBytes = bytesOf(path);
        try {
            KvStore::storedReaderOfFile(DeviceData::kDevicesBox, path)();
        } catch (const KvPartialReadError &e) {
            for (const KvStoredEntry &entry : e.readBefore)
                readable << std::get<qint64>(entry.key);
        }
        return !readable.isEmpty() && (shape != Damage::recordPage || readable.size() < 800);
    }

    // Two starts: each lists what the damaged file gives (and, the second,
    // the device the first added, after every id the damaged file held),
    // tells the user where the file is kept, and keeps it untouched.
    void startTwiceAndCheck()
    {
        qint64 addedId = -1;
        for (int start = 0; start < 2; ++start) {
            AppContext next(options);
            DeviceData &devices = next.devices();
            test::waitTask(devices.initDatabase());
            QVERIFY(test::waitTask(devices.getAllDevice()));
            QVERIFY(!devices.storageFallbackMode.value());
            QList<qint64> expected = readable;
            if (start == 1)
                expected << addedId;
            QCOMPARE(listedIds(devices), expected);
            const QStringList kept = setAsideFiles(folder);
            QCOMPARE(kept.size(), 1);
            QVERIFY(devices.damagedListNoticeShown.value());
            QCOMPARE(devices.damagedListFile, QDir(folder).filePath(kept.first()));
            QVERIFY2(devices.damagedListNotice.contains(kept.first()), qPrintable(devices.damagedListNotice));
            QCOMPARE(bytesOf(QDir(folder).filePath(kept.first())), damagedBytes);
            QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
            if (start == 0) {
                DeviceItem added = roomRecord(2000);
                QVERIFY(test::waitTask(devices.insertDevice(added)));
                addedId = added.id.get();
                QVERIFY2(addedId > highestStored, qPrintable(QString::number(addedId)));
            }
        }
    }
};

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

    // A file that is no database any more, whose last writes are still in
    // its write-ahead log: its pages are read with the log's committed pages
    // over them, so those writes are there too.
    void pagesAreReadWithTheirLog()
    {
        test::TestRoot root;
        const QString folder = AppPaths(root.path()).documents();
        const QString copy = folder + QStringLiteral("/copy.sqlite");
        {
            KvStore store;
            store.init(folder);
            std::vector<std::pair<KvKey, Json>> entries;
            for (int i = 0; i < 200; ++i)
                entries.emplace_back(QStringLiteral("key_%1").arg(i, 3, 10, QLatin1Char('0')), Json(std::string(100, 'a')));
            store.openBox(QStringLiteral("settings"))->putAll(entries);
            store.closeAll();
            auto box = store.openBox(QStringLiteral("settings"));
            box->remove(QStringLiteral("key_000"));
            box->put(QStringLiteral("late"), Json("in the log"));
            // Copied while the box is open: the log holds what was written since it opened.
            const QString path = KvStore::dataFilePath(folder, QStringLiteral("settings"));
            QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
            QVERIFY(QFile::copy(path, copy));
            QVERIFY(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
            store.closeAll();
        }
        QVERIFY(damage(copy, Damage::header));
        const KvFileRead read = KvStore::readFileAsFarAsItGoes(QStringLiteral("settings"), copy);
        QVERIFY(!read.whole);
        std::map<QString, QByteArray> values;
        for (const KvStoredEntry &entry : read.entries)
            values.emplace(std::get<QString>(entry.key), entry.stored);
        QCOMPARE(values.size(), size_t(200));
        QCOMPARE(values.count(QStringLiteral("key_000")), size_t(0));
        QCOMPARE(values[QStringLiteral("late")], QByteArray("\"in the log\""));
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
                records << roomRecord(i);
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
            // What the list is now of what it held, how to get the rest back,
            // and where the damaged file is: its name, and the program's data
            // folder as such with its path.
            notice = QStringLiteral("Your device list was damaged; %1 of its %2 devices were read. An earlier export "
                                    "can bring back the rest (App Settings \u2192 Load raw configuration). The damaged "
                                    "file is kept as %3 in the program's data folder, %4.")
                         .arg(read)
                         .arg(kDevices)
                         .arg(kept.first(), QDir::toNativeSeparators(folder));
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

    // Every shape of damage is the same to the user: what can still be read
    // is the list (every record where the record pages are whole, whatever
    // SQLite makes of the header and the schema), the damaged file is kept
    // aside byte for byte and named at every start, and a device added takes
    // an id after every id the damaged file held.
    void everyShapeOfDamageIsSetUpAndTold_data() { addDamageRows(); }
    void everyShapeOfDamageIsSetUpAndTold()
    {
        QFETCH(int, shape);
        QFETCH(bool, allLeft);
        test::TestRoot root;
        auto secrets = std::make_shared<test::MemorySecretStore>();
        const QString folder = AppPaths(root.path()).documents();
        QList<qint64> stored;
        {
            test::Sandbox first(root.path(), secrets);
            storeRooms(first.context().devices(), 300);
            stored = listedIds(first.context().devices());
        }
        const qint64 highestStored = stored.last();
        const QString path = KvStore::dataFilePath(folder, DeviceData::kDevicesBox);
        QVERIFY(damage(path, Damage(shape)));
        const QByteArray damagedBytes = bytesOf(path);

        QList<qint64> listed;
        qint64 addedId = -1;
        for (int start = 0; start < 2; ++start) {
            test::Sandbox next(root.path(), secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QVERIFY2(!devices.storageFallbackMode.value(), qPrintable(devices.storageFallbackReason));
            const QStringList kept = setAsideFiles(folder);
            QCOMPARE(kept.size(), 1);
            const QString keptPath = QDir(folder).filePath(kept.first());
            QCOMPARE(bytesOf(keptPath), damagedBytes);
            QVERIFY(devices.damagedListNoticeShown.value());
            QCOMPARE(devices.damagedListFile, keptPath);
            QVERIFY2(devices.damagedListNotice.contains(QStringLiteral("The damaged file is kept as %1 in the program's "
                                                                       "data folder, %2.")
                                                            .arg(kept.first(), QDir::toNativeSeparators(folder))),
                     qPrintable(devices.damagedListNotice));
            if (start == 0) {
                listed = listedIds(devices);
                if (allLeft) {
                    QCOMPARE(listed, stored);
                } else {
                    // Only the records of the damaged page are missing: those after it are there.
                    QVERIFY2(listed.size() > 250 && listed.size() < stored.size(), qPrintable(QString::number(listed.size())));
                    QVERIFY(listed.contains(stored.first()) && listed.contains(highestStored));
                }
                QVERIFY2(devices.damagedListNotice.contains(QString::number(listed.size())), qPrintable(devices.damagedListNotice));
                DeviceItem added = roomRecord(1000);
                QVERIFY(waitTask(devices.insertDevice(added)));
                addedId = added.id.get();
                QVERIFY2(addedId > highestStored, qPrintable(QString::number(addedId)));
            } else {
                QCOMPARE(listedIds(devices), listed << addedId);
            }
        }
    }

    // A damaged settings box, in every shape: the device list beside it opens
    // and is listed; what could be read of the settings is kept in a new box,
    // the damaged file aside byte for byte, and the user is told, at every
    // start until dismissed, which settings went back to their defaults.
    void damagedSettingsKeepTheDeviceListAndAreTold_data() { addDamageRows(); }
    void damagedSettingsKeepTheDeviceListAndAreTold()
    {
        QFETCH(int, shape);
        QFETCH(bool, allLeft);
        test::TestRoot root;
        auto secrets = std::make_shared<test::MemorySecretStore>();
        const QString folder = AppPaths(root.path()).documents();
        QList<qint64> stored;
        QStringList keys;
        {
            test::Sandbox first(root.path(), secrets);
            storeRooms(first.context().devices(), 100);
            stored = listedIds(first.context().devices());
            for (int i = 0; i < 600; ++i) {
                keys << QStringLiteral("setting_%1").arg(i, 4, 10, QLatin1Char('0'));
                first.context().settings().setNow(keys.last(), QString(300, QChar(u'a' + i % 26)));
            }
        }
        const QString path = KvStore::dataFilePath(folder, DeviceData::kSettingsBox);
        QVERIFY(damage(path, Damage(shape)));
        const QByteArray damagedBytes = bytesOf(path);

        QStringList keptSettings;
        for (const bool dismiss : {false, true}) {
            test::Sandbox next(root.path(), secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QVERIFY2(!devices.storageFallbackMode.value(), qPrintable(devices.storageFallbackReason));
            QCOMPARE(listedIds(devices), stored);
            const QStringList kept = QDir(folder).entryList({QStringLiteral("app_prefs.sqlite.corrupt-*")}, QDir::Files);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(bytesOf(QDir(folder).filePath(kept.first())), damagedBytes);
            QVERIFY(devices.damagedSettingsNoticeShown.value());
            QCOMPARE(devices.damagedSettingsFile, QDir(folder).filePath(kept.first()));
            const QString &notice = devices.damagedSettingsNotice;
            QVERIFY2(notice.contains(kept.first()), qPrintable(notice));
            QStringList lost;
            QStringList read;
            for (const QString &key : std::as_const(keys))
                (next.context().settings().getNow(key) ? read : lost) << key;
            if (keptSettings.isEmpty())
                keptSettings = read;
            QCOMPARE(read, keptSettings);
            QVERIFY2(notice.contains(QStringLiteral(" could be read and were kept")), qPrintable(notice));
            if (allLeft) {
                QCOMPARE(lost, QStringList());
            } else {
                QVERIFY2(!lost.isEmpty() && lost.size() < 100, qPrintable(QString::number(lost.size())));
                // The settings back at their defaults are named, as far as the notice has room.
                QVERIFY2(notice.contains(QStringLiteral("these are back at their defaults: ")) && notice.contains(lost.first()),
                         qPrintable(notice));
            }
            if (dismiss) {
                devices.dismissDamagedSettingsNotice();
                QVERIFY(!devices.damagedSettingsNoticeShown.value());
            }
        }
        test::Sandbox after(root.path(), secrets);
        waitTask(after.context().devices().initDatabase());
        QVERIFY(!after.context().devices().damagedSettingsNoticeShown.value());
    }

    // A settings box that refuses writes cannot keep the notice of a
    // damaged list: the list is not moved aside but read in memory, and the
    // next start tells again; once the box takes writes the list is set up.
    void noticeThatCannotBeKeptLeavesTheListInPlace()
    {
        test::TestRoot root;
        auto secrets = std::make_shared<test::MemorySecretStore>();
        const QString folder = AppPaths(root.path()).documents();
        QList<qint64> stored;
        {
            test::Sandbox first(root.path(), secrets);
            storeRooms(first.context().devices(), 50);
            stored = listedIds(first.context().devices());
        }
        const QString path = KvStore::dataFilePath(folder, DeviceData::kDevicesBox);
        const QString settings = KvStore::dataFilePath(folder, DeviceData::kSettingsBox);
        QVERIFY(damage(path, Damage::firstPage));
        const QByteArray damagedBytes = bytesOf(path);
        for (int start = 0; start < 2; ++start) {
            test::Sandbox next(root.path(), secrets);
            QVERIFY(openReadOnly(next.context().kv(), settings));
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(!waitTask(devices.getAllDevice()));
            QVERIFY(devices.storageFallbackMode.value());
            QVERIFY2(devices.storageFallbackReason.contains(QStringLiteral("The damaged file stays at %1.").arg(path)),
                     qPrintable(devices.storageFallbackReason));
            QCOMPARE(listedIds(devices), stored);
            QCOMPARE(bytesOf(path), damagedBytes);
            QVERIFY(setAsideFiles(folder).isEmpty());
        }
        QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner));
        QFile::remove(settings + QStringLiteral("-wal"));
        QFile::remove(settings + QStringLiteral("-shm"));
        test::Sandbox writable(root.path(), secrets);
        DeviceData &devices = writable.context().devices();
        waitTask(devices.initDatabase());
        QVERIFY(waitTask(devices.getAllDevice()));
        QVERIFY(!devices.storageFallbackMode.value());
        QCOMPARE(listedIds(devices), stored);
        QVERIFY(devices.damagedListNoticeShown.value());
        QCOMPARE(setAsideFiles(folder).size(), 1);
    }

    // The notice says only what is true at each start: the count of devices
    // read while the list holds devices, and the kept file while it is there.
    void noticeSaysOnlyWhatIsTrue()
    {
        test::TestRoot root;
        auto secrets = std::make_shared<test::MemorySecretStore>();
        const QString folder = AppPaths(root.path()).documents();
        {
            test::Sandbox first(root.path(), secrets);
            storeRooms(first.context().devices(), 20);
        }
        const QString path = KvStore::dataFilePath(folder, DeviceData::kDevicesBox);
        QVERIFY(damage(path, Damage::firstPage));
        QString kept;
        {
            test::Sandbox damaged(root.path(), secrets);
            DeviceData &devices = damaged.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QCOMPARE(devices.allDevices.size(), 20);
            kept = devices.damagedListFile;
            QVERIFY(devices.damagedListNotice.startsWith(
                QStringLiteral("Your device list was damaged; all 20 of its devices were read. The damaged file is kept as ")));
            // The user deletes every device, and the kept file.
            for (const DeviceItem &item : QList<DeviceItem>(devices.allDevices))
                QVERIFY(waitTask(devices.deleteDevice(item.id.get())));
            QCOMPARE(devices.damagedListNotice,
                     QStringLiteral("Your device list was damaged. The damaged file is kept as %1 in the program's data "
                                    "folder, %2.")
                         .arg(QFileInfo(kept).fileName(), QDir::toNativeSeparators(folder)));
        }
        QVERIFY(QFile::remove(kept));
        test::Sandbox next(root.path(), secrets);
        DeviceData &devices = next.context().devices();
        waitTask(devices.initDatabase());
        QVERIFY(waitTask(devices.getAllDevice()));
        QVERIFY(devices.damagedListNoticeShown.value());
        QCOMPARE(devices.damagedListNotice,
                 QStringLiteral("Your device list was damaged. The damaged file, kept as %1, is no longer in the "
                                "program's data folder.")
                     .arg(QFileInfo(kept).fileName()));
        QVERIFY(devices.damagedListFile.isEmpty());
    }

    // The program stops (killed, nothing closed) after each step of setting
    // up the new list; the next two starts list the devices the damaged file
    // gives and tell the user, and a device added takes an id after every id
    // the damaged file held.
    void rescueStoppedAfterAnyStepLosesNothing_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("notice stored") << int(DeviceData::DamagedListStep::noticeStored);
        QTest::newRow("new list written") << int(DeviceData::DamagedListStep::newListWritten);
        QTest::newRow("damaged file kept") << int(DeviceData::DamagedListStep::damagedFileKept);
        QTest::newRow("new list in place") << int(DeviceData::DamagedListStep::newListInPlace);
    }
    void rescueStoppedAfterAnyStepLosesNothing()
    {
        QFETCH(int, step);
        DamagedListRoot damaged;
        QVERIFY(damaged.make());
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelzo_device_rescue_child"),
                    {damaged.root.path(), QString::number(step)});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.readAllStandardOutput(), QByteArray("stopped\n"));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        damaged.startTwiceAndCheck();
    }

    // An earlier version moved the damaged file aside first and stored the
    // notice last: a start stopped in between left the list missing, or
    // made anew and empty, with no word of the file. The next starts take
    // that file up again all the same.
    // Also a file whose damage leaves its seal check unreadable (no database
    // any more): it is this list's when a record in it opens with the list's key.
    void listLeftEmptyByAnEarlierVersionIsTakenUp_data()
    {
        QTest::addColumn<bool>("emptyListMade");
        QTest::addColumn<int>("shape");
        QTest::newRow("list missing") << false << int(Damage::recordPage);
        QTest::newRow("empty list made") << true << int(Damage::recordPage);
        QTest::newRow("list missing, kept file no database") << false << int(Damage::header);
        QTest::newRow("empty list made, kept file no database") << true << int(Damage::header);
    }
    void listLeftEmptyByAnEarlierVersionIsTakenUp()
    {
        QFETCH(bool, emptyListMade);
        QFETCH(int, shape);
        DamagedListRoot damaged;
        QVERIFY(damaged.make(Damage(shape)));
        QVERIFY(QFile::rename(damaged.path, damaged.path + QStringLiteral(".corrupt-2026-01-02T03-04-05.678")));
        if (emptyListMade) {
            AppContext context(damaged.options);
            const QByteArray key = test::waitTask(context.secrets().readSecret(DeviceData::kDevicesKeyName)).secret;
            KvStore store;
            store.init(damaged.folder);
            store.openBox(DeviceData::kDevicesBox, key);
            store.closeAll();
        }
        damaged.startTwiceAndCheck();
    }
};

QTEST_GUILESS_MAIN(TestStoreDamagedPage)
#include "tst_store_damaged_page.moc"
