// The agent's component tools on a real device and layout store: components
// added (one and in batches, dry run first), patched, removed with their
// group, variable and command clean-up, and nudged with clamping and the
// overview; every refusal leaves the stored layout as it was, byte for byte;
// and the overview labels read only the device's own open layout.
#include "layout_tool_harness.h"

#include "core/layout/document/layout_documents.h"
#include "core/layout/model/ui_component.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/layout_variable.h"
#include "core/mcp/layout/layout_overview.h"
#include "component_tool_rows.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;
using namespace kelzo::test;

namespace {

// One page "p1" (800 × 400) holding b1 (fires "solo", bound to its own
// variable, alone in group "g"), b2 and t1 (both fire "ping"), and a toggle
// button.
Json buttonsLayout()
{
    // The page is edited through a reference into the tree, so the assignments below change the
    // tree itself. The ids and bindings are chosen so that removing "b1" empties a group, frees a
    // variable and leaves a command unused, while removing "b2" does none of these.
    Json tree = layout::LayoutModel::empty().toJson();
    tree["canvasWidth"] = 800;
    tree["canvasHeight"] = 400;
    Json &page = tree["pages"][0];
    page["id"] = "p1";
    page["canvasWidth"] = 800;
    page["canvasHeight"] = 400;
    page["components"] = parseJson(R"([
        {"id":"b1","type":"button","text":"Solo","x":0,"y":0,"width":100,"height":40,"commandId":"solo","variableId":"b1",
         "groupIndexValues":{"index":0}},
        {"id":"b2","type":"button","text":"Ping","x":100,"y":0,"width":100,"height":40,"commandId":"ping"},
        {"id":"t1","type":"button","text":"Ping too","x":200,"y":0,"width":100,"height":40,"commandId":"ping","zIndex":1},
        {"id":"tg","type":"toggleButton","stateLabels":["Off","On"],"x":0,"y":100,"width":100,"height":40}])");
    // Both commands are built by the model so that they carry the keys the application writes.
    // "solo" has one user and "ping" has two, which is the difference the dangling reference
    // checks depend on.
    tree["commands"] = Json::array();
    for (const char *id : {"solo", "ping"})
        tree["commands"].push_back(layout::LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(id), layout::Protocol::tcp,
                                                                 QStringLiteral("X"), layout::PayloadFormat::string,
                                                                 QStringLiteral("127.0.0.1"), 9)
                                       .toJson());
    tree["variables"] = parseJson(R"([{"id":"b1","name":"Button b1","type":"string","value":"","pageId":"p1","componentId":"b1"}])");
    tree["buttonGroups"] = parseJson(R"([{"id":"g","name":"Solo","componentIds":["b1"],"commandTemplate":"","indexMappings":[]}])");
    return tree;
}

// Searches all pages in order and returns a copy of the first component with this id, or a null
// Json. The removal test uses the null result to show that a component is gone.
Json componentOf(const Json &tree, const char *id)
{
    for (const Json &page : tree["pages"])
        for (const Json &component : page["components"])
            if (component["id"] == id)
                return component;
    return Json();
}

} // namespace

// Each test calls a tool by name and then compares its answer with the stored text or with a
// layout document opened from the same store. The base class supplies the running bridge and the
// call helpers; the one field is the id of the device that init() makes.
class TestMcpComponentTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // Puts the device id in place of "%1". The marker stands inside quotes in the JSON, so the id
    // arrives as a string. The texts are read as UTF-8, and a second percent marker in one would
    // stay unfilled.
    Json args(const char *text) { return parseJson(QString::fromUtf8(text).arg(m_panel).toUtf8()); }

private Q_SLOTS:
    // Runs before each test function and each data row, so every run starts from buttonsLayout()
    // on a device of its own. The stored layout must raise no warning, otherwise later differences
    // could come from the starting data.
    void init()
    {
        startHarness();
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        const QString warning = waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(buttonsLayout())));
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    }
    void cleanup() { stopHarness(); }

    void batchAddThenUpdate()
    {
        const Json batch = parseJson(kTwoNewComponents);
        const QString before = storedText(m_panel);
        // The same batch goes in twice, first as a dry run. The stored text must be untouched in
        // between, so the real call cannot run into ids left behind by the preview.
        const Json preview = structured("kv2_batch_add_components", Json{{"device_id", m_panel}, {"components", batch}, {"dry_run", true}});
        QCOMPARE(preview["saved"], false);
        QCOMPARE(preview["addedCount"], 2);
        QCOMPARE(storedText(m_panel), before);

        const Json added = structured("kv2_batch_add_components", Json{{"device_id", m_panel}, {"components", batch}});
        QCOMPARE(added["saved"], true);
        // The preview reports the stamp of the layout as stored, so a strictly greater one shows
        // that the second call wrote a new version.
        QVERIFY(added["lastModifiedEpochMs"].get<qint64>() > preview["lastModifiedEpochMs"].get<qint64>());
        const Json dropdown = added["added"][0];
        const QString dropdownId = jsonText(dropdown["addedComponent"], "id");
        QVERIFY(dropdownId.startsWith(QStringLiteral("cmp-")));
        // Bound to a new variable of its own.
        QCOMPARE(jsonText(dropdown, "variableId"), dropdownId);
        // Two variables come into being: one named after the dropdown's generated id, and "lbl"
        // for the second component.
        QCOMPARE(added["autoCreatedVariableIds"], Json::array({dropdownId, "lbl"}));
        QCOMPARE(dropdown["addedComponent"]["options"], Json::array({"1", "2", "3"}));
        QStringList noted;
        for (const Json &note : dropdown["ignoredKeys"])
            noted << jsonText(note, "key");
        // The list is compared in order. It contains "options" although the component above did
        // get its options, so an entry here is a note on how a key was treated and does not always
        // mean that its value was dropped.
        QCOMPARE(noted, (QStringList{"style.fontSize", "options", "title", "fontSize"}));
        QCOMPARE(added["added"][1]["addedComponent"]["alignment"], "center");
        QCOMPARE(added["added"][1]["addedComponent"]["color"], 4281558732LL);

        Json stored = storedTree();
        QCOMPARE(componentOf(stored, "lbl")["alignment"], "center");
        bool found = false;
        // Both ids must match: the variable is named after the dropdown and also records it as its
        // owner. That ownership is what a later removal goes by when it clears up variables.
        for (const Json &variable : stored["variables"])
            found = found || (variable["id"] == dropdownId.toStdString() && variable["componentId"] == dropdownId.toStdString());
        QVERIFY2(found, stored["variables"].dump().c_str());

        // Two patches of one component apply in order; a style patch merges.
        const Json updates = parseJson(QString::fromUtf8(kThreeUpdates).arg(dropdownId).toUtf8());
        const Json dry = structured("kv2_batch_update_components", Json{{"device_id", m_panel}, {"updates", updates}, {"dry_run", true}});
        // Counts the patches, not the components they touch: three patches, two of them for b2.
        QCOMPARE(dry["count"], 3);
        QCOMPARE(dry["updated"][1]["wouldUpdateComponent"]["x"], 100);  // each preview starts from the stored component
        const Json updated = structured("kv2_batch_update_components", Json{{"device_id", m_panel}, {"updates", updates}});
        QCOMPARE(updated["saved"], true);
        const Json b2 = updated["updated"][1]["updatedComponent"];
        // The second patch has no "x" among its keys, so 120 comes from the first one. In the dry
        // run above the same entry still showed the stored 100, because previews do not build on
        // one another.
        QCOMPARE(b2["x"], 120);
        QCOMPARE(b2["y"], 10);
        QCOMPARE(b2["bold"], true);
        // Both keys must survive together: a patch that replaced the whole style object would
        // leave just its own.
        QCOMPARE(b2["style"], (Json{{"elevation", 2}, {"shadow", true}}));
        QCOMPARE(updated["updated"][1]["patched_keys"], Json::array({"bold", "style", "y"}));
        stored = storedTree();
        QCOMPARE(componentOf(stored, "b2")["x"], 120);
        QCOMPARE(componentOf(stored, dropdownId.toUtf8().constData())["displayLabels"], Json::array({"One", "Two", "Three"}));
    }

    void singleAddAndUpdate()
    {
        const Json added = structured("kv2_add_component",
                                      args(R"({"device_id":"%1","page_id":"p1","component":{"type":"slider","x":0,"y":300,
                                           "width":300,"height":40,"text":"Volume","orientation":"vertical","min":"0","max":100}})"));
        const QString id = jsonText(added["addedComponent"], "id");
        // The slider is given "text" and "orientation", and the stored component has "label" and
        // "vertical" instead. These are other spellings turned into the component's own fields,
        // not values that get lost.
        QCOMPARE(added["addedComponent"]["label"], "Volume");
        QCOMPARE(added["addedComponent"]["vertical"], true);
        QCOMPARE(jsonText(added, "variableId"), id);

        // Three kinds of key in one patch: "x" is applied, "id" leaves the component's id as it
        // was without failing the call, and "foo" is reported back. The update goes through
        // because at least one key has an effect.
        const Json moved = structured("kv2_update_component",
                                      Json{{"device_id", m_panel}, {"page_id", "p1"}, {"component_id", id},
                                           {"patch", Json{{"x", 40}, {"id", "other"}, {"foo", 1}}}});
        QCOMPARE(moved["updatedComponent"]["x"], 40);
        QCOMPARE(jsonText(moved["updatedComponent"], "id"), id);
        QCOMPARE(moved["ignoredKeys"][0]["key"], "foo");
        QVERIFY(!moved.contains("cleanupOnly"));
    }

    void removals()
    {
        const QString before = storedText(m_panel);
        // No dry_run is given and nothing is saved: removing a batch previews by default and needs
        // an explicit false to write. The repeated id and the empty one are deliberate, and the
        // real call below counts a single removal.
        const Json preview = structured("kv2_batch_remove_components",
                                        args(R"({"device_id":"%1","component_ids":["b1","b1",""]})"));
        QCOMPARE(preview["saved"], false);
        QCOMPARE(storedText(m_panel), before);
        const Json removed = structured("kv2_batch_remove_components",
                                        args(R"({"device_id":"%1","component_ids":["b1","b1",""],"dry_run":false})"));
        QCOMPARE(removed["saved"], true);
        QCOMPARE(removed["removedCount"], 1);
        QCOMPARE(removed["removed"], parseJson(R"([{"page_id":"p1","component_id":"b1","type":"button"}])"));
        QCOMPARE(removed["leftComponentIds"], Json::array({"b1"}));
        QCOMPARE(removed["removedVariableIds"], Json::array({"b1"}));
        QCOMPARE(removed["removedEmptyGroupIds"], Json::array({"g"}));
        // "solo" was fired by b1 alone. The command is named as left without a user, and the
        // answer then also has a note.
        QCOMPARE(removed["danglingReferences"], parseJson(R"({"commands":["solo"]})"));
        QVERIFY(removed.contains("note"));
        for (const char *key : {"removed", "leftComponentIds", "removedVariableIds", "removedEmptyGroupIds", "danglingReferences"})
            QCOMPARE(preview[key], removed[key]);  // the preview promised the same
        const Json stored = storedTree();
        QVERIFY(componentOf(stored, "b1").is_null());
        // Read with a default, so the check holds whether an emptied list is stored as [] or its
        // key is left out.
        QVERIFY(stored.value("buttonGroups", Json::array()).empty());
        QVERIFY(stored.value("variables", Json::array()).empty());

        // One component, at once; "ping" is still used by t1.
        const Json one = structured("kv2_remove_component", args(R"({"device_id":"%1","page_id":"p1","component_id":"b2"})"));
        QCOMPARE(one["removed"], "b2");
        QCOMPARE(one["leftGroup"], false);
        QCOMPARE(one["danglingReferences"], Json::object());
        QVERIFY(!one.contains("note"));
    }

    // A removed member's group counts the members left afresh, and a removed
    // control's own variable stays while another control is bound to it.
    void removalRecountsGroupAndKeepsUsedVariable()
    {
        // "vb2" names b2 as its owner but is also bound to t1, so ownership and use point to
        // different components. The group gets three members, and t1 starts with index 2, its
        // place in the list.
        Json tree = buttonsLayout();
        tree["pages"][0]["components"][1]["variableId"] = "vb2";
        tree["pages"][0]["components"][2]["variableId"] = "vb2";
        tree["pages"][0]["components"][2]["groupIndexValues"] = Json{{"index", 2}};
        tree["variables"].push_back(
            parseJson(R"({"id":"vb2","name":"Button b2","type":"string","value":"","pageId":"p1","componentId":"b2"})"));
        tree["buttonGroups"][0]["componentIds"] = Json::array({"b1", "b2", "t1"});
        QCOMPARE(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree))), QString());

        const Json first = structured("kv2_remove_component", args(R"({"device_id":"%1","page_id":"p1","component_id":"b1"})"));
        QCOMPARE(first["leftGroup"], true);
        Json stored = storedTree();
        QCOMPARE(stored["buttonGroups"][0]["componentIds"], Json::array({"b2", "t1"}));
        // The indices close up after the first member leaves: b2 moves to 0 and t1 from 2 to 1. If
        // the old numbers stayed, a mapped command would address the wrong output.
        QCOMPARE(componentOf(stored, "b2")["groupIndexValues"], (Json{{"index", 0}}));
        QCOMPARE(componentOf(stored, "t1")["groupIndexValues"], (Json{{"index", 1}}));

        const Json second = structured("kv2_batch_remove_components",
                                       args(R"({"device_id":"%1","component_ids":["b2"],"dry_run":false})"));
        // The owner is gone, but t1 is still bound to "vb2", so the variable stays. "solo", which
        // lost its user in the first removal, is not named again: the answer covers what this call
        // left behind.
        QCOMPARE(second["removedVariableIds"], Json::array());
        QCOMPARE(second["danglingReferences"], Json::object());
        stored = storedTree();
        // The one that remains is "vb2"; "b1" went together with its component in the first call.
        QCOMPARE(stored["variables"].size(), size_t(1));
        QCOMPARE(stored["variables"][0]["id"], "vb2");
        QCOMPARE(componentOf(stored, "t1")["groupIndexValues"], (Json{{"index", 0}}));
    }

    void nudgeWithClampAndOverview()
    {
        // An unknown id is listed under missingIds and the others still move, whereas the batch
        // removal refuses the whole call for one unknown id.
        const Json nudged = structured("kv2_batch_nudge_components",
                                       args(R"({"device_id":"%1","component_ids":["b2","t1","gone"],"dx":650,"dy":-20,
                                                "clamp":true,"include_overview":true})"));
        QCOMPARE(nudged["response_format"], "concise");
        QCOMPARE(nudged["nudgedIds"], Json::array({"b2", "t1"}));
        QCOMPARE(nudged["missingIds"], Json::array({"gone"}));
        const Json stored = storedTree();
        // The y of 0 − 20 is likewise held at 0. For t1, 200 + 650 = 850 is also brought back to
        // 700, so the two buttons end up in the same place.
        QCOMPARE(componentOf(stored, "b2")["x"], 700.0);  // 100 + 650 is past 800 − 100
        QCOMPARE(componentOf(stored, "t1")["y"], 0.0);
        const Json page = nudged["overview"]["pages"][0];
        QCOMPARE(page["components"][3], "t1 button [700,0,100,40] \"Ping too\"");  // highest zIndex drawn last
        // The drawing has 40 columns and 20 rows. On a page of 800 × 400 each cell is 20 × 20, so
        // a button 100 wide covers five columns: b1 at the left edge, b2 and t1 on top of each
        // other at the right.
        QCOMPARE(page["ascii"][0], "BBBBB..............................BBBBB");
        QCOMPARE(page["ascii"].size(), size_t(20));

        const Json detailed = structured("kv2_batch_nudge_components",
                                         args(R"({"device_id":"%1","component_ids":["b1"],"dx":-50,"response_format":"detailed",
                                                  "dry_run":true})"));
        // Without clamp a component may leave the page, so x becomes −50. dy is left out and
        // counts as 0.
        QCOMPARE(detailed["nudged"][0]["to"], (Json{{"x", -50.0}, {"y", 0.0}}));
        QCOMPARE(detailed["saved"], false);
        QCOMPARE(componentOf(storedTree(), "b1")["x"], 0);
    }

    void refusalsKeepTheStoredLayout_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 is the device
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("messageStart");
        // Codes and tool names are plain ASCII, but messages are read as UTF-8 because one of them
        // contains a dash outside Latin-1. An empty code means that the refusal must carry none.
        auto row = [](const char *name, const char *tool, const char *arguments, const char *code, const char *message) {
            QTest::newRow(name) << QString::fromLatin1(tool) << QByteArray(arguments) << QString::fromLatin1(code) << QString::fromUtf8(message);
        };
        row("placeholder", "kv2_add_component",
            R"({"device_id":"%1","page_id":"p1","component":{"type":"placeholder","x":0,"y":0,"width":9,"height":9}})", "",
            "type \"placeholder\" is rejected on add");
        row("taken id", "kv2_add_component",
            R"({"device_id":"%1","page_id":"p1","component":{"id":"b2","type":"button","x":0,"y":0,"width":9,"height":9}})",
            "duplicate_component_id", "add_component: component id \"b2\" is already used on page \"p1\"");
        // "n1" is not stored anywhere; it clashes with an earlier entry of the same call. The
        // message gives the zero-based position of the second entry, and the first one must not be
        // stored either.
        row("id taken earlier in the batch", "kv2_batch_add_components",
            R"({"device_id":"%1","components":[
                {"page_id":"p1","component":{"id":"n1","type":"button","x":0,"y":0,"width":9,"height":9}},
                {"page_id":"p1","component":{"id":"n1","type":"text","x":0,"y":0,"width":9,"height":9}}]})",
            "duplicate_component_id", "batch_add_components: components[1]: component id \"n1\" is already used");
        row("type change", "kv2_update_component",
            R"({"device_id":"%1","page_id":"p1","component_id":"b2","patch":{"type":"text"}})", "immutable_component_type",
            "update_component: type is immutable (have \"button\", patch tried \"text\")");
        // stateLabels belongs to toggle buttons. On a plain button nothing of this patch would
        // remain, and that is an error of its own rather than a save without changes.
        row("all-ignored patch", "kv2_update_component",
            R"({"device_id":"%1","page_id":"p1","component_id":"b2","patch":{"stateLabels":["a"]}})", "empty_effective_patch",
            "update_component: patch had no honored fields for type \"button\"");
        row("width below zero", "kv2_update_component",
            R"({"device_id":"%1","page_id":"p1","component_id":"b2","patch":{"width":-1}})", "",
            "Component width/height must be > 0");
        // Each field name is known, but commandId is an array. The refusal comes from reading the
        // component with the application's own reader, so a fault of type is caught before
        // anything is stored.
        row("the application's reader refuses", "kv2_add_component",
            R"({"device_id":"%1","page_id":"p1","component":{"type":"button","x":0,"y":0,"width":9,"height":9,"commandId":["a"]}})",
            "", "Component rejected: ");
        // "b2" exists and could be removed; it has to stay because the other id is unknown. The
        // call removes all of the ids or none.
        row("unknown id in a batch remove", "kv2_batch_remove_components",
            R"({"device_id":"%1","component_ids":["b2","nope"],"dry_run":false})", "unknown_component_ids",
            "batch_remove_components: unknown component_ids: nope");
        row("nudge with a bad format", "kv2_batch_nudge_components",
            R"({"device_id":"%1","component_ids":["b2"],"dx":5,"response_format":"full"})", "",
            "response_format must be \"concise\" or \"detailed\" (got: full)");
        row("dry run as text on a nudge", "kv2_batch_nudge_components",
            R"({"device_id":"%1","component_ids":["b2"],"dx":5,"dry_run":"true"})", "",
            "batch_nudge_components: \"dry_run\" must be true or false");
        // A text "false" must not pass for the boolean, because on this tool false is the value
        // that really removes components.
        row("dry run as text on a removal", "kv2_batch_remove_components",
            R"({"device_id":"%1","component_ids":["b2"],"dry_run":"false"})", "",
            "batch_remove_components: \"dry_run\" must be true or false");
        row("clamp as a number", "kv2_batch_nudge_components",
            R"({"device_id":"%1","component_ids":["b2"],"dx":5,"clamp":1})", "",
            "batch_nudge_components: \"clamp\" must be true or false");
        row("force as text", "kv2_update_component",
            R"({"device_id":"%1","page_id":"p1","component_id":"b2","patch":{"x":1},"force":"true"})", "",
            "update_component: \"force\" must be true or false");
        row("nudge nothing", "kv2_batch_nudge_components", R"({"device_id":"%1","component_ids":["b2"]})", "",
            "batch_nudge_components: dx and dy are both 0 — nothing to do");
    }
    void refusalsKeepTheStoredLayout()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QString, code);
        QFETCH(QString, messageStart);
        const QString before = storedText(m_panel);
        // The layout open meanwhile hears nothing and keeps its contents.
        const auto document = context().layoutDocuments().open(m_panel.toLongLong());
        // The open layout is remembered as text, time stamp included, so even a mere refresh of
        // the stamp would show.
        const QString open = toJsonText(document->layout().toJson());
        int notices = 0;
        connect(document.get(), &layout::LayoutDocument::changed, this, [&notices] { ++notices; });
        connect(document.get(), &layout::LayoutDocument::sessionChanged, this, [&notices] { ++notices; });
        const Json result = call(tool, args(arguments.constData()));
        QCOMPARE(result.value("isError", false), true);
        const Json body = refusalBody(result);
        QVERIFY2(jsonText(body, "error").startsWith(messageStart), qPrintable(jsonText(body, "error")));
        QCOMPARE(jsonText(body, "code"), code);
        QCOMPARE(storedText(m_panel), before);
        QCOMPARE(notices, 0);
        QCOMPARE(toJsonText(document->layout().toJson()), open);
        QCOMPARE(document->session(), layout::LayoutDocument::Session::closed);
        // No write from outside may be left queued for this document either, since the tool stored
        // nothing it could receive.
        QVERIFY(!document->hasOutsideWriteWaiting());
    }

    // An agent's edit stored while the layout is open reaches it as one
    // notice of the parts and components it changed: the components it left
    // and the variables keep their objects (and so their live values and
    // listeners). A change of the pages themselves is told as a replacement.
    void openLayoutHearsWhatChanged_data()
    {
        using Change = layout::LayoutChange;
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<int>("parts");  // 0: a replacement
        QTest::addColumn<QStringList>("componentIds");
        QTest::addColumn<QStringList>("variableIds");
        QTest::newRow("update") << "kv2_update_component"
                                << QByteArray(R"({"device_id":"%1","page_id":"p1","component_id":"b2","patch":{"text":"Pong","x":120}})")
                                << int(Change::components) << QStringList{"b2"} << QStringList();
        QTest::newRow("nudge two") << "kv2_batch_nudge_components"
                                   << QByteArray(R"({"device_id":"%1","component_ids":["b2","t1"],"dy":5})")
                                   << int(Change::components) << QStringList{"b2", "t1"} << QStringList();
        // b1 is the sole member of "g" and the owner of variable "b1", so one removal touches
        // three parts. They still have to arrive in a single notice.
        QTest::newRow("remove with its group and variable")
            << "kv2_remove_component" << QByteArray(R"({"device_id":"%1","page_id":"p1","component_id":"b1"})")
            << int(Change::components | Change::variables | Change::groups) << QStringList{"b1"} << QStringList{"b1"};
        // b2 has no variable of its own before it joins. Joining gives it one under its own id,
        // which is why the variables are among the changed parts.
        QTest::newRow("join a group") << "kv2_add_component_to_group"
                                      << QByteArray(R"({"device_id":"%1","group_id":"g","component_id":"b2"})")
                                      << int(Change::components | Change::variables | Change::groups) << QStringList{"b2"}
                                      << QStringList{"b2"};
        // Leaving a group is not a removal: b1 stays on the page and keeps its variable, so only
        // components and groups are reported. Removing the group itself, in the next row, gives
        // the same result.
        QTest::newRow("leave a group") << "kv2_remove_component_from_group"
                                       << QByteArray(R"({"device_id":"%1","component_id":"b1"})")
                                       << int(Change::components | Change::groups) << QStringList{"b1"} << QStringList();
        QTest::newRow("remove a group") << "kv2_remove_group" << QByteArray(R"({"device_id":"%1","group_id":"g"})")
                                        << int(Change::components | Change::groups) << QStringList{"b1"} << QStringList();
        QTest::newRow("make a group") << "kv2_add_group"
                                      << QByteArray(R"({"device_id":"%1","group":{"name":"Pair","componentIds":["b2"]}})")
                                      << int(Change::components | Change::variables | Change::groups) << QStringList{"b2"}
                                      << QStringList{"b2"};
        // The name belongs to the group alone. No component is named, and so the notice must have
        // no page id either.
        QTest::newRow("rename a group") << "kv2_update_group"
                                        << QByteArray(R"({"device_id":"%1","group_id":"g","patch":{"name":"Renamed"}})")
                                        << int(Change::groups) << QStringList() << QStringList();
        QTest::newRow("command") << "kv2_update_command"
                                 << QByteArray(R"({"device_id":"%1","command_id":"ping","patch":{"name":"Ping 2"}})")
                                 << int(Change::commands) << QStringList() << QStringList();
        // Zero stands for a replacement of the whole contents, as no single part covers a new
        // page.
        QTest::newRow("new page") << "kv2_add_page" << QByteArray(R"({"device_id":"%1","name":"Second"})") << 0
                                  << QStringList() << QStringList();
    }
    void openLayoutHearsWhatChanged()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(int, parts);
        QFETCH(QStringList, componentIds);
        QFETCH(QStringList, variableIds);
        const auto document = context().layoutDocuments().open(m_panel.toLongLong());
        // A reference into the open document, not a copy, so the checks after the call see the
        // updated layout. The two pointers taken next are the objects from before the call, to be
        // compared by identity afterwards.
        const layout::LayoutModel &layout = document->layout();
        const layout::ComponentPtr kept = layout.pages.first()->components.at(3);  // tg, never touched
        const auto variable = layout.variables.first();
        QList<layout::LayoutChange> heard;
        connect(document.get(), &layout::LayoutDocument::changed, this,
                [&heard](const layout::LayoutChange &change) { heard << change; });
        const Json result = call(tool, args(arguments.constData()));
        QVERIFY2(!result.value("isError", false), result.dump().c_str());
        // One call, one notice, however many parts it touched. Listeners that saw several would
        // pass through states that were never stored.
        QCOMPARE(heard.size(), 1);
        if (parts == 0) {
            QVERIFY(heard.first().replacesContents());
        } else {
            QCOMPARE(heard.first().parts, layout::LayoutChange::Parts(parts));
            QCOMPARE(heard.first().componentIds, componentIds);
            QCOMPARE(heard.first().variableIds, variableIds);
            QCOMPARE(heard.first().pageId, componentIds.isEmpty() ? QString() : QStringLiteral("p1"));
            // "tg" is found from the end of the list because removing b1 shifts the positions
            // before it. The comparison is of pointers: an equal component in a new object would
            // fail, since listeners hold on to the old one.
            QCOMPARE(layout.pages.first()->components.at(layout.pages.first()->components.size() - 1), kept);
            // Only rows that leave the variables alone can expect the first one to be the same
            // object; the removal of b1, for one, takes it out of the list.
            if (variableIds.isEmpty())
                QCOMPARE(layout.variables.first(), variable);
        }
        QVERIFY(!document->hasOutsideWriteWaiting());
        QCOMPARE(document->session(), layout::LayoutDocument::Session::closed);
        // Whichever way it came, the open layout is what was stored.
        const auto unstamped = [](Json object) {
            object.erase("lastModifiedEpochMs");
            return toJsonText(object);
        };
        QCOMPARE(unstamped(layout.toJson()),
                 unstamped(layout::LayoutModel::fromJson(parseJson(storedText(m_panel).toUtf8())).toJson()));
        QVERIFY(!document->isDirty());
    }

    // The agent's edit is told as what the agent changed, against the layout
    // it started from: a live value the open layout holds in edit mode (not
    // stored while editing) is no change of the agent's and stays, the
    // session stays open and clean, and nothing waits.
    void agentEditKeepsWhatItDidNotChange()
    {
        const auto document = context().layoutDocuments().open(m_panel.toLongLong());
        // Editing has to be on before the value is set: in this mode the live value stays in the
        // open layout and is not stored, which makes the open layout and the stored one differ at
        // the moment of the agent's edit.
        document->setEditing(true);
        QCOMPARE(document->session(), layout::LayoutDocument::Session::clean);
        document->variables().setVariableValue(QStringLiteral("b1"), Json("live"));
        const layout::ComponentPtr edited = document->layout().pages.first()->components.at(1);
        QList<layout::LayoutChange> heard;
        connect(document.get(), &layout::LayoutDocument::changed, this,
                [&heard](const layout::LayoutChange &change) { heard << change; });
        const Json result = call("kv2_update_component",
                                 args(R"({"device_id":"%1","page_id":"p1","component_id":"b2","patch":{"x":140}})"));
        QVERIFY2(!result.value("isError", false), result.dump().c_str());
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().parts, layout::LayoutChange::Parts(layout::LayoutChange::components));
        QCOMPARE(heard.first().componentIds, QStringList{"b2"});
        QCOMPARE(heard.first().pageId, QStringLiteral("p1"));
        QCOMPARE(document->layout().pages.first()->components.at(1)->x, 140.0);
        // The edited component is a new object with the new x, while the variable checked next
        // keeps its live value. A plain reload from the store would have put back the stored empty
        // text.
        QVERIFY(document->layout().pages.first()->components.at(1) != edited);
        QCOMPARE(document->variables().getVariable(QStringLiteral("b1"))->value(), Json("live"));
        QCOMPARE(document->session(), layout::LayoutDocument::Session::clean);
        QVERIFY(!document->hasOutsideWriteWaiting());
        // The open layout has to take over the new stamp along with the change. With the old one
        // it would look outdated beside the very layout it has just received.
        QCOMPARE(document->layout().lastModifiedEpochMs, storedTree()["lastModifiedEpochMs"].get<qint64>());
        // Undone by the next discard to what was stored.
        document->discard();
        QCOMPARE(document->layout().pages.first()->components.at(1)->x, 140.0);
    }

    void bridgeComponentCheck()
    {
        // The check answers with an optional message: the text of the complaint for an unknown
        // type, and nothing for a component that can be used.
        QVERIFY(m_bridge->validateComponent(parseJson(R"({"type":"knob","id":"k"})"))->contains(QStringLiteral("Unknown component type: knob")));
        QVERIFY(!m_bridge->validateComponent(parseJson(R"({"type":"button","id":"b","x":0,"y":0,"width":9,"height":9})")));
    }

    void oversizeBatchesAreRefused_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << "kv2_batch_add_components" << "components" << "batch_add_components: refusing 513 components (max 512)";
        QTest::newRow("update") << "kv2_batch_update_components" << "updates" << "batch_update_components: refusing 513 updates (max 512)";
        QTest::newRow("remove") << "kv2_batch_remove_components" << "component_ids"
                                << "batch_remove_components: refusing 513 component_ids (max 512)";
    }
    void oversizeBatchesAreRefused()
    {
        QFETCH(QString, tool);
        QFETCH(QString, key);
        QFETCH(QString, message);
        const QString before = storedText(m_panel);
        // The entries would not do as real work: they have neither a component nor a patch, and
        // the removal names the same id 513 times. The answer must still be about the number, so
        // the limit is tested on the raw list, before entries are read or repeats dropped.
        const Json entry = key == QLatin1String("component_ids") ? Json("b2") : Json{{"page_id", "p1"}, {"component_id", "b2"}};
        // Json(513, entry) in parentheses makes an array of 513 copies; with braces it would be an
        // array of two values. dry_run is false so that a batch let through would really write.
        const Json result = call(tool, Json{{"device_id", m_panel}, {key.toStdString(), Json(513, entry)}, {"dry_run", false}});
        QCOMPARE(jsonText(refusalBody(result), "error"), message);
        QCOMPARE(storedText(m_panel), before);
    }

    // Device B's open layout has a variable with the id of A's: A's overview
    // shows A's stored value, then its own open layout's value once open.
    void overviewReadsOnlyItsOwnDevice()
    {
        // This tree is handed straight to the overview and is not the stored layout. Its "lo" and
        // "hi" match the labels "Low" and "High" by position, so the label drawn tells which value
        // was read.
        const Json tree = parseJson(R"({"pages":[{"id":"p1","components":[
            {"id":"b1","type":"toggleButton","stateLabels":["Low","High"],"stateValues":["lo","hi"],"variableId":"b1",
             "x":0,"y":0,"width":100,"height":40}]}],
            "variables":[{"id":"b1","name":"Level","type":"string","value":"lo"}]})");
        const auto level = [](const char *value) {
            return std::make_shared<layout::LayoutVariable>(QStringLiteral("b1"), QStringLiteral("Level"), layout::VariableType::string,
                                                            Json(value));
        };
        // The other device's document holds "hi" under the same variable id. A lookup by variable
        // id alone would draw "High" for this device, too.
        const QString other = addDevice("-2", "192.168.1.31");
        const auto otherDocument = context().layoutDocuments().open(other.toLongLong());
        QVERIFY(otherDocument && otherDocument->addVariable(level("hi")));
        QCOMPARE(layoutOverviewBundle(tree, *m_bridge, m_panel)["pages"][0]["components"][0],
                 "b1 toggleButton [0,0,100,40] \"Low\"");
        const auto ownDocument = context().layoutDocuments().open(m_panel.toLongLong());
        QVERIFY(ownDocument);  // the stored layout has "b1" already
        // Now the device's own document is open, and its live value goes before the "lo" in the
        // tree, which turns the label from "Low" to "High".
        ownDocument->variables().setVariableValue(QStringLiteral("b1"), Json("hi"));
        QCOMPARE(layoutOverviewBundle(tree, *m_bridge, m_panel)["pages"][0]["components"][0],
                 "b1 toggleButton [0,0,100,40] \"High\"");

        // The same overview reached through a tool, which reads the stored layout: there b1 is a
        // plain button with the text "Solo", not the toggle button of the tree above.
        const Json metrics = structured("kv2_get_layout_metrics", args(R"({"device_id":"%1","page_id":"p1","include_overview":true})"));
        QCOMPARE(metrics["overview"]["pages"][0]["components"][0], "b1 button [0,0,100,40] \"Solo\"");
    }

    void overviewDrawing_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("painted");  // cells not "."
        // The page gives no canvas size, so 1920 × 1080 is assumed and the component fills all 40
        // × 20 = 800 cells.
        QTest::newRow("default canvas, whole") << QByteArray(R"({"id":"p","components":[{"id":"a","type":"text","x":0,"y":0,"width":1920,"height":1080}]})")
                                               << "a text [0,0,1920,1080] \"\"" << 800;
        // A cell stands for 48 × 54 units here, yet a component of one unit still paints one, so
        // small parts do not vanish from the drawing.
        QTest::newRow("one pixel") << QByteArray(R"({"id":"p","components":[{"id":"a","type":"image","x":0,"y":0,"width":1,"height":1}]})")
                                   << "a image [0,0,1,1] \"\"" << 1;
        // On a 100 × 100 page a cell is 2.5 wide and 5 high. Of the span from −10 to 10 the
        // visible 10 units cover four columns in one row. Being cut at the edge is marked with
        // CLIP, and a background colour is printed when there is one.
        QTest::newRow("left of the canvas") << QByteArray(R"({"id":"p","canvasWidth":100,"canvasHeight":100,
                                                "components":[{"id":"a","type":"button","x":-10,"y":0,"width":20,"height":5,"backgroundColor":7}]})")
                                            << "a button [-10,0,20,5] \"\" bg=7 CLIP" << 4;
        // The right edge lies at 100.5, half a unit past the page, and is not marked as cut; the
        // grid tool allows the same half unit. The x of 90.5 is printed as 91, while columns 36 to
        // 39 are painted.
        QTest::newRow("half a pixel over") << QByteArray(R"({"id":"p","canvasWidth":100,"canvasHeight":100,
                                               "components":[{"id":"a","type":"button","x":90.5,"y":0,"width":10,"height":5}]})")
                                           << "a button [91,0,10,5] \"\"" << 4;
        // A component without width paints nothing but still has its line, so it can be found and
        // corrected.
        QTest::newRow("zero width") << QByteArray(R"({"id":"p","components":[{"id":"a","type":"text","text":"Hi","x":5,"y":5,"width":0,"height":9}]})")
                                    << "a text [5,5,0,9] \"Hi\"" << 0;
    }
    void overviewDrawing()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, line);
        QFETCH(int, painted);
        const Json tree{{"pages", Json::array({parseJson(page)})}};
        const Json overview = layoutOverviewBundle(tree, *m_bridge, m_panel)["pages"][0];
        QCOMPARE(QString::fromStdString(overview["components"][0].get<std::string>()), line);
        int count = 0;
        // Painted cells are counted as the row's length less its dots, whatever letter stands for
        // the type.
        for (const Json &row : overview["ascii"])
            count += int(QString::fromStdString(row.get<std::string>()).size() - QString::fromStdString(row.get<std::string>()).count(QLatin1Char('.')));
        QCOMPARE(count, painted);
        // Asking for a page id that the tree does not have gives an empty list of pages, not an
        // error and not all pages.
        QCOMPARE(layoutOverviewBundle(tree, *m_bridge, m_panel, Json("other"))["pages"], Json::array());
    }
};

// No display is needed: a QCoreApplication supplies the event loop on which the asynchronous saves
// and the document notices depend.
QTEST_GUILESS_MAIN(TestMcpComponentTools)
#include "tst_mcp_component_tools.moc"
