/*
 * Opens the legacy SQLite file on a connection of its own, brings its two tables up to the current
 * schema and runs the few reads and writes still made on `devicelist`. Opening checks
 * `user_version`, creates or upgrades inside one transaction, then heals late `app_settings`
 * columns and its single row whatever the version was. Inserts and password reads open the file on
 * demand through `_init`, while the bulk update refuses to run unless it is open already. JSON
 * values pass through one conversion both when bound and when compared with stored rows, so the
 * two agree on what counts as a change. SQL failures surface as KelzoException.
 */
#include "core/data/legacy_db_manager.h"

#include "core/services/service_provider.h"
#include "platform/app_paths.h"
#include "platform/kelzo_exception.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace kelzo {

namespace {

const QString kDeviceList = QStringLiteral("devicelist");
const QString kAppSettings = QStringLiteral("app_settings");

void log(const QString &line) { qInfo().noquote() << QStringLiteral("[legacy-db] ") + line; }

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw KelzoException(what + QStringLiteral(": ") + error.text());
}

// Runs one statement without bound values. The query comes back before its first row, so a caller
// must call next() before reading. It refers to the connection and has to be gone before that
// connection is removed.
QSqlQuery exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        fail(QStringLiteral("SQL error"), query.lastError());
    return query;
}

// For a query already prepared and bound; fails in the same way as exec.
void execBound(QSqlQuery &query)
{
    if (!query.exec())
        fail(QStringLiteral("SQL error"), query.lastError());
}

// Identifiers only ever come from the table's own column list; quoting keeps
// a name such as "data" from ever reading as a keyword.
QString quoted(const QString &name) { return u'"' + name + u'"'; }

// What SQLite stores for a JSON value, as a JSON value again: the form in which
// a submitted value and a stored one are compared.
Json storedForm(const Json &value)
{
    // A boolean becomes 1 or 0, so an incoming true equals a stored 1 and causes no update.
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // Maps and lists are kept as their compact JSON text: {"a": 1} is stored and compared as the
    // string {"a":1}.
    if (value.is_object() || value.is_array())
        return value.dump();
    // SQLite integers are signed 64-bit. A value above 9223372036854775807 wraps here:
    // 18446744073709551615 becomes -1.
    if (value.is_number_unsigned())
        return static_cast<qint64>(value.get<quint64>());
    return value;
}

// Goes through storedForm first, so booleans, unsigned numbers, maps and lists have already become
// integers or text, and the branches below need only handle null, integer, float and string.
QVariant bindable(const Json &value)
{
    const Json v = storedForm(value);
    // An invalid QVariant is bound as SQL NULL, not as an empty string.
    if (v.is_null())
        return QVariant();
    if (v.is_number_integer())
        return QVariant::fromValue<qint64>(v.get<qint64>());
    if (v.is_number_float())
        return QVariant(v.get<double>());
    return QVariant(QString::fromStdString(v.get<std::string>()));
}

// The way back from a column to JSON. Together with storedForm it has to give equal values for
// equal content, or updateAllFromJson would see changes where there are none.
Json fromVariant(const QVariant &value)
{
    // Tested before the type, since a NULL read as text would turn into "" and could no longer be
    // told from a stored empty string.
    if (value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

// Text for the log: a string appears without JSON quotes, anything else as its JSON dump, so a
// missing value reads null.
QString shown(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// Accepts only a value the driver returned as an integer. Text such as "12" is not converted, and
// gives nothing.
std::optional<qint64> integerId(const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    return std::nullopt;
}

} // namespace

const QStringList &LegacyDbManager::deviceListColumns()
{
    static const QStringList columns = {
        QStringLiteral("id"), QStringLiteral("tag"), QStringLiteral("ipaddr"), QStringLiteral("username"),
        QStringLiteral("password"), QStringLiteral("modelid"), QStringLiteral("kvid"), QStringLiteral("kvidalt"),
        QStringLiteral("displayname"), QStringLiteral("modenamelist"), QStringLiteral("portnamelist"),
        QStringLiteral("savemodelist"), QStringLiteral("listorder"), QStringLiteral("data"),
        QStringLiteral("layoutData"),
    };
    return columns;
}

// createTables turns each of these into a TEXT column and adds `id` itself, so `id` must not be
// listed. A name that existing files also need belongs in appSettingsMigratedColumns too, since
// this list is only used when the table is made.
const QStringList &LegacyDbManager::appSettingsColumns()
{
    static const QStringList columns = QStringLiteral(
        "settings_lock_enabled settings_lock_password color_scheme app_background screen_timeout home_layout_mode "
        "backup_restore_local backup_restore_online main_or_sub_control sync_to_cloud sync_to_local_device "
        "default_device_id single_device_mode_enabled language_region haptic_feedback auto_refresh_interval "
        "notifications offline_mode enable_analytics listorder_densified_v1 remote_hub_connect_timeout_sec "
        "remote_hub_send_timeout_sec remote_hub_probe_timeout_ms remote_hub_probe_failure_threshold remote_pad_zoom "
        "remote_pad_layout remote_roku_pad_layout remote_roku_favorite_apps mcp_enabled mcp_basic_user "
        "mcp_basic_password mcp_port mcp_bind_addresses discovery_bind_local_ip data").split(u' ');
    return columns;
}

// Positions matter: runUpgrade adds the first name in its version 6 step and all but the first and
// last in its version 7 step. The last one reaches existing tables through
// ensureAppSettingsMigratedColumns.
const QStringList &LegacyDbManager::appSettingsMigratedColumns()
{
    static const QStringList columns = QStringLiteral(
        "single_device_mode_enabled listorder_densified_v1 remote_hub_connect_timeout_sec remote_hub_send_timeout_sec "
        "remote_hub_probe_timeout_ms remote_hub_probe_failure_threshold remote_pad_zoom remote_pad_layout "
        "remote_roku_pad_layout remote_roku_favorite_apps mcp_enabled mcp_basic_user mcp_basic_password mcp_port "
        "mcp_bind_addresses discovery_bind_local_ip").split(u' ');
    return columns;
}

// Walks the migrated list rather than the set, so the answer keeps the healing order, which a QSet
// would not.
QStringList missingAppSettingsMigratedColumns(const QSet<QString> &existing)
{
    QStringList missing;
    for (const QString &name : LegacyDbManager::appSettingsMigratedColumns())
        if (!existing.contains(name))
            missing << name;
    return missing;
}

// The object's address in hex makes the connection name unique among live instances. An address
// can be reused after destruction, so the destructor has to remove the connection.
LegacyDbManager::LegacyDbManager(ServiceProvider &context)
    : m_context(context), m_connection(QStringLiteral("kelzo_legacy_db_%1").arg(quintptr(this), 0, 16))
{
}

LegacyDbManager::~LegacyDbManager()
{
    close();
}

QString LegacyDbManager::path() const { return m_context.paths().databases() + u'/' + kFileName; }

// Both are needed: m_open turns true only after the migration has succeeded, and the connection
// itself must still be open.
bool LegacyDbManager::isOpen() const { return m_open && database().isOpen(); }

// The false stops Qt from opening the connection as a side effect of looking it up; opening
// belongs to openAndMigrate, which also migrates.
QSqlDatabase LegacyDbManager::database() const { return QSqlDatabase::database(m_connection, false); }

// May be called repeatedly, or when nothing was ever opened.
void LegacyDbManager::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            // This handle lives in its own block because Qt wants no QSqlDatabase copy or query
            // left on a connection when removeDatabase runs. Copies handed out by _init count as
            // well, so callers should not keep them past a close.
            QSqlDatabase db = database();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

// Used for a new file and by the upgrade from versions below 5. IF NOT EXISTS leaves a table that
// is already there untouched, missing columns included.
void LegacyDbManager::createTables(QSqlDatabase &db)
{
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS devicelist (id INTEGER PRIMARY KEY, tag TEXT NOT NULL, "
                            "ipaddr TEXT NOT NULL, username TEXT, password TEXT, modelid INTEGER, kvid TEXT, "
                            "kvidalt TEXT, displayname TEXT, modenamelist TEXT, portnamelist TEXT, "
                            "savemodelist TEXT, listorder INTEGER, data TEXT, layoutData TEXT)"));
    QStringList columns;
    for (const QString &name : appSettingsColumns())
        columns << name + QStringLiteral(" TEXT");
    // The CHECK admits only id 1, so the table can hold one settings row at most.
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS app_settings (id INTEGER PRIMARY KEY CHECK (id = 1), %1)")
                 .arg(columns.join(QStringLiteral(", "))));
    _ensureAppSettingsRow(db);
}

void LegacyDbManager::_ensureAppSettingsRow(QSqlDatabase &db)
{
    // OR IGNORE keeps an existing row and its settings; only a missing row is added, with NULL in
    // the other columns.
    exec(db, QStringLiteral("INSERT OR IGNORE INTO app_settings (id) VALUES (1)"));
}

// The name is placed in the SQL unquoted, as a column name cannot be bound. It must therefore come
// from the fixed lists in this class, not from outside data.
void LegacyDbManager::_addAppSettingsColumn(QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("ALTER TABLE ") + kAppSettings + QStringLiteral(" ADD COLUMN ") + name
                   + QStringLiteral(" TEXT")))
        return;
    const QSqlError error = query.lastError();
    // SQLite reports a duplicate column with its general error code, so the message text is what
    // tells it apart. Any other failure is thrown.
    if (error.databaseText().contains(QStringLiteral("duplicate column name"), Qt::CaseInsensitive))
        return;
    fail(QStringLiteral("Adding column ") + name, error);
}

void LegacyDbManager::ensureAppSettingsMigratedColumns(QSqlDatabase &db)
{
    QSqlQuery info = exec(db, QStringLiteral("PRAGMA table_info(app_settings)"));
    QSet<QString> names;
    bool any = false;
    while (info.next()) {
        any = true;
        names.insert(info.value(QStringLiteral("name")).toString());
    }
    if (!any)
        return;
    for (const QString &name : missingAppSettingsMigratedColumns(names)) {
        log(QStringLiteral("Healing missing app_settings column ") + name);
        _addAppSettingsColumn(db, name);
    }
}

// Each step tests the starting version, so an old file runs through all later steps in order. From
// version 3, for example, it gets `layoutData`, then the whole `app_settings` table, and the steps
// for 6 and 7 find their columns present. The caller holds the transaction and writes the new
// version.
void LegacyDbManager::runUpgrade(QSqlDatabase &db, int fromVersion)
{
    log(QStringLiteral("onUpgrade sql executing, from %1 to %2").arg(fromVersion).arg(kSchemaVersion));
    if (fromVersion < 2) {
        // These devicelist steps use plain ALTER TABLE, so a column that already exists is an
        // error here and the whole upgrade rolls back.
        for (const char *column : {"kvid", "kvidalt", "displayname", "data"})
            exec(db, QStringLiteral("ALTER TABLE devicelist ADD COLUMN %1 TEXT").arg(QLatin1String(column)));
    }
    if (fromVersion < 3)
        exec(db, QStringLiteral("ALTER TABLE devicelist ADD COLUMN listorder INTEGER"));
    if (fromVersion < 4)
        exec(db, QStringLiteral("ALTER TABLE devicelist ADD COLUMN layoutData TEXT"));
    if (fromVersion < 5) {
        // createTables leaves an existing devicelist as it is.
        createTables(db);
    }
    if (fromVersion < 6)
        _addAppSettingsColumn(db, QStringLiteral("single_device_mode_enabled"));
    if (fromVersion < 7) {
        const QStringList &healed = appSettingsMigratedColumns();
        // Skips index 0, added by the step above, and the last name, which openAndMigrate heals
        // after the upgrade. A column that createTables has just made is passed over as a
        // duplicate.
        for (qsizetype i = 1; i < healed.size() - 1; ++i)
            _addAppSettingsColumn(db, healed.at(i));
    }
}

// Either ends with a migrated, open file and m_open set, or throws with the connection removed, so
// that a later call can start afresh.
void LegacyDbManager::openAndMigrate()
{
    close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path());
        if (!db.open()) {
            // Copied first, because the handle is dropped on the next line and the connection must
            // be free of handles before it is removed.
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            fail(QStringLiteral("Cannot open ") + kFileName, error);
        }
        try {
            QSqlQuery versionQuery = exec(db, QStringLiteral("PRAGMA user_version"));
            // A file SQLite has just created reports user_version 0, which selects createTables
            // instead of the upgrade steps. A version above kSchemaVersion skips this block and is
            // left as it is.
            const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
            if (version < kSchemaVersion) {
                // Create or upgrade and the new version land together, or not at all.
                if (!db.transaction())
                    fail(QStringLiteral("Cannot begin a transaction"), db.lastError());
                try {
                    if (version == 0)
                        createTables(db);
                    else
                        runUpgrade(db, version);
                    exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
                    if (!db.commit())
                        fail(QStringLiteral("Cannot commit"), db.lastError());
                } catch (...) {
                    db.rollback();
                    throw;
                }
            }
            // Runs on every open, so a file already at version 7 but lacking a late column still
            // gets it. The row insert follows once the columns are there.
            ensureAppSettingsMigratedColumns(db);
            _ensureAppSettingsRow(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw;
        }
    }
    m_open = true;
}

// A failed open leaves isOpen() false, so the next call tries the whole opening again.
QCoro::Task<QSqlDatabase> LegacyDbManager::_init()
{
    if (!isOpen())
        openAndMigrate();
    co_return database();
}

// Lets callers match JSON keys without regard to case while using the table's real spelling:
// "layoutdata" finds `layoutData`. It reads the actual table rather than deviceListColumns, so it
// reflects what this file really has.
QHash<QString, QString> LegacyDbManager::deviceListColumnsByLowerName(QSqlDatabase &db) const
{
    QSqlQuery info = exec(db, QStringLiteral("PRAGMA table_info(devicelist)"));
    QHash<QString, QString> columns;
    while (info.next()) {
        const QString name = info.value(QStringLiteral("name")).toString();
        columns.insert(name.toLower(), name);
    }
    if (columns.isEmpty())
        throw KelzoException(QStringLiteral("The table devicelist is missing"));
    return columns;
}

// Takes the map by reference and changes it, so the caller must keep it alive until the task is
// done. Errors are thrown when the task is awaited.
QCoro::Task<qint64> LegacyDbManager::createItem(Json &map)
{
    QSqlDatabase db = co_await _init();
    if (!map.is_object())
        throw KelzoException(QStringLiteral("A device row must be a map"));
    map.erase("id");
    const QHash<QString, QString> known = deviceListColumnsByLowerName(db);
    QStringList columns;
    QVariantList values;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const QString column = known.value(key.toLower());
        if (column.isEmpty() || columns.contains(column)) {
            log(QStringLiteral("Ignoring key ") + key + QStringLiteral(" that is not a devicelist column"));
            continue;
        }
        columns << quoted(column);
        values << bindable(it.value());
    }
    QSqlQuery query(db);
    // Only column names that came from the table enter the SQL; values go through placeholders,
    // which must be bound in the same order as the names.
    if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO devicelist (%1) VALUES (%2)")
                           .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','))))
        fail(QStringLiteral("SQL error"), query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    execBound(query);
    const qint64 id = query.lastInsertId().toLongLong();
    log(QStringLiteral("Inserted devicelist row ") + QString::number(id));
    co_return id;
}

// Rows are written one by one with no surrounding transaction, so when a later map throws, the
// earlier ones remain written.
QCoro::Task<void> LegacyDbManager::updateAllFromJson(const Json &maps)
{
    if (!isOpen())
        throw KelzoException(QStringLiteral("The device database has not been opened"));
    if (!maps.is_array())
        throw KelzoException(QStringLiteral("A list of device rows is needed"));
    QSqlDatabase db = database();
    const QHash<QString, QString> known = deviceListColumnsByLowerName(db);

    // A snapshot of the table by id, with lower-case column names, taken before any write. Rows
    // written by the loop below do not enter it, so two maps with the same id are both compared
    // with the state at the start.
    QHash<qint64, Json> rows;
    {
        QSqlQuery all = exec(db, QStringLiteral("SELECT * FROM devicelist"));
        while (all.next()) {
            const QSqlRecord record = all.record();
            const auto id = integerId(record.value(QStringLiteral("id")));
            if (!id)
                throw KelzoException(QStringLiteral("A devicelist row has an id that is not an integer"));
            Json row = Json::object();
            for (int i = 0; i < record.count(); ++i)
                row[record.fieldName(i).toLower().toStdString()] = fromVariant(record.value(i));
            rows.insert(*id, std::move(row));
        }
    }

    for (const Json &map : maps) {
        if (!map.is_object() || !map.contains("id") || !map["id"].is_number_integer())
            throw KelzoException(QStringLiteral("A device row's id is not an integer"));
        const qint64 id = map["id"].get<qint64>();
        const auto row = rows.constFind(id);
        if (row == rows.constEnd()) {
            log(QStringLiteral("Item with id %1 not found in the database.").arg(id));
            // createItem erases "id" from what it is given, and the caller's list is const. The
            // new row gets an id chosen by SQLite, not the one in the map.
            Json copy = map;
            co_await createItem(copy);
            log(QStringLiteral("Created item with id %1.").arg(id));
            continue;
        }
        bool changed = false;
        QStringList columns;
        QVariantList values;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            const QString column = known.value(key.toLower());
            if (column.isEmpty() || columns.contains(quoted(column))) {
                log(QStringLiteral("Ignoring key ") + key + QStringLiteral(" that is not a devicelist column"));
                continue;
            }
            // Collected before the comparison, so one changed column rewrites all the columns the
            // map names. Columns it leaves out keep their stored values.
            columns << quoted(column);
            values << bindable(it.value());
            // The row was found by this id, so it cannot differ; assigning it again is harmless.
            if (key == QLatin1String("id"))
                continue;
            const Json stored = row->value(column.toLower().toStdString(), Json());
            // Compared in stored form: an incoming list ["a"] is matched as the text ["a"], which
            // is how the column holds it.
            const Json incoming = storedForm(it.value());
            if (stored == incoming)
                continue;
            changed = true;
            // Masks both sides in the log line below; the fact that the password changed is still
            // logged.
            const bool secret = column.toLower() == QLatin1String("password");
            log(QStringLiteral("Change detected for id %1 | %2 | %3: %4 -> %5")
                    .arg(id)
                    .arg(shown(row->value("tag", Json())), key, secret ? QStringLiteral("***") : shown(stored),
                         secret ? QStringLiteral("***") : shown(incoming)));
        }
        if (!changed) {
            log(QStringLiteral("No changes for id %1 | %2").arg(id).arg(shown(map.value("tag", Json()))));
            continue;
        }
        QStringList assignments;
        for (const QString &column : columns)
            assignments << column + QStringLiteral(" = ?");
        QSqlQuery update(db);
        if (!update.prepare(QStringLiteral("UPDATE devicelist SET %1 WHERE id = ?").arg(assignments.join(u','))))
            fail(QStringLiteral("SQL error"), update.lastError());
        for (const QVariant &value : values)
            update.addBindValue(value);
        // Bound last, for the `?` in the WHERE clause after all the assignments.
        update.addBindValue(QVariant::fromValue<qint64>(id));
        execBound(update);
        log(QStringLiteral("Updated item with id %1.").arg(id));
    }
}

QCoro::Task<QHash<qint64, QString>> LegacyDbManager::getDevicePasswordsById()
{
    QSqlDatabase db = co_await _init();
    QHash<qint64, QString> passwords;
    QSqlQuery query = exec(db, QStringLiteral("SELECT id, password FROM devicelist"));
    while (query.next()) {
        const auto id = integerId(query.value(0));
        // Such a row is skipped here, whereas updateAllFromJson throws on it.
        if (!id)
            continue;
        const QVariant value = query.value(1);
        // A NULL password becomes an empty string, and the row still appears in the result.
        QString password = value.isNull() ? QString() : value.toString();
        // With no opener installed, or when it answers nothing, the stored text is returned
        // unchanged. Sealed passwords therefore come out still sealed until setPasswordOpener has
        // been called.
        if (m_passwordOpener) {
            if (auto clear = m_passwordOpener(password))
                password = *clear;
        }
        passwords.insert(*id, password);
    }
    co_return passwords;
}

} // namespace kelzo
