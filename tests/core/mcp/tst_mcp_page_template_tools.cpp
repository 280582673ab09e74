// The agent's page template tools: the built-in catalogue with its filters,
// and the kinds blank, shape and kit of the apply tool, each with its page
// target. A refused call stores nothing, also when the kit import fails
// after the new page was built.
#include "layout_tool_harness.h"

#include "core/layout/model/layout_model.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// The only page is page-1 and it is empty, which is the one state that target fresh accepts and
// that a blank page on a new page replaces.
const char *const kEmptyPage1 = R"([{"id":"page-1","name":"Page 1","canvasWidth":1920,"canvasHeight":1080,"components":[]}])";
// Page p1 holds the button b1, so this layout does not count as fresh and a new page lands third,
// at index 2. The empty p2 gives the kit preview an existing page to aim at.
const char *const kTwoPages = R"([
    {"id":"p1","name":"Main","canvasWidth":1000,"canvasHeight":700,"components":[
      {"id":"b1","type":"button","text":"Old","x":10,"y":10,"width":100,"height":40}]},
    {"id":"p2","name":"Spare","canvasWidth":1000,"canvasHeight":700,"components":[]}])";

// Keeps the order of the rows, so comparing the result with a list checks the catalogue's order as
// well as its members.
QStringList templateIds(const Json &rows)
{
    QStringList out;
    for (const Json &row : rows)
        out << row["id"].get<QString>();
    return out;
}

} // namespace

// Each test stores a known set of pages through the bridge, calls the tool, and then compares the
// answer with the layout read back from storage. The answer alone is not proof, since it could
// name a page that was not saved.
class TestMcpPageTemplateTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    // Parses the stored text anew on each call. A tree taken before a tool call therefore does not
    // show what that call saved.
    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // Starts from the JSON of an empty layout and sets just the canvas size and the pages. The
    // layout's canvas is separate from the canvas of each page: with the defaults, kTwoPages gives
    // 1000 by 700 pages in a 1920 by 1080 layout.
    void storePages(const char *pages, double width = 1920, double height = 1080)
    {
        Json tree = layout::LayoutModel::empty().toJson();
        tree["canvasWidth"] = width;
        tree["canvasHeight"] = height;
        tree["pages"] = parseJson(pages);
        // The save is asynchronous, so it must be waited for before a test reads the store. Its
        // result is a warning text, and empty means there is nothing to report.
        const QString warning = waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree)));
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    }
    // Returns the whole tool result, refusals included, so a caller reads structuredContent or
    // isError itself. The extra arguments are copied last and win over the device id set here.
    Json apply(Json extra)
    {
        Json out{{"device_id", m_panel}};
        for (const auto &[key, value] : extra.items())
            out[key] = value;
        return call("kv2_apply_page_template", out);
    }

private Q_SLOTS:
    // Qt Test runs this before each data row as well as each plain test, so nothing saved by one
    // row is seen by the next.
    void init()
    {
        startHarness();
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
    }
    void cleanup() { stopHarness(); }

    void list_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QStringList>("expected");
        // An empty object sets no filter, so this row fixes the full catalogue and its order.
        QTest::newRow("all") << Json::object()
                             << QStringList{"video_matrix_ipad_air", "video_matrix_crosspoint_ipad_air", "audio_matrix_ipad_air",
                                            "iptv_ipad_air", "meeting_room_ipad_air", "nvr_ipad_air"};
        QTest::newRow("tag Matrix") << Json{{"tag", "Matrix"}}
                                    << QStringList{"video_matrix_ipad_air", "video_matrix_crosspoint_ipad_air", "audio_matrix_ipad_air"};
        // The spaces around the value show that the category is trimmed before it is matched.
        QTest::newRow("category security") << Json{{"category", " security "}} << QStringList{"nvr_ipad_air"};
        // A filter that finds nothing is still a success, with an empty list, a count of 0 and its
        // own hint in next.
        QTest::newRow("no match") << Json{{"query", "zzz-nothing"}} << QStringList{};
    }
    void list()
    {
        QFETCH(Json, args);
        QFETCH(QStringList, expected);
        const Json result = structured("kv2_list_page_templates", args);
        QCOMPARE(templateIds(result["templates"]), expected);
        QCOMPARE(result["count"], Json(expected.size()));
        QVERIFY(result["next"].get<QString>().startsWith(expected.isEmpty() ? "No shapes matched" : "START: kv2_apply_page_template"));
        // Row 0 exists only when something matched, so the row checks are skipped for the empty
        // case.
        if (!expected.isEmpty()) {
            const Json row = result["templates"][0];
            QCOMPARE(row["authoredSize"], Json("1180×820"));
            // The row carries the arguments that the apply tool needs to pick this template, so an
            // agent can copy them and add its device.
            QCOMPARE(row["apply"], (Json{{"kind", "shape"}, {"template_id", expected[0]}}));
        }
    }

    // With no target given, the answer reports newpage. One page goes in and one comes out, but it
    // is a new one: the name moves on to Page 2 and the id is no longer page-1.
    void blankReplacesTheLoneEmptyPage()
    {
        // The layout is 800 wide while its page is 1920 wide, so the width check below can tell
        // that the layout's own canvas was left alone.
        storePages(kEmptyPage1, 800, 600);
        const Json result = apply({{"kind", "blank"}});
        QVERIFY2(!result.value("isError", false), result.dump().c_str());
        const Json body = result["structuredContent"];
        QCOMPARE(body["createdPage"], Json(true));
        QCOMPARE(body["target"], Json("newpage"));
        const Json tree = storedTree();
        QCOMPARE(tree["pages"].size(), size_t(1));
        QCOMPARE(tree["pages"][0]["name"], Json("Page 2"));
        QCOMPARE(tree["pages"][0]["id"], body["page_id"]);
        QVERIFY(tree["pages"][0]["id"] != Json("page-1"));
        QCOMPARE(tree["canvasWidth"], Json(800.0));
        // The stamp in the answer must be that of the saved layout, not one read before the save.
        QCOMPARE(body["lastModifiedEpochMs"], tree["lastModifiedEpochMs"]);
    }

    // Since p1 is in use, nothing is replaced: two pages become three and the new one is named
    // Page 3.
    void blankAppendsAThirdPage()
    {
        storePages(kTwoPages, 1000, 700);
        // Unusable sizes are not refused. Both -5 and the text tall are passed over, and the page
        // gets 1000 by 700, the size that the layout and its pages share here.
        const Json body = apply({{"kind", "blank"}, {"canvas_width", -5}, {"canvas_height", "tall"}})["structuredContent"];
        const Json tree = storedTree();
        QCOMPARE(tree["pages"].size(), size_t(3));
        QCOMPARE(tree["pages"][2]["name"], Json("Page 3"));
        QCOMPARE(tree["pages"][2]["canvasWidth"], Json(1000.0));
        QCOMPARE(tree["pages"][2]["canvasHeight"], Json(700.0));
        QCOMPARE(body["page_id"], tree["pages"][2]["id"]);
    }

    // The design target sets the page size: 1180 by 820, although the layout is 1920 by 1080 and
    // the other pages are 1000 by 700. Its id is also kept in the layout's metadata, and the name
    // is stored without its outer spaces.
    void blankOnADesignTarget()
    {
        storePages(kTwoPages);
        apply({{"kind", "blank"}, {"target_id", "ipad_air"}, {"name", " Lounge "}});
        const Json tree = storedTree();
        const Json page = tree["pages"][2];
        QCOMPARE(page["name"], Json("Lounge"));
        QCOMPARE(page["canvasWidth"], Json(1180.0));
        QCOMPARE(page["canvasHeight"], Json(820.0));
        QCOMPARE(tree["metadata"]["designTarget"]["id"], Json("ipad_air"));
    }

    void freshTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("fresh") << "fresh";
        // Case and outer spaces are ignored, and this longer spelling is reported back as plain
        // fresh.
        QTest::newRow("FRESH_LAYOUT") << " FRESH_LAYOUT ";
    }
    void freshTargets()
    {
        QFETCH(QString, target);
        storePages(kEmptyPage1);
        const Json body = apply({{"kind", "blank"}, {"target", target}})["structuredContent"];
        QCOMPARE(body["target"], Json("fresh"));
        // Fresh fills the page that is already there, so no page is created and the id page-1
        // survives, unlike the blank page on a new page above.
        QCOMPARE(body["createdPage"], Json(false));
        QCOMPARE(body["usedFreshPage1"], Json(true));
        QCOMPARE(body["page_id"], Json("page-1"));
        QCOMPARE(storedTree()["pages"].size(), size_t(1));
    }

    // Three spellings lead to the same kind, and the answer names it shape each time.
    void shapeReplacesThePage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("shape") << "shape";
        QTest::newRow("Page_Shape with spaces") << "  Page_Shape ";
        QTest::newRow("template") << "template";
    }
    void shapeReplacesThePage()
    {
        QFETCH(QString, kind);
        storePages(kTwoPages);
        // The page is named by id, so the shape goes into p1 at index 0 and the page count plays
        // no part.
        const Json result = apply({{"kind", kind}, {"template_id", "video_matrix_ipad_air"}, {"target", "pageId"}, {"page_id", "p1"}});
        QVERIFY2(!result.value("isError", false), result.dump().c_str());
        const Json body = result["structuredContent"];
        QCOMPARE(body["kind"], Json("shape"));
        QCOMPARE(body["infiniteCanvasMode"], Json(true));
        const Json tree = storedTree();
        QCOMPARE(body["lastModifiedEpochMs"], tree["lastModifiedEpochMs"]);
        const Json page = tree["pages"][0];
        QCOMPARE(body["componentCount"], Json(page["components"].size()));
        // The shape replaces the old content instead of adding to it, so b1 must be gone. The
        // page's name changes with it.
        for (const Json &component : page["components"])
            QVERIFY(component["id"] != Json("b1"));
        QVERIFY(page["name"] != Json("Main"));
        // The stored pages came without button groups, so the groups found now should be those the
        // answer lists.
        QCOMPARE(tree["buttonGroups"].size(), body["groupIds"].size());
    }

    // Kind matrix is the matrix page composer: one commit of a new page with
    // its shared command and the dropdown grid.
    void matrixComposesAPage()
    {
        storePages(kTwoPages);
        const Json result = apply({{"kind", "matrix"}, {"rows", 1}, {"columns", 2}, {"dry_run", false}});
        QVERIFY2(!result.value("isError", false), result.dump().c_str());
        const Json tree = storedTree();
        QCOMPARE(tree["pages"].size(), size_t(3));
        // Equal stamps mean that no later save followed the one the answer reports.
        QCOMPARE(tree["lastModifiedEpochMs"], result["structuredContent"]["lastModifiedEpochMs"]);
    }

    // The error column is the start of the expected text, so an empty one matches any message. An
    // empty code means that the code is not checked.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("kind absent") << Json::object() << "invalid_kind"
                                     << "apply_page_template: kind must be blank|shape|kit|matrix (got: )";
        // The underscore form is not a known spelling here, although fresh_layout is one for
        // fresh.
        QTest::newRow("target new_page") << Json{{"kind", "blank"}, {"target", "new_page"}} << "invalid_target"
                                         << "apply_page_template: target must be newPage|pageId|fresh (got: new_page)";
        QTest::newRow("fresh on a used page") << Json{{"kind", "blank"}, {"target", "fresh"}} << "not_fresh"
                                              << "apply_page_template: target=fresh requires an empty Page 1";
        QTest::newRow("unknown design target") << Json{{"kind", "blank"}, {"target_id", "zz"}} << "unknown_design_target" << "";
        QTest::newRow("response_format verbose") << Json{{"kind", "blank"}, {"response_format", "verbose"}} << ""
                                                 << "response_format must be";
        // Template ids are matched by case, unlike kind and target, and the refusal lists the ids
        // that would work.
        QTest::newRow("template id in capitals") << Json{{"kind", "shape"}, {"template_id", "VIDEO_MATRIX_IPAD_AIR"}} << "unknown_template"
                                                 << "apply_page_template: unknown template_id \"VIDEO_MATRIX_IPAD_AIR\". Known: "
                                                    "video_matrix_ipad_air, video_matrix_crosspoint_ipad_air, audio_matrix_ipad_air, "
                                                    "iptv_ipad_air, meeting_room_ipad_air, nvr_ipad_air (kv2_list_page_templates).";
        // The lower case pageid is accepted as a target, so it is the page lookup that refuses
        // this call.
        QTest::newRow("shape unknown page") << Json{{"kind", "shape"}, {"template_id", "nvr_ipad_air"}, {"target", "pageid"},
                                                    {"page_id", "zz"}}
                                            << "" << "apply_page_template: unknown page \"zz\"";
        // No target means a new page, and a kit preview needs a page that already exists.
        // kitPreviewOnAPage shows the accepted form.
        QTest::newRow("kit dry run on a new page") << Json{{"kind", "kit"}, {"kit_id", "demo_panel"}, {"dry_run", true}}
                                                   << "dry_run_needs_page" << "apply_page_template kind=kit with dry_run";
        // The mode is matched by case, and the apply tool itself refuses it. The two
        // mode_not_enabled rows below carry the import tool's prefix instead, because a valid mode
        // word gets as far as the import.
        QTest::newRow("kit mode Full") << Json{{"kind", "kit"}, {"kit_id", "demo_panel"}, {"mode", "Full"}} << "invalid_mode"
                                       << "apply_page_template: mode must be minimal|full|custom (got \"Full\")";
        QTest::newRow("unknown kit") << Json{{"kind", "kit"}, {"kit_id", "zz"}} << "unknown_kit"
                                     << "apply_page_template: unknown layout kit \"zz\"";
        QTest::newRow("kit with a custom mode of no slices") << Json{{"kind", "kit"}, {"kit_id", "demo_panel"}, {"mode", "custom"}}
                                                             << "mode_not_enabled" << "import_layout_kit: mode \"custom\"";
        QTest::newRow("kit failing on a new page") << Json{{"kind", "kit"}, {"kit_id", "demo_panel"}, {"mode", "full"}}
                                                   << "mode_not_enabled" << "import_layout_kit: mode \"full\"";
        QTest::newRow("kit stale version") << Json{{"kind", "kit"}, {"kit_id", "demo_panel"}, {"expected_version", 3}}
                                           << "layout_conflict" << "layout_conflict: ";
        // The target is echoed with its spaces, which is why the expected text has two blanks
        // after got.
        QTest::newRow("matrix target newPage") << Json{{"kind", "matrix"}, {"target", " newPage "}} << "invalid_target"
                                               << "apply_page_template: kind=matrix reads target as the TCP host of the shared "
                                                  "command (got:  newPage ); omit it";
        // Text is not turned into a boolean, so a quoted false is refused and not taken as either
        // value.
        QTest::newRow("seed as text") << Json{{"kind", "matrix"}, {"seed", "false"}} << ""
                                      << "apply_page_template: \"seed\" must be true or false";
    }
    void refusalsChangeNothing()
    {
        QFETCH(Json, args);
        QFETCH(QString, code);
        QFETCH(QString, error);
        storePages(kTwoPages);
        // Taken after the pages are stored and before the call, so the comparison at the end
        // covers the tool call alone.
        const QString before = storedText(m_panel);
        const Json result = apply(args);
        QVERIFY(result.value("isError", false));
        const Json body = refusalBody(result);
        QVERIFY2(body["error"].get<QString>().startsWith(error), body.dump().c_str());
        if (!code.isEmpty())
            QCOMPARE(body["code"], Json(code));
        // Compares the whole text, so even a save that changed nothing but the time stamp would
        // show up.
        QCOMPARE(storedText(m_panel), before);
    }

    // Without dry_run the kit is saved at once. Its five components must be on the new third page,
    // and the answer leaves out the layout JSON.
    void kitOnANewPage()
    {
        storePages(kTwoPages);
        const Json result = apply({{"kind", "kit"}, {"kit_id", "demo_panel"}, {"name", "Kit page"}});
        QVERIFY2(!result.value("isError", false), result.dump().c_str());
        const Json body = result["structuredContent"];
        QCOMPARE(body["saved"], Json(true));
        QCOMPARE(body["componentCount"], Json(5));
        const Json tree = storedTree();
        QCOMPARE(tree["pages"].size(), size_t(3));
        QCOMPARE(tree["pages"][2]["id"], body["page_id"]);
        QCOMPARE(tree["pages"][2]["components"].size(), size_t(5));
        QCOMPARE(body["lastModifiedEpochMs"], tree["lastModifiedEpochMs"]);
        QVERIFY(!body.contains("layoutJson"));
    }

    // A preview on an existing page succeeds and names p2, but reports saved as false and leaves
    // the stored text as it was.
    void kitPreviewOnAPage()
    {
        storePages(kTwoPages);
        const QString before = storedText(m_panel);
        const Json body = apply({{"kind", "kit"}, {"kit_id", "demo_panel"}, {"target", "pageId"}, {"page_id", "p2"},
                                 {"dry_run", true}})["structuredContent"];
        QCOMPARE(body["saved"], Json(false));
        QCOMPARE(body["page_id"], Json("p2"));
        QCOMPARE(storedText(m_panel), before);
    }
};

// The tests need an event loop but no windows, so the main function sets up a core application
// only. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestMcpPageTemplateTools)
#include "tst_mcp_page_template_tools.moc"
