// How the Variables tab sorts and labels a layout's variables and how the
// detail dialog reads a typed value.
#include "ui/layout/variables/variable_grouping.h"
#include "variables_fixture.h"

#include <QtTest>
#include <cmath>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

QStringList idsOf(const VariableList &variables)
{
    QStringList ids;
    for (const auto &each : variables)
        ids << each->id;
    return ids;
}

} // namespace

// The layout is built once with the object and shared by the slots, which read it and never assign
// to it. A slot that changed it would alter what later slots see.
class TestVariablesTabRules : public QObject
{
    Q_OBJECT

    LayoutModel m_layout = test::variablesFixtureLayout();

private slots:
    void grouping()
    {
        const VariableGrouping grouping = VariableGrouping::of(m_layout);
        // A component without a page and a variable without a component are ungrouped.
        QCOMPARE(idsOf(grouping.ungrouped), (QStringList{"v7", "v9"}));
        // The two sections are p1 and ghost; v7 and v9 carry no page id, so they open none.
        QCOMPARE(grouping.pages.size(), 2);
        const VariablePageBlock &main = grouping.pages.at(0);
        QCOMPARE(main.pageId, QString("p1"));
        // Map order is the order first met; shown in the layout's group order.
        QStringList mapOrder;
        // v1 on b1 meets g_row first, v3 on x1 belongs to no group and opens _ungrouped, and v4 on
        // t1 brings in g_grid.
        for (const VariableGroupBlock &block : main.groups)
            mapOrder << block.key;
        QCOMPARE(mapOrder, (QStringList{"g_row", "_ungrouped", "g_grid"}));
        // The layout lists the grid before the row, and _ungrouped goes last although it was met
        // second.
        QCOMPARE(orderedGroupKeys(m_layout, main), (QStringList{"g_grid", "g_row", "_ungrouped"}));
        const VariableGroupBlock *row = main.group("g_row");
        // A column stands for a component: b1 holds v1 and v2, b2 holds v10.
        QCOMPARE(row->columns.size(), 2);
        QCOMPARE(row->columns.at(0).componentId, QString("b1"));
        QCOMPARE(idsOf(row->columns.at(0).variables), (QStringList{"v1", "v2"}));
        QCOMPARE(main.group("g_grid")->columns.size(), 3);
        // A page id that names no page: its own section, one "_ungrouped" group.
        const VariablePageBlock &ghost = grouping.pages.at(1);
        QCOMPARE(ghost.pageId, QString("ghost"));
        QCOMPARE(orderedGroupKeys(m_layout, ghost), QStringList{"_ungrouped"});
        QCOMPARE(variablePageName(m_layout, "ghost"), QString("ghost"));
        QCOMPARE(variablePageName(m_layout, "p1"), QString("Main"));
    }

    void groupTitles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        // In the fixture g_grid sets gridColumns to 3 and g_row leaves it alone; the title prefix
        // tells the two kinds apart.
        QTest::newRow("grid") << "g_grid" << "Grid: Sources";
        QTest::newRow("row") << "g_row" << "Row: Power";
        QTest::newRow("ungrouped") << "_ungrouped" << "Ungrouped";
        QTest::newRow("unknown group") << "g_gone" << "Ungrouped";
    }
    void groupTitles()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QCOMPARE(variableGroupTitle(m_layout, key), title);
    }

    void componentLabels_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("componentId");
        QTest::addColumn<QString>("label");
        QTest::newRow("button trimmed") << "p1" << "b1" << "Power";
        QTest::newRow("button of spaces") << "p1" << "b2" << "Button";
        // b3 is built without a text argument and ends at the same fallback as b2, whose text is
        // blank after trimming.
        QTest::newRow("button without text") << "p1" << "b3" << "Button";
        QTest::newRow("toggle button") << "p1" << "t1" << "A → B";
        // The 3 counts the entries of the URL map; it is not the current choice "2" held by v5.
        QTest::newRow("stream with variable") << "p1" << "s1" << "3 value→URL (variable)";
        QTest::newRow("text") << "p1" << "x1" << "Hello";
        QTest::newRow("unknown component") << "p1" << "zz" << "zz";
        QTest::newRow("unknown page") << "ghost" << "c9" << "c9";
    }
    void componentLabels()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, componentId);
        QFETCH(QString, label);
        QCOMPARE(componentDisplayLabel(m_layout, pageId, componentId), label);
    }

    void namesAndValueTexts()
    {
        QCOMPARE(variableDisplayName(*m_layout.variables.at(0)), QString("power_state"));
        QCOMPARE(variableDisplayName(*m_layout.variables.at(1)), QString("v2"));
        // Index 8 is v9, whose name is two spaces: a blank name yields the id.
        QCOMPARE(variableDisplayName(*m_layout.variables.at(8)), QString("v9"));
        QCOMPARE(variableValueText(Json()), QString("—"));
        QCOMPARE(variableValueText(Json::array({"a", "b"})), QString("[a, b]"));
        QCOMPARE(variableValueText(Json(true)), QString("true"));
        QCOMPARE(variableValueText(Json(-1500.5)), QString("-1500.5"));
        // The edit field omits the brackets, so its text can go back through coerceVariableValue,
        // which splits a list at commas.
        QCOMPARE(variableValueFieldText(Json::array({"a", "b"})), QString("a, b"));
        QCOMPARE(variableValueFieldText(Json()), QString());
    }

    void coerce_data()
    {
        // int is a built-in metatype, so the enum travels as a number and coerce() casts it back.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("json");
        const int string = int(VariableType::string), number = int(VariableType::number),
                  boolean = int(VariableType::boolean), list = int(VariableType::list);
        QTest::newRow("blank gives none") << number << "   " << "null";
        QTest::newRow("string trimmed") << string << "  hi there " << "\"hi there\"";
        QTest::newRow("TRUE") << boolean << "TRUE" << "true";
        QTest::newRow("1") << boolean << "1" << "true";
        QTest::newRow("0") << boolean << "0" << "false";
        QTest::newRow("yes") << boolean << "yes" << "null";
        QTest::newRow("on") << boolean << "on" << "null";
        QTest::newRow("42") << number << "42" << "42";
        // dump() prints a double with a decimal part, so this value is held as floating point
        // while "42" above is held as an integer.
        QTest::newRow("-1.5e3") << number << "-1.5e3" << "-1500.0";
        QTest::newRow("0x1F") << number << "0x1F" << "31";
        QTest::newRow("12abc") << number << "12abc" << "null";
        QTest::newRow("NaN") << number << "NaN" << "null";
        QTest::newRow("Infinity") << number << "Infinity" << "null";
        // 1e999 exceeds the range of a double and is refused just like a written Infinity.
        QTest::newRow("1e999") << number << "1e999" << "null";
        // The parts are "a", a space, "b" and nothing; after trimming, two are empty and fall out.
        QTest::newRow("list drops empty parts") << list << "a, ,b," << "[\"a\",\"b\"]";
        // Text made of separators is not blank, so the result is an empty list and not null.
        QTest::newRow("list of commas") << list << ", ," << "[]";
    }
    void coerce()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, json);
        // Comparing the dumped text keeps 42 and 42.0 apart, which Json equality would treat as
        // equal.
        QCOMPARE(QString::fromStdString(coerceVariableValue(text, VariableType(type)).dump()), json);
    }
};

QTEST_MAIN(TestVariablesTabRules)
#include "tst_variables_tab_rules.moc"
