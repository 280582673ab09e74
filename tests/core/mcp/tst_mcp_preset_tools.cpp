// The agent's component preset tools and the bridge under them: the
// catalogue and its filter, previews by default, a saved insert bound to a
// command, the matrix size rules, and refusals that store nothing.
#include "layout_tool_harness.h"

#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// The order is part of what is tested. The seven widget groups come first, with matrix at index 6,
// and the one scene is last at index 7; the tests below rely on these positions.
const QStringList kPresetIds{"dpad5", "dpad4", "numpad12", "numpad10", "transport", "volume", "matrix", "tv_mosaic_1plus3"};

// Returns a copy of the page, or a null value when no page has that id. A null value holds no
// components, so a count check on it fails.
Json presetPage(const Json &tree, const char *id)
{
    for (const Json &entry : tree["pages"])
        if (entry["id"] == id)
            return entry;
    return Json();
}

} // namespace

// Each test begins with one empty page p1 and one command nav, both stored by init, and then
// varies only the arguments of the call. What the tool claims is checked against the stored
// layout.
class TestMcpPresetTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;

    Json storedTree() { return parseJson(storedText(m_panel).toUtf8()); }
    // Fills in the device and the page p1, then lets the extra arguments overwrite them. The row
    // for an unknown page depends on that order to put zz in place of p1.
    Json arguments(Json extra)
    {
        Json out{{"device_id", m_panel}, {"page_id", "p1"}};
        for (const auto &[key, value] : extra.items())
            out[key] = value;
        return out;
    }

private Q_SLOTS:
    // Runs before each data row too, so a preset saved by one row cannot change the count or the
    // position in the next.
    void init()
    {
        startHarness();
        m_panel = addDevice("-2");
        QVERIFY(!m_panel.isEmpty());
        Json tree = layout::LayoutModel::empty().toJson();
        tree["pages"] = parseJson(R"([{"id":"p1","name":"Main","canvasWidth":1920,"canvasHeight":1080,"components":[]}])");
        // The command must be in the layout beforehand, because shared_command_id refers to it by
        // its id nav and an unknown id is refused.
        tree["commands"] = Json::array({layout::LayoutCommand::custom(QStringLiteral("nav"), QStringLiteral("Nav"), layout::Protocol::tcp,
                                                                      QStringLiteral("{{value}}"), layout::PayloadFormat::string,
                                                                      QStringLiteral("127.0.0.1"), 9)
                                            .toJson()});
        // The save has to finish before the test body starts, or the first read of the stored text
        // could miss it.
        const QString warning = waitTask(m_bridge->saveLayoutJson(m_panel, toJsonText(tree)));
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    }
    void cleanup() { stopHarness(); }

    void list_data()
    {
        QTest::addColumn<Json>("kind");
        QTest::addColumn<QStringList>("expected");
        // The null value stands for an argument that is not sent at all; list() turns it into an
        // empty object.
        QTest::newRow("none") << Json() << kPresetIds;
        // An empty kind counts as no filter, not as an unknown kind.
        QTest::newRow("empty") << Json("") << kPresetIds;
        QTest::newRow("scene") << Json("scene") << QStringList{"tv_mosaic_1plus3"};
        // Takes the entries 0 to 6, which is everything except the scene at the end.
        QTest::newRow("widget_group") << Json("widget_group") << kPresetIds.mid(0, 7);
    }
    void list()
    {
        QFETCH(Json, kind);
        QFETCH(QStringList, expected);
        const Json result = structured("kv2_list_component_presets", kind.is_null() ? Json::object() : Json{{"kind", kind}});
        QStringList ids;
        for (const Json &row : result["presets"])
            ids << row["id"].get<QString>();
        QCOMPARE(ids, expected);
        QCOMPARE(result["count"], Json(expected.size()));
        QVERIFY(result["note"].get<QString>().startsWith("Insert with kv2_insert_component_preset"));
    }

    // The kind is matched by case at both levels, but they answer differently: the tool refuses
    // Scene with a code, while the bridge returns an empty list. The bridge does trim spaces, so
    // it still finds the one scene.
    void listRefusesOtherKinds()
    {
        const Json body = refusalBody(call("kv2_list_component_presets", Json{{"kind", "Scene"}}));
        QCOMPARE(body["code"], Json("invalid_kind"));
        QCOMPARE(body["error"], Json("list_component_presets: kind must be widget_group|scene (got \"Scene\")"));
        QCOMPARE(m_bridge->listComponentPresets(QStringLiteral("Scene")).size(), size_t(0));
        QCOMPARE(m_bridge->listComponentPresets(QStringLiteral(" scene ")).size(), size_t(1));
        const Json matrix = m_bridge->listComponentPresets(std::nullopt)[6];
        QCOMPARE(matrix["needsMatrixArgs"], Json(true));
        // The key is left out for presets that need no sizes, so its absence has to be tested and
        // not a false value.
        QVERIFY(!m_bridge->listComponentPresets(std::nullopt)[0].contains("needsMatrixArgs"));
    }

    // Leaving out dry_run gives a preview. It still reports the default origin of 40 by 40 and
    // five component ids, but the stamp is that of the unchanged layout and the stored text stays
    // the same.
    void previewByDefault()
    {
        const QString before = storedText(m_panel);
        const Json result = structured("kv2_insert_component_preset", arguments({{"preset_id", "dpad5"}}));
        QCOMPARE(result["dry_run"], Json(true));
        QCOMPARE(result["saved"], Json(false));
        QCOMPARE(result["origin"], parseJson(R"({"x":40.0,"y":40.0})"));
        QCOMPARE(result["componentCount"], Json(5));
        QCOMPARE(result["component_ids"].size(), size_t(5));
        QVERIFY(result["component_ids"][0].get<QString>().startsWith("c_"));
        QCOMPARE(result["next"], Json("Re-run with dry_run:false to persist. Then kv2_verify_layout."));
        QVERIFY(result["note"].get<QString>().startsWith("Preset chrome is unwired"));
        QCOMPARE(result["lastModifiedEpochMs"], storedTree()["lastModifiedEpochMs"]);
        QCOMPARE(storedText(m_panel), before);
    }

    // An explicit false for dry_run is what saves. The command id must end up on the stored button
    // group, not just in the answer.
    void savedAndBound()
    {
        const Json result = structured("kv2_insert_component_preset",
                                       arguments({{"preset_id", "dpad5"}, {"dry_run", false}, {"shared_command_id", "nav"},
                                                  {"origin_x", 100}, {"origin_y", 200.5}}));
        QCOMPARE(result["saved"], Json(true));
        QCOMPARE(result["sharedCommandId"], Json("nav"));
        // The preview's hints about unwired controls and about running again no longer apply once
        // the preset is bound and saved.
        QVERIFY(!result.contains("note"));
        QVERIFY(!result.contains("next"));
        const Json tree = storedTree();
        QCOMPARE(result["lastModifiedEpochMs"], tree["lastModifiedEpochMs"]);
        const Json components = presetPage(tree, "p1")["components"];
        QCOMPARE(components.size(), size_t(5));
        // Starts far above any x on the page, so the loop ends with the leftmost edge. That edge
        // must be 100, which shows that the origin places the preset's left side and not its
        // centre.
        double left = 1e9;
        for (const Json &component : components)
            left = std::min(left, component["x"].get<double>());
        QCOMPARE(left, 100.0);
        QCOMPARE(tree["buttonGroups"].size(), size_t(1));
        QCOMPARE(tree["buttonGroups"][0]["id"], result["group_id"]);
        QCOMPARE(tree["buttonGroups"][0]["sharedCommandId"], Json("nav"));
    }

    // A preset with streams gets its own note in place of the one about unwired controls.
    void streamNote()
    {
        const Json result = structured("kv2_insert_component_preset", arguments({{"preset_id", "tv_mosaic_1plus3"}}));
        QCOMPARE(result["kind"], Json("scene"));
        QVERIFY2(result["note"].get<QString>().startsWith("RTSP tiles ship with empty streamUrlByValue"), result.dump().c_str());
    }

    // The expected count is rows times columns for the matrix preset, and a fixed number for the
    // others.
    void matrixSizes_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<int>("cells");
        QTest::newRow("default 2x2") << Json{{"preset_id", "matrix"}} << 4;
        // 16 times 16 is exactly the limit of 256 and must still be accepted.
        QTest::newRow("16x16") << Json{{"preset_id", "matrix"}, {"rows", 16}, {"columns", 16}} << 256;
        // A real number with no fraction counts as an integer, so 3.0 by 1 gives three cells. The
        // row with 2.5 below is refused.
        QTest::newRow("whole real") << Json{{"preset_id", "matrix"}, {"rows", 3.0}, {"columns", 1}} << 3;
        // The sizes and options are not even checked for a preset that does not use them: the text
        // x and the number 5 would be refused for matrix.
        QTest::newRow("sizes ignored elsewhere") << Json{{"preset_id", "volume"}, {"rows", "x"}, {"options", 5}} << 3;
        // An empty list of options is treated like none, so the default of 2 by 2 stays.
        QTest::newRow("empty options") << Json{{"preset_id", "matrix"}, {"options", Json::array()}} << 4;
    }
    void matrixSizes()
    {
        QFETCH(Json, args);
        QFETCH(int, cells);
        const Json result = structured("kv2_insert_component_preset", arguments(args));
        QCOMPARE(result["componentCount"], Json(cells));
    }

    // Most rows set dry_run to false, so that a missed refusal would really save and be caught by
    // the text comparison. An empty code means that the answer must have no code at all.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString tooLarge = "insert_component_preset: matrix rows/columns invalid (need >=1 and rows*columns <= 256)";
        QTest::newRow("rows 0") << Json{{"preset_id", "matrix"}, {"rows", 0}, {"dry_run", false}} << "invalid_matrix_size"
                                << "insert_component_preset: rows must be >= 1 (got: 0)";
        // As an agent's JSON text is read: a number without a sign is unsigned.
        QTest::newRow("rows 0 from text") << parseJson(R"({"preset_id":"matrix","rows":0,"dry_run":false})")
                                          << "invalid_matrix_size" << "insert_component_preset: rows must be >= 1 (got: 0)";
        QTest::newRow("rows 2.5") << Json{{"preset_id", "matrix"}, {"rows", 2.5}, {"dry_run", false}} << "invalid_matrix_size"
                                  << "insert_component_preset: rows must be an integer >= 1 (got: 2.5)";
        // A number in quotes is not converted, even when it would be a valid size.
        QTest::newRow("rows as text") << Json{{"preset_id", "matrix"}, {"rows", "3"}, {"dry_run", false}} << "invalid_matrix_size"
                                      << "insert_component_preset: rows must be an integer (got: 3)";
        // Each size is fine alone, but 20 times 20 is 400 and passes the limit of 256.
        QTest::newRow("20 x 20") << Json{{"preset_id", "matrix"}, {"rows", 20}, {"columns", 20}, {"dry_run", false}} << ""
                                 << tooLarge;
        // This is 2 to the power of 32, which would become 0 if cut to 32 bits. The expected
        // message is the one for too large, so the size must be judged before any such narrowing.
        QTest::newRow("rows 4294967296") << Json{{"preset_id", "matrix"}, {"rows", 4294967296LL}, {"columns", 2}, {"dry_run", false}}
                                         << "" << tooLarge;
        // No built-in integer type can hold this value, and converting it would be undefined in
        // C++, so the range has to be checked while it is still a real number.
        QTest::newRow("rows 1e300") << Json{{"preset_id", "matrix"}, {"rows", 1e300}, {"dry_run", false}} << "" << tooLarge;
        // The inner braces make a JSON array of a text and a number. One entry of the wrong type
        // is enough to refuse the whole list.
        QTest::newRow("options mixed") << Json{{"preset_id", "matrix"}, {"options", {"1", 2}}, {"dry_run", false}} << "invalid_options"
                                       << "insert_component_preset: options must be an array of strings";
        QTest::newRow("origin as text") << Json{{"preset_id", "dpad5"}, {"origin_x", "10"}, {"dry_run", false}} << "invalid_origin"
                                        << "insert_component_preset: origin_x must be a number (got: 10)";
        QTest::newRow("dry_run as text") << Json{{"preset_id", "dpad5"}, {"dry_run", "false"}} << ""
                                         << "insert_component_preset: \"dry_run\" must be true or false";
        QTest::newRow("unknown preset") << Json{{"preset_id", "dpad9"}, {"dry_run", false}} << "unknown_preset"
                                        << "insert_component_preset: unknown preset_id \"dpad9\"";
        QTest::newRow("unknown command") << Json{{"preset_id", "dpad5"}, {"shared_command_id", "zz"}, {"dry_run", false}} << ""
                                         << "insert_component_preset: unknown shared_command_id \"zz\"";
        // There is no dry_run here, so this also shows that a preview checks the type of the
        // command id.
        QTest::newRow("command not text") << Json{{"preset_id", "dpad5"}, {"shared_command_id", 3}} << "invalid_shared_command_id"
                                          << "insert_component_preset: shared_command_id must be a string";
        // The message goes on with the device id, which differs between runs, so the expected text
        // stops just before it.
        QTest::newRow("unknown page") << Json{{"preset_id", "dpad5"}, {"page_id", "zz"}, {"dry_run", false}} << ""
                                      << "Unknown page \"zz\" on device ";
        QTest::newRow("stale version") << Json{{"preset_id", "dpad5"}, {"dry_run", false}, {"expected_version", 3}}
                                       << "layout_conflict" << "layout_conflict: ";
    }
    void refusalsChangeNothing()
    {
        QFETCH(Json, args);
        QFETCH(QString, code);
        QFETCH(QString, error);
        // Read after init has stored the layout, so any difference at the end comes from the
        // refused call.
        const QString before = storedText(m_panel);
        const Json result = call("kv2_insert_component_preset", arguments(args));
        QVERIFY(result.value("isError", false));
        const Json body = refusalBody(result);
        QVERIFY2(body["error"].get<QString>().startsWith(error), body.dump().c_str());
        // Stricter than a skipped check: a refusal listed without a code fails the test if one
        // appears.
        if (code.isEmpty())
            QVERIFY(!body.contains("code"));
        else
            QCOMPARE(body["code"], Json(code));
        QCOMPARE(storedText(m_panel), before);
    }

    // The refusal hands back the full list of ids in catalogue order, so an agent can correct its
    // call without listing the presets first.
    void unknownPresetListsTheCatalogue()
    {
        const Json body = refusalBody(call("kv2_insert_component_preset", arguments({{"preset_id", "zz"}})));
        QCOMPARE(body["knownIds"], Json(kPresetIds));
    }

    // The call leaves out dry_run and would save nothing anyway, yet it is refused because of the
    // device. The arguments are written out because arguments() fills in the other device.
    void surfaceGuardAlsoForPreviews()
    {
        const QString premade = addDevice("719");
        const QString before = storedText(premade);
        const Json body = refusalBody(
            call("kv2_insert_component_preset", Json{{"device_id", premade}, {"page_id", "p1"}, {"preset_id", "dpad5"}}));
        QCOMPARE(body["code"], Json("non_kv2_surface"));
        QCOMPARE(storedText(premade), before);
    }

    // A returned text means that the component was refused. The other fields are filled in so that
    // the type is the thing at fault, and the message must contain the type it did not know.
    void validateComponentNamesTheType()
    {
        const std::optional<QString> error = m_bridge->validateComponent(
            Json{{"id", "x"}, {"type", "hologram"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
        // The text is read through the optional on the next line, so it must be known to hold a
        // value first.
        QVERIFY(error);
        QVERIFY2(error->contains("Unknown component type: ") && error->contains("hologram"), qPrintable(*error));
    }
};

// Runs the tests with an event loop for the waited tasks but without a GUI.
QTEST_GUILESS_MAIN(TestMcpPresetTools)
#include "tst_mcp_preset_tools.moc"
