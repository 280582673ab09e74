// The layout domain's reference resources and authoring prompts as an agent
// reads them: listed in order, each text built anew and the same on every
// read, numbers keeping whole and real apart; and every tool name and
// resource address the server's texts point agents at is one it serves, or
// one still to come.
#include "layout_tool_harness.h"

#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/mcp_listen_settings.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSet>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Names the texts already mention whose tools and addresses come later, with
// what brings them.
const QHash<QString, QString> &stillToCome()
{
    // Built once, on the first call, and shared from then on. Only the keys are looked up in this
    // program; the value says what the name is waiting for.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        auto add = [&](const char *what, std::initializer_list<const char *> items) {
            for (const char *item : items)
                out.insert(QString::fromLatin1(item), QString::fromLatin1(what));
        };
        add("per-device resources (not live)", {"kelzo://device/<id>/layout", "kelzo://device/<id>/pages"});
        return out;
    }();
    return names;
}

// Adds to names each tool-like name and each address found in text. The set drops repeats, so one
// container can be passed through many texts in turn.
void gather(const QString &text, QSet<QString> &names)
{
    // The lookbehind keeps a match from starting in the middle of a longer identifier. A kv2_ name
    // must end in a letter or digit, so a trailing underscore is left out. An address runs until
    // white space, a quote, a backtick, a comma, a semicolon or a closing bracket.
    static const QRegularExpression pattern(QStringLiteral("(?<![A-Za-z0-9_])(kv2_[a-z0-9_]*[a-z0-9]|kelzo://[^\\s\"'`,;)\\]}]+)"));
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QString name = it.next().captured(1);
        while (name.endsWith(u'.') || name.endsWith(u':'))
            name.chop(1);
        names.insert(name);
    }
}

// Walks a JSON value to its leaves and hands every string to gather(). Null, numbers and booleans
// add nothing, so callers may pass the null default of a missing key.
void gatherJson(const Json &value, QSet<QString> &names)
{
    if (value.is_string())
        gather(value.get<QString>(), names);
    else if (value.is_structured())
        for (const auto &item : value.items()) {
            // Keys are searched too, since a tool name can be one, as in the playbook's
            // batchShapes. For an array the key is the index, such as "0", which matches nothing.
            gather(QString::fromStdString(item.key()), names);
            gatherJson(item.value(), names);
        }
}

} // namespace

// Each test talks to a freshly started harness, since init() and cleanup() run around every test
// function. Devices and logins are therefore set up inside the test that needs them.
class TestMcpKv2Resources : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT

    Json rpc(const char *method, const Json &params)
    {
        // The id makes this a JSON-RPC request and not a notification, so a reply is due and can
        // be dereferenced.
        const auto response = waitTask(m_server->dispatch(Json{{"id", 1}, {"method", method}, {"params", params}}));
        return *response;
    }
    // Takes the text of the first content entry. It suits only addresses that answer with a
    // result; an error reply is checked through rpc() itself.
    QString read(const QString &uri) { return jsonText(rpc("resources/read", Json{{"uri", uri}})["result"]["contents"][0], "text"); }

private Q_SLOTS:
    void init() { startHarness(); }
    void cleanup() { stopHarness(); }

    void resourcesListedAndRead()
    {
        QStringList uris;
        const Json listed = rpc("resources/list", Json::object());
        for (const Json &resource : listed["result"]["resources"]) {
            uris << jsonText(resource, "uri");
            QCOMPARE(resource["mimeType"], "application/json");
        }
        // The whole list is compared, order included, so a resource that is added, dropped or
        // moved must be changed here as well.
        QCOMPARE(uris, (QStringList{"kelzo://kv2/devices", "kelzo://kv2/device/_/layout", "kelzo://kv2/device/_/pages",
                                    "kelzo://kv2/design", "kelzo://kv2/easy-mode", "kelzo://kv2/agent-playbook",
                                    "kelzo://kv2/group-template-grammar", "kelzo://kv2/layout-fields", "kelzo://domains",
                                    "kelzo://app/prefs", "kelzo://sync/status", "kelzo://webconfig/status"}));

        // Read before any device is added: no devices gives an empty array, not an error or null.
        // The same address read after addDevice() must show the new device, which proves the text
        // is not kept from the first read.
        QCOMPARE(read(QStringLiteral("kelzo://kv2/devices")), QStringLiteral("[]"));
        addDevice("-2");
        QCOMPARE(parseJson(read(QStringLiteral("kelzo://kv2/devices")).toUtf8())[0]["isKv2LayoutSurface"], true);
        // The address with the underscore in place of a device answers with a plain sentence that
        // leads to the tool, so it is compared as text and not parsed.
        QCOMPARE(read(QStringLiteral("kelzo://kv2/device/_/layout")), QStringLiteral("Use the get_layout tool with device_id <id> to fetch a layout."));

        const QString design = read(QStringLiteral("kelzo://kv2/design"));
        // Compared as text and not as parsed JSON, so a change in key order or number format
        // between two reads would fail too.
        QCOMPARE(read(QStringLiteral("kelzo://kv2/design")), design);
        QCOMPARE(read(QStringLiteral("kelzo://kv2/layout-fields")), read(QStringLiteral("kelzo://kv2/layout-fields")));
        const Json contract = parseJson(design.toUtf8());
        QCOMPARE(contract["targets"].size(), size_t(13));
        Json first = parseJson(R"({"id":"ipad_9_7","label":"","targetClass":"tablet","orientation":"landscape",
            "width":1024.0,"height":768.0,"dimensions":"1024×768","safeInsets":24.0,"minTouchTarget":44.0})");
        first["label"] = "iPad 9.7\"";
        // Json equality takes 1024 and 1024.0 as the same number, so this line proves the values
        // but not that they were written as reals. realsStayRealForOtherReaders() covers that.
        QCOMPARE(contract["targets"][0], first);
        QCOMPARE(contract["targets"][12]["safeInsets"], 32.0);
        QVERIFY(!design.contains(u'\n') && !design.contains(QStringLiteral("\\u")));
        QCOMPARE(contract["textComponents"]["exampleLabel"]["fontSize"], 16);
        // The value is above 2147483647, the largest signed 32-bit integer, so it must stay a
        // positive whole number through a wider type.
        QCOMPARE(contract["runtimeTheme"]["surface"], 3724541952LL);

        const Json playbook = parseJson(read(QStringLiteral("kelzo://kv2/agent-playbook")).toUtf8());
        QCOMPARE(playbook["widgetGroups"]["ids"], Json::array({"dpad5", "dpad4", "numpad12", "numpad10", "transport", "volume",
                                                                "matrix", "tv_mosaic_1plus3"}));
        // The question mark is part of the key as the playbook spells it.
        QCOMPARE(playbook["widgetGroups"]["insert"]["args"]["origin_x?"], 40);
        // In this entry args is a piece of text, whereas widgetGroups.insert above holds an
        // object.
        QVERIFY(playbook["batchShapes"]["kv2_create_component_grid"]["args"].is_string());
        const Json guide = parseJson(read(QStringLiteral("kelzo://kv2/easy-mode")).toUtf8());
        QCOMPARE(guide["defaults"]["dry_run_most_mutators"], false);
        QCOMPARE(guide["readFirst"].size(), size_t(8));
        QCOMPARE(guide["do"].size(), size_t(12));
        QCOMPARE(parseJson(read(QStringLiteral("kelzo://kv2/group-template-grammar")).toUtf8())["indexMappings"]["example"][0]["offset"], 1);

        const Json unknown = rpc("resources/read", Json{{"uri", "kelzo://device/1/layout"}});
        // An address that is not served gets the JSON-RPC code for invalid params, in an error
        // member instead of a result.
        QCOMPARE(unknown["error"]["code"], -32602);
    }

    // Python's own reader tells whole numbers from reals, as agents' hosts do.
    void realsStayRealForOtherReaders()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QProcess python;
        // repr() shows the type Python chose: a real prints as 1024.0 and a whole number as 16.
        // Had the server written 1024 for the width, the output would begin with "1024 " and the
        // comparison would fail.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import json,sys; d=json.load(sys.stdin); print(repr(d['targets'][0]['width']), "
                                                           "repr(d['typeScale']['display']), repr(d['spacingRhythm'][0]), "
                                                           "repr(d['textComponents']['exampleLabel']['fontSize']))")});
        QVERIFY(python.waitForStarted(10000));
        python.write(read(QStringLiteral("kelzo://kv2/design")).toUtf8());
        // json.load() reads to the end of its input, so without closing the channel Python would
        // keep waiting and waitForFinished() would run out of time.
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("1024.0 34.0 4.0 16"));
    }

    void playbookNamesNoLogin()
    {
        // The login is saved before the read, so the playbook is built while there is a user name
        // and password that it could show.
        waitTask(McpListenSettings::saveCredentials(context(), QStringLiteral("agent-user-9"), QStringLiteral("pw-sekrit-41")));
        const QString text = read(QStringLiteral("kelzo://kv2/agent-playbook"));
        QVERIFY(!text.contains(QStringLiteral("agent-user-9")));
        QVERIFY(!text.contains(QStringLiteral("pw-sekrit-41")));
        // Shows that the text does speak of logging in, so the two checks above do not pass merely
        // because the subject is absent.
        QVERIFY(text.contains(QStringLiteral("HTTP Basic")));
    }

    void promptsListedAndBuilt()
    {
        QStringList names;
        const Json listed = rpc("prompts/list", Json::object());
        for (const Json &prompt : listed["result"]["prompts"])
            names << jsonText(prompt, "name");
        QCOMPARE(names, (QStringList{"kv2_page_shape", "kv2_matrix_dropdown", "kv2_button_grid_radio", "kv2_insert_preset",
                                     "kv2_import_kit", "kv2_fix_and_verify"}));
        // Deliberately untidy arguments: a number where the other set has a string, a blank id, a
        // row count as text, a column count that is no number, and a list with stray spaces and an
        // empty item.
        const Json withArgs{{"device_id", 7}, {"template_id", "  "}, {"rows", "3"}, {"columns", "x"},
                            {"options", " a , b,, c "}, {"preset_id", "transport"}, {"kit_id", "demo"}};
        for (const QString &name : names) {
            // Every prompt is built with the device id as the string "7" and as the number 7, and
            // both must appear in the text.
            for (const Json &arguments : {Json{{"device_id", "7"}}, withArgs}) {
                const Json result = rpc("prompts/get", Json{{"name", name}, {"arguments", arguments}})["result"];
                QCOMPARE(result["messages"].size(), size_t(1));
                QCOMPARE(result["messages"][0]["role"], "user");
                QVERIFY2(jsonText(result["messages"][0]["content"], "text").contains(QStringLiteral("7")), qPrintable(name));
            }
        }
        const QString matrix = jsonText(rpc("prompts/get", Json{{"name", "kv2_matrix_dropdown"}, {"arguments", withArgs}})["result"]["messages"][0]["content"], "text");
        // " a , b,, c " is split at the commas, each part is trimmed and the empty one dropped,
        // which leaves a, b and c.
        QVERIFY2(matrix.contains(QStringLiteral("\"options\": [\n    \"a\",\n    \"b\",\n    \"c\"\n  ]")), qPrintable(matrix));
        // The text "3" becomes the number 3, while "x" cannot be read as a number and gives way to
        // 2.
        QVERIFY(matrix.contains(QStringLiteral("\"rows\": 3,")) && matrix.contains(QStringLiteral("\"columns\": 2,")));
        // Three options bring three labels, so the fourth label must not appear. The labels stay
        // on one line, unlike the options.
        QVERIFY(matrix.contains(QStringLiteral("\"options_display_labels\": [\"HDMI 1\",\"HDMI 2\",\"HDMI 3\"]")));
        QVERIFY(!matrix.contains(QStringLiteral("HDMI 4")));
        // Sent with no arguments member at all: the prompt is still built, with a placeholder for
        // the device id and with the fourth label present.
        const QString bare = jsonText(rpc("prompts/get", Json{{"name", "kv2_matrix_dropdown"}})["result"]["messages"][0]["content"], "text");
        QVERIFY(bare.contains(QStringLiteral("\"device_id\": \"<device_id>\"")) && bare.contains(QStringLiteral("HDMI 4")));
        QVERIFY(!bare.contains(QStringLiteral("\"options_display_labels\": [\n")));

        // Unlike the matrix prompt above, this one refuses to be built from empty arguments.
        const Json missing = rpc("prompts/get", Json{{"name", "kv2_fix_and_verify"}, {"arguments", Json::object()}});
        QCOMPARE(missing["error"]["code"], -32602);
    }

    void everyNamedToolAndAddressExists()
    {
        // Tools, resources and prompts share one set, because a kv2_ name in a text may be either
        // a tool or a prompt.
        QSet<QString> served;
        for (const McpTool &tool : m_server->tools())
            served.insert(tool.name);
        for (const McpResource &resource : m_server->resources())
            served.insert(resource.uri);
        for (const McpPrompt &prompt : m_server->prompts())
            served.insert(prompt.name);

        QSet<QString> named;
        gather(m_server->instructions(), named);
        for (const McpTool &tool : m_server->tools()) {
            gather(tool.description, named);
            gatherJson(tool.inputSchema, named);
        }
        for (const McpResource &resource : m_server->resources()) {
            gather(resource.description.value_or(QString()), named);
            gather(read(resource.uri), named);
        }
        for (const McpPrompt &prompt : m_server->prompts()) {
            gather(prompt.description, named);
            gatherJson(prompt.arguments, named);
            // Each handler runs once with nothing and once with ids filled in, since the two texts
            // may name different things.
            for (const Json &arguments : {Json::object(), Json{{"device_id", "1"}, {"kit_id", "k"}}})
                gatherJson(prompt.handler(arguments), named);
        }
        // The steering texts of tool results, and the tools each blunder
        // code points to.
        const QString panel = addDevice("-2");
        QVERIFY(waitTask(m_bridge->saveLayoutJson(panel, toJsonText(layout::LayoutModel::empty().toJson()))).isEmpty());
        // The page id is read back from the stored layout, as the grid call below needs the id of
        // a page that is really there.
        const QString pageId = jsonText(parseJson(storedText(panel).toUtf8())["pages"][0], "id");
        const Json grid{{"device_id", panel}, {"page_id", pageId}, {"count", 3}, {"cell_type", "button"}};
        QString member;
        // The dry run comes first and the real run last, so member ends up holding the id of a
        // component that was stored. The group call after the loop needs such an id.
        for (const bool dryRun : {true, false}) {
            Json args = grid;
            args["dry_run"] = dryRun;
            const Json result = structured(QStringLiteral("kv2_create_component_grid"), args);
            // A key the result does not carry yields null and adds no names, whereas the next
            // member of the composed page is required below.
            for (const char *key : {"warning", "next", "how_to_customize"})
                gatherJson(result.value(key, Json()), named);
            member = jsonText(result, "first_component_id");
            const Json composed = structured(QStringLiteral("kv2_compose_matrix_page"), Json{{"device_id", panel}, {"dry_run", dryRun}});
            QVERIFY(composed.contains("next"));
            gatherJson(composed["next"], named);
        }
        gatherJson(structured(QStringLiteral("kv2_add_group"),
                              Json{{"device_id", panel}, {"dry_run", true}, {"group", Json{{"componentIds", Json::array({member})}}}})
                       .value("next", Json()),
                   named);
        // The last code is not a known one, so the answer for unrecognised codes is searched as
        // well.
        for (const char *code : {"ghost_command_id", "selected_value_on_button", "template_payload_mismatch",
                                 "missing_placeholder_mapping", "command_id_drift", "unresolved_placeholders", "tcp_missing_port",
                                 "suspicious_target", "wol_bad_mac", "shared_var_crosstalk", "unknown_code"})
            for (const QString &tool : suggestedToolsForBlunder(QString::fromLatin1(code)))
                gather(tool, named);
        // Guards the gathering itself: if the texts were no longer being collected, named would be
        // nearly empty and the final check would pass without proving anything.
        QVERIFY(named.contains(QStringLiteral("kv2_execute_group_command")));
        // The fixed hints of the preset, kit, page template, review and design results.
        const QString device = addDevice("-2");
        // A second device with one page of known id and size, so the arguments below can be fixed
        // and do not depend on what the grid calls left on the first.
        Json tree = layout::LayoutModel::empty().toJson();
        tree["pages"] = parseJson(R"([{"id":"p1","name":"Main","canvasWidth":800,"canvasHeight":600,"components":[]}])");
        waitTask(m_bridge->saveLayoutJson(device, toJsonText(tree)));
        const Json onPage{{"device_id", device}, {"page_id", "p1"}};
        // Works on a copy, so onPage stays as it is for the next entry; a key in extra replaces
        // the one of the same name.
        const auto with = [&](Json extra) {
            Json out = onPage;
            out.update(extra);
            return out;
        };
        // The calls run in this order against the same device, so what a writing call leaves there
        // is what later ones find. Several tools appear more than once because their hints can
        // differ with the arguments, as between a dry run and a real one.
        const std::pair<const char *, Json> hinted[] = {
            {"kv2_list_component_presets", Json::object()},
            {"kv2_insert_component_preset", with({{"preset_id", "dpad5"}})},
            {"kv2_insert_component_preset", with({{"preset_id", "tv_mosaic_1plus3"}})},
            {"kv2_list_layout_kits", Json::object()},
            {"kv2_import_layout_kit", with({{"kit_id", "demo_panel"}})},
            {"kv2_import_layout_kit", with({{"kit_id", "demo_panel"}, {"dry_run", false}})},
            {"kv2_list_page_templates", Json::object()},
            {"kv2_list_page_templates", Json{{"query", "no-such-shape"}}},
            {"kv2_apply_page_template", with({{"kind", "blank"}, {"dry_run", true}})},
            {"kv2_apply_page_template", with({{"kind", "blank"}})},
            {"kv2_apply_page_template", with({{"kind", "shape"}, {"template_id", "nvr_ipad_air"}, {"dry_run", true}})},
            {"kv2_apply_page_template", with({{"kind", "shape"}, {"template_id", "nvr_ipad_air"}})},
            {"kv2_apply_page_template", with({{"kind", "kit"}, {"kit_id", "demo_panel"}, {"target", "pageId"}, {"dry_run", true}})},
            {"kv2_apply_page_template", with({{"kind", "kit"}, {"kit_id", "demo_panel"}})},
            {"kv2_review_layout", with(Json::object())},
            {"kv2_verify_layout", with(Json::object())},
            {"kv2_apply_review_fixes", with(Json::object())},
            {"kv2_apply_review_fixes", with({{"dry_run", false}})},
            {"kv2_scale_layout", with({{"scale", 2}, {"dry_run", true}})},
            {"kv2_screenshot", with(Json::object())}};
        for (const auto &[tool, arguments] : hinted) {
            const Json result = call(QString::fromLatin1(tool), arguments);
            // A failed call would carry few or no hints and so hide wrong names. It therefore
            // stops the test and prints the whole result.
            QVERIFY2(!result.value("isError", false) && !result.contains("rpcError"), result.dump().c_str());
            gatherJson(result["structuredContent"], named);
        }

        QStringList unknown;
        for (const QString &name : std::as_const(named))
            if (!served.contains(name) && !stillToCome().contains(name))
                unknown << name;
        // A QSet has no fixed order, so sorting keeps the failure message the same from run to
        // run.
        unknown.sort();

        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMcpKv2Resources)
#include "tst_mcp_kv2_resources.moc"
