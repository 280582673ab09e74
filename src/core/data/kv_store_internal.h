#pragma once

// What the key-value store's source files share; not for other users.
#include "core/data/kv_store.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace kelzo::kv_detail {

inline const QString kSealCheckName = QStringLiteral("seal_check");
// The highest integer key the box held before a removal took it away.
inline const QString kIntKeyMarkName = QStringLiteral("int_key_mark");

KvKey keyFromColumn(const QVariant &v);
// Why the last step of a query read no row, when that was not its end.
QString stepError(const QSqlQuery &q);
// SQLite's word that the file is damaged (SQLITE_CORRUPT, SQLITE_NOTADB),
// not that it could not be read now.
bool tellsOfDamage(const QSqlError &error);
QByteArray aadFor(const QString &box, const KvKey &key);

// How a read-only connection opens its file: beside a box that is open, or
// as a file nobody writes, which leaves nothing beside it (SQLite's
// immutable file; its write-ahead log, should one lie beside it, is read).
enum class FileReading { besideTheBox, untouched };

// Opens a read-only connection of its own to the file, on the calling thread,
// hands it to `use`, then closes and removes it. What `use` answers, or the
// driver's error when the file does not open.
QString withOwnReadConnection(const QString &purpose, const QString &path,
                              const std::function<QString(const QSqlDatabase &)> &use,
                              FileReading reading = FileReading::besideTheBox);

// Whether a value stored under a key of the box `box` is one it wrote: it
// opens with `sealKey`, or, for a box without one, reads as JSON. Without a
// key known (none): any value.
using KvValueCheck = std::function<bool(const KvKey &key, const QByteArray &stored)>;
KvValueCheck valueCheckOf(const QString &box, const std::optional<QByteArray> &sealKey);

// Every entry as far as the file gives it; see KvFileRead. `path` is the
// file's, for a read of its pages, or empty. `reading` untouched: a file not
// open as a box, whose log is looked at for writes SQLite does not read.
KvFileRead readAsFarAsItGoes(const QSqlDatabase &db, const QString &path, const KvValueCheck &check,
                             FileReading reading);
// A read that did not get through the whole file: what it did read goes
// with the error where the file is damaged.
[[noreturn]] void throwUnread(const QString &box, KvFileRead read);

} // namespace kelzo::kv_detail
