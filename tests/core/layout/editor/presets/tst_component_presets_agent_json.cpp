// The agent's form of the presets: the catalog entries and
// buildComponentPresetJson with its sizes, options, shared command, origin
// and refusals.
#include "core/common/json.h"
#include "core/layout/editor/presets/component_preset_catalog_entry.h"
#include "core/layout/editor/presets/component_presets.h"
#include "core/layout/model/component_factory.h"
#include "support/letter_ids.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Keys come in the object's own iteration order and the tests compare the lists exactly, so moving
// a field fails them just as adding or dropping one does.
QStringList agentJsonKeys(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Each call passes its own letterIds() source, so ids start again at "a" and the JSON of two calls
// can be compared whole.
Json agentPresetJson(const QString &presetId, const ComponentPresetJsonArgs &args = {})
{
    return buildComponentPresetJson(test::letterIds(), presetId, args);
}

// Gives the message of the refusal, or an empty string if the build went through. Only
// std::invalid_argument is caught; another exception would escape and fail the test. The caller
// sets *drawn to 0 first, and the counter lives outside the generator so that it can still be read
// after a throw.
QString agentRefusal(const QString &presetId, const ComponentPresetJsonArgs &args, int *drawn)
{
    const IdGenerator counting = [drawn] { return QString::number((*drawn)++); };
    try {
        buildComponentPresetJson(counting, presetId, args);
    } catch (const std::invalid_argument &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// Success cases go through agentPresetJson, which gives predictable letter ids, and refusals go
// through agentRefusal, which counts ids instead. The data tables cover both sides of each limit,
// and catalog ties the listed entries to what the builder really makes.
class TestComponentPresetsAgentJson : public QObject
{
    Q_OBJECT

private slots:
    void defaultMatrix_data()
    {
        QTest::addColumn<double>("originX");
        QTest::addColumn<double>("originY");
        QTest::newRow("at the origin") << 0.0 << 0.0;
        QTest::newRow("moved") << 100.0 << 50.0;
    }

    void defaultMatrix()
    {
        QFETCH(double, originX);
        QFETCH(double, originY);
        // Only the origin is named; rows, columns, options and shared command keep their defaults,
        // which must give a 2 x 2 matrix with the options 1 to 8.
        const Json result = agentPresetJson(QStringLiteral("matrix"), {.originX = originX, .originY = originY});
        const Json &components = result["components"];
        QCOMPARE(components.size(), std::size_t(4));
        // Cells run row by row. A cell is 140 x 56 with a gap of 8 both ways, hence steps of 148
        // and 64. With the origin at (100, 50) the last cell is expected at (248, 114).
        const double places[4][2] = {{0, 0}, {148, 0}, {0, 64}, {148, 64}};
        const QStringList labels{"R0 C0", "R0 C1", "R1 C0", "R1 C1"};
        const Json options = Json::parse(R"(["1","2","3","4","5","6","7","8"])");
        for (int i = 0; i < 4; ++i) {
            const Json &cell = components[std::size_t(i)];
            QCOMPARE(cell["type"].get<QString>(), QStringLiteral("dropdownWithLabel"));
            QCOMPARE(cell["x"].get<double>(), places[i][0] + originX);
            QCOMPARE(cell["y"].get<double>(), places[i][1] + originY);
            QCOMPARE(cell["width"].get<double>(), 140.0);
            QCOMPARE(cell["height"].get<double>(), 56.0);
            QCOMPARE(cell["label"].get<QString>(), labels[i]);
            QCOMPARE(cell["options"], options);
            // The group stores each cell's layout under the component's id. The origin has to be
            // added here too, or the stored layout would no longer match the placed component.
            const Json &stored = result["group"]["originalLayouts"][cell["id"].get<std::string>()];
            QCOMPARE(stored["x"].get<double>(), places[i][0] + originX);
            QCOMPARE(stored["y"].get<double>(), places[i][1] + originY);
        }
        // Only the end of the name is checked: the size, written with the multiplication sign
        // U+00D7, and the option range.
        QVERIFY(result["group"]["name"].get<QString>().endsWith(QStringLiteral("2\u00D72 (1-8)")));
        QCOMPARE(result["group"]["gridColumns"].get<qint64>(), 2);
        // Ids are drawn for the four cells first, "a" to "d", and then for the group, which gets
        // "e". Drawing them in another order would change every id listed here.
        QCOMPARE(result["group_id"].get<QString>(), QStringLiteral("e"));
        QCOMPARE(result["component_ids"], Json::parse(R"(["a","b","c","d"])"));
    }

    // The limit is 256 cells in any shape: 16 x 16 and 1 x 256 just fit, 16 x 17 = 272 does not.
    // Two rows guard against testing the product alone: -1 x -1 gives a harmless-looking 1, and
    // 2^32 x 2^32 = 2^64 does not fit in a qint64. Each factor has to be checked before the two
    // are multiplied.
    void matrixBounds_data()
    {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("columns");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("16 x 16") << qint64(16) << qint64(16) << true;
        QTest::newRow("1 x 256") << qint64(1) << qint64(256) << true;
        QTest::newRow("16 x 17") << qint64(16) << qint64(17) << false;
        QTest::newRow("0 x 4") << qint64(0) << qint64(4) << false;
        QTest::newRow("4 x 0") << qint64(4) << qint64(0) << false;
        QTest::newRow("both negative") << qint64(-1) << qint64(-1) << false;
        QTest::newRow("product overflows") << (qint64(1) << 32) << (qint64(1) << 32) << false;
    }

    void matrixBounds()
    {
        QFETCH(qint64, rows);
        QFETCH(qint64, columns);
        QFETCH(bool, accepted);
        int drawn = 0;
        const QString refusal = agentRefusal(QStringLiteral("matrix"), {.rows = rows, .columns = columns}, &drawn);
        if (accepted) {
            QCOMPARE(refusal, QString());
            // One id per cell and one for the group, so 16 x 16 draws 257. The product fits an int
            // because accepted sizes stop at 256.
            QCOMPARE(drawn, int(rows * columns) + 1);
        } else {
            QCOMPARE(refusal, QStringLiteral("matrix rows/columns invalid (need >=1 and rows*columns <= 256)"));
            // The refusal has to come before the first id is drawn, so a rejected request uses up
            // none.
            QCOMPARE(drawn, 0);
        }
    }

    void unknownPreset()
    {
        int drawn = 0;
        QCOMPARE(agentRefusal(QStringLiteral("keypad"), {}, &drawn),
                 QStringLiteral("Unknown component preset \"keypad\""));
        QCOMPARE(drawn, 0);
    }

    void sizesIgnoredElsewhere_data()
    {
        QTest::addColumn<QString>("presetId");
        for (const char *id : {"dpad5", "numpad12", "transport", "tv_mosaic_1plus3"})
            QTest::newRow(id) << QString::fromUtf8(id);
    }

    void sizesIgnoredElsewhere()
    {
        QFETCH(QString, presetId);
        // Zero rows and 900 columns would be refused for the matrix. The other presets must
        // neither refuse them nor let them alter any part of the JSON.
        QCOMPARE(agentPresetJson(presetId, {.rows = 0, .columns = 900}), agentPresetJson(presetId));
    }

    // An empty option list means the preset's own defaults, 1 to 8 for the matrix and four HDMI
    // inputs for the mosaic, while a list with even one entry replaces them entirely. An empty
    // command id counts as none given.
    void optionsAndSharedCommand_data()
    {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("sharedCommandId");
        QTest::addColumn<QStringList>("expectedOptions");
        const QStringList hdmi{"hdmi1", "hdmi2", "hdmi3", "hdmi4"};
        const QStringList oneToEight{"1", "2", "3", "4", "5", "6", "7", "8"};
        QTest::newRow("matrix, empty list and id") << "matrix" << QStringList() << "" << oneToEight;
        QTest::newRow("matrix, one option and an id") << "matrix" << QStringList{"A"} << "cmd1" << QStringList{"A"};
        QTest::newRow("mosaic, empty list") << "tv_mosaic_1plus3" << QStringList() << "cmd2" << hdmi;
        QTest::newRow("mosaic, two options") << "tv_mosaic_1plus3" << QStringList{"x", "y"} << "" << QStringList{"x", "y"};
    }

    void optionsAndSharedCommand()
    {
        QFETCH(QString, presetId);
        QFETCH(QStringList, options);
        QFETCH(QString, sharedCommandId);
        QFETCH(QStringList, expectedOptions);
        const Json result = agentPresetJson(presetId, {.options = options, .sharedCommandId = sharedCommandId});
        QCOMPARE(result["group"]["optionsList"].get<QStringList>(), expectedOptions);
        for (const Json &component : result["components"])
            if (component["type"] == "dropdownWithLabel")
                QCOMPARE(component["options"].get<QStringList>(), expectedOptions);
        // Keys in the order they must appear. "sharedCommandId" comes last and only if an id was
        // passed, so for an empty id the exact comparison below also proves that the top level
        // leaves it out.
        QStringList keys{"preset_id", "kind", "requiresCommandBind", "group_id", "component_ids", "components", "group"};
        if (sharedCommandId.isEmpty()) {
            // Inside the group a missing key and a null both count as no shared command.
            QVERIFY(!result["group"].contains("sharedCommandId") || result["group"]["sharedCommandId"].is_null());
        } else {
            keys << QStringLiteral("sharedCommandId");
            QCOMPARE(result["sharedCommandId"].get<QString>(), sharedCommandId);
            QCOMPARE(result["group"]["sharedCommandId"].get<QString>(), sharedCommandId);
        }
        QCOMPARE(agentJsonKeys(result), keys);
        QCOMPARE(result["preset_id"].get<QString>(), presetId);

        // What the agent receives reads back as it was written.
        for (const Json &component : result["components"])
            QCOMPARE(createComponentFromJson(component)->toJson(), component);
        QCOMPARE(ButtonGroup::fromJson(result["group"]).toJson(), result["group"]);
    }

    void catalog()
    {
        const QList<ComponentPresetCatalogEntry> entries = componentPresetCatalog();
        QStringList ids, scenes, withoutBind, withMatrixArgs;
        for (const ComponentPresetCatalogEntry &entry : entries) {
            const Json object = entry.toJson();
            ids << entry.id;
            // The optional "needsMatrixArgs" is written only when true, so for the other entries
            // this list must match without it.
            QStringList keys{"id", "label", "kind", "componentCount", "footprint", "requiresCommandBind"};
            if (entry.needsMatrixArgs) {
                keys << QStringLiteral("needsMatrixArgs");
                withMatrixArgs << entry.id;
                QCOMPARE(object["needsMatrixArgs"], Json(true));
            }
            QCOMPARE(agentJsonKeys(object), keys);
            QCOMPARE(agentJsonKeys(object["footprint"]), QStringList({"width", "height"}));
            // The footprint has to be stored as floating point even for whole numbers, so that it
            // is written as 852.0 and not 852, as the mosaic text below expects.
            QVERIFY(object["footprint"]["width"].is_number_float());
            QVERIFY(object["footprint"]["height"].is_number_float());
            if (entry.kind == QLatin1String("scene"))
                scenes << entry.id;
            if (!entry.requiresCommandBind)
                withoutBind << entry.id;
            // The count is what the default build makes.
            QCOMPARE(qsizetype(agentPresetJson(entry.id)["components"].size()), qsizetype(entry.componentCount));
        }
        // Fixes the order as well as the set of presets. QCOMPARE leaves the test on a mismatch,
        // so entries[7] below is reached only when all eight are there.
        QCOMPARE(ids, QStringList({"dpad5", "dpad4", "numpad12", "numpad10", "transport", "volume", "matrix",
                                   "tv_mosaic_1plus3"}));
        QCOMPARE(withMatrixArgs, QStringList{"matrix"});
        QCOMPARE(scenes, QStringList{"tv_mosaic_1plus3"});
        QCOMPARE(withoutBind, QStringList{"tv_mosaic_1plus3"});
        // The raw strings need the delimiter x because the label ends in a parenthesis followed by
        // a quote, which would close a plain raw string too early.
        const char *mosaic = R"x({"id":"tv_mosaic_1plus3","label":"TV Mosaic (1 large + 3 small)","kind":"scene",)x"
                             R"x("componentCount":8,"footprint":{"width":852.0,"height":496.0},)x"
                             R"x("requiresCommandBind":false})x";
        QCOMPARE(toJsonText(entries[7].toJson()), QString::fromUtf8(mosaic));
    }
};

// No GUI application is started; building the presets and their JSON needs none.
QTEST_GUILESS_MAIN(TestComponentPresetsAgentJson)
#include "tst_component_presets_agent_json.moc"
