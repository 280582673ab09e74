#pragma once

// What tells a reader, without a read transaction, that an SQLite file in
// write-ahead-log mode may have changed: the header of its wal-index, the
// memory that every connection to the file shares and that each commit, by
// any connection of any process, rewrites with a new change count.
#include <array>
#include <optional>

class QSqlDatabase;
struct sqlite3;

namespace kelzo {

using SqliteCommitStamp = std::array<unsigned char, 48>;

// The SQLite connection under an open Qt connection, or nullptr when its
// driver is not SQLite's, or when its SQLite is not the library this program
// calls (a driver built with a copy of its own): a handle of one copy handed
// to the other is undefined.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// The header as SQLite itself reads it: both of its copies equal, set up, of
// the one layout known here. Nothing when it cannot be read so (the file is
// not in WAL mode, the connection has not read yet, a commit is writing the
// header, another layout): the caller then reads the file itself.
// Nothing either while the connection holds a read transaction: what it reads
// then is older than the header says.
std::optional<SqliteCommitStamp> sqliteCommitStamp(sqlite3 *db);

} // namespace kelzo
