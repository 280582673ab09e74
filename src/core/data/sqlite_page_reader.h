#pragma once

// Reads the records of an SQLite file straight from its b-tree pages, for a
// file SQLite itself will not open (its header or its schema page damaged)
// or reads only in part: every table leaf page and every index page that
// parses is read, whatever tree it belongs to; pages on the free list are
// left out where the header still names them. Committed pages of the
// write-ahead log beside the file stand over the file's own, also those
// after a frame that fails its checks, which SQLite no longer reads.
// Nothing is written.
//
// Every offset and length taken from the file is checked against the bytes
// there are; each cell and each overflow page is copied at most once, so what
// one read copies stays within a small multiple of the bytes it was given.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace kelzo {

struct SqliteValue {
    enum class Type { null, integer, real, text, blob };
    Type type = Type::null;
    qint64 integer = 0;
    QByteArray bytes; // text or blob
};

using SqliteRecord = std::vector<SqliteValue>;

// Whether a table row is one the caller stored (its value opens with the
// store's key, say): the page size of a file whose header does not tell it
// is the one under which the most rows pass. Any thread.
using SqliteRowCheck = std::function<bool(const SqliteRecord &)>;

struct SqlitePageRecords {
    // The records of the table leaf pages (a row's columns, its rowid left
    // out), and the rowid of each, in the same order.
    std::vector<SqliteRecord> tableRows;
    std::vector<qint64> tableRowIds;
    // The records of the index pages (the indexed columns, then the rowid).
    std::vector<SqliteRecord> indexRows;
    // The header named the free pages, which were left out.
    bool freeListKnown = false;
    // The log holds committed frames after one that fails its checks.
    bool logDamaged = false;
    // Pages the file held are not there (it was cut short): its index pages
    // do not name every key it held.
    bool pagesMissing = false;
    // The page size the file was read with.
    qint64 pageSize = 0;
    // Why nothing could be read (the file could not be opened or holds no page).
    QString error;
};

SqlitePageRecords readSqlitePages(const QString &path, const SqliteRowCheck &check = {});
// The same over the bytes of a file and of its write-ahead log (none: empty).
SqlitePageRecords readSqlitePageBytes(QByteArray file, QByteArray wal, const SqliteRowCheck &check = {});

// What the write-ahead log of the file at `path` (its path with "-wal")
// tells without the file.
struct SqliteLogState {
    // Committed frames, SQLite's own or only ours.
    bool holdsCommits = false;
    // A frame fails its checks and committed frames follow it: SQLite ends
    // the log at that frame, so their writes are not read.
    bool damagedBeforeCommits = false;
};
SqliteLogState sqliteLogState(const QString &path);
SqliteLogState sqliteLogStateOfBytes(const QByteArray &wal);

} // namespace kelzo
