// Row and grid resizes: the pitch, the fresh index values and labels, the
// cells cloned from the template member, what is removed, and the bounds; a
// grid's rows as its cells stand, also where its index values would say
// otherwise.
#include "core/layout/design/templates/page_template_chrome.h"
#include "core/layout/editor/group_topology_ids.h"
#include "core/layout/editor/row_grid_group_resize.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/text_component.h"

#include <QtTest>

using namespace kelzo::layout;

namespace {

// "x y" entries separated by ";", buttons "m0", "m1", ... of 100 × 40.
QList<ComponentPtr> resizeMembers(const QString &places)
{
    // Turns a test row's text into members whose ids follow list position, not place on the page:
    // "440 50;0 50" gives m0 at x 440 and m1 at x 0. That lets a row show whether a resize orders
    // by position or by list order.
    QList<ComponentPtr> list;
    // Skipping empty parts makes an empty string yield no members, where a blank entry would have
    // no second word to read as y.
    const QStringList entries = places.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QStringList xy = entries[i].split(QLatin1Char(' '));
        const QString id = QStringLiteral("m") + QString::number(i);
        // The id doubles as the button's label, so a test can tell a kept label ("m0") from a
        // fresh one ("Button 0").
        list.append(std::make_shared<ButtonComponent>(id, id, xy[0].toDouble(), xy[1].toDouble(), 100, 40));
    }
    return list;
}

ButtonGroup resizeGroup(const QList<ComponentPtr> &members, std::optional<qint64> columns)
{
    // Membership follows the order of the given list. The columns decide the kind of group:
    // std::nullopt makes a row, a number makes a grid, and each resize function refuses the other
    // kind.
    ButtonGroup group;
    group.id = QStringLiteral("g");
    for (const ComponentPtr &m : members)
        group.componentIds << m->id;
    group.gridColumns = columns;
    return group;
}

// "x y" per cell, separated by ";".
QString placesOf(const QList<ComponentPtr> &cells)
{
    // Reports cells in result order, so one comparison checks both the positions and the order of
    // the cells. Whole doubles print without decimals, which is why 50.0 matches "50" in the rows.
    QStringList entries;
    for (const ComponentPtr &c : cells)
        entries << QStringLiteral("%1 %2").arg(c->x).arg(c->y);
    return entries.join(QLatin1Char(';'));
}

Json jsonWithout(const ComponentPtr &component, std::initializer_list<const char *> keys)
{
    // Strips the fields a resize is expected to change, so that comparing the rest shows whether
    // every other serialized field was carried over.
    Json object = component->toJson();
    for (const char *key : keys)
        object.erase(key);
    return object;
}

void styleButton(const ComponentPtr &component, const QColor &background)
{
    // The cast result is used directly, so the component must be a ButtonComponent, as all members
    // from resizeMembers are.
    auto *button = dynamic_cast<ButtonComponent *>(component.get());
    button->textColor = QColor(Qt::red);
    button->fontSize = 18;
    button->bold = true;
    button->italic = true;
    button->underline = true;
    button->labelOutline = true;
    button->labelOutlineColor = QColor(Qt::blue);
    // The background is the one style value that differs between calls, so it tells which member a
    // clone was taken from.
    button->backgroundColor = background;
}

} // namespace

// Qt Test runs a slot once per row of its matching _data slot, or once when there is none. The
// resizes work without a layout model: they get a component list, a group and an id source, and
// answer with an optional that is empty when the resize is refused. That is why tests check the
// result before they read cells, removed ids or the updated group from it.
class TestLayoutGroupResize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void row_data()
    {
        QTest::addColumn<QString>("members");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("places");
        QTest::addColumn<QStringList>("removed");
        // The pitch is the distance between the first two left edges, 110 - 0, so the new cells
        // land at 3 * 110 = 330 and 4 * 110 = 440.
        QTest::newRow("three grown to five") << "0 50;110 50;220 50" << 5 << "0 50;110 50;220 50;330 50;440 50"
                                             << QStringList{};
        // Sorted by x the members are m1, m3, m2, m4, m0. The first three stay, and the removed
        // ids are listed from left to right, hence m4 before m0.
        QTest::newRow("five shrunk to three drops the two rightmost")
            << "440 50;0 50;220 50;110 50;330 50" << 3 << "0 50;110 50;220 50" << QStringList{"m4", "m0"};
        // The first two are 120 apart, so the third moves from 200 to 2 * 120 = 240. The second
        // also leaves its top of 60 for the first one's 50.
        QTest::newRow("realigned at the pitch of the first two") << "0 50;120 60;200 50" << 3 << "0 50;120 50;240 50"
                                                                  << QStringList{};
        // Lefts 90 apart with a width of 100 mean a gap of -10. It is not raised to zero, so the
        // third cell stands at 180.
        QTest::newRow("an overlap is kept as a negative gap") << "0 0;90 0" << 3 << "0 0;90 0;180 0" << QStringList{};
        // A single member gives no distance to measure, so the new cell stands at 5 + 100 + 10 =
        // 115.
        QTest::newRow("one member gets the gap of 10") << "5 5" << 2 << "5 5;115 5" << QStringList{};
    }
    void row()
    {
        QFETCH(QString, members);
        QFETCH(int, count);
        QFETCH(QString, places);
        QFETCH(QStringList, removed);
        const QList<ComponentPtr> page = resizeMembers(members);
        GroupTopologyIds ids;
        // The group is built from the same list that is passed as the page, so every component
        // here is a member, and std::nullopt for the columns marks it as a row.
        const auto result = resizeRowTopology(page, resizeGroup(page, std::nullopt), count, ids);
        QVERIFY(result);
        QCOMPARE(placesOf(result->cells), places);
        QCOMPARE(result->removedIds, removed);
        QStringList cellIds;
        for (const ComponentPtr &c : result->cells)
            cellIds << c->id;
        // The group's id list must match the cells in both content and order; after the shrink
        // from five to three it reads m1, m3, m2.
        QCOMPARE(result->group.componentIds, cellIds);
        // The stored original layouts must be rebuilt with one entry per cell, so neither a
        // removed member's entry remains nor a new cell's is missing.
        QCOMPARE(qsizetype(result->group.originalLayouts->size()), qsizetype(count));
    }

    void rowNewCells()
    {
        const QList<ComponentPtr> page = resizeMembers(QStringLiteral("0 50;110 50;220 50"));
        GroupTopologyIds ids;
        const auto result = resizeRowTopology(page, resizeGroup(page, std::nullopt), 5, ids);
        QVERIFY(result);
        // Index values and labels are renewed for all five cells, the old ones included: m0
        // carried the label "m0" and now reads "Button 0", since the group lists no custom labels.
        for (int i = 0; i < 5; ++i) {
            const auto *cell = dynamic_cast<ButtonComponent *>(result->cells[i].get());
            QVERIFY(cell);
            QCOMPARE(cell->groupIndexValues, (GroupIndexValues{{QStringLiteral("index"), i}}));
            QCOMPARE(cell->text.value_or(QString()), QStringLiteral("Button %1").arg(i));
            // The first three are the original members and keep their ids. The checks below the
            // continue are for the two clones.
            if (i < 3) {
                QCOMPARE(cell->id, QStringLiteral("m%1").arg(i));
                continue;
            }
            QVERIFY2(cell->id.contains(QLatin1String("_topo_")), qPrintable(cell->id));
            // A clone gets its own index as selection value, "3" or "4", and starts without a
            // variable.
            QCOMPARE(cell->selectionValue, QString::number(i));
            QVERIFY(!cell->variableId);
        }
        // Both clones come from one call with one GroupTopologyIds, and their ids must still
        // differ, as the group and the page refer to components by id.
        QVERIFY(result->cells[3]->id != result->cells[4]->id);
    }

    void customLabelKeptWhileACell()
    {
        const QList<ComponentPtr> page = resizeMembers(QStringLiteral("0 0;110 0;220 0"));
        ButtonGroup group = resizeGroup(page, std::nullopt);
        // m0 and m2 are marked as custom, m1 is not. Cutting the row to two cells then covers
        // three cases: a custom label on a kept cell stays, an ordinary label is renewed, and the
        // id of a removed member also leaves customLabelIds.
        group.customLabelIds = {QStringLiteral("m0"), QStringLiteral("m2")};
        GroupTopologyIds ids;
        const auto result = resizeRowTopology(page, group, 2, ids);
        QVERIFY(result);
        QCOMPARE(dynamic_cast<ButtonComponent *>(result->cells[0].get())->text, QStringLiteral("m0"));
        QCOMPARE(dynamic_cast<ButtonComponent *>(result->cells[1].get())->text, QStringLiteral("Button 1"));
        QCOMPARE(result->group.customLabelIds, QStringList{QStringLiteral("m0")});
        QCOMPARE(result->removedIds, QStringList{QStringLiteral("m2")});
    }

    void grid_data()
    {
        QTest::addColumn<QString>("members");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("places");
        QTest::addColumn<QStringList>("removed");
        // The pitches are 110 across and 50 down, so the third row stands at y = 2 * 50 = 100.
        QTest::newRow("2 x 2 grown to three rows") << "0 0;110 0;0 50;110 50" << 2 << 3
                                                   << "0 0;110 0;0 50;110 50;0 100;110 100" << QStringList{};
        // Dropping the second column takes m1 from the first row and m3 from the second. The
        // removed ids follow the rows from top to bottom.
        QTest::newRow("2 x 2 cut to one column") << "0 0;110 0;0 50;110 50" << 1 << 2 << "0 0;0 50"
                                                 << QStringList{"m1", "m3"};
        // The member at 0.5 counts as part of the first row and is set to 0. The second row moves
        // up from 80 to 40 + 10 = 50, so the old distance of 80 is not kept.
        QTest::newRow("tops under 1 apart give a vertical gap of 10") << "0 0;110 0.5;0 80;110 80" << 2 << 2
                                                                      << "0 0;110 0;0 50;110 50" << QStringList{};
    }
    void grid()
    {
        QFETCH(QString, members);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, places);
        QFETCH(QStringList, removed);
        const QList<ComponentPtr> page = resizeMembers(members);
        GroupTopologyIds ids;
        // Each case starts from a grid of two columns, whatever column count it asks for.
        const auto result = resizeGridTopology(page, resizeGroup(page, 2), columns, rows, ids);
        QVERIFY(result);
        QCOMPARE(placesOf(result->cells), places);
        QCOMPARE(result->removedIds, removed);
        // The result's group must carry the new column count, because the old one would describe
        // another shape for the same cells.
        QCOMPARE(result->group.gridColumns, std::optional<qint64>(columns));
    }

    // The clones come from the bottom-right member, with its styling.
    void gridClonesAndStyling()
    {
        const QList<ComponentPtr> page = resizeMembers(QStringLiteral("0 0;110 0;0 50;110 50"));
        // The first and the last member get different backgrounds, so a clone taken from the wrong
        // one would show up in the comparison with page[3].
        styleButton(page[0], QColor(Qt::green));
        styleButton(page[3], QColor(Qt::yellow));
        GroupTopologyIds ids;
        const auto result = resizeGridTopology(page, resizeGroup(page, 2), 2, 3, ids);
        QVERIFY(result);
        QCOMPARE(result->cells.size(), 6);
        // A kept member may change place, index values and label. Its id and styling must come
        // through untouched.
        QCOMPARE(jsonWithout(result->cells[0], {"x", "y", "groupIndexValues", "text"}),
                 jsonWithout(page[0], {"x", "y", "groupIndexValues", "text"}));
        // Cells 4 and 5 form the new third row. With two columns, index 4 is row 2, column 0 and
        // is labelled "R2 C0"; index 5 becomes "R2 C1".
        for (int i = 4; i < 6; ++i) {
            const auto *cell = dynamic_cast<ButtonComponent *>(result->cells[i].get());
            QCOMPARE(indexOf(cell->groupIndexValues, "index"), qint64(i));
            QCOMPARE(indexOf(cell->groupIndexValues, "rowIndex"), qint64(2));
            QCOMPARE(cell->text.value_or(QString()), QStringLiteral("R2 C%1").arg(i - 4));
            // Besides the fields a kept cell may change, a clone differs from its template in id
            // and selection value, so those two are left out here as well.
            QCOMPARE(jsonWithout(result->cells[i], {"id", "x", "y", "groupIndexValues", "text", "selectionValue"}),
                     jsonWithout(page[3], {"id", "x", "y", "groupIndexValues", "text", "selectionValue"}));
        }
    }

    void bounds_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("accepted");
        // 40 * 50 is exactly 2000, the largest size accepted, while 69 * 29 = 2001 in the next row
        // is one cell too many.
        QTest::newRow("grid of 2000 cells") << true << 40 << 50 << true;
        QTest::newRow("grid of 2001 cells") << true << 69 << 29 << false;
        QTest::newRow("grid without rows") << true << 3 << 0 << false;
        // For a row, the columns value serves as the cell count and rows is 1, so the size check
        // columns * rows fits both kinds.
        QTest::newRow("row of 2000 cells") << false << 2000 << 1 << true;
        QTest::newRow("row of 2001 cells") << false << 2001 << 1 << false;
        QTest::newRow("row of none") << false << 0 << 1 << false;
    }
    void bounds()
    {
        QFETCH(bool, grid);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(bool, accepted);
        // One member is enough: up to 1999 cells are cloned from it, so the limit applies to the
        // resulting size and not to the starting one.
        const QList<ComponentPtr> page = resizeMembers(QStringLiteral("0 0"));
        GroupTopologyIds ids;
        const auto result = grid ? resizeGridTopology(page, resizeGroup(page, 1), columns, rows, ids)
                                 : resizeRowTopology(page, resizeGroup(page, std::nullopt), columns, ids);
        QCOMPARE(result.has_value(), accepted);
        if (accepted)
            QCOMPARE(result->cells.size(), qsizetype(columns) * rows);
        // The kind of group must match the resize.
        QVERIFY(!(grid ? resizeRowTopology(page, resizeGroup(page, 1), 2, ids)
                       : resizeGridTopology(page, resizeGroup(page, std::nullopt), 2, 2, ids)));
    }

    void unsupportedTemplateRefused()
    {
        QList<ComponentPtr> page{std::make_shared<TextComponent>(QStringLiteral("t"), QStringLiteral("T"), 0, 0, 100, 40)};
        GroupTopologyIds ids;
        // Growing needs a clone of the template member, and a text component is not accepted as
        // one, so both kinds of resize return nothing.
        QVERIFY(!resizeRowTopology(page, resizeGroup(page, std::nullopt), 2, ids));
        QVERIFY(!resizeGridTopology(page, resizeGroup(page, 1), 1, 2, ids));
        // A resize to the present count needs no clone and is accepted even for a text component.
        // The pointer comparison below shows that the very same object comes back.
        const auto same = resizeRowTopology(page, resizeGroup(page, std::nullopt), 1, ids);
        QVERIFY(same);
        QCOMPARE(same->cells[0], page[0]);
    }

    void rowCount_data()
    {
        QTest::addColumn<QString>("rowValues"); // "-" for none
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("count");
        QTest::newRow("stored rows 0, 0, 1, 1") << "0,0,1,1" << 2 << 2;
        // Without stored values the count follows from the number of members: 4 in 2 columns makes
        // 2 rows.
        QTest::newRow("four without values in 2 columns") << "-,-,-,-" << 2 << 2;
        // A column count of 0 is treated as 1, which avoids a division by zero and gives 3 rows
        // for 3 members.
        QTest::newRow("zero columns count as one") << "-,-,-" << 0 << 3;
        QTest::newRow("no components") << "" << 2 << 0;
    }
    void rowCount()
    {
        QFETCH(QString, rowValues);
        QFETCH(int, columns);
        QFETCH(int, count);
        QList<ComponentPtr> components;
        for (const QString &value : rowValues.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            auto button = std::make_shared<ButtonComponent>(QString::number(components.size()));
            // For "-" the index values stay unset, which is a different case from a stored row of
            // 0.
            if (value != QLatin1String("-"))
                button->groupIndexValues = GroupIndexValues{{QStringLiteral("rowIndex"), value.toLongLong()}};
            components.append(button);
        }
        QCOMPARE(inferGridRowCount(resizeGroup(components, columns), components), count);
    }

    // A grid counts the rows its members stand in, and a resize to that
    // shape keeps every member where it is: also a template's grid whose index
    // values name the linear index, or the column, as the row.
    void gridShapeAsItsCellsStand_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("deck row of five mapping only the linear index") << "deck" << 1 << 5;
        QTest::newRow("route row naming its column first") << "route" << 1 << 3;
        QTest::newRow("2 x 3 grid listed column by column") << "byColumn" << 2 << 3;
    }
    void gridShapeAsItsCellsStand()
    {
        QFETCH(QString, which);
        QFETCH(int, rows);
        QFETCH(int, columns);
        int next = 0;
        // The generator holds next by reference and counts up from "id0", so template components
        // get unique, repeatable ids.
        const IdGenerator ids = [&next] { return QStringLiteral("id%1").arg(next++); };
        QList<ComponentPtr> page;
        ButtonGroup group;
        if (which == QLatin1String("deck")) {
            const TemplateChromeSet set = PageTemplateChrome::matrixUtilityChrome(ids, 100);
            page = set.components;
            group = set.groups.first();
        } else if (which == QLatin1String("route")) {
            const TemplateChromeSet set = PageTemplateChrome::crosspointTapMatrix(ids, {"A", "B"}, {"1", "2", "3"});
            page = set.components;
            // The template returns several components and groups. The last group is the row of
            // three under test here, whereas the deck case takes the first.
            group = set.groups.last();
        } else {
            // The list runs down each column: m0 and m1 stand at x 0, m2 and m3 at x 110. List
            // order therefore disagrees with reading order across the rows.
            page = resizeMembers(QStringLiteral("0 0;0 50;110 0;110 50;220 0;220 50"));
            group = resizeGroup(page, 3);
            group.indexMappings = {IndexMapping(), IndexMapping()};
            group.indexMappings[0].indexName = QStringLiteral("r");
            group.indexMappings[1].indexName = QStringLiteral("c");
            // The values agree with the positions: m3 gets r = 3 % 2 = 1 and c = 3 / 2 = 1 and
            // stands at 110 50. The names "r" and "c" replace the usual "rowIndex".
            for (qsizetype i = 0; i < page.size(); ++i)
                dynamic_cast<ButtonComponent &>(*page[i]).groupIndexValues =
                    GroupIndexValues{{QStringLiteral("r"), i % 2}, {QStringLiteral("c"), i / 2}};
        }
        QCOMPARE(group.gridColumns, std::optional<qint64>(columns));
        // Collects the members in the order of the group's ids. The page may hold components
        // outside the group, and those must not count towards the rows.
        QList<ComponentPtr> members;
        for (const QString &id : group.componentIds)
            for (const ComponentPtr &c : page)
                if (c->id == id)
                    members << c;
        QCOMPARE(inferGridRowCount(group, members), rows);

        GroupTopologyIds topologyIds;
        const auto result = resizeGridTopology(page, group, columns, rows, topologyIds);
        QVERIFY(result);
        QCOMPARE(result->removedIds, QStringList());
        // Keyed by id, the two maps ignore the order of the cells and compare where each member
        // stands. A cloned cell would add an id that before does not have.
        QMap<QString, QString> before;
        QMap<QString, QString> after;
        for (const ComponentPtr &m : members)
            before.insert(m->id, QStringLiteral("%1 %2").arg(m->x).arg(m->y));
        for (const ComponentPtr &c : result->cells)
            after.insert(c->id, QStringLiteral("%1 %2").arg(c->x).arg(c->y));
        QCOMPARE(after, before);
    }

private:
    // Returns -1 when the values are unset or the name is absent. No expected value is negative,
    // so a missing entry fails the comparison and cannot pass as index 0.
    static qint64 indexOf(const std::optional<GroupIndexValues> &values, const char *name)
    {
        for (const auto &entry : values.value_or(GroupIndexValues{}))
            if (entry.first == QLatin1String(name))
                return entry.second;
        return -1;
    }
};

// Runs the tests with a QCoreApplication and no GUI. The .moc file is included below because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLayoutGroupResize)
#include "tst_layout_clipboard_group_resize.moc"
