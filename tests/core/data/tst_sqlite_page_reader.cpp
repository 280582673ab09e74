// The reader of a damaged store file's pages: it finds the page size from
// what reads, takes log frames at the log's own page size and past a frame
// that fails its checks, and copies no more than a small multiple of the
// bytes it is given however the file's cells point at one another.
#include "core/data/kv_store.h"
#include "core/data/sqlite_page_reader.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>
#include <QtTest>
#include <cstring>
#include <map>
#include <set>

using namespace kelzo;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

std::set<QString> textKeys(const std::vector<SqliteRecord> &rows)
{
    std::set<QString> keys;
    for (const SqliteRecord &row : rows)
        if (row.size() == 2 && row[0].type == SqliteValue::Type::text && row[1].type == SqliteValue::Type::blob)
            keys.insert(QString::fromUtf8(row[0].bytes));
    return keys;
}

QString entryKey(int i) { return QStringLiteral("key_%1").arg(i, 4, 10, QLatin1Char('0')); }

// A box's file and its log as a process killed after its last writes left
// them: 200 entries written and closed, then, in the log, `late` more (one
// write each) and key_0000 removed; `begunAgain`: then the log checkpointed,
// and one more write, which SQLite puts at the log's start under a new salt,
// before the older frames still there.
struct BoxWithLog {
    QByteArray file;
    QByteArray wal;
    std::set<QString> keys; // what the box holds after every write
};

BoxWithLog boxWithLog(const QString &folder, int late, bool begunAgain = false)
{
    BoxWithLog out;
    const QString name = QStringLiteral("settings");
    const QString path = KvStore::dataFilePath(folder, name);
    KvStore store;
    store.init(folder);
    std::vector<std::pair<KvKey, Json>> entries;
    for (int i = 0; i < 200; ++i) {
        entries.emplace_back(entryKey(i), Json(std::string(100 + i, 'a')));
        out.keys.insert(entryKey(i));
    }
    store.openBox(name)->putAll(entries);
    store.closeAll();
    auto box = store.openBox(name);
    box->remove(entryKey(0));
    out.keys.erase(entryKey(0));
    for (int i = 0; i < late; ++i) {
        box->put(QStringLiteral("late_%1").arg(i), Json("in the log"));
        out.keys.insert(QStringLiteral("late_%1").arg(i));
    }
    if (begunAgain) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("checkpoint"));
            db.setDatabaseName(path);
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("checkpoint"));
        box->put(QStringLiteral("after_checkpoint"), Json("at the log's start"));
        out.keys.insert(QStringLiteral("after_checkpoint"));
    }
    out.file = readBytes(path);
    out.wal = readBytes(path + QStringLiteral("-wal"));
    store.closeAll();
    return out;
}

// A page of `size` bytes: page 1's file header before it when `first`.
QByteArray filePage(qint64 size, bool first, quint32 pages)
{
    QByteArray page(int(size), '\0');
    if (first) {
        page.replace(0, 16, QByteArray("SQLite format 3\0", 16));
        qToBigEndian<quint16>(quint16(size == 65536 ? 1 : size), page.data() + 16);
        page[18] = 1;
        page[19] = 1;
        page[21] = 64;
        page[22] = 32;
        page[23] = 32;
        qToBigEndian<quint32>(pages, page.data() + 28);
        qToBigEndian<quint32>(4, page.data() + 44);
        qToBigEndian<quint32>(1, page.data() + 56);
        page[100] = char(0x0d); // an empty table leaf: the schema
        qToBigEndian<quint16>(quint16(size), page.data() + 105);
    }
    return page;
}

QByteArray varint(quint64 value)
{
    QByteArray out;
    QByteArray reversed;
    reversed.append(char(value & 0x7f));
    value >>= 7;
    while (value) {
        reversed.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    for (auto it = reversed.crbegin(); it != reversed.crend(); ++it)
        out.append(*it);
    return out;
}

// A table leaf page whose cells are `cell` at `offsets` (where a cell may
// be named more than once).
QByteArray leafPage(qint64 size, const QByteArray &cell, int cells, int distinct)
{
    QByteArray page(int(size), '\0');
    page[0] = char(0x0d);
    qToBigEndian<quint16>(quint16(cells), page.data() + 3);
    qint64 content = size;
    QList<qint64> offsets;
    for (int i = 0; i < distinct; ++i) {
        content -= cell.size();
        page.replace(int(content), cell.size(), cell);
        offsets << content;
    }
    qToBigEndian<quint16>(quint16(content), page.data() + 5);
    for (int i = 0; i < cells; ++i)
        qToBigEndian<quint16>(quint16(offsets[i % distinct]), page.data() + 8 + 2 * i);
    return page;
}

// The cell of a row (rowid 1, an integer key 7, then a blob) whose record
// takes `payload` bytes, `local` of them on the leaf and the rest in the
// overflow chain from `overflow` on.
QByteArray tableCell(qint64 payload, qint64 local, quint32 overflow)
{
    // The record: its header's length, the two types, the key's byte, the blob.
    qint64 blob = payload - 5;
    while (3 + varint(quint64(12 + 2 * blob)).size() + blob > payload)
        --blob;
    QByteArray header = varint(quint64(12 + 2 * blob));
    QByteArray record;
    record.append(char(2 + header.size()));
    record.append(char(1));
    record.append(header);
    record.append(char(7));
    record.append(QByteArray(int(std::min(local, payload) - record.size()), 'v'));
    QByteArray cell = varint(quint64(payload)) + varint(1) + record;
    if (local < payload) {
        QByteArray next(4, '\0');
        qToBigEndian<quint32>(overflow, next.data());
        cell += next;
    }
    return cell;
}

// Overflow pages from `first` on, each naming the next, the last none.
QByteArray overflowChain(qint64 size, quint32 first, int pages)
{
    QByteArray chain;
    for (int i = 0; i < pages; ++i) {
        QByteArray page(int(size), 'o');
        qToBigEndian<quint32>(i + 1 < pages ? first + quint32(i) + 1 : 0, page.data());
        chain += page;
    }
    return chain;
}

qint64 valueBytes(const SqlitePageRecords &records)
{
    qint64 total = 0;
    for (const auto *rows : {&records.tableRows, &records.indexRows})
        for (const SqliteRecord &row : *rows)
            for (const SqliteValue &value : row)
                total += value.bytes.size();
    return total;
}

} // namespace

class TestSqlitePageReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A log's frames are pages of the log's page size, whatever the file's
    // header (damaged) says of its own: read at that size they give every
    // entry, the writes in the log among them.
    void logFramesAreReadAtTheLogsPageSize_data()
    {
        QTest::addColumn<int>("headerField"); // the page size field as damaged
        QTest::newRow("65,536 over frames of 4,096") << 1;
        QTest::newRow("1,024 over frames of 4,096") << 1024;
        QTest::newRow("512 over frames of 4,096") << 512;
    }
    void logFramesAreReadAtTheLogsPageSize()
    {
        QFETCH(int, headerField);
        test::TestRoot root;
        BoxWithLog box = boxWithLog(root.path(), 40);
        QVERIFY(box.wal.size() > 32);
        qToBigEndian<quint16>(quint16(headerField), box.file.data() + 16);
        const SqlitePageRecords read = readSqlitePageBytes(box.file, box.wal);
        QCOMPARE(textKeys(read.tableRows), box.keys);
        QCOMPARE(read.pageSize, qint64(4096));
        // The same through the store: SQLite does not read the file, its pages do.
        const QString copy = root.path() + QStringLiteral("/copy.sqlite");
        QVERIFY(putBytes(copy, box.file) && putBytes(copy + QStringLiteral("-wal"), box.wal));
        const KvFileRead stored = KvStore::readFileAsFarAsItGoes(QStringLiteral("settings"), copy);
        std::set<QString> keys;
        for (const KvStoredEntry &entry : stored.entries)
            keys.insert(std::get<QString>(entry.key));
        QCOMPARE(keys, box.keys);
    }

    // A file whose header does not tell its page size (byte 0 and the size
    // field damaged) is read at the size under which its rows read, also
    // where a few bytes in pages it no longer uses look like page starts at
    // a smaller size.
    void pageSizeIsFoundFromWhatReads_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("strayMarks");
        QTest::newRow("1,024") << 1024 << false;
        QTest::newRow("4,096") << 4096 << false;
        QTest::newRow("4,096, page starts of 1,024 in its free pages") << 4096 << true;
        QTest::newRow("8,192") << 8192 << false;
        QTest::newRow("16,384") << 16384 << false;
    }
    void pageSizeIsFoundFromWhatReads()
    {
        QFETCH(int, pageSize);
        QFETCH(bool, strayMarks);
        test::TestRoot root;
        const QString path = root.path() + QStringLiteral("/sized.sqlite");
        std::map<qint64, QByteArray> kept;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sized"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize)));
            QVERIFY(q.exec(QStringLiteral("PRAGMA secure_delete=ON")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE entries (key PRIMARY KEY NOT NULL, value BLOB NOT NULL)")));
            QVERIFY(db.transaction());
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO entries (key, value) VALUES (?, ?)")));
            for (qint64 i = 0; i < 600; ++i) {
                // Bytes like sealed ones, some longer than a page.
                QByteArray value(int(i % 9 == 0 ? 3 * pageSize : 150 + i % 200), '\0');
                for (qsizetype b = 0; b < value.size(); ++b)
                    value[b] = char((i * 131 + b * 7919) >> 3);
                q.addBindValue(QVariant::fromValue<qlonglong>(i));
                q.addBindValue(value);
                QVERIFY(q.exec());
                if (i % 3 != 0)
                    kept.emplace(i, value);
            }
            QVERIFY(db.commit());
            QVERIFY(q.exec(QStringLiteral("DELETE FROM entries WHERE key % 3 = 0")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sized"));
        QByteArray file = readBytes(path);
        QCOMPARE(file.size() % pageSize, 0);
        if (strayMarks) {
            // Three pages freed and cleared, each with a byte that starts a
            // table leaf at one of its 1,024-byte quarters.
            int marked = 0;
            for (qsizetype page = 1; page < file.size() / pageSize && marked < 3; ++page) {
                const QByteArray bytes = file.mid(page * pageSize, pageSize);
                if (bytes.count('\0') != pageSize)
                    continue;
                file[page * pageSize + 1024 * (1 + marked)] = char(0x0d);
                ++marked;
            }
            QCOMPARE(marked, 3);
        }
        file[0] = 'X';
        qToBigEndian<quint16>(0, file.data() + 16);
        const SqliteRowCheck check = [&kept](const SqliteRecord &row) {
            if (row.size() != 2 || row[0].type != SqliteValue::Type::integer)
                return false;
            const auto it = kept.find(row[0].integer);
            return it != kept.end() && row[1].bytes == it->second;
        };
        for (const bool withCheck : {true, false}) {
            const SqlitePageRecords read = readSqlitePageBytes(file, QByteArray(), withCheck ? check : SqliteRowCheck());
            QCOMPARE(read.pageSize, qint64(pageSize));
            std::map<qint64, QByteArray> got;
            for (const SqliteRecord &row : read.tableRows)
                if (check(row))
                    got.emplace(row[0].integer, row[1].bytes);
            QCOMPARE(got.size(), kept.size());
        }
    }

    // What a read copies stays within twice the bytes it is given: cells
    // that share one overflow chain take it once, and a cell named many
    // times on its page is one cell.
    void copiesAreBoundedByTheFile_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("cells sharing one overflow chain") << QStringLiteral("shared chain");
        QTest::newRow("one cell named by every pointer of its page") << QStringLiteral("one cell");
    }
    void copiesAreBoundedByTheFile()
    {
        QFETCH(QString, shape);
        constexpr qint64 kPage = 1024;
        QByteArray file;
        int longRows = 0;
        if (shape == QLatin1String("shared chain")) {
            // Four leaves of eight cells, each cell's record 200 overflow pages long.
            constexpr int kChain = 200;
            constexpr quint32 kFirstOverflow = 6;
            const qint64 minLocal = (kPage - 12) * 32 / 255 - 23;
            const QByteArray cell = tableCell(minLocal + kChain * (kPage - 4), minLocal, kFirstOverflow);
            file = filePage(kPage, true, kFirstOverflow - 1 + kChain);
            for (int leaf = 0; leaf < 4; ++leaf)
                file += leafPage(kPage, cell, 8, 8);
            file += overflowChain(kPage, kFirstOverflow, kChain);
            longRows = 1;
        } else {
            const QByteArray cell = tableCell(200, 200, 0);
            file = filePage(kPage, true, 2) + leafPage(kPage, cell, 400, 1);
        }
        const SqlitePageRecords read = readSqlitePageBytes(file, QByteArray());
        QVERIFY2(valueBytes(read) <= 2 * file.size(), qPrintable(QString::number(valueBytes(read))));
        QCOMPARE(qsizetype(read.tableRows.size()), qsizetype(1));
        if (longRows)
            QVERIFY(read.tableRows.front().back().bytes.size() > 200 * 1000);
    }

    // A frame that fails its checks, with committed frames after it, is
    // damage SQLite does not see (it ends the log there): those writes are
    // read all the same, and the file is told as not read whole. A torn
    // last frame is the end of the log, as SQLite takes it.
    void writesAfterADamagedLogFrameAreRead_data()
    {
        QTest::addColumn<QString>("frame"); // the frame damaged
        QTest::addColumn<bool>("damage");   // the read tells damage
        QTest::newRow("the first frame, valid ones after it") << QStringLiteral("first") << true;
        QTest::newRow("the first frame's sums, valid ones after it") << QStringLiteral("first's sums") << true;
        QTest::newRow("the last frame, torn") << QStringLiteral("last") << false;
        QTest::newRow("none") << QString() << false;
        QTest::newRow("none, the log begun again over older frames") << QStringLiteral("begun again") << false;
    }
    void writesAfterADamagedLogFrameAreRead()
    {
        QFETCH(QString, frame);
        QFETCH(bool, damage);
        test::TestRoot root;
        const bool begunAgain = frame == QLatin1String("begun again");
        BoxWithLog box = boxWithLog(root.path(), 12, begunAgain);
        const qsizetype frameBytes = 24 + 4096;
        const qsizetype frames = (box.wal.size() - 32) / frameBytes;
        QVERIFY(frames > 12);
        if (begunAgain) {
            // The older frames are still there, under the salt before.
            QVERIFY(std::memcmp(box.wal.constData() + 16, box.wal.constData() + 32 + (frames - 1) * frameBytes + 8, 8) != 0);
        }
        if (frame == QLatin1String("first"))
            box.wal[32 + 24 + 2000] = char(box.wal[32 + 24 + 2000] ^ 0x5a);
        if (frame == QLatin1String("first's sums"))
            box.wal[32 + 17] = char(box.wal[32 + 17] ^ 0x5a);
        if (frame == QLatin1String("last")) {
            box.wal[32 + (frames - 1) * frameBytes + 24 + 2000] ^= char(0x5a);
            box.keys.erase(QStringLiteral("late_11"));
        }
        const QString copy = root.path() + QStringLiteral("/copy.sqlite");
        QVERIFY(putBytes(copy, box.file) && putBytes(copy + QStringLiteral("-wal"), box.wal));
        const KvFileRead read = KvStore::readFileAsFarAsItGoes(QStringLiteral("settings"), copy);
        std::set<QString> keys;
        for (const KvStoredEntry &entry : read.entries)
            keys.insert(std::get<QString>(entry.key));
        QCOMPARE(keys, box.keys);
        QCOMPARE(read.whole, !damage);
        QCOMPARE(read.damaged, damage);
        if (damage)
            QCOMPARE(read.held, std::optional<qsizetype>(qsizetype(box.keys.size())));
        QCOMPARE(sqliteLogState(copy).damagedBeforeCommits, damage);
        // The log is as it was: a box is not opened over it.
        QCOMPARE(readBytes(copy + QStringLiteral("-wal")), box.wal);
    }
};

QTEST_GUILESS_MAIN(TestSqlitePageReader)
#include "tst_sqlite_page_reader.moc"
