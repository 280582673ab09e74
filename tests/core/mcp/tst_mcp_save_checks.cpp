// The checks a whole-layout save runs before it writes: the structural
// faults the application's reader would refuse, the group index values baked
// into members, the reports of broken controls, and the diff against the
// stored layout with the kit-stamped commands the save would drop.
#include "core/common/json.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/save_checks.h"
#include "core/mcp/mcp_protocol.h"

#include <QtTest>

using namespace kelzo;

// The tests call the check functions directly on JSON written in place. They need no server,
// device or store, and share no members, so their order does not matter.
class TestMcpSaveChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void structuralIssues_data()
    {
        // The expected list is compared whole, so a row fixes the wording, the number and the
        // order of the messages. Sections that a row leaves out, such as pages in the command
        // rows, are not reported as faults.
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QStringList>("issues");
        QTest::newRow("well formed") << QByteArray(R"({"pages":[{"id":"p","name":"P","components":[{"id":"a","type":"text"}]}],
                                                      "commands":[{"id":"c","name":"C","port":80}],"commandOrder":["c:c"]})")
                                     << QStringList();
        // Positions count from 0, so the third page is #2. Its component has a numeric type, which
        // would be an issue of its own, but the components of a page without a usable id are not
        // examined.
        QTest::newRow("page id not text, its components unseen")
            << QByteArray(R"({"pages":[{"id":"a","name":"A"},{"id":"b","name":"B"},{"id":5,"components":[{"type":1}]}]})")
            << QStringList{"page #2: \"id\" must be a non-empty string (got: 5)"};
        // A missing page name does not stop the check: the components are still gone through. The
        // entry "skip", which is no object, adds no message, so three messages come from this page
        // and not four.
        QTest::newRow("page without name, components without id or type")
            << QByteArray(R"({"pages":[{"id":"p","components":[{"type":"text"},{"id":"x","type":3},"skip"]}]})")
            << QStringList{"page \"p\": \"name\" must be a string", "page \"p\": a component is missing its string \"id\"",
                           "page \"p\" component \"x\": \"type\" must be a string"};
        // Equal in value is not enough: 80.0 is refused although it equals 80. The text "80" is
        // shown without its quotes in the message. A null port is accepted, so command "c" yields
        // nothing.
        QTest::newRow("ports sent as real and as text")
            << QByteArray(R"({"commands":[{"id":"a","name":"A","port":80.0},{"id":"b","name":"B","port":"80"},{"id":"c","name":"C","port":null}]})")
            << QStringList{"command \"a\": \"port\" must be an integer (got: 80.0) — send 80, not 80.0",
                           "command \"b\": \"port\" must be an integer (got: 80) — send 80, not 80.0"};
        // Without an id the message needs another name for the command, hence "<missing id>". The
        // check goes on to the name after the missing id, so both faults are reported in one go.
        QTest::newRow("command without id or name")
            << QByteArray(R"({"commands":[{"protocol":"tcp"}]})")
            << QStringList{"command \"<missing id>\": \"id\" must be a non-empty string",
                           "command \"<missing id>\": \"name\" must be a string"};
        // The order shows two passes: first the groups themselves, then their mappings. That is
        // why "x", group #2, is reported before the mappings of group #1. An empty commandTemplate
        // counts as a string, so group #0 is faulted for its id alone, and the mapping with
        // indexValue 2 passes.
        QTest::newRow("groups and their mappings")
            << QByteArray(R"({"buttonGroups":[{"name":"N","commandTemplate":""},{"id":"g","name":"G",
                              "indexMappings":[3,{"indexValue":1.5},{"indexValue":2}]},"x"]})")
            << QStringList{"buttonGroup \"#0\": \"id\" must be a non-empty string (got: null)",
                           "buttonGroup \"g\": \"commandTemplate\" must be a string (got: null)",
                           "buttonGroup #2: must be an object",
                           "buttonGroup #1 indexMapping #0: must be an object",
                           "buttonGroup #1 indexMapping #1: \"indexValue\" must be an integer (got: 1.5)"};
        // What follows "got:" differs by check: the delay and the loop count show the value, while
        // the variable type, the folder id and the order entry show the type, so an empty id reads
        // "String". Steps are named by position even though the macro has the id "m".
        QTest::newRow("variables, macros, steps, folders, order")
            << QByteArray(R"({"variables":[{"id":"v","name":"V","type":1}],
                              "macros":[{"id":"m","name":"M","steps":[{"delayMs":10.0},{"loopCount":"2","intervalSeconds":1}]}],
                              "commandFolders":[{"id":"","name":"F"}],"commandOrder":["c:a","c:b","c:c",4]})")
            << QStringList{"variable \"v\": \"type\" must be a string (got: int)",
                           "macro #0 step #0: \"delayMs\" must be an integer (got: 10.0)",
                           "macro #0 step #1: \"loopCount\" must be an integer (got: 2)",
                           "commandFolder \"#0\": \"id\" must be a non-empty string (got: String)",
                           "commandOrder #3: must be a string command id (got: int)"};
        // Ids must be unique across the whole layout, not just within a page. Each repeat is
        // reported once and points to the page of the first use, so the copy on "q" names "p" as
        // well.
        QTest::newRow("one component id twice, on one page and across pages")
            << QByteArray(R"({"pages":[{"id":"p","name":"P","components":[{"id":"a","type":"text"},{"id":"a","type":"button"}]},
                              {"id":"q","name":"Q","components":[{"id":"b","type":"text"},{"id":"a","type":"text"}]}]})")
            << QStringList{"page \"p\" component \"a\": duplicate component id (already used on page \"p\"); give each "
                           "component its own id",
                           "page \"q\" component \"a\": duplicate component id (already used on page \"p\"); give each "
                           "component its own id"};
        QTest::newRow("no pages at all is left to the reader") << QByteArray(R"({"name":"x"})") << QStringList();
    }
    void structuralIssues()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QStringList, issues);
        QCOMPARE(layoutStructuralIssues(parseJson(layout)), issues);
    }

    // What a commit stores must read back whole: the app's strict reader
    // takes it, or (only where broken controls are allowed) the lenient one
    // keeps every entry, a broken control as its placeholder.
    void commitRefusesWhatTheReaderWouldDrop_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<bool>("placeholdersAllowed");
        QTest::addColumn<QString>("refusal");  // part of the message; empty: accepted
        // The rows join these fragments into a layout. The page fragment has no outer braces, the
        // command fragment lacks its closing brace so that a row can add one more field, and the
        // gauge starts with a comma so that it can follow the button.
        const QByteArray page = R"("pages":[{"id":"p","name":"P","components":[{"id":"b","type":"button","x":0,"y":0,
                                   "width":10,"height":10,"text":"B","commandId":"c"}]}])";
        const QByteArray command = R"({"id":"c","name":"C","type":"custom","protocol":"tcp","port":23,"payload":"X")";
        const QByteArray gauge = R"(,{"id":"g","type":"gauge","x":0,"y":0,"width":10,"height":10})";
        // The closing text "}]}" ends, in this order, the command, the commands array and the
        // layout.
        QTest::newRow("reads strictly") << "{" + page + R"(,"commands":[)" + command + "}]}" << false << "";
        QTest::newRow("a command field of the wrong type")
            << "{" + page + R"(,"commands":[)" + command + R"(,"payloadString":12}]})" << false << "\"payloadString\"";
        // Allowing placeholders helps broken controls only. A macro with an unreadable step has no
        // placeholder to become, so it would vanish on reading, and the commit is refused even
        // with the flag set.
        QTest::newRow("a macro step field of the wrong type")
            << "{" + page + R"(,"macros":[{"id":"m","name":"M","steps":[{"delayMs":"soon"}]}]})" << true
            << "would lose 1 of 1 macros";
        // The text "}]}]" ends the button, the component list, the page and the page list, and
        // occurs once in the fragment. Replacing it puts the gauge in behind the button. The copy
        // is needed because replace() changes the array it is called on.
        QTest::newRow("a broken control where none may be")
            << QByteArray(page).replace("}]}]", "}" + gauge + "]}]").prepend("{").append("}") << false << "gauge";
        // The same layout as in the row before, with the flag turned on: the flag alone decides
        // between refusal and acceptance.
        QTest::newRow("a broken control kept as its placeholder")
            << QByteArray(page).replace("}]}]", "}" + gauge + "]}]").prepend("{").append("}") << true << "";
        QTest::newRow("a variable without its name")
            << "{" + page + R"(,"variables":[{"id":"v","type":"string","value":""}]})" << true
            << "would lose 1 of 1 variables";
    }
    void commitRefusesWhatTheReaderWouldDrop()
    {
        QFETCH(QByteArray, layout);
        QFETCH(bool, placeholdersAllowed);
        QFETCH(QString, refusal);
        // Both texts stay empty when nothing is thrown, so an empty message stands for acceptance
        // in the checks below.
        QString message;
        QString code;
        try {
            layoutRequireReadableResult(parseJson(layout), placeholdersAllowed);
        } catch (const McpToolException &error) {
            message = error.message();
            code = error.code().value_or(QString());
        }
        // For a row that expects acceptance, the refusal text is printed on failure; otherwise the
        // reader would see just that a check failed. The return keeps such a row from the code
        // check, which applies to refusals.
        if (refusal.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            return;
        }
        // The refusals share one code, whichever reader complained, so the rows are told apart by
        // a part of the message.
        QCOMPARE(code, QStringLiteral("layout_rejected"));
        QVERIFY2(message.contains(refusal), qPrintable(message));
    }

    void bakingFillsOnlyMembersWithoutValues()
    {
        // "a" has values, "b" an empty set, "ghost" is on no page and "c", a
        // text, keeps its own position 3 after it; "s", a slider on another
        // page, is baked as well: every kind keeps what it is given.
        layout::LayoutModel model = layout::LayoutModel::fromJson(parseJson(R"({"pages":[
            {"id":"p","name":"P","components":[
                {"id":"a","type":"button","x":0,"y":0,"width":9,"height":9,"groupIndexValues":{"index":7}},
                {"id":"b","type":"button","x":0,"y":0,"width":9,"height":9,"groupIndexValues":{}},
                {"id":"c","type":"text","text":"C","x":0,"y":0,"width":9,"height":9}]},
            {"id":"q","name":"Q","components":[{"id":"s","type":"slider","x":0,"y":0,"width":9,"height":9}]}],
            "buttonGroups":[
                {"id":"g","name":"G","commandTemplate":"","componentIds":["a","b","ghost","c"],
                 "indexMappings":[{"placeholderName":"in","indexName":"input","indexValue":0}]},
                {"id":"done","name":"D","commandTemplate":"","componentIds":["a"]},
                {"id":"h","name":"H","commandTemplate":"","componentIds":["s"]}]})"));
        // Group "g" counts 2, for "b" and "c": "a" has values already and "ghost" has no component
        // to fill. Group "done" has nothing to bake and is left out of the report instead of
        // appearing with 0.
        QCOMPARE(layoutBakeMissingGroupIndexValues(model),
                 parseJson(R"([{"groupId":"g","count":2},{"groupId":"h","count":1}])"));
        // The model is written to text and parsed again, so the checks see the values as they
        // would be stored and not just as they are held in memory.
        const Json written = parseJson(QByteArray::fromStdString(model.toText()));
        const Json components = written["pages"][0]["components"];
        QCOMPARE(components[0]["groupIndexValues"], parseJson(R"({"index":7})"));
        // The key "input" comes from the mapping's indexName, not from its placeholderName "in",
        // and "index" is written beside it. "b" is second in the member list, which counts from 0,
        // so both are 1.
        QCOMPARE(components[1]["groupIndexValues"], parseJson(R"({"input":1,"index":1})"));
        QCOMPARE(components[2]["groupIndexValues"], parseJson(R"({"input":3,"index":3})"));
        // Group "h" has no mappings, so "index" is the one key written, with 0 for its first and
        // only member.
        QCOMPARE(written["pages"][1]["components"][0]["groupIndexValues"], parseJson(R"({"index":0})"));
        // Baked once, nothing is left to bake.
        QCOMPARE(layoutBakeMissingGroupIndexValues(model), Json::array());
        // The model is disposed of by hand once the last read of it is done; the checks after this
        // work on plain JSON.
        model.dispose();

        // Fractions are cut and not rounded, so 1.9 becomes 1, and an entry that is not a number
        // is dropped. If no number remains, as in the next check, the result is no value at all
        // and not an empty object.
        QCOMPARE(*layoutBakedIndexValues(parseJson(R"({"groupIndexValues":{"rowIndex":1.9,"label":"x"}})")),
                 parseJson(R"({"rowIndex":1})"));
        QVERIFY(!layoutBakedIndexValues(parseJson(R"({"groupIndexValues":{"label":"x"}})")));
    }

    void brokenControlReports()
    {
        const Json slider = parseJson(R"({"id":"s1","type":"placeholder","x":5,"y":6,"width":70,"height":20,
            "placeholderOriginalType":"slider","placeholderParseError":"bad min",
            "placeholderRaw":{"id":"old","type":"slider","min":"x"}})");
        const Json report = layoutBrokenControlReport(slider, QStringLiteral("existingPlaceholder"), QStringLiteral("p1"));
        QCOMPARE(report["onscreenLabel"], "Broken: slider");
        QCOMPARE(report["parseError"], "bad min");
        QCOMPARE(report["actions"][0], parseJson(R"({"action":"remove","tool":"kv2_remove_component","args":{"page_id":"p1","component_id":"s1"}})"));
        // The suggestion is the preserved raw control with its id "old" replaced by the current
        // "s1", so that it can take the placeholder's place. The faulty "min" is carried over as
        // it was: mending it is left to the caller.
        QCOMPARE(report["actions"][1]["suggestedComponent"], parseJson(R"({"id":"s1","type":"slider","min":"x"})"));
        QCOMPARE(report["actions"][1]["steps"].size(), size_t(3));

        // A kind the application has no control for: no suggestion, the
        // geometry and a note instead; no id and no page.
        Json odd = slider;
        // Two changes to the copy are tested together: without an id the report falls back to an
        // empty text, and "knob" is a kind for which no component can be suggested.
        odd.erase("id");
        odd["placeholderOriginalType"] = "knob";
        const Json plain = layoutBrokenControlReport(odd, QStringLiteral("existingPlaceholder"), std::nullopt);
        QCOMPARE(plain["component_id"], "");
        // Without a page the arguments leave "page_id" out altogether, while "component_id" stays
        // in as an empty text.
        QCOMPARE(plain["actions"][0]["args"], parseJson(R"({"component_id":""})"));
        QCOMPARE(plain["actions"][1]["geometry"], parseJson(R"({"x":5,"y":6,"width":70,"height":20})"));
        QVERIFY(plain["actions"][1].contains("note"));

        // One the application would turn into a placeholder keeps itself as raw.
        const Json button = parseJson(R"({"id":"b","type":"button","width":0})");
        // This control is not a placeholder yet, so the report takes the original type from its
        // own "type" and the cause from the last argument. There is nothing to remove from the
        // layout first, and two steps are listed in place of three.
        const Json would = layoutBrokenControlReport(button, QStringLiteral("wouldBecomeBroken"), QStringLiteral("p"),
                                                     QStringLiteral("too small"));
        QCOMPARE(would["originalType"], "button");
        QCOMPARE(would["preservedRaw"], button);
        QCOMPARE(would["actions"][1]["steps"], Json::array({"Fix invalid fields on suggestedComponent",
                                                            "kv2_add_component (or patch the cell before save_layout)"}));
    }

    void diffAgainstTheStoredLayout()
    {
        // The component "b" is on both pages, so the count of 3 before the save is one of distinct
        // ids: a, b and gone. "k2" stands before "k1" to show that the reports sort the command
        // ids.
        const Json before = parseJson(R"({
            "pages":[{"id":"p1","components":[{"id":"a","variableId":"v1","customValueMappings":{"1":"x"}},{"id":"b","variableId":"v2"},
                                               {"id":"gone"}]},
                     {"id":"p2","components":[{"id":"b","variableId":"v2"}]}],
            "buttonGroups":[{}],
            "variables":[{"id":"v1","type":"number","value":1},{"id":"v2","type":"string","value":"x"},{"id":"v3","type":"number","value":1}],
            "commands":[{"id":"k2","name":"Kit two","layoutKitId":"kit","layoutKitTemplateId":3},{"id":"k1","layoutKitId":"kit"},
                        {"id":"kept","layoutKitId":"kit"},{"id":"plain"}]})");
        // "kept" loses its kit stamp but keeps its id, so it does not count as dropped. The
        // buttonGroups section is missing here and counts as 0 groups.
        const Json after = parseJson(R"({
            "pages":[{"id":"p1","components":[{"id":"a","variableId":"v9","customValueMappings":{}},{"id":"b","variableId":""},
                                               {"id":"new"}]}],
            "variables":[{"id":"v1","type":"number","value":"1"},{"id":"v2","type":"number","value":"x"},{"id":"v3","type":"number","value":2},
                         {"id":"v0"}],
            "commands":[{"id":"kept"},{"id":"added"}]})");
        // A command without a name is reported under its id, as "k1" is. The template id 3 comes
        // out as the text "3", and the field is left out where the stored command had none.
        const Json dropped = parseJson(R"([{"id":"k1","name":"k1","layoutKitId":"kit"},
                                           {"id":"k2","name":"Kit two","layoutKitId":"kit","layoutKitTemplateId":"3"}])");
        QCOMPARE(layoutDroppedKitCommands(before, after), dropped);
        const Json diff = layoutSaveDiff(before, after);
        QCOMPARE(diff["counts"], parseJson(R"({"pagesBefore":2,"pagesAfter":1,"componentsBefore":3,"componentsAfter":3,
            "groupsBefore":1,"groupsAfter":0,"variablesBefore":3,"variablesAfter":4,"commandsBefore":4,"commandsAfter":2})"));
        QCOMPARE(diff["componentsAdded"], Json::array({"new"}));
        QCOMPARE(diff["componentsRemoved"], Json::array({"gone"}));
        // An empty set of mappings counts as lost, the same as a missing one would be to the user
        // of "a": it held one entry before and holds none now.
        QCOMPARE(diff["lostCustomValueMappings"], Json::array({"a"}));
        // "a" moves from v1 to v9 and still has a variable, so it is not listed. "b" now has an
        // empty id, which counts as no binding.
        QCOMPARE(diff["lostVariableId"], Json::array({"b"}));
        QCOMPARE(diff["variablesAdded"], Json::array({"v0"}));
        // For v1 the value 1 became the text "1" and is not reported, so the two forms count as
        // equal. v2 is listed for its new type alone, v3 for its value going from 1 to 2.
        QCOMPARE(diff["variablesValueOrTypeChanged"], Json::array({"v2", "v3"}));
        QCOMPARE(diff["commandsAdded"], Json::array({"added"}));
        // The general list includes "plain", which carries no kit stamp; the kit list after it
        // narrows this down to the stamped commands.
        QCOMPARE(diff["commandsRemoved"], Json::array({"k1", "k2", "plain"}));
        QCOMPARE(diff["kitCommandsRemoved"], Json::array({"k1", "k2"}));
        QCOMPARE(diff["kitCommandsRemovedDetail"], dropped);
        // Comparing a layout with itself drops no command, and then the detail field is absent
        // instead of being an empty list.
        QVERIFY(!layoutSaveDiff(before, before).contains("kitCommandsRemovedDetail"));
    }
};

// The checks need no window, so a core application is enough. The .moc include that follows is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMcpSaveChecks)
#include "tst_mcp_save_checks.moc"
