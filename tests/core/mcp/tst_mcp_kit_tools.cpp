// The agent's layout kit tools and the bridge under them, on the shipped kit
// catalog plus local kits in the sandbox's documents: filters, both views of
// a kit, and imports previewed, saved, stacked, replaced and refused. Every
// refusal and every preview leaves the stored layout byte for byte as it was.
#include "layout_tool_harness.h"

#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/layout_kit_api_view.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// A local kit whose templates carry tokens, a grid slice with axes and a
// two-command toggle slice.
const char *const kTokenKit = R"({
  "kelzoLayoutKit": 1, "id": "token_kit", "title": "Token kit", "tags": ["Local-Test"],
  "folder": {"name": "Token kit"},
  "commands": [
    {"id": "route", "name": "Route", "kind": "tcp_line", "line": "  SET OUT{{ output }} IN{{input}} {{output}}  "},
    {"id": "power_on", "name": "Power on", "kind": "tcp_line", "line": "PWR 1"},
    {"id": "power_off", "name": "Power off", "kind": "tcp_line", "line": "PWR 0"},
    {"id": "hook", "name": "Hook", "kind": "http_post_json", "path": " /api/hook ", "body": "secret-body"}
  ],
  "slices": [
    {"id": "grid", "commandIds": ["route"], "cell": "dropdown", "expandSingleCommandToGrid": true,
     "dropdownOptions": ["1", "2"], "labelTemplate": "Out {{index}}",
     "groupCustomValueMappings": {"a": "b"},
     "indexMappings": [{"placeholderName": "output", "indexName": "row", "indexValue": 0, "operationType": "offset", "offset": 1}],
     "grid": {"columns": 2, "rows": 2, "width": 100, "height": 40}},
    {"id": "power", "commandIds": ["power_on", "power_off"], "cell": "toggle",
     "stateLabels": ["On", "Off"], "stateValues": ["1", "0"], "groupCustomValueMappings": {"x": "y"},
     "grid": {"columns": 1, "width": 100, "height": 40}}
  ]})";

// Valid JSON, but a slice names a template the kit does not have: the
// catalog sets it aside (".bad") and no tool finds it.
const char *const kBrokenKit = R"({
  "kelzoLayoutKit": 1, "id": "broken_kit", "title": "Broken kit",
  "commands": [{"id": "a", "name": "A", "kind": "tcp_line", "line": "A"}],
  "slices": [{"id": "s", "commandIds": ["missing"], "grid": {"columns": 1}}]})";

// Keeps the rows' order, so a comparison with the result checks the order as well as the set. It
// serves for kits, slices and commands alike, since all of them carry an "id".
Json kitIds(const Json &rows)
{
    // Starts as an array, so that no rows gives [] and not null, which would not equal the
    // expected Json::array().
    Json out = Json::array();
    for (const Json &row : rows)
        out.push_back(row["id"]);
    return out;
}

// Counts all components on a page, the button from init included, not just those a kit brought.
qsizetype kitComponentsOn(const Json &tree, const char *pageId)
{
    for (const Json &page : tree["pages"])
        if (page["id"] == pageId)
            return qsizetype(page["components"].size());
    // Tells a missing page apart from an empty one, which gives 0.
    return -1;
}

} // namespace

// Each test starts from a sandbox with two local kits and one device whose page p1 holds a single
// button. Most calls go through the tools by name, a few straight to m_bridge. Tests that write
// compare the answer with the layout read back from the store, and tests that must not write
// compare the stored text before and after.
class TestMcpKitTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    // Reads the store afresh at every call, so a check after an import sees what was saved and not
    // what the tool claims.
    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // Fills in the device and page p1, then lays the caller's keys over them, so a row can replace
    // a default: {"page_id": "zz"} aims the same call at an unknown page.
    Json arguments(Json extra)
    {
        Json out{{"device_id", m_panel}, {"page_id", "p1"}};
        for (const auto &[key, value] : extra.items())
            out[key] = value;
        return out;
    }
    // Places a kit where the catalog looks for local ones, in the documents folder of the sandbox.
    // The file is closed, and so fully written, when the helper returns.
    void writeLocalKit(const char *id, const char *text)
    {
        const QString folder = context().paths().documents() + QStringLiteral("/layout_kits/local");
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private Q_SLOTS:
    void init()
    {
        // Comes first because the documents path and the bridge used below belong to the harness.
        startHarness();
        writeLocalKit("token_kit", kTokenKit);
        writeLocalKit("broken_kit", kBrokenKit);
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        // Starts from the model's own empty layout and replaces just the pages, so the other
        // top-level fields are whatever the model writes by default.
        Json tree = layout::LayoutModel::empty().toJson();
        // The button is the bystander: an import must leave it alone, so the counts in the tests
        // are one higher than the kit's own components.
        tree["pages"] = parseJson(R"([{"id":"p1","name":"Main","canvasWidth":1920,"canvasHeight":1080,"components":[
            {"id":"b1","type":"button","text":"Keep","x":1500,"y":900,"width":100,"height":40}]}])");
        // A save returns a warning text, empty when all is well. A warning here would mean the
        // tests start from a layout other than the one intended.
        const QString warning = waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree)));
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    }
    void cleanup() { stopHarness(); }

    void listFilters_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<Json>("expected");
        // The order is part of the contract, since the lists are compared in sequence. broken_kit
        // was written too, but is missing from the list because it failed its checks.
        QTest::newRow("all, built-in then local")
            << Json::object() << Json::array({"kv627_channels", "hdmi_matrix_4x4", "demo_panel", "token_kit"});
        QTest::newRow("query with spaces and capitals") << Json{{"query", "  HDMI Matrix "}} << Json::array({"hdmi_matrix_4x4"});
        QTest::newRow("query on the vendor") << Json{{"query", "generic"}} << Json::array({"hdmi_matrix_4x4"});
        QTest::newRow("tag in capitals") << Json{{"tag", " MATRIX "}} << Json::array({"hdmi_matrix_4x4"});
        // "matr" finds nothing although "matrix" is a tag: tags match whole, unlike the free
        // query.
        QTest::newRow("tag only as a whole") << Json{{"tag", "matr"}} << Json::array();
        QTest::newRow("local tag") << Json{{"tag", "local-test"}} << Json::array({"token_kit"});
        QTest::newRow("category exact") << Json{{"category", " Demo"}} << Json::array({"demo_panel"});
        // Filters narrow each other: a kit has to meet the category and the query both.
        QTest::newRow("filters together") << Json{{"category", "matrix"}, {"query", "power"}} << Json::array({"hdmi_matrix_4x4"});
    }
    void listFilters()
    {
        QFETCH(Json, args);
        QFETCH(Json, expected);
        const Json result = structured("kv2_list_layout_kits", args);
        QCOMPARE(kitIds(result["kits"]), expected);
        // The count is that of the rows returned after filtering, not of the whole catalog.
        QCOMPARE(result["count"], Json(expected.size()));
        QVERIFY(result["note"].get<QString>().startsWith("Import with kv2_import_layout_kit"));
    }

    // Pins the fields of an index row and their order, as the lists are compared position by
    // position. A field added to the row has to be added here as well.
    void indexRowKeys()
    {
        const Json kits = waitTask(m_bridge->listLayoutKits(QStringLiteral("kv627"), std::nullopt, std::nullopt));
        QCOMPARE(kits.size(), size_t(1));
        QStringList keys;
        for (const auto &[key, value] : kits[0].items())
            keys << QString::fromStdString(key);
        QCOMPARE(keys, QStringList({"id", "title", "description", "tags", "asset", "vendor", "deviceFamily", "category", "source",
                                    "commandCount", "sliceCount", "minimalCommandCount", "fullCommandCount"}));
    }

    void catalogView()
    {
        // No view is given, so this is also the check that the catalog view is the default.
        const Json kit = structured("kv2_get_layout_kit", Json{{"kit_id", "hdmi_matrix_4x4"}});
        QCOMPARE(kit["folderName"], Json("HDMI matrix"));
        QCOMPARE(kit["supportedImports"]["default"], Json("full"));
        QCOMPARE(kit["supportedImports"]["modes"], Json::array({"minimal", "full", "custom"}));
        // The minimal mode lists the slices it brings, while the full mode has no sliceIds key at
        // all; a reader must treat a missing key as no restriction by name.
        QCOMPARE(kit["supportedImports"]["modeConfigs"]["minimal"]["sliceIds"], Json::array({"route_out1"}));
        QVERIFY(!kit["supportedImports"]["modeConfigs"]["full"].contains("sliceIds"));
        QCOMPARE(kitIds(kit["slices"]), Json::array({"route_out1", "power", "power_buttons"}));
        QCOMPARE(kit["commandCount"], Json(6));
        QVERIFY(!kit.contains("kitVersion"));
    }

    void getRefusals_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown kit") << Json{{"kit_id", "nope"}} << "unknown_kit" << "get_layout_kit: unknown kit_id \"nope\"";
        QTest::newRow("view list") << Json{{"kit_id", "demo_panel"}, {"view", "list"}} << "invalid_view"
                                   << "view must be \"catalog\" or \"api\" (got: list)";
        // A kit that was set aside is refused just like one that never existed, so the agent
        // learns of no half-usable kit.
        QTest::newRow("kit failing its checks") << Json{{"kit_id", "broken_kit"}} << "unknown_kit"
                                                << "get_layout_kit: unknown kit_id \"broken_kit\"";
    }
    void getRefusals()
    {
        QFETCH(Json, args);
        QFETCH(QString, code);
        QFETCH(QString, error);
        const Json result = call("kv2_get_layout_kit", args);
        QVERIFY(result.value("isError", false));
        const Json body = refusalBody(result);
        QCOMPARE(body["code"], Json(code));
        // Compares the beginning only, since the message may go on after it.
        QVERIFY2(body["error"].get<QString>().startsWith(error), body.dump().c_str());
    }

    void apiView()
    {
        // The view name is trimmed and its case ignored, so " API " works, while "list" in
        // getRefusals does not.
        const Json view = structured("kv2_get_layout_kit", Json{{"kit_id", "token_kit"}, {"view", " API "}});
        QCOMPARE(view["view"], Json("api"));
        QVERIFY(!view.contains("query"));
        QCOMPARE(view["commandCount"], Json(4));
        QCOMPARE(view["matched"], Json(4));
        const Json route = view["commands"][0];
        // Blanks at both ends of the line are cut, but those inside the braces of "{{ output }}"
        // are kept as the kit has them.
        QCOMPARE(route["payload"], Json("SET OUT{{ output }} IN{{input}} {{output}}"));
        // "output" occurs twice, once with blanks and once without, and is listed once; the order
        // is that of first use.
        QCOMPARE(route["tokens"], Json::array({"output", "input"}));
        const Json grid = route["placements"][0];
        QCOMPARE(grid["placement"], Json("grid"));
        QCOMPARE(grid["cell"], Json("dropdown"));
        // The grid slice has one command, so there is no edge to tell apart; the key is left out
        // and not set to zero.
        QVERIFY(!grid.contains("edge"));
        // The grid slice does have groupCustomValueMappings, yet no defaults appear for it, while
        // the toggle slice below shows its own.
        QVERIFY(!grid.contains("defaults"));
        QCOMPARE(grid["label"], Json("Out {{index}}"));
        QCOMPARE(grid["options"], Json::array({"1", "2"}));
        // The axis comes from indexName and the token from placeholderName. indexValue is not
        // passed on.
        QCOMPARE(grid["axes"], parseJson(R"([{"token":"output","axis":"row","operation":"offset","offset":1.0}])"));
        const Json on = view["commands"][1]["placements"][0];
        const Json off = view["commands"][2]["placements"][0];
        // The edge is the command's position in the slice's commandIds: power_on is first and gets
        // 0, power_off second and gets 1.
        QCOMPARE(on["edge"], Json(0));
        QCOMPARE(off["edge"], Json(1));
        QCOMPARE(on["placement"], Json("single"));
        QCOMPARE(on["stateLabels"], Json::array({"On", "Off"}));
        QCOMPARE(on["defaults"], (Json{{"x", "y"}}));
        const Json hook = view["commands"][3];
        // The method comes from the command's kind and the path is trimmed. The body is not part
        // of the payload.
        QCOMPARE(hook["payload"], Json("POST /api/hook"));
        QVERIFY(!hook.contains("tokens"));
        // No slice uses this command. It is still listed, with an empty placements array, whereas
        // a command without tokens has no tokens key.
        QCOMPARE(hook["placements"], Json::array());
        const Json demo = structured("kv2_get_layout_kit", Json{{"kit_id", "demo_panel"}, {"view", "api"}});
        QCOMPARE(demo["commands"][0]["payload"], Json("GET /api/scene/1"));
        QCOMPARE(demo["commands"][0]["placements"][0]["edge"], Json(0));
    }

    void apiQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<Json>("expected");
        QTest::newRow("token name") << " INPUT " << Json::array({"route"});
        QTest::newRow("payload") << "pwr 0" << Json::array({"power_off"});
        // All commands but one are of this kind, yet none is found: the kind is not searched. The
        // next row shows the same for a request body.
        QTest::newRow("kind only") << "tcp_line" << Json::array();
        QTest::newRow("body only") << "secret" << Json::array();
    }
    // commandCount remains the kit's total of 4 whatever the query, and matched counts the
    // commands that were found, so an agent can see that it has a part of the kit.
    void apiQuery()
    {
        QFETCH(QString, query);
        QFETCH(Json, expected);
        const Json view = structured("kv2_get_layout_kit", Json{{"kit_id", "token_kit"}, {"view", "api"}, {"query", query}});
        QCOMPARE(kitIds(view["commands"]), expected);
        QCOMPARE(view["matched"], Json(expected.size()));
        QCOMPARE(view["commandCount"], Json(4));
        // The query is echoed trimmed but in its own case, so " INPUT " comes back as "INPUT".
        QCOMPARE(view["query"], Json(query.trimmed()));
    }

    void importRefusalsChangeNothing_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // Modes are matched by exact case, so "Full" is unknown. "full" in the next row is a known
        // mode that this kit does not offer, and it gets another code.
        QTest::newRow("mode Full") << Json{{"kit_id", "demo_panel"}, {"mode", "Full"}, {"dry_run", false}} << "invalid_mode"
                                   << "import_layout_kit: mode must be minimal|full|custom (got \"Full\")";
        QTest::newRow("mode not enabled") << Json{{"kit_id", "demo_panel"}, {"mode", "full"}, {"dry_run", false}}
                                          << "mode_not_enabled"
                                          << "import_layout_kit: mode \"full\" is not enabled for kit \"demo_panel\"";
        // No mode is given, so the default, minimal, applies and the slice list is refused instead
        // of being ignored.
        QTest::newRow("slices without custom") << Json{{"kit_id", "hdmi_matrix_4x4"}, {"slice_ids", {"power"}}, {"dry_run", false}}
                                               << "invalid_slice_ids"
                                               << "import_layout_kit: slice_ids requires mode:custom (got mode:\"minimal\")";
        // The unknown names are reported in the order they were asked for, and the valid "power"
        // is left out of the message.
        QTest::newRow("unknown slices") << Json{{"kit_id", "hdmi_matrix_4x4"}, {"mode", "custom"}, {"slice_ids", {"zz", "power", "aa"}},
                                                {"dry_run", false}}
                                        << "unknown_slice_ids" << "import_layout_kit: unknown slice_ids: zz, aa";
        QTest::newRow("empty slices") << Json{{"kit_id", "hdmi_matrix_4x4"}, {"mode", "custom"}, {"slice_ids", Json::array()},
                                              {"dry_run", false}}
                                      << "missing_slice_ids" << "import_layout_kit: custom mode slice_ids must be non-empty";
        QTest::newRow("place mode") << Json{{"kit_id", "demo_panel"}, {"place_mode", "Replace"}} << "invalid_place_mode"
                                    << "import_layout_kit: place_mode must be add|replace (got \"Replace\")";
        // A text is not read as a boolean. Taking "false" for true or false would leave the agent
        // unsure whether its import was saved.
        QTest::newRow("dry_run as text") << Json{{"kit_id", "demo_panel"}, {"dry_run", "false"}} << ""
                                         << "import_layout_kit: \"dry_run\" must be true or false";
        // The version is the layout's lastModifiedEpochMs. 5 can match no layout just saved, so a
        // real import is refused, while previewByDefault sends the same 5 and passes.
        QTest::newRow("stale version") << Json{{"kit_id", "demo_panel"}, {"dry_run", false}, {"expected_version", 5}}
                                       << "layout_conflict" << "layout_conflict: layout changed since this mutation started";
        QTest::newRow("kit failing its checks") << Json{{"kit_id", "broken_kit"}, {"dry_run", false}} << ""
                                                << "Unknown layout kit \"broken_kit\"";
        // dry_run is not given here, so this is a preview, and a preview too needs a page that
        // exists.
        QTest::newRow("unknown page") << Json{{"kit_id", "demo_panel"}, {"page_id", "zz"}} << ""
                                      << "import_layout_kit: unknown page \"zz\" on device ";
        QTest::newRow("unknown kit") << Json{{"kit_id", "zz"}, {"dry_run", false}} << "" << "Unknown layout kit \"zz\"";
    }
    void importRefusalsChangeNothing()
    {
        QFETCH(Json, args);
        QFETCH(QString, code);
        QFETCH(QString, error);
        const QString before = storedText(m_panel);
        const Json result = call("kv2_import_layout_kit", arguments(args));
        QVERIFY(result.value("isError", false));
        const Json body = refusalBody(result);
        QVERIFY2(body["error"].get<QString>().startsWith(error), body.dump().c_str());
        // An empty code in a row means the code is not checked, not that it has to be empty.
        if (!code.isEmpty())
            QCOMPARE(body["code"], Json(code));
        QCOMPARE(storedText(m_panel), before);
    }

    void refusalDetails()
    {
        const Json unknown = refusalBody(call("kv2_import_layout_kit", arguments({{"kit_id", "hdmi_matrix_4x4"}, {"mode", "custom"},
                                                                                  {"slice_ids", {"zz", "power"}}})));
        QCOMPARE(unknown["missingIds"], Json::array({"zz"}));
        // The known ids come sorted by name, unlike catalogView, where the slices keep the kit's
        // order with route_out1 first.
        QCOMPARE(unknown["knownIds"], Json::array({"power", "power_buttons", "route_out1"}));
        const Json mode = refusalBody(call("kv2_import_layout_kit", arguments({{"kit_id", "demo_panel"}, {"mode", "full"}})));
        QCOMPARE(mode["enabledModes"], Json::array({"minimal"}));
        QCOMPARE(mode["kit_id"], Json("demo_panel"));
    }

    void previewByDefault()
    {
        const QString before = storedText(m_panel);
        // Leaves dry_run out, which has to mean a preview, and gives an outdated version, which
        // does no harm when nothing is written.
        const Json stale = arguments({{"kit_id", "demo_panel"}, {"expected_version", 5}, {"include_overview", true}});
        const Json result = structured("kv2_import_layout_kit", stale);
        QCOMPARE(result["dry_run"], Json(true));
        QCOMPARE(result["saved"], Json(false));
        QCOMPARE(result["kitImportComplete"], Json(false));
        QCOMPARE(result["layoutComplete"], Json(false));
        QVERIFY(result["next"].get<QString>().startsWith("Re-run with dry_run:false"));
        QCOMPARE(result["afterImport"].size(), size_t(6));
        QCOMPARE(result["componentCount"], Json(5));
        // The stamp is the one of the stored layout, so the agent can pass it as expected_version
        // when it runs the import for real.
        QCOMPARE(result["lastModifiedEpochMs"], storedTree()["lastModifiedEpochMs"]);
        // The overview comes because it was asked for; addThenReplace checks that it is absent
        // otherwise.
        QVERIFY(result.contains("overview"));
        QVERIFY(!result.contains("layoutJson"));
        QCOMPARE(storedText(m_panel), before);
    }

    void addThenReplace()
    {
        const Json add = structured("kv2_import_layout_kit", arguments({{"kit_id", "demo_panel"}, {"dry_run", false}}));
        QCOMPARE(add["saved"], Json(true));
        QCOMPARE(add["kitImportComplete"], Json(true));
        QCOMPARE(add["libraryReused"], Json(false));
        QCOMPARE(add["commandCount"], Json(5));
        QVERIFY(!add.contains("overview"));
        QCOMPARE(add["lastModifiedEpochMs"], storedTree()["lastModifiedEpochMs"]);
        // The button from init plus the kit's 5 components.
        QCOMPARE(kitComponentsOn(storedTree(), "p1"), 6);

        // Adding the same kit again places its components a second time, 6 + 5 = 11, but finds its
        // commands already in the library and adds none.
        const Json stacked = structured("kv2_import_layout_kit", arguments({{"kit_id", "demo_panel"}, {"dry_run", false}}));
        QCOMPARE(stacked["libraryReused"], Json(true));
        QCOMPARE(stacked["commandCount"], Json(0));
        QCOMPARE(kitComponentsOn(storedTree(), "p1"), 11);

        const Json replaced = structured("kv2_import_layout_kit",
                                         arguments({{"kit_id", "demo_panel"}, {"dry_run", false}, {"place_mode", "replace"}}));
        QCOMPARE(replaced["place_mode"], Json("replace"));
        // Replace takes away both earlier copies, 10 components, and places 5 new ones. The button
        // is not the kit's, so it stays: 11 - 10 + 5 = 6.
        QCOMPARE(kitComponentsOn(storedTree(), "p1"), 6);
        // Three imports leave one set of commands, as the library is shared between the copies.
        QCOMPARE(storedTree()["commands"].size(), size_t(5));
    }

    // The bridge trims the place mode and ignores its case, though the tool above it refuses
    // "Replace". The request leaves the dry run unset, so the answer also shows that the bridge
    // itself defaults to a preview.
    void bridgeFoldsPlaceMode()
    {
        LayoutMcpBridge::KitImportRequest request;
        request.destination = QStringLiteral("canvasAndLibrary");
        request.deviceId = m_panel;
        request.kitId = QStringLiteral("demo_panel");
        request.mode = QStringLiteral("minimal");
        request.pageId = QStringLiteral("p1");
        request.placeMode = QStringLiteral(" Replace ");
        const Json result = waitTask(m_bridge->importLayoutKit(request));
        QCOMPARE(result["place_mode"], Json("replace"));
        QCOMPARE(result["dry_run"], Json(true));
    }

    void libraryOnly()
    {
        // The page does not exist, which is accepted because nothing is placed on a page with this
        // destination.
        const Json args = arguments({{"kit_id", "hdmi_matrix_4x4"}, {"page_id", "no-such-page"}, {"destination", "libraryOnly"},
                                     {"dry_run", false}});
        const Json first = structured("kv2_import_layout_kit", args);
        QCOMPARE(first["componentCount"], Json(0));
        QCOMPARE(first["libraryReused"], Json(false));
        // The kit is recorded in the layout's metadata even when no component is placed, and the
        // repeat below finds its commands in the library.
        const Json memberships = storedTree()["metadata"]["layoutKitMemberships"];
        QCOMPARE(memberships.size(), size_t(1));
        QCOMPARE(memberships[0]["kitId"], Json("hdmi_matrix_4x4"));
        const Json again = structured("kv2_import_layout_kit", args);
        QCOMPARE(again["libraryReused"], Json(true));
        QCOMPARE(again["commandCount"], Json(0));
        // page_id remains a required parameter: a name that matches no page passes, an empty one
        // does not, even though the page goes unused.
        const Json empty = call("kv2_import_layout_kit", arguments({{"kit_id", "demo_panel"}, {"page_id", ""},
                                                                    {"destination", "libraryOnly"}}));
        QCOMPARE(refusalBody(empty)["error"], Json("Missing or invalid required parameter: page_id"));
    }

    // The call is a preview, as dry_run is left out, yet it is refused: the kind of device is
    // checked whether or not something would be written.
    void surfaceGuardAlsoForPreviews()
    {
        const QString remote = addDevice("719");
        const QString before = storedText(remote);
        const Json refused = call("kv2_import_layout_kit", Json{{"device_id", remote}, {"kit_id", "demo_panel"}, {"page_id", "p1"}});
        QCOMPARE(refusalBody(refused)["code"], Json("non_kv2_surface"));
        QCOMPARE(storedText(remote), before);
    }
};

// No GUI application is needed: the layouts are handled as JSON and nothing is drawn.
QTEST_GUILESS_MAIN(TestMcpKitTools)
#include "tst_mcp_kit_tools.moc"
