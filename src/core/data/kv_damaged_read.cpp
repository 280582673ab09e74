// Reading a box's file as far as it goes: past a damaged page row by row,
// from the table's own pages where SQLite reads nothing, and from the writes
// of its log that SQLite no longer reads past a damaged frame.
#include "core/common/json.h"
#include "core/crypto/aes_gcm.h"
#include "core/data/kv_store_internal.h"
#include "core/data/sqlite_page_reader.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <set>

namespace kelzo {

namespace kv_detail {

namespace {

// Every entry as stored, in key order; the driver's error, or nothing. When
// a step failed, `out` holds what was read before it and `partly` is set;
// also when the first step met damage (a table whose root page is damaged
// gives no row at all).
QString readStoredEntries(QSqlQuery &q, std::vector<KvStoredEntry> &out, bool *partly)
{
    if (!q.exec()) {
        const QString error = q.lastError().text();
        *partly = tellsOfDamage(q.lastError());
        return error.isEmpty() ? QStringLiteral("the query failed") : error;
    }
    while (q.next())
        out.push_back({keyFromColumn(q.value(0)), q.value(1).toByteArray()});
    // A step that failed ends the loop as the last row does: a damaged page
    // must not pass for the end of the list.
    if (const QString error = stepError(q); !error.isEmpty()) {
        *partly = true;
        return error;
    }
    return QString();
}

// The names the box keeps in its meta table, whose rows look like entries
// to a reader of its pages.
bool isMetaName(const KvKey &key)
{
    const auto *text = std::get_if<QString>(&key);
    return text && (*text == kSealCheckName || *text == kIntKeyMarkName);
}

std::optional<KvKey> keyFromValue(const SqliteValue &value)
{
    if (value.type == SqliteValue::Type::integer)
        return KvKey(value.integer);
    if (value.type == SqliteValue::Type::text)
        return KvKey(QString::fromUtf8(value.bytes));
    return std::nullopt;
}

void raiseHighest(std::optional<qint64> &highest, const KvKey &key)
{
    if (const auto *id = std::get_if<qint64>(&key))
        highest = std::max(highest.value_or(*id), *id);
}

// What the pages of a box's file give of its tables.
struct PageRows {
    // The entries whose value is one the box wrote; of two rows of one key,
    // the later (a write replaces a row by one of a higher rowid).
    std::map<KvKey, QByteArray> values;
    // The keys the pages of its index name; every key it held unless pages
    // of the file are missing.
    std::set<KvKey> indexed;
    bool indexWhole = false;
    // The mark of removed keys, where its row reads.
    std::optional<qint64> mark;
};

PageRows pageRows(const QString &path, const KvValueCheck &check)
{
    const auto entryOf = [](const SqliteRecord &record) {
        std::optional<KvKey> key;
        if (record.size() == 2 && record[1].type == SqliteValue::Type::blob)
            key = keyFromValue(record[0]);
        return key;
    };
    // The page size is the one under which the most values open.
    const SqliteRowCheck rowCheck = [&](const SqliteRecord &record) {
        const std::optional<KvKey> key = entryOf(record);
        return key && !isMetaName(*key) && check(*key, record[1].bytes);
    };
    const SqlitePageRecords pages = readSqlitePages(path, rowCheck);
    PageRows rows;
    for (const SqliteRecord &record : pages.indexRows) {
        const std::optional<KvKey> key =
            record.size() == 2 && record[1].type == SqliteValue::Type::integer ? keyFromValue(record[0]) : std::nullopt;
        if (key && !isMetaName(*key))
            rows.indexed.insert(*key);
    }
    std::map<KvKey, qint64> rowids;
    for (size_t i = 0; i < pages.tableRows.size(); ++i) {
        const SqliteRecord &record = pages.tableRows[i];
        if (record.size() == 2 && record[1].type == SqliteValue::Type::integer
            && keyFromValue(record[0]) == KvKey(kIntKeyMarkName)) {
            rows.mark = std::max(rows.mark.value_or(record[1].integer), record[1].integer);
            continue;
        }
        if (!rowCheck(record))
            continue;
        const KvKey key = *entryOf(record);
        const auto [at, added] = rowids.emplace(key, pages.tableRowIds[i]);
        if (added || pages.tableRowIds[i] > at->second) {
            at->second = pages.tableRowIds[i];
            rows.values[key] = record[1].bytes;
        }
    }
    rows.indexWhole = !rows.indexed.empty() && !pages.pagesMissing;
    return rows;
}

std::optional<qint64> markOf(const QSqlDatabase &db)
{
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral("SELECT value FROM meta WHERE name = ? AND typeof(value) = 'integer'"));
    mark.addBindValue(kIntKeyMarkName);
    if (mark.exec() && mark.next())
        return mark.value(0).toLongLong();
    return std::nullopt;
}

// The entries, how many the file held and which of them were not read, from
// what was read (`values`) and the keys its list names (`listed`, where a
// list reads).
void settle(KvFileRead &read, std::map<KvKey, QByteArray> values, const std::optional<std::set<KvKey>> &listed)
{
    if (listed) {
        std::set<KvKey> held(listed->cbegin(), listed->cend());
        for (const auto &[key, stored] : values)
            held.insert(key);
        read.held = qsizetype(held.size());
        for (const KvKey &key : *listed) {
            raiseHighest(read.highestIntKey, key);
            if (values.count(key) == 0)
                read.unread.push_back(key);
        }
    }
    read.entries.clear();
    read.entries.reserve(values.size());
    for (auto &[key, stored] : values) {
        raiseHighest(read.highestIntKey, key);
        read.entries.push_back({key, std::move(stored)});
    }
}

// The rest of a read that met damage: each row the file's list of keys (its
// index, else the table itself as far as it reads) names is read alone, so
// a damaged page loses only the rows it holds; then, where rows are still
// missing, the table's own pages (`path`) are read for them. `read` holds
// what the first read gave.
void readOnPastDamage(const QSqlDatabase &db, const QString &path, bool schemaOpens, const KvValueCheck &check,
                      KvFileRead &read)
{
    std::map<KvKey, QByteArray> values;
    for (KvStoredEntry &entry : read.entries)
        values.emplace(std::move(entry.key), std::move(entry.stored));
    // The rowid of each key the list names, and whether a list read whole.
    std::map<KvKey, qint64> listed;
    bool listWhole = false;
    if (schemaOpens) {
        for (const QString &sql : {QStringLiteral("SELECT key, rowid FROM entries INDEXED BY sqlite_autoindex_entries_1"),
                                   QStringLiteral("SELECT key, rowid FROM entries NOT INDEXED")}) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.prepare(sql) || !q.exec())
                continue;
            while (q.next())
                listed.emplace(keyFromColumn(q.value(0)), q.value(1).toLongLong());
            if (stepError(q).isEmpty()) {
                listWhole = true;
                break;
            }
        }
        QSqlQuery row(db);
        row.setForwardOnly(true);
        if (row.prepare(QStringLiteral("SELECT value FROM entries WHERE rowid = ?"))) {
            for (const auto &[key, rowid] : listed) {
                if (values.count(key))
                    continue;
                row.bindValue(0, QVariant::fromValue<qlonglong>(rowid));
                if (row.exec() && row.next())
                    values.emplace(key, row.value(0).toByteArray());
                row.finish();
            }
        }
        read.highestIntKey = markOf(db);
    }
    const bool missing = !listWhole || std::any_of(listed.cbegin(), listed.cend(), [&](const auto &entry) {
        return values.count(entry.first) == 0;
    });
    if (missing && !path.isEmpty()) {
        PageRows rows = pageRows(path, check);
        if (rows.mark && !schemaOpens)
            read.highestIntKey = rows.mark;
        // Ids go on after every key the index names, whole or not.
        for (const KvKey &key : rows.indexed)
            raiseHighest(read.highestIntKey, key);
        // Where the list of keys read whole, a row it does not name is an
        // old one left on a page no longer in use.
        for (auto &[key, stored] : rows.values)
            if (!listWhole || listed.count(key))
                values.emplace(key, std::move(stored));
        // The keys of the index's pages, where no list read whole: the box
        // clears the pages it frees, so none of them is an old one.
        if (!listWhole && rows.indexWhole) {
            for (const KvKey &key : rows.indexed)
                listed.emplace(key, 0);
            listWhole = true;
        }
    }
    std::optional<std::set<KvKey>> keys;
    if (listWhole) {
        keys.emplace();
        for (const auto &[key, rowid] : listed)
            keys->insert(key);
    }
    settle(read, std::move(values), keys);
}

// A file SQLite read whole as far as its log goes, while the log holds
// committed writes after a damaged frame: the pages as those writes left
// them stand over what SQLite read, whose rows fill in only keys the newest
// index still names (a key it no longer names was removed since). Only the
// page of the damaged frame is as it was before.
void readPastDamagedLog(const QSqlDatabase &db, const QString &path, const KvValueCheck &check, KvFileRead &read)
{
    PageRows rows = pageRows(path, check);
    std::map<KvKey, QByteArray> older;
    for (KvStoredEntry &entry : read.entries)
        older.emplace(std::move(entry.key), std::move(entry.stored));
    const auto named = [&rows](const KvKey &key) { return !rows.indexWhole || rows.indexed.count(key) > 0; };
    std::map<KvKey, QByteArray> values;
    // A row of a page as it was before the damaged frame, of a key the
    // newest index no longer names, was removed after what SQLite read.
    for (auto &[key, stored] : rows.values)
        if (named(key) || older.count(key) == 0)
            values.emplace(key, std::move(stored));
    for (auto &[key, stored] : older)
        if (values.count(key) == 0 && named(key))
            values.emplace(key, std::move(stored));
    read.highestIntKey = markOf(db);
    if (rows.mark)
        read.highestIntKey = std::max(read.highestIntKey.value_or(*rows.mark), *rows.mark);
    read.whole = false;
    read.damaged = true;
    read.error = QStringLiteral("its log holds writes after a damaged frame, which SQLite does not read");
    for (const KvKey &key : rows.indexed)
        raiseHighest(read.highestIntKey, key);
    settle(read, std::move(values), rows.indexWhole ? std::optional(rows.indexed) : std::nullopt);
}

} // namespace

KvValueCheck valueCheckOf(const QString &box, const std::optional<QByteArray> &sealKey)
{
    if (!sealKey)
        return [](const KvKey &, const QByteArray &) { return true; };
    if (sealKey->isEmpty())
        return [](const KvKey &, const QByteArray &stored) {
            try {
                parseJson(stored);
                return true;
            } catch (const std::exception &) {
                return false;
            }
        };
    return [box, key = *sealKey](const KvKey &entryKey, const QByteArray &stored) {
        return crypto::aesGcmOpen(key, stored, aadFor(box, entryKey)).has_value();
    };
}

KvFileRead readAsFarAsItGoes(const QSqlDatabase &db, const QString &path, const KvValueCheck &check,
                             FileReading reading)
{
    KvFileRead read;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT key, value FROM entries ORDER BY key"))) {
        // The schema does not read: the file is no database, or its first
        // page is damaged.
        read.error = q.lastError().text().isEmpty() ? QStringLiteral("the query failed") : q.lastError().text();
        read.damaged = tellsOfDamage(q.lastError());
        if (read.damaged)
            readOnPastDamage(db, path, false, check, read);
        return read;
    }
    bool partly = false;
    read.error = readStoredEntries(q, read.entries, &partly);
    q.finish();
    if (read.error.isEmpty()) {
        // A box that is open wrote its log itself; a file nobody writes may
        // hold a log SQLite stopped reading at a damaged frame.
        if (reading == FileReading::untouched && !path.isEmpty() && sqliteLogState(path).damagedBeforeCommits) {
            readPastDamagedLog(db, path, check, read);
            return read;
        }
        read.whole = true;
        read.held = qsizetype(read.entries.size());
        for (const KvStoredEntry &entry : read.entries)
            raiseHighest(read.highestIntKey, entry.key);
        return read;
    }
    read.damaged = partly;
    if (partly)
        readOnPastDamage(db, path, true, check, read);
    else
        read.entries.clear();
    return read;
}

void throwUnread(const QString &box, KvFileRead read)
{
    const QString message = QStringLiteral("Box '%1': read: %2").arg(box, read.error);
    if (!read.damaged)
        throw KvStoreError(message);
    throw KvPartialReadError(message, std::move(read));
}

} // namespace kv_detail

using namespace kv_detail;

std::vector<KvStoredEntry> KvBox::storedEntries() const
{
    if (!m_open)
        fail(QStringLiteral("read"), QStringLiteral("the box is closed"));
    KvFileRead read = readAsFarAsItGoes(QSqlDatabase::database(m_connection, false), m_path,
                                        valueCheckOf(m_name, m_key), FileReading::besideTheBox);
    if (!read.whole)
        throwUnread(m_name, std::move(read));
    return std::move(read.entries);
}

namespace {

KvStoredReader storedReaderOf(const QString &name, const QString &path, FileReading reading, KvValueCheck check)
{
    return [name, path, reading, check = std::move(check)] {
        KvFileRead read;
        const QString error = withOwnReadConnection(
            name + QStringLiteral("-reader"), path,
            [&](const QSqlDatabase &db) {
                read = readAsFarAsItGoes(db, path, check, reading);
                return QString();
            },
            reading);
        if (!error.isEmpty())
            read.error = error;
        if (!read.whole)
            throwUnread(name, std::move(read));
        return std::move(read.entries);
    };
}

} // namespace

KvStoredReader KvBox::storedReader() const
{
    if (!m_open)
        fail(QStringLiteral("read"), QStringLiteral("the box is closed"));
    return storedReaderOf(m_name, m_path, FileReading::besideTheBox, valueCheckOf(m_name, m_key));
}

KvStoredReader KvStore::storedReaderOfFile(const QString &name, const QString &path,
                                           const std::optional<QByteArray> &sealKey)
{
    return storedReaderOf(name, path, FileReading::untouched, valueCheckOf(name, sealKey));
}

KvFileRead KvStore::readFileAsFarAsItGoes(const QString &name, const QString &path,
                                          const std::optional<QByteArray> &sealKey)
{
    KvFileRead read;
    const KvValueCheck check = valueCheckOf(name, sealKey);
    const QString error = withOwnReadConnection(
        name + QStringLiteral("-rescue"), path,
        [&](const QSqlDatabase &db) {
            read = readAsFarAsItGoes(db, path, check, FileReading::untouched);
            return QString();
        },
        FileReading::untouched);
    if (!error.isEmpty())
        read.error = error;
    return read;
}

} // namespace kelzo
