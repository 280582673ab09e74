/*
 * Checks the chip that stands for a switch port and the graphic that draws the ports in two rows.
 * Chips are tested through their child labels and a callback that records taps; the graphic
 * through its port labels, its colours and the arrows that follow its scroll bar. One sandbox,
 * made with the test object, serves all the tests and supplies the paths the graphic needs.
 */
#include "core/app/app_context.h"
#include "platform/app_paths.h"
#include "support/sandbox.h"
#include "ui/base/theme.h"
#include "ui/widgets/switch_chip.h"
#include "ui/widgets/switch_link_graphic.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;

class TestSwitchControls : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
    const AppPaths &paths() { return m_sandbox.context().paths(); }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void chipTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("shownLabel");
        QTest::addColumn<QString>("shownConnections");
        QTest::newRow("named") << "Camera" << "[1, 2]" << "Camera" << "1, 2";
        // The chip is made for port index 4, and an empty label falls back to the number counted
        // from 1: 4 + 1 gives "P5".
        QTest::newRow("unnamed") << "" << "[3]" << "P5" << "3";
        QTest::newRow("nothing connected") << "TV" << "[]" << "TV" << "";
    }
    void chipTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, connections);
        QFETCH(QString, shownLabel);
        QFETCH(QString, shownConnections);
        // The connections come as the text of a JSON list and are shown without brackets, so "[]"
        // leaves the label empty. The chip is built here without a tap callback.
        SwitchChip chip(4, QStringLiteral("tv"), Qt::blue, label, connections, false, nullptr, QStringLiteral("outPort"));
        QCOMPARE(chip.findChild<QLabel *>(QStringLiteral("chipLabel"))->text(), shownLabel);
        QCOMPARE(chip.findChild<QLabel *>(QStringLiteral("chipConnections"))->text(), shownConnections);
        QCOMPARE(chip.width(), 120);
    }

    void inputChipKeepsItsFirstFillAndTapsHandOverTheFlag()
    {
        QList<std::tuple<bool, int, QString>> taps;
        auto callback = [&taps](bool selected, int port, const QString &kind, const QVariant &) {
            taps.append({selected, port, kind});
        };
        SwitchChip input(0, QString(), Qt::yellow, QStringLiteral("In 1"), QString(), false, callback, QStringLiteral("inPort"));
        QCOMPARE(input.selectedColor(), QColor(0xFF, 0x98, 0x00));
        // An input chip made unselected goes on showing that fill after the flag changes;
        // shownSelected() tells what is drawn, isSelected() what is set.
        input.setSelected(true);
        QVERIFY(!input.shownSelected());
        QCOMPARE(input.findChild<QLabel *>(QStringLiteral("chipLabel"))->palette().color(QPalette::WindowText),
                 colorScheme().primaryContainer);
        SwitchChip output(2, QStringLiteral("tv"), Qt::blue, QStringLiteral("Out"), QStringLiteral("[1]"), true, callback,
                          QStringLiteral("outPort"));
        QVERIFY(output.shownSelected());
        output.show();
        QTest::mouseClick(&output, Qt::LeftButton);
        QCOMPARE(taps.size(), 1);
        // The callback gets the flag as it stood at the tap, true, not its opposite.
        QCOMPARE(taps.first(), std::make_tuple(true, 2, QStringLiteral("outPort")));
        QVERIFY(output.isSelected()); // the owner decides what a tap changes
    }

    void linkGraphicRows_data()
    {
        QTest::addColumn<int>("ports");
        QTest::addColumn<int>("lastUpper");
        QTest::addColumn<int>("lastLower");
        QTest::newRow("24 ports") << 24 << 23 << 24;
        QTest::newRow("25 ports: the odd one is not drawn") << 25 << 23 << 24;
    }
    // Odd ports lie in the upper row and even ones in the lower, drawn in pairs. With 25 ports
    // there are 12 pairs, so the rows end at 23 and 24 and port 25 has no label.
    void linkGraphicRows()
    {
        QFETCH(int, ports);
        QFETCH(int, lastUpper);
        QFETCH(int, lastLower);
        QList<bool> links(ports, false);
        // The list counts from 0 and the ports from 1: entry 0 is the link of port1.
        links[0] = true;
        SwitchLinkGraphic graphic(paths(), links, Json::object({{"1", {{"inPort", 1}}}}));
        QCOMPARE(graphic.rowPorts(0).first(), 1);
        QCOMPARE(graphic.rowPorts(0).last(), lastUpper);
        QCOMPARE(graphic.rowPorts(1).first(), 2);
        QCOMPARE(graphic.rowPorts(1).last(), lastLower);
        QVERIFY(!graphic.findChild<QLabel *>(QStringLiteral("port25")));
        QCOMPARE(graphic.findChild<QLabel *>(QStringLiteral("port1"))->property("linkUp").toBool(), true);
        QCOMPARE(graphic.findChild<QLabel *>(QStringLiteral("port2"))->property("linkUp").toBool(), false);
        QCOMPARE(SwitchLinkGraphic::pickColor(true, Json::object({{"outPort", 1}})), colorScheme().onPrimaryContainer);
    }

    void arrowsFollowTheScrollRange()
    {
        SwitchLinkGraphic wide(paths(), QList<bool>(48, true), Json::object());
        wide.resize(300, 100);
        wide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide));
        // The scroll range is known once the layout has run, so the arrows are not looked at
        // before it is above zero.
        QTRY_VERIFY(wide.scrollArea()->horizontalScrollBar()->maximum() > 0);
        QVERIFY(!wide.backButton()->isEnabled());
        QVERIFY(wide.forwardButton()->isEnabled());
        // The back arrow is polled, since the scroll may not have moved when click() returns.
        wide.forwardButton()->click();
        QTRY_VERIFY(wide.backButton()->isEnabled());
        wide.scrollArea()->horizontalScrollBar()->setValue(wide.scrollArea()->horizontalScrollBar()->maximum());
        QVERIFY(!wide.forwardButton()->isEnabled());

        // Four ports fit into 600 pixels, so there is nothing to scroll and both arrows are off.
        SwitchLinkGraphic narrow(paths(), QList<bool>(4, true), Json::object());
        narrow.resize(600, 100);
        narrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrow));
        QTRY_VERIFY(!narrow.forwardButton()->isEnabled());
        QVERIFY(!narrow.backButton()->isEnabled());
    }
};

QTEST_MAIN(TestSwitchControls)
#include "tst_switch_controls.moc"
