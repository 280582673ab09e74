// The agent's button group tools on a real device and layout store: group
// fields checked and rewritten into the shapes the layout reads, groups made
// (dry run first), changed, listed, read and removed, and members moved in
// and out with their index values following their places. Every refusal
// leaves the stored layout byte for byte as it was.
#include "layout_tool_harness.h"

#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/group_rules.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Page "p1": buttons b1, b2 (group g0), b3 (group g1), b4; dropdowns d1, d2;
// the text t1. The command "route" sends "IN {{index}}".
Json groupLayout()
{
    // The base is the model's own empty layout, so the other top-level keys stay as the model
    // writes them and just the three keys below are replaced.
    Json tree = layout::LayoutModel::empty().toJson();
    // No component starts with groupIndexValues, so values found later were written by a tool. d1
    // starts with displayLabels and d2 without, which lets the tests see labels both added and
    // taken away.
    tree["pages"] = parseJson(R"([{"id":"p1","name":"Main","canvasWidth":1920,"canvasHeight":1080,"components":[
        {"id":"b1","type":"button","text":"One","x":0,"y":0,"width":100,"height":40},
        {"id":"b2","type":"button","text":"Two","x":110,"y":0,"width":100,"height":40},
        {"id":"b3","type":"button","text":"Three","x":220,"y":0,"width":100,"height":40},
        {"id":"b4","type":"button","text":"Four","x":330,"y":0,"width":100,"height":40},
        {"id":"d1","type":"dropdown","x":0,"y":60,"width":200,"height":40,"options":["x"],"displayLabels":["X"]},
        {"id":"d2","type":"dropdownWithLabel","label":"Out","x":210,"y":60,"width":200,"height":40,"options":["x"]},
        {"id":"t1","type":"text","text":"Hall","x":0,"y":120,"width":200,"height":40}]}])");
    // The template holds the {{index}} placeholder. A group made with sharedCommandId "route" is
    // expected to take over this text and the tcp protocol.
    tree["commands"] = Json::array({layout::LayoutCommand::custom(QStringLiteral("route"), QStringLiteral("Route"), layout::Protocol::tcp,
                                                                  QStringLiteral("IN {{index}}"), layout::PayloadFormat::string,
                                                                  QStringLiteral("127.0.0.1"), 9)
                                        .toJson()});
    // b4, d1, d2 and t1 are in no group, so tests can add them without changing g0 or g1. Both
    // groups start with no index mappings and no gridColumns.
    tree["buttonGroups"] = parseJson(R"([
        {"id":"g0","name":"Pair","componentIds":["b1","b2"],"commandTemplate":"","indexMappings":[]},
        {"id":"g1","name":"Single","componentIds":["b3"],"commandTemplate":"","indexMappings":[]}])");
    return tree;
}

// Searches the pages in order and returns a copy of the first match, or a null Json when there is
// none. An entry without an "id" compares as null and is passed over. Calling value() on a null
// result throws, so look up components that are known to exist or test is_null() first.
Json component(const Json &tree, const char *id)
{
    for (const Json &page : tree["pages"])
        for (const Json &entry : page["components"])
            if (entry.value("id", Json()) == id)
                return entry;
    return Json();
}

// A null result means the group itself is gone. A group that has lost its last member is still
// found, with an empty componentIds list, and the tests depend on that difference.
Json group(const Json &tree, const QString &id)
{
    for (const Json &entry : tree["buttonGroups"])
        if (entry.value("id", Json()) == Json(id))
            return entry;
    return Json();
}

} // namespace

// QObject has to be the first base because moc requires it. The harness supplies the server, the
// bridge and the call helpers, and m_panel names the device that init() creates again for each
// test function and each data row.
class TestMcpGroupTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    // Parses the stored text anew on each call. The result is a snapshot, so a test must fetch it
    // again after a tool call before checking what that call stored.
    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // The arguments with "$dev" standing for the panel's id.
    Json withDevice(Json args)
    {
        // Data functions run before init(), when the panel for the row does not exist yet, so rows
        // carry "$dev" instead of an id. The binding refers to the element itself, so the
        // assignment changes args. Just top-level values are looked at, not those inside "group"
        // or "patch".
        for (auto &[key, value] : args.items())
            if (value == Json("$dev"))
                value = m_panel;
        return args;
    }
    QString errorText(const Json &result) { return jsonText(refusalBody(result), "error"); }

private Q_SLOTS:
    // Runs before each test function and again before each data row, so a row that stores
    // something cannot affect the next one.
    void init()
    {
        startHarness();
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        // The save yields an error text, and an empty one counts as success. If this check fails,
        // Qt Test does not run the test function that follows.
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(groupLayout()))).isEmpty());
    }
    void cleanup() { stopHarness(); }

    void registeredInOrder()
    {
        QStringList kv2;
        for (const McpTool &tool : m_server->tools())
            if (tool.name.startsWith(QLatin1String("kv2_")))
                kv2 << tool.name;
        // The expected run is located by its first name, so tools registered before the group
        // tools do not shift the comparison. The check below also fixes which kv2_ tool comes
        // directly before that run.
        const qsizetype first = kv2.indexOf(QStringLiteral("kv2_create_component_grid"));
        QCOMPARE(kv2.at(first - 1), QStringLiteral("kv2_delete_device"));
        // The group tools, then the compose tools: the page templates and the composer.
        QCOMPARE(kv2.mid(first, 14),
                 (QStringList{"kv2_create_component_grid", "kv2_seed_dropdown_selection", "kv2_list_groups", "kv2_add_group",
                              "kv2_update_group", "kv2_remove_group", "kv2_add_component_to_group",
                              "kv2_remove_component_from_group", "kv2_inspect_components", "kv2_get_group",
                              "kv2_execute_group_command", "kv2_list_page_templates", "kv2_apply_page_template",
                              "kv2_compose_matrix_page"}));
        const McpTool *removeGroup = m_server->findTool(QStringLiteral("kv2_remove_group"));
        QVERIFY(removeGroup->destructiveHint && !removeGroup->readOnlyHint);
        QVERIFY(m_server->findTool(QStringLiteral("kv2_get_group"))->readOnlyHint);
        QCOMPARE(m_server->findTool(QStringLiteral("kv2_list_groups"))->inputSchema,
                 parseJson(R"({"type":"object","properties":{"device_id":{"type":"string"}},"required":["device_id"]})"));
        // Being registered and being listed are separate: kv2_add_group is in the registered run
        // above and yet must not be listed.
        QVERIFY(isListed(QStringLiteral("kv2_list_groups")) && isListed(QStringLiteral("kv2_update_group")));
        QVERIFY(!isListed(QStringLiteral("kv2_add_group")));
    }

    void canonicalOperationNames_data()
    {
        QTest::addColumn<Json>("given");
        QTest::addColumn<QString>("canonical");
        // Both a missing value and a text of nothing but spaces fall back to "direct".
        QTest::newRow("none") << Json() << "direct";
        QTest::newRow("empty") << Json("  ") << "direct";
        QTest::newRow("MULTIPLIER") << Json("MULTIPLIER") << "multiply";
        QTest::newRow("LISTLOOKUP spaced") << Json(" LISTLOOKUP ") << "listLookup";
        // "lookup" keeps its own name and is not folded into "listLookup", although the two words
        // are close.
        QTest::newRow("lookup") << Json("Lookup") << "lookup";
        // A word without a canonical form is passed through with its outer spaces removed, not
        // refused. The "custom kept" row below sees the same rule through the tool.
        QTest::newRow("unknown word trimmed") << Json(" custom ") << "custom";
    }
    void canonicalOperationNames()
    {
        QFETCH(Json, given);
        QFETCH(QString, canonical);
        QCOMPARE(layoutCanonicalIndexOperationType(given), canonical);
    }

    // The patch's fields as kv2_update_group stores them (the value at the
    // pointer into "updatedGroup"), or its refusal.
    void groupFieldRules_data()
    {
        // A row with a non-empty error expects a refusal, and its pointer and expected value are
        // not read. A row with an empty error expects the value at the pointer.
        QTest::addColumn<Json>("patch");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<Json>("expected");
        QTest::addColumn<QString>("error");
        // These refusals start with the full tool name, while other refusals of the same tool
        // start with "update_group: ". Both forms are compared exactly.
        const QString tool = QStringLiteral("kv2_update_group: ");
        // Wraps one mapping object into a patch with a one-element list, which is why the pointers
        // read /indexMappings/0 and an unnamed mapping is reported as #0.
        auto mapping = [](const char *text) { return parseJson(QByteArray("{\"indexMappings\":[") + text + "]}"); };
        // The JSON parser reads 3.0 as a floating-point number, and 3.0 compares equal to 3. The
        // integer check at the end of groupFieldRules() is what proves that the stored type
        // changed.
        QTest::newRow("gridColumns 3.0 becomes 3") << parseJson(R"({"gridColumns":3.0})") << "/gridColumns" << Json(3) << QString();
        QTest::newRow("gridColumns null") << parseJson(R"({"gridColumns":null})") << "/gridColumns" << Json() << QString();
        QTest::newRow("gridColumns 0") << parseJson(R"({"gridColumns":0})") << "" << Json()
                                       << tool + "\"gridColumns\" must be > 0 (got: 0)";
        QTest::newRow("gridColumns 2.5") << parseJson(R"({"gridColumns":2.5})") << "" << Json()
                                         << tool + "\"gridColumns\" must be an integer or null (got: 2.5)";
        // 1e300 has no fractional part but does not fit a 64-bit integer, so it gets the same
        // refusal as 2.5.
        QTest::newRow("gridColumns past 64 bits") << parseJson(R"({"gridColumns":1e300})") << "" << Json()
                                                  << tool + "\"gridColumns\" must be an integer or null (got: 1e+300)";
        QTest::newRow("gridColumns text") << parseJson(R"({"gridColumns":"3"})") << "" << Json()
                                          << tool + "\"gridColumns\" must be an integer or null (got: 3)";
        QTest::newRow("componentIds not texts") << parseJson(R"({"componentIds":["b1",5]})") << "" << Json()
                                                << tool + "\"componentIds\" must be a list of strings";
        QTest::newRow("indexMappings null") << parseJson(R"({"indexMappings":null})") << "" << Json()
                                            << tool + "\"indexMappings\" must be a list of objects";
        // The whole mapping is compared, so this row proves two things: indexValue 0 and
        // operationType "direct" are filled in, and no other key is added.
        QTest::newRow("defaults filled") << mapping(R"({"placeholderName":"dec","indexName":"index"})") << "/indexMappings/0"
                                         << parseJson(R"({"placeholderName":"dec","indexName":"index","indexValue":0,"operationType":"direct"})")
                                         << QString();
        // A mapping without an indexName has no name to be reported by, so the message gives its
        // position. The rows below quote the name, as in indexMapping "i".
        QTest::newRow("no indexName") << mapping(R"({"placeholderName":"dec"})") << "" << Json()
                                      << tool + "indexMapping #0 needs a non-empty \"indexName\" (got: null)";
        QTest::newRow("indexValue past 64 bits") << mapping(R"({"placeholderName":"a","indexName":"i","indexValue":1e300})") << ""
                                                 << Json() << tool + "indexMapping \"i\" needs an integer \"indexValue\" (got: 1e+300)";
        QTest::newRow("whole indexValue") << mapping(R"({"placeholderName":"a","indexName":"i","indexValue":4.0})")
                                          << "/indexMappings/0/indexValue" << Json(4) << QString();
        // No operationType is given here. The default "direct" applies first, and the offset of 1
        // is then refused against it.
        QTest::newRow("offset on direct") << mapping(R"({"placeholderName":"a","indexName":"i","offset":1})") << "" << Json()
                                          << tool + "indexMapping \"i\" has operationType:\"direct\" but also sets offset (1) — offset "
                                                    "is ignored for direct. Use operationType:\"offset\" (or remove offset).";
        QTest::newRow("MULTIPLIER") << mapping(R"({"placeholderName":"a","indexName":"i","operationType":" MULTIPLIER ","multiplier":2})")
                                    << "/indexMappings/0/operationType" << Json("multiply") << QString();
        QTest::newRow("custom kept") << mapping(R"({"placeholderName":"a","indexName":"i","operationType":"custom"})")
                                     << "/indexMappings/0/operationType" << Json("custom") << QString();
        QTest::newRow("lookup accepted") << mapping(R"({"placeholderName":"a","indexName":"i","operationType":"lookup"})")
                                         << "/indexMappings/0/operationType" << Json("lookup") << QString();
        // The text " 1, 2 ,,3" is split at the commas, each piece is trimmed and the empty piece
        // is dropped, giving "1|2|3". Comparing the whole mapping also shows that the "values" key
        // is gone afterwards.
        QTest::newRow("values with commas") << mapping(R"({"placeholderName":"a","indexName":"i","operationType":"LISTLOOKUP","values":" 1, 2 ,,3"})")
                                            << "/indexMappings/0"
                                            << parseJson(R"({"placeholderName":"a","indexName":"i","operationType":"listLookup","indexValue":0,"listValues":"1|2|3"})")
                                            << QString();
        // The list may mix types: the number 2 is written as text, so ["x",2] becomes "x|2".
        QTest::newRow("list of mixed") << mapping(R"({"placeholderName":"a","indexName":"i","operationType":"listLookup","list":["x",2]})")
                                       << "/indexMappings/0/listValues" << Json("x|2") << QString();
        // The pointer looks at listLookup, which keeps its given text "y" even though list is set
        // too.
        QTest::newRow("list wins over listLookup")
            << mapping(R"({"placeholderName":"a","indexName":"i","operationType":"listLookup","list":["x"],"listLookup":"y"})")
            << "/indexMappings/0/listLookup" << Json("y") << QString();
        // A listValues text supplied by the caller is stored as it is. "a,b" keeps its comma,
        // unlike the same kind of text given under "values".
        QTest::newRow("own listValues kept") << mapping(R"({"placeholderName":"a","indexName":"i","operationType":"listLookup","listValues":"a,b"})")
                                             << "/indexMappings/0/listValues" << Json("a,b") << QString();
        // This mapping has no operationType, so joining a listValues array does not depend on the
        // mapping being a listLookup.
        QTest::newRow("own listValues list joined") << mapping(R"({"placeholderName":"a","indexName":"i","listValues":["a","b"]})")
                                                    << "/indexMappings/0/listValues" << Json("a|b") << QString();
        QTest::newRow("own listValues map refused") << mapping(R"({"placeholderName":"a","indexName":"i","listValues":{"a":1}})") << ""
                                                    << Json() << tool + "indexMapping \"i\" needs a text \"listValues\"";
        QTest::newRow("listLookup without table") << mapping(R"({"placeholderName":"a","indexName":"i","operationType":"listLookup"})")
                                                  << "" << Json()
                                                  << tool + "indexMapping \"i\" has operationType:\"listLookup\" but no \"listValues\" "
                                                            "table. Provide list (array), listLookup, or values (pipe- or "
                                                            "comma-separated string).";
        // g0 holds two buttons and has no options. Setting childType to "dropdown" is enough to
        // make the options list required.
        QTest::newRow("dropdown group without options") << parseJson(R"({"childType":"dropdown"})") << "" << Json()
                                                        << tool + "dropdown / dropdownWithLabel groups require a non-empty "
                                                                  "\"optionsList\" (wire/command values). Prefer "
                                                                  "\"optionsDisplayLabels\" of the same length for friendly UI text.";
        QTest::newRow("labels not matching") << parseJson(R"({"childType":"dropdown","optionsList":["a","b","c"],"optionsDisplayLabels":["A","B"]})")
                                             << "" << Json() << tool + "\"optionsDisplayLabels\" length (2) must match optionsList (3)";
    }
    void groupFieldRules()
    {
        QFETCH(Json, patch);
        QFETCH(QString, pointer);
        QFETCH(Json, expected);
        QFETCH(QString, error);
        // Taken inside the row, after init() has saved the fixture, so the comparison covers just
        // the one call below.
        const QString before = storedText(m_panel);
        const Json result = call("kv2_update_group", Json{{"device_id", m_panel}, {"group_id", "g0"}, {"patch", patch}});
        if (!error.isEmpty()) {
            QCOMPARE(result.value("isError", false), true);
            QCOMPARE(errorText(result), error);
            QCOMPARE(storedText(m_panel), before);
            return;
        }
        const Json updated = result["structuredContent"]["updatedGroup"];
        QCOMPARE(updated[Json::json_pointer(pointer.toStdString())], expected);
        // The equality above accepts 3.0 for 3, so numbers are also checked for an integer type.
        // Without this line, a patch stored unconverted would still pass.
        if (expected.is_number())
            QVERIFY(updated[Json::json_pointer(pointer.toStdString())].is_number_integer());
    }

    void refusalsChangeNothing_data()
    {
        // An empty error or an empty code means that this part of the refusal is not compared. The
        // isError flag and the unchanged layout are checked for each row.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("code");
        QTest::newRow("add: no members") << "kv2_add_group" << parseJson(R"({"device_id":"$dev","group":{"name":"G","componentIds":[]}})")
                                         << "add_group: \"componentIds\" must be a non-empty array" << QString();
        // b4 is a valid member and comes first. The unchanged layout therefore shows that a bad id
        // later in the list stops the whole request, not just its own entry.
        QTest::newRow("add: unknown member") << "kv2_add_group" << parseJson(R"({"device_id":"$dev","group":{"componentIds":["b4","zz"]}})")
                                             << "add_group: component \"zz\" not found in any page" << QString();
        QTest::newRow("add: member twice") << "kv2_add_group" << parseJson(R"({"device_id":"$dev","group":{"componentIds":["b4","b4"]}})")
                                           << "add_group: component \"b4\" is listed twice in componentIds" << QString();
        // No childType is given. The dropdown members d1 and d2 are enough for the options rule to
        // apply.
        QTest::newRow("add: dropdowns without options")
            << "kv2_add_group" << parseJson(R"({"device_id":"$dev","group":{"componentIds":["d1","d2"]}})")
            << "kv2_add_group: dropdown / dropdownWithLabel groups require a non-empty \"optionsList\" (wire/command values). Prefer "
               "\"optionsDisplayLabels\" of the same length for friendly UI text."
            << QString();
        QTest::newRow("add: unknown shared command")
            << "kv2_add_group" << parseJson(R"({"device_id":"$dev","group":{"componentIds":["b4"],"sharedCommandId":"nope"}})")
            << "add_group: unknown sharedCommandId \"nope\"" << QString();
        // A flag given as text is refused instead of being read as true, and the message shows the
        // value with its JSON quotes.
        QTest::newRow("add: flag as text") << "kv2_add_group"
                                           << parseJson(R"({"device_id":"$dev","dry_run":"true","group":{"componentIds":["b4"]}})")
                                           << "add_group: \"dry_run\" must be true or false (got: \"true\")" << QString();
        // This refusal is recognised by its code, so the error column stays empty and the wording
        // is not fixed here.
        QTest::newRow("add: stale version") << "kv2_add_group"
                                            << parseJson(R"({"device_id":"$dev","expected_version":1,"group":{"componentIds":["b4"]}})")
                                            << "" << "layout_conflict";
        QTest::newRow("update: empty patch") << "kv2_update_group" << parseJson(R"({"device_id":"$dev","group_id":"g0","patch":{}})")
                                             << "update_group: \"patch\" must be a non-empty object" << QString();
        QTest::newRow("update: unknown group") << "kv2_update_group" << parseJson(R"({"device_id":"$dev","group_id":"zz","patch":{"name":"x"}})")
                                               << "Group \"zz\" not found on device $dev" << QString();
        QTest::newRow("update: member twice") << "kv2_update_group"
                                              << parseJson(R"({"device_id":"$dev","group_id":"g0","patch":{"componentIds":["b1","b1"]}})")
                                              << "update_group: component \"b1\" is listed twice in componentIds" << QString();
        QTest::newRow("remove: unknown group") << "kv2_remove_group" << parseJson(R"({"device_id":"$dev","group_id":"zz"})")
                                               << "Group \"zz\" not found on device $dev" << QString();
        QTest::newRow("join: already member") << "kv2_add_component_to_group"
                                              << parseJson(R"({"device_id":"$dev","group_id":"g0","component_id":"b1"})")
                                              << "Component \"b1\" is already in group \"g0\"" << QString();
        QTest::newRow("join: no component") << "kv2_add_component_to_group"
                                            << parseJson(R"({"device_id":"$dev","group_id":"g0","component_id":"zz"})")
                                            << "Component \"zz\" not found in any page" << QString();
        // This tool takes no group_id and finds the group from the component, so a component
        // outside every group has nothing to leave.
        QTest::newRow("leave: in no group") << "kv2_remove_component_from_group"
                                            << parseJson(R"({"device_id":"$dev","component_id":"t1"})")
                                            << "Component \"t1\" is not in any group" << QString();
        QTest::newRow("get: unknown group") << "kv2_get_group" << parseJson(R"({"device_id":"$dev","group_id":"zz"})")
                                            << "Group \"zz\" not found on device $dev" << QString();
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, tool);
        QFETCH(Json, args);
        QFETCH(QString, error);
        QFETCH(QString, code);
        const QString before = storedText(m_panel);
        const Json result = call(tool, withDevice(args));
        QCOMPARE(result.value("isError", false), true);
        // replace() changes the string it is called on, so it works on a copy of the fetched text.
        // The panel's id is filled in here because the data rows could not know it.
        if (!error.isEmpty())
            QCOMPARE(errorText(result), QString(error).replace(QStringLiteral("$dev"), m_panel));
        if (!code.isEmpty())
            QCOMPARE(refusalBody(result)["code"], Json(code));
        QCOMPARE(storedText(m_panel), before);
    }

    void surfaceGuardRefusesOtherDevices()
    {
        // A second device with the same layout makes the device the only difference from a call
        // that would succeed on the panel.
        const QString rack = addDevice("633", "192.168.1.31");
        QVERIFY(waitTask(m_bridge->saveLayoutJson(rack, toJsonText(groupLayout()))).isEmpty());
        const QString before = storedText(rack);
        const Json args{{"device_id", rack}, {"group", Json{{"componentIds", Json::array({"b4"})}}}};
        const Json refused = call("kv2_add_group", args);
        QCOMPARE(refusalBody(refused)["code"], "non_kv2_surface");
        QCOMPARE(storedText(rack), before);
        // The repeated call differs just in "force", so its success shows that the device guard
        // was the reason for the refusal.
        Json forced = args;
        forced["force"] = true;
        QCOMPARE(structured("kv2_add_group", forced)["saved"], true);
    }

    void addGroupPreviewsThenBakes()
    {
        const QString before = storedText(m_panel);
        // b3 is placed before b1, against their order on the page, so the index values checked
        // below can come only from the order of the member list. The name and childType are left
        // out to exercise their defaults.
        const Json args{{"device_id", m_panel},
                        {"group", Json{{"componentIds", Json::array({"b3", "b1"})}, {"sharedCommandId", "route"}}}};
        Json dryArgs = args;
        dryArgs["dry_run"] = true;
        const Json dry = structured("kv2_add_group", dryArgs);
        QCOMPARE(dry["saved"], false);
        QCOMPARE(dry["next"], "Re-run with dry_run:false (or omit dry_run) to persist this group.");
        QCOMPARE(storedText(m_panel), before);

        const Json added = structured("kv2_add_group", args);
        QCOMPARE(added["saved"], true);
        QVERIFY(!added.contains("next"));
        // The preview and the real call get different group ids, so an id taken from a dry run
        // must not be used to address the saved group.
        QVERIFY(added["group_id"] != dry["group_id"]);
        const Json record = added["group"];
        QCOMPARE(record["name"], "Group");
        QCOMPARE(record["childType"], "button");
        // The request carries no commandTemplate. This text comes from the "route" command named
        // by sharedCommandId, as does the protocol below.
        QCOMPARE(record["commandTemplate"], "IN {{index}}");
        QCOMPARE(record["originalLayouts"]["b3"], parseJson(R"({"x":220.0,"y":0.0,"width":100.0,"height":40.0})"));
        QCOMPARE(record["protocol"], "tcp");

        const Json stored = storedTree();
        QCOMPARE(component(stored, "b3")["groupIndexValues"], parseJson(R"({"index":0})"));
        QCOMPARE(component(stored, "b1")["groupIndexValues"], parseJson(R"({"index":1})"));
        // The fixture gives b1 no variableId. Joining the group sets it to the component's own id.
        QCOMPARE(component(stored, "b1")["variableId"], "b1");
        // b1 left g0, whose remaining member moved up; g1, emptied, stays.
        QCOMPARE(group(stored, "g0")["componentIds"], Json::array({"b2"}));
        // b2 had no index values in the fixture and is not in the request. Its 0 shows that the
        // group a member leaves is recalculated too.
        QCOMPARE(component(stored, "b2")["groupIndexValues"], parseJson(R"({"index":0})"));
        QCOMPARE(group(stored, "g1")["componentIds"], Json::array());
        QCOMPARE(added["lastModifiedEpochMs"], stored["lastModifiedEpochMs"]);
    }

    void updateGroupRebakesAndMovesMembers()
    {
        // The patch also tries to change the id. The check after the call shows that this key does
        // not rename the group, so "g0" stays valid for the later calls.
        Json updated = structured("kv2_update_group", Json{{"device_id", m_panel}, {"group_id", "g0"},
                                                         {"patch", parseJson(R"({"id":"other","gridColumns":2.0,"indexMappings":[
                                                              {"placeholderName":"r","indexName":"row"},{"placeholderName":"c","indexName":"col"}]})")}});
        QCOMPARE(updated["updatedGroup"]["id"], "g0");
        Json stored = storedTree();
        // b2 is at place 1 in a grid of two columns: row 1 / 2 = 0 and column 1 % 2 = 1. Besides
        // the mapped names "row" and "col", the values are stored under rowIndex, colIndex and
        // index.
        QCOMPARE(component(stored, "b2")["groupIndexValues"], parseJson(R"({"row":0,"col":1,"rowIndex":0,"colIndex":1,"index":1})"));

        // A new member list: b3 leaves g1 first, b1 leaves without values.
        updated = structured("kv2_update_group", Json{{"device_id", m_panel}, {"group_id", "g0"},
                                                    {"patch", Json{{"componentIds", Json::array({"b2", "b3"})}}}});
        stored = storedTree();
        QCOMPARE(group(stored, "g0")["componentIds"], Json::array({"b2", "b3"}));
        QCOMPARE(group(stored, "g1")["componentIds"], Json::array());
        // value() returns null both for a missing key and for a stored null, so either way of
        // clearing the values passes.
        QCOMPARE(component(stored, "b1").value("groupIndexValues", Json()), Json());
        QCOMPARE(component(stored, "b3")["groupIndexValues"]["index"], 1);

        // A dropdown group's options reach its dropdown members only.
        const Json made = structured("kv2_add_group", Json{{"device_id", m_panel},
                                                          {"group", parseJson(R"({"name":"Sources","componentIds":["d1","d2","b4"],
                                                               "childType":"dropdown","optionsList":["a","b"],"optionsDisplayLabels":["A","B"]})")}});
        stored = storedTree();
        QCOMPARE(component(stored, "d2")["displayLabels"], Json::array({"A", "B"}));
        QCOMPARE(component(stored, "b4").contains("options"), false);
        // The null takes the labels away in the same patch that makes the options three long,
        // since two labels would no longer match them.
        structured("kv2_update_group", Json{{"device_id", m_panel}, {"group_id", made["group_id"]},
                                           {"patch", parseJson(R"({"optionsList":["a","b","c"],"optionsDisplayLabels":null})")}});
        stored = storedTree();
        QCOMPARE(component(stored, "d1")["options"], Json::array({"a", "b", "c"}));
        // The key itself must be gone, not just null. d1 had displayLabels in the fixture, so the
        // update also removes what was there before the group.
        QVERIFY(!component(stored, "d1").contains("displayLabels"));
    }

    void membersMoveInAndOut()
    {
        // b2 joins g1 at its end, leaving g0.
        const Json joined = structured("kv2_add_component_to_group",
                                       Json{{"device_id", m_panel}, {"group_id", "g1"}, {"component_id", "b2"}});
        // The new member goes after b3, which holds place 0, so b2 gets index 1. The reply carries
        // the values that were set for it.
        QCOMPARE(joined["groupIndexValues"], parseJson(R"({"index":1})"));
        Json stored = storedTree();
        QCOMPARE(group(stored, "g0")["componentIds"], Json::array({"b1"}));
        QCOMPARE(group(stored, "g1")["componentIds"], Json::array({"b3", "b2"}));

        // A two-column grid loses its first cell: the others move up a place.
        structured("kv2_update_group", Json{{"device_id", m_panel}, {"group_id", "g1"},
                                           {"patch", parseJson(R"({"componentIds":["b3","b2","b4"],"gridColumns":2,"indexMappings":[
                                                {"placeholderName":"r","indexName":"rowIndex"},{"placeholderName":"c","indexName":"colIndex"}]})")}});
        // b4 is at place 2 with two columns: row 2 / 2 = 1 and column 2 % 2 = 0.
        QCOMPARE(component(storedTree(), "b4")["groupIndexValues"], parseJson(R"({"rowIndex":1,"colIndex":0,"index":2})"));
        const Json left = structured("kv2_remove_component_from_group", Json{{"device_id", m_panel}, {"component_id", "b3"}});
        QCOMPARE(left["removed_from_group_id"], "g1");
        stored = storedTree();
        QCOMPARE(component(stored, "b3").value("groupIndexValues", Json()), Json());
        // With b3 gone, b2 moves from place 1 to 0 and b4 from 2 to 1. b4 thereby goes from the
        // second row back to the first, at row 0 and column 1.
        QCOMPARE(component(stored, "b2")["groupIndexValues"], parseJson(R"({"rowIndex":0,"colIndex":0,"index":0})"));
        QCOMPARE(component(stored, "b4")["groupIndexValues"], parseJson(R"({"rowIndex":0,"colIndex":1,"index":1})"));

        const Json removed = structured("kv2_remove_group", Json{{"device_id", m_panel}, {"group_id", "g1"}});
        // The count covers the members the group still had, b2 and b4. b3 left earlier and is not
        // counted.
        QCOMPARE(removed["removedComponentCount"], 2);
        stored = storedTree();
        QVERIFY(group(stored, "g1").is_null());
        QCOMPARE(component(stored, "b4").value("groupIndexValues", Json()), Json());
        // Removing a group clears its members' index values but leaves the components on their
        // page.
        QVERIFY(!component(stored, "b4").is_null());
    }

    void groupsListedAndRead()
    {
        // This update also writes the members' index values, which the fixture lacks and which the
        // match check further down needs.
        structured("kv2_update_group", Json{{"device_id", m_panel}, {"group_id", "g0"},
                                           {"patch", parseJson(R"({"indexMappings":[{"placeholderName":"a","indexName":"index","operationType":"MULTIPLIER","multiplier":2}]})")}});
        const Json listed = structured("kv2_list_groups", Json{{"device_id", m_panel}});
        QCOMPARE(listed["count"], 2);
        QCOMPARE(listed["groups"][0]["childType"], "button");
        QCOMPARE(listed["groups"][0]["componentCount"], 2);
        // The listing shows the stored canonical operation name and leaves out the multiplier, so
        // a caller who needs the full mapping has to read the group.
        QCOMPARE(listed["groups"][0]["indexMappings"],
                 parseJson(R"([{"placeholderName":"a","indexName":"index","operationType":"multiply"}])"));

        const Json got = structured("kv2_get_group", Json{{"device_id", m_panel}, {"group_id", "g0"}});
        // The same member list is returned under two keys, and they must stay equal.
        QCOMPARE(got["members"], got["componentDetails"]);
        const Json first = got["members"][0];
        QCOMPARE(first["componentId"], "b1");
        QCOMPARE(first["pageId"], "p1");
        // The baked values are those stored with the component, and the computed ones follow from
        // the group. indexValuesMatch reports whether the two agree.
        QCOMPARE(first["bakedIndexValues"], first["computedIndexValues"]);
        QCOMPARE(first["indexValuesMatch"], true);
        QCOMPARE(first["linearIndex"], 0);
        // A button has no displayLabels, and the field is reported as null instead of being left
        // out.
        QCOMPARE(first["displayLabels"], Json());
        QCOMPARE(first["x"], 0);

        // A member that names no component is still listed.
        Json tree = storedTree();
        // The group tools refuse unknown members, so the missing one is written into the layout
        // directly and saved through the bridge.
        tree["buttonGroups"][0]["componentIds"].push_back("ghost");
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree))).isEmpty());
        // "ghost" was appended after b1 and b2, so it is the member at position 2.
        const Json ghost = structured("kv2_get_group", Json{{"device_id", m_panel}, {"group_id", "g0"}})["members"][2];
        QCOMPARE(ghost["componentId"], "ghost");
        QCOMPARE(ghost["pageId"], Json());
        QCOMPARE(ghost["componentType"], Json());
        // With no component there are no stored values to compare, and that counts as a mismatch.
        QCOMPARE(ghost["indexValuesMatch"], false);
    }
};

// The guiless main gives the tests a QCoreApplication, without any windows. The .moc include has
// to follow the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestMcpGroupTools)
#include "tst_mcp_group_tools.moc"
