// The official MCP TypeScript SDK client (npm @modelcontextprotocol/sdk)
// against a running instance of the application's agent endpoint on
// loopback: its tools and resources, and a layout device's layout read,
// grown, run against a loopback TCP peer, exported and pushed to a second
// instance; its commands added, batch-added, read, patched, deleted and sent,
// with no payload in the instance's log; components batch-added, patched,
// nudged and removed; the whole layout saved (dry run first), its canvas,
// pages, variables, macros and folders changed; devices added, rebound and
// deleted; the layout domain's resources and prompts read; button groups made
// as grids, seeded, re-baked, grown, shrunk and removed, refusals that leave
// the layout as it was, and a matrix page composed on a second device; new
// panels reviewed, verified, fixed and scaled, and a grid member's command
// previewed and sent; and the refusals an agent host meets: wrong password, a browser Origin, an
// oversize body.
#include "mcp_instance_process.h"
#include "core/data/device_data.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/portable/portable_layout_apply.h"
#include "core/layout/storage/layout_storage.h"
#include "core/sync/sync_receive_server.h"
#include "peers/tcp_peer.h"
#include "support/curl_process.h"
#include "support/loopback.h"
#include "support/mcp_login.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include "core/common/json.h"


using kelzo::test::freePort;
using kelzo::test::kMcpPassword;
using kelzo::test::kMcpUser;

namespace {

using namespace kelzo;

const qint64 kLayoutDevice = 41;  // on the endpoint's instance
const qint64 kPeerDevice = 7;     // on the second instance
const qint64 kRoomDevice = 42;    // its only page an empty "Page 1"

// A layout device on loopback whose layout has one page and the TCP
// command "ping" to the given port; its button "btn-scene" fires the command
// "scene", which the layout does not have yet.
Json layoutDeviceMap(qint64 id, int commandPort)
{
    layout::LayoutModel model = layout::LayoutModel::empty();
    model.name = QStringLiteral("Hall");
    if (commandPort > 0) {
        model.commands.append(layout::LayoutCommand::custom(QStringLiteral("ping"), QStringLiteral("Ping"), layout::Protocol::tcp,
                                                            QStringLiteral("PING"), layout::PayloadFormat::string,
                                                            QStringLiteral("127.0.0.1"), commandPort));
        auto button = std::make_shared<layout::ButtonComponent>(QStringLiteral("btn-scene"), QStringLiteral("Scene"), 0, 0, 120, 48);
        button->commandId = QStringLiteral("scene");
        model.pages.first()->components.append(button);
    }
    Json tree = model.toJson();
    if (commandPort > 0) {
        // A note alone in its group, for the removal that empties the group.
        tree["pages"][0]["components"].push_back(
            Json{{"id", "note"}, {"type", "text"}, {"text", "Hall"}, {"x", 0}, {"y", 100}, {"width", 200}, {"height", 40}});
        tree["buttonGroups"] = Json::array({Json{{"id", "notes"}, {"name", "Notes"}, {"componentIds", Json::array({"note"})},
                                                 {"commandTemplate", ""}, {"indexMappings", Json::array()}}});
    }
    return Json{{"id", id},           {"tag", "Hall panel"}, {"ipaddr", "127.0.0.1"}, {"username", ""},
                {"password", ""},     {"modelid", 10002},    {"kvId", "-2"},          {"kvIdAlt", ""},
                {"displayName", "Layout Device"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", ""},         {"layoutData", toJsonText(tree)},     {"listorder", 0}};
}

} // namespace

class TestMcpSdkPeer : public QObject
{
    Q_OBJECT
    kelzo::test::McpInstanceProcess m_instance;
    int m_port = 0;
    QTemporaryDir m_sdkDir; // the client script, beside a link to the installed packages
    // The device the layout command goes to, and the instance the layout is pushed to.
    std::unique_ptr<test::TcpPeer> m_commandPeer;
    std::unique_ptr<test::Sandbox> m_peer;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/mcp").arg(m_port); }

    // The SDK as scripts/setup.sh installed it, left as it is; an empty text when ready.
    QString findSdk()
    {
        const QString installed = qEnvironmentVariable("KELZO_MCP_SDK_DIR");
        if (!QFile::exists(installed + QStringLiteral("/node_modules/@modelcontextprotocol/sdk/package.json")))
            return QStringLiteral("the MCP SDK client is not installed in \"%1\" (make setup installs it)").arg(installed);
        if (!QFile::link(installed + QStringLiteral("/node_modules"), m_sdkDir.filePath(QStringLiteral("node_modules"))))
            return QStringLiteral("cannot link the installed SDK into a temporary folder");
        const QString script = m_sdkDir.filePath(QStringLiteral("sdk_client.mjs"));
        if (!QFile::copy(qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/mcp/sdk_client.mjs"), script))
            return QStringLiteral("the client script is missing");
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QSKIP("node is not installed (Debian package nodejs)");
        const QString problem = findSdk();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        m_commandPeer = std::make_unique<test::TcpPeer>(test::TcpPeer::Echo);
        QFile devices(m_sdkDir.filePath(QStringLiteral("devices.json")));
        QVERIFY(devices.open(QIODevice::WriteOnly));
        Json room = layoutDeviceMap(kRoomDevice, 0);
        room["ipaddr"] = "127.0.0.9";
        room["listorder"] = 1;
        devices.write(QByteArray::fromStdString(Json::array({layoutDeviceMap(kLayoutDevice, m_commandPeer->port()), room}).dump()));
        devices.close();

        // The second instance: a layout device, and its sync receiver with
        // the route portable layouts arrive on.
        m_peer = std::make_unique<test::Sandbox>();
        AppContext &peer = m_peer->context();
        test::waitTask(peer.devices().initDatabase());
        DeviceItem target = DeviceItem::fromMap(layoutDeviceMap(kPeerDevice, 0));
        target.ipaddr = QStringLiteral("10.9.9.9");
        QVERIFY(test::waitTask(peer.devices().insertDevice(target)));
        const sync::SyncHandler onSync = [](SyncRequestPayload) -> QCoro::Task<SyncReceiveOutcome> {
            co_return SyncReceiveOutcome{false, false, QStringLiteral("not here")};
        };
        const sync::PortableLayoutHandler onLayout = [&peer](Json body) {
            return layout::handlePortableLayoutHttpBody(peer, std::move(body));
        };
        QVERIFY(peer.syncReceiver().start(0, onSync, onLayout, QStringLiteral("ui")));

        // Local kits of the instance: one to import, one that fails its checks.
        const QString kits = m_instance.root() + QStringLiteral("/documents/layout_kits/local");
        QVERIFY(QDir().mkpath(kits));
        const std::pair<const char *, const char *> localKits[] = {
            {"sdk_kit", R"({"kelzoLayoutKit": 1, "id": "sdk_kit", "title": "SDK kit", "commands": [
                {"id": "k1", "name": "Key 1", "kind": "tcp_line", "line": "KEY 1"},
                {"id": "k2", "name": "Key 2", "kind": "tcp_line", "line": "KEY {{n}}"}],
              "slices": [{"id": "keys", "commandIds": ["k1", "k2"], "grid": {"columns": 2}}]})"},
            {"sdk_broken_kit", R"({"kelzoLayoutKit": 1, "id": "sdk_broken_kit", "title": "Broken",
              "commands": [{"id": "a", "name": "A", "line": "A"}], "slices": [{"id": "s", "commandIds": ["zz"]}]})"}};
        for (const auto &[id, text] : localKits) {
            QFile kit(kits + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".json"));
            QVERIFY(kit.open(QIODevice::WriteOnly));
            kit.write(text);
        }

        m_port = freePort();
        QVERIFY2(m_instance.start(m_port, kMcpUser, kMcpPassword, QStringLiteral(R"(["127.0.0.1"])"), devices.fileName()),
                 qPrintable(m_instance.error));
    }
    void cleanupTestCase()
    {
        m_instance.stop();
        if (m_peer)
            m_peer->context().syncReceiver().stop(QStringLiteral("ui"));
        m_peer.reset();
        m_commandPeer.reset();
    }

    void sdkClientSession()
    {
        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MCP_URL"), url());
        env.insert(QStringLiteral("MCP_USER"), kMcpUser);
        env.insert(QStringLiteral("MCP_PASSWORD"), kMcpPassword);
        AppContext &peer = m_peer->context();
        env.insert(QStringLiteral("LAYOUT_DEVICE"), QString::number(kLayoutDevice));
        env.insert(QStringLiteral("ROOM_DEVICE"), QString::number(kRoomDevice));
        env.insert(QStringLiteral("PEER_PORT"), QString::number(*peer.syncReceiver().port()));
        env.insert(QStringLiteral("PEER_TOKEN"), *peer.syncReceiver().token());
        env.insert(QStringLiteral("PEER_DEVICE"), QString::number(kPeerDevice));
        env.insert(QStringLiteral("COMMAND_PORT"), QString::number(m_commandPeer->port()));
        node.setProcessEnvironment(env);
        node.setWorkingDirectory(m_sdkDir.path());
        QSignalSpy peerReloads(&peer.layouts().externalLayoutWriteVersion, &NotifyingInt::changed);
        node.start(QStringLiteral("node"), {m_sdkDir.filePath(QStringLiteral("sdk_client.mjs"))});
        // This process serves the command's TCP peer and the second instance meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(node.state() == QProcess::NotRunning, 60000);
        const QByteArray err = node.readAllStandardError();
        QVERIFY2(node.exitCode() == 0, err.constData());
        const Json out = Json::parse(node.readAllStandardOutput().trimmed().toStdString());

        QCOMPARE(out["server"]["name"], "kelzo-control");
        QCOMPARE(out["instructionsFirstLine"], "Kelzo Control MCP 0.3.0 — hot catalog + progressive disclosure.");
        // The hot tools only, in name order; the SDK accepts the extra annotation keys.
        Json names = Json::array();
        for (const Json &tool : out["tools"])
            names.push_back(tool["name"]);
        QCOMPARE(names, Json::array({"app_list_prefs", "kv2_add_page", "kv2_apply_page_template", "kv2_apply_review_fixes",
                                     "kv2_batch_add_commands", "kv2_batch_add_components",
                                     "kv2_batch_remove_components", "kv2_batch_update_components",
                                     "kv2_compose_matrix_page", "kv2_create_component_grid", "kv2_execute_group_command",
                                     "kv2_get_layout", "kv2_import_layout_kit", "kv2_insert_component_preset",
                                     "kv2_inspect_components", "kv2_list_component_presets", "kv2_list_design_targets",
                                     "kv2_list_devices", "kv2_list_groups",
                                     "kv2_list_layout_kits", "kv2_list_page_templates", "kv2_list_pages",
                                     "kv2_list_variables", "kv2_scale_layout", "kv2_seed_dropdown_selection", "kv2_set_variable",
                                     "kv2_update_group", "kv2_verify_layout", "list_mcp_domains", "mcp_describe_tool",
                                     "mcp_invoke_readonly_tool", "mcp_invoke_tool", "mcp_search_tools"}));
        const Json resources = Json::array({"kelzo://kv2/devices", "kelzo://kv2/device/_/layout", "kelzo://kv2/device/_/pages",
                                            "kelzo://kv2/design", "kelzo://kv2/easy-mode", "kelzo://kv2/agent-playbook",
                                            "kelzo://kv2/group-template-grammar", "kelzo://kv2/layout-fields", "kelzo://domains",
                                            "kelzo://app/prefs", "kelzo://sync/status", "kelzo://webconfig/status"});
        QCOMPARE(out["resources"], resources);
        QCOMPARE(out["prompts"], 6);
        QCOMPARE(out["searchHits"], Json::array({"kv2_push_layout_media_to_peer", "kv2_update_command", "kv2_update_page", "sync_receive_start", "sync_receive_status", "sync_receive_stop", "sync_scan", "sync_send"}));
        QCOMPARE(out["describedTier"], "extended");
        QCOMPARE(out["describedRequired"], Json::array({"host", "port"}));
        QCOMPARE(out["prefs"].size(), size_t(9));
        QCOMPARE(out["setPref"]["executed"], true);
        QCOMPARE(out["gotPref"]["value"], "grid");
        QCOMPARE(out["webconfig"]["running"], false);
        QCOMPARE(out["syncStatus"]["running"], false);
        QCOMPARE(out["syncDryRun"]["dry_run"], true);
        QCOMPARE(out["forbidden"]["isError"], true);
        QCOMPARE(out["forbidden"]["code"], "pref_forbidden");
        QCOMPARE(out["domainsHot"], 33);
        QCOMPARE(out["bareExtended"], -32602);

        const Json layout = out["layout"];
        QCOMPARE(layout["concise"], (Json{{"format", "concise"}, {"pageCount", 1}, {"commands", 1}}));
        QCOMPARE(layout["detailedName"], "Hall");
        QCOMPARE(layout["pageCount"], 1);
        QCOMPARE(layout["metricsPages"], 1);
        const QString stage = jsonText(layout, "addedPage");
        QVERIFY(stage.startsWith(QStringLiteral("page-")));
        QCOMPARE(layout["stale"], (Json{{"isError", true}, {"code", "layout_conflict"}}));
        QCOMPARE(layout["command"]["executed"], true);
        QCOMPARE(layout["command"]["bytesSent"], 4);
        QVERIFY(jsonText(layout["command"], "report").startsWith(QStringLiteral("command \"Ping\" (Protocol.tcp) on 127.0.0.1 → ")));
        QVERIFY(m_commandPeer->received().startsWith("PING"));
        QCOMPARE(layout["state"]["queueLength"], 0);
        QCOMPARE(layout["state"]["blockedWaitingReauth"], false);

        // The exported file holds the grown layout.
        QFile exported(jsonText(layout["exported"], "path"));
        QVERIFY2(exported.open(QIODevice::ReadOnly), qPrintable(exported.fileName()));
        const QByteArray exportedText = exported.readAll();
        QCOMPARE(qint64(exportedText.size()), layout["exported"]["byteSize"].get<qint64>());
        QVERIFY(exportedText.contains(stage.toUtf8()));

        // The second instance stored it and told its open page.
        QCOMPARE(layout["pushed"], (Json{{"isError", false}, {"peerStatus", "success"}, {"matchedBy", "peer_device_id"}}));
        QString stored;
        for (const DeviceItem &record : peer.devices().allDevices)
            if (record.id.get() == kPeerDevice)
                stored = record.layoutData.get();
        QVERIFY2(stored.contains(stage), qPrintable(stored));
        QVERIFY(!peerReloads.isEmpty());

        const Json commands = out["commands"];
        QCOMPARE(commands["devices"], Json::array({Json{{"id", QString::number(kLayoutDevice)}, {"surface", true}, {"mode", "ru-2"}},
                                                  Json{{"id", QString::number(kRoomDevice)}, {"surface", true}, {"mode", "ru-2"}}}));
        QCOMPARE(commands["device"], (Json{{"id", QString::number(kLayoutDevice)}, {"tag", "Hall panel"}, {"ports", nullptr}}));
        QCOMPARE(commands["added"], (Json{{"isError", false}, {"id", "lights"}, {"type", "custom"}}));
        QCOMPARE(commands["preview"], (Json{{"saved", false}, {"addedCount", 3}}));
        const Json batch = commands["batch"];
        QCOMPARE(batch["saved"], true);
        QCOMPARE(batch["format"], "concise");
        QCOMPARE(batch["ids"].size(), size_t(3));
        QCOMPARE(batch["ids"][2], "scene");
        QVERIFY(jsonText(batch, "next").startsWith(QStringLiteral("Bind via kv2_create_component_grid shared_command_id=")
                                                   + QString::fromStdString(batch["ids"][0].get<std::string>())));
        Json listed = Json::array({"ping", "lights"});
        for (const Json &id : batch["ids"])
            listed.push_back(id);
        QCOMPARE(commands["listed"], listed);
        QCOMPARE(commands["templated"], Json::array({"level"}));
        QCOMPARE(commands["patched"], (Json{{"synced", true}, {"payload", "LIGHTS zq-7731 ON"}}));
        QCOMPARE(commands["deleted"], (Json{{"removed", "scene"}, {"dangling", Json::array({"btn-scene"})}}));
        QCOMPARE(commands["sent"], (Json{{"isError", false}, {"executed", true}, {"bytesSent", 17}}));
        QTRY_VERIFY(m_commandPeer->received().contains("LIGHTS zq-7731 ON"));  // the group command is sent later
        // The instance logged the send by the command's name, never a payload.
        const QByteArray log = m_instance.log();
        QVERIFY2(log.contains("command=\"Lights\""), log.right(4000).constData());
        QVERIFY2(!log.contains("zq-7731") && !log.toLower().contains(QByteArray("zq-7731").toHex()), log.constData());

        const Json components = out["components"];
        QCOMPARE(components["addPreview"], (Json{{"saved", false}, {"addedCount", 3}}));
        const Json added = components["added"];
        QCOMPARE(added["saved"], true);
        QCOMPARE(added["dropdownVariable"], true);
        QCOMPARE(added["autoCreated"].size(), size_t(3));  // the dropdown, the label and the button
        QCOMPARE(added["dropdownIgnored"], Json::array({"options", "title"}));
        QCOMPARE(added["labelIgnored"], Json::array({"textAlign", "alignment", "textColor", "color", "text"}));
        QCOMPARE(added["labelAlignment"], "center");
        QCOMPARE(components["updated"], (Json{{"count", 3}, {"goX", 40}, {"style", Json{{"elevation", 2}, {"shadow", true}}}}));
        const Json nudged = components["nudged"];
        QCOMPARE(nudged["isError"], false);
        QCOMPARE(nudged["toX"].get<double>(), nudged["canvasWidth"].get<double>() - 100);
        QCOMPARE(nudged["overviewPages"], 1);
        QCOMPARE(nudged["asciiRows"], 20);
        QCOMPARE(nudged["lines"], 3);
        QCOMPARE(components["removePreview"], (Json{{"saved", false}, {"removedCount", 3}}));
        QCOMPARE(components["removed"], (Json{{"saved", true},
                                              {"removedCount", 3},
                                              {"emptyGroups", Json::array({"notes"})},
                                              {"dangling", Json{{"commands", Json::array({"lights"})}}},
                                              {"variables", true}}));

        const Json collections = out["collections"];
        QCOMPARE(collections["dry"], (Json{{"isError", false}, {"saved", false}, {"wouldReject", false}, {"pagesAfter", 2}}));
        QCOMPARE(collections["saved"], (Json{{"isError", false}, {"saved", true}, {"pages", 2}, {"newer", true}}));
        QCOMPARE(collections["canvasSynced"], 2);
        QCOMPARE(collections["renamedPage"], "Stage 2");
        QCOMPARE(collections["variable"], (Json{{"replaced", false}, {"liveUpdated", false}, {"listed", true}, {"value", 2},
                                               {"deleted", "mode"}, {"dangling", false}}));
        QCOMPARE(collections["macros"], (Json{{"added", "warm"},
                                             {"danglingCommands", Json::array({"ghost"})},
                                             {"actions", Json::array({"replaced", "created"})},
                                             {"updated", Json{{"id", "warm"}, {"name", "Warm"}}},
                                             {"deleted", "warm"}}));
        QCOMPARE(collections["folder"], (Json{{"added", "scenes"}, {"deleted", "scenes"}}));
        QCOMPARE(collections["deletedPage"], (Json{{"name", "Stage 2"}, {"danglingLights", true}, {"danglingMacros", 1}}));
        QCOMPARE(collections["writes"], 12);
        QCOMPARE(collections["eachNewer"], true);

        const Json catalog = out["catalog"];
        QVERIFY(catalog["products"]["count"].get<int>() > 10);
        QCOMPARE(catalog["products"]["layout"], "ru-2");
        QCOMPARE(catalog["panel"], (Json{{"isError", false}, {"warning", nullptr}, {"surface", true}}));
        QCOMPARE(catalog["afterPanel"].size(), size_t(3));
        QCOMPARE(catalog["premade"], (Json{{"mode", "premade"}, {"warned", true}}));
        QCOMPARE(catalog["afterPremade"].size(), size_t(4));
        QCOMPARE(catalog["afterPremade"][3]["surface"], false);
        QCOMPARE(catalog["rebound"], (Json{{"mode", "ru-2"},
                                           {"hint", "Device now opens the ru-2 layout editor; existing layoutData will be visible there."}}));
        QCOMPARE(catalog["afterRebind"][3]["kvId"], "-2");
        QCOMPARE(catalog["afterRebind"][3]["surface"], true);
        QCOMPARE(catalog["removed"], true);
        QCOMPARE(catalog["afterDelete"], catalog["afterPanel"]);
        QCOMPARE(catalog["badAddress"], true);
        QCOMPARE(catalog["afterRefusal"], 3);

        const Json groups = out["groups"];
        QCOMPARE(groups["grid"], (Json{{"preview", false}, {"saved", true}, {"count", 16}, {"warning", nullptr}}));
        QCOMPARE(groups["seeded"], (Json{{"count", 1}, {"variable", "route_sel"}, {"option", "2"}}));
        QCOMPARE(groups["baked"], (Json{{"members", 16}, {"match", true}, {"lastRow", 3}}));
        QCOMPARE(groups["rebaked"], (Json{{"columns", 2}, {"members", 16}, {"match", true}, {"lastRow", 7}}));
        QCOMPARE(groups["buttons"], (Json{{"made", "button"},
                                          {"grown", Json{{"index", 2}}},
                                          {"shrunk", true},
                                          {"members", Json::array({Json::array({"sb2", 0}), Json::array({"sb3", 1})})},
                                          {"removed", 2}}));
        const Json unchanged = Json::array({true, nullptr, true});
        const Json refusals = Json::array({unchanged, unchanged, unchanged, unchanged, unchanged, unchanged, unchanged,
                                           Json::array({true, "layout_conflict", true}), Json::array({true, "non_kv2_surface", true})});
        QVERIFY2(groups["refusals"] == refusals, groups["refusals"].dump().c_str());
        const Json composed = groups["composed"];
        QCOMPARE(composed["ok"], true);
        QCOMPARE(composed["chrome"], 7);
        QCOMPARE(jsonText(composed, "next"), QStringLiteral("Preview: kv2_execute_group_command {\"device_id\":\"%1\",\"group_id\":\"%2\","
                                                  "\"component_id\":\"%3\",\"execute\":false}.")
                                       .arg(QString::number(kRoomDevice), jsonText(composed, "group"), jsonText(composed, "first")));

        const Json agent = out["agent"];
        QCOMPARE(agent["kits"], Json::array({"kv627_channels", "hdmi_matrix_4x4", "demo_panel", "sdk_kit"}));
        QCOMPARE(agent["views"], (Json{{"catalogSlices", 1}, {"apiView", "api"}, {"apiCommands", 2}}));
        QCOMPARE(agent["preview"], (Json{{"dryRun", true}, {"complete", false}, {"unchanged", true}}));
        QCOMPARE(agent["imports"], (Json{{"added", 2}, {"grew", 2}, {"replacedPlaceMode", "replace"}, {"sameAfterReplace", true},
                                         {"complete", true}}));
        QCOMPARE(agent["membership"], Json::array({"sdk_kit"}));
        QCOMPARE(agent["presets"], Json::array({"dpad5", "dpad4", "numpad12", "numpad10", "transport", "volume", "matrix",
                                                "tv_mosaic_1plus3"}));
        QCOMPARE(agent["presetPreview"], (Json{{"dryRun", true}, {"next", "Re-run with dry_run:false to persist. Then kv2_verify_layout."},
                                               {"unchanged", true}}));
        QCOMPARE(agent["presetSaved"], (Json{{"saved", true}, {"note", nullptr}, {"sharedCommandId", "ping"}}));
        QCOMPARE(agent["templates"], 6);
        QCOMPARE(agent["apply"], (Json{{"blank", Json{{"isError", false}, {"createdPage", true}}},
                                       {"shape", Json{{"isError", false}, {"page", true}, {"groups", true}}},
                                       {"kit", Json{{"isError", false}, {"saved", true}, {"components", 2}}},
                                       {"matrix", Json{{"isError", false}, {"createdPage", true}, {"components", 4}}}}));
        const std::pair<const char *, Json> kitRefusals[] = {{"importStale", "layout_conflict"},
                                                          {"importModeFull", "invalid_mode"},
                                                          {"importSlicesWithoutCustom", "invalid_slice_ids"},
                                                          {"presetHugeRows", nullptr},
                                                          {"presetDryRunText", nullptr},
                                                          {"presetUnknown", "unknown_preset"},
                                                          {"applyKitBroken", "unknown_kit"},
                                                          {"applyKitFails", "mode_not_enabled"},
                                                          {"applyBlankVerbose", nullptr},
                                                          {"applyMatrixNewPage", "invalid_target"},
                                                          {"applyUnknownTemplate", "unknown_template"}};
        QCOMPARE(agent["refusals"].size(), std::size(kitRefusals));
        for (const auto &[label, code] : kitRefusals)
            QVERIFY2(agent["refusals"][label] == (Json{{"isError", true}, {"code", code}, {"unchanged", true}}),
                     agent["refusals"].dump().c_str());

        const Json reference = out["reference"];
        QCOMPARE(reference["resources"], resources);
        QCOMPARE(reference["readAll"], true);
        QCOMPARE(reference["designStable"], true);
        QCOMPARE(reference["fieldsStable"], true);
        QCOMPARE(reference["playbookHasPassword"], false);
        QCOMPARE(reference["prompts"], Json::array({"kv2_page_shape", "kv2_matrix_dropdown", "kv2_button_grid_radio", "kv2_insert_preset",
                                                    "kv2_import_kit", "kv2_fix_and_verify"}));
        for (const Json &got : reference["got"])
            QCOMPARE(got, Json::array({1, 1, true}));
        QCOMPARE(reference["matrixLabels"], "[\"HDMI 1\",\"HDMI 2\",\"HDMI 3\"]");
        QCOMPARE(reference["missingDevice"], -32602);
        // Another JSON reader sees the design contract's reals as reals.
        if (!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
            QProcess python;
            python.start(QStringLiteral("python3"),
                         {QStringLiteral("-c"), QStringLiteral("import json,sys; d=json.load(sys.stdin); print(repr(d['targets'][0]['width']), "
                                                               "repr(d['typeScale']['display']), repr(d['spacingRhythm'][0]), "
                                                               "repr(d['textComponents']['exampleLabel']['fontSize']))")});
            QVERIFY(python.waitForStarted(10000));
            python.write(QByteArray::fromStdString(reference["design"].get<std::string>()));
            python.closeWriteChannel();
            QVERIFY(python.waitForFinished(30000));
            QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("1024.0 34.0 4.0 16"));
        }

        const Json checks = out["checks"];
        QCOMPARE(checks["stored"], false);
        QCOMPARE(checks["review"], (Json{{"broken", 1}, {"missing", 1}, {"integrity", true}}));
        QCOMPARE(checks["verify"]["ok"], false);
        QCOMPARE(checks["verify"]["counts"]["components"], 3);
        QCOMPARE(checks["stale"], (Json{{"code", "layout_conflict"}, {"unchanged", true}}));
        QCOMPARE(checks["fixPreview"], (Json{{"saved", false}, {"planned", 2}, {"hasApplied", false}, {"unchanged", true}}));
        QCOMPARE(checks["fixed"], (Json{{"saved", true}, {"applied", 2}, {"newer", true}}));
        QCOMPARE(checks["verifyAfter"], true);
        QCOMPARE(checks["surface"], (Json{{"code", "non_kv2_surface"}, {"unchanged", true}}));
        QCOMPARE(checks["pcTargets"], 3);
        QCOMPARE(checks["scaleDry"], (Json{{"dry", true}, {"unchanged", true}}));
        QCOMPARE(checks["scaleRefusals"], Json::array({Json::array({true, true}), Json::array({true, true}), Json::array({true, true})}));
        QCOMPARE(checks["scaleOnePage"], (Json{{"components", 1}, {"rootWidth", 1180.0}, {"firstPageWidth", 1180.0}, {"otherPageKept", true}}));
        QCOMPARE(checks["screenshot"], false);
        QCOMPARE(checks["inspected"], (Json{{"count", 16}, {"matched", 16}}));
        const Json groupCommand = checks["groupCommand"];
        const QByteArray resolved = QByteArray::fromStdString(groupCommand["preview"]["payload"].get<std::string>());
        QVERIFY(!resolved.isEmpty());
        QCOMPARE(groupCommand["preview"]["executed"], false);
        QCOMPARE(groupCommand["preview"]["unresolved"], Json::array());
        QCOMPARE(groupCommand["badPattern"], (Json{{"isError", true}, {"code", "invalid_expected_pattern"}}));
        QCOMPARE(groupCommand["sent"], (Json{{"payload", resolved.toStdString()}, {"executed", true}}));
        // Only the one send reached the peer: neither the preview nor the
        // refused pattern sent anything.
        QTRY_COMPARE(m_commandPeer->received().count(resolved), 1);
    }

    void hostRefusals_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password") << QStringList{"-u", kMcpUser + QStringLiteral(":nope")} << 401;
        QTest::newRow("browser origin") << QStringList{"-u", kMcpUser + ':' + kMcpPassword, "-H", "Origin: http://attacker.example"} << 403;
        QTest::newRow("right login") << QStringList{"-u", kMcpUser + ':' + kMcpPassword} << 200;
    }
    void hostRefusals()
    {
        if (!kelzo::test::curlAvailable())
            QSKIP("curl is not installed (Debian package curl)");
        QFETCH(QStringList, extra);
        QFETCH(int, status);
        const auto r = kelzo::test::runCurl(extra + QStringList{"-H", "Content-Type: application/json", "--data-binary",
                                                               R"({"jsonrpc":"2.0","id":1,"method":"ping"})", url()});
        QCOMPARE(r.status(), status);
    }

    void oversizeBodyIsRefusedUnread()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /mcp HTTP/1.1\r\nHost: x\r\nAuthorization: Basic " + (kMcpUser + ':' + kMcpPassword).toUtf8().toBase64()
                     + "\r\nContent-Type: application/json\r\nContent-Length: 1048577\r\n\r\n");
        QByteArray answer;
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("Request body exceeds 1048576 bytes"), 10000);
        QVERIFY(answer.startsWith("HTTP/1.1 400"));
    }
};

QTEST_GUILESS_MAIN(TestMcpSdkPeer)
#include "tst_mcp_sdk_peer.moc"
