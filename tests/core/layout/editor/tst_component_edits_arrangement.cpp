// The arrangement actions over an open layout: z-order of the selection
// (never compacted), the aligns, the distributes and trim space, each one
// list reported as one document change.
#include "core/layout/editor/component_arrangement.h"
#include "support/component_edit_fixture.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The components of the ids at "x width" (or "y height" for the vertical
// actions) per entry, separated by ";", each a copy of the fixture's.
QList<ComponentPtr> arranged(const test::ComponentEditDocument &f, const QStringList &ids, const QString &spans,
                             bool vertical)
{
    // Ids and spans are paired by index, so spans needs at least as many entries as there are ids.
    // With ids b1 and dd, "0 100;300 50" gives b1 x 0 and width 100, and dd x 300 and width 50.
    QList<ComponentPtr> list;
    const QStringList entries = spans.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QStringList span = entries[i].split(QLatin1Char(' '));
        // A fresh set of changes per entry leaves the other axis unset, so nothing carries over
        // from the component before.
        ComponentCopyChanges changes;
        if (vertical) {
            changes.y = span[0].toDouble();
            changes.height = span[1].toDouble();
        } else {
            changes.x = span[0].toDouble();
            changes.width = span[1].toDouble();
        }
        // The copy goes into the list only. The document keeps the old place until an action
        // reports the list, so startsOf sees a new place only if the action really wrote it.
        list << copyComponent(f.component(ids[i]), changes);
    }
    return list;
}

// Reads the document, not the list handed to the action, and answers in the order of ids even
// where the action reports another order. QString::number prints 125.0 as "125" and 87.5 as
// "87.5", which is how the rows spell them.
QString startsOf(const test::ComponentEditDocument &f, const QStringList &ids, bool vertical)
{
    QStringList starts;
    for (const QString &id : ids)
        starts << QString::number(vertical ? f.component(id)->y : f.component(id)->x);
    return starts.join(QLatin1Char(' '));
}

} // namespace

// Every test builds its own document and sink, so reports and notices count from zero and no edit
// leaks into the next row.
class TestComponentEditsArrangement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zOrder_data()
    {
        // The whole selection gets one shared z: highest of the page plus one, or lowest minus
        // one. The highest is taken with the selection included, so "sl" alone still goes from 9
        // to 10.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("selected");
        // The column type has to match QFETCH exactly, hence qint64(10) in the rows and not a
        // plain 10.
        QTest::addColumn<qint64>("z");
        QTest::newRow("three to the front of a highest 9") << "front" << QStringList{"b1", "b2", "sl"} << qint64(10);
        QTest::newRow("three to the back of a lowest 0") << "back" << QStringList{"b1", "b2", "sl"} << qint64(-1);
        QTest::newRow("the highest one still rises") << "front" << QStringList{"sl"} << qint64(10);
        QTest::newRow("a dropdown to the front") << "front" << QStringList{"dd"} << qint64(10);
    }
    void zOrder()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, selected);
        QFETCH(qint64, z);
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        // The target is built around the first id, then its selection is refilled from the row in
        // the row's order.
        EditTarget target = f.target(selected.first());
        target.selectedComponents.clear();
        for (const QString &id : selected)
            target.selectedComponents << f.component(id);
        // Taken before the action, as the reference for the page order and for the z of components
        // outside the selection.
        const QList<ComponentPtr> page = target.pageComponents;
        QVERIFY(action == QLatin1String("front") ? bringToFront(target, sink) : sendToBack(target, sink));

        QCOMPARE(sink.notices, 1);
        QCOMPARE(sink.reports.size(), 1);
        const QList<ComponentPtr> after = f.document->layout().getPageById(QStringLiteral("p1"))->components;
        QCOMPARE(after.size(), page.size());
        // Only zIndex may change. The components keep their positions in the page's list,
        // whichever way the selection moves.
        for (qsizetype i = 0; i < page.size(); ++i) {
            QCOMPARE(after[i]->id, page[i]->id);
            QCOMPARE(after[i]->zIndex, selected.contains(page[i]->id) ? z : page[i]->zIndex);
        }
        // The dropdown was replaced by a copy to get its new z, so a field only its kind has must
        // have come along.
        if (selected.contains(QStringLiteral("dd")))
            QCOMPARE(f.component(QStringLiteral("dd"))->toJson().at("displayLabels"), Json::array({"A", "B"}));
    }

    void zOrderWithoutATarget()
    {
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        EditTarget target = f.target(QStringLiteral("b1"));
        // Both the single component and the list are emptied, so neither can supply something to
        // raise.
        target.selectedComponent = nullptr;
        target.selectedComponents.clear();
        QVERIFY(!bringToFront(target, sink));
        target = f.target(QStringLiteral("b1"));
        // The selection is back here, so the refusal comes from the empty page list alone: there
        // is no z to measure against.
        target.pageComponents.clear();
        QVERIFY(!sendToBack(target, sink));
        QCOMPARE(sink.notices, 0);
    }

    void align_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("spans");
        QTest::addColumn<QString>("starts");
        // The components are aligned within the span they cover together. Here that is 0 to 350
        // with its centre at 175, so the starts are 175 - 50 = 125 and 175 - 25 = 150. For "right"
        // they are 350 - 100 = 250 and 350 - 50 = 300.
        QTest::newRow("centre") << "center" << "0 100;300 50" << "125 150";
        QTest::newRow("left") << "left" << "40 100;300 50" << "40 40";
        QTest::newRow("right") << "right" << "0 100;300 50" << "250 300";
        QTest::newRow("top") << "top" << "40 100;300 50" << "40 40";
        QTest::newRow("middle") << "middle" << "0 100;300 50" << "125 150";
        QTest::newRow("bottom") << "bottom" << "0 100;300 50" << "250 300";
        QTest::newRow("87.5 is not rounded") << "center" << "50 100;87.5 25" << "50 87.5";
        QTest::newRow("one component keeps its place") << "left" << "70 10" << "70";
    }
    void align()
    {
        QFETCH(QString, action);
        QFETCH(QString, spans);
        QFETCH(QString, starts);
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        const bool vertical = action == QLatin1String("top") || action == QLatin1String("middle")
                              || action == QLatin1String("bottom");
        // One id per entry: "70 10" has no separator and selects b1 alone.
        const QStringList ids = QStringList{"b1", "dd"}.mid(0, spans.count(QLatin1Char(';')) + 1);
        const QList<ComponentPtr> list = arranged(f, ids, spans, vertical);
        // The six aligns share one signature, so a row can name its action. A name not in the map
        // makes at() throw.
        const std::map<QString, bool (*)(const QList<ComponentPtr> &, EditSink &)> actions{
            {QStringLiteral("left"), &alignLeft},   {QStringLiteral("center"), &alignCenter},
            {QStringLiteral("right"), &alignRight}, {QStringLiteral("top"), &alignTop},
            {QStringLiteral("middle"), &alignMiddle}, {QStringLiteral("bottom"), &alignBottom}};
        QVERIFY(actions.at(action)(list, sink));
        QCOMPARE(startsOf(f, ids, vertical), starts);
        QCOMPARE(sink.reports, QStringList{QStringLiteral("components ") + ids.join(QLatin1Char(','))});
        QCOMPARE(sink.notices, 1);
    }

    void distribute_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("spans"); // for b1, dd, sl
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("order");
        // Sorted by start, dd covers 0 to 10, b1 50 to 80 and sl 100 to 120. The free space is 120
        // - 60 = 60, two gaps of 30, so b1 moves to 40. The report follows the sorted order, while
        // starts stays in the order b1, dd, sl.
        QTest::newRow("gap 30") << false << "50 30;0 10;100 20" << "40 0 100" << "dd,b1,sl";
        QTest::newRow("vertical gap 30") << true << "0 10;50 30;100 20" << "0 40 100" << "b1,dd,sl";
        // The widths add up to 140 in a span of 120, so the gap is -10: dd starts at 60 - 10 = 50
        // and sl stays at 100.
        QTest::newRow("a negative gap overlaps") << false << "0 60;30 60;100 20" << "0 50 100" << "b1,dd,sl";
    }
    void distribute()
    {
        QFETCH(bool, vertical);
        QFETCH(QString, spans);
        QFETCH(QString, starts);
        QFETCH(QString, order);
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        const QStringList ids{"b1", "dd", "sl"};
        const QList<ComponentPtr> list = arranged(f, ids, spans, vertical);
        QVERIFY(vertical ? distributeVertical(list, sink) : distributeHorizontal(list, sink));
        QCOMPARE(startsOf(f, ids, vertical), starts);
        QCOMPARE(sink.reports, QStringList{QStringLiteral("components ") + order});
        // Two components have no middle one to move. The call is refused, and the notice count
        // below stays at the one from the first call.
        QVERIFY(!distributeHorizontal(list.mid(0, 2), sink));
        QCOMPARE(sink.notices, 1);
    }

    void trim()
    {
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        // A single component has no gap to close, so nothing is reported.
        QVERIFY(!trimSpace({f.component(QStringLiteral("b1"))}, sink));
        // b1 at x 10 and b2 at x 120, both 100 wide on one row: b2 closes the gap of 10.
        QVERIFY(trimSpace({f.component(QStringLiteral("b2")), f.component(QStringLiteral("b1"))}, sink));
        QCOMPARE(f.component(QStringLiteral("b2"))->x, 110.0);
        QCOMPARE(f.component(QStringLiteral("b1"))->x, 10.0);
        // The ids come in the order they were passed, not from left to right.
        QCOMPARE(sink.reports, QStringList{QStringLiteral("components b2,b1")});
        QCOMPARE(sink.notices, 1);
    }
};

// Runs under a QCoreApplication, so no display is needed. The .moc include has to follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestComponentEditsArrangement)
#include "tst_component_edits_arrangement.moc"
