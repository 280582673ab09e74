#pragma once

// The key-value store of named boxes: one SQLite file per box in one folder,
// each guarded by a lock file beside it so that a second process never opens
// (or moves aside) a box a live process holds. The holder is the process with
// the system's lock on that file; the owner written into it is only for people
// to read, so a holder killed at any moment, even before it wrote its owner,
// never keeps the box shut. A completed write is on disk
// (WAL, synchronous=FULL); a crash during a write leaves the previous value.
// A box opened with a key keeps every value sealed with AES-256-GCM.
#include "core/common/json.h"
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
class QSqlQuery;
struct sqlite3;

namespace kelzo {

class KvBoxLock;

// A failure of the store: an unreadable file, a full disk, a wrong key.
class KvStoreError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// The box's lock file is held by another live process.
class KvBoxLockedError : public KvStoreError
{
public:
    using KvStoreError::KvStoreError;
};

// The store's folder cannot be written (its rights, a read-only disk): a box
// cannot be locked there, nor the folder made. Waiting does not mend it.
class KvFolderNotWritableError : public KvStoreError
{
public:
    KvFolderNotWritableError(const QString &message, QString reason) : KvStoreError(message), m_reason(std::move(reason)) {}
    // The system's words for it.
    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_reason;
};

// Keys are integers or texts; a box yields integer keys first, in ascending order.
using KvKey = std::variant<qint64, QString>;
QString kvKeyText(const KvKey &key);

struct KvEntry {
    KvKey key;
    std::optional<Json> value; // nothing when the stored value cannot be read
    QString error;
};

// The box's file is damaged: SQLite says so (the file is no database, or a
// page of it is malformed), at its opening or at a read, or its log holds
// writes after a damaged frame. Waiting does not mend it.
class KvBoxDamagedError : public KvStoreError
{
public:
    using KvStoreError::KvStoreError;
};

// A value of a sealed box that does not open with its key: its bytes were
// changed since it was written.
class KvValueUnopenedError : public KvStoreError
{
public:
    using KvStoreError::KvStoreError;
};

// A value as the box's file holds it, still sealed when the box is.
struct KvStoredEntry {
    KvKey key;
    QByteArray stored;
};

// What a box's file gives when it is read as far as it goes: row by row past
// a damaged page, and from the table's own pages where SQLite reads nothing.
struct KvFileRead {
    std::vector<KvStoredEntry> entries; // the values that could be read, in key order
    bool whole = false;                 // the file read to its end, nothing damaged
    QString error;                      // why not
    bool damaged = false;               // SQLite said the file is damaged, or its log is
    // How many entries the file held, where its list of keys still reads.
    std::optional<qsizetype> held;
    // Keys the file holds whose values could not be read, as far as its
    // list of keys tells.
    std::vector<KvKey> unread;
    // The highest integer key it tells of (its values, its list of keys and
    // the mark of removed keys), if any.
    std::optional<qint64> highestIntKey;
};

// A read of every value that met a damaged page of the file: what could be
// read of it all the same.
class KvPartialReadError : public KvStoreError
{
public:
    KvPartialReadError(const QString &message, KvFileRead read)
        : KvStoreError(message), readBefore(std::move(read.entries)), held(read.held), unread(std::move(read.unread)),
          highestIntKey(read.highestIntKey)
    {
    }
    std::vector<KvStoredEntry> readBefore;
    std::optional<qsizetype> held;
    std::vector<KvKey> unread;
    std::optional<qint64> highestIntKey;
};

// Reads a stored value into its map, on any thread; throws KvStoreError.
using KvDecoder = std::function<Json(const KvKey &key, const QByteArray &stored)>;
// Reads every value as stored, on any thread; throws KvStoreError.
using KvStoredReader = std::function<std::vector<KvStoredEntry>()>;

class KvBox
{
public:
    ~KvBox();
    KvBox(const KvBox &) = delete;
    KvBox &operator=(const KvBox &) = delete;

    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    bool isOpen() const { return m_open; }
    bool isEncrypted() const { return !m_key.isEmpty(); }

    // Each call throws KvStoreError on failure of the file.
    std::optional<Json> get(const KvKey &key) const;
    Json get(const KvKey &key, const Json &fallback) const;
    // The entries of these keys in one read, in no set order; a key the box
    // does not hold is left out, a value that cannot be read has its error.
    // The same keys again, with nothing committed to the file since by any
    // connection, are answered from that read.
    std::vector<KvEntry> getMany(const std::vector<KvKey> &keys) const;
    void put(const KvKey &key, const Json &value);
    // All entries in one transaction: all stored or none.
    void putAll(const std::vector<std::pair<KvKey, Json>> &entries);
    // Every entry replaced by these, in one transaction: the old ones stay
    // when any write fails.
    void replaceAll(const std::vector<std::pair<KvKey, Json>> &entries);
    void remove(const KvKey &key);
    std::vector<KvKey> keys() const;
    std::vector<KvEntry> entries() const;
    // The values as stored, in the order of entries(); with decoder() they can
    // be read elsewhere, such as on other threads. A read that stops part way
    // throws KvPartialReadError.
    std::vector<KvStoredEntry> storedEntries() const;
    // storedEntries() for another thread: through a connection of its own
    // to the box's file, which sees what was written before it ran.
    KvStoredReader storedReader() const;
    // Keeps what it needs of the box, so it outlives a box closed meanwhile.
    KvDecoder decoder() const;
    std::optional<qint64> highestIntKey() const;
    // The highest integer key the box ever held, removed ones included: the
    // box keeps the highest key a removal took away (since this was kept).
    std::optional<qint64> highestIntKeyEver() const;
    // New integer keys start after `key` from now on, as if a key that high
    // had been held and removed.
    void keepIntKeyMark(qint64 key);
    void close();

private:
    friend class KvStore;
    KvBox(QString name, QString path);
    void open(const QByteArray &key);
    void takeOverPlainValues();
    QByteArray encode(const KvKey &key, const Json &value) const;
    Json decode(const KvKey &key, const QByteArray &stored) const;
    // Every write through the box drops what getMany last read.
    void dropReadCache() const;
    [[noreturn]] void fail(const QString &what, const QString &error) const;
    // KvBoxDamagedError where the driver's error says the file is damaged.
    [[noreturn]] void fail(const QString &what, const QSqlError &error) const;
    // The one integer the statement answers, if any.
    std::optional<qint64> singleInt(const QString &sql, const QVariantList &values) const;

    QString m_name;
    QString m_path;
    QString m_connection;
    QByteArray m_key;
    std::unique_ptr<KvBoxLock> m_lock;
    bool m_open = false;
    // getMany's prepared read and the keys bound to it, kept for the next
    // read of as many keys: a settings page or an agent reads the same few
    // keys again and again.
    mutable std::unique_ptr<QSqlQuery> m_manyQuery;
    mutable std::vector<KvKey> m_manyKeys;
    // What getMany last read for m_manyKeys and the file's commit stamp
    // before that read: read again once anything committed to the file.
    mutable std::optional<std::vector<KvEntry>> m_manyRead;
    mutable std::array<unsigned char, 48> m_manyReadStamp{};
    sqlite3 *m_sqlite = nullptr;
};

// One folder of boxes and the boxes this instance has open. Each application
// context owns one; the boxes close when it goes.
class KvStore
{
public:
    KvStore() = default;
    ~KvStore();
    KvStore(const KvStore &) = delete;
    KvStore &operator=(const KvStore &) = delete;

    // Sets the folder that holds the boxes; boxes already open stay open.
    void init(const QString &folder);
    QString folder() const;
    bool isBoxOpen(const QString &name) const;
    // The open box of that name, or nullptr.
    std::shared_ptr<KvBox> box(const QString &name) const;
    // Opens (or returns the already open) box. With a key the box is sealed;
    // plain values found in it are sealed in place. Throws KvBoxLockedError
    // when another process holds the box, KvStoreError for any other failure.
    std::shared_ptr<KvBox> openBox(const QString &name, const QByteArray &key = QByteArray());
    // A box of that name kept in another file of the folder (a box being
    // set up under a temporary name, to be renamed into place once whole);
    // it is not among the open boxes, and closes when its holder lets go.
    std::shared_ptr<KvBox> openBoxFile(const QString &name, const QString &path, const QByteArray &key);
    void closeBox(const QString &name);
    void closeAll();

    // Loads the database driver, which the first box opened otherwise does; any thread.
    static void prepareDriver();

    // File names of a box inside a folder.
    static QString dataFilePath(const QString &folder, const QString &name);
    static QString lockFilePath(const QString &folder, const QString &name);
    // True when a live process other than this one holds the box's lock.
    static bool isLockedByOtherProcess(const QString &folder, const QString &name);
    // True when the box file exists and was written sealed; throws
    // KvStoreError when the file cannot be read to tell.
    static bool fileIsSealed(const QString &folder, const QString &name);
    // The file of a box named `name` kept elsewhere (one set aside), read
    // without writing to it or beside it: storedReader() and
    // highestIntKeyEver() of that file. The reader throws as the box's does.
    // `sealKey`, where known, is the box's key (empty: a box without one):
    // a read of the file's pages takes only values it opens.
    static KvStoredReader storedReaderOfFile(const QString &name, const QString &path,
                                             const std::optional<QByteArray> &sealKey = std::nullopt);
    static std::optional<qint64> highestIntKeyEverOfFile(const QString &path);
    // True when that file was sealed as the box `name` with this key.
    static bool fileOpensWithKey(const QString &name, const QString &path, const QByteArray &key);
    // The file of a box read as far as it goes, also one SQLite will not
    // open, or whose log SQLite stops reading at a damaged frame; never
    // throws. Nothing is written to it or beside it. `sealKey` as above.
    static KvFileRead readFileAsFarAsItGoes(const QString &name, const QString &path,
                                            const std::optional<QByteArray> &sealKey = std::nullopt);
    // Reads the values of the box `name` sealed with `key` (none: plain).
    static KvDecoder decoderOf(const QString &name, const QByteArray &key);

private:
    QString m_folder;
    std::map<QString, std::shared_ptr<KvBox>> m_boxes;
};

} // namespace kelzo
