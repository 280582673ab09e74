#include "core/data/sqlite_commit_stamp.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <cstring>
#include <dlfcn.h>
#include <sqlite3.h>

namespace kelzo {

namespace {

// The wal-index layout: two copies of a 48-byte header at its start, the
// first word of each its version, the byte at 12 set once it is set up.
constexpr int kWalIndexPageBytes = 32768;
constexpr quint32 kWalIndexVersion = 3007000;
constexpr size_t kInitByte = 12;

// Whether the driver's code calls the SQLite this program calls: the object
// the driver lives in (its plugin) finds SQLite's entry at the address this
// program does, which holds only when both use the one shared library.
bool driverCallsOurSqlite(const QSqlDriver *driver)
{
    Dl_info info{};
    if (dladdr(*reinterpret_cast<void *const *>(driver), &info) == 0 || !info.dli_fname)
        return false;
    void *object = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!object)
        return false;
    const void *theirs = dlsym(object, "sqlite3_file_control");
    dlclose(object);
    return theirs && theirs == reinterpret_cast<const void *>(&sqlite3_file_control);
}

} // namespace

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return nullptr;
    static const bool ours = driverCallsOurSqlite(driver);
    if (!ours)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

std::optional<SqliteCommitStamp> sqliteCommitStamp(sqlite3 *db)
{
    if (!db || sqlite3_txn_state(db, "main") != SQLITE_TXN_NONE)
        return std::nullopt;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap || !file->pMethods->xShmBarrier)
        return std::nullopt;
    // Asks for the part SQLite has already mapped; never makes it grow.
    void volatile *region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kWalIndexPageBytes, 0, &region) != SQLITE_OK || !region)
        return std::nullopt;
    const auto *bytes = static_cast<const volatile unsigned char *>(region);
    SqliteCommitStamp first;
    SqliteCommitStamp second;
    // The order SQLite reads them in, against the order a commit writes them:
    // equal copies were not torn by a commit in between.
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = bytes[i];
    file->pMethods->xShmBarrier(file);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = bytes[second.size() + i];
    quint32 version = 0;
    std::memcpy(&version, first.data(), sizeof version);
    if (first != second || version != kWalIndexVersion || first[kInitByte] == 0)
        return std::nullopt;
    return first;
}

} // namespace kelzo
