// The agent's component grid, dropdown seeding and matrix page composer on a
// real device and layout store: cells sized to the page or refused with a
// size that fits, labels and index mappings, default options and per-cell
// overrides; dropdowns seeded by group, id or variable; and a whole matrix
// page composed in one call. Every refusal leaves the stored layout byte for
// byte as it was.
#include "layout_tool_harness.h"

#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Page "p1" is 1920 × 1080, "small" 800 × 600 and "tiny" 30 × 20 on a
// 1920 × 1080 layout. The
// button "btn" is bound to the variable "shared"; "level" is a number.
Json gridLayout()
{
    // Building on the empty model's own JSON keeps whatever other top-level keys the model writes,
    // and the lines below set just the canvas, pages, commands and variables. Tests lean on
    // details here: "btn" has zIndex 4, so new cells start at 5, and "shared" has a button bound
    // to it but no dropdown, which one seeding refusal needs.
    Json tree = layout::LayoutModel::empty().toJson();
    tree["canvasWidth"] = 1920;
    tree["canvasHeight"] = 1080;
    tree["pages"] = parseJson(R"([
        {"id":"p1","name":"Main","canvasWidth":1920,"canvasHeight":1080,"components":[
          {"id":"btn","type":"button","text":"B","x":0,"y":1000,"width":100,"height":40,"variableId":"shared","zIndex":4}]},
        {"id":"small","name":"Small","canvasWidth":800,"canvasHeight":600,"components":[]},
        {"id":"tiny","name":"Tiny","canvasWidth":30,"canvasHeight":20,"components":[]}])");
    // Made through the model and turned back to JSON, so its keys are the ones the application
    // writes. The {{selectedValue}} template is what labelsAndIndexMappings expects to find copied
    // into a group's commandTemplate.
    tree["commands"] = Json::array({layout::LayoutCommand::custom(QStringLiteral("route"), QStringLiteral("Route"), layout::Protocol::tcp,
                                                                  QStringLiteral("OUT={{selectedValue}}"), layout::PayloadFormat::string,
                                                                  QStringLiteral("127.0.0.1"), 9)
                                        .toJson()});
    // The two types matter: seeding "level" with the text "2" must store the number 2, because the
    // variable is a number.
    tree["variables"] = parseJson(R"([{"id":"shared","name":"Shared","type":"string","value":""},
                                      {"id":"level","name":"Level","type":"number","value":1}])");
    return tree;
}

// Linear search that returns a copy of the first entry whose "id" equals the given value, or a
// null Json when none does. Entries without an "id" are passed over for a string id. Since the
// result is a copy, it goes stale after the next write to the store.
Json byId(const Json &list, const Json &id)
{
    for (const Json &entry : list)
        if (entry.value("id", Json()) == id)
            return entry;
    return Json();
}

} // namespace

// QObject comes first among the bases because moc requires it; the harness is a protected base, so
// its helpers are reached as plain member calls. The single field is the id, as text, of the
// device that init() creates anew. Functions ending in _data fill the table that the function of
// the same name reads with QFETCH, one run per row.
class TestMcpComponentGrid : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    // Parses the stored text afresh on each call, so the result is a snapshot. A test that writes
    // again has to call this again before checking, as labelsAndIndexMappings does after each
    // grid.
    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // Starts with this test's device and page "p1" and then lays the row's own arguments over
    // them. A row that names page_id, such as "small" or "tiny", therefore replaces the default
    // instead of clashing with it.
    Json gridArgs(const Json &extra)
    {
        Json args{{"device_id", m_panel}, {"page_id", "p1"}};
        for (const auto &[key, value] : extra.items())
            args[key] = value;
        return args;
    }
    QString errorText(const Json &result) { return jsonText(refusalBody(result), "error"); }

private Q_SLOTS:
    // QtTest runs this before each test function and again before each data row, so no row sees
    // cells stored by an earlier one. A failed check here keeps that run's test body from
    // starting. The save answers with a warning text, and an empty text means the layout was
    // stored without complaint.
    void init()
    {
        startHarness();
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(gridLayout()))).isEmpty());
    }
    // Runs after each function and row, also after a failed check, so a harness never outlives the
    // run that started it.
    void cleanup() { stopHarness(); }

    // The cell size and shape a grid gets, or its refusal with nothing stored.
    void gridShapeAndSize_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<Json>("expected");
        QTest::addColumn<QString>("error");
        // The five places are filled in one arg() call: the grid's size and origin, the page's
        // size, the suggested cell width and height, and rows by columns. Comparing the whole
        // sentence pins the suggested numbers too, not merely the fact of a refusal.
        const QString exceeds = QStringLiteral("create_component_grid: grid %1 exceeds canvas %2. width/height (aliases "
                                               "cell_width/cell_height) are PER CELL, not the full grid. Omit them to auto-fit, or "
                                               "try cell_width≈%3 cell_height≈%4 for %5 on this page.");
        // Automatic fitting keeps 48 units of the page free and puts 8 between cells. For 16
        // columns: 1920 − 48 = 1872, less 15 × 8 = 120 leaves 1752, and 1752 / 16 = 109.5. The row
        // names no cell_type and gets dropdowns, hence the options.
        QTest::newRow("1x16 dropdowns fit") << parseJson(R"({"rows":1,"columns":16,"options":["a","b"]})")
                                            << parseJson(R"({"cellWidth":109.5,"cellHeight":48.0,"cellSizeAuto":true})") << QString();
        // Four default buttons need 4 × 100 + 3 × 8 = 424 across and 4 × 60 + 24 = 264 down, well
        // inside the page, so the default size is neither shrunk nor stretched to fill it.
        QTest::newRow("4x4 buttons keep defaults") << parseJson(R"({"rows":4,"columns":4,"cell_type":"button"})")
                                                   << parseJson(R"({"cellWidth":100.0,"cellHeight":60.0,"insertedCount":16})") << QString();
        // The fitted width would be (1872 − 23 × 8) / 24 = 70.3, which is raised to the least
        // width of 72. The row is then 24 × 72 + 184 = 1912 wide: past the 1872 used for fitting
        // but within the page's 1920, and the page is what decides acceptance.
        QTest::newRow("1x24 buttons at the smallest") << parseJson(R"({"count":24,"cell_type":"button"})")
                                                      << parseJson(R"({"cellWidth":72.0,"rows":1,"columns":24})") << QString();
        // At the least width of 72 the row needs 30 × 72 + 29 × 8 = 2392, more than 1920. The
        // suggestion is worked out without that minimum: (1872 − 232) / 30 = 54.7, cut to 54. A
        // caller may ask for 54 explicitly, although automatic fitting does not go that low.
        QTest::newRow("1x30 buttons refused") << parseJson(R"({"count":30,"cell_type":"button"})") << Json()
                                              << exceeds.arg("2392×60 at (0,0)", "1920×1080", "54", "1032", "1×30");
        // A width given by the caller is not shrunk to fit. Four cells of 600 and three gaps make
        // 2424, and the suggestion is (1872 − 24) / 4 = 462.
        QTest::newRow("cell_width 600 refused") << parseJson(R"({"count":4,"cell_type":"button","cell_width":600})") << Json()
                                                << exceeds.arg("2424×60 at (0,0)", "1920×1080", "462", "1032", "1×4");
        // This row and the next fix the tolerance at the page's edge: half a unit over passes, 0.6
        // does not. The message rounds 1920.6 to 1921, so the printed size is coarser than the one
        // compared.
        QTest::newRow("0.5 beyond accepted") << parseJson(R"({"count":1,"cell_type":"button","cell_width":1920.5})")
                                             << parseJson(R"({"cellWidth":1920.5,"cellSizeAuto":false})") << QString();
        QTest::newRow("0.6 beyond refused") << parseJson(R"({"count":1,"cell_type":"button","cell_width":1920.6})") << Json()
                                            << exceeds.arg("1921×60 at (0,0)", "1920×1080", "1872", "1032", "1×1");
        // The page's own 800 × 600 counts here, not the layout's 1920 × 1080, on which sixteen
        // cells would fit. At the least width the row is 16 × 72 + 120 = 1272. The fitted width of
        // (752 − 120) / 16 = 39.5 is below 40, and 40 is what gets suggested.
        QTest::newRow("page canvas over layout canvas") << parseJson(R"({"page_id":"small","count":16,"options":["a"]})") << Json()
                                                        << exceeds.arg("1272×48 at (0,0)", "800×600", "40", "552", "1×16");
        // Smaller than the smallest suggestion: the room on the page wins.
        QTest::newRow("page under the smallest suggestion") << parseJson(R"({"page_id":"tiny","count":1,"cell_type":"button"})") << Json()
                                                            << exceeds.arg("72×32 at (0,0)", "30×20", "30", "20", "1×1");
        // With count and columns given, the rows are rounded up: 5 cells in 3 columns make 2 rows.
        // The bounds cover the full rectangle even though the last row holds two cells: 3 × 100 +
        // 2 × 8 = 316 by 2 × 60 + 8 = 128.
        QTest::newRow("count with columns") << parseJson(R"({"count":5,"columns":3,"cell_type":"button"})")
                                            << parseJson(R"({"rows":2,"columns":3,"insertedCount":5,"bounds":{"x":0.0,"y":0.0,"width":316.0,"height":128.0}})")
                                            << QString();
        // Exactly the maximum number of cells. Sixteen rows of 60 with gaps would take 1080, more
        // than the 1032 left for fitting, so the height becomes (1032 − 120) / 16 = 57 while the
        // width keeps its default of 100.
        QTest::newRow("256 cells accepted") << parseJson(R"({"rows":16,"columns":16,"cell_type":"button"})")
                                            << parseJson(R"({"insertedCount":256,"cellWidth":100.0,"cellHeight":57.0})") << QString();
        // The cell type is wrong as well, yet the message names the count: the limit has to be
        // tested before the other arguments are looked at.
        QTest::newRow("257 cells refused first") << parseJson(R"({"count":257,"cell_type":"nope"})") << Json()
                                                 << "create_component_grid: refusing 257 cells (max 256)";
        // 4294967296 is 2 to the power of 32. A product taken in 32 bits would come out as 0 and
        // pass the limit, so the exact 8589934592 in the message shows that the count is worked
        // out in a wider type.
        QTest::newRow("huge rows refused") << parseJson(R"({"rows":4294967296,"columns":2})") << Json()
                                           << "create_component_grid: refusing 8589934592 cells (max 256)";
        // A size beyond any count is named in a few digits, not written out in full.
        QTest::newRow("rows 1e300 refused") << parseJson(R"({"rows":1e300,"columns":2})") << Json()
                                            << "create_component_grid: refusing 2e+300 cells (max 256)";
        QTest::newRow("count 1e300 refused") << parseJson(R"({"count":1e300,"cell_type":"button"})") << Json()
                                             << "create_component_grid: refusing 1e+300 cells (max 256)";
        // A number with a zero fraction counts as an integer, while the next row shows that digits
        // inside a string do not.
        QTest::newRow("rows 2.0 accepted") << parseJson(R"({"rows":2.0,"columns":2,"cell_type":"button"})")
                                           << parseJson(R"({"rows":2,"insertedCount":4})") << QString();
        QTest::newRow("rows as text refused") << parseJson(R"({"rows":"2","columns":2})") << Json() << "rows must be a positive integer (got: 2)";
        QTest::newRow("unknown cell type") << parseJson(R"({"count":2,"cell_type":"slider"})") << Json()
                                           << "create_component_grid: cell_type must be one of button|dropdown|dropdownWithLabel|toggleButton (got: slider)";
        QTest::newRow("dropdowns need options") << parseJson(R"({"count":2})") << Json()
                                                << "create_component_grid: \"options\" must be a non-empty array for dropdown cell types";
        QTest::newRow("verbose response refused") << parseJson(R"({"count":2,"cell_type":"button","response_format":"verbose"})") << Json()
                                                  << "response_format must be \"concise\" or \"detailed\" (got: verbose)";
        QTest::newRow("dry_run as text refused") << parseJson(R"({"count":2,"cell_type":"button","dry_run":"true"})") << Json()
                                                 << "create_component_grid: \"dry_run\" must be true or false (got: \"true\")";
        QTest::newRow("unknown shared command") << parseJson(R"({"count":2,"cell_type":"button","shared_command_id":"nope"})") << Json()
                                                << "create_component_grid: unknown shared_command_id \"nope\"";
        // The six cells of a 2 × 3 grid have indices 0 to 5. The message repeats the offending
        // entry as JSON, so a caller with many overrides can tell which one was refused.
        QTest::newRow("override out of range") << parseJson(R"({"rows":2,"columns":3,"cell_type":"button","member_overrides":[{"index":99}]})")
                                               << Json() << "create_component_grid: member_overrides entry needs index (0..5) or row+col (got: {\"index\":99})";
    }
    void gridShapeAndSize()
    {
        QFETCH(Json, args);
        QFETCH(Json, expected);
        QFETCH(QString, error);
        const QString before = storedText(m_panel);
        const Json result = call("kv2_create_component_grid", gridArgs(args));
        // An empty error column marks a row that should succeed. For a refusal the stored text is
        // compared as a whole, so even a renewed time stamp or a reordered key would fail the
        // check.
        if (!error.isEmpty()) {
            QCOMPARE(result.value("isError", false), true);
            QCOMPARE(errorText(result), error);
            QCOMPARE(storedText(m_panel), before);
            return;
        }
        const Json body = result["structuredContent"];
        QVERIFY2(!result.value("isError", false), qPrintable(QString::fromStdString(result.dump())));
        // Only the keys named by the row are compared, which lets a row state just what it is
        // about. The values compare as JSON numbers, so 48.0 in a row also equals an integer 48 in
        // the answer.
        for (const auto &[key, value] : expected.items())
            QVERIFY2(body[key] == value, key.c_str());
        QCOMPARE(body["saved"], true);
        QCOMPARE(body["response_format"], "concise");
        // The time stamp in the answer must be the stored one, since callers hand it back as
        // expected_version on their next edit; dryRunStoresNothing shows a stale one being
        // refused.
        QCOMPARE(storedTree()["lastModifiedEpochMs"], body["lastModifiedEpochMs"]);
    }

    // The grid's group takes the shared command's template and transport: its
    // payload text, else its advanced request, else its hexadecimal payload
    // read as text; an empty text gives way to the next. A payload that is
    // not hexadecimal is kept as its text.
    void gridGroupTakesTheCommand_data()
    {
        QTest::addColumn<Json>("command");  // over a UDP command "wire" to 10.0.0.7:4000 with no payload text
        QTest::addColumn<QString>("commandTemplate");
        QTest::newRow("payload text") << parseJson(R"({"payloadString":"SRC {{index}}"})") << "SRC {{index}}";
        // The space between the pairs is ignored: 4F and 4E are the ASCII codes of "O" and "N".
        QTest::newRow("hex payload read as text") << parseJson(R"({"payload":"4F 4E"})") << "ON";
        QTest::newRow("empty text gives way to the request")
            << parseJson(R"({"payloadString":"","httpAdvancedRequest":"GET /x","payload":"4F4E"})") << "GET /x";
        QTest::newRow("payload kept as text") << parseJson(R"({"payload":"ZZ"})") << "ZZ";
        // Three hexadecimal digits do not make whole bytes. The expected result is an empty
        // template, neither a partly decoded text nor the digits themselves, unlike "ZZ" in the
        // row above.
        QTest::newRow("odd hex digits") << parseJson(R"({"payload":"4F4"})") << "";
    }
    void gridGroupTakesTheCommand()
    {
        QFETCH(Json, command);
        QFETCH(QString, commandTemplate);
        Json wire = layout::LayoutCommand::custom(QStringLiteral("wire"), QStringLiteral("Wire"), layout::Protocol::udp, QString(),
                                                  layout::PayloadFormat::string, QStringLiteral("10.0.0.7"), 4000)
                        .toJson();
        // The row alone must decide which payload fields the command has. The text key is removed
        // rather than emptied, because an empty text is a case of its own in the table, and
        // "payload" is blanked so that nothing left by custom() can supply a template.
        wire.erase("payloadString");
        wire["payload"] = "";
        for (const auto &[key, value] : command.items())
            wire[key] = value;
        Json layout = gridLayout();
        layout["commands"].push_back(wire);
        QVERIFY(waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(layout))).isEmpty());
        const Json grid = structured("kv2_create_component_grid",
                                     gridArgs(parseJson(R"({"count":2,"cell_type":"button","shared_command_id":"wire","response_format":"detailed"})")));
        const Json stored = byId(storedTree()["buttonGroups"], grid["group_id"]);
        // Checks the group in the answer and the one read back from the store alike, so the two
        // cannot drift apart. Templates are compared as dumped JSON, which tells an empty string
        // from null and prints both sides when they differ.
        for (const Json &group : {grid["group"], stored}) {
            QCOMPARE(QString::fromStdString(group["commandTemplate"].dump()), QString::fromStdString(Json(commandTemplate).dump()));
            QCOMPARE(group["sharedCommandId"], "wire");
            QCOMPARE(group["protocol"], "udp");
            QCOMPARE(group["target"], "10.0.0.7");
            QCOMPARE(group["port"], 4000);
        }
    }

    void dryRunStoresNothing()
    {
        const QString before = storedText(m_panel);
        const Json dry = structured("kv2_create_component_grid",
                                    gridArgs(parseJson(R"({"count":3,"cell_type":"button","dry_run":true,"response_format":"detailed"})")));
        QCOMPARE(dry["saved"], false);
        QCOMPARE(dry["next"], "Re-run with dry_run:false (or omit dry_run) to persist this grid.");
        // No shared command is passed here, and the answer then carries a warning equal to its
        // first customising hint. In labelsAndIndexMappings, where the row shares "route", there
        // is no warning.
        QCOMPARE(dry["warning"], dry["how_to_customize"][0]);
        QCOMPARE(dry["members"].size(), size_t(3));
        // A dry run reports the stamp of the layout as it stands, not one it would have written. A
        // caller can therefore preview first and pass that stamp as expected_version when storing.
        QCOMPARE(dry["lastModifiedEpochMs"], storedTree()["lastModifiedEpochMs"]);
        QCOMPARE(storedText(m_panel), before);
        // The stored stamp is an epoch time in milliseconds, so version 1 cannot match it. The
        // arguments are otherwise valid, which leaves the version as the sole reason to refuse.
        const Json stale = call("kv2_create_component_grid", gridArgs(parseJson(R"({"count":3,"cell_type":"button","expected_version":1})")));
        QCOMPARE(refusalBody(stale)["code"], "layout_conflict");
        QCOMPARE(storedText(m_panel), before);
    }

    void labelsAndIndexMappings()
    {
        const Json row = structured("kv2_create_component_grid",
                                    gridArgs(parseJson(R"({"count":3,"cell_type":"dropdownWithLabel","options":["a","b"],"index_start_at_one":true,
                                                         "shared_command_id":"route","response_format":"detailed"})")));
        QCOMPARE(row["group"]["name"], "Dropdown Button Row");
        QCOMPARE(row["group"]["commandTemplate"], "OUT={{selectedValue}}");
        // One-based counting lives in the mapping: members keep zero-based index values, and the
        // offset of 1 is added when the placeholder is filled. The second cell below has index 1
        // and so reads "Output 2".
        QCOMPARE(row["group"]["indexMappings"],
                 parseJson(R"([{"placeholderName":"index","indexName":"index","indexValue":0,"operationType":"offset","offset":1.0}])"));
        QCOMPARE(row["group"]["labelIndexMappings"], row["group"]["indexMappings"]);
        QCOMPARE(row["next"], "Seed dropdowns if needed, then kv2_verify_layout. Preview wires with kv2_execute_group_command execute:false.");
        QVERIFY(!row.contains("warning"));
        Json stored = storedTree();
        const Json second = byId(stored["pages"][0]["components"], row["componentIds"][1]);
        QCOMPARE(second["label"], "Output 2");
        QCOMPARE(second["groupIndexValues"], parseJson(R"({"index":1})"));
        // New cells go above what is already on the page: "btn" has zIndex 4, so the first cell
        // gets 5 and the second 6.
        QCOMPARE(second["zIndex"], 6);
        QCOMPARE(second["commandId"], "route");

        // "pick" is not among the layout's variables, so the call has to create it. Starting at
        // one changes the button's text to "Button 1", but its selectionValue stays the zero-based
        // "0", and the new variable starts with that same value.
        const Json buttons = structured("kv2_create_component_grid",
                                        gridArgs(parseJson(R"({"count":2,"cell_type":"button","index_start_at_one":true,"shared_variable_id":"pick",
                                                             "origin_y":200,"response_format":"detailed"})")));
        QCOMPARE(buttons["group"]["labelTemplate"], "Button {{labelIndex}}");
        stored = storedTree();
        const Json first = byId(stored["pages"][0]["components"], buttons["componentIds"][0]);
        QCOMPARE(first["text"], "Button 1");
        QCOMPARE(first["selectionValue"], "0");
        QCOMPARE(byId(stored["variables"], "pick")["value"], "0");

        const Json grid = structured("kv2_create_component_grid",
                                     gridArgs(parseJson(R"({"rows":2,"columns":3,"cell_type":"button","origin_y":400,"index_start_at_one":true,
                                                          "member_overrides":[{"row":1,"col":0,"text":"Power"}],"response_format":"detailed"})")));
        QCOMPARE(grid["group"]["labelTemplate"], "R{{rowLabelIndex}} C{{colLabelIndex}}");
        QCOMPARE(grid["group"]["gridColumns"], 3);
        stored = storedTree();
        // With several rows and columns the labels come from row and column indices, and these
        // stay zero-based even though index_start_at_one is set: cell 1 is row 0, column 1, hence
        // "R0 C1".
        QCOMPARE(byId(stored["pages"][0]["components"], grid["componentIds"][1])["text"], "R0 C1");
        // An override may name its cell by row and column. Row 1, column 0 in a grid of 3 columns
        // is index 1 × 3 + 0 = 3, and its text takes the place of the one made from the template.
        QCOMPARE(byId(stored["pages"][0]["components"], grid["componentIds"][3])["text"], "Power");
    }

    void defaultOptionSeedsTheSharedVariable_data()
    {
        QTest::addColumn<Json>("extra");
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("error");
        // The options are the strings "1", "2" and "3". The default 2.0 has to match "2" rather
        // than be looked up as "2.0", and the variable then receives a number.
        QTest::newRow("2.0 selects 2") << parseJson(R"({"default_option":2.0})") << Json(2) << QString();
        QTest::newRow("number 3") << parseJson(R"({"default_option":3})") << Json(3) << QString();
        QTest::newRow("index 1") << parseJson(R"({"default_option_index":1})") << Json(2) << QString();
        QTest::newRow("no default takes the first") << Json::object() << Json(1) << QString();
        QTest::newRow("x refused") << parseJson(R"({"default_option":"x"})") << Json()
                                   << "create_component_grid: option \"x\" is not in options [1, 2, 3]";
        // The message speaks of "option" and "option_index" without the default_ prefix, in the
        // same words as the seeding tool's refusal.
        QTest::newRow("both refused") << parseJson(R"({"default_option":"1","default_option_index":0})") << Json()
                                      << "create_component_grid: pass only one of \"option\" or \"option_index\"";
        QTest::newRow("index out of range") << parseJson(R"({"default_option_index":5})") << Json()
                                            << "create_component_grid: option_index 5 out of range 0..2";
        // An explicit null is refused as a wrong type. It is not treated like an argument that was
        // left out, which would have selected the first option.
        QTest::newRow("index null") << parseJson(R"({"default_option_index":null})") << Json()
                                    << "create_component_grid: \"default_option_index\" must be an integer (got: null)";
    }
    void defaultOptionSeedsTheSharedVariable()
    {
        QFETCH(Json, extra);
        QFETCH(Json, value);
        QFETCH(QString, error);
        Json args = gridArgs(parseJson(R"({"count":2,"options":["1","2","3"],"shared_variable_id":"sel"})"));
        for (const auto &[key, item] : extra.items())
            args[key] = item;
        const QString before = storedText(m_panel);
        const Json result = call("kv2_create_component_grid", args);
        if (!error.isEmpty()) {
            QCOMPARE(errorText(result), error);
            QCOMPARE(storedText(m_panel), before);
            return;
        }
        const Json variable = byId(storedTree()["variables"], "sel");
        // No variable "sel" exists beforehand. Its type follows from the options: all three read
        // as numbers, so it is created as a number and not as text.
        QCOMPARE(variable["type"], "number");
        QCOMPARE(variable["value"], value);
    }

    void seedingByGroupIdsAndVariables()
    {
        const Json grid = structured("kv2_create_component_grid",
                                     gridArgs(parseJson(R"({"rows":2,"columns":2,"options":["1","2","3"],"shared_variable_id":"level",
                                                          "response_format":"detailed"})")));
        const QString groupId = jsonText(grid, "group_id");
        // Four dropdowns share one variable: one entry; a number stays a number.
        const Json seeded = structured("kv2_seed_dropdown_selection", Json{{"device_id", m_panel}, {"group_id", groupId}, {"option", "2"}});
        QCOMPARE(seeded["seededCount"], 1);
        QCOMPARE(seeded["seeded"][0]["componentId"], grid["componentIds"][0]);
        QCOMPARE(seeded["seeded"][0]["type"], "number");
        QCOMPARE(seeded["seeded"][0]["value"], 2);
        QCOMPARE(byId(storedTree()["variables"], "level")["value"], 2);
        QCOMPARE(seeded["lastModifiedEpochMs"], storedTree()["lastModifiedEpochMs"]);

        const Json byComponent = structured("kv2_seed_dropdown_selection",
                                            Json{{"device_id", m_panel}, {"component_ids", Json::array({grid["componentIds"][3]})}, {"option_index", 2}});
        // option_index counts from zero, so 2 picks "3". The dropdown named is the fourth, yet it
        // writes to the same shared variable as the other three.
        QCOMPARE(byComponent["seeded"][0]["option"], "3");
        const Json byVariable = structured("kv2_seed_dropdown_selection", Json{{"device_id", m_panel}, {"variable_ids", Json::array({"level"})}});
        // Neither option nor option_index is given, so the first option is taken. Naming the
        // variable is enough, because the options are found through a dropdown bound to it.
        QCOMPARE(byVariable["seeded"][0]["option"], "1");

        // Taken after the three successful seedings above, since those did change the store. From
        // here on nothing may.
        const QString before = storedText(m_panel);
        struct Refusal {
            Json args;
            QString error;
        };
        const QList<Refusal> refusals{
            {Json{{"component_ids", Json::array({"btn"})}}, "seed_dropdown_selection: component \"btn\" is button, not a dropdown"},
            {Json{{"variable_ids", Json::array({"shared"})}}, "seed_dropdown_selection: no dropdown options found for variable \"shared\""},
            {Json{{"group_id", groupId}, {"option", "1"}, {"option_index", 0}}, "seed_dropdown_selection: pass only one of \"option\" or \"option_index\""},
            {Json{{"group_id", groupId}, {"option", true}}, "seed_dropdown_selection: \"option\" must be a string or number (got: bool)"},
            {Json{{"group_id", groupId}, {"option", 4}}, "seed_dropdown_selection: option \"4\" is not in options [1, 2, 3]"},
            {Json{{"group_id", "nope"}}, "seed_dropdown_selection: group \"nope\" not found"},
            {Json{{"component_ids", Json::array({1})}}, "seed_dropdown_selection: component_ids must be a string array"},
            {Json::object(), "seed_dropdown_selection: provide group_id, component_ids, or variable_ids"},
            {Json{{"group_id", groupId}, {"expected_version", 1}}, "layout_conflict"},
        };
        for (const Refusal &refusal : refusals) {
            Json args = refusal.args;
            args["device_id"] = m_panel;
            const Json body = refusalBody(call("kv2_seed_dropdown_selection", args));
            // A refusal with a code is compared by that code, the others by the start of their
            // message, cut to the expected length. A code on one of the plain refusals would thus
            // fail the check, because it would be compared with a sentence.
            QCOMPARE(body.contains("code") ? jsonText(body, "code") : jsonText(body, "error").left(refusal.error.size()), refusal.error);
            QCOMPARE(storedText(m_panel), before);
        }
    }

    void composedMatrixPage()
    {
        // A second device with its own address, so that the composed command's target can be told
        // apart from any fixed default. It starts from the empty layout, not from gridLayout().
        const QString room = addDevice("-2", "10.0.0.5");
        QVERIFY(waitTask(m_bridge->saveLayoutJson(room, toJsonText(layout::LayoutModel::empty().toJson()))).isEmpty());
        const Json composed = structured("kv2_compose_matrix_page", Json{{"device_id", room}});
        QVERIFY2(composed["verify"]["ok"] == true, composed.dump().c_str());
        QCOMPARE(composed["createdPage"], true);
        // Seven parts around the four cells: the bar, the small heading, the title, the subtitle,
        // the "OUTPUTS" heading, the panel and the closing note. They are listed in the same order
        // in the shapes below, with the cells between the panel and the note.
        QCOMPARE(composed["chromeCount"], 7);
        QCOMPARE(composed["componentCount"], 4);
        QCOMPARE(composed["seededCount"], 4);
        // Two rows of cells 88 high with 20 between them: 2 × 88 + 20 = 196.
        QCOMPARE(composed["bounds"]["height"], 196.0);
        const QString first = jsonText(composed, "first_component_id");
        QCOMPARE(jsonText(composed, "next"), QStringLiteral("Preview: kv2_execute_group_command {\"device_id\":\"%1\",\"group_id\":\"%2\",\"component_id\":\"%3\","
                                                  "\"execute\":false}.").arg(room, jsonText(composed, "group_id"), first));
        const Json stored = parseJson(storedText(room).toUtf8());
        QCOMPARE(stored["pages"].size(), size_t(1));
        const Json page = stored["pages"][0];
        QCOMPARE(page["name"], "Source Select");
        QCOMPARE(stored["canvasWidth"], 1920.0);
        QCOMPARE(stored["metadata"]["designTarget"]["id"], "pc_1080");

        // Each component's place, size and role, in list order.
        Json shapes = Json::array();
        // Cells have no "text" key, so the lookup falls back to null, which the cell helper below
        // writes out as nullptr.
        for (const Json &c : page["components"])
            shapes.push_back(Json{{"type", c["type"]}, {"text", c.value("text", Json())}, {"x", c["x"]}, {"y", c["y"]},
                                  {"width", c["width"]}, {"height", c["height"]}});
        auto text = [](const char *t, double x, double y, double w, double h) {
            return Json{{"type", "text"}, {"text", t}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
        };
        auto cell = [](double x, double y) {
            return Json{{"type", "dropdownWithLabel"}, {"text", nullptr}, {"x", x}, {"y", y}, {"width", 360.0}, {"height", 88.0}};
        };
        // The places follow from one another. The cells span 2 × 360 + 24 = 744 by 196 from (64,
        // 208); the panel adds 28 on each side, giving (36, 180) and 800 × 252; the note starts 20
        // below the cells at 208 + 196 + 20 = 424. Full-width texts are 1920 − 2 × 64 = 1792 wide.
        const Json expected = Json::array({text(" ", 64, 36, 72, 12), text("SOURCE ROUTING", 64, 56, 1792, 22),
                                           text("Source Select", 64, 78, 1792, 48), text("Pick an HDMI source for each output", 64, 128, 1792, 28),
                                           text("OUTPUTS", 64, 172, 1792, 22), text(" ", 36, 180, 800, 252), cell(64, 208), cell(448, 208),
                                           cell(64, 316), cell(448, 316),
                                           text("Selections update the shared route command on change", 64, 424, 900, 22)});
        QCOMPARE(shapes, expected);
        // The runtime palette and type scale, written as plain numbers.
        const Json eyebrow = page["components"][1];
        QStringList keys;
        for (const auto &[key, value] : eyebrow.items())
            keys << QString::fromStdString(key);
        // The order of the keys is checked as well as their names, so adding, dropping or moving a
        // key in the written component fails here.
        QCOMPARE(keys, (QStringList{"id", "type", "x", "y", "width", "height", "zIndex", "style", "text", "variableId", "fontSize", "color",
                                    "alignment", "borderColor", "backgroundColor", "bold", "italic", "underline", "strikethrough"}));
        // These colours exceed 2147483647, the largest 32-bit signed integer. The LL suffix keeps
        // the expected values 64 bits wide, and a writer that narrowed them would store negative
        // numbers.
        QCOMPARE(eyebrow["color"], 4280391411LL);
        QCOMPARE(eyebrow["fontSize"], 12.0);
        QCOMPARE(page["components"][0]["backgroundColor"], 4280391411LL);
        QCOMPARE(page["components"][2]["fontSize"], 34.0);
        QCOMPARE(page["components"][3]["color"], 4288585374LL);
        QCOMPARE(page["components"][5]["backgroundColor"], 3724541952LL);
        // The panel stands before the cells in the list and has zIndex 0, so it lies behind them
        // rather than covering them.
        QCOMPARE(page["components"][5]["zIndex"], 0);
        const Json labelled = page["components"][6];
        QCOMPARE(labelled["valueColor"], 4294967295LL);
        QCOMPARE(labelled["fontSize"], 15.0);
        QCOMPARE(labelled["shape"], "roundedRectangle");
        QCOMPARE(labelled["options"], Json::array({"hdmi1", "hdmi2", "hdmi3", "hdmi4"}));
        QCOMPARE(labelled["displayLabels"], Json::array({"HDMI 1", "HDMI 2", "HDMI 3", "HDMI 4"}));
        QCOMPARE(labelled["label"], "HDMI Out 1");
        QCOMPARE(stored["commands"].size(), size_t(1));
        const Json command = stored["commands"][0];
        QCOMPARE(command["name"], "route");
        // No target was passed to the composer: the command takes the device's own address, while
        // port 5000 is the default that composerOptions later overrides with 5001.
        QCOMPARE(command["target"], "10.0.0.5");
        QCOMPARE(command["port"], 5000);
        QCOMPARE(command["payloadString"], "OUT={{selectedValue}}");
    }

    void composerOptions()
    {
        // The style is trimmed and matched without regard to case. The option text is split at
        // commas, its parts are trimmed and empty parts dropped, so "a, b,,c" gives three options,
        // and the default display labels are cut to the same number.
        const Json minimal = structured("kv2_compose_matrix_page",
                                        Json{{"device_id", m_panel}, {"style", " Minimal "}, {"page_id", "p1"}, {"options", "a, b,,c"}});
        QCOMPARE(minimal["chromeCount"], 1);
        QCOMPARE(minimal["createdPage"], false);
        QCOMPARE(minimal["pageName"], "Source Select");
        QCOMPARE(minimal["bounds"]["x"], 40.0);
        QCOMPARE(minimal["bounds"]["y"], 96.0);
        Json stored = storedTree();
        QCOMPARE(stored["pages"].size(), size_t(3));
        // Composing onto an existing page keeps that page's name. The pageName in the answer is
        // the composer's title, which is why the two differ here.
        QCOMPARE(stored["pages"][0]["name"], "Main");
        const Json cell = byId(stored["pages"][0]["components"], minimal["componentIds"][0]);
        QCOMPARE(cell["options"], Json::array({"a", "b", "c"}));
        QCOMPARE(cell["displayLabels"], Json::array({"HDMI 1", "HDMI 2", "HDMI 3"}));

        // Without a title there is no surrounding part at all, and the cells move up from y 96 to
        // 40. The port is accepted as digits in a string, unlike the grid's rows argument.
        const Json untitled = structured("kv2_compose_matrix_page", Json{{"device_id", m_panel}, {"add_title", false}, {"port", "5001"}});
        QCOMPARE(untitled["chromeCount"], 0);
        QCOMPARE(untitled["createdPage"], true);
        QCOMPARE(untitled["bounds"]["y"], 40.0);
        QCOMPARE(untitled["port"], 5001);

        // A phone page leaves the header less room than its usual least width.
        const Json phone = structured("kv2_compose_matrix_page", Json{{"device_id", m_panel}, {"target_id", "phone_portrait_small"}});
        const Json phonePage = byId(storedTree()["pages"], phone["page_id"]);
        QCOMPARE(phonePage["canvasWidth"], 375.0);
        // The heading is limited to what the page offers: 375 − 64 = 311. Two cells at the usual
        // 360 would need 744, so the cell size has to be fitted here as well.
        QCOMPARE(phonePage["components"][1]["width"], 311.0);
        QCOMPARE(phone["cellSizeAuto"], true);

        // Three composed pages are stored by now. The snapshot belongs after them, so that the
        // loop below measures the refusals alone.
        const QString before = storedText(m_panel);
        struct Refusal {
            Json args;
            QString error;
        };
        const QList<Refusal> refusals{
            {Json{{"port", 70000}}, "kv2_compose_matrix_page"},
            {Json{{"response_format", "verbose"}}, "response_format must be \"concise\" or \"detailed\" (got: verbose)"},
            {Json{{"options", Json::array()}}, "compose_matrix_page: options must be non-empty"},
            {Json{{"options", 5}}, "compose_matrix_page: options must be a string array or comma-separated string"},
            {Json{{"options_display_labels", Json::array({"A", "B"})}}, "compose_matrix_page: options_display_labels length (2) must match options (4)"},
            {Json{{"cell_type", "DROPDOWN"}}, "compose_matrix_page: cell_type must be dropdown or dropdownWithLabel (got: DROPDOWN)"},
            {Json{{"page_id", "nope"}}, "compose_matrix_page: unknown page \"nope\""},
            {Json{{"target_id", "nope"}}, "Unknown design target_id \"nope\""},
            {Json{{"rows", 4294967296LL}}, "create_component_grid: refusing 8589934592 cells (max 256)"},
            {Json{{"dry_run", "true"}}, "compose_matrix_page: \"dry_run\" must be true or false (got: \"true\")"},
        };
        // Messages are compared by their beginning, which lets the port row give just the tool's
        // name. The huge rows value is refused in the grid's own words: with the default of 2
        // columns, 4294967296 × 2 gives the number printed.
        for (const Refusal &refusal : refusals) {
            Json args = refusal.args;
            args["device_id"] = m_panel;
            const Json result = call("kv2_compose_matrix_page", args);
            QCOMPARE(result.value("isError", false), true);
            QVERIFY2(errorText(result).startsWith(refusal.error), qPrintable(errorText(result)));
            QCOMPARE(storedText(m_panel), before);
        }
        const Json dry = structured("kv2_compose_matrix_page", Json{{"device_id", m_panel}, {"dry_run", true}});
        QCOMPARE(dry["saved"], false);
        QCOMPARE(dry["next"], "Re-run with dry_run:false to persist, then kv2_execute_group_command execute:false to preview wires.");
        QCOMPARE(storedText(m_panel), before);
    }
};

// Runs under a QCoreApplication, which supplies the event loop for asynchronous saves without
// needing a display. The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestMcpComponentGrid)
#include "tst_mcp_component_grid.moc"
