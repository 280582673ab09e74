// The composed agent server over the application's own context: counts and
// catalog, app, web configuration and sync tools against a real settings
// store, device store and servers on loopback.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/mcp_catalog.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_server.h"
#include "core/sync/sync_receive_server.h"
#include "core/web_config/web_config_server.h"
#include "core/settings/settings_lock.h"
#include "support/loopback.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QTcpServer>
#include <QtTest>

using namespace kelzo;
using kelzo::test::freePort;
using kelzo::test::waitTask;

namespace {

const char kSecretData[] = R"({"pairingKey":"PK-1","token":"","name":"den","nested":[{"sessionCookie":"c=1"}]})";
const char kSecretLayout[] =
    R"({"commands":[{"headers":{"Authorization":"Basic QQ=="},"list":[{"name":"X-Api-Token","value":"t1"},{"name":"Accept","value":"json"}]}]})";
const char kSecretModes[] = R"({"switchUsername":"admin","switchPassword":"sw-pass"})";
const char kStreamSettings[] = R"({"streams":{"input_0":"rtsp://cam:cam-pass@10.0.0.5/live"}})";
const char kStreamPorts[] = R"({"1":{"name":"In 1","streamUrl":"rtsp://cam:port-pass@10.0.0.5/live"}})";

DeviceItem device(const QString &tag, const QString &password)
{
    Json map = Json::parse(R"({"id":-1,"ipaddr":"192.168.1.20","username":"admin","modelid":7190,"kvId":"719","displayName":"KV-719","listorder":0})");
    map["tag"] = tag;
    map["password"] = password;
    map["data"] = kSecretData;
    map["layoutData"] = kSecretLayout;
    map["modenamelist"] = kSecretModes;
    map["savemodelist"] = kStreamSettings;
    map["portnamelist"] = kStreamPorts;
    return DeviceItem::fromMap(map);
}

struct SetCall {
    const char *name;
    const char *tool;
    const char *arguments;
    const char *code;  // "" when it works
    const char *message;
};

const SetCall kSetCalls[] = {
    {"lock password", "app_set_pref", R"({"key":"settings_lock_password","value":"x","execute":true})", "pref_forbidden",
     "Pref is not writable via MCP: settings_lock_password"},
    {"listen port", "app_set_pref", R"({"key":"mcp_port","value":"1","execute":true})", "pref_forbidden",
     "Pref is not writable via MCP: mcp_port"},
    {"readable only", "app_set_pref", R"({"key":"settings_lock_enabled","value":"false","execute":true})", "pref_forbidden",
     "Pref not writable: settings_lock_enabled"},
    {"unknown key", "app_set_pref", R"({"key":"color_scheme","value":"dark","execute":true})", "pref_forbidden",
     "Pref not writable: color_scheme"},
    {"refused key as dry run", "app_set_pref", R"({"key":"mcp_port","value":"1"})", "", ""},
    {"get lock password", "app_get_pref", R"({"key":"settings_lock_password"})", "pref_forbidden",
     "Pref not allowlisted: settings_lock_password"},
    {"get without key", "app_get_pref", "{}", "pref_forbidden", "Pref not allowlisted: "},
    {"webconfig port as text", "webconfig_start", R"({"port":"9000"})", "", ""},
};

} // namespace

class TestMcpAppTools : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT
    std::shared_ptr<McpServer> m_server;

    AppMcpAppContext &agent() { return context().agent(); }
    sync::SyncReceiveServer &receiver() { return context().syncReceiver(); }

    // Calls a tool the way an agent does: hot tools directly, others through
    // the matching invoke wrapper.
    Json tool(const QString &name, const Json &arguments = Json::object())
    {
        Json params{{"name", name}, {"arguments", arguments}};
        const McpTool *t = m_server->findTool(name);
        if (t && !mcpToolIsHot(name)) {
            Json wrapped{{"name", name}, {"arguments", arguments}};
            if (!t->readOnlyHint)
                wrapped["confirm_tool"] = name;
            params = Json{{"name", t->readOnlyHint ? "mcp_invoke_readonly_tool" : "mcp_invoke_tool"}, {"arguments", wrapped}};
        }
        const auto response = waitTask(m_server->dispatch(Json{{"id", 1}, {"method", "tools/call"}, {"params", params}}));
        if (!response->contains("result"))
            return Json{{"rpcError", (*response)["error"]}};
        Json result = (*response)["result"];
        if (result.contains("structuredContent") && result["structuredContent"].contains("invoked_tool")) {
            Json inner = result["structuredContent"].value("result", Json());
            result["structuredContent"] = inner;
        }
        return result;
    }
    static Json structured(const Json &result) { return result.value("structuredContent", Json()); }

private Q_SLOTS:
    void init()
    {
        start();
        waitTask(context().devices().initDatabase());
        m_server = buildMcpKelzoServer(agent(), context().mcpDeviceLock(), nullptr);
    }
    void cleanup()
    {
        waitTask(agent().releaseMcpOwnedResources());
        waitTask(context().webConfig().stop(WebConfigServer::kUiClient));
        receiver().stop(receiver().owner().value_or(QString()));
        m_server.reset();
        stop();
    }

    void composition()
    {
        const auto response = waitTask(m_server->dispatch(Json{{"id", 1}, {"method", "initialize"}}));
        const QString instructions = jsonText((*response)["result"], "instructions");
        const QStringList lines = instructions.split(u'\n');
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.first(), QStringLiteral("Kelzo Control MCP 0.3.0 — hot catalog + progressive disclosure."));
        QVERIFY(lines[7].startsWith(QStringLiteral("Auth: HTTP Basic")));
        QCOMPARE(m_server->tools().size(), size_t(68 + 5 + 8 + 5 + 2 + 5 + 3 + 5));  // kv2, dante, app, sync, scan, provision, webconfig, meta
        QStringList uris;
        for (const McpResource &r : m_server->resources())
            uris.append(r.uri);
        QCOMPARE(uris.mid(8), (QStringList{"kelzo://domains", "kelzo://app/prefs", "kelzo://sync/status", "kelzo://webconfig/status"}));
        const Json domains = structured(tool("list_mcp_domains"));
        QCOMPARE(domains["domains"].size(), size_t(8));
        const Json app = domains["domains"][2];
        QCOMPARE(app["id"], "app");
        QCOMPARE(app["tools"].size(), size_t(1));
        QCOMPARE(app["extendedToolCount"].get<int>(), 7);
        QVERIFY(app.contains("extendedDiscovery"));
        QCOMPARE(domains["hotToolCount"].get<int>(), 33);
        QCOMPARE(int(mcpDomainModules().size()), 7);
        QVERIFY(lines[7].contains(QStringLiteral("App Settings")));
    }

    void prefsAndModes()
    {
        const Json prefs = structured(tool("app_list_prefs"))["prefs"];
        QCOMPARE(prefs.size(), size_t(9));
        for (const auto &[key, value] : prefs.items())
            QVERIFY2(value.is_null(), key.c_str());
        QCOMPARE(structured(tool("app_set_pref", Json{{"key", "remote_hub_send_timeout_sec"}, {"value", 30}, {"execute", true}}))["value"],
                 "30");
        QCOMPARE(waitTask(context().settings().get(QStringLiteral("remote_hub_send_timeout_sec"))), QStringLiteral("30"));
        waitTask(context().settings().set(QStringLiteral("default_device_id"), QStringLiteral("4")));
        const Json mode = structured(tool("app_set_single_device_mode", Json{{"enabled", "true"}, {"execute", true}}));
        QCOMPARE(mode["enabled"], false);
        QVERIFY(mode["device_id"].is_null());
        QCOMPARE(QByteArray::fromStdString(structured(tool("app_get_single_device_mode")).dump()),
                 QByteArray(R"({"enabled":false,"device_id":"4"})"));
        QCOMPARE(structured(tool("app_verify_settings_lock", Json{{"password", "any"}}))["ok"], true);
        waitTask(context().settingsLock().enable(QStringLiteral("right")));
        QCOMPARE(structured(tool("app_verify_settings_lock", Json{{"password", "wrong"}}))["ok"], false);
        QCOMPARE(structured(tool("app_settings_lock_status"))["enabled"], true);
        waitTask(context().settingsLock().disable());
    }

    void lockGuessingIsHeldBack()
    {
        std::chrono::milliseconds now{0};
        agent().settingsLockBackoff().setClock([&now] { return now; });
        waitTask(context().settingsLock().enable(QStringLiteral("right")));
        const Json wrong{{"password", "wrong"}};
        const Json right{{"password", "right"}};
        for (int i = 0; i < LoginBackoff::kFreeFailures; ++i)
            QCOMPARE(structured(tool("app_verify_settings_lock", wrong))["ok"], false);
        for (const Json &args : {wrong, right}) {
            const Json result = tool("app_verify_settings_lock", args);
            QCOMPARE(result.value("isError", false), true);
            QCOMPARE(jsonText(structured(result), "code"), QStringLiteral("too_many_attempts"));
            QCOMPARE(jsonText(structured(result), "error"), QStringLiteral("Too many attempts; try again in 1 s."));
        }
        now += LoginBackoff::kFirstWait;
        QCOMPARE(structured(tool("app_verify_settings_lock", wrong))["ok"], false);
        // Each further failure doubles the wait.
        QCOMPARE(agent().settingsLockBackoff().waitLeft(), 2 * LoginBackoff::kFirstWait);
        now += 2 * LoginBackoff::kFirstWait;
        QCOMPARE(structured(tool("app_verify_settings_lock", right))["ok"], true);
        QCOMPARE(structured(tool("app_verify_settings_lock", wrong))["ok"], false);
        waitTask(context().settingsLock().disable());
    }

    void refusals_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kSetCalls)); ++i)
            QTest::newRow(kSetCalls[i].name) << i;
    }
    void refusals()
    {
        QFETCH(int, row);
        const SetCall &c = kSetCalls[row];
        const Json result = tool(QString::fromLatin1(c.tool), Json::parse(c.arguments));
        const QString code = QString::fromLatin1(c.code);
        QCOMPARE(result.value("isError", false), !code.isEmpty());
        if (!code.isEmpty()) {
            QCOMPARE(jsonText(structured(result), "code"), code);
            QCOMPARE(jsonText(structured(result), "error"), QString::fromUtf8(c.message));
        } else {
            QCOMPARE(structured(result)["dry_run"], true);
        }
        QVERIFY(!waitTask(context().settings().get(QStringLiteral("mcp_port"))));
    }

    void setToolsReportAClosedStore()
    {
        context().kv().closeAll();
        QVERIFY(!context().settings().isOpen());
        for (const auto &[name, args] : {std::pair{"app_set_pref", Json{{"key", "home_layout_mode"}, {"value", "grid"}, {"execute", true}}},
                                         std::pair{"app_set_single_device_mode", Json{{"enabled", true}, {"execute", true}}}}) {
            const Json result = tool(QString::fromLatin1(name), args);
            QVERIFY2(result.value("isError", false), name);
            QCOMPARE(jsonText(structured(result), "code"), QStringLiteral("settings_store_closed"));
        }
    }

    void exportHidesNestedSecrets()
    {
        DeviceItem withPassword = device(QStringLiteral("a"), QStringLiteral("pw"));
        DeviceItem withoutPassword = device(QStringLiteral("b"), QString());
        QVERIFY(waitTask(context().devices().insertDevice(withPassword)));
        QVERIFY(waitTask(context().devices().insertDevice(withoutPassword)));
        const Json result = tool("app_export_raw_config");
        QVERIFY(structured(result).is_null());
        const QString text = jsonText(result["content"][0], "text");
        for (const char *secret : {"\"pw\"", "PK-1", "c=1", "QQ==", "t1", "sw-pass", "cam-pass", "port-pass"})
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
        const Json exported = Json::parse(text.toStdString());
        QVERIFY(jsonText(exported, "exportedAt").endsWith(u'Z'));
        QCOMPARE(exported["redacted"], true);
        const Json first = exported["devices"][0];
        QCOMPARE(first["password"], "***");
        QCOMPARE(first["has_password"], true);
        QCOMPARE(exported["devices"][1]["password"], "");
        QCOMPARE(exported["devices"][1]["has_password"], false);
        // What is not secret stays readable.
        const Json data = Json::parse(first["data"].get<std::string>());
        QCOMPARE(data["name"], "den");
        QCOMPARE(data["token"], "");
        const Json layout = Json::parse(first["layoutData"].get<std::string>());
        QCOMPARE(layout["commands"][0]["list"][1]["value"], "json");
        QCOMPARE(Json::parse(first["modenamelist"].get<std::string>())["switchUsername"], "admin");
        QCOMPARE(Json::parse(first["savemodelist"].get<std::string>())["streams"]["input_0"], "rtsp://***@10.0.0.5/live");
        QCOMPARE(Json::parse(first["portnamelist"].get<std::string>())["1"]["streamUrl"], "rtsp://***@10.0.0.5/live");
        // The send summary measures the redacted list.
        const Json summary = structured(tool("sync_send", Json{{"host", "127.0.0.1"}, {"port", "9000"}, {"replace_all", true}}));
        QCOMPARE(summary["dry_run"], true);
        QCOMPARE(summary["port"], 9000);
        QCOMPARE(summary["device_count"], 2);
        QCOMPARE(summary["operation"], "replace_all");
    }

    void webConfigHolds()
    {
        const Json dry = structured(tool("webconfig_start"));
        QCOMPARE(QByteArray::fromStdString(dry.dump()), QByteArray(R"({"domain":"webconfig","dry_run":true,"would_start":true,"port":8080})"));
        QVERIFY(!context().webConfig().isRunning());
        const int port = freePort();
        QVERIFY(waitTask(context().webConfig().start(WebConfigServer::kUiClient, quint16(port))));
        Json started = structured(tool("webconfig_start", Json{{"port", port}, {"execute", true}}));
        started = structured(tool("webconfig_start", Json{{"port", port}, {"execute", true}}));
        QCOMPARE(started["clients"], Json::array({"ui", "mcp"}));
        const Json mismatch = tool("webconfig_start", Json{{"port", port + 1}, {"execute", true}});
        QCOMPARE(jsonText(structured(mismatch), "code"), QStringLiteral("webconfig_port_mismatch"));
        QCOMPARE(jsonText(structured(mismatch), "error"),
                 QStringLiteral("Web config already running on %1; stop it before binding %2").arg(port).arg(port + 1));
        QCOMPARE(structured(tool("webconfig_stop", Json{{"execute", true}}))["stopped"], true);
        QCOMPARE(structured(tool("webconfig_status"))["clients"], Json::array({"ui"}));
        waitTask(context().webConfig().stop(WebConfigServer::kUiClient));
        // Alone, the agent's stop closes it.
        structured(tool("webconfig_start", Json{{"port", port}, {"execute", true}}));
        structured(tool("webconfig_stop", Json{{"execute", true}}));
        QCOMPARE(QByteArray::fromStdString(structured(tool("webconfig_status")).dump()),
                 QByteArray(R"({"running":false,"url":"Server stopped","port":null,"clients":[]})"));
        // A port in use cannot be bound.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::Any, 0));
        const Json failed = tool("webconfig_start", Json{{"port", taken.serverPort()}, {"execute", true}});
        QCOMPARE(jsonText(structured(failed), "code"), QStringLiteral("webconfig_bind_failed"));
        QCOMPARE(structured(tool("webconfig_status"))["url"], "Failed to start server");
    }

    void sendReportsThePeersOutcome()
    {
        DeviceItem one = device(QStringLiteral("a"), QStringLiteral("pw"));
        QVERIFY(waitTask(context().devices().insertDevice(one)));
        QString verdict = QStringLiteral("applied");
        QList<SyncRequestPayload> received;
        auto handler = [&](SyncRequestPayload p) -> QCoro::Task<SyncReceiveOutcome> {
            received.append(p);
            co_return SyncReceiveOutcome{verdict == QLatin1String("expired"), verdict == QLatin1String("applied"),
                                         QStringLiteral("peer says ") + verdict};
        };
        QVERIFY(receiver().start(0, handler, nullptr, QStringLiteral("ui")));
        const int port = *receiver().port();
        const QString token = *receiver().token();
        auto send = [&](const Json &extra) {
            Json args{{"host", "127.0.0.1"}, {"port", port}, {"execute", true}};
            args.update(extra);
            return tool("sync_send", args);
        };
        QCOMPARE(jsonText(structured(send(Json::object())), "code"), QStringLiteral("token_required"));
        QCOMPARE(jsonText(send(Json{{"replace_all", true}, {"token", token}})["content"][0], "text"),
                 QStringLiteral("replace_all requires confirm:true (destructive wipe on peer)"));
        // A wrong token is turned away by the peer.
        QVERIFY(send(Json{{"token", "wrong"}}).contains("rpcError"));
        QVERIFY(received.isEmpty());

        Json sent = structured(send(Json{{"token", token}}));
        QCOMPARE(sent["sent"], true);
        QCOMPARE(sent["peer_status"], "applied");
        QCOMPARE(received.size(), 1);
        QCOMPARE(jsonText(received[0].devices[0], "password"), QStringLiteral("pw"));
        QVERIFY(agent().lastSync()->startsWith(QStringLiteral("sent 1 devices (upsert_keep_others) to 127.0.0.1:")));
        verdict = QStringLiteral("discarded");
        sent = structured(send(Json{{"token", token}, {"replace_all", true}, {"confirm", true}}));
        QCOMPARE(sent["sent"], false);
        QCOMPARE(sent["peer_status"], "discarded");
        QCOMPARE(sent["peer_message"], "peer says discarded");
        QCOMPARE(received[1].operation, SyncReceiveOperation::replaceAll);

        // The local sync page owns the receiver: the agent cannot take or stop it.
        const Json status = structured(tool("sync_receive_status"));
        QCOMPARE(status["owner"], "ui");
        QCOMPARE(status["mcp_owned"], false);
        QCOMPARE(status["portable_layout_token"], token.toStdString());
        const Json taken = tool("sync_receive_start", Json{{"execute", true}});
        QCOMPARE(jsonText(structured(taken), "code"), QStringLiteral("sync_already_running"));
        QVERIFY(jsonText(structured(taken), "error").contains(QStringLiteral("owned by ui")));
        QCOMPARE(jsonText(structured(tool("sync_receive_stop", Json{{"execute", true}})), "code"), QStringLiteral("sync_not_owned"));
        waitTask(agent().releaseMcpOwnedResources());
        QVERIFY(receiver().isRunning());
    }

    void receivedSyncIsCoercedAndDiscarded()
    {
        SyncRequestPayload payload;
        payload.operation = SyncReceiveOperation::replaceAll;
        payload.devices = {device(QStringLiteral("r"), QString()).toMap()};
        SyncReceiveOutcome outcome = waitTask(agent().applyReceivedSync(payload));
        QVERIFY(outcome.applied);
        QCOMPARE(outcome.message, QStringLiteral("received 1 devices (coerced replace_all→upsert_keep_others)"));
        QCOMPARE(context().devices().allDevices.size(), 1);
        payload.operation = SyncReceiveOperation::insertOnly;
        payload.devices = {Json{{"tag", "broken"}}};
        outcome = waitTask(agent().applyReceivedSync(payload));
        QVERIFY(!outcome.applied && !outcome.expired);
        QVERIFY(outcome.message.startsWith(QStringLiteral("Sync applied (insert_only)")));
        QCOMPARE(structured(tool("sync_receive_stop", Json{{"execute", true}}))["stopped"], true);
        QCOMPARE(structured(tool("sync_receive_start"))["port"], 8081);
    }
};

QTEST_GUILESS_MAIN(TestMcpAppTools)
#include "tst_mcp_app_tools.moc"
