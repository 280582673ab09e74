/*
 * Runs the legacy SQLite manager against real database files: a new file, files of versions 1 to 6
 * brought up to 7, repair of missing app_settings columns, and device rows being created, updated
 * and read for passwords. Each test works in its own sandbox, made in init() and dropped in
 * cleanup(). Results are checked from outside the manager: columnsOf() and scalar() send plain SQL
 * over the manager's own connection, looked up by name, and LogCapture shows which upgrade,
 * healing or update steps ran. Old files are written by the sqlite3 tool before the manager opens
 * them.
 */
#include "core/data/legacy_db_manager.h"
#include "support/wait_task.h"
#include "platform/kelzo_exception.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace kelzo;

namespace {

// The schema as each earlier release of the program left it.
QString fixtureSql(int version)
{
    // Version 1 is the base and each later version adds to it, so the blocks below must stay in
    // ascending order. Version 3, for example, gets 9 base columns, 4 from version 2 and
    // listorder, 14 in all.
    QString sql = QStringLiteral(
        "CREATE TABLE devicelist (id INTEGER PRIMARY KEY, tag TEXT NOT NULL, ipaddr TEXT NOT NULL, username TEXT, "
        "password TEXT, modelid INTEGER, modenamelist TEXT, portnamelist TEXT, savemodelist TEXT);\n");
    if (version >= 2)
        sql += QStringLiteral("ALTER TABLE devicelist ADD COLUMN kvid TEXT; ALTER TABLE devicelist ADD COLUMN kvidalt "
                              "TEXT; ALTER TABLE devicelist ADD COLUMN displayname TEXT; ALTER TABLE devicelist ADD "
                              "COLUMN data TEXT;\n");
    if (version >= 3)
        sql += QStringLiteral("ALTER TABLE devicelist ADD COLUMN listorder INTEGER;\n");
    if (version >= 4)
        sql += QStringLiteral("ALTER TABLE devicelist ADD COLUMN layoutData TEXT;\n");
    if (version >= 5) {
        // Columns that upgrades add are left out here; if the fixture already had them, the
        // upgrade would have nothing to prove.
        QStringList columns;
        for (const QString &name : LegacyDbManager::appSettingsColumns())
            if (!LegacyDbManager::appSettingsMigratedColumns().contains(name))
                columns << name + QStringLiteral(" TEXT");
        // This has to be a migrated column, filtered out above: a name listed twice would make
        // CREATE TABLE fail.
        if (version >= 6)
            columns << QStringLiteral("single_device_mode_enabled TEXT");
        // The 'dark' value is a marker that olderFilesUpgrade() reads back, to show that the
        // settings row outlives the upgrade.
        sql += QStringLiteral("CREATE TABLE app_settings (id INTEGER PRIMARY KEY CHECK (id = 1), %1);\n"
                              "INSERT INTO app_settings (id, color_scheme) VALUES (1, 'dark');\n")
                   .arg(columns.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral("INSERT INTO devicelist (id, tag, ipaddr, username, password, modelid) "
                          "VALUES (3, 'Rack A', '192.168.1.20', 'admin', 'secret', 7190);\n"
                          "PRAGMA user_version = %1;\n")
               .arg(version);
    return sql;
}

// Gives the names in table order, so callers may compare order as well as content. A table that
// does not exist gives an empty list, not an error.
QStringList columnsOf(const LegacyDbManager &db, const QString &table)
{
    QSqlQuery query(QSqlDatabase::database(db.connectionName()));
    query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList names;
    while (query.next())
        names << query.value(QStringLiteral("name")).toString();
    return names;
}

// First column of the first row. Failed SQL and an empty result both give an invalid QVariant,
// which reads as 0 or an empty string, so a check that expects one of those could not tell failure
// from success.
QVariant scalar(const LegacyDbManager &db, const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(db.connectionName()));
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

// QCoro::waitFor never returns when the awaited task throws; await it here.
template <typename T>
QCoro::Task<bool> throwsKelzo(QCoro::Task<T> task)
{
    try {
        // The task's result is dropped. Only a KelzoException counts as true; an exception of
        // another type is not caught here.
        co_await std::move(task);
    } catch (const KelzoException &) {
        co_return true;
    }
    co_return false;
}

// Upgrades append columns at the end of a table, so an upgraded file can differ in order from a
// new one. Sorting both sides compares names, duplicates included, without order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Returns a new object at each call, because createItem() changes the one it is given. The key
// kvId lands in the column kvid, as createItemDropsIdAndForeignKeys() checks.
Json deviceMap()
{
    return Json::parse(R"({"id":-1,"tag":"Rack A","ipaddr":"192.168.1.20","username":"admin","password":"pw",
        "modelid":7190,"kvId":"719","kvIdAlt":"","displayName":"KV-719","modenamelist":"","portnamelist":"",
        "savemodelist":"","data":"{}","layoutData":"","listorder":2})");
}

} // namespace

class TestLegacyDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Valid only between init() and cleanup(), while m_sandbox is set.
    LegacyDbManager &db() { return m_sandbox->context().legacyDb(); }

    // A file of an older version, written by the sqlite3 tool.
    void makeFixture(const QString &sqlite, int version)
    {
        QProcess process;
        process.start(sqlite, {db().path()});
        QVERIFY(process.waitForStarted());
        process.write(fixtureSql(version).toUtf8());
        // End of input is what makes sqlite3 finish; without it waitForFinished() would run into
        // its timeout.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(process.readAllStandardError().isEmpty(), "sqlite3 reported an error");
    }

    void open() { kelzo::test::waitTask(db()._init()); }

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // The manager is reached through the sandbox, so it has to be closed before the reset.
        db().close();
        m_sandbox.reset();
    }

    void newFileHasCurrentFormAndReopensUnchanged()
    {
        open();
        QCOMPARE(scalar(db(), QStringLiteral("PRAGMA user_version")).toInt(), 7);
        // Compared unsorted on purpose: a new file must have the columns in the declared order
        // too.
        QCOMPARE(columnsOf(db(), QStringLiteral("devicelist")), LegacyDbManager::deviceListColumns());
        QCOMPARE(columnsOf(db(), QStringLiteral("app_settings")),
                 QStringList{QStringLiteral("id")} + LegacyDbManager::appSettingsColumns());
        // The joined ids equal "1" only if the table has exactly one row and its id is 1. The
        // insert after this must be refused for the same reason: settings are a single row.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT group_concat(id) FROM app_settings")).toString(), QStringLiteral("1"));
        QVERIFY(!QSqlQuery(QSqlDatabase::database(db().connectionName()))
                     .exec(QStringLiteral("INSERT INTO app_settings (id) VALUES (2)")));

        db().close();
        // Started after the first open, so that only lines of the second one count. A current file
        // must reopen with no upgrade and no healing.
        test::LogCapture log;
        open();
        QCOMPARE(columnsOf(db(), QStringLiteral("app_settings")).size(), 36);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT count(*) FROM app_settings")).toInt(), 1);
        QVERIFY(!log.contains(QStringLiteral("onUpgrade")));
        QVERIFY(!log.contains(QStringLiteral("Healing")));
    }

    void olderFilesUpgrade_data()
    {
        QTest::addColumn<int>("version");
        for (int v = 1; v <= 6; ++v)
            QTest::addRow("version %d", v) << v;
    }
    void olderFilesUpgrade()
    {
        QFETCH(int, version);
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite.isEmpty())
            QSKIP("the sqlite3 tool is not installed (Debian package sqlite3)");
        makeFixture(sqlite, version);
        // A failed QVERIFY inside makeFixture() returns from that helper only, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        test::LogCapture log;
        open();
        QVERIFY(log.contains(QStringLiteral("onUpgrade sql executing, from %1 to 7").arg(version)));
        QCOMPARE(scalar(db(), QStringLiteral("PRAGMA user_version")).toInt(), 7);
        QCOMPARE(sorted(columnsOf(db(), QStringLiteral("devicelist"))), sorted(LegacyDbManager::deviceListColumns()));
        QCOMPARE(sorted(columnsOf(db(), QStringLiteral("app_settings"))),
                 sorted(QStringList{QStringLiteral("id")} + LegacyDbManager::appSettingsColumns()));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT tag || '|' || password FROM devicelist WHERE id = 3")).toString(),
                 QStringLiteral("Rack A|secret"));
        // Below version 5 the fixture has no app_settings at all, so the upgrade must create the
        // table and its one row. From 5 on, the existing row must stay the only one.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT count(*) FROM app_settings")).toInt(), 1);
        if (version >= 5)
            QCOMPARE(scalar(db(), QStringLiteral("SELECT color_scheme FROM app_settings")).toString(), QStringLiteral("dark"));
        // The column that the upgrade steps leave out is healed by the open step.
        QCOMPARE(log.contains(QStringLiteral("Healing missing app_settings column discovery_bind_local_ip")),
                 version >= 5);
    }

    void missingColumnIsHealedOnce()
    {
        open();
        // The version number stays 7 after the drop, so no upgrade step can restore the column;
        // only the check made at each open can.
        QVERIFY(QSqlQuery(QSqlDatabase::database(db().connectionName()))
                    .exec(QStringLiteral("ALTER TABLE app_settings DROP COLUMN mcp_port")));
        db().close();
        test::LogCapture log;
        open();
        QVERIFY(columnsOf(db(), QStringLiteral("app_settings")).contains(QStringLiteral("mcp_port")));
        // Comparing the whole filtered list shows that one column was healed and no other was
        // touched.
        QCOMPARE(log.lines().filter(QStringLiteral("Healing")),
                 QStringList{QStringLiteral("[legacy-db] Healing missing app_settings column mcp_port")});
    }

    void missingMigratedColumns()
    {
        const QStringList all = LegacyDbManager::appSettingsMigratedColumns();
        QCOMPARE(all.size(), 16);
        QVERIFY(missingAppSettingsMigratedColumns(QSet<QString>(all.begin(), all.end())).isEmpty());
        // With nothing present, the full list comes back in its declared order.
        QCOMPARE(missingAppSettingsMigratedColumns({}), all);
        // A present name that is not a migrated column, here color_scheme, has no effect on the
        // result. The pattern drops only the exact name mcp_enabled.
        QCOMPARE(missingAppSettingsMigratedColumns({QStringLiteral("mcp_enabled"), QStringLiteral("color_scheme")}),
                 QStringList(all).filter(QRegularExpression(QStringLiteral("^(?!mcp_enabled$)"))));
    }

    void createItemDropsIdAndForeignKeys()
    {
        Json map = deviceMap();
        map["id"] = 55;
        map["modelName"] = "KV-719";
        // This key names no column and must be left out of the statement, while the tag's quotes
        // and semicolons must be stored character for character as plain text.
        map["tag) VALUES ('x'); DROP TABLE devicelist; --"] = "boom";
        map["tag"] = "O'Brien\"; DROP TABLE devicelist; --";
        const qint64 id = kelzo::test::waitTask(db().createItem(map));
        // createItem() takes the map by reference and removes its id, so the database picks the id
        // and 55 is not used.
        QVERIFY(!map.contains("id"));
        QVERIFY(id != 55);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT tag FROM devicelist WHERE id = %1").arg(id)).toString(),
                 QStringLiteral("O'Brien\"; DROP TABLE devicelist; --"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT kvid || displayname FROM devicelist")).toString(),
                 QStringLiteral("719KV-719"));
    }

    void updateAllFromJson()
    {
        test::LogCapture log;
        // An empty list is refused with an exception instead of counting as nothing to do.
        QVERIFY(kelzo::test::waitTask(throwsKelzo(db().updateAllFromJson(Json::array()))));
        Json first = deviceMap();
        const qint64 id = kelzo::test::waitTask(db().createItem(first));

        Json same = deviceMap();
        same["id"] = id;
        kelzo::test::waitTask(db().updateAllFromJson(Json::array({same})));
        QVERIFY(log.contains(QStringLiteral("No changes for id %1 | Rack A").arg(id)));
        // The capture keeps lines from the start of the test, so this check has to come before the
        // call that does update a row.
        QVERIFY(!log.contains(QStringLiteral("Updated item")));

        Json changed = same;
        changed["tag"] = "Rack B";
        changed["password"] = "new-secret";
        changed["listorder"] = 9;
        changed["evil\" = 1; DROP TABLE devicelist; --"] = 1;
        Json fresh = deviceMap();
        fresh["id"] = 999;
        fresh["tag"] = "New";
        // One call carries both cases: the known id is updated, and the unknown 999 is logged and
        // inserted under an id of the database's choosing.
        kelzo::test::waitTask(db().updateAllFromJson(Json::array({changed, fresh})));
        QVERIFY(log.contains(QStringLiteral("Change detected for id %1 | Rack A | tag: Rack A -> Rack B").arg(id)));
        // The log shows that the password changed but masks both values; the query below shows
        // that the real one was stored.
        QVERIFY(log.contains(QStringLiteral("| password: *** -> ***")));
        QVERIFY(!log.contains(QStringLiteral("new-secret")));
        QVERIFY(log.contains(QStringLiteral("Updated item with id %1.").arg(id)));
        QVERIFY(log.contains(QStringLiteral("Item with id 999 not found in the database.")));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT tag || listorder || password FROM devicelist WHERE id = %1").arg(id))
                     .toString(),
                 QStringLiteral("Rack B9new-secret"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT count(*) FROM devicelist WHERE tag = 'New' AND id <> 999")).toInt(), 1);

        Json textId = same;
        // An id given as text is refused, even when it holds only digits.
        textId["id"] = "1";
        QVERIFY(kelzo::test::waitTask(throwsKelzo(db().updateAllFromJson(Json::array({textId})))));
    }

    void passwordsById()
    {
        QVERIFY(kelzo::test::waitTask(db().getDevicePasswordsById()).isEmpty());
        Json withPassword = deviceMap();
        const qint64 a = kelzo::test::waitTask(db().createItem(withPassword));
        Json without = deviceMap();
        without["password"] = nullptr;
        const qint64 b = kelzo::test::waitTask(db().createItem(without));
        Json sealed = deviceMap();
        sealed["password"] = "sealed:abc";
        const qint64 c = kelzo::test::waitTask(db().createItem(sealed));
        // The opener turns a stored password into its plain form. For "sealed:abc" it skips the 7
        // characters of the prefix and gives "ABC"; for "pw" it gives nullopt, and the stored text
        // is returned unchanged.
        db().setPasswordOpener([](const QString &stored) -> std::optional<QString> {
            if (stored.startsWith(QLatin1String("sealed:")))
                return stored.mid(7).toUpper();
            return std::nullopt;
        });
        const auto passwords = kelzo::test::waitTask(db().getDevicePasswordsById());
        // Removed before the checks, since a failing QCOMPARE leaves the function at once.
        db().setPasswordOpener(nullptr);
        QCOMPARE(passwords.value(a), QStringLiteral("pw"));
        // Checked apart from the value, because value() also gives an empty string for an id that
        // is absent. A null password must still have its entry.
        QVERIFY(passwords.contains(b));
        QCOMPARE(passwords.value(b), QString());
        QCOMPARE(passwords.value(c), QStringLiteral("ABC"));
    }
};

// Needs no display, as it starts only a QCoreApplication. The .moc include is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLegacyDb)
#include "tst_legacy_db.moc"
