// Layout text that the model wrote reads back and writes again byte for byte,
// compact and indented, over the layouts the tests and the fuzz corpus hold
// and a layout with every component kind; a hand-written layout becomes such
// text after its first write and stays it.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/variable_provisioning.h"
#include "core/layout/storage/layout_serializer.h"
#include "layout_fixture_files.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// One component of each kind, each with the fields of its own that a writer
// fills in.
const char *const stabilityKindObjects[] = {
    R"({"type":"button","text":"Input 1","commandId":"c1","macroId":null,"groupIndexValues":{"index":1},"customValueMappings":{"zone":"1"},"icon":58835,"backgroundColor":4278190335,"textColor":4294967295,"borderColor":4294901760,"fontSize":18,"bold":true})",
    R"({"type":"toggleButton","stateLabels":["Off","On"],"stateValues":["0","1"],"commandIdsOnEdge":["c1",null],"variableId":"v_toggle"})",
    R"({"type":"toggleGroup","labels":["L","R"],"stateValues":["l","r"],"selectCommandIds":["c1",null],"variableId":"v_group"})",
    R"({"type":"slider","min":0,"max":100,"step":5,"label":"Level","levels":[],"commandId":"c1","variableId":"v_slider"})",
    R"({"type":"dropdown","options":["1","2","3"],"displayLabels":["One","Two","Three"],"commandId":"c1","variableId":"v_drop"})",
    R"({"type":"dropdownWithLabel","label":"Source","options":["a","b"],"displayLabels":["A","B"],"variableId":"v_dwl"})",
    R"({"type":"radioGroup","options":["A","B","C"],"variableId":"v_radio"})",
    R"({"type":"text","text":"Label","fontSize":14,"color":4294967295,"alignment":"center"})",
    R"({"type":"image","imagePath":"https://example.com/a.png","fit":"contain","crop":{"x":0.1,"y":0.1,"width":0.5,"height":0.5}})",
    R"({"type":"rtsp","streamUrlByValue":{"0":"rtsp://10.0.0.2/stream"},"tapActions":[{"label":"Full","targetPageId":"p1"}]})",
    R"({"type":"pageJumpButton","text":"Next","targetPageId":"p2"})",
    R"({"type":"pageJumpDropdown","label":"Pages","options":["p1","p2"],"displayLabels":["One","Two"]})",
    R"({"type":"devicePanelButton","text":"Panel","targetDeviceId":7})",
    R"({"type":"popupMenu","label":"Menu","items":[{"label":"One","commandId":"c1"},{"label":"Two","macroId":"m1"}]})",
    R"({"type":"placeholder","placeholderOriginalType":"knob","placeholderParseError":"Unknown component type: knob","placeholderRaw":{"type":"knob","turns":3}})",
};

// A layout as the program writes it: two pages, every kind, a group, the
// variables the controls need, a command, a macro and a folder.
QString everyKindLayoutText()
{
    LayoutModel layout = LayoutModel::empty();
    layout.pages.clear();
    auto first = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Main"));
    auto second = std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Second"));
    second->navVisible = false;
    second->navColor = 4278255360LL;
    int serial = 0;
    QStringList members;
    for (const char *kind : stabilityKindObjects) {
        Json object = Json::parse(kind);
        object["id"] = QStringLiteral("k%1").arg(serial);
        object["x"] = (serial % 5) * 100 + 0.5;
        object["y"] = (serial / 5) * 60;
        object["width"] = 90;
        object["height"] = 50;
        object["zIndex"] = serial;
        (serial % 2 ? second : first)->components.append(createComponentFromJson(object));
        if (object["type"] == "button")
            members.append(QStringLiteral("k%1").arg(serial));
        ++serial;
    }
    layout.pages = {first, second};
    ensureVariablesForPage(*first, layout);
    ensureVariablesForPage(*second, layout);
    ButtonGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Row");
    group.componentIds = members;
    group.commandTemplate = QStringLiteral("ROUTE {{in}} 1");
    group.storeOriginalLayouts(first->components);
    layout.addGroup(group);
    layout.commands.append(LayoutCommand::custom("c1", "Route", Protocol::tcp, "ROUTE", PayloadFormat::string,
                                                 QStringLiteral("10.0.0.1"), 23));
    layout.commandFolders.append(CommandFolder{QStringLiteral("f1"), QStringLiteral("Matrix")});
    layout.commandOrder = {QStringLiteral("f:f1"), QStringLiteral("c1")};
    layout.macros.append(LayoutMacro::fromJson(Json::parse(
        R"({"id":"m1","name":"Start","steps":[{"stepType":"command","commandId":"c1"},{"stepType":"delay","delayMs":250}]})")));
    layout.metadata = Json{{"designTarget", Json{{"id", "pc_1080"}, {"label", "PC"}, {"width", 1920}, {"height", 1080}}}};
    layout.lastModifiedEpochMs = 1700000000123;
    const QString text = toJsonText(layout.toJson());
    layout.dispose();
    return text;
}

// The layout objects of the test fixtures and the fuzz corpus that a reader
// takes (strictly, or leniently as stored layouts are read).
QList<QPair<QString, Json>> fixtureLayouts()
{
    const QList<QPair<QString, Json>> layouts = test::layoutFixtureFiles();
    QList<QPair<QString, Json>> readable;
    for (const auto &[name, layout] : layouts) {
        if (!layout.is_object())
            continue;
        try {
            LayoutModel model = deserializeStrictThenLenient(layout);
            model.dispose();
            readable.append({name, layout});
        } catch (const std::exception &) {
            // What no reader takes is no layout to write back.
        }
    }
    return readable;
}

// The text the model writes for the text it reads: strictly, or as a stored
// layout is read for a text the program did not write.
QString rewrittenText(const QString &text, int indent = -1, bool lenient = false)
{
    const Json object = parseJson(text.toUtf8());
    LayoutModel model = lenient ? deserializeStrictThenLenient(object) : LayoutSerializer::deserialize(object);
    const QString written = indent < 0 ? toJsonText(model.toJson()) : LayoutSerializer::exportToJsonString(model);
    model.dispose();
    return written;
}

} // namespace

class TestLayoutTextStability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelTextReadsBackByteForByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("modelWritten");
        QTest::newRow("every kind") << everyKindLayoutText() << true;
        const QList<QPair<QString, Json>> fixtures = fixtureLayouts();
        QVERIFY(fixtures.size() >= 20);
        for (const auto &[name, layout] : fixtures)
            QTest::newRow(qPrintable(name)) << toJsonText(layout) << false;
    }
    void modelTextReadsBackByteForByte()
    {
        QFETCH(QString, text);
        QFETCH(bool, modelWritten);
        const QString first = rewrittenText(text, -1, !modelWritten);
        if (modelWritten)
            QCOMPARE(first, text);
        // Read and written again, nothing moves, compact or indented.
        QCOMPARE(rewrittenText(first), first);
        const QString indented = rewrittenText(first, 2);
        QCOMPARE(rewrittenText(indented, 2), indented);
        QCOMPARE(toJsonText(parseJson(indented.toUtf8())), first);
    }
};

QTEST_GUILESS_MAIN(TestLayoutTextStability)
#include "tst_layout_text_stability.moc"
