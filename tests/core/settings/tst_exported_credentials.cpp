// One device that holds every kind of credential a record can carry, shown
// through each output that leaves the program without the user's opt-in:
// the web configuration's "/devices" and "/download", the raw export without
// passwords and pairing keys, and the agent's raw export. None shows a
// secret; what comes back from the web configuration or the raw import takes
// every secret from the stored record again.
#include "core/data/device_data.h"
#include "core/app/mcp_app_context_app.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_redaction.h"
#include "core/web_config/web_config_server.h"
#include "core/settings/raw_config_encode.h"
#include "core/settings/raw_config_import.h"
#include "support/curl_process.h"
#include "support/device_maps.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;

namespace {

const QString kUser = QStringLiteral("installer");
const QString kPassword = QStringLiteral("web-login-pass");

// A layout whose commands and components hold each kind of login: an address
// with a login, a secret header, a pasted curl request with a login, a cookie
// and a bearer token, a telnet login run again by another command, and
// stream and image addresses with logins.
const char kLayout[] = R"({"name":"Rack","commands":[)"
    R"({"id":"c1","name":"Power","protocol":"http","target":"http://admin:target-pass@10.0.0.9","payload":"/on","httpHeaders":{"X-Api-Key":"api-key-secret","Accept":"json"}},)"
    R"({"id":"c2","name":"Status","protocol":"http","payload":"","httpAdvancedRequest":"curl -u admin:curl-pass -b 'sid=curl-cookie' -H 'Authorization: Bearer bearer-secret' http://10.0.0.9/status"},)"
    R"({"id":"c3","name":"Hello","protocol":"tcp","target":"10.0.0.9","port":23,"payload":"admin\r\ntelnet-pass\r\n"},)"
    R"({"id":"c4","name":"Volume","protocol":"tcp","target":"10.0.0.9","port":23,"payload":"vol up","reauthCommandId":"c3"}],)"
    R"("pages":[{"id":"p1","components":[)"
    R"({"type":"rtsp","id":"v1","streamUrlByValue":{"1":"rtsp://cam:rtsp-pass@10.0.0.7/live"}},)"
    R"({"type":"image","id":"i1","imagePath":"http://img:image-pass@10.0.0.8/logo.png"}]}]})";

const char *const kSecrets[] = {"record-pass",   "target-pass", "api-key-secret", "curl-pass", "curl-cookie",
                                "bearer-secret", "telnet-pass", "rtsp-pass",      "image-pass", "pair-secret",
                                "data-pass",     "sw-pass",     "save-pass",      "port-pass",  "web-pass"};

Json recordWithEveryCredential()
{
    Json map = test::deviceRecordMap(-1, QStringLiteral("Rack"), QStringLiteral("http://web:web-pass@10.0.0.20/"), 0,
                                     QString::fromUtf8(R"({"pairToken":"pair-secret","webUrl":"http://d:data-pass@10.0.0.5/","volume":7})"));
    map["password"] = "record-pass";
    map["modenamelist"] = R"({"1":{"name":"Show","switchUsername":"admin","switchPassword":"sw-pass"}})";
    map["savemodelist"] = R"({"streams":{"input_0":"rtsp://cam:save-pass@10.0.0.5/live"}})";
    map["portnamelist"] = R"({"1":{"name":"In 1","streamUrl":"rtsp://cam:port-pass@10.0.0.5/p"}})";
    map["layoutData"] = kLayout;
    return map;
}

} // namespace

class TestExportedCredentials : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

    AppContext &context() { return m_sandbox->context(); }

private Q_SLOTS:
    void init()
    {
        if (!test::curlAvailable())
            QSKIP("curl is not installed (Debian package curl)");
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(context().devices().initDatabase());
        QVERIFY(webconfig::storeCredentials(context().settings(), kUser, kPassword));
        QVERIFY(test::waitTask(context().webConfig().start(WebConfigServer::kUiClient, 0)));
    }
    void cleanup()
    {
        if (m_sandbox)
            test::waitTask(context().webConfig().stop(WebConfigServer::kUiClient));
        m_sandbox.reset();
    }

    void noOutputShowsASecret()
    {
        DeviceItem device = DeviceItem::fromMap(recordWithEveryCredential());
        QVERIFY(test::waitTask(context().devices().insertDevice(device)));
        const Json stored = context().devices().allDevices.value(0).toMap();
        QCOMPARE(jsonText(stored, "layoutData"), QString::fromUtf8(kLayout));

        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(*context().webConfig().port());
        QHash<QString, QByteArray> outputs;
        for (const QString path : {"/devices", "/download"}) {
            const test::CurlResult reply = test::runCurl({"-u", kUser + u':' + kPassword, base + path});
            QCOMPARE(reply.status(), 200);
            outputs.insert(path, reply.body());
        }
        RawConfigEncodeArgs args;
        args.devices = {stored};
        outputs.insert(QStringLiteral("raw export"), encodeRawConfigJson(args).toUtf8());
        outputs.insert(QStringLiteral("agent export"), test::waitTask(context().agent().exportRawConfigJson()).toUtf8());
        for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
            for (const char *secret : kSecrets)
                QVERIFY2(!it.value().contains(secret), qPrintable(it.key() + QStringLiteral(" shows ") + QLatin1String(secret)));
            // What is not secret stays readable.
            for (const char *plain : {"10.0.0.9", "10.0.0.20", "Accept", "vol up", "switchUsername", "volume"})
                QVERIFY2(it.value().contains(plain), qPrintable(it.key() + QStringLiteral(" lost ") + QLatin1String(plain)));
        }
        QCOMPARE(Json::parse(outputs.value(QStringLiteral("agent export")).toStdString())["redacted"], true);

        // Sent back as shown, each takes every secret from the stored record.
        const Json shown = Json::parse(outputs.value(QStringLiteral("/devices")).toStdString());
        Json back = webconfig::restoreRedactedWithStored(shown, {{device.id.get(), stored}});
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(DeviceItem::fromMap(back[0]), DeviceItem::fromMap(stored));

        const std::optional<QList<Json>> raw = parseRawConfigInput(QString::fromUtf8(outputs.value(QStringLiteral("raw export"))));
        QVERIFY(raw && raw->size() == 1);
        const RawConfigPrepared prepared = prepareRawConfigImport(*raw, context().devices());
        QVERIFY(prepared.error.isEmpty());
        QCOMPARE(prepared.secretsRestored, 1);
        QCOMPARE(DeviceItem::fromMap(prepared.records.value(0)), DeviceItem::fromMap(stored));
    }
};

QTEST_GUILESS_MAIN(TestExportedCredentials)
#include "tst_exported_credentials.moc"
