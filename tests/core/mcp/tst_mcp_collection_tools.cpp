// The agent's whole-layout, page, variable, macro and command folder tools on
// a real device and layout store: a save previewed with its diff and then
// made against the version read; canvas and page patches; variables with
// their values in the device's own open layout only; macros and folders.
// Every refusal leaves the stored layout byte for byte as it was.
#include "layout_tool_harness.h"

#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/layout_variable.h"

#include <QDirIterator>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Goes through the model's own factory and writer, so the entry has the members a stored command
// has. The target and port are complete because later whole-layout saves check them: a tcp command
// without a port is refused there as a binding blunder.
Json tcpCommand(const char *id, const char *name)
{
    return layout::LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(name), layout::Protocol::tcp, QStringLiteral("X"),
                                         layout::PayloadFormat::string, QStringLiteral("127.0.0.1"), 9)
        .toJson();
}

// Page "p1" (800 × 400): "go" fires "ping" and runs macro "m1", "lvl" is
// bound to the number variable "level". Page "p2": "lone" fires "only-p2".
// "kit1" came with a layout kit.
Json seedLayout()
{
    // Starting from the writer's output for an empty layout gives the seed the canvas size and the
    // lists that writer always puts in. Tests of unknown ids rely on this, since an absent list
    // gives a different error.
    Json tree = layout::LayoutModel::empty().toJson();
    tree["name"] = "Hall";
    tree["canvasWidth"] = 800;
    tree["canvasHeight"] = 400;
    tree["pages"] = parseJson(R"([
        {"id":"p1","name":"Main","canvasWidth":800,"canvasHeight":400,"components":[
          {"id":"go","type":"button","text":"Go","x":0,"y":0,"width":100,"height":40,"commandId":"ping","macroId":"m1"},
          {"id":"lvl","type":"slider","label":"Level","x":0,"y":60,"width":200,"height":40,"variableId":"level"}]},
        {"id":"p2","name":"Spare","canvasWidth":800,"canvasHeight":400,"components":[
          {"id":"lone","type":"button","text":"Lone","x":0,"y":0,"width":100,"height":40,"commandId":"only-p2"}]}])");
    // The stamp layoutKitId, not the id or the name, makes a save count this command as a kit
    // command and refuse to drop it unasked.
    Json kit = tcpCommand("kit1", "Kit power");
    kit["layoutKitId"] = "kit-a";
    // The order matters: the save test removes the kit command by its position, index 2.
    tree["commands"] = Json::array({tcpCommand("ping", "Ping"), tcpCommand("only-p2", "Only"), kit});
    // The slider "lvl" binds to this variable, so deleting it must report a dangling reference.
    // Its pageId puts it in the variable list of page "p1".
    tree["variables"] = parseJson(R"([{"id":"level","name":"Level","type":"number","value":5,"pageId":"p1"}])");
    tree["macros"] = parseJson(R"([{"id":"m1","name":"Warm up","steps":[{"stepType":"command","commandId":"ping"}],"trigger":"manual"}])");
    return tree;
}

// Top-level keys of the edit replace the layout's; a key written "+commands"
// appends its entries to that list.
Json edited(Json tree, const Json &edit)
{
    // The tree is taken by value, so the caller's copy stays as it was. An empty edit, "{}",
    // returns the layout unchanged.
    for (const auto &[key, value] : edit.items()) {
        // With position 0, rfind can match only at the first character, which makes this a
        // starts-with test. "+pages" therefore appends to "pages", while "pages" replaces the
        // whole list.
        if (key.rfind('+', 0) == 0)
            for (const Json &entry : value)
                tree[key.substr(1)].push_back(entry);
        else
            tree[key] = value;
    }
    return tree;
}

// Returns a copy of the first entry with this id, or null when there is none, so a check on a
// missing entry fails instead of reading another one. An entry without an id defaults to null,
// which never equals the text looked for.
Json named(const Json &list, const char *id)
{
    for (const Json &entry : list)
        if (entry.value("id", Json()) == id)
            return entry;
    return Json();
}

// A control bound to one variable of an open layout: it hears the value when
// it changes and when the layout is replaced under it.
struct BoundControl {
    // Holding the pointer keeps the layout open for as long as the control exists.
    std::shared_ptr<layout::LayoutDocument> document;
    QString variableId;
    // Context object of the connections: when it is destroyed they end. It is declared after the
    // document and so goes first, before the control lets the document go.
    QObject receiver;
    QMetaObject::Connection valueConnection;
    // The last value heard, null at the start. It outlives a clearing of the heard list, so a
    // value known before the clearing is not heard again after it.
    Json last;
    QList<Json> heard;

    // Has to run again whenever the document reports a change, because a replaced layout may hold
    // another object under the same variable id. If the variable is gone, the control stays
    // unconnected and keeps what it heard.
    void bind()
    {
        // Without this, a second bind to the same variable object would leave two connections to
        // it. On the first call the connection is still empty and the disconnect does nothing.
        QObject::disconnect(valueConnection);
        const auto variable = document->variables().getVariable(variableId);
        if (!variable)
            return;
        // The lambda captures the variable itself, so it reads from the object it was connected to
        // even after the document has moved on to another.
        valueConnection = QObject::connect(&variable->observableValue(), &layout::ObservableValue::changed, &receiver,
                                           [this, variable] { hear(variable->value()); });
        // Reads the value at once, since one that arrived with a replaced layout was set before
        // this connection existed.
        hear(variable->value());
    }
    void hear(const Json &value)
    {
        // Drops repeats, because one edit may reach the control both as a value change and through
        // a new bind. Hearing 5, 9 and 9 again leaves 5 and 9 in the list.
        if (value != last)
            heard << value;
        last = value;
    }
};

} // namespace

// Every test function starts from a newly started harness with one device holding the seed layout,
// so tests may edit freely and do not depend on their order.
class TestMcpCollectionTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    // Parses what the store holds, for checks on what a tool really wrote.
    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // Reads through the bridge, as the starting point for edits that are sent back. Its
    // lastModifiedEpochMs serves as the version read.
    Json readTree() { return parseJson(waitTask(m_bridge->getLayoutJson(m_panel)).toUtf8()); }
    // The text may hold "%1" once or more, each inside JSON quotes, since the device id is passed
    // as text. Any other "%" followed by a digit would be taken for a placeholder by later arg()
    // calls, so keep these texts free of them.
    Json args(const char *text) { return parseJson(QString::fromUtf8(text).arg(m_panel).toUtf8()); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so one row's
    // edit is never seen by the next.
    void init()
    {
        // Comes first, since the device and the bridge used below belong to the running harness.
        startHarness();
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        // The seed is stored through the bridge and not through the tool under test. An empty
        // answer means it was taken without a warning; anything else would spoil every later
        // comparison.
        const QString warning = waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(seedLayout())));
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    }
    void cleanup() { stopHarness(); }

    // Filters the server's tools by prefix, keeping their order, then checks a run of fifteen and
    // the tool just before it. Tools with another prefix may lie between them unnoticed; a kv2
    // tool added inside the run fails the test, one added after it does not.
    void registeredAfterTheCommandTools()
    {
        QStringList kv2;
        for (const McpTool &tool : m_server->tools())
            if (tool.name.startsWith(QLatin1String("kv2_")))
                kv2 << tool.name;
        const qsizetype first = kv2.indexOf(QStringLiteral("kv2_save_layout"));
        QCOMPARE(kv2.at(first - 1), QStringLiteral("kv2_get_execution_state"));
        QCOMPARE(kv2.mid(first, 15),
                 (QStringList{"kv2_save_layout", "kv2_update_layout", "kv2_update_page", "kv2_delete_page", "kv2_list_variables",
                              "kv2_get_variable", "kv2_set_variable", "kv2_add_variable", "kv2_delete_variable", "kv2_add_macro",
                              "kv2_batch_upsert_macros", "kv2_update_macro", "kv2_delete_macro", "kv2_add_command_folder",
                              "kv2_delete_command_folder"}));
        // Being registered and being listed are separate: the variable tools are both, while
        // kv2_save_layout is found among the server's tools above and yet is not listed.
        QVERIFY(isListed(QStringLiteral("kv2_list_variables")) && isListed(QStringLiteral("kv2_set_variable")));
        QVERIFY(!isListed(QStringLiteral("kv2_save_layout")));
    }

    // Sends one edited layout twice, first as a dry run and then for real with the version it was
    // read at. The dry run must leave both the text and the version alone, or the real save would
    // be refused as a conflict.
    void saveIsPreviewedThenMadeAgainstTheVersionRead()
    {
        const QString before = storedText(m_panel);
        // Kept unedited beside the working copy, because its version is needed for the save and
        // for the comparison afterwards.
        const Json current = readTree();
        Json layout = current;
        layout["name"] = "Hall 2";
        // Written here as a plain id. The save turns it into an object with the target's measures,
        // which is why the stored width can be checked below.
        layout["metadata"] = Json{{"designTarget", "ipad_air"}};
        layout["pages"][0]["components"].push_back(parseJson(R"({"id":"new1","type":"text","text":"Hi","x":0,"y":120,"width":90,"height":30})"));
        // The order of componentIds decides the baked index: "go" gets 0 and "new1" gets 1, and
        // the count reported for the group is 2.
        layout["buttonGroups"] = parseJson(R"([{"id":"g","name":"G","componentIds":["go","new1"],"commandTemplate":"","indexMappings":[]}])");

        const Json dry = structured("kv2_save_layout", Json{{"device_id", m_panel}, {"layout", layout}, {"dry_run", true}});
        QCOMPARE(dry["saved"], false);
        QCOMPARE(dry["wouldReject"], false);
        QCOMPARE(dry["groups"], 1);
        QCOMPARE(dry["diff"]["componentsAdded"], Json::array({"new1"}));
        QCOMPARE(dry["bakedGroupIndexValues"], parseJson(R"([{"groupId":"g","count":2}])"));
        // Nothing was written, so there is no new version to hand out.
        QVERIFY(!dry.contains("lastModifiedEpochMs"));
        QCOMPARE(storedText(m_panel), before);

        // The version is the one read before the dry run.
        const Json saved = structured("kv2_save_layout", Json{{"device_id", m_panel}, {"layout", layout},
                                                              {"expected_version", current["lastModifiedEpochMs"]}});
        QCOMPARE(saved["saved"], true);
        QCOMPARE(saved["pages"], 2);
        QVERIFY(!saved.contains("groups"));
        // Strictly greater, so a caller still holding the old version is told of a conflict
        // instead of overwriting this save.
        QVERIFY(saved["lastModifiedEpochMs"].get<qint64>() > current["lastModifiedEpochMs"].get<qint64>());
        const Json stored = storedTree();
        QCOMPARE(stored["name"], "Hall 2");
        QCOMPARE(stored["metadata"]["designTarget"]["width"], 1180.0);
        QCOMPARE(named(stored["pages"][0]["components"], "new1")["groupIndexValues"], parseJson(R"({"index":1})"));

        // Dropping the kit command, when asked to, says what went.
        Json withoutKit = readTree();
        // Index 2 is "kit1", after "ping" and "only-p2". The layout is read anew so that the diff
        // shows only this removal on top of the save just made.
        withoutKit["commands"].erase(2);
        // Without the flag the same removal is refused and nothing is stored.
        const Json dropped = structured("kv2_save_layout", Json{{"device_id", m_panel}, {"layout", withoutKit},
                                                                {"allow_drop_kit_commands", true}});
        QCOMPARE(dropped["droppedKitCommands"]["count"], 1);
        QCOMPARE(dropped["diff"]["kitCommandsRemoved"], Json::array({"kit1"}));

        // A device that does not exist has nothing to compare against.
        const Json nowhere = structured("kv2_save_layout", Json{{"device_id", "999"}, {"layout", layout}, {"dry_run", true}});
        QCOMPARE(nowhere["diff"], parseJson(R"({"note":"No current layout to diff against (new device?)."})"));
        QCOMPARE(nowhere["droppedKitCommands"], parseJson(R"({"count":0,"commands":[]})"));
    }

    // The members a save bakes are stored baked whichever way the layout
    // goes: as the strict reader took it, with images beside it, or as the
    // lenient reader recovered it around a broken control, whose loss the
    // save still tells.
    void saveBakesWhicheverWayTheLayoutIsStored_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<bool>("allowBroken");
        QTest::addColumn<QString>("warning");  // a part of the save's warning; empty: none
        // An empty edit leaves only the group and the new text component, which the test itself
        // adds to each row.
        QTest::newRow("read strictly") << QByteArray("{}") << false << QString();
        QTest::newRow("with images beside it")
            << QByteArray(R"({"imageAssets":{"../x":{"data":"aGk=","contentType":"image/png"}}})") << false
            << QStringLiteral("rejected 1 image asset(s)");
        // The "x" given as text is what the strict reader does not take. The broken control sits
        // on a page of its own, so the two group members on "p1" are untouched by the recovery.
        // The flag is needed because a save that would leave broken controls is otherwise refused.
        QTest::newRow("recovered around a broken control")
            << QByteArray(R"({"+pages":[{"id":"p3","name":"Odd","components":[
                   {"id":"bad","type":"button","x":"left","y":0,"width":10,"height":10}]}]})")
            << true << QStringLiteral("Recovered via lenient path with ");
    }
    void saveBakesWhicheverWayTheLayoutIsStored()
    {
        QFETCH(QByteArray, edit);
        QFETCH(bool, allowBroken);
        QFETCH(QString, warning);
        Json layout = edited(readTree(), parseJson(edit));
        layout["pages"][0]["components"].push_back(
            parseJson(R"({"id":"new1","type":"text","text":"Hi","x":0,"y":120,"width":90,"height":30})"));
        layout["buttonGroups"] = parseJson(R"([{"id":"g","name":"G","componentIds":["go","new1"],"commandTemplate":"","indexMappings":[]}])");
        const Json saved = structured("kv2_save_layout", Json{{"device_id", m_panel}, {"layout", layout},
                                                              {"allow_broken_controls", allowBroken}});
        QCOMPARE(saved["saved"], true);
        QCOMPARE(saved["bakedGroupIndexValues"], parseJson(R"([{"groupId":"g","count":2}])"));
        // Every text contains the empty text, so the check after this one cannot notice an
        // unexpected warning in the first row. Comparing emptiness does.
        QCOMPARE(jsonText(saved, "saveWarning").isEmpty(), warning.isEmpty());
        QVERIFY2(jsonText(saved, "saveWarning").contains(warning), qPrintable(jsonText(saved, "saveWarning")));
        const Json stored = storedTree();
        // Both members are checked, since index 0 is the one that could be mistaken for a value
        // left out.
        QCOMPARE(named(stored["pages"][0]["components"], "go")["groupIndexValues"], parseJson(R"({"index":0})"));
        QCOMPARE(named(stored["pages"][0]["components"], "new1")["groupIndexValues"], parseJson(R"({"index":1})"));
        // Holds for the row that sent images too: they are taken out of the layout before it is
        // stored.
        QVERIFY(!stored.contains("imageAssets"));
    }

    // Each row names a tool call that must be refused and how the refusal reads. Messages stop
    // short of what differs from run to run, such as the device id or the current version.
    void refusalsKeepTheStoredLayout_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 the device, %2 the stored layout after the edit
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");  // its start, and " … " before its end when both matter
        // The message is read as UTF-8 because some rows contain a dash or an ellipsis outside
        // Latin-1; the other texts are plain ASCII.
        auto row = [](const char *name, const char *tool, const QByteArray &arguments, const char *edit, const char *code,
                      const char *message) {
            QTest::newRow(name) << QString::fromLatin1(tool) << arguments << QByteArray(edit) << QString::fromLatin1(code)
                                << QString::fromUtf8(message);
        };
        const QByteArray save = R"({"device_id":"%1","layout":%2})";
        // The text "{}" would parse to an object, but the tool wants the object itself and does
        // not parse text.
        row("layout as text", "kv2_save_layout", R"({"device_id":"%1","layout":"{}"})", "{}", "",
            "save_layout: \"layout\" must be an object");
        // A port of 1.0 is whole but written as a real number, and the check goes by the JSON
        // type. Of the seven issues five are spelled out and the rest counted, 7 - 5 = 2, hence
        // the ending "(+2 more)".
        row("seven structural issues", "kv2_save_layout", save,
            R"({"+commands":[{"id":"a","name":"A","port":1.0},{"id":"b","name":"B","port":1.0},{"id":"c","name":"C","port":1.0},
                {"id":"d","name":"D","port":1.0},{"id":"e","name":"E","port":1.0},{"id":"f","name":"F","port":1.0},
                {"id":"g","name":"G","port":1.0}]})",
            "", "save_layout: layout rejected — command \"a\": \"port\" must be an integer (got: 1.0) … (+2 more)");
        // All three commands go, yet the refusal counts one, because only "kit1" has the stamp.
        row("kit command dropped", "kv2_save_layout", save, R"({"commands":[]})", "",
            "save_layout refused: would drop 1 layoutKitId-stamped kit command(s).");
        // A width of 0 is what breaks the button. The commands are left alone, so no dropped kit
        // command is mixed into this refusal.
        row("component that would load broken", "kv2_save_layout", save,
            R"({"pages":[{"id":"p1","name":"Main","components":[
                {"id":"bad","type":"button","x":0,"y":0,"width":0,"height":9}]}]})",
            "", "save_layout refused: 1 component(s) would become on-screen Broken control placeholders.");
        row("tcp command without port", "kv2_save_layout", save,
            R"({"+commands":[{"id":"np","name":"No port","protocol":"tcp","target":"127.0.0.1","payloadString":"X"}]})",
            "binding_blunders", "layout has blocking binding blunders");
        row("unknown folder", "kv2_save_layout", save, R"({"+commands":[{"id":"f","name":"F","folderId":"nope"}]})", "",
            "save_layout: command \"f\" references unknown folderId \"nope\".");
        row("unknown design target", "kv2_save_layout", save, R"({"metadata":{"designTarget":"tv_98"}})", "unknown_design_target",
            "Unknown design target_id \"tv_98\"");
        // Version 1 is far below any the store gives, so it is always out of date.
        row("stale version", "kv2_save_layout", R"({"device_id":"%1","layout":%2,"expected_version":1})", "{}", "layout_conflict",
            "layout_conflict: layout changed since this mutation started (expected lastModifiedEpochMs=1,");
        // Flags must be JSON booleans. Reading the text leniently could turn a meant preview into
        // a real save, or the reverse.
        row("dry run as text", "kv2_save_layout", R"({"device_id":"%1","layout":%2,"dry_run":"true"})", "{}", "",
            "save_layout: \"dry_run\" must be true or false");
        // The patch takes canvas_width in snake case only. A patch in which no key is recognized
        // is refused, while one with at least one known key goes through without the others.
        row("canvas key in camel case", "kv2_update_layout", R"({"device_id":"%1","patch":{"canvasWidth":800}})", "{}", "",
            "update_layout: no recognized keys in patch");
        row("zero canvas", "kv2_update_layout", R"({"device_id":"%1","patch":{"canvas_width":0}})", "{}", "",
            "update_layout: canvas_width must be a number > 0");
        row("page canvas as text", "kv2_update_page", R"({"device_id":"%1","page_id":"p1","patch":{"canvas_width":"800"}})", "{}", "",
            "update_page: canvas_width must be a number > 0");
        row("unknown page", "kv2_delete_page", R"({"device_id":"%1","page_id":"nope"})", "{}", "", "Unknown page \"nope\" on device ");
        row("variable type text", "kv2_set_variable", R"({"device_id":"%1","variable":{"name":"V","type":"text"}})", "{}", "",
            "set_variable: type must be one of string|number|boolean|list (got: text)");
        // The tool's own argument checks let this pass; the layout reader stops it when the edited
        // layout is read back. That is why it has a code and the reader's wording.
        row("variable page id not text", "kv2_set_variable", R"({"device_id":"%1","variable":{"name":"V","pageId":5}})", "{}",
            "layout_rejected", "layout_rejected: the app's layout reader does not take the edited layout, so nothing was saved: Layout key \"pageId\" must be text, found an integer");
        // The message begins with set_variable although kv2_add_variable was called, because the
        // two share their behaviour.
        row("new variable without name", "kv2_add_variable", R"({"device_id":"%1","variable":{"value":1}})", "{}", "",
            "set_variable: \"variable.name\" is required for new variables");
        // Adding never replaces a macro. Replacing by id is left to the batch tool.
        row("taken macro id", "kv2_add_macro", R"({"device_id":"%1","macro":{"id":"m1","name":"Again"}})", "{}", "",
            "A macro with id \"m1\" already exists on device ");
        // Triggers are compared with case, so "Manual" is not "manual".
        row("bad trigger", "kv2_add_macro", R"({"device_id":"%1","macro":{"name":"Cron","trigger":"Manual"}})", "{}", "",
            "add_macro: trigger must be \"manual\" or \"timer\"");
        // The index in the message counts from zero, so the fourth entry is macros[3]. The three
        // good entries before it must not be stored either.
        row("fourth batch entry without name", "kv2_batch_upsert_macros",
            R"({"device_id":"%1","macros":[{"name":"A"},{"name":"B"},{"name":"C"},{"steps":[]}]})", "{}", "",
            "batch_upsert_macros: macros[3].name is required");
        // One more than the limit of 128. The entries themselves are valid, so only their number
        // can cause the refusal.
        QByteArray many = R"({"device_id":"%1","macros":[)";
        for (int i = 0; i < 129; ++i)
            many += QByteArray(i ? "," : "") + R"({"name":"M"})";
        row("129 macros", "kv2_batch_upsert_macros", many + "]}", "{}", "", "batch_upsert_macros: refusing 129 macros (max 128)");
        row("force as text on a folder", "kv2_add_command_folder", R"({"device_id":"%1","name":"F","id":"x","force":"false"})", "{}", "",
            "add_command_folder: \"force\" must be true or false");
        // The seed has a folder list, though an empty one, so the folder is unknown. A layout with
        // no list at all gets another message.
        row("no folders", "kv2_delete_command_folder", R"({"device_id":"%1","folder_id":"x"})", "{}", "",
            "Unknown folder \"x\" on device ");
    }
    // Fills the row's arguments, makes the call and checks that it was refused with the expected
    // text and code and that the stored text is unchanged.
    void refusalsKeepTheStoredLayout()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QByteArray, edit);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const QString before = storedText(m_panel);
        const QString layout = toJsonText(edited(readTree(), parseJson(edit)));
        // The device id goes in before the layout, so a "%1" inside the layout's own text would
        // not be touched. Rows without "%2" ignore the edited layout.
        const QString filled = QString::fromUtf8(arguments).replace(QStringLiteral("%1"), m_panel).replace(QStringLiteral("%2"), layout);
        const Json result = call(tool, parseJson(filled.toUtf8()));
        QCOMPARE(result.value("isError", false), true);
        const Json body = refusalBody(result);
        // The refusals a flag lifts come back with their findings.
        const QString text = body.contains("reason") ? jsonText(body, "reason") : jsonText(body, "error");
        // A refusal with "reason" comes from the checks on a whole save and lists all findings, so
        // the caller can decide whether to set a flag. The others have only "error".
        if (body.contains("reason")) {
            QCOMPARE(body["rejected"], true);
            QVERIFY(body.contains("brokenControls") && body.contains("droppedKitCommands") && body.contains("diff"));
        }
        // A message without the separator gives one part, and then only the start is compared.
        // With it, the first part must begin the text and the last must end it, as with "(+2
        // more)".
        const QStringList parts = message.split(QStringLiteral(" … "));
        QVERIFY2(text.startsWith(parts.first()), qPrintable(text));
        QVERIFY2(text.endsWith(parts.last()) || parts.size() == 1, qPrintable(text));
        // Rows with an empty code expect a refusal that carries no code text.
        QCOMPARE(jsonText(body, "code"), code);
        QCOMPARE(storedText(m_panel), before);
    }

    // A layout stored from outside may lack the canvas size and the lists
    // that the app's own writer always puts in.
    void layoutStoredWithoutSizeOrLists_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 the device
        QTest::addColumn<QString>("error");         // empty: the call succeeds
        // The layout has no canvas size of its own, so the new page's 1280 by 800 becomes the
        // layout's even though three pages then exist and no sync was asked for.
        QTest::newRow("page added beside two") << "kv2_add_page"
                                               << QByteArray(R"({"device_id":"%1","name":"Third","canvas_width":1280,"canvas_height":800})")
                                               << "";
        QTest::newRow("variable") << "kv2_delete_variable" << QByteArray(R"({"device_id":"%1","variable_id":"v"})")
                                  << "Device %1 layout has no variables";
        QTest::newRow("macro") << "kv2_delete_macro" << QByteArray(R"({"device_id":"%1","macro_id":"m"})")
                               << "Device %1 layout has no macros";
        QTest::newRow("folder") << "kv2_delete_command_folder" << QByteArray(R"({"device_id":"%1","folder_id":"f"})")
                                << "Device %1 layout has no command folders";
    }
    void layoutStoredWithoutSizeOrLists()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QString, error);
        // Pages have sizes but the layout has none, and commands, variables, macros and folders
        // are absent altogether, not empty.
        const char *const bare = R"({"version":"1.0.0","lastModifiedEpochMs":5,"pages":[
            {"id":"p1","name":"Main","canvasWidth":800,"canvasHeight":400,"components":[]},
            {"id":"p2","name":"Spare","canvasWidth":800,"canvasHeight":400,"components":[]}]})";
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, QString::fromLatin1(bare))).isEmpty());
        const QString before = storedText(m_panel);
        // Makes sure the bridge stored the text without filling in the gaps. Otherwise the rows
        // would pass or fail for another reason than the one they are meant for.
        QVERIFY(!storedTree().contains("canvasWidth") && !storedTree().contains("commandFolders"));
        const Json result = call(tool, args(arguments.constData()));
        if (!error.isEmpty()) {
            QCOMPARE(jsonText(refusalBody(result), "error"), error.arg(m_panel));
            QCOMPARE(storedText(m_panel), before);
            return;
        }
        QCOMPARE(result["structuredContent"]["layoutCanvasSynced"], true);
        const Json tree = storedTree();
        QCOMPARE(tree["pages"].size(), size_t(3));
        QCOMPARE(tree["canvasWidth"], 1280.0);
        QCOMPARE(tree["canvasHeight"], 800.0);
    }

    void canvasAndPagePatches()
    {
        // infiniteCanvasMode is accepted in camel case and reported under its snake case name. The
        // new width is carried to both pages.
        const Json canvas = structured("kv2_update_layout", args(R"({"device_id":"%1","patch":{"canvas_width":1024,"infiniteCanvasMode":true}})"));
        QCOMPARE(canvas["updated"], Json::array({"canvas_width", "infinite_canvas_mode"}));
        QCOMPARE(canvas["pagesCanvasSynced"], 2);
        const Json synced = storedTree();
        // The loop below would pass on an empty list, so the number of pages is checked first.
        QCOMPARE(synced["pages"].size(), size_t(2));
        for (const Json &page : synced["pages"])
            QCOMPARE(page["canvasWidth"], 1024.0);

        // "title" is not a key a page patch knows; it is left out of "updated" and does not stop
        // the rename. As no canvas key was given, the answer says nothing about syncing.
        const Json renamed = structured("kv2_update_page", args(R"({"device_id":"%1","page_id":"p2","patch":{"name":"Stage","title":"x"}})"));
        QCOMPARE(renamed["updated"], Json::array({"name"}));
        QVERIFY(!renamed.contains("layoutCanvasSynced"));
        // Fractional sizes are kept as they are and not rounded.
        const Json resized = structured("kv2_update_page", args(R"({"device_id":"%1","page_id":"p2","patch":{"canvas_width":800.5}})"));
        QCOMPARE(resized["page"]["canvasWidth"], 800.5);
        QCOMPARE(resized["layoutCanvasSynced"], false);  // two pages and no sync asked for
        QVERIFY(resized["lastModifiedEpochMs"].get<qint64>() > renamed["lastModifiedEpochMs"].get<qint64>());

        const Json deleted = structured("kv2_delete_page", args(R"({"device_id":"%1","page_id":"p2"})"));
        QCOMPARE(deleted["deletedPage"], parseJson(R"({"id":"p2","name":"Stage"})"));
        // "only-p2" lost its only user with the page, and "kit1" never had one. "ping" is still
        // fired by "go" and by the macro, so it is not listed. The comparison includes the order,
        // which differs from the order of the layout's command list.
        QCOMPARE(deleted["dangling"], parseJson(R"({"commands":["kit1","only-p2"],"macros":[],"variables":[]})"));
        QCOMPARE(storedTree()["pages"].size(), size_t(1));
    }

    void variablesSetListedReadAndDeleted()
    {
        // For a list, text is split at commas and trimmed, and empty entries stay: "a, b,,c" gives
        // four values, the third empty. The unknown member "note" is kept.
        const Json added = structured("kv2_set_variable", args(R"({"device_id":"%1","variable":{"name":"Inputs","type":"list","value":"a, b,,c","note":1}})"));
        const Json variable = added["variable"];
        QVERIFY(jsonText(variable, "id").startsWith(QStringLiteral("var-")));
        QCOMPARE(variable["value"], Json::array({"a", "b", "", "c"}));
        QCOMPARE(variable["note"], 1);
        QCOMPARE(added["replaced"], false);
        // The device's layout is not open in this test, so there is no running value to update.
        QCOMPARE(added["liveUpdated"], false);

        // Renamed without a type: still a number.
        const Json renamed = structured("kv2_set_variable", args(R"({"device_id":"%1","variable":{"id":"level","name":"Volume"}})"));
        QCOMPARE(renamed["replaced"], true);
        QCOMPARE(renamed["variable"], parseJson(R"({"id":"level","name":"Volume","type":"number","value":5,"pageId":"p1"})"));
        // For an existing id the given members are laid over the stored ones, so a value alone is
        // enough and the name may be missing.
        const Json viaAlias = structured("kv2_add_variable", args(R"({"device_id":"%1","variable":{"id":"level","value":6}})"));
        QCOMPARE(viaAlias["variable"]["name"], "Volume");
        QCOMPARE(named(storedTree()["variables"], "level")["type"], "number");

        // The page filter leaves out "Inputs", which has no pageId; without the filter both
        // variables are counted.
        const Json listed = structured("kv2_list_variables", args(R"({"device_id":"%1","page_id":"p1"})"));
        QCOMPARE(listed["count"], 1);
        QCOMPARE(listed["hasLivePage"], false);
        // The row always has componentId and liveValue, as null when there is nothing to tell, so
        // a reader need not test for missing keys.
        QCOMPARE(listed["variables"][0], parseJson(R"({"id":"level","name":"Volume","type":"number","value":6,"pageId":"p1",
                                                      "componentId":null,"liveValue":null,"live":false})"));
        QCOMPARE(structured("kv2_list_variables", args(R"({"device_id":"%1"})"))["count"], 2);
        QCOMPARE(structured("kv2_get_variable", args(R"({"device_id":"%1","variable_id":"level"})"))["variable"]["value"], 6);

        const Json deleted = structured("kv2_delete_variable", args(R"({"device_id":"%1","variable_id":"level"})"));
        QCOMPARE(deleted["dangling"], true);  // the slider still binds to it
        // "Inputs" is still stored, so the list is not empty and the error names the unknown
        // variable.
        const Json again = call("kv2_delete_variable", args(R"({"device_id":"%1","variable_id":"level"})"));
        QVERIFY(jsonText(refusalBody(again), "error").startsWith(QStringLiteral("Unknown variable \"level\" on device ")));
    }

    // Devices A and B both have a variable "level"; only B's layout is open.
    void liveValuesStayWithTheNamedDevice()
    {
        // A second device at its own address, seeded alike, so a value sent to the wrong device
        // would land on a variable with the same id.
        const QString other = addDevice("-2", "192.168.1.31");
        waitTask(m_bridge->saveLayoutJson(other, toJsonText(seedLayout())));
        BoundControl control;
        control.document = context().layoutDocuments().open(other.toLongLong());
        control.variableId = QStringLiteral("level");
        QVERIFY(control.document);
        // Rebinds on each notice, so the control goes on hearing the variable even if the layout
        // is replaced under it.
        QObject::connect(control.document.get(), &layout::LayoutDocument::changed, &control.receiver, [&control] { control.bind(); });
        control.bind();
        // Drops the 5 heard on binding. The control still remembers it as its last value, so only
        // a real change is added from here on.
        control.heard.clear();

        const Json onA = structured("kv2_set_variable", args(R"({"device_id":"%1","variable":{"id":"level","value":7}})"));
        QCOMPARE(onA["liveUpdated"], false);
        // The open layout is the other device's and must keep the seeded 5 while the first
        // device's stored value becomes 7.
        QCOMPARE(control.document->variables().getVariableValue(QStringLiteral("level")), 5);
        QCOMPARE(structured("kv2_get_variable", args(R"({"device_id":"%1","variable_id":"level"})"))["variable"]["live"], false);

        const Json onB = structured("kv2_set_variable", Json{{"device_id", other}, {"variable", Json{{"id", "level"}, {"value", 9}}}});
        QCOMPARE(onB["liveUpdated"], true);
        // Lets queued notices arrive before the list is compared, so a late second value would
        // show.
        QCoreApplication::processEvents();
        // Exactly one value: no repeat, and no step back to 5 in between if the layout was
        // replaced.
        QCOMPARE(control.heard, QList<Json>{Json(9)});
        const Json row = structured("kv2_get_variable", Json{{"device_id", other}, {"variable_id", "level"}})["variable"];
        QCOMPARE(row["liveValue"], 9);
        QCOMPARE(row["live"], true);
        QCOMPARE(structured("kv2_list_variables", Json{{"device_id", other}})["hasLivePage"], true);
    }

    // The device's open layout hears each edit and then holds what the store
    // holds, whatever part of the layout the edit changed.
    void openLayoutFollowsEachEdit_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 the device
        QTest::newRow("add command") << "kv2_add_command" << QByteArray(R"({"device_id":"%1","command":{"id":"c2","name":"Two"}})");
        QTest::newRow("delete command") << "kv2_delete_command" << QByteArray(R"({"device_id":"%1","command_id":"only-p2"})");
        QTest::newRow("rename command") << "kv2_update_command"
                                        << QByteArray(R"({"device_id":"%1","command_id":"ping","patch":{"name":"Ping 2"}})");
        QTest::newRow("set variable") << "kv2_set_variable" << QByteArray(R"({"device_id":"%1","variable":{"id":"level","value":6}})");
        // The unknown member "note" must survive in the open layout as well as in the store, or
        // the final comparison fails.
        QTest::newRow("new variable") << "kv2_add_variable" << QByteArray(R"({"device_id":"%1","variable":{"name":"Mode","note":1}})");
        QTest::newRow("insert preset") << "kv2_insert_component_preset"
                                       << QByteArray(R"({"device_id":"%1","page_id":"p1","preset_id":"volume","dry_run":false})");
        QTest::newRow("add macro") << "kv2_add_macro" << QByteArray(R"({"device_id":"%1","macro":{"id":"m2","name":"Cool"}})");
        QTest::newRow("update macro") << "kv2_update_macro" << QByteArray(R"({"device_id":"%1","macro_id":"m1","patch":{"name":"Warm"}})");
        QTest::newRow("delete macro") << "kv2_delete_macro" << QByteArray(R"({"device_id":"%1","macro_id":"m1"})");
        QTest::newRow("add folder") << "kv2_add_command_folder" << QByteArray(R"({"device_id":"%1","name":"Scenes","id":"f1"})");
        QTest::newRow("rename page") << "kv2_update_page" << QByteArray(R"({"device_id":"%1","page_id":"p2","patch":{"name":"Stage"}})");
        // Changes the page and the layout's own canvas in one edit, so the open layout has to take
        // over both parts.
        QTest::newRow("resize page") << "kv2_update_page"
                                     << QByteArray(R"({"device_id":"%1","page_id":"p1","patch":{"canvas_width":640},"sync_layout_canvas":true})");
        QTest::newRow("delete page") << "kv2_delete_page" << QByteArray(R"({"device_id":"%1","page_id":"p2"})");
        QTest::newRow("add page") << "kv2_add_page" << QByteArray(R"({"device_id":"%1","name":"Extra"})");
        QTest::newRow("delete variable") << "kv2_delete_variable" << QByteArray(R"({"device_id":"%1","variable_id":"level"})");
        QTest::newRow("rename layout") << "kv2_update_layout" << QByteArray(R"({"device_id":"%1","patch":{"name":"Hall 3"}})");
        QTest::newRow("layout canvas") << "kv2_update_layout" << QByteArray(R"({"device_id":"%1","patch":{"canvas_height":500}})");
        QTest::newRow("blank page template") << "kv2_apply_page_template"
                                             << QByteArray(R"({"device_id":"%1","kind":"blank","target":"newPage","name":"Blank"})");
    }
    void openLayoutFollowsEachEdit()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        // Opened before the call and held to the end, so that the edit meets a layout already in
        // use.
        const std::shared_ptr<layout::LayoutDocument> document = context().layoutDocuments().open(m_panel.toLongLong());
        int notices = 0;
        QObject receiver;
        // The receiver is declared after the counter and so destroyed before it; the lambda can
        // never write to a counter that is gone.
        connect(document.get(), &layout::LayoutDocument::changed, &receiver, [&notices] { ++notices; });
        const QString before = storedText(m_panel);

        const Json result = call(tool, parseJson(QString::fromUtf8(arguments).arg(m_panel).toUtf8()));
        // A refusal by the tool and an error of the protocol look different in the answer, so both
        // are ruled out.
        QVERIFY2(!result.value("isError", false) && !result.contains("rpcError"), qPrintable(QString::fromStdString(result.dump())));
        // An edit that changed nothing would leave the open layout equal to the store anyway, and
        // the comparison below would prove nothing.
        QVERIFY(storedText(m_panel) != before);
        QTRY_VERIFY(notices > 0);
        // A layout read whole publishes its variables again, which stamps the
        // open layout for its runtime save; the rest is what the store holds.
        const auto unstamped = [](Json tree) {
            tree.erase("lastModifiedEpochMs");
            return toJsonText(tree);
        };
        // Retried, because the open layout may still be catching up after its first notice.
        QTRY_COMPARE(unstamped(document->layout().toJson()), unstamped(storedTree()));
        // A change taken from the store must not mark the layout as having edits of its own to
        // save.
        QVERIFY(!document->isDirty());
    }

    // A whole layout saved while it is open is told as what it changed: one
    // notice of the button whose text changed; the other components and the
    // variable keep their objects.
    void openLayoutHearsWhatASaveChanged()
    {
        // The three objects below are taken before the save, so that comparing the pointers
        // afterwards tells a kept object from an equal new one.
        const std::shared_ptr<layout::LayoutDocument> document = context().layoutDocuments().open(m_panel.toLongLong());
        const layout::ComponentPtr slider = document->layout().getPageById(QStringLiteral("p1"))->components.last();
        const layout::ComponentPtr lone = document->layout().getPageById(QStringLiteral("p2"))->components.first();
        const auto variable = document->layout().variables.first();
        QList<layout::LayoutChange> heard;
        QObject receiver;
        connect(document.get(), &layout::LayoutDocument::changed, &receiver,
                [&heard](const layout::LayoutChange &change) { heard << change; });
        Json layout = readTree();
        // Index 0 on page "p1" is the button "go"; nothing else in the layout is touched.
        layout["pages"][0]["components"][0]["text"] = "Start";
        const Json saved = structured("kv2_save_layout", Json{{"device_id", m_panel}, {"layout", layout}});
        QCOMPARE(saved["saved"], true);
        QTRY_COMPARE(heard.size(), 1);
        QVERIFY(!heard.first().replacesContents());
        QCOMPARE(heard.first().parts, layout::LayoutChange::Parts(layout::LayoutChange::components));
        QCOMPARE(heard.first().pageId, QStringLiteral("p1"));
        QCOMPARE(heard.first().componentIds, QStringList{QStringLiteral("go")});
        QCOMPARE(document->layout().getPageById(QStringLiteral("p1"))->components.last(), slider);
        QCOMPARE(document->layout().getPageById(QStringLiteral("p2"))->components.first(), lone);
        QCOMPARE(document->layout().variables.first(), variable);
        // Here the stamp is compared too: no variable was published again, so the open layout must
        // match the stored text in full.
        QCOMPARE(toJsonText(document->layout().toJson()), storedText(m_panel));
        QVERIFY(!document->isDirty());
    }

    void macrosAddedUpsertedPatchedAndDeleted()
    {
        // "ghost" names no command. "tmp" is read before it is set, and set only in a nested body,
        // yet it counts as known because any step that sets it is enough. "nowhere" is set by no
        // step and is no variable of the layout.
        const Json added = structured("kv2_add_macro", args(R"({"device_id":"%1","macro":{"name":"Scene","trigger":"timer",
            "steps":[{"commandId":"ghost"},{"setVariableSourceId":"tmp"},{"bodySteps":[{"setVariableId":"tmp"}]},
                     {"setVariableSourceId":"nowhere"}]}})"));
        QVERIFY(jsonText(added["addedMacro"], "id").startsWith(QStringLiteral("macro-")));
        QCOMPARE(added["danglingCommands"], Json::array({"ghost"}));
        QCOMPARE(added["danglingVariableRefs"], Json::array({"nowhere"}));

        const QString before = storedText(m_panel);
        // The id "x" appears twice on purpose: entries are applied in order, so the first creates
        // the macro and the second replaces it within the same call.
        const char *batch = R"({"device_id":"%1","macros":[{"id":"x","name":"X","extra":1},{"id":"x","name":"X2"},{"id":"m1","name":"New"}],
                                "dry_run":true})";
        const Json preview = structured("kv2_batch_upsert_macros", args(batch));
        QCOMPARE(preview["saved"], false);
        QVERIFY(preview.contains("next"));
        QCOMPARE(storedText(m_panel), before);
        // The same arguments without the flag, so the real run does exactly what was previewed.
        Json real = args(batch);
        real.erase("dry_run");
        const Json upserted = structured("kv2_batch_upsert_macros", real);
        // Counts entries, not macros: three entries touch two ids.
        QCOMPARE(upserted["count"], 3);
        QCOMPARE(upserted["macros"], parseJson(R"([{"id":"x","name":"X","action":"created"},{"id":"x","name":"X2","action":"replaced"},
                                                   {"id":"m1","name":"New","action":"replaced"}])"));
        // An upsert replaces the macro as a whole and does not merge, so "extra" from the first
        // entry is gone and no steps are filled in.
        QCOMPARE(named(storedTree()["macros"], "x"), parseJson(R"({"id":"x","name":"X2"})"));

        // A patch that names another id keeps the macro where it is.
        const Json patched = structured("kv2_update_macro", args(R"({"device_id":"%1","macro_id":"m1","patch":{"id":"x","name":"Warm","steps":[]}})"));
        // The answer shows the macro as it was before the patch; the new name is checked in the
        // store below.
        QCOMPARE(patched["updatedMacro"], parseJson(R"({"id":"m1","name":"New"})"));
        const Json macros = storedTree()["macros"];
        QCOMPARE(named(macros, "m1")["name"], "Warm");
        QCOMPARE(named(macros, "x")["name"], "X2");

        const Json deleted = structured("kv2_delete_macro", args(R"({"device_id":"%1","macro_id":"m1"})"));
        QCOMPARE(deleted["dangling"], true);  // "go" still runs it
    }

    void deletedFolderUnfilesItsCommands()
    {
        // The id is made up when none is given, and the blanks around the name are kept.
        const Json added = structured("kv2_add_command_folder", args(R"({"device_id":"%1","name":" Scenes "})"));
        const QString folder = jsonText(added["addedFolder"], "id");
        QVERIFY(folder.startsWith(QStringLiteral("folder-")));
        QCOMPARE(added["addedFolder"]["name"], " Scenes ");
        // Folders share one order list with the commands, marked by the prefix "f:", and a new
        // folder goes to the end.
        QVERIFY(storedTree()["commandOrder"].back() == Json(QStringLiteral("f:") + folder));
        structured("kv2_update_command", Json{{"device_id", m_panel}, {"command_id", "ping"}, {"patch", Json{{"folderId", folder}}}});

        // Deleting a folder does three things that must stay together: it removes the folder,
        // clears folderId on its commands and takes its entry out of the order list. The commands
        // themselves remain.
        const Json deleted = structured("kv2_delete_command_folder", Json{{"device_id", m_panel}, {"folder_id", folder}});
        QCOMPARE(deleted["unfiledCommandIds"], Json::array({"ping"}));
        const Json stored = storedTree();
        QVERIFY(named(stored["commands"], "ping")["folderId"].is_null());
        for (const Json &entry : stored["commandOrder"])
            QVERIFY(entry != Json(QStringLiteral("f:") + folder));

        // Its commands can be patched and the layout saved afterwards.
        const Json renamed = structured("kv2_update_command", args(R"({"device_id":"%1","command_id":"ping","patch":{"name":"Ping 2"}})"));
        QCOMPARE(renamed["updatedCommand"]["name"], "Ping 2");
        // A whole save refuses a command with an unknown folderId, so this would fail if "ping"
        // still pointed to the deleted folder.
        QCOMPARE(structured("kv2_save_layout", Json{{"device_id", m_panel}, {"layout", readTree()}})["saved"], true);
    }

    void imageAssetsOnlyEverReachTheImageStore()
    {
        Json layout = readTree();
        // Used as a file name, this key would lead out of the directory the images are stored in.
        layout["imageAssets"] = Json{{"../x", Json{{"data", "aGk="}, {"contentType", "image/png"}}}};
        // The bad image does not stop the save: the layout is stored and the image is reported in
        // the warning.
        const Json saved = structured("kv2_save_layout", Json{{"device_id", m_panel}, {"layout", layout}});
        QCOMPARE(saved["saved"], true);
        QVERIFY2(jsonText(saved, "saveWarning").contains(QStringLiteral("rejected 1 image asset(s)")), qPrintable(jsonText(saved, "saveWarning")));
        // Searches the whole data root, hidden files included, so the image is found wherever
        // below it the name might have led.
        QDirIterator files(context().options().root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            QVERIFY2(files.next().section(u'/', -1) != QLatin1String("x"), qPrintable(files.filePath()));
        QVERIFY(!storedText(m_panel).contains(QStringLiteral("imageAssets")));
    }
};

// Runs on a QCoreApplication, which needs no display but still gives the event loop that the
// retrying checks depend on. The moc include below is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestMcpCollectionTools)
#include "tst_mcp_collection_tools.moc"
