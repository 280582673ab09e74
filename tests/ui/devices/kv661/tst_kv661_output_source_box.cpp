// The drop-down of one output on the KV-661 Operation view: its entries for
// listed, hidden and unknown inputs, which one is current and how bright
// each is drawn.
#include "core/matrix/port_list.h"
#include "ui/base/theme.h"
#include "ui/devices/kv661/output_source_box.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv661;

namespace {

PortList kv661BoxInputs()
{
    PortList inputs;
    for (int n = 1; n <= 4; ++n) {
        MatrixPort port;
        port.role = PortRole::input;
        port.port = n;
        port.name = QStringLiteral("Source %1").arg(n);
        port.shown = n != 4;
        inputs << port;
    }
    return inputs;
}

} // namespace

class TestKv661OutputSourceBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void entries_data()
    {
        QTest::addColumn<QList<int>>("listed");
        QTest::addColumn<int>("feed");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("current");
        const QStringList shown{"None", "Source 1", "Source 2", "Source 3"};
        const QList<int> shownValues{65535, 1, 2, 3};
        QTest::newRow("unrouted") << QList<int>{1, 2, 3} << -1 << shown << shownValues << 0;
        QTest::newRow("listed input") << QList<int>{1, 2, 3} << 2 << shown << shownValues << 2;
        QTest::newRow("hidden input") << QList<int>{1, 2, 3} << 4 << (shown + QStringList{"Source 4"})
                                      << (shownValues + QList<int>{4}) << 4;
        QTest::newRow("input the matrix does not name")
            << QList<int>{1, 2, 3} << 21 << (shown + QStringList{"Unknown Input"}) << (shownValues + QList<int>{21}) << 4;
        QTest::newRow("every input hidden, routed") << QList<int>{} << 2 << QStringList{"None", "Source 2"}
                                                    << QList<int>{65535, 2} << 1;
        QTest::newRow("every input hidden, unrouted") << QList<int>{} << -1 << QStringList{"None"} << QList<int>{65535} << 0;
    }
    void entries()
    {
        QFETCH(QList<int>, listed);
        QFETCH(int, feed);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, values);
        QFETCH(int, current);
        MatrixPort output;
        output.role = PortRole::output;
        output.port = 5;
        output.feed = feed;
        OutputSourceBox box(5);
        box.redraw(listed, kv661BoxInputs(), &output);
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.itemText(i);
        QCOMPARE(texts, labels);
        QCOMPARE(box.values(), values);
        QCOMPARE(box.currentIndex(), current);
        // The input in force is drawn in full, the others dimmed; the entry
        // of an input the view does not list always dimmed.
        const bool extra = values.size() > listed.size() + 1;
        for (int i = 0; i < box.count(); ++i) {
            const QColor color = box.itemData(i, Qt::ForegroundRole).value<QColor>();
            const bool full = i == current && !(extra && i == box.count() - 1);
            QCOMPARE(color.alpha(), full ? 255 : 180);
        }
    }

    // Only a user's choice is reported; a redraw with the same state keeps
    // the list as it is, a new route moves the current entry.
    void choices()
    {
        MatrixPort output;
        output.role = PortRole::output;
        output.port = 5;
        output.feed = 1;
        OutputSourceBox box(5);
        QSignalSpy chosen(&box, &OutputSourceBox::sourceChosen);
        box.redraw({1, 2, 3}, kv661BoxInputs(), &output);
        box.redraw({1, 2, 3}, kv661BoxInputs(), &output);
        QCOMPARE(chosen.count(), 0);
        output.feed = 3;
        box.redraw({1, 2, 3}, kv661BoxInputs(), &output);
        QCOMPARE(box.currentIndex(), 3);
        QCOMPARE(chosen.count(), 0);
        Q_EMIT box.activated(0);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 5);
        QCOMPARE(chosen.at(0).at(1).toInt(), int(OutputSourceBox::kNone));
    }
};

QTEST_MAIN(TestKv661OutputSourceBox)
#include "tst_kv661_output_source_box.moc"
