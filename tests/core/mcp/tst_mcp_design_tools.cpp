// The agent's design tools on a real device and layout store: the built-in
// design targets listed, layouts scaled to a target, a size or by factors
// (one page alone leaving the others as they were), and the capture stand-in.
// Every refusal leaves the stored layout byte for byte as it was.
#include "layout_tool_harness.h"

#include "core/layout/design/design_targets.h"
#include "core/layout/model/layout_model.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Two pages: p1 (own canvas 1920 × 1080) with a button and a text, p2 (no
// canvas of its own) with a button; group g1 holds b1, group g2 holds b2.
Json twoPageLayout()
{
    // Starting from the empty model's own JSON keeps whatever other root keys the model writes;
    // only the canvas, the pages and the groups are replaced below.
    Json tree = layout::LayoutModel::empty().toJson();
    tree["canvasWidth"] = 1920;
    tree["canvasHeight"] = 1080;
    // The numbers here are traced through the expected values further down. b2 holds the least x
    // (50) and is the only component without a fontSize, so a font pass counts two components, not
    // three.
    tree["pages"] = parseJson(R"([
        {"id":"p1","name":"Main","canvasWidth":1920,"canvasHeight":1080,"components":[
            {"id":"b1","type":"button","text":"One","x":100,"y":200,"width":200,"height":100,"fontSize":12},
            {"id":"t1","type":"text","text":"Hall","x":400,"y":300,"width":300,"height":60,"fontSize":6}]},
        {"id":"p2","name":"Second","components":[
            {"id":"b2","type":"button","text":"Two","x":50,"y":60,"width":120,"height":80}]}])");
    // The remembered frames start out equal to the components' own frames. Tests reach the groups
    // by position, so g1 has to stay first and g2 second.
    tree["buttonGroups"] = parseJson(R"([
        {"id":"g1","name":"A","componentIds":["b1"],"commandTemplate":"","indexMappings":[],
         "originalLayouts":{"b1":{"x":100,"y":200,"width":200,"height":100}}},
        {"id":"g2","name":"B","componentIds":["b2"],"commandTemplate":"","indexMappings":[],
         "originalLayouts":{"b2":{"x":50,"y":60,"width":120,"height":80}}}])");
    return tree;
}

// Searches the pages in order and returns a pointer into the given tree, so the tree must outlive
// its use; a temporary lasts only to the end of the full expression. The result is null when no
// page holds the id, and callers dereference it at once, so they ask only for ids of the fixture.
// A component without an id compares as null and is passed over.
const Json *findComponent(const Json &tree, const char *id)
{
    for (const Json &page : tree["pages"])
        for (const Json &entry : page["components"])
            if (entry.value("id", Json()) == id)
                return &entry;
    return nullptr;
}

// x, y, width and height as reals: the store may write 50 as 50.0.
QList<double> frame(const Json &rect)
{
    QList<double> out;
    // A missing key becomes -1, so a frame that lost one of its numbers differs from a complete
    // frame instead of ending the test with an exception.
    for (const char *key : {"x", "y", "width", "height"})
        out << rect.value(key, Json(-1)).get<double>();
    return out;
}

} // namespace

// Each test works on m_panel, the device that init adds and fills with the two pages. QObject has
// to stay the first base class, because moc requires it.
class TestMcpDesignTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    // Reads the stored text anew on each call, so a tree taken before a tool call stays a snapshot
    // to compare with one taken after it.
    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // Puts the current panel's id in front of the row's own arguments. Data rows cannot carry that
    // id themselves, since they are built before init has added the device.
    Json scaleArgs(Json extra)
    {
        Json args{{"device_id", m_panel}};
        args.update(extra);
        return args;
    }
    QString errorText(const Json &result) { return jsonText(refusalBody(result), "error"); }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so a layout scaled by one
    // row is never the starting point of the next. If a check in here fails, the test function
    // that follows is not run.
    void init()
    {
        startHarness();
        // Product -2 opens the layout editor, so these devices can be scaled without force.
        // Product 719, used further down, is the contrary case.
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        // The save is a task, so it has to be waited for before a test reads the store; an empty
        // result text means that it succeeded.
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(twoPageLayout()))).isEmpty());
    }
    void cleanup() { stopHarness(); }

    void registeredAfterTheComposer()
    {
        QStringList kv2;
        // Tools with other prefixes are dropped before positions are compared, so the neighbours
        // checked below are the nearest kv2_ tools, whatever else is registered between them.
        for (const McpTool &tool : m_server->tools())
            if (tool.name.startsWith(QLatin1String("kv2_")))
                kv2 << tool.name;
        const qsizetype first = kv2.indexOf(QStringLiteral("kv2_list_design_targets"));
        QCOMPARE(kv2.at(first - 1), QStringLiteral("kv2_compose_matrix_page"));
        QCOMPARE(kv2.mid(first, 3), (QStringList{"kv2_list_design_targets", "kv2_scale_layout", "kv2_screenshot"}));
        const McpTool *shot = m_server->findTool(QStringLiteral("kv2_screenshot"));
        // The capture tool is found by name and can be called, yet it is left out of the listing;
        // the two tools checked after it are listed.
        QVERIFY(shot->experimental && shot->readOnlyHint && !isListed(shot->name));
        QCOMPARE(shot->tags, (QStringList{"screenshot", "png", "visual", "capture"}));
        QVERIFY(isListed(QStringLiteral("kv2_list_design_targets")) && isListed(QStringLiteral("kv2_scale_layout")));
        const Json schema = m_server->findTool(QStringLiteral("kv2_scale_layout"))->inputSchema;
        // A parameter added to or dropped from the tool changes this count, so the number has to
        // move together with the schema.
        QCOMPARE(schema["properties"].size(), size_t(16));
        QVERIFY(schema["$defs"].contains("expectedVersion"));
    }

    void targetsListedByClass_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << Json::object() << 13;
        QTest::newRow("pc") << Json{{"target_class", "pc"}} << 3;
        // The filter compares letter case, and a class that matches nothing gives a list of length
        // 0, not a refusal.
        QTest::newRow("case-sensitive") << Json{{"target_class", "Phone"}} << 0;
        QTest::newRow("empty") << Json{{"target_class", ""}} << 0;
    }
    void targetsListedByClass()
    {
        QFETCH(Json, args);
        QFETCH(int, count);
        const Json listed = structured("kv2_list_design_targets", args);
        QCOMPARE(listed["count"], count);
        QCOMPARE(listed["targets"].size(), size_t(count));
        // Only the unfiltered row has this count, so the shape of an entry is checked once. The
        // keys are compared as a list, which fixes their order as well as their names. A new
        // built-in target means changing the 13 here and in the data row, or this block is
        // skipped.
        if (count == 13) {
            const Json &first = listed["targets"][0];
            QStringList keys;
            for (const auto &[key, value] : first.items())
                keys << QString::fromStdString(key);
            QCOMPARE(keys, (QStringList{"id", "label", "targetClass", "orientation", "width", "height", "dimensions", "safeInsets",
                                        "minTouchTarget"}));
            QCOMPARE(first["id"], layout::builtInDesignTargets().first().id.toStdString());
        }
    }

    // Every built-in target: the root canvas becomes the target's size and
    // the target's own touch minimum is used.
    void scaledToEachTarget_data()
    {
        QTest::addColumn<QString>("targetId");
        // The rows come from the built-in list itself, so a target added there is tested here
        // without a new row.
        for (const layout::DesignTarget &target : layout::builtInDesignTargets())
            QTest::newRow(qPrintable(target.id)) << target.id;
    }
    void scaledToEachTarget()
    {
        QFETCH(QString, targetId);
        // The id was taken from the built-in list, which is why the lookup is dereferenced without
        // a check.
        const layout::DesignTarget target = *layout::designTargetById(targetId);
        const Json result = structured("kv2_scale_layout", scaleArgs({{"target_id", targetId}}));
        QCOMPARE(result["canvas"]["after"], (Json{{"width", target.width}, {"height", target.height}}));
        QCOMPARE(result["summary"]["minTouchTarget"], target.minTouchTarget);
        QCOMPARE(result["target"]["id"], targetId.toStdString());
        QCOMPARE(result["summary"]["metadataTargetUpdated"], true);
        // The reply alone would not show that anything was saved, so the same facts are read back
        // from the store, including the modification time that the reply reported.
        const Json stored = storedTree();
        QCOMPARE(stored["canvasWidth"], target.width);
        QCOMPARE(stored["metadata"]["designTarget"]["id"], targetId.toStdString());
        QCOMPARE(stored["lastModifiedEpochMs"], result["lastModifiedEpochMs"]);
    }

    void factorsBySource_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("b1x");  // b1 starts at x 100
        const Json size{{"target_width", 1024}, {"target_height", 768}};
        // Takes the base by value, so adding a mode for one row leaves the shared size object as
        // it was for the next.
        auto with = [](Json base, Json extra) {
            base.update(extra);
            return base;
        };
        // The two ratios are 1024 / 1920 ≈ 0.533 and 768 / 1080 ≈ 0.711. Fit uses the smaller on
        // both axes (b1 goes to x ≈ 53.3), fill the larger (x ≈ 71.1), and stretch gives each axis
        // its own. Without a mode the tool fits, and "FILL " shows that letter case and outer
        // spaces in a mode do not matter.
        QTest::newRow("fit") << size << 1024.0 / 1920 << 1024.0 / 1920 << "target_fit" << 100 * 1024.0 / 1920;
        QTest::newRow("fill") << with(size, {{"mode", "FILL "}}) << 768.0 / 1080 << 768.0 / 1080 << "target_fill" << 100 * 768.0 / 1080;
        QTest::newRow("stretch") << with(size, {{"mode", "stretch"}}) << 1024.0 / 1920 << 768.0 / 1080 << "target_stretch"
                                 << 100 * 1024.0 / 1920;
        QTest::newRow("scale") << Json{{"scale", 2}} << 2.0 << 2.0 << "scale" << 200.0;
        QTest::newRow("scale xy") << Json{{"scale_x", 0.5}, {"scale_y", 2}} << 0.5 << 2.0 << "scale_xy" << 50.0;
        // The content's least x is 50 (b2 on p2): b1 moves from 100 to 150.
        QTest::newRow("origin content") << Json{{"scale", 2}, {"origin", "content"}} << 2.0 << 2.0 << "scale" << 150.0;
    }
    void factorsBySource()
    {
        QFETCH(Json, args);
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(QString, source);
        QFETCH(double, b1x);
        const Json result = structured("kv2_scale_layout", scaleArgs(args));
        QCOMPARE(result["scale"]["x"].get<double>(), sx);
        QCOMPARE(result["scale"]["y"].get<double>(), sy);
        QCOMPARE(result["scale"]["source"], source.toStdString());
        // None of these rows names a design target, so the touch minimum falls back to 44, even
        // where a target size is given.
        QCOMPARE(result["summary"]["minTouchTarget"], 44.0);
        // With the canvas as origin, b1 lands at 100 × 2 = 200; with the content as origin, the
        // least x stays put and b1 lands at 50 + (100 − 50) × 2 = 150.
        QCOMPARE((*findComponent(storedTree(), "b1"))["x"].get<double>(), b1x);
        // The canvas takes the requested size in all three modes, even where the content does not
        // fill it: under fit the old height of 1080 shrinks to 576, while the canvas is 768 high.
        if (source.startsWith(QLatin1String("target_")))
            QCOMPARE(result["canvas"]["after"], (Json{{"width", 1024.0}, {"height", 768.0}}));
        QCOMPARE(result["next"], "Call kv2_review_layout (check hasIntegrityIssues / hasTextMayClip / hasBrokenControls), then "
                                 "kv2_batch_update_components for local tweaks. This tool does not reflow columns or stack rows.");
    }

    // 12 × 0.5 and 6 × 0.5 both stop at the floor 8; a floor of 0 counts as
    // absent.
    void fontsFloored()
    {
        // t1 ends at 150 × 30, which is also under 44 high, yet the count at the end stays 1: a
        // text is not counted as something to touch.
        const Json result = structured("kv2_scale_layout", scaleArgs({{"scale", 0.5}, {"scale_fonts", true}, {"min_font_size", 0}}));
        QCOMPARE(result["summary"]["fontsScaled"], 2);
        QVERIFY(result["summary"].contains("note"));
        const Json stored = storedTree();
        QCOMPARE((*findComponent(stored, "b1"))["fontSize"], 8.0);
        // The floor can enlarge a font: t1 starts at 6, would shrink to 3, and is stored as 8.
        QCOMPARE((*findComponent(stored, "t1"))["fontSize"], 8.0);
        QCOMPARE(result["samples"][0]["before"]["fontSize"], 12);
        QCOMPARE(result["samples"][0]["after"]["fontSize"], 8.0);
        // b1 ends at 100 × 50, b2 at 60 × 40: only b2 is below 44.
        QCOMPARE(result["summary"]["belowMinTouchAfter"], 1);
    }

    void phoneTargetTouchMinimum()
    {
        // The target's own 48 replaces the general 44, and a dry run reports it just as a real run
        // does.
        const Json result = structured("kv2_scale_layout", scaleArgs({{"target_id", "phone_portrait"}, {"dry_run", true}}));
        QCOMPARE(result["summary"]["minTouchTarget"], 48.0);
    }

    // One page alone: the other page's components, its group's remembered
    // frames and its effective canvas stay as they were.
    void onePageLeavesTheOthers()
    {
        const Json before = storedTree();
        const Json result = structured("kv2_scale_layout", scaleArgs({{"target_id", "ipad_air"}, {"page_id", "p1"}}));
        // The two are b1 and t1 on p1; the one remembered frame is b1's in g1, the only group with
        // a member on that page.
        QCOMPARE(result["summary"]["componentsScaled"], 2);
        QCOMPARE(result["summary"]["originalLayoutsScaled"], 1);
        const Json after = storedTree();
        const layout::DesignTarget ipad = *layout::designTargetById(QStringLiteral("ipad_air"));
        QCOMPARE(after["pages"][0]["canvasWidth"], ipad.width);
        // The root canvas follows the target even though only one page was scaled, which is what
        // makes the p2 checks below necessary.
        QCOMPARE(after["canvasWidth"], ipad.width);
        QCOMPARE(frame(*findComponent(after, "b2")), frame(*findComponent(before, "b2")));
        QCOMPARE(frame(after["buttonGroups"][1]["originalLayouts"]["b2"]), frame(before["buttonGroups"][1]["originalLayouts"]["b2"]));
        // p2 had no canvas of its own and took the root's 1920 × 1080. Since the root now has the
        // target's size, the old size must be written into p2 itself, or the page would change
        // without having been asked for.
        QCOMPARE(after["pages"][1]["canvasWidth"], 1920.0);
        QCOMPARE(after["pages"][1]["canvasHeight"], 1080.0);
        QVERIFY(after["buttonGroups"][0]["originalLayouts"]["b1"]["x"] != before["buttonGroups"][0]["originalLayouts"]["b1"]["x"]);
    }

    void dryRunStoresNothing()
    {
        const QString before = storedText(m_panel);
        const Json result = structured("kv2_scale_layout", scaleArgs({{"scale", 2}, {"dry_run", true}}));
        QCOMPARE(result["dry_run"], true);
        // The reply still carries the computed result, 1920 × 2 = 3840, although the stored text
        // stays the same.
        QCOMPARE(result["canvas"]["after"]["width"], 3840.0);
        QCOMPARE(storedText(m_panel), before);
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("message");
        // 1e308 is itself a finite double, but 100 × 1e308 overflows to infinity, so the check has
        // to look at the scaled geometry and not just at the factor.
        QTest::newRow("infinite geometry") << Json{{"scale", 1e308}} << "scale_layout: scaled geometry is not finite";
        QTest::newRow("width alone") << Json{{"target_width", 800}}
                                     << "scale_layout: target_width and target_height must both be set";
        // A zero width counts as not set, hence the same message as for a width without a height.
        QTest::newRow("zero width") << Json{{"target_width", 0}, {"target_height", 800}}
                                    << "scale_layout: target_width and target_height must both be set";
        // The %1 stands for the device id, which the test fills in at run time.
        QTest::newRow("unknown page") << Json{{"scale", 2}, {"page_id", "nope"}} << "scale_layout: unknown page \"nope\" on device %1";
        QTest::newRow("unknown target") << Json{{"target_id", "wall_8k"}} << "scale_layout: unknown design target \"wall_8k\"";
        QTest::newRow("size conflicts with target") << Json{{"target_id", "ipad_air"}, {"target_width", 1}, {"target_height", 1}}
                                                    << "scale_layout: target_width/height conflict with target_id";
        // Factors of 1 would change nothing, but they still count as a second source.
        QTest::newRow("two sources") << Json{{"scale", 2}, {"scale_x", 1}, {"scale_y", 1}}
                                     << "scale_layout: pass only one of scale, scale_x/y, or target size";
        QTest::newRow("x alone") << Json{{"scale_x", 2}} << "scale_layout: scale_x and scale_y must both be set";
        QTest::newRow("nothing") << Json::object() << "scale_layout: provide target_id, target_width+height, scale, or scale_x+scale_y";
        // The mode is checked even when a plain factor is given and no target size has to be
        // fitted.
        QTest::newRow("bad mode") << Json{{"scale", 2}, {"mode", "zoom"}} << "scale_layout: mode must be fit, fill, or stretch";
        QTest::newRow("bad origin") << Json{{"scale", 2}, {"origin", "centre"}}
                                    << "scale_layout: origin must be \"canvas\" or \"content\"";
        QTest::newRow("stale version") << Json{{"scale", 2}, {"expected_version", 1}} << "";
        // The text "true" is not taken for the boolean. Reading it as false would turn an intended
        // dry run into a real change.
        QTest::newRow("text flag") << Json{{"scale", 2}, {"dry_run", "true"}} << "";
    }
    void refusalsChangeNothing()
    {
        QFETCH(Json, args);
        QFETCH(QString, message);
        const QString before = storedText(m_panel);
        const Json result = call("kv2_scale_layout", scaleArgs(args));
        QCOMPARE(result.value("isError", false), true);
        // A row without a message checks only the refusal and the untouched store. The id is
        // filled in only where %1 occurs, because QString::arg prints a warning when it finds no
        // place marker.
        if (!message.isEmpty())
            QCOMPARE(errorText(result), message.contains(QLatin1String("%1")) ? message.arg(m_panel) : message);
        QCOMPARE(storedText(m_panel), before);
    }

    void premadeSurfaceNeedsForceUnlessDryRun()
    {
        const QString premade = addDevice("719");
        QVERIFY(waitTask(m_bridge->saveLayoutJson(premade, toJsonText(twoPageLayout()))).isEmpty());
        // The dry run goes through on a device that does not open the layout editor, since it
        // stores nothing; the same call without dry_run is refused with a code that a caller can
        // test for.
        const Json dry = call("kv2_scale_layout", Json{{"device_id", premade}, {"scale", 2}, {"dry_run", true}});
        QVERIFY(!dry.value("isError", false));
        const Json refused = call("kv2_scale_layout", Json{{"device_id", premade}, {"scale", 2}});
        QCOMPARE(jsonText(refusalBody(refused), "code"), QStringLiteral("non_kv2_surface"));
    }

    void screenshotIsNotAvailable()
    {
        const Json shot = structured("kv2_screenshot", Json{{"device_id", m_panel}, {"page_id", "p1"}});
        QCOMPARE(shot["available"], false);
        QCOMPARE(shot["spike"], true);
        QCOMPARE(shot["pageCount"], 2);
        QCOMPARE(shot["status"], "not_implemented");
        QCOMPARE(shot["feasibility"]["workaround"],
                 "Use kv2_review_layout + kv2_verify_layout for structure; open the device in the app UI for visual check.");
    }
};

// Runs the tests under a QCoreApplication, so tasks have an event loop but no display is needed.
// The .moc include after it is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMcpDesignTools)
#include "tst_mcp_design_tools.moc"
