// "Trim Space": rows by vertical centre, the gaps closed from the selection's
// top-left corner, sizes untouched.
#include "core/layout/editor/layout_component_trim.h"
#include "core/layout/model/button_component.h"

#include <QtTest>

using namespace kelzo::layout;

namespace {

// "id x y width height" entries separated by ";".
QList<ComponentPtr> components(const QString &spec)
{
    // The id doubles as the button's text, and an entry needs five fields, because f[0] to f[4]
    // are read without a length check.
    QList<ComponentPtr> list;
    // Skipping empty parts turns "" into an empty list, which the "none" rows need; otherwise one
    // blank entry would reach f[0].
    for (const QString &entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        list.append(std::make_shared<ButtonComponent>(f[0], f[0], f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
                                                      f[4].toDouble()));
    }
    return list;
}

// "id x y" entries separated by ";", sorted by id.
QString positionsText(const QHash<QString, QPointF> &positions)
{
    // A QHash has no dependable iteration order, so the ids are sorted before the text is
    // compared.
    QStringList ids = positions.keys();
    ids.sort();
    QStringList entries;
    for (const QString &id : ids)
        entries << QStringLiteral("%1 %2 %3").arg(id).arg(positions[id].x()).arg(positions[id].y());
    return entries.join(QLatin1Char(';'));
}

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name, so a row name in a
// failure points at its table entry.
class TestEditorSelectionTrim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shareRow_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<bool>("shared");
        // Equal heights of 40 give a limit of 20, half the height. The centres here are at 20 and
        // 35.
        QTest::newRow("centres 15 apart, limit 20") << "a 0 0 10 40;b 50 15 10 40" << true;
        QTest::newRow("centres 20 apart, on the limit") << "a 0 0 10 40;b 50 20 10 40" << true;
        QTest::newRow("centres 25 apart") << "a 0 0 10 40;b 50 25 10 40" << false;
        // The centres are at 50 and 70. Half of the short height, 10, would reject the pair, so
        // the short one alone can't set the limit.
        QTest::newRow("a tall one beside a short one") << "a 0 0 10 100;b 50 60 10 20" << true;
        // With no height the limit is 0, so the centres must coincide; one unit apart in the next
        // row already splits them.
        QTest::newRow("zero heights on one line") << "a 0 5 10 0;b 50 5 10 0" << true;
        QTest::newRow("zero heights apart") << "a 0 5 10 0;b 50 6 10 0" << false;
    }
    void shareRow()
    {
        QFETCH(QString, pair);
        QFETCH(bool, shared);
        const QList<ComponentPtr> list = components(pair);
        QCOMPARE(LayoutComponentTrim::componentsShareRow(*list[0], *list[1]), shared);
        // The arguments are swapped to show that the answer doesn't depend on which component
        // comes first.
        QCOMPARE(LayoutComponentTrim::componentsShareRow(*list[1], *list[0]), shared);
    }

    void rows_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("rows"); // ids of each row, rows separated by "|"
        QTest::newRow("none") << "" << "";
        QTest::newRow("one row, in y order") << "b 50 0 10 40;a 0 5 10 40" << "b a";
        // c comes before b in the second row because its y is 55 against 60, although b is earlier
        // in the input.
        QTest::newRow("two rows") << "a 0 0 10 40;b 0 60 10 40;c 50 55 10 40" << "a|c b";
        // c matches both a (first row) and b (second row): it joins the first.
        QTest::newRow("the earliest matching row wins")
            << "a 0 0 10 100;b 0 70 10 40;c 50 70 10 16" << "a c|b";
    }
    void rows()
    {
        QFETCH(QString, input);
        QFETCH(QString, rows);
        QStringList got;
        for (const QList<ComponentPtr> &row : LayoutComponentTrim::clusterIntoRows(components(input))) {
            QStringList ids;
            for (const ComponentPtr &member : row)
                ids << member->id;
            got << ids.join(QLatin1Char(' '));
        }
        QCOMPARE(got.join(QLatin1Char('|')), rows);
    }

    void positions_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "" << "";
        QTest::newRow("one") << "a 100 100 40 40" << "";
        // b lands at 10 + 50 = 60, the right edge of a, and takes the row's top, 20, in place of
        // its own 25.
        QTest::newRow("a gap of 40 closes") << "a 10 20 50 40;b 100 25 30 40" << "a 10 20;b 60 20";
        QTest::newRow("centres close enough: one row") << "a 0 0 40 40;b 80 15 40 40" << "a 0 0;b 40 0";
        // The centres are 25 apart with a limit of 20, so b starts a second row at the left edge,
        // directly under a's bottom at 40.
        QTest::newRow("centres too far: B below A") << "a 0 0 40 40;b 80 25 40 40" << "a 0 0;b 0 40";
        // The least x, 10, comes from b and applies to each row. The tops add up from the heights:
        // 0, then 20, then 20 + 30 = 50.
        QTest::newRow("stacked with gaps touch at the least x")
            << "a 30 0 50 20;b 10 50 60 30;c 20 120 40 10" << "a 10 0;b 10 20;c 10 50";
        // The tallest member sets the row's height, so c starts at 100 and not at b's bottom, 60.
        // b also moves up from 10 to the row's top.
        QTest::newRow("a tall and a short one push the next row")
            << "a 0 0 40 100;b 60 10 40 60;c 0 200 40 40" << "a 0 0;b 40 0;c 0 100";
        QTest::newRow("equal x keeps the y order")
            << "a 0 0 40 40;b 0 10 30 40" << "a 0 0;b 40 0";
    }
    void positions()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QList<ComponentPtr> list = components(input);
        QCOMPARE(positionsText(LayoutComponentTrim::computePositions(list)), expected);
        // It only computes: no component moves or changes its size.
        const QList<ComponentPtr> original = components(input);
        // The list holds shared pointers, so a copy of it would show the same objects. Parsing the
        // input again gives an independent reference.
        for (qsizetype i = 0; i < list.size(); ++i)
            QCOMPARE(QRectF(list[i]->x, list[i]->y, list[i]->width, list[i]->height),
                     QRectF(original[i]->x, original[i]->y, original[i]->width, original[i]->height));
    }
};

QTEST_GUILESS_MAIN(TestEditorSelectionTrim)
#include "tst_editor_selection_trim.moc"
