// The layout domain of the composed agent server over the application's own
// context: pages added, read back concise and detailed, and the commit's
// version and surface checks against a real device and layout store.
#include "core/data/device_data.h"
#include "core/layout/exec/command_executor.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_app_context_app.h"
#include "core/mcp/mcp_catalog.h"
#include "core/mcp/mcp_compose.h"
#include "core/mcp/mcp_server.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

class TestMcpLayoutTools : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT
    std::unique_ptr<AppLayoutMcpBridge> m_bridge;
    std::shared_ptr<McpServer> m_server;
    QString m_panel;    // a device that opens the layout page
    QString m_premade;  // one that opens a premade page

    QString addDevice(const char *kvId)
    {
        DeviceItem item = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "192.168.1.30"}, {"tag", "t"}, {"modelid", -1},
                                                   {"kvId", kvId}, {"kvIdAlt", ""}, {"displayName", "Panel"}, {"listorder", 0}});
        if (!waitTask(context().devices().insertDevice(item)))
            return QString();
        return QString::number(item.id.get());
    }

    Json call(const QString &name, const Json &arguments)
    {
        const Json params{{"name", name}, {"arguments", arguments}};
        const auto response = waitTask(m_server->dispatch(Json{{"id", 1}, {"method", "tools/call"}, {"params", params}}));
        if (!response->contains("result"))
            return Json{{"rpcError", (*response)["error"]}};
        return (*response)["result"];
    }
    Json structured(const QString &name, const Json &arguments)
    {
        const Json result = call(name, arguments);
        if (result.value("isError", false))
            qWarning().noquote() << QString::fromStdString(result.dump());
        return result.value("structuredContent", Json());
    }
    // The layout text the device record holds.
    QString storedText(const QString &deviceId)
    {
        for (const DeviceItem &record : context().devices().allDevices)
            if (QString::number(record.id.get()) == deviceId)
                return record.layoutData.get();
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        start();
        waitTask(context().devices().initDatabase());
        m_panel = addDevice("-2");
        m_premade = addDevice("719");
        QVERIFY(!m_panel.isEmpty() && !m_premade.isEmpty());
        m_bridge = std::make_unique<AppLayoutMcpBridge>(context());
        m_server = buildMcpKelzoServer(context().agent(), context().mcpDeviceLock(), m_bridge.get());
    }
    void cleanup()
    {
        m_server.reset();
        m_bridge.reset();
        stop();
    }

    void toolsListShowsLayoutTools()
    {
        const auto response = waitTask(m_server->dispatch(Json{{"id", 1}, {"method", "tools/list"}}));
        QStringList names;
        for (const Json &tool : (*response)["result"]["tools"])
            names << jsonText(tool, "name");
        for (const char *name : {"kv2_get_layout", "kv2_list_pages", "kv2_add_page"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        // Metrics is registered but reached through the meta tools.
        QVERIFY(m_server->findTool(QStringLiteral("kv2_get_layout_metrics")));
        QVERIFY(!names.contains(QStringLiteral("kv2_get_layout_metrics")));
        const Json schema = m_server->findTool(QStringLiteral("kv2_add_page"))->inputSchema;
        QCOMPARE(schema["$defs"].size(), size_t(3));  // deviceId, targetId, expectedVersion
    }

    void addPagesThenRead()
    {
        const Json first = structured("kv2_add_page", Json{{"device_id", m_panel}, {"name", "Lobby"},
                                                           {"canvas_width", 1280}, {"canvas_height", 720}});
        QCOMPARE(first.value("saved", false), true);
        const QString lobby = jsonText(first, "page_id");
        QVERIFY(lobby.startsWith(QStringLiteral("page-")) && lobby.size() == 17);
        QCOMPARE(first["layoutCanvasSynced"], true);
        const qint64 version = first["lastModifiedEpochMs"].get<qint64>();

        // A second page needs the version the first one left.
        const Json second = structured("kv2_add_page", Json{{"device_id", m_panel}, {"name", "Stage"},
                                                            {"expected_version", QString::number(version)},
                                                            {"response_format", " Detailed "}});
        QCOMPARE(second["response_format"], "detailed");
        QCOMPARE(second["addedPage"]["canvasWidth"], 1280);  // taken from the layout
        QCOMPARE(second["layoutCanvasSynced"], false);
        QVERIFY(second["lastModifiedEpochMs"].get<qint64>() > version);
        const QString stage = jsonText(second, "page_id");

        const Json pages = structured("kv2_list_pages", Json{{"device_id", m_panel}});
        QCOMPARE(pages["canvasWidth"], 1280);
        QStringList ids;
        for (const Json &row : pages["pages"])
            ids << jsonText(row, "id");
        QCOMPARE(ids.mid(ids.size() - 2), (QStringList{lobby, stage}));
        QCOMPARE(pages["pageCount"].get<int>(), ids.size());

        const Json concise = structured("kv2_get_layout", Json{{"device_id", m_panel}, {"page_id", stage}});
        QCOMPARE(concise["response_format"], "concise");
        QCOMPARE(concise["hasLayout"], true);
        QCOMPARE(concise["bootstrap"], false);
        QCOMPARE(concise["pages"].size(), size_t(1));
        QCOMPARE(concise["pages"][0]["componentCount"], 0);
        QVERIFY(!concise.contains("commands"));  // only for the whole layout

        const Json detailed = structured("kv2_get_layout", Json{{"device_id", m_panel}, {"response_format", "detailed"}});
        QCOMPARE(detailed["lastModifiedEpochMs"], second["lastModifiedEpochMs"]);
        QCOMPARE(detailed["pages"].size(), size_t(ids.size()));
        const Json onePage = structured("kv2_get_layout",
                                        Json{{"device_id", m_panel}, {"page_id", lobby}, {"response_format", "detailed"}});
        QCOMPARE(onePage["name"], "Lobby");
        QVERIFY(!onePage.contains("hasLayout"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 is the device
        QTest::addColumn<bool>("onPremade");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("stale version") << "kv2_add_page" << QByteArray(R"({"device_id":"%1","name":"X","expected_version":1})")
                                       << false << "layout_conflict"
                                       << "layout_conflict: layout changed since this mutation started (expected lastModifiedEpochMs=1, current=";
        QTest::newRow("version not a number") << "kv2_add_page"
                                              << QByteArray(R"({"device_id":"%1","name":"X","expected_version":"soon"})")
                                              << false << "invalid_expected_version"
                                              << "expected_version must be a number";
        QTest::newRow("premade surface") << "kv2_add_page" << QByteArray(R"({"device_id":"%1","name":"X"})") << true
                                         << "non_kv2_surface" << "non_kv2_surface: device ";
        QTest::newRow("zero canvas") << "kv2_add_page" << QByteArray(R"({"device_id":"%1","name":"X","canvas_width":0})")
                                     << false << "" << "add_page: canvas dimensions must be > 0";
        QTest::newRow("bad format") << "kv2_get_layout" << QByteArray(R"({"device_id":"%1","response_format":"full"})")
                                    << false << "" << "response_format must be \"concise\" or \"detailed\" (got: full)";
        QTest::newRow("unknown page detailed")
            << "kv2_get_layout" << QByteArray(R"({"device_id":"%1","page_id":"nope","response_format":"detailed"})") << false
            << "" << "Unknown page \"nope\" on device ";
        QTest::newRow("device not numeric") << "kv2_list_pages" << QByteArray(R"({"device_id":"a%1"})") << false << ""
                                            << "device_id must be numeric (got: a";
    }
    void refusals()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(bool, onPremade);
        QFETCH(QString, code);
        QFETCH(QString, messageStart);
        const QString device = onPremade ? m_premade : m_panel;
        structured("kv2_add_page", Json{{"device_id", device}, {"name", "Seed"}, {"force", true}});
        const QString before = storedText(device);
        QVERIFY(before.contains(QStringLiteral("Seed")));
        const Json result = call(tool, parseJson(QString::fromUtf8(arguments).arg(device).toUtf8()));
        QCOMPARE(result.value("isError", false), true);
        // Refusals with a code come as a map, plain ones as text.
        const Json body = result.value("structuredContent", Json{{"error", result["content"][0]["text"]}});
        QVERIFY2(jsonText(body, "error").startsWith(messageStart), qPrintable(jsonText(body, "error")));
        QCOMPARE(jsonText(body, "code"), code);
        QCOMPARE(storedText(device), before);  // nothing written
    }

    void forceWritesAnyway()
    {
        const Json added = structured("kv2_add_page", Json{{"device_id", m_premade}, {"name", "Forced"}, {"force", true}});
        QCOMPARE(added.value("saved", false), true);
        QVERIFY(storedText(m_premade).contains(QStringLiteral("Forced")));
    }

    void saveStrictThenLenient()
    {
        // Transport keys never reach the store.
        QCOMPARE(waitTask(m_bridge->saveLayoutJson(m_panel, QStringLiteral(R"({"hasLayout":true,"pages":[]})"))), QString());
        QVERIFY(!context().devices().allDevices.isEmpty());
        for (const char *bad : {"[]", R"({"pages":[],})"}) {
            bool refused = false;
            try {
                waitTask(m_bridge->saveLayoutJson(m_panel, QString::fromUtf8(bad)));
            } catch (const McpToolException &error) {
                refused = error.message().startsWith(QStringLiteral("Layout JSON is"));
            }
            QVERIFY2(refused, bad);
        }
    }

    void commandReplyCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("tail");
        QTest::newRow("short") << 10 << QString(10, u'x');
        QTest::newRow("exactly the limit") << 500 << QString(500, u'x');
        QTest::newRow("one over") << 501 << QString(500, u'x') + QStringLiteral("… (501 chars total)");
    }
    void commandReplyCut()
    {
        QFETCH(int, length);
        QFETCH(QString, tail);
        QCOMPARE(mcpCutCommandReply(QString(length, u'x')), tail);
    }

    void commandsNeedAStoredLayout()
    {
        QString message;
        try {
            waitTask(m_bridge->executeCommand(m_panel, QStringLiteral("cmd-1")));
        } catch (const McpToolException &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Device %1 has no stored layout").arg(m_panel));
        const Json state = waitTask(m_bridge->getExecutionState(m_panel));
        QCOMPARE(QByteArray::fromStdString(state.dump()),
                 QStringLiteral(R"({"deviceId":"%1","host":"192.168.1.30","queueLength":0,"blockedWaitingReauth":false})")
                     .arg(m_panel)
                     .toUtf8());
        // Another device's open page never answers for this one.
        context().commandExecutor().setLiveDeviceId(m_premade.toLongLong());
        QVERIFY(!m_bridge->liveVariableValue(m_panel, QStringLiteral("v")));
        context().commandExecutor().setLiveDeviceId(std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMcpLayoutTools)
#include "tst_mcp_layout_tools.moc"
