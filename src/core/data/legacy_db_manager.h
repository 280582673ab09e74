#pragma once

// The earlier device database "myDB.db" (SQLite, schema version 7): its tables
// `devicelist` and `app_settings`, the steps that create, upgrade and open it,
// and the few operations still run against it. The device store keeps its
// records elsewhere; this file is carried so older installations open cleanly.
#include "core/common/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelzo {

class ServiceProvider;

class LegacyDbManager
{
public:
    static inline const QString kFileName = QStringLiteral("myDB.db");
    static constexpr int kSchemaVersion = 7;

    using PasswordOpener = std::function<std::optional<QString>(const QString &)>;

    explicit LegacyDbManager(ServiceProvider &context);
    ~LegacyDbManager();
    LegacyDbManager(const LegacyDbManager &) = delete;
    LegacyDbManager &operator=(const LegacyDbManager &) = delete;

    // Inserts one `devicelist` row and answers its new row id. The key "id" is
    // removed from the map (SQLite chooses the id); keys that name no column of
    // the table are left out and logged.
    QCoro::Task<qint64> createItem(Json &map);
    // Updates each row whose id a map names and inserts the maps whose id is
    // not in the table. Needs the database open; throws KelzoException when it
    // is not, or when an id is not an integer.
    QCoro::Task<void> updateAllFromJson(const Json &maps);
    // id -> clear-text password of every row.
    QCoro::Task<QHash<qint64, QString>> getDevicePasswordsById();
    // Opens the file (creating or upgrading it) when it is not open yet.
    QCoro::Task<QSqlDatabase> _init();

    // The steps of opening; each throws KelzoException with SQLite's error.
    static void createTables(QSqlDatabase &db);
    static void _ensureAppSettingsRow(QSqlDatabase &db);
    static void ensureAppSettingsMigratedColumns(QSqlDatabase &db);
    // A column that already exists is not an error.
    static void _addAppSettingsColumn(QSqlDatabase &db, const QString &name);

    // The `app_settings` columns added after the table was first made, in the
    // order they are healed.
    static const QStringList &appSettingsMigratedColumns();
    static const QStringList &appSettingsColumns();
    static const QStringList &deviceListColumns();

    // Turns a stored password back into clear text; nothing when the value is
    // not in the sealed form (it is then read unchanged). The device store
    // installs it together with its key.
    void setPasswordOpener(PasswordOpener opener) { m_passwordOpener = std::move(opener); }

    bool isOpen() const;
    // Closes the file and forgets the connection (tests, and before moving it).
    void close();
    QString path() const;
    // The SQL connection of this instance; each instance has its own.
    const QString &connectionName() const { return m_connection; }

private:
    QSqlDatabase database() const;
    void openAndMigrate();
    static void runUpgrade(QSqlDatabase &db, int fromVersion);
    QHash<QString, QString> deviceListColumnsByLowerName(QSqlDatabase &db) const;

    ServiceProvider &m_context;
    const QString m_connection;
    PasswordOpener m_passwordOpener;
    bool m_open = false;
};

QStringList missingAppSettingsMigratedColumns(const QSet<QString> &existing);

} // namespace kelzo
