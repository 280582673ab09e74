// The binding summary of a layout's controls and the command one button
// group member sends: index mappings and their arithmetic, previews that
// send nothing, a send that reaches a loopback peer with exactly the
// resolved bytes, refusals that send nothing, and live values taken only
// from the named device's own open layout.
#include "layout_tool_harness.h"

#include "core/layout/document/layout_document.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/group_expression.h"
#include "peers/tcp_peer.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Group g1 (m0–m3) sends "IN {{idx}} SEL {{var:sel}}" through the command
// "route"; d1 is bound to the number variable "num", d2 has two equal
// options, t1 is a toggle without labels; o1 of group g2 has its own
// variable beside the group's shared one.
Json groupLayout(int port)
{
    // The tree starts from an empty layout and replaces only the parts these tests need. The port
    // is the one thing that varies, so each test can aim the command at its own peer.
    Json tree = layout::LayoutModel::empty().toJson();
    // A member's index is its place in the group's list further down: m0 is 0 and m3 is 3. The
    // other controls each hold one edge case for the inspection: d1 has options but no labels, d2
    // has no variable, and the colour of tx does not fit a signed 32-bit integer.
    tree["pages"] = parseJson(R"([{"id":"p1","name":"Main","canvasWidth":1920,"canvasHeight":1080,"components":[
        {"id":"m0","type":"button","text":"In 1","x":0,"y":0,"width":200,"height":100},
        {"id":"m1","type":"button","text":"In 2","x":220,"y":0,"width":200,"height":100},
        {"id":"m2","type":"button","text":"In 3","x":440,"y":0,"width":200,"height":100},
        {"id":"m3","type":"button","text":"In 4","x":660,"y":0,"width":200,"height":100,"variableId":"sel"},
        {"id":"d1","type":"dropdown","x":0,"y":200,"width":300,"height":60,"options":["1","2.0"],"variableId":"num"},
        {"id":"d2","type":"dropdown","x":320,"y":200,"width":300,"height":60,"options":["a","a"],"displayLabels":["A"]},
        {"id":"t1","type":"toggleButton","x":0,"y":300,"width":200,"height":100},
        {"id":"o1","type":"button","text":"Own","x":220,"y":300,"width":200,"height":100,"variableId":"cellv"},
        {"id":"tx","type":"text","text":"Hall","x":440,"y":300,"width":200,"height":60,"color":4294967295}]}])");
    // The command's own payload is the word unused so that a send which took it in place of the
    // group's template would show at the peer at once.
    tree["commands"] = Json::array({layout::LayoutCommand::custom(QStringLiteral("route"), QStringLiteral("Route"), layout::Protocol::tcp,
                                                                  QStringLiteral("unused"), layout::PayloadFormat::string,
                                                                  QStringLiteral("127.0.0.1"), port)
                                        .toJson()});
    // The stored values are what a resolution falls back to without an open layout: sel gives the
    // 5 in the payloads, and num is the number 2, which must match the option text 2.0.
    tree["variables"] = parseJson(R"([{"id":"sel","name":"Sel","type":"string","value":"5"},
                                      {"id":"num","name":"Num","type":"number","value":2},
                                      {"id":"shv","name":"Shared","type":"string","value":""},
                                      {"id":"cellv","name":"Cell","type":"string","value":""}])");
    // The direct mapping puts the member's index in for idx, so m2 resolves to IN 2 SEL 5. Group
    // g2 has no template and serves only the case of a shared variable beside a member's own.
    tree["buttonGroups"] = parseJson(R"([
        {"id":"g1","name":"Inputs","componentIds":["m0","m1","m2","m3"],"sharedCommandId":"route",
         "commandTemplate":"IN {{idx}} SEL {{var:sel}}",
         "indexMappings":[{"placeholderName":"idx","indexName":"index","indexValue":0,"operationType":"direct"}]},
        {"id":"g2","name":"Own","componentIds":["o1"],"sharedVariableId":"shv","commandTemplate":"","indexMappings":[]}])");
    return tree;
}

// Finds the summary by component id. A component that was left out gives null, which a test can
// check for; reading a key from that null is an error, so a control that must be listed cannot go
// missing unnoticed.
Json summaryOf(const Json &inspection, const char *componentId)
{
    for (const Json &summary : inspection["components"])
        if (summary["componentId"] == componentId)
            return summary;
    return Json();
}

} // namespace

// Each test calls the tools through the harness and checks two sides: what the tool says it did,
// and what the loopback peer saw of it.
class TestMcpGroupCommand : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;
    // Counts connections and keeps the bytes that arrive. It is made anew for each test, so a
    // count of 0 means that this test sent nothing.
    std::unique_ptr<test::TcpPeer> m_peer;

    // Keys in extra are merged last and win over those already set, so a test can add arguments or
    // replace the device.
    Json args(Json extra = Json::object())
    {
        Json out{{"device_id", m_panel}};
        out.update(extra);
        return out;
    }
    // Arguments for one member of g1, built on args. The execute flag is left out on purpose:
    // without it the tool only previews, and a test that wants a send must say so.
    Json member(const char *componentId, Json extra = Json::object())
    {
        Json out = args({{"group_id", "g1"}, {"component_id", componentId}});
        out.update(extra);
        return out;
    }
    QString errorText(const Json &result) { return jsonText(refusalBody(result), "error"); }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every row starts with a
    // fresh device, layout and peer.
    void init()
    {
        startHarness();
        m_peer = std::make_unique<test::TcpPeer>(test::TcpPeer::Echo);
        m_panel = addDevice("-2", "127.0.0.1");
        QVERIFY(!m_panel.isEmpty());
        // The peer must exist before the layout is saved, because its port is written into the
        // command. An empty text from the save means that it went through.
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(groupLayout(m_peer->port())))).isEmpty());
    }
    void cleanup()
    {
        m_peer.reset();
        stopHarness();
    }

    // The rows pin down the arithmetic and the text form of a result, which goes into the payload
    // as it is: 9 and 9.0 would be different commands to a device.
    void mappingValues_data()
    {
        QTest::addColumn<Json>("mapping");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");  // empty with refused
        QTest::addColumn<bool>("refused");
        auto expression = [](const char *text) { return Json{{"operationType", "expression"}, {"expression", text}}; };
        QTest::newRow("index*2+1") << expression("index*2+1") << 4 << "9" << false;
        QTest::newRow("(index+2)*3") << expression("(index+2)*3") << 4 << "18" << false;
        // Subtraction goes from the left: (10-4)-3 is 3, where grouping from the right, 10-(4-3),
        // would give 9.
        QTest::newRow("10-index-3") << expression("10-index-3") << 4 << "3" << false;
        QTest::newRow("-index+6") << expression("-index+6") << 4 << "2" << false;
        // Division gives a real number even when it comes out even, so 4 / 2 is written 2.0 and
        // not 2. The blanks in the expression do not matter.
        QTest::newRow("index/2") << expression("index / 2") << 4 << "2.0" << false;
        QTest::newRow("2-index*3") << expression("2-index*3") << 4 << "-10" << false;
        // Dividing by zero is no refusal here: the result is written out as the word Infinity.
        QTest::newRow("index/0") << expression("index/0") << 4 << "Infinity" << false;
        // An expression with nothing to calculate falls back to the plain index, here 4.
        QTest::newRow("no numbers") << expression("abc") << 4 << "4" << false;
        // 4 times the largest 64-bit integer does not fit one, so the product goes on as a real
        // number: 2 to the power of 65, written with its .0. The multiply and offset rows below
        // refuse in the same situation.
        QTest::newRow("overflowing product") << expression("index*9223372036854775807") << 4 << "36893488147419103232.0" << false;
        // 3 * 2.5 is 7.5 and is cut to 7. Rounding would give 8, and cutting the multiplier first
        // would give 6. The operation name is also accepted with a capital letter.
        QTest::newRow("multiplier 2.5") << Json{{"operationType", "Multiplier"}, {"multiplier", 2.5}} << 3 << "7" << false;
        QTest::newRow("offset 1.9") << Json{{"operationType", "offset"}, {"offset", 1.9}} << 3 << "4" << false;
        // The lookup names no variable, so the number itself is the result: index 0 plus offset 1,
        // written as the real number 1.0.
        QTest::newRow("lookup offset") << Json{{"operationType", "lookup"}, {"offset", 1}} << 0 << "1.0" << false;
        // Index 5 is past the three entries. That gives an empty text and no refusal, so here the
        // empty text is the value expected.
        QTest::newRow("list past the end") << Json{{"operationType", "listLookup"}, {"listValues", "a|b|c"}} << 5 << "" << false;
        QTest::newRow("list") << Json{{"operationType", "listLookup"}, {"listValues", "a|b|c"}} << 1 << "b" << false;
        QTest::newRow("direct") << Json::object() << 3 << "3" << false;
        // The multiplier is 2 to the power of 62; three times that is beyond the signed 64-bit
        // range, so the mapping is refused instead of wrapping round to a wrong number.
        QTest::newRow("huge multiplier") << Json{{"operationType", "multiply"}, {"multiplier", 4611686018427387904LL}} << 3 << "" << true;
        QTest::newRow("huge real multiplier") << Json{{"operationType", "multiply"}, {"multiplier", 1e300}} << 3 << "" << true;
        // The offset is the largest signed 64-bit integer, so adding any index above 0 overflows;
        // index 3 makes sure that it does.
        QTest::newRow("huge offset") << Json{{"operationType", "offset"}, {"offset", 9223372036854775807LL}} << 3 << "" << true;
        QTest::newRow("huge real offset") << Json{{"operationType", "offset"}, {"offset", 1e19}} << 3 << "" << true;
    }
    void mappingValues()
    {
        QFETCH(Json, mapping);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // The refusal has to name the placeholder at fault, which the check in the catch block
        // looks for.
        mapping["placeholderName"] = "p";
        try {
            // Calls the mapping function directly, without a tool call. The layout only supplies
            // variables for look-ups, so port 9 is never connected to.
            const Json value = groupApplyIndexMappingOperation(mapping, index, groupLayout(9));
            // Reached only when nothing was thrown, so a row that should have been refused fails
            // here.
            QVERIFY(!refused);
            QCOMPARE(groupValueText(value), text);
        } catch (const McpToolException &error) {
            QVERIFY2(refused, error.what());
            QVERIFY(error.message().contains(QStringLiteral("\"p\"")));
        }
    }

    void inspectionSummaries()
    {
        const Json all = structured("kv2_inspect_components", args());
        // Unscoped: texts are left out.
        QVERIFY(summaryOf(all, "tx").is_null());
        // Four members of g1, two dropdowns, the toggle and o1 make eight; the text tx is the
        // ninth component.
        QCOMPARE(all["count"], 8);

        const Json d1 = summaryOf(all, "d1");
        // The stored number 2 and the option text 2.0 are matched by value, not by spelling, and
        // the option is reported as it is written in the layout.
        QCOMPARE(d1["matchedOption"], "2.0");
        QCOMPARE(d1["matchedOptionIndex"], 1);
        QCOMPARE(d1["variableOptionMismatch"], false);
        QCOMPARE(d1["missingDisplayLabels"], true);
        QCOMPARE(d1["live"], false);
        const Json d2 = summaryOf(all, "d2");
        QCOMPARE(d2["duplicateOptions"], true);
        // With no variable bound, no option is matched, so there is no label to report although
        // the layout holds one for the first option.
        QCOMPARE(d2["matchedDisplayLabel"], nullptr);

        const Json m3 = summaryOf(all, "m3");
        // The selection value is the member's index as text, not the value of its variable: m3 is
        // bound to sel, which holds 5.
        QCOMPARE(m3["selectionValue"], "3");
        QCOMPARE(m3["groupId"], "g1");
        QCOMPARE(m3["displayLabel"], "In 4");
        const Json t1 = summaryOf(all, "t1");
        QCOMPARE(t1["stateLabels"], Json::array({"A", "B", "C"}));
        QCOMPARE(t1["hint"], "toggleButton label comes from stateLabels[activeIndex], not text");
        const Json o1 = summaryOf(all, "o1");
        // The group's shared variable wins over the one the button names itself, and the button's
        // own is then reported as an orphan.
        QCOMPARE(o1["effectiveVariableId"], "shv");
        QCOMPARE(o1["orphanCellVariable"], true);
        // The key order is part of what is checked: the items come in the order they were put in,
        // which is not alphabetical, so a JSON type that sorts its keys would fail here.
        QStringList keys;
        for (const auto &[key, value] : o1.items())
            keys << QString::fromStdString(key);
        QCOMPARE(keys, (QStringList{"componentId", "pageId", "type", "groupId", "sharedVariableId", "cellVariableId",
                                    "effectiveVariableId", "variableType", "variableValue", "liveValue", "live", "selectionValue",
                                    "activeValue", "variableShowSelected", "selected", "active", "displayLabel", "missingVariable",
                                    "orphanCellVariable"}));

        const Json scoped = structured("kv2_inspect_components", args({{"component_ids", {"tx", "m0"}}, {"group_id", "g1"}}));
        QCOMPARE(scoped["count"], 1);  // both filters apply
        // Naming a text by its id brings it into the answer, although the unscoped call leaves
        // texts out.
        const Json text = structured("kv2_inspect_components", args({{"component_ids", {"tx"}}}));
        QCOMPARE(text["components"][0]["color"], 4294967295LL);
        // An unknown component id gives an empty result, while an unknown group id, checked below,
        // is an error.
        const Json none = structured("kv2_inspect_components", args({{"component_ids", {"nope"}}}));
        QCOMPARE(none["count"], 0);
        QCOMPARE(none["clipRiskCount"], 0);
        QCOMPARE(errorText(call("kv2_inspect_components", args({{"component_ids", {1}}}))),
                 QStringLiteral("inspect_components: component_ids must be a string array"));
        QCOMPARE(errorText(call("kv2_inspect_components", args({{"group_id", "g9"}}))),
                 QStringLiteral("inspect_components: group \"g9\" not found"));
    }

    void previewSendsNothing()
    {
        // m2 has index 2 and sel is stored as 5. The answer has everything a send would use, the
        // port included, but no execution report.
        const Json preview = structured("kv2_execute_group_command", member("m2"));
        QCOMPARE(preview["resolvedPayload"], "IN 2 SEL 5");
        QCOMPARE(preview["executed"], false);
        QCOMPARE(preview["indexInGroup"], 2);
        QCOMPARE(preview["port"], m_peer->port());
        QCOMPARE(preview["note"], "Preview only (default). Pass execute: true to send.");
        QVERIFY(!preview.contains("executionReport"));
        QCOMPARE(preview["variableResolution"]["source"], "layout persisted value");
        QCOMPARE(preview["variableResolution"]["note"],
                 "No layout page open on the device — resolved from the persisted layout value.");
        QCOMPARE(m_peer->connections(), 0);
    }

    void sendReachesThePeer()
    {
        const Json sent = structured("kv2_execute_group_command", member("m1", {{"execute", true}}));
        QCOMPARE(sent["executed"], true);
        QVERIFY(sent.contains("executionReport"));
        // The bytes arrive through the event loop and may not be there yet when the call returns,
        // so the comparison is repeated until they match or time runs out.
        QTRY_COMPARE(m_peer->received(), QByteArray("IN 1 SEL 5"));
    }

    void refusalsSendNothing_data()
    {
        QTest::addColumn<Json>("extra");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // A lone opening parenthesis is no valid regular expression. It has to be found before the
        // send, since afterwards the command could not be taken back.
        QTest::newRow("invalid pattern") << Json{{"execute", true}, {"expected_pattern", "("}} << "invalid_expected_pattern" << "";
        // The text true is not taken for the boolean. The empty code means that only the message
        // is compared in this row.
        QTest::newRow("text flag") << Json{{"execute", "true"}} << ""
                                   << "execute_group_command: \"execute\" must be true or false (got: \"true\")";
    }
    void refusalsSendNothing()
    {
        QFETCH(Json, extra);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Kept to show that a refused call leaves the stored layout as it was, besides sending
        // nothing.
        const QString before = storedText(m_panel);
        const Json result = call("kv2_execute_group_command", member("m1", extra));
        QCOMPARE(result.value("isError", false), true);
        if (!code.isEmpty())
            QCOMPARE(jsonText(refusalBody(result), "code"), code);
        if (!message.isEmpty())
            QCOMPARE(errorText(result), message);
        QCOMPARE(storedText(m_panel), before);
        QCOMPARE(m_peer->connections(), 0);
    }

    void unresolvedPlaceholdersRefused()
    {
        Json tree = groupLayout(m_peer->port());
        // The template names zeta before alpha, so the expected list shows that the names come
        // back sorted. A preview reports them and succeeds; only the send is refused.
        tree["buttonGroups"][0]["commandTemplate"] = "IN {{zeta}} {{alpha}}";
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree))).isEmpty());
        const Json preview = structured("kv2_execute_group_command", member("m0"));
        QCOMPARE(preview["unresolvedPlaceholders"], Json::array({"alpha", "zeta"}));
        const Json refused = call("kv2_execute_group_command", member("m0", {{"execute", true}}));
        QCOMPARE(errorText(refused), QStringLiteral("refusing to execute: unresolved placeholders remain in the payload (alpha, zeta); "
                                                    "fix the group mappings/variables or preview first"));
        QCOMPARE(m_peer->connections(), 0);
    }

    void mismatchAfterSendSaysItWasSent()
    {
        // The pattern is valid, so it passes the check made before sending and fails only on the
        // reply. The command has gone out by then, and the error must say so, or a caller might
        // send it a second time.
        const Json result = call("kv2_execute_group_command", member("m0", {{"execute", true}, {"expected_pattern", "^NEVER$"}}));
        const Json body = refusalBody(result);
        QCOMPARE(jsonText(body, "code"), QStringLiteral("expected_pattern_mismatch"));
        QTRY_COMPARE(m_peer->received(), QByteArray("IN 0 SEL 5"));
        QCOMPARE(body["executed"], true);
        QCOMPARE(body["resolvedPayload"], "IN 0 SEL 5");
    }

    // Look-ups take the first entry in the stored order: a member listed by
    // two groups belongs to the first, and a member's own command wins over
    // the group's.
    void lookupsFollowTheStoredOrder()
    {
        Json tree = groupLayout(m_peer->port());
        // A placeholder that stands for a control of another type counts as broken. It is on a
        // second page to show that the search covers more than the first one.
        tree["pages"].push_back(parseJson(R"({"id":"p2","name":"Spare","canvasWidth":1920,"canvasHeight":1080,"components":[
            {"id":"ph1","type":"placeholder","x":0,"y":0,"width":160,"height":48,"placeholderOriginalType":"gauge",
             "placeholderRaw":{"id":"ph1","type":"gauge"}}]})"));
        tree["pages"][0]["components"][1]["overrideCommandId"] = "alt";
        // The port one above the peer's tells the two commands apart in the answer. Only previews
        // are made here, so nothing has to listen on it.
        tree["commands"].push_back(layout::LayoutCommand::custom(QStringLiteral("alt"), QStringLiteral("Alt"), layout::Protocol::tcp,
                                                                 QStringLiteral("unused"), layout::PayloadFormat::string,
                                                                 QStringLiteral("127.0.0.1"), m_peer->port() + 1)
                                       .toJson());
        // The lookup takes the entry at the member's index, counted from 0: m1 gets one and m2
        // gets two.
        tree["variables"].push_back(parseJson(R"({"id":"names","name":"Names","type":"list","value":["zero","one","two"]})"));
        tree["buttonGroups"][0]["commandTemplate"] = "IN {{name}}";
        tree["buttonGroups"][0]["indexMappings"] = parseJson(
            R"([{"placeholderName":"name","indexName":"index","indexValue":0,"operationType":"lookup","lookupVariableId":"names"}])");
        // Lists m0 a second time, after g1, so the inspection must still report g1 for it.
        tree["buttonGroups"].push_back(parseJson(R"({"id":"g3","name":"Late","componentIds":["m0"],"commandTemplate":"","indexMappings":[]})"));
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree))).isEmpty());

        const Json all = structured("kv2_inspect_components", args());
        QCOMPARE(summaryOf(all, "m0")["groupId"], "g1");
        QCOMPARE(all["brokenControlCount"], 1);
        QCOMPARE(all["brokenControls"][0]["component_id"], "ph1");
        QCOMPARE(all["brokenControls"][0]["page_id"], "p2");

        const Json shared = structured("kv2_execute_group_command", member("m2"));
        QCOMPARE(shared["command_id"], "route");
        QCOMPARE(shared["resolvedPayload"], "IN two");
        const Json own = structured("kv2_execute_group_command", member("m1"));
        QCOMPARE(own["command_id"], "alt");
        QCOMPARE(own["port"], m_peer->port() + 1);
        QCOMPARE(own["resolvedPayload"], "IN one");

        // An override that names no command is an error; it does not fall back to the group's
        // shared command.
        tree["pages"][0]["components"][1]["overrideCommandId"] = "gone";
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree))).isEmpty());
        QCOMPARE(errorText(call("kv2_execute_group_command", member("m1"))),
                 QStringLiteral("Command \"gone\" not found on device %1").arg(m_panel));
        // m1 exists and belongs to g1, but membership is checked against the group named in the
        // call.
        QCOMPARE(errorText(call("kv2_execute_group_command", args({{"group_id", "g3"}, {"component_id", "m1"}}))),
                 QStringLiteral("Component \"m1\" is not in group \"g3\""));
        QCOMPARE(errorText(call("kv2_execute_group_command", args({{"group_id", "g9"}, {"component_id", "m1"}}))),
                 QStringLiteral("Group \"g9\" not found on device %1").arg(m_panel));
    }

    // Devices A and B share the variable ids; only B is open. A reads its
    // stored values; B its live ones.
    void liveValuesStayWithTheNamedDevice()
    {
        // A second device with the same layout as m_panel, so a value taken by variable id alone,
        // without the device, would show up in the wrong payload.
        const QString other = addDevice("-2", "127.0.0.1");
        QVERIFY(waitTask(m_bridge->saveLayoutJson(other, toJsonText(groupLayout(m_peer->port())))).isEmpty());
        const std::shared_ptr<layout::LayoutDocument> document = context().layoutDocuments().open(other.toLongLong());
        QVERIFY(document);
        // The live values differ from the stored ones, 9 against 5 and 1 against 2, so each result
        // below shows which source it came from.
        QVERIFY(m_bridge->setLiveVariableValue(other, QStringLiteral("sel"), Json("9")));
        QVERIFY(m_bridge->setLiveVariableValue(other, QStringLiteral("num"), Json(1)));

        const Json onA = structured("kv2_execute_group_command", member("m0"));
        QCOMPARE(onA["resolvedPayload"], "IN 0 SEL 5");
        QCOMPARE(onA["variableResolution"]["liveVariableIds"], Json::array());
        QCOMPARE(summaryOf(structured("kv2_inspect_components", args()), "d1")["live"], false);

        // The arguments are written out in full because the member helper fills in the first
        // device.
        const Json onB = structured("kv2_execute_group_command",
                                    Json{{"device_id", other}, {"group_id", "g1"}, {"component_id", "m0"}});
        QCOMPARE(onB["resolvedPayload"], "IN 0 SEL 9");
        QCOMPARE(onB["variableResolution"]["source"], "live VariableManager (open page)");
        QCOMPARE(onB["variableResolution"]["note"], "Resolved from the live VariableManager of the open layout page.");
        const Json d1 = summaryOf(structured("kv2_inspect_components", Json{{"device_id", other}}), "d1");
        QCOMPARE(d1["liveValue"], 1);
        QCOMPARE(d1["matchedOption"], "2.0");  // the stored value picks the option
    }
};

// Runs the tests on an event loop without a display, which the sockets and the repeated checks
// need.
QTEST_GUILESS_MAIN(TestMcpGroupCommand)
#include "tst_mcp_group_command.moc"
