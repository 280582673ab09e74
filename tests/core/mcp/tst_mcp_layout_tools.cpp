// The layout domain of the composed agent server over the application's own
// context: pages added, read back concise and detailed, and the commit's
// version and surface checks against a real device and layout store; the
// bridge's device edits, resolved commands on a loopback peer, and layouts
// moved with their images (summary, transfer, private export file, push).
#include "layout_tool_harness.h"

#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/layout_variable.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/mcp_catalog.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_server.h"
#include "peers/tcp_peer.h"
#include "platform/app_paths.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QFileInfo>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

class TestMcpLayoutTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;    // a device that opens the layout page
    QString m_premade;  // one that opens a premade page

    // The McpToolException's code (or "") and message of a refused call.
    template <typename T>
    static std::pair<QString, QString> refusal(QCoro::Task<T> task)
    {
        try {
            waitTask(std::move(task));
        } catch (const McpToolException &error) {
            return {error.code().value_or(QString()), error.message()};
        }
        return {QStringLiteral("accepted"), QString()};
    }
    // Stores a layout whose first page shows the given local images.
    void storeLayoutShowing(const QString &deviceId, const QStringList &refs)
    {
        layout::LayoutModel model = layout::LayoutModel::empty();
        model.name = QStringLiteral("with images");
        for (const QString &ref : refs) {
            auto image = std::make_shared<layout::ImageComponent>(model.ids().next(), ref, 0, 0, 10, 10);
            image->imageSource = layout::ImageSource::local;
            model.pages.first()->components.append(image);
        }
        waitTask(m_bridge->saveLayoutJson(deviceId, toJsonText(model.toJson())));
    }

private Q_SLOTS:
    void init()
    {
        startHarness();
        m_panel = addDevice("-2");
        m_premade = addDevice("719");
        QVERIFY(!m_panel.isEmpty() && !m_premade.isEmpty());
    }
    void cleanup() { stopHarness(); }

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
                                                            {"target_id", "ipad_air"},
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
        // The design target is written beside what the metadata held.
        const Json stored = parseJson(storedText(m_panel).toUtf8());
        QCOMPARE(stored["metadata"]["designTarget"],
                 (Json{{"id", "ipad_air"}, {"label", "iPad Air 10.9\""}, {"width", 1180.0}, {"height", 820.0}}));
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
        QTest::newRow("unknown design target")
            << "kv2_add_page" << QByteArray(R"({"device_id":"%1","name":"X","target_id":"wall_8k"})") << false
            << "unknown_design_target" << "Unknown design target_id \"wall_8k\"";
        QTest::newRow("bad format") << "kv2_get_layout" << QByteArray(R"({"device_id":"%1","response_format":"full"})")
                                    << false << "" << "response_format must be \"concise\" or \"detailed\" (got: full)";
        QTest::newRow("unknown page detailed")
            << "kv2_get_layout" << QByteArray(R"({"device_id":"%1","page_id":"nope","response_format":"detailed"})") << false
            << "" << "Unknown page \"nope\" on device ";
        QTest::newRow("device not numeric") << "kv2_list_pages" << QByteArray(R"({"device_id":"a%1"})") << false << ""
                                            << "device_id must be numeric (got: a";
        QTest::newRow("detailed, device not numeric")
            << "kv2_get_layout" << QByteArray(R"({"device_id":"a%1","response_format":"detailed"})") << false << ""
            << "device_id must be numeric (got: a";
        QTest::newRow("bad format, device not numeric")
            << "kv2_get_layout" << QByteArray(R"({"device_id":"a%1","response_format":"full"})") << false << ""
            << "device_id must be numeric (got: a";
        QTest::newRow("detailed, unknown device")
            << "kv2_get_layout" << QByteArray(R"({"device_id":"9%1","response_format":"detailed"})") << false << ""
            << "Unknown device: 9";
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

    void unreadableStoredLayoutIsKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        Json commands = Json::array();
        for (int i = 0; i < 14; ++i)
            commands.push_back(Json{{"id", "c" + std::to_string(i)}, {"name", "Cmd"}, {"protocol", "tcp"}, {"payload", "50"}});
        Json variables = Json::array();
        for (int i = 0; i < 9; ++i)
            variables.push_back(Json{{"id", "v" + std::to_string(i)}, {"name", "V"}, {"type", "number"}, {"value", i}});
        const Json newer{{"version", "2.0.0"}, {"pages", Json::array({Json{{"id", "p1"}, {"name", "Main"}}})},
                         {"commands", commands}, {"variables", variables},
                         {"macros", Json::array({Json{{"id", "m1"}, {"name", "A"}}, Json{{"id", "m2"}, {"name", "B"}}})}};
        QTest::newRow("unknown version") << QByteArray::fromStdString(newer.dump());
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("every page fails")
            << QByteArray(R"({"version":"1.0.0","pages":[{"id":"p1","components":"x"},{"id":"p2","components":3}]})");
    }
    void unreadableStoredLayoutIsKept()
    {
        QFETCH(QByteArray, text);
        DeviceItem record;
        for (const DeviceItem &candidate : context().devices().allDevices)
            if (QString::number(candidate.id.get()) == m_panel)
                record = candidate;
        record.layoutData = QString::fromUtf8(text);
        QVERIFY(waitTask(context().devices().updateDevice(record)));

        // Reads say why; an edit is refused and writes nothing.
        const Json read = call("kv2_get_layout", Json{{"device_id", m_panel}});
        QVERIFY(read.value("isError", false));
        QVERIFY(QString::fromStdString(read.dump()).contains(QStringLiteral("layout_unreadable")));
        const Json refused = call("kv2_add_page", Json{{"device_id", m_panel}, {"name", "Lobby"}});
        QVERIFY(refused.value("isError", false));
        QVERIFY(QString::fromStdString(refused.dump()).contains(QStringLiteral("layout_unreadable")));
        QCOMPARE(storedText(m_panel), QString::fromUtf8(text));
        QCOMPARE(refusal(m_bridge->saveLayoutJson(m_panel, toJsonText(layout::LayoutModel::empty().toJson()))).first,
                 QStringLiteral("layout_unreadable"));
        QCOMPARE(storedText(m_panel), QString::fromUtf8(text));

        // force:true is the agent's way to replace it.
        const Json forced = structured("kv2_add_page", Json{{"device_id", m_panel}, {"name", "Lobby"}, {"force", true}});
        QVERIFY(!forced.is_null());
        const Json stored = parseJson(storedText(m_panel).toUtf8());
        QCOMPARE(stored["pages"].size(), size_t(1));
        QCOMPARE(stored["pages"][0]["name"], Json("Lobby"));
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

    void layoutModes_data()
    {
        QTest::addColumn<QString>("activity");  // null: no product
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("mode");
        QTest::newRow("kv id -2 wins") << "MainPageKV719" << "-2" << "ru-2";
        QTest::newRow("layout page") << "MainPageRU-2" << "-99" << "ru-2";
        QTest::newRow("remote page") << "MainPageRemoteRoku" << "-10" << "other";
        QTest::newRow("premade page") << "MainPageKV719" << "719" << "premade";
        QTest::newRow("no product, negative id") << QString() << "-10" << "other";
        QTest::newRow("no product, catalog id") << QString() << "612" << "premade";
    }
    void layoutModes()
    {
        QFETCH(QString, activity);
        QFETCH(QString, kvId);
        QFETCH(QString, mode);
        const std::optional<QString> given = activity.isNull() ? std::nullopt : std::optional(activity);
        QCOMPARE(mcpLayoutMode(given, kvId), mode);
    }

    void devicesAddedChangedAndDeleted()
    {
        LayoutMcpBridge::NewDevice roku;
        roku.address = QStringLiteral("10.0.0.9");
        roku.name = QStringLiteral("Den");
        roku.productKvId = QStringLiteral("-10");
        const std::optional<Json> added = waitTask(m_bridge->addDevice(roku));
        QVERIFY(added);
        QCOMPARE((*added)["tag"], "Den");  // the name when no tag is given
        QCOMPARE((*added)["name"], "Roku Remote");
        QCOMPARE((*added)["mainActivity"], "MainPageRemoteRoku");
        QCOMPARE((*added)["layoutMode"], "other");
        QVERIFY((*added).contains("ports") && (*added)["ports"].is_null());
        const QString id = jsonText(*added, "id");

        // No product by kv id or model id: nothing is stored.
        LayoutMcpBridge::NewDevice unknown = roku;
        unknown.productKvId = QStringLiteral("no-such");
        const qsizetype before = context().devices().allDevices.size();
        QVERIFY(!waitTask(m_bridge->addDevice(unknown)));
        unknown.productModelId = 10002;  // the layout device, by its model id
        QCOMPARE((*waitTask(m_bridge->addDevice(unknown)))["layoutMode"], "ru-2");
        QCOMPARE(context().devices().allDevices.size(), before + 1);

        const std::optional<Json> changed =
            waitTask(m_bridge->updateDeviceRow(id, Json{{"ipaddr", "10.0.0.10"}, {"kvId", "-2"}}));
        QCOMPARE((*changed)["host"], "10.0.0.10");
        QCOMPARE((*changed)["isKv2LayoutSurface"], true);

        QVERIFY(waitTask(m_bridge->deleteDevice(id)));
        QVERIFY(!waitTask(m_bridge->getDevice(id)));
        QCOMPARE(refusal(m_bridge->deleteDevice(id)).second, QStringLiteral("Unknown device: ") + id);
        QCOMPARE(refusal(m_bridge->getDevice(QStringLiteral("x1"))).second, QStringLiteral("device_id must be numeric (got: x1)"));
    }

    void resolvedCommandRunsOnTheQueue()
    {
        test::TcpPeer echo(test::TcpPeer::Echo);
        const QString device = addDevice("-2", "127.0.0.1");
        const Json command{{"id", "c1"}, {"name", "Ping"}, {"protocol", "tcp"}, {"type", "custom"}, {"target", "127.0.0.1"},
                           {"port", echo.port()}, {"payloadString", "PING"}};
        const QString report = waitTask(m_bridge->executeCommandJson(device, command, McpCall{}), std::chrono::milliseconds(20000));
        QVERIFY2(report.startsWith(QStringLiteral("resolved command \"Ping\" (Protocol.tcp) on 127.0.0.1 → ")), qPrintable(report));
        QVERIFY2(report.section(u'\n', 1).contains(QStringLiteral("4 bytes sent")), qPrintable(report));
        QTRY_COMPARE(echo.received(), QByteArray("PING"));

        const QString message = refusal(m_bridge->executeCommandJson(device, Json{{"id", "bad"}, {"protocol", 7}}, McpCall{})).second;
        QVERIFY2(message.startsWith(QStringLiteral("resolved command JSON is invalid (bad): ")), qPrintable(message));
    }

    void localMediaSummary()
    {
        const QString stored = *context().layoutImages().putLocalBytes(QByteArray("GIF89a-picture"), QStringLiteral("gif"));
        const QString gone = QStringLiteral("kv2local:") + QString(64, u'0');
        storeLayoutShowing(m_panel, {stored, gone, QStringLiteral(" ") + stored});
        const Json rows = waitTask(m_bridge->summarizeLocalMedia(m_panel, std::nullopt));
        QCOMPARE(rows.size(), size_t(2));  // one row per hash, in hash order
        QCOMPARE(jsonText(rows[0], "localRef"), gone);
        QCOMPARE(rows[0]["present"], false);
        QCOMPARE(jsonText(rows[1], "localRef"), stored);
        QCOMPARE(rows[1]["present"], true);
        QCOMPARE(refusal(m_bridge->summarizeLocalMedia(m_panel, QStringLiteral("nope"))).second,
                 QStringLiteral("Unknown page \"nope\" on device %1").arg(m_panel));

        // The detailed read shows the summary beside the layout.
        const Json detailed = structured("kv2_get_layout", Json{{"device_id", m_panel}, {"response_format", "detailed"}});
        QCOMPARE(detailed["localMedia"], rows);
    }

    void mediaRefusals_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 the layout device, %2 the other
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("missing image")
            << "kv2_transfer_layout_media" << QByteArray(R"({"source_device_id":"%1","dest_device_id":"%2"})")
            << "partial_media" << "kv2_transfer_layout_media: 1 local image(s) missing from the Media library";
        QTest::newRow("push without token")
            << "kv2_push_layout_media_to_peer"
            << QByteArray(R"({"host":"127.0.0.1","port":"9","source_device_id":"%1","token":" ","allow_partial_media":true})")
            << "token_required" << "token is required";
        QTest::newRow("push port not an integer")
            << "kv2_push_layout_media_to_peer" << QByteArray(R"({"host":"127.0.0.1","port":8081.5,"source_device_id":"%1","token":"t"})")
            << "" << "port must be an integer";
        QTest::newRow("push missing image")
            << "kv2_push_layout_media_to_peer" << QByteArray(R"({"host":"127.0.0.1","port":9,"source_device_id":"%1","token":"t"})")
            << "partial_media" << "kv2_push_layout_media_to_peer: 1 local image(s) missing";
        QTest::newRow("push to nobody")
            << "kv2_push_layout_media_to_peer"
            << QByteArray(R"({"host":"127.0.0.1","port":1,"source_device_id":"%1","token":"t","allow_partial_media":true})")
            << "peer_push_failed" << "Peer portable-layout failed: ";
        QTest::newRow("transfer to a premade page")
            << "kv2_transfer_layout_media"
            << QByteArray(R"({"source_device_id":"%1","dest_device_id":"%2","allow_partial_media":true})") << ""
            << "Device \"";
    }
    void mediaRefusals()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QString, code);
        QFETCH(QString, messageStart);
        storeLayoutShowing(m_panel, {QStringLiteral("kv2local:") + QString(64, u'a')});
        const QString before = storedText(m_premade);
        QString text = QString::fromUtf8(arguments);
        const Json result = call(tool, parseJson(text.replace(QStringLiteral("%1"), m_panel).replace(QStringLiteral("%2"), m_premade).toUtf8()));
        QCOMPARE(result.value("isError", false), true);
        const Json body = result.value("structuredContent", Json{{"error", result["content"][0]["text"]}});
        QVERIFY2(jsonText(body, "error").startsWith(messageStart), qPrintable(jsonText(body, "error")));
        QCOMPARE(jsonText(body, "code"), code);
        QCOMPARE(storedText(m_premade), before);
    }

    void portableRefusals_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("allowPartial");
        QTest::addColumn<bool>("allowLarge");
        QTest::addColumn<QString>("code");
        QTest::newRow("both: missing images first") << true << true << false << false << "partial_media";
        QTest::newRow("too large") << false << true << true << false << "portable_too_large";
        QTest::newRow("both allowed") << true << true << true << true << "";
        QTest::newRow("whole and small") << false << false << false << false << "";
    }
    void portableRefusals()
    {
        QFETCH(bool, missing);
        QFETCH(bool, large);
        QFETCH(bool, allowPartial);
        QFETCH(bool, allowLarge);
        QFETCH(QString, code);
        McpPackFacts facts;
        facts.assetCount = 3;
        facts.encodedBytesEstimate = large ? 15728640 : 100;
        facts.exceedsSoftWarn = large;
        if (missing)
            facts.missingSha256 = QStringList{QStringLiteral("ab")};
        QString refused;
        Json details;
        try {
            mcpRefuseIncompleteOrHugePortable(facts, allowLarge, allowPartial, QStringLiteral("tool"), QStringLiteral("Hint."));
        } catch (const McpToolException &error) {
            refused = error.code().value_or(QString());
            details = error.details();
            if (refused == QLatin1String("portable_too_large"))
                QCOMPARE(error.message(), QStringLiteral("tool: portable imageAssets too large (~15728640 bytes). Hint."));
        }
        QCOMPARE(refused, code);
        if (code == QLatin1String("partial_media"))
            QCOMPARE(details["missingSha256"], Json::array({"ab"}));
    }

    // Nothing of a record's data but its hardware id leaves with a push.
    void pushedIdentityData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("sent");  // null: none
        QTest::newRow("serial with secrets") << R"({"tvHwId":"ser:X1","password":"p","pairing":{"key":"k"}})"
                                             << R"({"tvHwId":"ser:X1"})";
        QTest::newRow("android id") << R"({"tvHwId":"aid:9"})" << R"({"tvHwId":"aid:9"})";
        QTest::newRow("mac address ranks too low") << R"({"tvHwId":"mac:aa"})" << QString();
        QTest::newRow("no hardware id") << R"({"password":"p"})" << QString();
        QTest::newRow("blank") << "  " << QString();
        QTest::newRow("not JSON") << "{tvHwId" << QString();
    }
    void pushedIdentityData()
    {
        QFETCH(QString, data);
        QFETCH(QString, sent);
        QCOMPARE(mcpPortableIdentityDataHwOnly(data).value_or(QString()), sent);
    }

    void transferCopiesLayoutAndImages()
    {
        const QString stored = *context().layoutImages().putLocalBytes(QByteArray("GIF89a-moved"), QStringLiteral("gif"));
        storeLayoutShowing(m_panel, {stored});
        const QString dest = addDevice("-2");
        const Json moved = structured("kv2_transfer_layout_media", Json{{"source_device_id", m_panel}, {"dest_device_id", dest}});
        QCOMPARE(moved["assetCount"], 1);
        QCOMPARE(moved["saved"], true);
        QCOMPARE(moved["matchedBy"], "peer_device_id");
        QVERIFY(storedText(dest).contains(stored));
        QVERIFY(!storedText(dest).contains(QStringLiteral("imageAssets")));
    }

    void exportedFileIsPrivateAndRemoved()
    {
        storeLayoutShowing(m_panel, {});
        const Json exported = structured("kv2_export_layout_portable_file", Json{{"device_id", m_panel}});
        const QString path = jsonText(exported, "path");
        const QFileInfo file(path);
        QVERIFY2(file.exists(), qPrintable(path));
        QVERIFY(path.startsWith(context().paths().support() + QLatin1Char('/')));  // not the shared temporary folder
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(!(file.permissions() & others));
        QVERIFY(!(QFileInfo(file.absolutePath()).permissions() & others));
        QCOMPARE(exported["byteSize"].get<qint64>(), file.size());
        QCOMPARE(exported["assetCount"], 0);
        QFile text(path);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QVERIFY(parseJson(text.readAll()).contains("pages"));
        text.close();
        // A second export never reuses the first one's name.
        const QString second = jsonText(structured("kv2_export_layout_portable_file", Json{{"device_id", m_panel}}), "path");
        QVERIFY(second != path);
        // Nothing outlives the bridge that wrote it.
        m_server.reset();
        m_bridge.reset();
        QVERIFY(!QFile::exists(path) && !QFile::exists(second));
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
            waitTask(m_bridge->executeCommand(m_panel, QStringLiteral("cmd-1"), McpCall{}));
        } catch (const McpToolException &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Device %1 has no stored layout").arg(m_panel));
        const Json state = waitTask(m_bridge->getExecutionState(m_panel));
        QCOMPARE(QByteArray::fromStdString(state.dump()),
                 QStringLiteral(R"({"deviceId":"%1","host":"192.168.1.30","queueLength":0,"blockedWaitingReauth":false})")
                     .arg(m_panel)
                     .toUtf8());
        // Another device's open layout never answers for this one.
        const auto other = context().layoutDocuments().open(m_premade.toLongLong());
        QVERIFY(!m_bridge->liveVariableValue(m_panel, QStringLiteral("v")));
    }

    // The value of a variable in a device's open layout: given for that
    // device, never for another device whose open layout has a variable of
    // the same name.
    void liveVariableValueOfTheOpenLayout()
    {
        const auto variable = [](const char *name, const Json &value) {
            return std::make_shared<layout::LayoutVariable>(QStringLiteral("v"), QString::fromLatin1(name),
                                                            layout::VariableType::number, value);
        };
        QVERIFY(!m_bridge->liveVariableValue(m_panel, QStringLiteral("v")));  // not open
        const auto other = context().layoutDocuments().open(m_premade.toLongLong());
        QVERIFY(other);
        QVERIFY(other->addVariable(variable("Other volume", Json(7))));
        QVERIFY(!m_bridge->liveVariableValue(m_panel, QStringLiteral("v")));
        QCOMPARE(m_bridge->liveVariableValue(m_premade, QStringLiteral("v")), std::optional<Json>(Json(7)));

        const auto panel = context().layoutDocuments().open(m_panel.toLongLong());
        QVERIFY(panel);
        QVERIFY(panel->addVariable(variable("Volume", Json(42))));
        QCOMPARE(m_bridge->liveVariableValue(m_panel, QStringLiteral("v")), std::optional<Json>(Json(42)));
        QCOMPARE(m_bridge->liveVariableValue(m_premade, QStringLiteral("v")), std::optional<Json>(Json(7)));
        QVERIFY(!m_bridge->liveVariableValue(m_panel, QStringLiteral("missing")));
    }
};

QTEST_GUILESS_MAIN(TestMcpLayoutTools)
#include "tst_mcp_layout_tools.moc"
