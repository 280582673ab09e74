// Two instances of the application in two network namespaces joined by a
// veth pair sync a device list through the agent's sync tools alone: the
// receiver starts under the agent, the sender finds it by discovery and
// sends with the receiver's token.
#include "mcp_instance_process.h"
#include "support/mcp_login.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>
#include "core/common/json.h"


using kelzo::test::kMcpPassword;
using kelzo::test::kMcpUser;

namespace {

constexpr int kMcpPort = 18090;

bool run(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(args.first(), args.mid(1));
    if (!p.waitForFinished(20000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestMcpSyncNetnsPeer : public QObject
{
    Q_OBJECT
    QString m_sender;
    QString m_receiver;
    bool m_made = false;
    kelzo::test::McpInstanceProcess m_a;
    kelzo::test::McpInstanceProcess m_b;
    int m_id = 0;

    // One agent call inside a namespace, through curl on that namespace's loopback.
    Json call(const QString &ns, const QString &tool, const Json &arguments)
    {
        const Json request{{"jsonrpc", "2.0"}, {"id", ++m_id}, {"method", "tools/call"},
                           {"params", Json{{"name", tool}, {"arguments", arguments}}}};
        QByteArray out;
        const bool ok = run({"ip", "netns", "exec", ns, "curl", "-sS", "-u", kMcpUser + ':' + kMcpPassword, "-H",
                             "Content-Type: application/json", "--data-binary", QString::fromStdString(request.dump()),
                             QStringLiteral("http://127.0.0.1:%1/mcp").arg(kMcpPort)},
                            &out);
        if (!ok)
            return Json();
        const Json response = Json::parse(out.toStdString(), nullptr, false);
        return response.is_discarded() ? Json() : response;
    }
    static Json inner(const Json &response)
    {
        return response.value("result", Json::object()).value("structuredContent", Json::object()).value("result", Json());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
            QSKIP("needs ip (iproute2) and curl");
        const QString tag = QString::number(QCoreApplication::applicationPid());
        m_sender = QStringLiteral("kzsnd") + tag;
        m_receiver = QStringLiteral("kzrcv") + tag;
        if (!run({"ip", "netns", "add", m_sender}))
            QSKIP("cannot make network namespaces here (ctest runs this test in a user namespace of its own)");
        m_made = true;
        const QString a = QStringLiteral("kzs") + tag.right(6);
        const QString b = QStringLiteral("kzr") + tag.right(6);
        QVERIFY(run({"ip", "netns", "add", m_receiver}));
        QVERIFY(run({"ip", "link", "add", a, "type", "veth", "peer", "name", b}));
        QVERIFY(run({"ip", "link", "set", a, "netns", m_sender}));
        QVERIFY(run({"ip", "link", "set", b, "netns", m_receiver}));
        for (const auto &[ns, dev, address] : {std::tuple{m_sender, a, QStringLiteral("10.231.7.1/24")},
                                              std::tuple{m_receiver, b, QStringLiteral("10.231.7.2/24")}}) {
            QVERIFY(run({"ip", "-n", ns, "addr", "add", address, "dev", dev}));
            QVERIFY(run({"ip", "-n", ns, "link", "set", dev, "up"}));
            QVERIFY(run({"ip", "-n", ns, "link", "set", "lo", "up"}));
        }
    }
    void cleanupTestCase()
    {
        m_a.stop();
        m_b.stop();
        if (m_made) {
            run({"ip", "netns", "del", m_sender});
            run({"ip", "netns", "del", m_receiver});
        }
    }

    void syncThroughAgentTools()
    {
        QTemporaryFile devices;
        QVERIFY(devices.open());
        devices.write(R"([
 {"id":-1,"tag":"Lobby","ipaddr":"10.231.7.50","username":"admin","password":"lobby-pw","modelid":7190,"kvId":"719","displayName":"KV-719","listorder":0,"data":"{}"},
 {"id":-1,"tag":"Stage","ipaddr":"10.231.7.51","username":"admin","password":"","modelid":7190,"kvId":"719","displayName":"KV-719","listorder":1,"data":"{}"}
])");
        devices.flush();
        QVERIFY2(m_a.start(kMcpPort, kMcpUser, kMcpPassword, "[]", devices.fileName(), m_sender), qPrintable(m_a.error));
        QVERIFY2(m_b.start(kMcpPort, kMcpUser, kMcpPassword, "[]", QString(), m_receiver), qPrintable(m_b.error));

        const Json started = inner(call(m_receiver, "mcp_invoke_tool",
                                        Json{{"name", "sync_receive_start"}, {"confirm_tool", "sync_receive_start"},
                                             {"arguments", Json{{"execute", true}}}}));
        QCOMPARE(started.value("port", 0), 8081);
        QCOMPARE(started.value("discovery_responder", false), true);
        const std::string token = started.value("portable_layout_token", std::string());
        QVERIFY(!token.empty());

        const Json scanned = inner(call(m_sender, "mcp_invoke_readonly_tool",
                                        Json{{"name", "sync_scan"}, {"arguments", Json{{"timeout_ms", 1500}}}}));
        QCOMPARE(scanned.value("recipients", Json()), Json::parse(R"([{"host":"10.231.7.2","port":8081}])"));

        const Json send{{"host", "10.231.7.2"}, {"port", 8081}, {"execute", true}};
        // Without the receiver's token nothing is applied.
        Json wrong = send;
        wrong["token"] = "not-the-token";
        QVERIFY(call(m_sender, "mcp_invoke_tool", Json{{"name", "sync_send"}, {"confirm_tool", "sync_send"}, {"arguments", wrong}})
                    .contains("error"));
        Json right = send;
        right["token"] = token;
        const Json sent = inner(call(m_sender, "mcp_invoke_tool",
                                     Json{{"name", "sync_send"}, {"confirm_tool", "sync_send"}, {"arguments", right}}));
        QCOMPARE(sent.value("sent", false), true);
        QCOMPARE(sent.value("peer_status", std::string()), "applied");
        QCOMPARE(sent.value("device_count", 0), 2);

        const Json exported = call(m_receiver, "mcp_invoke_readonly_tool", Json{{"name", "app_export_raw_config"}});
        const Json list = Json::parse(exported["result"]["content"][0]["text"].get<std::string>());
        QCOMPARE(list["devices"].size(), size_t(2));
        QCOMPARE(list["devices"][0]["tag"], "Lobby");
        QCOMPARE(list["devices"][0]["has_password"], true);
        const Json status = inner(call(m_receiver, "mcp_invoke_readonly_tool", Json{{"name", "sync_receive_status"}}));
        QCOMPARE(status.value("last_sync", std::string()), "received 2 devices (upsert_keep_others)");
        QCOMPARE(status.value("mcp_owned", false), true);
    }
};

QTEST_GUILESS_MAIN(TestMcpSyncNetnsPeer)
#include "tst_mcp_sync_netns_peer.moc"
