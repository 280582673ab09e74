// Button group members' index values in and out of grids, re-baked when a
// member leaves; the variable a control is bound to, created and seeded when
// missing; and the label a control shows for a value. The edits work on an
// edit session's draft of a stored layout.
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/button_group.h"
#include "core/mcp/layout/group_values.h"
#include "platform/kelzo_exception.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;

namespace {

// Both the expected and the actual side of a comparison pass through this parser before they are
// dumped again, so blanks and line breaks in a fixture text do not count, while the order of its
// keys does.
Json json(const QByteArray &text)
{
    return parseJson(text);
}

// Three buttons on one page, all in group "g" (a grid of two columns with
// row and column mappings).
Json threeButtons()
{
    // The buttons start with a bare "index" and no row or column values, although the group is a
    // grid. That makes a re-bake visible: a button that went through it gains "row", "col",
    // "rowIndex" and "colIndex", and one that was left alone still has just its index.
    return json(R"({"pages":[{"id":"p1","name":"Page","components":[
        {"id":"b1","type":"button","text":"1","x":0,"y":0,"width":10,"height":10,"groupIndexValues":{"index":0}},
        {"id":"b2","type":"button","text":"2","x":20,"y":0,"width":10,"height":10,"groupIndexValues":{"index":1}},
        {"id":"b3","type":"button","text":"3","x":0,"y":20,"width":10,"height":10,"groupIndexValues":{"index":2}}]}],
      "buttonGroups":[{"id":"g","name":"G","componentIds":["b1","b2","b3"],"commandTemplate":"","gridColumns":2,
        "indexMappings":[{"placeholderName":"r","indexName":"row","indexValue":0},
                         {"placeholderName":"c","indexName":"col","indexValue":0}]}]})");
}

// Gives a null Json both when the component is not in the draft and when it is there without
// "groupIndexValues", so a null result alone does not tell the two apart.
Json groupValuesDraftIndexValues(const layout::LayoutModel &draft, const QString &componentId)
{
    const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(draft, componentId);
    return found ? found->component->toJson().value("groupIndexValues", Json()) : Json();
}

// Reads the variables through the model's JSON form, so a test sees them as they would be written
// out. A model that writes no "variables" gives null here, not an empty list.
Json groupValuesDraftVariables(const layout::LayoutModel &draft)
{
    return draft.toJson().value("variables", Json());
}

} // namespace

// Qt Test pairs each table with its test by name: X_data() fills the rows and X() runs once per
// row. Renaming one of a pair without the other parts the test from its rows, and QFETCH then has
// nothing to fetch.
class TestMcpGroupValues : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;

    // An edit session over a device that stores the layout.
    std::unique_ptr<layout::LayoutEditSession> editSessionOver(const Json &layout)
    {
        // The layout goes in as text on a stored device record, and the session is then opened by
        // the id the insert returned. The tests therefore work on a draft that was read back from
        // storage, not on the Json they built.
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        record.layoutData = toJsonText(layout);
        const qint64 id = test::waitTask(m_sandbox->context().devices().insertDevices({record})).first().id.get();
        auto session = std::make_unique<layout::LayoutEditSession>(m_sandbox->context().layoutDocuments(), id);
        // An unreadable layout just logs a warning here, because QVERIFY returns without a value
        // and so cannot be used in a function that returns a session. The tests calling this check
        // isUnreadable() themselves before they touch the draft.
        if (session->isUnreadable())
            qWarning("the fixture layout is unreadable");
        return session;
    }

private Q_SLOTS:
    // Runs before each test and again before each data row, so a device or draft change made by
    // one row is never seen by the next. The tables have to exist before editSessionOver() can
    // insert its record.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(m_sandbox->context().devices().initDatabase());
    }
    // Runs after the test function has returned, when the sessions, which are locals there, are
    // already gone. They are built on the sandbox's layout documents, so a session kept as a
    // member would have to be released before this reset.
    void cleanup() { m_sandbox.reset(); }

    // The rows pin how a position in the group becomes named values. With at least two mappings
    // and a positive column count, the first mapping takes position / columns and the second
    // position % columns; otherwise the named mappings take the position itself.
    void indexValues_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("baked");  // empty: none
        QTest::addColumn<QByteArray>("expected");
        const QByteArray rowCol =
            R"({"gridColumns":3,"indexMappings":[{"placeholderName":"r","indexName":"row"},{"placeholderName":"c","indexName":"col"}]})";
        // Position 4 in three columns: 4 / 3 = 1 for the row and 4 % 3 = 1 for the column. The
        // placeholder names "r" and "c" do not appear in the result; the keys come from
        // "indexName".
        QTest::newRow("grid cell 4") << rowCol << 4 << QByteArray()
                                     << QByteArray(R"({"row":1,"col":1,"rowIndex":1,"colIndex":1,"index":4})");
        QTest::newRow("grid cell 0") << rowCol << 0 << QByteArray()
                                     << QByteArray(R"({"row":0,"col":0,"rowIndex":0,"colIndex":0,"index":0})");
        // The first two mappings are row and column by their place in the list. One after them
        // gets the undivided position, so "ch" is 4 while row and col are 1.
        QTest::newRow("third mapping takes the index")
            << QByteArray(R"({"gridColumns":3,"indexMappings":[{"indexName":"row"},{"indexName":"col"},{"indexName":"ch"}]})") << 4
            << QByteArray() << QByteArray(R"({"row":1,"col":1,"ch":4,"rowIndex":1,"colIndex":1,"index":4})");
        // A column count of 0 must not reach the division. Both mappings get 4, and "rowIndex" and
        // "colIndex" are left out altogether.
        QTest::newRow("no columns: not a grid")
            << QByteArray(R"({"gridColumns":0,"indexMappings":[{"indexName":"row"},{"indexName":"col"}]})") << 4 << QByteArray()
            << QByteArray(R"({"row":4,"col":4,"index":4})");
        // With a single mapping the position is not split: "ch" is 2, and "rowIndex" and
        // "colIndex" are present but stay 0, where a split would give column 2. The baked text
        // "{}" is a given but empty object, unlike the empty byte array of the other rows, which
        // stands for no baked values.
        QTest::newRow("one mapping: not a grid")
            << QByteArray(R"({"gridColumns":3,"indexMappings":[{"indexName":"ch"}]})") << 2 << QByteArray("{}")
            << QByteArray(R"({"ch":2,"rowIndex":0,"colIndex":0,"index":2})");
        // 2.9 columns count as 2, so position 3 gives 3 / 2 = 1 and 3 % 2 = 1. Rounding up to 3
        // columns would give column 0 instead.
        QTest::newRow("real columns are cut")
            << QByteArray(R"({"gridColumns":2.9,"indexMappings":[{"indexName":"row"},{"indexName":"col"}]})") << 3 << QByteArray()
            << QByteArray(R"({"row":1,"col":1,"rowIndex":1,"colIndex":1,"index":3})");
        // A baked value replaces the mapping's value of the same name, so row is 7 and not 1.
        // "rowIndex" is still worked out from the position and stays 1, so the two may differ.
        QTest::newRow("baked values win") << rowCol << 4 << QByteArray(R"({"row":7})")
                                          << QByteArray(R"({"row":7,"col":1,"rowIndex":1,"colIndex":1,"index":4})");
        // A column count given as text does not fail, unlike the mistyped mappings further down.
        // Without mappings the result is the index alone.
        QTest::newRow("no mappings, columns text") << QByteArray(R"({"gridColumns":"3"})") << 5 << QByteArray()
                                                   << QByteArray(R"({"index":5})");
        // A mapping with an empty or absent "indexName" adds no key and does not fail. "z" takes
        // the position 1; its own "indexValue" of 9 plays no part.
        QTest::newRow("empty and absent names skipped")
            << QByteArray(R"({"indexMappings":[{"indexName":""},{"placeholderName":"x"},{"indexName":"z","indexValue":9}]})") << 1
            << QByteArray() << QByteArray(R"({"z":1,"index":1})");
    }
    void indexValues()
    {
        QFETCH(QByteArray, group);
        QFETCH(int, position);
        QFETCH(QByteArray, baked);
        QFETCH(QByteArray, expected);
        // An empty byte array becomes nullopt, while "{}" is two characters long and so becomes a
        // given, empty object.
        const std::optional<Json> given = baked.isEmpty() ? std::nullopt : std::optional(json(baked));
        // Key order too: baked first, then the mappings, rowIndex, colIndex, index.
        QCOMPARE(QString::fromStdString(layoutGroupIndexValues(json(group), position, given).dump()),
                 QString::fromStdString(json(expected).dump()));
    }

    // A group read by the layout's group reader gets the values the agent's
    // JSON reading of it gets, in the same order.
    void typedGroupIndexValues_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("grid cell 4")
            << QByteArray(R"({"gridColumns":3,"indexMappings":[{"placeholderName":"r","indexName":"row"},{"placeholderName":"c","indexName":"col"}]})")
            << 4 << QByteArray(R"({"row":1,"col":1,"rowIndex":1,"colIndex":1,"index":4})");
        // Position 5 in three columns is row 5 / 3 = 1 and column 5 % 3 = 2, and the third mapping
        // keeps the whole 5. Unequal row and column show a swap that position 4, with 1 and 1,
        // would hide.
        QTest::newRow("third mapping takes the index")
            << QByteArray(R"({"gridColumns":3,"indexMappings":[{"placeholderName":"a","indexName":"row"},{"placeholderName":"b","indexName":"col"},
                 {"placeholderName":"c","indexName":"ch"}]})")
            << 5 << QByteArray(R"({"row":1,"col":2,"ch":5,"rowIndex":1,"colIndex":2,"index":5})");
        // Here "gridColumns" is absent, not 0, and the typed group and the JSON reading must both
        // take that as no grid.
        QTest::newRow("no columns: not a grid")
            << QByteArray(R"({"indexMappings":[{"placeholderName":"a","indexName":"row"},{"placeholderName":"b","indexName":"col"}]})") << 4
            << QByteArray(R"({"row":4,"col":4,"index":4})");
        // A column count without mappings adds no "rowIndex" or "colIndex", so position 3 leaves
        // just the index.
        QTest::newRow("no mappings") << QByteArray(R"({"gridColumns":2})") << 3 << QByteArray(R"({"index":3})");
    }
    void typedGroupIndexValues()
    {
        QFETCH(QByteArray, group);
        QFETCH(int, position);
        QFETCH(QByteArray, expected);
        // The rows hold just the grid part, so the remaining fields of a group record are filled
        // in before ButtonGroup::fromJson() reads it. Both overloads are then given this same
        // completed record.
        Json record = json(group);
        record["id"] = "g";
        record["name"] = "G";
        record["componentIds"] = Json::array({"a", "b"});
        record["commandTemplate"] = "";
        // The 0 put in as "indexValue" does not show in the results, which come from the position.
        // Asking for the key first leaves the row without mappings as it is.
        if (record.contains("indexMappings"))
            for (Json &mapping : record["indexMappings"])
                mapping["indexValue"] = 0;
        // The typed result is checked against the expected text and then against the JSON
        // overload. A change to the rule in one overload alone fails one of the two comparisons.
        const QString typed = QString::fromStdString(layoutGroupIndexValues(layout::ButtonGroup::fromJson(record), position).dump());
        QCOMPARE(typed, QString::fromStdString(json(expected).dump()));
        QCOMPARE(typed, QString::fromStdString(layoutGroupIndexValues(record, position).dump()));
    }

    // A wrong type at any of three levels fails: the list, an entry of it, or the entry's name. An
    // absent name is different and is merely skipped, as the index value rows show.
    void mistypedMappingsFail_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::newRow("mappings not a list") << QByteArray(R"({"indexMappings":{"a":1}})");
        QTest::newRow("mapping not a map") << QByteArray(R"({"indexMappings":["row"]})");
        QTest::newRow("index name not text") << QByteArray(R"({"indexMappings":[{"indexName":5}]})");
    }
    void mistypedMappingsFail()
    {
        QFETCH(QByteArray, group);
        // The fixture is parsed inside the checked expression, so its text has to stay well-formed
        // JSON; otherwise the parser, not the reading of the mappings, would be what is tested.
        QVERIFY_THROWS_EXCEPTION(KelzoException, layoutGroupIndexValues(json(group), 0));
    }

    void leavingGroups_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<bool>("wasMember");
        QTest::addColumn<QByteArray>("members");  // the group's members afterwards
        QTest::addColumn<QByteArray>("values");   // b1, b2, b3 "groupIndexValues" afterwards (null: none)
        // With b2 gone, b3 moves from position 2 to 1, which in two columns is 1 / 2 = 0 for the
        // row and 1 % 2 = 1 for the column. Its stored index 2 must become 1, so a re-bake may not
        // treat the old values as baked ones that win.
        QTest::newRow("middle member") << "b2" << true << QByteArray(R"(["b1","b3"])")
                                       << QByteArray(R"([{"row":0,"col":0,"rowIndex":0,"colIndex":0,"index":0},null,
                                                         {"row":0,"col":1,"rowIndex":0,"colIndex":1,"index":1}])");
        // An id that is in no group leaves the members and the bare indexes as they were. A
        // needless re-bake would show up as added row and column keys.
        QTest::newRow("no member") << "b9" << false << QByteArray(R"(["b1","b2","b3"])")
                                   << QByteArray(R"([{"index":0},{"index":1},{"index":2}])");
    }
    void leavingGroups()
    {
        QFETCH(QString, leaving);
        QFETCH(bool, wasMember);
        QFETCH(QByteArray, members);
        QFETCH(QByteArray, values);
        const std::unique_ptr<layout::LayoutEditSession> session = editSessionOver(threeButtons());
        QVERIFY(!session->isUnreadable());
        // The return value says whether the component was a member of a group, not whether the
        // draft changed; the next test has a case where the two differ.
        QCOMPARE(layoutRemoveDraftComponentFromGroups(*session, leaving), wasMember);
        QCOMPARE(Json(session->draft().buttonGroups[0].componentIds), json(members));
        const Json expected = json(values);
        // Entry i of the expected list belongs to button "b" followed by i + 1, so the first entry
        // is for b1.
        for (size_t i = 0; i < 3; ++i)
            QCOMPARE(groupValuesDraftIndexValues(session->draft(), QStringLiteral("b%1").arg(i + 1)), expected[i]);
        // What changed is what an open layout hears; nothing when nothing did.
        QCOMPARE(session->hasChanges(), wasMember);
    }

    void leavingNoGroupStillDropsValues()
    {
        Json layout = threeButtons();
        // Cutting the group down to b1 leaves b2 and b3 with index values but no group, the state
        // this test needs.
        layout["buttonGroups"][0]["componentIds"] = Json::array({"b1"});
        const std::unique_ptr<layout::LayoutEditSession> session = editSessionOver(layout);
        QVERIFY(!session->isUnreadable());
        // The result is false because b3 is in no group, yet its leftover values are dropped and
        // the session reports a change. A caller that took false to mean "nothing changed" would
        // miss that edit.
        QVERIFY(!layoutRemoveDraftComponentFromGroups(*session, QStringLiteral("b3")));
        QCOMPARE(groupValuesDraftIndexValues(session->draft(), QStringLiteral("b3")), Json());
        QCOMPARE(groupValuesDraftIndexValues(session->draft(), QStringLiteral("b2")), json(R"({"index":1})"));  // not re-baked
        QVERIFY(session->hasChanges());
    }

    // A made variable takes the control's "variableId" if there is one, else the control's own id.
    // Its name is the type with a capital first letter, then the control's id. Its type and first
    // value come from the seed options, or from the kind of control when there are none.
    void variableBinding_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QStringList>("options");  // seed options; none when empty
        // Null and empty are different here: a null QString means that no wire is passed on in the
        // seed.
        QTest::addColumn<QString>("wire");         // null: none
        QTest::addColumn<QByteArray>("variables"); // before
        QTest::addColumn<QString>("result");       // null: none
        // Whether a change is expected is told by comparing the raw texts of "variables" and
        // "after". A row in which nothing is made must therefore spell both byte for byte the
        // same, blanks included.
        QTest::addColumn<QByteArray>("after");     // the variables afterwards
        // An image takes no variable: the result is nullopt, the variables stay empty and the
        // control itself must come back unaltered.
        QTest::newRow("image takes none") << QByteArray(R"({"id":"i1","type":"image"})") << QStringList() << QString()
                                          << QByteArray("[]") << QString() << QByteArray("[]");
        QTest::newRow("button") << QByteArray(R"({"id":"btn7","type":"button"})") << QStringList() << QString() << QByteArray("[]")
                                << "btn7"
                                << QByteArray(R"([{"id":"btn7","name":"Button btn7","type":"string","value":"","pageId":"p1","componentId":"btn7"}])");
        QTest::newRow("toggle button name") << QByteArray(R"({"id":"t1","type":"toggleButton"})") << QStringList() << QString()
                                            << QByteArray("[]") << "t1"
                                            << QByteArray(R"([{"id":"t1","name":"ToggleButton t1","type":"string","value":"","pageId":"p1","componentId":"t1"}])");
        // A slider without options gets a number variable that starts at 0, where a button gets an
        // empty text.
        QTest::newRow("slider is a number") << QByteArray(R"({"id":"s1","type":"slider"})") << QStringList() << QString()
                                            << QByteArray("[]") << "s1"
                                            << QByteArray(R"([{"id":"s1","name":"Slider s1","type":"number","value":0,"pageId":"p1","componentId":"s1"}])");
        QTest::newRow("radio group is a number") << QByteArray(R"({"id":"r1","type":"radioGroup"})") << QStringList() << QString()
                                                 << QByteArray("[]") << "r1"
                                                 << QByteArray(R"([{"id":"r1","name":"RadioGroup r1","type":"number","value":0,"pageId":"p1","componentId":"r1"}])");
        // Options that can all be read as numbers make a number variable, seeded with the first of
        // them: "1" becomes the number 1, not the text "1".
        QTest::newRow("numeric options") << QByteArray(R"({"id":"d1","type":"dropdown"})") << QStringList{"1", "2", "3"} << QString()
                                         << QByteArray("[]") << "d1"
                                         << QByteArray(R"([{"id":"d1","name":"Dropdown d1","type":"number","value":1,"pageId":"p1","componentId":"d1"}])");
        // The wire takes the place of the first option as the seed, so the value is 2 and not 1.
        // The type still follows the options, which is why "2" is stored as a number.
        QTest::newRow("option wire") << QByteArray(R"({"id":"d1","type":"dropdown"})") << QStringList{"1", "2", "3"} << "2"
                                     << QByteArray("[]") << "d1"
                                     << QByteArray(R"([{"id":"d1","name":"Dropdown d1","type":"number","value":2,"pageId":"p1","componentId":"d1"}])");
        // A leading blank and an exponent are both accepted as numbers, so " 1.5" seeds the number
        // 1.5.
        QTest::newRow("real and exponent options") << QByteArray(R"({"id":"d1","type":"dropdown"})") << QStringList{" 1.5", "2e1"}
                                                   << QString() << QByteArray("[]") << "d1"
                                                   << QByteArray(R"([{"id":"d1","name":"Dropdown d1","type":"number","value":1.5,"pageId":"p1","componentId":"d1"}])");
        // One option that is no number makes the variable a string, and then the first option is
        // kept as text: "1", not 1.
        QTest::newRow("mixed options") << QByteArray(R"({"id":"d1","type":"dropdown"})") << QStringList{"1", "two"} << QString()
                                       << QByteArray("[]") << "d1"
                                       << QByteArray(R"([{"id":"d1","name":"Dropdown d1","type":"string","value":"1","pageId":"p1","componentId":"d1"}])");
        QTest::newRow("hex is not a number") << QByteArray(R"({"id":"d1","type":"dropdown"})") << QStringList{"0x10"} << QString()
                                             << QByteArray("[]") << "d1"
                                             << QByteArray(R"([{"id":"d1","name":"Dropdown d1","type":"string","value":"0x10","pageId":"p1","componentId":"d1"}])");
        // The two ids part here: the variable is made under "vol", the id the control already
        // names, while its name and "componentId" come from the control, b1.
        QTest::newRow("bound to a missing variable")
            << QByteArray(R"({"id":"b1","type":"button","variableId":"vol"})") << QStringList() << QString() << QByteArray("[]")
            << "vol" << QByteArray(R"([{"id":"vol","name":"Button b1","type":"string","value":"","pageId":"p1","componentId":"b1"}])");
        // A variable that exists is left alone, even though the seed option "a" would have made a
        // string variable for a new one.
        QTest::newRow("bound to an existing variable")
            << QByteArray(R"({"id":"b1","type":"button","variableId":"vol"})") << QStringList{"a"} << QString()
            << QByteArray(R"([{"id":"vol","name":"Volume","type":"number","value":3}])") << "vol"
            << QByteArray(R"([{"id":"vol","name":"Volume","type":"number","value":3}])");
        // The control names no variable, but one with its own id exists. That one is taken over as
        // it stands, with no second entry and no "pageId" or "componentId" added to it.
        QTest::newRow("own id already a variable") << QByteArray(R"({"id":"b1","type":"text"})") << QStringList() << QString()
                                                   << QByteArray(R"([{"id":"b1","name":"B","type":"string","value":""}])") << "b1"
                                                   << QByteArray(R"([{"id":"b1","name":"B","type":"string","value":""}])");
    }
    void variableBinding()
    {
        QFETCH(QByteArray, component);
        QFETCH(QStringList, options);
        QFETCH(QString, wire);
        QFETCH(QByteArray, variables);
        QFETCH(QString, result);
        QFETCH(QByteArray, after);
        Json layout = threeButtons();
        layout["variables"] = json(variables);
        const std::unique_ptr<layout::LayoutEditSession> session = editSessionOver(layout);
        QVERIFY(!session->isUnreadable());
        // The control is a Json object of the test's own, so the binding writes "variableId" into
        // this object, while the draft gains at most the variable.
        Json control = json(component);
        const Json untouched = control;
        VariableSeed seed;
        if (!options.isEmpty())
            seed.options = options;
        // Tests for null, not for empty, so that an empty wire in a row would still reach the
        // seed.
        if (!wire.isNull())
            seed.optionWire = wire;
        const std::optional<QString> bound = layoutBindDraftVariable(*session, control, QStringLiteral("p1"), seed);
        QCOMPARE(bound.value_or(QString()), result);
        QCOMPARE(QString::fromStdString(groupValuesDraftVariables(session->draft()).dump()), QString::fromStdString(json(after).dump()));
        // Only a variable made is noted.
        QCOMPARE(session->hasChanges(), variables != after);
        if (result.isNull()) {
            QCOMPARE(control, untouched);
            return;
        }
        QCOMPARE(control["variableId"], result.toStdString());
        // Asked again, the same variable and nothing more.
        QCOMPARE(layoutBindDraftVariable(*session, control, QStringLiteral("p1"), seed), bound);
        // The first call wrote "variableId" into the control, so the repeat goes by that id and
        // finds the variable. An unchanged list shows that no duplicate was added.
        QCOMPARE(QString::fromStdString(groupValuesDraftVariables(session->draft()).dump()), QString::fromStdString(json(after).dump()));
    }

    // A control of the draft bound to a variable made for it names it, and
    // the open layout hears of both; a mistyped control fails.
    void draftControlIsBound()
    {
        const std::unique_ptr<layout::LayoutEditSession> session = editSessionOver(threeButtons());
        QVERIFY(!session->isUnreadable());
        const std::optional<DraftComponentLocation> button = layoutFindDraftComponent(session->draft(), QStringLiteral("b2"));
        QVERIFY(button);
        QCOMPARE(layoutEnsureDraftVariable(*session, *button), std::optional<QString>(QStringLiteral("b2")));
        // The fixture layout has no variables, so the single entry is the one just made for b2.
        QCOMPARE(groupValuesDraftVariables(session->draft()).size(), size_t(1));
        // The button is looked up afresh, so the check reads the draft as the binding left it and
        // not through the location found before the edit.
        const std::optional<DraftComponentLocation> bound = layoutFindDraftComponent(session->draft(), QStringLiteral("b2"));
        QCOMPARE(bound->component->toJson().value("variableId", Json()), Json("b2"));
        // The new variable and the control's new "variableId" have to arrive as one change that
        // names both, not as two separate ones.
        const QList<layout::LayoutChange> heard = session->changes();
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].componentIds, QStringList{QStringLiteral("b2")});
        QCOMPARE(heard[0].variableIds, QStringList{QStringLiteral("b2")});
        // An id that is a number is an error and is not turned into the text "5". The kind is a
        // valid one, so the id is what fails.
        Json mistyped{{"id", 5}, {"type", "button"}};
        QVERIFY_THROWS_EXCEPTION(KelzoException, layoutBindDraftVariable(*session, mistyped, QStringLiteral("p1")));
    }

    // For controls with states or options, the value is looked up to get a place in the list, and
    // the label at that place is shown. A missing or unknown value falls back to the first place.
    void displayLabels_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QByteArray>("value");  // empty: no value
        QTest::addColumn<QString>("label");
        // The state values are texts while several rows pass a number, so the number 1 has to
        // match the text "1" and give "On".
        const QByteArray toggle = R"({"type":"toggleButton","stateLabels":["Off","On"],"stateValues":["0","1"]})";
        const QByteArray dropdown = R"({"type":"dropdown","options":["1","2"],"displayLabels":["Low","High"]})";
        // A toggle button without labels shows "A", whatever the value; a toggle group without
        // them shows the place counted from 1, as a later row has it.
        QTest::newRow("toggle without labels") << QByteArray(R"({"type":"toggleButton"})") << QByteArray("5") << "A";
        QTest::newRow("toggle value 1") << toggle << QByteArray("1") << "On";
        QTest::newRow("toggle value 2") << toggle << QByteArray("2") << "Off";
        QTest::newRow("toggle no value") << toggle << QByteArray() << "Off";
        // "b" is the second state, but there is one label. The label shown has to come from within
        // the list, not from past its end.
        QTest::newRow("toggle beyond labels") << QByteArray(R"({"type":"toggleButton","stateLabels":["Only"],"stateValues":["a","b"]})")
                                              << QByteArray(R"("b")") << "Only";
        // "y" is at place 1 counted from 0, so the label is "2".
        QTest::newRow("toggle group defaults") << QByteArray(R"({"type":"toggleGroup","stateValues":["x","y"]})") << QByteArray(R"("y")")
                                               << "2";
        QTest::newRow("dropdown value 2") << dropdown << QByteArray("2") << "High";
        QTest::newRow("dropdown value as text") << dropdown << QByteArray(R"("2")") << "High";
        QTest::newRow("dropdown no value") << dropdown << QByteArray() << "Low";
        QTest::newRow("dropdown unknown value") << dropdown << QByteArray("9") << "Low";
        QTest::newRow("options only") << QByteArray(R"({"type":"radioGroup","options":["a","b"]})") << QByteArray(R"("b")") << "b";
        // When "optionValues" is given the value is looked for there: "y" is not among the
        // options, but it stands second in the values and so picks "L2".
        QTest::newRow("by option value") << QByteArray(R"({"type":"dropdownWithLabel","options":["1","2"],"optionValues":["x","y"],"displayLabels":["L1","L2"]})")
                                         << QByteArray(R"("y")") << "L2";
        // Without display labels the option at the matching place is shown, so "y" gives "2" and
        // not the value itself.
        QTest::newRow("by option value, no labels") << QByteArray(R"({"type":"pageJumpDropdown","options":["1","2"],"optionValues":["x","y"]})")
                                                    << QByteArray(R"("y")") << "2";
        // "y" is second among the values, but there is one option, so that option is shown.
        QTest::newRow("option value beyond options") << QByteArray(R"({"type":"dropdown","options":["1"],"optionValues":["x","y"]})")
                                                     << QByteArray(R"("y")") << "1";
        QTest::newRow("nothing but a label") << QByteArray(R"({"type":"dropdown","label":"Pick"})") << QByteArray() << "Pick";
        QTest::newRow("nothing at all") << QByteArray(R"({"type":"dropdown"})") << QByteArray() << "";
        // The order of "label" and "text" depends on the kind: a popup menu prefers its label, and
        // a button, two rows below, prefers its text.
        QTest::newRow("popup label first") << QByteArray(R"({"type":"popupMenu","label":"Menu","text":"T"})") << QByteArray() << "Menu";
        QTest::newRow("popup text") << QByteArray(R"({"type":"popupMenu","text":"T"})") << QByteArray() << "T";
        QTest::newRow("button text first") << QByteArray(R"({"type":"button","text":"Go","label":"L"})") << QByteArray("1") << "Go";
        QTest::newRow("other kinds: label") << QByteArray(R"({"type":"slider","label":"Vol"})") << QByteArray() << "Vol";
        // A component without a type still gives a label, and a number as its text is written out
        // as "12" and does not fail.
        QTest::newRow("no type: number text") << QByteArray(R"({"text":12})") << QByteArray() << "12";
    }
    void displayLabels()
    {
        QFETCH(QByteArray, component);
        QFETCH(QByteArray, value);
        QFETCH(QString, label);
        // The value is parsed as JSON, so a text value needs its own quotes in the row, as in "b",
        // while a bare 2 is a number. An empty row value becomes nullopt.
        const std::optional<Json> given = value.isEmpty() ? std::nullopt : std::optional(json(value));
        QCOMPARE(layoutDisplayLabel(json(component), given), label);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it has
// to stay, because a Q_OBJECT class declared in a .cpp file needs its generated code in the same
// file.
QTEST_GUILESS_MAIN(TestMcpGroupValues)
#include "tst_mcp_group_values.moc"
