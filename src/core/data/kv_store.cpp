/*
 * Keeps JSON values under integer or text keys in boxes, one SQLite file per box, and seals the
 * values with AES-GCM when a box has a key. KvStore maps names to open KvBox objects, and a box
 * holds its lock, its named connection and its key from open() until close(). A write passes
 * through encode() into the entries table and a read comes back through decode(); both tie a
 * sealed value to its box and key. The meta table holds the seal check, whose presence marks a box
 * as sealed, and a mark of the highest integer key, which outlives removals. Some KvStore
 * functions look into a box file without opening a box, through a short-lived read-only
 * connection.
 */
#include "core/data/kv_store.h"

#include "core/crypto/aes_gcm.h"
#include "core/data/kv_box_lock.h"
#include "core/data/kv_store_internal.h"
#include "core/data/sqlite_commit_stamp.h"
#include "core/data/sqlite_page_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

namespace kelzo {

using namespace kv_detail;

namespace {

// Sealed with the box key and kept in meta. A key is accepted if it opens the stored check to
// exactly this text, so a changed text would make existing sealed boxes refuse their own key.
const QByteArray kSealCheckText = QByteArrayLiteral("kelzo-box-key-check");
// Raises the mark to the value %1 gives (a SELECT or VALUES of the mark's
// name and a key), never lowers it.
const QString kRaiseIntKeyMark = QStringLiteral(
    "INSERT INTO meta (name, value) %1 "
    "ON CONFLICT(name) DO UPDATE SET value = max(coalesce(value, excluded.value), excluded.value) "
    "WHERE excluded.value IS NOT NULL");
// The mark raised to the highest integer key of the entries that %1 selects.
const QString kKeepIntKeyMark = kRaiseIntKeyMark.arg(
    QStringLiteral("SELECT ?, max(key) FROM entries WHERE typeof(key) = 'integer' AND %1"));

// Runs `steps` (which answer the error text of the step that failed, or
// none) in one transaction on `connection`: any error, a failed commit or a
// throw rolls all of it back. Answers why it did not land, or nothing.
template <typename Steps>
QString inOneTransaction(const QString &connection, Steps &&steps)
{
    // The false stops Qt from opening the connection by itself when it is closed.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.transaction())
        return db.lastError().text();
    QString error;
    try {
        // The query lives inside this block so that its statement is finalised before the commit
        // below, or by unwinding before the rollback in the handler.
        QSqlQuery q(db);
        error = steps(q);
    } catch (...) {
        // Steps can throw as well as answer an error, for example while a value is being encoded
        // between two writes.
        db.rollback();
        throw;
    }
    // The text is taken before the rollback, which could replace the connection's last error. A
    // failed commit can leave the transaction open, so it is rolled back like a failed step.
    if (error.isEmpty() && !db.commit())
        error = db.lastError().text();
    if (!error.isEmpty())
        db.rollback();
    return error;
}

// Keeps the two kinds of key apart in SQLite: the number 7 is bound as an integer and the text "7"
// as text, and they name two different entries.
QVariant bindable(const KvKey &key)
{
    if (const auto *i = std::get_if<qint64>(&key))
        return QVariant::fromValue<qlonglong>(*i);
    return std::get<QString>(key);
}

// Names a connection after the object that holds it while it is open, so two
// stores in one process never share one.
QString connectionName(const QString &box, const void *holder)
{
    // The holder's address is written in hex: a box "settings" held at address 0x7f10 gives
    // "kvbox-settings-7f10".
    return QStringLiteral("kvbox-%1-%2").arg(box).arg(quintptr(holder), 0, 16);
}

// The map a box holds under the key, from its stored form.
Json decodeStoredValue(const QString &box, const QByteArray &sealKey, const KvKey &key, const QByteArray &stored)
{
    QByteArray text = stored;
    if (!sealKey.isEmpty()) {
        // The box name and key are authenticated along with the value, so a sealed value moved to
        // another key or box does not open there.
        auto plain = crypto::aesGcmOpen(sealKey, stored, aadFor(box, key));
        if (!plain)
            throw KvValueUnopenedError(QStringLiteral("Box '%1': the value under %2 does not open with the box key")
                                   .arg(box, kvKeyText(key)));
        text = *plain;
    }
    // Most settings are short ASCII texts; such a text is read here as the
    // parser would read it, without starting the parser.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        bool plainAscii = true;
        // Looks at the characters between the outer quotes. The six bytes "dark" with its quotes
        // give the text dark at once; a backslash, an inner quote, a control character or a byte
        // from 0x80 up sends the text to the parser.
        for (qsizetype i = 1; i + 1 < text.size() && plainAscii; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            plainAscii = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
        }
        if (plainAscii)
            return Json(std::string(text.constData() + 1, size_t(text.size() - 2)));
    }
    return parseJson(text);
}

} // namespace

namespace kv_detail {

// Reverses bindable(): the column's own type decides whether the key is a number or a text, so a
// text "7" does not come back as the number 7.
KvKey keyFromColumn(const QVariant &v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return qint64(v.toLongLong());
    return v.toString();
}

// QSqlQuery::next() answers false both at the end of the rows and on a failed step; this tells the
// two apart once it has. Callers take an empty text as success, so an error without a text gets
// one here.
QString stepError(const QSqlQuery &q)
{
    const QSqlError error = q.lastError();
    if (error.type() == QSqlError::NoError)
        return QString();
    return error.text().isEmpty() ? QStringLiteral("a step of the read failed") : error.text();
}

bool tellsOfDamage(const QSqlError &error)
{
    bool number = false;
    // The low byte is SQLite's primary result code; an extended code adds higher bits, so 267
    // gives 11. 11 reports a corrupt database and 26 a file that is not a database.
    const int code = error.nativeErrorCode().toInt(&number) & 0xff;
    return number && (code == 11 || code == 26);
}

// Opens the file read-only, hands it to `use` and takes the connection down again. Answers the
// error of opening or the text `use` gave, and an empty text for success. `use` must keep no copy
// of the database object or query on it after it returns.
QString withOwnReadConnection(const QString &purpose, const QString &path,
                              const std::function<QString(const QSqlDatabase &)> &use, FileReading reading)
{
    QString error;
    // Named after this call, so connections made on other threads meanwhile never share it.
    const QString connection = connectionName(purpose, &error);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // An immutable database is read without locks and without creating side files. SQLite
        // would then also pass over a write-ahead log and miss the commits in it, so a file with a
        // log beside it is opened the ordinary read-only way.
        if (reading == FileReading::untouched && !QFile::exists(path + QStringLiteral("-wal"))) {
            // Full encoding keeps a character such as ? or # in the path from being taken for the
            // start of the URI's parameters.
            db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        } else {
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        error = db.open() ? use(db) : db.lastError().text();
        db.close();
    }
    // Qt wants no QSqlDatabase object left on a connection that is removed, which is why the block
    // above ends first.
    QSqlDatabase::removeDatabase(connection);
    return error;
}

// The data authenticated with a sealed value: for box "settings", the number 7 gives settings, a
// zero byte and i:7, while the text "7" ends in t:7. Values already sealed open only with these
// exact bytes, so a change of layout would lock them.
QByteArray aadFor(const QString &box, const KvKey &key)
{
    return box.toUtf8() + '\0' + (std::holds_alternative<qint64>(key) ? "i:" : "t:") + kvKeyText(key).toUtf8();
}

} // namespace kv_detail

// The number 7 and the text "7" give the same result, so this text alone does not identify an
// entry; aadFor() puts the kind in front for that reason.
QString kvKeyText(const KvKey &key)
{
    if (const auto *i = std::get_if<qint64>(&key))
        return QString::number(*i);
    return std::get<QString>(key);
}

// Touches no file yet; the lock, the connection and the tables come with open().
KvBox::KvBox(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}

KvBox::~KvBox() { close(); }

// Throws on every path, so code after a call to it needs no return.
void KvBox::fail(const QString &what, const QString &error) const
{
    // The three texts are filled in by one arg() call, so a %1 inside an error text is left as it
    // is.
    throw KvStoreError(QStringLiteral("Box '%1': %2: %3").arg(m_name, what, error));
}

// Takes the whole error rather than its text, because the native code in it decides whether the
// caller gets KvBoxDamagedError or a plain KvStoreError.
void KvBox::fail(const QString &what, const QSqlError &error) const
{
    const QString message = QStringLiteral("Box '%1': %2: %3")
                                .arg(m_name, what, error.text().isEmpty() ? QStringLiteral("the query failed") : error.text());
    if (tellsOfDamage(error))
        throw KvBoxDamagedError(message);
    throw KvStoreError(message);
}

void KvBox::open(const QByteArray &key)
{
    // Checked before anything is taken, so this failure has nothing to undo. An empty key is
    // allowed and means a box without sealing.
    if (!key.isEmpty() && key.size() != crypto::kAesGcmKeyBytes)
        fail(QStringLiteral("open"), QStringLiteral("the key must be 32 bytes"));
    const QString lockPath = m_path + QStringLiteral(".lock");
    m_lock = std::make_unique<KvBoxLock>(lockPath);
    QString reason;
    int error = 0;
    const auto outcome = m_lock->tryLock(&reason, &error);
    if (outcome != KvBoxLock::Outcome::held) {
        m_lock.reset();
        if (outcome == KvBoxLock::Outcome::heldElsewhere)
            throw KvBoxLockedError(QStringLiteral("Box '%1' is in use by another process").arg(m_name));
        const QString message = QStringLiteral("Box '%1': lock: the lock file %2 could not be created (%3)")
                                    .arg(m_name, lockPath, reason);
        // Missing permission or a read-only file system gets its own exception type, which also
        // carries the bare reason.
        if (error == EACCES || error == EPERM || error == EROFS)
            throw KvFolderNotWritableError(message, reason);
        throw KvStoreError(message);
    }
    // SQLite ends a log at a frame that fails its checks, and a box opened
    // for writing would put the log's end there for good: writes committed
    // after that frame are told as damage first, while the log still has them.
    if (sqliteLogState(m_path).damagedBeforeCommits) {
        m_lock.reset();
        throw KvBoxDamagedError(QStringLiteral("Box '%1': open: its log holds writes after a damaged frame, which "
                                               "SQLite does not read")
                                    .arg(m_name));
    }
    m_connection = connectionName(m_name, this);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        m_open = db.open();
        if (!m_open) {
            const QString error = db.lastError().text();
            close();
            fail(QStringLiteral("open"), error);
        }
        // A borrowed handle that is valid while the connection is open; getMany() takes its commit
        // stamps from it and close() clears it.
        m_sqlite = sqliteHandle(db);
    }
    try {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery q(db);
        // SQLite reads the file when a statement first needs it, so a damaged file usually fails
        // in these statements and not in db.open(). Passing on the QSqlError itself lets that
        // surface as KvBoxDamagedError.
        auto exec = [&](const QString &sql) {
            if (!q.exec(sql))
                fail(QStringLiteral("open"), q.lastError());
        };
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (!q.next() || q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            if (q.lastError().isValid())
                fail(QStringLiteral("open"), q.lastError());
            fail(QStringLiteral("open"), QStringLiteral("write-ahead logging is not available"));
        }
        // In write-ahead mode this syncs the log at each commit; with NORMAL the latest commits
        // could be lost in a power failure.
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // What a removal takes out is overwritten, and pages that fall free
        // are cleared: a damaged file read page by page then gives no record
        // the box no longer held.
        exec(QStringLiteral("PRAGMA secure_delete=ON"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY NOT NULL, value BLOB)"));
        // The key column has no declared type on purpose of its contents: SQLite then stores
        // numbers and texts unconverted, so 7 and '7' can both be present.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entries (key PRIMARY KEY NOT NULL, value BLOB NOT NULL)"));
        q.prepare(QStringLiteral("SELECT value FROM meta WHERE name = ?"));
        q.addBindValue(kSealCheckName);
        if (!q.exec())
            fail(QStringLiteral("open"), q.lastError());
        const std::optional<QByteArray> check = q.next() ? std::optional(q.value(0).toByteArray()) : std::nullopt;
        // A damaged page would pass for a box never sealed, whose values
        // would then be sealed a second time.
        if (!check && q.lastError().isValid())
            fail(QStringLiteral("open"), q.lastError());
        // Ends the read this SELECT holds open before takeOverPlainValues() may begin a
        // transaction on the same connection.
        q.finish();
        // Without this, plain values would be written among the sealed ones.
        if (check && key.isEmpty())
            fail(QStringLiteral("open"), QStringLiteral("the box is sealed and no key was given"));
        if (!key.isEmpty()) {
            // A key that opens nothing gives an empty optional, which also differs from the check
            // text, so both kinds of mismatch end here.
            if (check && crypto::aesGcmOpen(key, *check, m_name.toUtf8()) != kSealCheckText)
                fail(QStringLiteral("open"), QStringLiteral("the key does not open this box"));
            // Set once the key is proven or the box is known to be unsealed; takeOverPlainValues()
            // seals with m_key and needs it in place.
            m_key = key;
            if (!check)
                takeOverPlainValues();
        }
    } catch (...) {
        // Releases the connection, the key and the lock, so a failed open() leaves the box closed
        // and the file free for another try.
        close();
        throw;
    }
}

// Seals the values of a box written without a key, in one transaction.
void KvBox::takeOverPlainValues()
{
    dropReadCache();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        fail(QStringLiteral("seal"), db.lastError().text());
    QSqlQuery read(db);
    QSqlQuery write(db);
    // All sealed values are gathered before the first update, so the table is not changed while it
    // is being read. The whole box is in memory for that time.
    std::vector<std::pair<QVariant, QByteArray>> sealed;
    bool ok = read.exec(QStringLiteral("SELECT key, value FROM entries"));
    while (ok && read.next()) {
        const KvKey key = keyFromColumn(read.value(0));
        sealed.emplace_back(read.value(0), crypto::aesGcmSeal(m_key, read.value(1).toByteArray(), aadFor(m_name, key)));
    }
    // A read that broke off midway must not count as complete: the rest would stay plain in a box
    // marked as sealed.
    ok = ok && stepError(read).isEmpty();
    read.finish();
    ok = ok && write.prepare(QStringLiteral("UPDATE entries SET value = ? WHERE key = ?"));
    for (const auto &[key, value] : sealed) {
        if (!ok)
            break;
        write.addBindValue(value);
        write.addBindValue(key);
        ok = write.exec();
    }
    // The check lands in the same transaction as the values. After an interruption the box is
    // therefore still plain and without a check, and the next open() with a key starts the sealing
    // over.
    ok = ok && write.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (name, value) VALUES (?, ?)"));
    if (ok) {
        write.addBindValue(kSealCheckName);
        write.addBindValue(crypto::aesGcmSeal(m_key, kSealCheckText, m_name.toUtf8()));
        ok = write.exec();
    }
    if (!ok) {
        const QString error = write.lastError().isValid() ? write.lastError().text() : read.lastError().text();
        db.rollback();
        fail(QStringLiteral("seal"), error);
    }
    if (!db.commit())
        fail(QStringLiteral("seal"), db.lastError().text());
}

// The key is part of what is sealed, so the result can be stored under this key and no other.
QByteArray KvBox::encode(const KvKey &key, const Json &value) const
{
    const QByteArray text = toJsonBytes(value);
    return m_key.isEmpty() ? text : crypto::aesGcmSeal(m_key, text, aadFor(m_name, key));
}

Json KvBox::decode(const KvKey &key, const QByteArray &stored) const
{
    return decodeStoredValue(m_name, m_key, key, stored);
}

// The decoder carries its own copies of the name and key, so it keeps working after close() has
// cleared m_key.
KvDecoder KvBox::decoder() const
{
    return [name = m_name, sealKey = m_key](const KvKey &key, const QByteArray &stored) {
        return decodeStoredValue(name, sealKey, key, stored);
    };
}

// Answers nothing when the key has no entry. A stored JSON null is a value, and an entry that does
// not open or parse throws.
std::optional<Json> KvBox::get(const KvKey &key) const
{
    if (!m_open)
        fail(QStringLiteral("read"), QStringLiteral("the box is closed"));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"));
    q.addBindValue(bindable(key));
    if (!q.exec())
        fail(QStringLiteral("read"), q.lastError().text());
    if (!q.next()) {
        if (const QString error = stepError(q); !error.isEmpty())
            fail(QStringLiteral("read"), error);
        return std::nullopt;
    }
    return decode(key, q.value(0).toByteArray());
}

// Forgets the cached result but leaves the prepared statement and its bound keys for the next
// getMany().
void KvBox::dropReadCache() const { m_manyRead.reset(); }

// Keys without an entry are left out of the answer, so it can be shorter than `keys`, and a key
// asked for twice is answered twice. Work is saved at two levels: the same keys with an unchanged
// commit stamp give the cached result, and a list of the same length reuses the prepared
// statement. After a read of three keys, three others need new bindings but no new statement.
std::vector<KvEntry> KvBox::getMany(const std::vector<KvKey> &keys) const
{
    if (!m_open)
        fail(QStringLiteral("read"), QStringLiteral("the box is closed"));
    std::vector<KvEntry> out;
    if (keys.empty())
        return out;
    // Taken before the entries are read: a commit in between leaves entries
    // newer than the stamp, which the next read only reads again.
    const std::optional<SqliteCommitStamp> stamp = sqliteCommitStamp(m_sqlite);
    // m_manyKeys serves both the bound statement and the cached result. Without a stamp a cached
    // result cannot be shown to be current, so it is neither used here nor stored below.
    if (stamp && m_manyRead && m_manyReadStamp == *stamp && m_manyKeys == keys)
        return *m_manyRead;
    m_manyRead.reset();
    if (!m_manyQuery || m_manyKeys.size() != keys.size()) {
        // One lookup per key, in one statement and so one read transaction;
        // an IN list would build a temporary table on every read.
        QStringList lookups;
        for (size_t i = 0; i < keys.size(); ++i)
            lookups.append(QStringLiteral("SELECT key, value FROM entries WHERE key = ?"));
        m_manyQuery.reset();
        // Cleared together with the statement: as `keys` is not empty here, the comparison below
        // then differs and the new statement gets its values bound. If prepare() fails, the next
        // call starts from nothing.
        m_manyKeys.clear();
        auto prepared = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        prepared->setForwardOnly(true);
        if (!prepared->prepare(lookups.join(QStringLiteral(" UNION ALL "))))
            fail(QStringLiteral("read"), prepared->lastError().text());
        m_manyQuery = std::move(prepared);
    }
    QSqlQuery &q = *m_manyQuery;
    // A prepared query keeps its bound values from one run to the next, so equal keys need no new
    // binding.
    if (m_manyKeys != keys) {
        for (size_t i = 0; i < keys.size(); ++i)
            q.bindValue(int(i), bindable(keys[i]));
        m_manyKeys = keys;
    }
    if (!q.exec())
        fail(QStringLiteral("read"), q.lastError().text());
    // Read to the end, which ends the read transaction.
    while (q.next()) {
        KvEntry entry{keyFromColumn(q.value(0)), std::nullopt, QString()};
        // One value that fails to decode becomes an entry with an error text and no value, and the
        // other entries are still delivered.
        try {
            entry.value = decode(entry.key, q.value(1).toByteArray());
        } catch (const KelzoException &e) {
            entry.error = e.message();
        }
        out.push_back(std::move(entry));
    }
    if (const QString error = stepError(q); !error.isEmpty()) {
        // This statement outlives the call, unlike the local queries elsewhere, so it must be
        // reset by hand or it could keep its read open.
        q.finish();
        fail(QStringLiteral("read"), error);
    }
    if (stamp) {
        m_manyRead = out;
        m_manyReadStamp = *stamp;
    }
    return out;
}

// The fallback stands in for a missing entry alone: a stored null is returned as null, and a
// failed read still throws.
Json KvBox::get(const KvKey &key, const Json &fallback) const
{
    auto value = get(key);
    return value ? *value : fallback;
}

// An existing value under the key is replaced. The single statement is its own transaction, so
// none is opened here.
void KvBox::put(const KvKey &key, const Json &value)
{
    dropReadCache();
    if (!m_open)
        fail(QStringLiteral("write"), QStringLiteral("the box is closed"));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)"));
    q.addBindValue(bindable(key));
    q.addBindValue(encode(key, value));
    if (!q.exec())
        fail(QStringLiteral("write"), q.lastError().text());
}

// Lands all entries or none. If a key occurs twice in the list, the later value stays.
void KvBox::putAll(const std::vector<std::pair<KvKey, Json>> &entries)
{
    dropReadCache();
    if (!m_open)
        fail(QStringLiteral("write"), QStringLiteral("the box is closed"));
    // Nothing to write, so no transaction is opened; replaceAll() has no such exit, because an
    // empty list there empties the box.
    if (entries.empty())
        return;
    const QString error = inOneTransaction(m_connection, [&](QSqlQuery &q) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)"));
        for (const auto &[key, value] : entries) {
            // Positional binding starts again at the first placeholder after each exec(), so the
            // one prepared statement serves every round.
            q.addBindValue(bindable(key));
            q.addBindValue(encode(key, value));
            if (!q.exec())
                return q.lastError().text();
        }
        return QString();
    });
    if (!error.isEmpty())
        fail(QStringLiteral("write"), error);
}

void KvBox::replaceAll(const std::vector<std::pair<KvKey, Json>> &entries)
{
    dropReadCache();
    if (!m_open)
        fail(QStringLiteral("write"), QStringLiteral("the box is closed"));
    const QString error = inOneTransaction(m_connection, [&](QSqlQuery &q) {
        // The condition 1 takes in all entries, and the mark must be raised before the DELETE
        // removes the keys it is read from. With the integer keys 3 and 9 and a mark of 5 it
        // becomes 9. Without integer keys max(key) is NULL and an existing mark stays as it is.
        q.prepare(kKeepIntKeyMark.arg(QStringLiteral("1")));
        q.addBindValue(kIntKeyMarkName);
        if (!q.exec() || !q.exec(QStringLiteral("DELETE FROM entries")))
            return q.lastError().text();
        // The DELETE ran on the same query object and took the place of the prepared statement, so
        // the insert is prepared after it.
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)"));
        for (const auto &[key, value] : entries) {
            q.addBindValue(bindable(key));
            q.addBindValue(encode(key, value));
            if (!q.exec())
                return q.lastError().text();
        }
        return QString();
    });
    if (!error.isEmpty())
        fail(QStringLiteral("write"), error);
}

// Mark and deletion land together. With a mark of 5, removing 7 raises it to 7 and removing 4
// leaves it at 5. A text key or an absent key does not move an existing mark, and removing an
// absent key is no error.
void KvBox::remove(const KvKey &key)
{
    dropReadCache();
    if (!m_open)
        fail(QStringLiteral("delete"), QStringLiteral("the box is closed"));
    // The removed key is kept in the mark, so it is never handed out again.
    const QString error = inOneTransaction(m_connection, [&](QSqlQuery &q) {
        q.prepare(kKeepIntKeyMark.arg(QStringLiteral("key = ?")));
        // The mark's name fills the first placeholder and the key the second, which stands in the
        // condition.
        q.addBindValue(kIntKeyMarkName);
        q.addBindValue(bindable(key));
        if (!q.exec())
            return q.lastError().text();
        q.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?"));
        q.addBindValue(bindable(key));
        return q.exec() ? QString() : q.lastError().text();
    });
    if (!error.isEmpty())
        fail(QStringLiteral("delete"), error);
}

// SQLite sorts numbers before texts, so the keys 10, 2, "b" and "a" come back as 2, 10, "a", "b".
std::vector<KvKey> KvBox::keys() const
{
    if (!m_open)
        fail(QStringLiteral("read"), QStringLiteral("the box is closed"));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT key FROM entries ORDER BY key")))
        fail(QStringLiteral("read"), q.lastError().text());
    std::vector<KvKey> out;
    while (q.next())
        out.push_back(keyFromColumn(q.value(0)));
    if (const QString error = stepError(q); !error.isEmpty())
        fail(QStringLiteral("read"), error);
    return out;
}

namespace {

// The highest integer key a box file ever held, removed ones included.
const QString kHighestIntKeyEver = QStringLiteral(
    "SELECT max(coalesce(k.highest, m.mark), coalesce(m.mark, k.highest)) FROM "
    "(SELECT max(key) AS highest FROM entries WHERE typeof(key) = 'integer') k, "
    "(SELECT (SELECT value FROM meta WHERE name = ? AND typeof(value) = 'integer') AS mark) m");

} // namespace

// Reads the file without a KvBox and without taking its lock. Answers nothing if there is neither
// an integer key nor a mark; a file that lacks the tables makes the query fail and throws.
std::optional<qint64> KvStore::highestIntKeyEverOfFile(const QString &path)
{
    std::optional<qint64> highest;
    const QString error = withOwnReadConnection(
        QStringLiteral("highest-key"), path,
        [&highest](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(kHighestIntKeyEver);
            q.addBindValue(kIntKeyMarkName);
            // An empty text would pass for success in the caller, so a failure without a text is
            // given one.
            if (!q.exec())
                return q.lastError().text().isEmpty() ? QStringLiteral("the query failed") : q.lastError().text();
            if (q.next() && !q.value(0).isNull())
                highest = q.value(0).toLongLong();
            return stepError(q);
        },
        FileReading::untouched);
    if (!error.isEmpty())
        throw KvStoreError(QStringLiteral("%1: the highest key cannot be read: %2").arg(path, error));
    return highest;
}

// Decodes the whole box, with a failed value reported in its own entry as in getMany().
std::vector<KvEntry> KvBox::entries() const
{
    std::vector<KvEntry> out;
    for (KvStoredEntry &stored : storedEntries()) {
        KvEntry entry{std::move(stored.key), std::nullopt, QString()};
        try {
            entry.value = decode(entry.key, stored.stored);
        } catch (const KelzoException &e) {
            entry.error = e.message();
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Runs a query that yields one number. No row and a NULL both answer nothing; the NULL case is the
// usual one for max(), which gives a row even over an empty table.
std::optional<qint64> KvBox::singleInt(const QString &sql, const QVariantList &values) const
{
    if (!m_open)
        fail(QStringLiteral("read"), QStringLiteral("the box is closed"));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec())
        fail(QStringLiteral("read"), q.lastError().text());
    if (!q.next()) {
        if (const QString error = stepError(q); !error.isEmpty())
            fail(QStringLiteral("read"), error);
        return std::nullopt;
    }
    if (q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toLongLong();
}

std::optional<qint64> KvBox::highestIntKey() const
{
    // SQLite ranks texts above numbers, so without the typeof filter a single text key would be
    // the maximum.
    return singleInt(QStringLiteral("SELECT max(key) FROM entries WHERE typeof(key) = 'integer'"), {});
}

// Unlike highestIntKey(), this does not drop when entries are removed. SQLite's two-argument max()
// is NULL if either side is, so each side falls back on the other: highest 4 and mark 9 give 9, no
// integer key and mark 9 give 9, and neither gives nothing.
std::optional<qint64> KvBox::highestIntKeyEver() const
{
    return singleInt(kHighestIntKeyEver, {kIntKeyMarkName});
}

// Raises the mark without adding an entry; with a mark of 9, a call with 4 changes nothing. It
// writes to meta alone, so the cached entries stay correct and are kept.
void KvBox::keepIntKeyMark(qint64 key)
{
    if (!m_open)
        fail(QStringLiteral("write"), QStringLiteral("the box is closed"));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(kRaiseIntKeyMark.arg(QStringLiteral("VALUES (?, ?)")));
    q.addBindValue(kIntKeyMarkName);
    q.addBindValue(QVariant::fromValue<qlonglong>(key));
    if (!q.exec())
        fail(QStringLiteral("write"), q.lastError().text());
}

// Can be called again, or after an open() that got only part of the way, since each step copes
// with something already gone.
void KvBox::close()
{
    dropReadCache();
    // The prepared statement belongs to the connection and has to go before the connection is
    // closed and removed.
    m_manyQuery.reset();
    m_manyKeys.clear();
    m_sqlite = nullptr;
    if (!m_connection.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    m_open = false;
    m_key.clear();
    // The lock goes last, so no other process can take the box while this one still has the file
    // open.
    m_lock.reset();
}

KvStore::~KvStore() { closeAll(); }

// The folder is remembered once it exists; until then openBox() refuses to open new boxes. Boxes
// already open stay with the files they have.
void KvStore::init(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw KvFolderNotWritableError(QStringLiteral("Cannot create the store folder %1").arg(folder),
                                       QStringLiteral("it could not be made"));
    m_folder = folder;
}

QString KvStore::folder() const { return m_folder; }

bool KvStore::isBoxOpen(const QString &name) const
{
    auto b = box(name);
    return b && b->isOpen();
}

// The box found may have been closed by a holder, so callers also ask isOpen().
std::shared_ptr<KvBox> KvStore::box(const QString &name) const
{
    auto it = m_boxes.find(name);
    return it == m_boxes.end() ? nullptr : it->second;
}

// A box that is already open is returned as it is, and the key given here then plays no part.
std::shared_ptr<KvBox> KvStore::openBox(const QString &name, const QByteArray &key)
{
    if (auto existing = box(name); existing && existing->isOpen())
        return existing;
    if (m_folder.isEmpty())
        throw KvStoreError(QStringLiteral("The key-value store has not been initialised"));
    // The name becomes part of a file name, so slashes, dots and capitals are turned away.
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9_]+$"));
    if (!safe.match(name).hasMatch())
        throw KvStoreError(QStringLiteral("Invalid box name '%1'").arg(name));
    std::shared_ptr<KvBox> b(new KvBox(name, dataFilePath(m_folder, name)));
    b->open(key);
    // Entered after open() has succeeded, so a failed open leaves no box behind; a closed one of
    // the same name is replaced.
    m_boxes[name] = b;
    return b;
}

// Answers false alike for an empty key, a missing file, an unsealed box and a file that cannot be
// read. `name` must be the name the box was sealed under, even if the file lies elsewhere, because
// the check is bound to it.
bool KvStore::fileOpensWithKey(const QString &name, const QString &path, const QByteArray &key)
{
    if (key.isEmpty() || !QFile::exists(path))
        return false;
    std::optional<QByteArray> check;
    // The error text is passed over: after any failure `check` is empty and the answer is false.
    withOwnReadConnection(
        name + QStringLiteral("-key-check"), path,
        [&check](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT value FROM meta WHERE name = ?"));
            q.addBindValue(kSealCheckName);
            if (q.exec() && q.next())
                check = q.value(0).toByteArray();
            return QString();
        },
        FileReading::untouched);
    return check && crypto::aesGcmOpen(key, *check, name.toUtf8()) == kSealCheckText;
}

// Gives the same decoding as KvBox::decoder() with no box open; a wrong key shows when a sealed
// value is decoded, not here.
KvDecoder KvStore::decoderOf(const QString &name, const QByteArray &key)
{
    return [name, key](const KvKey &entryKey, const QByteArray &stored) { return decodeStoredValue(name, key, entryKey, stored); };
}

// The box is not entered in m_boxes, so closeAll() does not reach it; it closes when its last
// holder lets go of it. The name is still needed for opening sealed values.
std::shared_ptr<KvBox> KvStore::openBoxFile(const QString &name, const QString &path, const QByteArray &key)
{
    std::shared_ptr<KvBox> b(new KvBox(name, path));
    b->open(key);
    return b;
}

// Closes the box for everyone who still holds a pointer to it; their next read or write throws. An
// unknown name is ignored.
void KvStore::closeBox(const QString &name)
{
    auto it = m_boxes.find(name);
    if (it == m_boxes.end())
        return;
    it->second->close();
    m_boxes.erase(it);
}

void KvStore::closeAll()
{
    for (auto &[name, b] : m_boxes)
        b->close();
    m_boxes.clear();
}

QString KvStore::dataFilePath(const QString &folder, const QString &name)
{
    return folder + u'/' + name + QStringLiteral(".sqlite");
}

// Must match the path KvBox::open() builds for its lock, or isLockedByOtherProcess() would look at
// the wrong file.
QString KvStore::lockFilePath(const QString &folder, const QString &name)
{
    return dataFilePath(folder, name) + QStringLiteral(".lock");
}

bool KvStore::isLockedByOtherProcess(const QString &folder, const QString &name)
{
    const QString path = lockFilePath(folder, name);
    // A lock owned by this process is not another's, so that case is settled before isHeld() is
    // asked.
    if (!QFile::exists(path) || KvBoxLock::ownerPid(path) == QCoreApplication::applicationPid())
        return false;
    return KvBoxLock::isHeld(path);
}

// Opening any SQLite connection makes Qt load its driver, so this one is opened and dropped for
// that effect and its result is ignored.
void KvStore::prepareDriver()
{
    withOwnReadConnection(QStringLiteral("prepare"), QStringLiteral(":memory:"), [](const QSqlDatabase &) { return QString(); });
}

// Needs no key, since the presence of the check tells. A file that cannot be read throws instead
// of answering false, so that a sealed box is not taken for a plain one.
bool KvStore::fileIsSealed(const QString &folder, const QString &name)
{
    const QString path = dataFilePath(folder, name);
    if (!QFile::exists(path))
        return false;
    bool sealed = false;
    const QString error =
        withOwnReadConnection(name + QStringLiteral("-probe"), path, [&sealed](const QSqlDatabase &db) {
            // A file made before its tables were (an empty one) is no sealed box.
            const auto holds = [&db](const QString &sql, const QString &bound, bool *found) {
                QSqlQuery q(db);
                q.prepare(sql);
                q.addBindValue(bound);
                if (!q.exec())
                    return q.lastError().text().isEmpty() ? QStringLiteral("the query failed") : q.lastError().text();
                *found = q.next();
                // Finding no row is a valid answer, so the error is looked up to tell it from a
                // failed step.
                return *found ? QString() : stepError(q);
            };
            bool hasMeta = false;
            QString failed = holds(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                   QStringLiteral("meta"), &hasMeta);
            // Selecting from a table that does not exist is an error in SQLite, so meta is queried
            // after sqlite_master has confirmed it.
            if (failed.isEmpty() && hasMeta)
                failed = holds(QStringLiteral("SELECT 1 FROM meta WHERE name = ?"), kSealCheckName, &sealed);
            return failed;
        });
    if (!error.isEmpty())
        throw KvStoreError(QStringLiteral("Box '%1': cannot tell whether it is sealed: %2").arg(name, error));
    return sealed;
}

} // namespace kelzo
