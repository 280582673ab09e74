// The agent's review tools on a real device and layout store: the design
// review with its count summary, the done-check with layout counts and
// binding blunders, and the review's fix plans previewed, then applied in one
// commit. A refused or empty fix run leaves the stored layout byte for byte
// as it was.
#include "layout_tool_harness.h"

#include "core/layout/document/layout_document.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/review_tools.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Page p1: the broken control x1 (kept as its placeholder), the button b1
// bound to the missing command "ghost", the button b2 on the command c1.
// Group g1 lists x1 and the gone "zz" and shares the missing "nocmd".
Json brokenLayout()
{
    // Starting from an empty model's JSON gives the layout the other top-level fields as the model
    // itself writes them, so the function replaces just pages, commands and buttonGroups. The
    // verify test relies on this when it expects 0 variables and 0 macros.
    Json tree = layout::LayoutModel::empty().toJson();
    // The order of the components matters to the tests: x1, b1, b2 are indexes 0, 1 and 2, and
    // once x1 is removed b1 moves to index 0. The rectangles stay apart (b1 covers x 100 to 300,
    // b2 x 400 to 600, x1 starts at y 600), so no overlap mixes with the planted faults.
    tree["pages"] = parseJson(R"([{"id":"p1","name":"Main","canvasWidth":1920,"canvasHeight":1080,"components":[
        {"id":"x1","type":"placeholder","x":600,"y":600,"width":200,"height":100,"placeholderOriginalType":"gauge",
         "placeholderParseError":"unknown kind","placeholderRaw":{"id":"x1","type":"gauge"}},
        {"id":"b1","type":"button","text":"Go","x":100,"y":100,"width":200,"height":100,"commandId":"ghost"},
        {"id":"b2","type":"button","text":"On","x":400,"y":100,"width":200,"height":100,"commandId":"c1"}]}])");
    // c1 is the one command that exists, so b2's binding resolves while "ghost" and "nocmd" do
    // not. It is built by the model's own factory and serialised, which gives it the fields a
    // stored command has.
    tree["commands"] = Json::array({layout::LayoutCommand::custom(QStringLiteral("c1"), QStringLiteral("On"), layout::Protocol::tcp,
                                                                  QStringLiteral("ON"), layout::PayloadFormat::string,
                                                                  QStringLiteral("127.0.0.1"), 9)
                                        .toJson()});
    // The group carries two separate faults, the stale member "zz" and the missing shared command.
    // With b1's "ghost" they make the three integrity issues the review test counts. x1 still
    // exists here, so it is not yet a stale member.
    tree["buttonGroups"] = parseJson(R"([{"id":"g1","name":"G","componentIds":["x1","zz"],"sharedCommandId":"nocmd",
                                          "commandTemplate":"","indexMappings":[]}])");
    return tree;
}

// Page jumps to pages that do not exist: one "missingPage" each.
Json missingPagesLayout(int count)
{
    Json tree = layout::LayoutModel::empty().toJson();
    Json components = Json::array();
    // Eight buttons to a row, 220 apart across and 160 down, keep the 200 by 100 buttons from
    // touching. The last of 41 (i = 40) lands in column 0 of row 5, at x 40 and y 840, and still
    // ends inside the 1080 high canvas.
    for (int i = 0; i < count; ++i)
        components.push_back(Json{{"id", QStringLiteral("j%1").arg(i)}, {"type", "pageJumpButton"}, {"text", "Go"},
                                  {"x", 40 + (i % 8) * 220}, {"y", 40 + (i / 8) * 160}, {"width", 200}, {"height", 100},
                                  {"targetPageId", QStringLiteral("nowhere%1").arg(i)}});
    tree["pages"] = Json::array({Json{{"id", "p1"}, {"name", "Main"}, {"canvasWidth", 1920}, {"canvasHeight", 1080},
                                      {"components", components}}});
    // The layout names its design target here, whereas brokenLayout() sets none and its review
    // reports an inferred one.
    tree["metadata"] = Json{{"designTarget", "pc_1080"}};
    return tree;
}

// Returns the keys in the order the object iterates them, so a comparison with a QStringList
// checks the field order as well as the names. Expected lists such as "$defs", "type",
// "properties", "required" are not alphabetical: the tests count on Json keeping insertion order.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// Builds the input for planReviewFix(). Severity and message are the same for every row; the
// message "m" comes back as the "reason" of an expected plan. Passing std::nullopt for the page or
// component stands for a finding that names none, and the default fix is an empty object, not
// null.
layout::DesignReviewObservation observation(const char *rule, std::optional<QString> pageId, std::optional<QString> componentId,
                                            Json fix = Json::object())
{
    layout::DesignReviewObservation out;
    out.rule = QString::fromLatin1(rule);
    out.severity = layout::DesignReviewSeverity::concern;
    out.message = QStringLiteral("m");
    out.pageId = std::move(pageId);
    out.componentId = std::move(componentId);
    out.fix = std::move(fix);
    return out;
}

} // namespace

// QTest::addColumn and QFETCH carry the observation through the data table as a metatype. The
// macro has to stand at global scope, outside the anonymous namespace, hence the fully qualified
// name.
Q_DECLARE_METATYPE(kelzo::layout::DesignReviewObservation)

class TestMcpReviewTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    // Arguments for a call on the device that init() made. The extra keys are merged last, so they
    // would replace "device_id" if they named it. Tests on another device build their arguments by
    // hand instead.
    Json args(Json extra = Json::object())
    {
        Json out{{"device_id", m_panel}};
        out.update(extra);
        return out;
    }
    QString errorText(const Json &result) { return jsonText(refusalBody(result), "error"); }

private Q_SLOTS:
    // Runs before each test function and each data row, so every one starts with its own harness
    // and a freshly stored broken layout, and the changes of one test do not reach the next. If a
    // check fails here, Qt Test does not run the test function.
    void init()
    {
        startHarness();
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        // The layout goes in through the bridge, not through an agent tool, and the bridge takes
        // it with its broken control and dangling ids. waitTask() gives back an error text, so
        // empty means stored.
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(brokenLayout()))).isEmpty());
    }
    void cleanup() { stopHarness(); }

    void registeredBetweenMetricsAndAddPage()
    {
        // Filtering by prefix keeps the order in which the server holds its tools and drops the
        // others, so a tool without the prefix placed between these does not disturb the
        // comparison.
        QStringList kv2;
        for (const McpTool &tool : m_server->tools())
            if (tool.name.startsWith(QLatin1String("kv2_")))
                kv2 << tool.name;
        // The slice starts one before the review tool to take in its predecessor, then runs
        // through its three successors. If the tool were not registered, indexOf() would give -1
        // and the slice could not contain it, so the comparison would fail.
        const qsizetype first = kv2.indexOf(QStringLiteral("kv2_review_layout"));
        QCOMPARE(kv2.mid(first - 1, 5), (QStringList{"kv2_get_layout_metrics", "kv2_review_layout", "kv2_verify_layout",
                                                     "kv2_apply_review_fixes", "kv2_add_page"}));
        // The review tool is registered but not listed. It can still be called by name, as the
        // later tests do; the other two are both registered and listed.
        QVERIFY(!isListed(QStringLiteral("kv2_review_layout")));
        QVERIFY(isListed(QStringLiteral("kv2_verify_layout")) && isListed(QStringLiteral("kv2_apply_review_fixes")));
        // The result of findTool() is dereferenced without a check: the order comparison above has
        // already ended the test if the tool is missing.
        const Json fixes = m_server->findTool(QStringLiteral("kv2_apply_review_fixes"))->inputSchema;
        QCOMPARE(keysOf(fixes), (QStringList{"$defs", "type", "properties", "required"}));
        QCOMPARE(keysOf(fixes["$defs"]), QStringList{"expectedVersion"});
    }

    void reviewCountsTheFindings()
    {
        const Json review = structured("kv2_review_layout", args());
        QCOMPARE(keysOf(review), (QStringList{"device_id", "target", "observationCount", "summary", "observations"}));
        // Without "target_id" the review picks the target itself and says so in "source". The call
        // further down passes one and gets "parameter" in the same field.
        QCOMPARE(review["target"]["source"], "inferred");
        QCOMPARE(review["target"]["id"], "pc_1080");
        const Json &summary = review["summary"];
        QCOMPARE(keysOf(summary),
                 (QStringList{"bySeverity", "byRule", "overlapCount", "interactiveCollisionCount", "passiveOverlapCount",
                              "brokenControlCount", "textMayClipCount", "integrityIssueCount", "concernCount", "hasOverlaps",
                              "hasInteractiveCollisions", "hasPassiveOverlaps", "hasBrokenControls", "hasTextMayClip",
                              "hasIntegrityIssues", "checkFirst", "commandIdSource", "deviceLibraryCommandCount"}));
        QCOMPARE(summary["brokenControlCount"], 1);
        QCOMPARE(summary["byRule"]["missingCommand"], 1);
        QCOMPARE(summary["byRule"]["buttonGroupStaleComponentIds"], 1);
        QCOMPARE(summary["byRule"]["buttonGroupMissingSharedCommand"], 1);
        // The three are b1's missing command, g1's stale member and g1's missing shared command.
        // The broken control x1 has its own count and is not added to this one.
        QCOMPARE(summary["integrityIssueCount"], 3);
        QCOMPARE(summary["hasIntegrityIssues"], true);
        QCOMPARE(summary["commandIdSource"], "layout_only");
        QCOMPARE(summary["deviceLibraryCommandCount"], 0);
        // The count and the list must agree: for this layout no finding is counted without being
        // listed.
        QCOMPARE(review["observationCount"], review["observations"].size());

        const Json given = structured("kv2_review_layout", args({{"target_id", "ipad_air"}, {"include_overview", true}}));
        QCOMPARE(given["target"]["source"], "parameter");
        QVERIFY(given.contains("overview"));
        // An unknown target is refused with its id in the message, unlike an unknown page, which
        // the next call shows to be accepted and to match nothing: x1 is on p1, so the broken
        // control count falls from 1 to 0.
        QCOMPARE(errorText(call("kv2_review_layout", args({{"target_id", "wall_8k"}}))), QStringLiteral("Unknown design target: wall_8k"));
        const Json nowhere = structured("kv2_review_layout", args({{"page_id", "nope"}}));
        QCOMPARE(nowhere["summary"]["brokenControlCount"], 0);
    }

    void verifyGivesTheVerdict()
    {
        const Json verify = structured("kv2_verify_layout", args());
        QCOMPARE(verify["ok"], false);
        // The placeholder x1 counts as a component, which makes three. The group counts as one
        // although neither of its members is a working control.
        QCOMPARE(verify["counts"], parseJson(R"({"pages":1,"components":3,"emptyPages":0,"commands":1,"variables":0,"groups":1,
                                                 "macros":0})"));
        QCOMPARE(verify["hasLayout"], true);
        QCOMPARE(verify["bootstrap"], false);
        // Either opening will do, because the layout has both review findings and dangling
        // bindings; the test does not fix which of the two the tool speaks of first.
        QVERIFY(jsonText(verify, "next").startsWith(QStringLiteral("Concerns remain")) || jsonText(verify, "next").startsWith(QStringLiteral("Binding blunders remain")));
        const Json scoped = structured("kv2_verify_layout", args({{"page_id", "nope"}}));
        QCOMPARE(scoped["page_id"], "nope");
        QCOMPARE(scoped["counts"]["components"], 3);  // counts cover the whole layout
    }

    // Only the named codes are expanded; blank ones and a non-list count for nothing.
    void verifyExpandsNamedBlunderCodes()
    {
        Json tree = brokenLayout();
        Json noPort = layout::LayoutCommand::custom(QStringLiteral("c2"), QStringLiteral("No port"), layout::Protocol::tcp,
                                                    QStringLiteral("X"), layout::PayloadFormat::string, QStringLiteral("127.0.0.1"), 0)
                          .toJson();
        // The factory takes a number for the port, so the command is made with 0 and the field is
        // then set to null in the JSON. The code under test is about a port that is absent, which
        // null stands for.
        noPort["port"] = nullptr;
        tree["commands"].push_back(noPort);
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree))).isEmpty());
        const Json expanded = structured("kv2_verify_layout", args({{"codes", {" ", "tcp_missing_port"}}}));
        QCOMPARE(expanded["blundersExpanded"].size(), size_t(1));
        QCOMPARE(expanded["blundersExpanded"][0]["code"], "tcp_missing_port");
        // Naming codes adds the expanded entries beside the ordinary "blunders" field and does not
        // replace it.
        QVERIFY(expanded.contains("blunders"));
        QVERIFY(!structured("kv2_verify_layout", args({{"codes", "tcp_missing_port"}})).contains("blundersExpanded"));
    }

    void fixesPreviewThenApply()
    {
        const QString before = storedText(m_panel);
        // No "dry_run" is passed, so this also checks that a preview is the default: saving takes
        // an explicit false.
        const Json preview = structured("kv2_apply_review_fixes", args());
        QCOMPARE(preview["dry_run"], true);
        QCOMPARE(preview["saved"], false);
        QCOMPARE(preview["appliedCount"], 0);
        QVERIFY(!preview.contains("applied"));
        // The layout holds four planted findings that have a plan: x1, "ghost", "zz" and "nocmd".
        // The test asks for at least three, so it leaves room for the exact number to differ.
        QVERIFY(preview["plannedCount"].get<int>() >= 3);
        QCOMPARE(preview["next"], "Re-run with dry_run:false to persist these fixes, then kv2_review_layout.");
        QCOMPARE(storedText(m_panel), before);

        const Json applied = structured("kv2_apply_review_fixes", args({{"dry_run", false}}));
        QCOMPARE(applied["saved"], true);
        QCOMPARE(applied["next"], "Call kv2_review_layout to confirm remaining observations.");
        // Removing x1 and pruning "zz" leave g1 empty, so it is dropped: the
        // plan for its shared command finds no group and is not applied.
        bool missingTarget = false;
        for (const Json &entry : applied["skipped"])
            missingTarget = missingTarget || entry["reason"] == "target_missing";
        QVERIFY(missingTarget);
        // Exactly one planned fix is lost, the one for g1's shared command. With four plans, for
        // example, three would be applied.
        QCOMPARE(applied["appliedCount"].get<int>() + 1, applied["plannedCount"].get<int>());
        const Json stored = parseJson(storedText(m_panel).toUtf8());
        QCOMPARE(stored["lastModifiedEpochMs"], applied["lastModifiedEpochMs"]);
        // Without x1 two components are left and b1 is at index 0. The check after this one passes
        // "ghost" as the fallback, so a missing "commandId" key would fail it just as an uncleared
        // one would.
        QCOMPARE(stored["pages"][0]["components"].size(), size_t(2));
        // A button writes every field it has: the cleared command as null.
        QVERIFY(stored["pages"][0]["components"][0].value("commandId", Json("ghost")).is_null());

        const Json verify = structured("kv2_verify_layout", args());
        QCOMPARE(verify["ok"], true);
        QCOMPARE(verify["next"], "Layout looks coherent.");
        // With nothing left to fix, even a run with dry_run false must not write. Comparing the
        // whole text also catches a save that would change nothing but the modification time.
        const QString clean = storedText(m_panel);
        const Json nothing = structured("kv2_apply_review_fixes", args({{"dry_run", false}}));
        QCOMPARE(nothing["saved"], false);
        QCOMPARE(storedText(m_panel), clean);
    }

    // Fixes applied while the layout is open reach it as one notice of the
    // components and groups they changed; the untouched button keeps its
    // object, and the open layout is what was stored.
    void openLayoutHearsTheFixes()
    {
        // The document has to be open before the fixes run, since the test is about how a commit
        // reaches a layout already in memory. The reference taken next points into that live
        // model, so the later reads see the changed state.
        const auto document = context().layoutDocuments().open(m_panel.toLongLong());
        const layout::LayoutModel &layout = document->layout();
        // Holding the pointer to b2 lets the test compare identity later: an equal but newly built
        // button would not pass.
        const layout::ComponentPtr kept = layout.pages.first()->components.at(2);  // b2, never touched
        QList<layout::LayoutChange> heard;
        connect(document.get(), &layout::LayoutDocument::changed, this,
                [&heard](const layout::LayoutChange &change) { heard << change; });
        QCOMPARE(structured("kv2_apply_review_fixes", args({{"dry_run", false}}))["saved"], true);
        // The notice may arrive after the tool has answered, so the check keeps the event loop
        // running until it does. One entry for several fixes shows that they were committed
        // together.
        QTRY_COMPARE(heard.size(), 1);
        QVERIFY(!heard.first().replacesContents());
        QCOMPARE(heard.first().parts, layout::LayoutChange::Parts(layout::LayoutChange::components | layout::LayoutChange::groups));
        QCOMPARE(heard.first().pageId, QStringLiteral("p1"));
        // The removed x1 is named as well as the patched b1, so a listener learns of removals from
        // the same list. b2 is absent because nothing in it changed.
        QCOMPARE(heard.first().componentIds, (QStringList{"x1", "b1"}));
        QCOMPARE(layout.pages.first()->components.size(), 2);
        QCOMPARE(layout.pages.first()->components.last(), kept);
        QVERIFY(layout.buttonGroups.isEmpty());
        QCOMPARE(toJsonText(layout.toJson()), storedText(m_panel));
        // The changes came from a commit that is already stored, so the open document must not ask
        // to be saved again.
        QVERIFY(!document->isDirty());
    }

    void refusedFixesStoreNothing_data()
    {
        QTest::addColumn<Json>("extra");
        QTest::addColumn<bool>("premade");
        QTest::addColumn<QString>("code");
        QTest::newRow("stale version") << Json{{"dry_run", false}, {"expected_version", 1}} << false << "layout_conflict";
        QTest::newRow("premade surface") << Json{{"dry_run", false}} << true << "non_kv2_surface";
        // The text "false" must be refused, not read as a boolean, and certainly not taken as
        // leave to write. The empty code means that the row checks the error flag alone and leaves
        // the refusal's code unexamined.
        QTest::newRow("text flag") << Json{{"dry_run", "false"}} << false << "";
    }
    void refusedFixesStoreNothing()
    {
        QFETCH(Json, extra);
        QFETCH(bool, premade);
        QFETCH(QString, code);
        // The premade row needs a second device and stores the same broken layout on it first.
        // There is therefore something to fix, and the refusal is due to the kind of surface, not
        // to a lack of fixes.
        const QString device = premade ? addDevice("719") : m_panel;
        if (premade)
            QVERIFY(waitTask(m_bridge->saveLayoutJson(device, toJsonText(brokenLayout()))).isEmpty());
        const QString before = storedText(device);
        Json arguments{{"device_id", device}};
        arguments.update(extra);
        const Json result = call("kv2_apply_review_fixes", arguments);
        // The fallback false makes a result without "isError" fail here, so a call that went
        // through cannot pass for a refusal.
        QCOMPARE(result.value("isError", false), true);
        if (!code.isEmpty())
            QCOMPARE(jsonText(refusalBody(result), "code"), code);
        QCOMPARE(storedText(device), before);
    }

    // Not selected, no automatic fix, and only the first 40 listed.
    void skippedEntriesListed()
    {
        // 41 findings are one more than the list holds, which makes the cap visible:
        // "skippedCount" gives 41 while "skipped" has 40 entries.
        const QString device = addDevice("-2");
        QVERIFY(waitTask(m_bridge->saveLayoutJson(device, toJsonText(missingPagesLayout(41)))).isEmpty());
        const Json listedRule = structured("kv2_apply_review_fixes", Json{{"device_id", device}, {"rules", {"missingPage"}}});
        QCOMPARE(listedRule["plannedCount"], 0);
        QCOMPARE(listedRule["skippedCount"], 41);
        QCOMPARE(listedRule["skipped"].size(), size_t(40));
        QCOMPARE(listedRule["skipped"][0]["reason"], "no_auto_fix");
        QVERIFY(listedRule["skipped"][0].contains("message"));
        // With another rule selected the same findings get a different reason, so selection is
        // judged before the question of whether a fix exists. The entry is compared whole, which
        // shows that it carries no "message", unlike the "no_auto_fix" entries above.
        const Json other = structured("kv2_apply_review_fixes", Json{{"device_id", device}, {"rules", {"textMayClip"}}});
        QCOMPARE(other["skipped"][0], parseJson(R"({"rule":"missingPage","componentId":"j0","reason":"rule_not_selected"})"));
    }

    void planPerRule_data()
    {
        QTest::addColumn<layout::DesignReviewObservation>("given");
        QTest::addColumn<Json>("plan");  // null: no plan
        // The example patch names c9 while the observation names b1, so the expected plan shows
        // which id wins: the one in the patch example.
        const Json patch = Json{{"patchExample", Json{{"component_id", "c9"}, {"patch", Json{{"commandId", nullptr}}}}}};
        QTest::newRow("broken control") << observation("brokenControl", "p1", "x1")
                                        << parseJson(R"({"action":"remove_component","rule":"brokenControl","page_id":"p1",
                                                         "component_id":"x1","reason":"m"})");
        // A removal needs a page to look in, so without one there is no plan. A patch is less
        // strict: the missing variable row below gets its plan with "page_id" null.
        QTest::newRow("broken control without page") << observation("brokenControl", std::nullopt, "x1") << Json();
        QTest::newRow("missing command") << observation("missingCommand", "p1", "b1", patch)
                                         << parseJson(R"({"action":"patch_component","rule":"missingCommand","component_id":"c9",
                                                          "page_id":"p1","patch":{"commandId":null},"reason":"m"})");
        // The patch example has no component id here, so the plan falls back to the observation's
        // b1. The empty patch is kept for this rule, whereas the next row shows that for clipped
        // text an empty patch means no plan.
        QTest::newRow("missing variable, empty patch")
            << observation("missingVariable", std::nullopt, "b1", Json{{"patchExample", Json{{"patch", Json::object()}}}})
            << parseJson(R"({"action":"patch_component","rule":"missingVariable","component_id":"b1","page_id":null,"patch":{},
                             "reason":"m"})");
        QTest::newRow("clip with empty patch")
            << observation("textMayClip", "p1", "b1", Json{{"patchExample", Json{{"patch", Json::object()}}}}) << Json();
        QTest::newRow("orphan membership") << observation("orphanGroupMembership", "p1", "b1")
                                           << parseJson(R"({"action":"patch_component","rule":"orphanGroupMembership",
                                                            "component_id":"b1","page_id":"p1","patch":{"groupIndexValues":null},
                                                            "reason":"m"})");
        // The number 7 in the list becomes the text "7" in the plan: member ids are handled as
        // text, whatever type the finding gave them.
        QTest::newRow("stale members")
            << observation("buttonGroupStaleComponentIds", std::nullopt, std::nullopt,
                           Json{{"groupId", "g1"}, {"missingComponentIds", {"zz", 7}}})
            << parseJson(R"({"action":"prune_group_members","rule":"buttonGroupStaleComponentIds","group_id":"g1",
                             "remove_component_ids":["zz","7"],"reason":"m"})");
        QTest::newRow("stale members, none named")
            << observation("buttonGroupStaleComponentIds", std::nullopt, std::nullopt,
                           Json{{"groupId", "g1"}, {"missingComponentIds", Json::array()}})
            << Json();
        QTest::newRow("shared command") << observation("buttonGroupMissingSharedCommand", std::nullopt, std::nullopt, Json{{"groupId", "g1"}})
                                        << parseJson(R"({"action":"patch_group","rule":"buttonGroupMissingSharedCommand",
                                                         "group_id":"g1","patch":{"sharedCommandId":null},"reason":"m"})");
        // A usable patch is supplied on purpose: the rule itself has no automatic fix, so the
        // patch must not lead to a plan.
        QTest::newRow("missing page") << observation("missingPage", "p1", "j1", patch) << Json();
    }
    void planPerRule()
    {
        QFETCH(layout::DesignReviewObservation, given);
        QFETCH(Json, plan);
        // The absence of a plan is turned into a null Json, which is what the rows without a plan
        // hold. One comparison therefore covers both outcomes.
        const std::optional<Json> made = planReviewFix(given);
        QCOMPARE(made.value_or(Json()), plan);
    }

    void plansOnGoneTargetsChangeNothing_data()
    {
        QTest::addColumn<Json>("plan");
        QTest::newRow("component") << parseJson(R"({"action":"remove_component","page_id":"p1","component_id":"nope"})");
        // b1 does exist, but on p1. The plan names p9, and the component must not be looked up on
        // another page and removed there.
        QTest::newRow("page") << parseJson(R"({"action":"remove_component","page_id":"p9","component_id":"b1"})");
        QTest::newRow("patched component") << parseJson(R"({"action":"patch_component","component_id":"nope","patch":{"x":1}})");
        QTest::newRow("group") << parseJson(R"({"action":"patch_group","group_id":"g9","patch":{"name":"N"}})");
        QTest::newRow("pruned group") << parseJson(R"({"action":"prune_group_members","group_id":"g9","remove_component_ids":["b1"]})");
    }
    void plansOnGoneTargetsChangeNothing()
    {
        QFETCH(Json, plan);
        // The plan runs on the draft of an edit session that this test does not commit. Three
        // things must hold for a missing target: the call returns false, the session reports no
        // change, and the draft equals the copy taken before.
        const std::unique_ptr<layout::LayoutEditSession> session = m_bridge->beginLayoutEdit(m_panel, false);
        const Json before = session->draft().toJson();
        QVERIFY(!executeReviewFix(*session, plan));
        QVERIFY(!session->hasChanges());
        QCOMPARE(session->draft().toJson(), before);
    }
};

// A core application without a GUI is enough, and it supplies the event loop that the waiting
// checks need. The .moc include belongs here because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestMcpReviewTools)
#include "tst_mcp_review_tools.moc"
