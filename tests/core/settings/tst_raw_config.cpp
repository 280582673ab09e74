#include "core/data/device_data.h"
#include "core/settings/raw_config_encode.h"
#include "core/settings/raw_config_import.h"
#include "support/device_maps.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace kelzo;

namespace {

// A paired TV whose data holds a pairing key and a session token beside a
// plain setting, and whose saved modes hold a stream address with a login.
Json securedRecord(qint64 id, const QString &tag)
{
    Json map = test::deviceRecordMap(id, tag, QStringLiteral("10.0.0.%1").arg(id), id,
                                      QStringLiteral(R"({"clientKey":"ck-%1","nested":{"sessionToken":"tok"},"volume":7})").arg(id));
    map["password"] = "pw-" + std::to_string(id);
    map["savemodelist"] = R"(["rtsp://cam:campw@10.0.0.9/live"])";
    map["layoutData"] = R"({"pages":[{"name":"Main"}]})";
    return map;
}

// A layout whose commands log in: a header, cookies, a pasted curl login and a
// telnet login that another command runs again when the device asks.
const char kLayoutWithLogins[] = R"({"name":"Rack","commands":[)"
    R"({"id":"c1","name":"Power","protocol":"http","payload":"/on","httpHeaders":{"Authorization":"Basic aGVhZGVyLXBhc3M=","Accept":"json"},"httpCookies":"sid=cookie-pass"},)"
    R"({"id":"c2","name":"Status","protocol":"http","payload":"","httpAdvancedRequest":"curl --user admin:curl-pass -b 'sid=curl-cookie' http://10.0.0.9/status"},)"
    R"({"id":"c3","name":"Sign in","protocol":"tcp","payload":"admin\r\ntelnet-pass\r\n","connectionStrategy":"telnetPersistent"},)"
    R"({"id":"c4","name":"Volume","protocol":"tcp","payload":"vol up","reauthCommandId":"c3"}]})";
const char *const kLayoutSecrets[] = {"aGVhZGVyLXBhc3M=", "cookie-pass", "curl-pass", "curl-cookie", "telnet-pass", "sw-pass"};

} // namespace

class TestRawConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    DeviceData &store() { return m_sandbox->context().devices(); }

    void storeRecords(const QList<Json> &maps)
    {
        for (const Json &map : maps) {
            DeviceItem item = DeviceItem::fromMap(map);
            QVERIFY(test::waitTask(store().insertDevice(item)));
        }
        test::waitTask(store().getAllDevice());
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(store().initDatabase());
    }
    void cleanup() { m_sandbox.reset(); }

    void layoutForView_data()
    {
        QTest::addColumn<Json>("layout");
        QTest::addColumn<bool>("include");
        QTest::addColumn<int>("cut");
        QTest::addColumn<Json>("shown");
        const QString text(52311, u'x');
        QTest::newRow("omitted counts characters") << Json(text) << false << 0 << Json("[omitted: 52311 chars]");
        QTest::newRow("omitted, non-ASCII") << Json("ééé") << false << 0 << Json("[omitted: 3 chars]");
        QTest::newRow("cut") << Json("abcdef") << true << 2 << Json("ab…[truncated 6 chars]");
        QTest::newRow("cut at full length") << Json("abcdef") << true << 6 << Json("abcdef");
        QTest::newRow("no cut") << Json("abcdef") << true << 0 << Json("abcdef");
        QTest::newRow("not text passes") << Json{{"pages", 1}} << false << 0 << Json{{"pages", 1}};
    }
    void layoutForView()
    {
        QFETCH(Json, layout);
        QFETCH(bool, include);
        QFETCH(int, cut);
        QFETCH(Json, shown);
        const Json map{{"id", 1}, {"layoutData", layout}};
        const Json out = sanitizeDeviceMapForRawView(map, include, cut);
        QCOMPARE(out["layoutData"], shown);
        QCOMPARE(map["layoutData"], layout);
        // What the view shows is never taken for a layout again.
        QCOMPARE(isShortenedLayout(out["layoutData"]), out["layoutData"] != layout);
    }

    void viewGate_data()
    {
        QTest::addColumn<qint64>("estimate");
        QTest::addColumn<int>("gate");
        QTest::newRow("below warn") << qint64(399999) << int(RawConfigViewGate::allow);
        QTest::newRow("warn") << qint64(400000) << int(RawConfigViewGate::warn);
        QTest::newRow("last warn") << qint64(7999999) << int(RawConfigViewGate::warn);
        QTest::newRow("refuse") << qint64(8000000) << int(RawConfigViewGate::refuse);
    }
    void viewGate()
    {
        QFETCH(qint64, estimate);
        QFETCH(int, gate);
        QCOMPARE(int(rawConfigViewGate(estimate)), gate);
    }

    // The estimate stays close to the real text, so the gates judge real sizes.
    void estimateFollowsText()
    {
        QList<Json> maps;
        for (int i = 1; i <= 30; ++i)
            maps.append(securedRecord(i, QStringLiteral("Room %1").arg(i)));
        RawConfigEncodeArgs args;
        args.devices = maps;
        args.secrets = RawConfigSecrets::included;
        const qint64 length = encodeRawConfigJson(args).size();
        const qint64 estimate = estimateRawConfigChars(maps, true);
        QVERIFY2(estimate >= length && estimate < 2 * length, qPrintable(QStringLiteral("%1 vs %2").arg(estimate).arg(length)));
    }

    // Without the opt-in no secret of the list reaches the text; loading that
    // text back gives every matched record its stored secrets again.
    void hiddenSecretsComeBackFromStore()
    {
        const QList<Json> records{securedRecord(1, QStringLiteral("Lobby")), securedRecord(2, QStringLiteral("Bar"))};
        storeRecords(records);
        RawConfigEncodeArgs args;
        args.devices = records;
        const QString text = encodeRawConfigIsolate(args.toIsolateMap());
        for (const QString secret : {"pw-1", "pw-2", "ck-1", "tok", "campw", "admin"})
            QVERIFY2(!text.contains(secret), qPrintable(secret));
        QVERIFY(text.contains(QStringLiteral("\\\"volume\\\":7")));

        std::optional<QList<Json>> parsed = parseRawConfigInput(text);
        QVERIFY(parsed && parsed->size() == 2);
        // An unknown device cannot have its secrets back: they are left empty.
        Json stranger = (*parsed)[1];
        stranger["tag"] = "Stranger";
        parsed->append(stranger);
        const RawConfigPrepared prepared = prepareRawConfigImport(*parsed, store());
        QVERIFY(prepared.error.isEmpty());
        QCOMPARE(prepared.secretsRestored, 2);
        QCOMPARE(prepared.secretsMissing, 1);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(DeviceItem::fromMap(prepared.records[i]), DeviceItem::fromMap(records[i]));
        const Json &third = prepared.records[2];
        QCOMPARE(third["password"], "");
        QCOMPARE(third["username"], "");
        QCOMPARE(Json::parse(third["data"].get<std::string>()), Json::parse(R"({"nested":{},"volume":7})"));
    }

    // The logins inside a layout and the switch logins of the mode list follow
    // the switch too, and come back from the stored layout of the same device,
    // also when the layout was edited in between.
    void layoutLoginsFollowTheSwitch()
    {
        Json record = securedRecord(1, QStringLiteral("Lobby"));
        record["layoutData"] = kLayoutWithLogins;
        record["modenamelist"] = R"({"1":{"name":"Show","switchPassword":"sw-pass"}})";
        storeRecords({record});
        RawConfigEncodeArgs args;
        args.devices = {record};
        args.secrets = RawConfigSecrets::included;
        const QString included = encodeRawConfigJson(args);
        for (const char *secret : kLayoutSecrets)
            QVERIFY2(included.contains(QLatin1String(secret)), secret);
        args.secrets = RawConfigSecrets::hidden;
        const QString hidden = encodeRawConfigJson(args);
        for (const char *secret : kLayoutSecrets)
            QVERIFY2(!hidden.contains(QLatin1String(secret)), secret);

        // As exported: the stored record comes back unchanged.
        std::optional<QList<Json>> parsed = parseRawConfigInput(hidden);
        QVERIFY(parsed && parsed->size() == 1);
        RawConfigPrepared prepared = prepareRawConfigImport(*parsed, store());
        QCOMPARE(prepared.secretsRestored, 1);
        QCOMPARE(DeviceItem::fromMap(prepared.records[0]), DeviceItem::fromMap(record));

        // Edited: commands reordered and one renamed; each keeps its own login.
        Json layout = Json::parse((*parsed)[0]["layoutData"].get<std::string>());
        std::swap(layout["commands"][0], layout["commands"][2]);
        layout["commands"][1]["name"] = "Status page";
        (*parsed)[0]["layoutData"] = layout.dump();
        prepared = prepareRawConfigImport(*parsed, store());
        const Json back = Json::parse(prepared.records[0]["layoutData"].get<std::string>());
        QCOMPARE(back["commands"][0]["payload"], "admin\r\ntelnet-pass\r\n");
        QCOMPARE(back["commands"][2]["httpHeaders"]["Authorization"], "Basic aGVhZGVyLXBhc3M=");
        QCOMPARE(back["commands"][2]["httpCookies"], "sid=cookie-pass");
        QCOMPARE(back["commands"][1]["httpAdvancedRequest"],
                 "curl --user admin:curl-pass -b 'sid=curl-cookie' http://10.0.0.9/status");
        QCOMPARE(back["commands"][1]["name"], "Status page");
    }

    void shortenedLayouts_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("cut");
        QTest::newRow("omitted, device known") << true << 0;
        QTest::newRow("truncated, device known") << true << 5;
        QTest::newRow("omitted, device unknown") << false << 0;
    }
    void shortenedLayouts()
    {
        QFETCH(bool, stored);
        QFETCH(int, cut);
        const Json record = securedRecord(1, QStringLiteral("Lobby"));
        if (stored)
            storeRecords({record});
        const Json shown = sanitizeDeviceMapForRawView(record, cut > 0, cut);
        QVERIFY(isShortenedLayout(shown["layoutData"]));
        const RawConfigPrepared prepared = prepareRawConfigImport({shown}, store());
        if (stored) {
            QVERIFY(prepared.error.isEmpty());
            QCOMPARE(prepared.layoutsKept, 1);
            QCOMPARE(prepared.records.first()["layoutData"], record["layoutData"]);
        } else {
            QVERIFY(prepared.records.isEmpty());
            QVERIFY2(prepared.error.contains(QStringLiteral("\"Lobby\"")) && prepared.error.contains(QStringLiteral("Nothing was applied")),
                     qPrintable(prepared.error));
        }
    }

    void parseInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("records"); // -1: refused root, -2: throws
        QTest::addColumn<QString>("error");
        QTest::newRow("array") << R"([{"id":1},{"id":2}])" << 2 << "";
        QTest::newRow("single object") << R"({"id":1})" << 1 << "";
        QTest::newRow("empty array") << "[]" << 0 << "";
        QTest::newRow("bare number") << "42" << -1 << "";
        QTest::newRow("third item no object") << R"([{},{},3])" << -2 << "Invalid: item at index 2 is not an object";
        QTest::newRow("trailing comma") << R"([{"id":1},])" << -2 << "parse error at line 1, column 11";
    }
    void parseInput()
    {
        QFETCH(QString, text);
        QFETCH(int, records);
        QFETCH(QString, error);
        try {
            const std::optional<QList<Json>> parsed = parseRawConfigInput(text);
            QCOMPARE(parsed ? int(parsed->size()) : -1, records);
        } catch (const KelzoException &e) {
            QCOMPARE(records, -2);
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
        }
    }

    // Private from the first byte, also when it replaces a file the user had
    // opened up.
    void fileIsOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(rawConfigFileName(QDateTime(QDate(2026, 12, 15), QTime(10, 41, 7))));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("kelzo-raw-config-20261215-104107.json"));
        QFile open(path);
        QVERIFY(open.open(QIODevice::WriteOnly));
        open.write("old");
        open.close();
        QVERIFY(open.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        writeRawConfigFile(path, QStringLiteral("[\"é\"]"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(back.readAll()), QStringLiteral("[\"é\"]"));
        QVERIFY_THROWS_EXCEPTION(KelzoException, writeRawConfigFile(dir.filePath(QStringLiteral("missing/x.json")), QString()));
    }
};

QTEST_GUILESS_MAIN(TestRawConfig)
#include "tst_raw_config.moc"
