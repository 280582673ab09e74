#pragma once

// Reads the records of an SQLite file straight from its b-tree pages, for a
// file SQLite itself will not open (its header or its schema page damaged):
// every table leaf page and every index page that parses is read, whatever
// tree it belongs to; pages on the free list are left out where the header
// still names them. Committed pages of the write-ahead log beside the file
// stand over the file's own. Nothing is written.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace kelzo {

struct SqliteValue {
    enum class Type { null, integer, real, text, blob };
    Type type = Type::null;
    qint64 integer = 0;
    QByteArray bytes; // text or blob
};

using SqliteRecord = std::vector<SqliteValue>;

struct SqlitePageRecords {
    // The records of the table leaf pages (a row's columns, its rowid left out).
    std::vector<SqliteRecord> tableRows;
    // The records of the index pages (the indexed columns, then the rowid).
    std::vector<SqliteRecord> indexRows;
    // The header named the free pages, which were left out.
    bool freeListKnown = false;
    // Why nothing could be read (the file could not be opened or holds no page).
    QString error;
};

SqlitePageRecords readSqlitePages(const QString &path);
// The same over the bytes of a file and of its write-ahead log (none: empty).
SqlitePageRecords readSqlitePageBytes(QByteArray file, QByteArray wal);

} // namespace kelzo
