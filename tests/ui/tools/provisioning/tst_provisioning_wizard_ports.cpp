// The port steps of a 24-port switch job: which ports take part (all, none,
// default, a tap), the plan's roles (locked uplinks, all encoders, a role
// cycle, the range dialog) and an installer label.
#include "ui/tools/provisioning/wizard_page_fixture.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_port_grid.h"
#include "ui/tools/provisioning/port_plan_step.h"
#include "ui/tools/provisioning/provision_ports_step.h"
#include "ui/widgets/number_field.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::WizardPageFixture;

namespace {

// The job both page tests and the range dialog share: 24 ports with 23 and 24 kept out. The 22
// that remain are the number the titles and role counts below come back to.
ProvisionJob switchJob()
{
    return test::switchIsolatedJob(QStringLiteral("ports"), SwitchModel::kv735, 24, {23, 24}, QStringLiteral("192.168.1.10"));
}

using Kind = AvWizardPortCellLook::Kind;

// A port without a cell reads as Kind::skip, so this answer alone cannot tell a skipped port from
// a grid that is not filled yet. portPlan therefore waits for 24 cells before it asks.
Kind kindOf(AvWizardPortGrid *grid, int port)
{
    AvWizardPortCell *cell = grid->cell(port);
    return cell ? cell->look().kind : Kind::skip;
}

// Counts the cells the grid has at this moment and does not wait for more, so a caller must first
// wait for something that shows the step is filled.
int countOf(AvWizardPortGrid *grid, Kind kind)
{
    int n = 0;
    for (AvWizardPortCell *cell : grid->cells())
        n += cell->look().kind == kind ? 1 : 0;
    return n;
}

} // namespace

class TestProvisioningWizardPorts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // The note names what the default selects: every port but the ones it leaves for the uplink.
    void defaultPortsSayWhatIsSelected_data()
    {
        QTest::addColumn<int>("ports");
        QTest::addColumn<QString>("said");
        QTest::newRow("16 ports") << 16 << "default: all ports but 16";
        QTest::newRow("24 ports") << 24 << "default: all ports but 23 and 24";
        QTest::newRow("48 ports") << 48 << "default: all ports but 47 and 48";
        // With 52 ports the default leaves out 47 and 48, not 51 and 52, so the uplinks are not
        // simply the two highest numbers. The 16-port row leaves out just one.
        QTest::newRow("52 ports") << 52 << "default: all ports but 47 and 48";
    }
    void defaultPortsSayWhatIsSelected()
    {
        QFETCH(int, ports);
        QFETCH(QString, said);
        QCOMPARE(ProvisionPortsStep::defaultDescription(ports), said);
    }

    void portsToProvision_data()
    {
        // The rows must bring a QSize column named "window", since the test function fetches it by
        // that name and type.
        test::addWindowRows();
    }
    void portsToProvision()
    {
        QFETCH(QSize, window);
        WizardPageFixture fixture;
        // The last argument is the wizard step to open: 1 is the port selection, as the check of
        // c.step() at the end confirms, and 2 is the port plan.
        auto page = fixture.pageAt(window, switchJob(), 1);
        QVERIFY(page);
        AvBulkProvisionController &c = page->controller();
        // qobject_cast gives null when the page shows another step, so the check after it ends the
        // test before the pointer is used.
        auto *step = qobject_cast<ProvisionPortsStep *>(page->stepWidget());
        QVERIFY(step);
        // Waits for the title while events are handled; the plain checks after it then read a step
        // that is already filled. 24 ports less the two critical ones make 22.
        QTRY_COMPARE(step->title()->text(), QStringLiteral("22 of 24 ports"));
        QVERIFY(step->footer()->text().endsWith(QStringLiteral("22 of 24 selected")));
        QVERIFY(step->findChild<QLabel *>(QStringLiteral("portsNote"))->text().contains(QStringLiteral("(default: all ports but 23 and 24)")));
        QVERIFY(!step->warning()->isVisible());
        QCOMPARE(countOf(step->grid(), Kind::selected), 22);
        QCOMPARE(kindOf(step->grid(), 23), Kind::unselected);
        // From a width of 900 the grid has 12 columns, so 24 ports fill two rows. Below that it
        // has 10, which makes rows of 10, 10 and 4.
        QCOMPARE(step->grid()->columns(), window.width() >= 900 ? 12 : 10);
        // The compact chrome of both windows names the buttons short.
        QCOMPARE(step->findChild<QPushButton *>(QStringLiteral("selectAllPorts"))->text(), QStringLiteral("All"));
        // The window size is part of the name so that one data row does not overwrite the picture
        // of another.
        test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_ports_%1x%2").arg(window.width()).arg(window.height()));

        QTest::mouseClick(step->findChild<QPushButton *>(QStringLiteral("selectAllPorts")), Qt::LeftButton);
        QTRY_COMPARE(step->title()->text(), QStringLiteral("24 of 24 ports"));
        // The job stores the ports left out, not the ports chosen, so selecting all 24 shows as an
        // empty list. That is also the state in which the warning has to appear.
        QVERIFY(c.job().criticalPorts.isEmpty());
        QTRY_VERIFY(step->warning()->isVisible());
        QTest::mouseClick(step->findChild<QPushButton *>(QStringLiteral("defaultPorts")), Qt::LeftButton);
        // "Default" must bring back exactly 23 and 24 after the list was emptied, and the warning
        // goes away with it.
        QTRY_COMPARE(c.job().criticalPorts, (QList<int>{23, 24}));
        QTRY_VERIFY(!step->warning()->isVisible());
        // A tap leaves a port out.
        QTest::mouseClick(step->grid()->cell(5), Qt::LeftButton);
        QTRY_COMPARE(kindOf(step->grid(), 5), Kind::unselected);
        // QList compares by position, so port 5 has to stand before 23 and 24: a tapped port is
        // sorted in, not added at the end.
        QCOMPARE(c.job().criticalPorts, (QList<int>{5, 23, 24}));
        QTest::mouseClick(step->findChild<QPushButton *>(QStringLiteral("deselectAllPorts")), Qt::LeftButton);
        QTRY_COMPARE(step->title()->text(), QStringLiteral("0 of 24 ports"));
        // With no port selected, going on must be refused. The test waits for the message first
        // and then checks that the wizard is still at step 1.
        test::waitTask(page->continueFromStep());
        QTRY_VERIFY(test::shownMessages(page.get()).contains(QStringLiteral("Select at least one port to provision.")));
        QCOMPARE(c.step(), 1);
    }

    void portPlan_data()
    {
        test::addWindowRows();
    }
    void portPlan()
    {
        QFETCH(QSize, window);
        WizardPageFixture fixture;
        auto page = fixture.pageAt(window, switchJob(), 2);
        QVERIFY(page);
        AvBulkProvisionController &c = page->controller();
        auto *step = qobject_cast<PortPlanStep *>(page->stepWidget());
        QVERIFY(step);
        AvWizardPortGrid *grid = step->grid();
        // The cells have to exist before the next lines, because kindOf would report a missing one
        // as skip and the clicks below use the pointer from cell() directly.
        QTRY_COMPARE(grid->cells().size(), 24);
        QCOMPARE(kindOf(grid, 23), Kind::locked);
        QCOMPARE(kindOf(grid, 24), Kind::locked);
        // The expected height comes from the step's own function, so this checks that the toolbar
        // follows that function at each window width, not a fixed number of pixels.
        QCOMPARE(step->toolbar()->height(), PortPlanStep::toolbarHeight(window.width(), true));
        // Locked ports ignore taps and long presses.
        QTest::mouseClick(grid->cell(23), Qt::LeftButton);
        // On a port that is not locked the right button opens the label dialog, as the loop
        // further down does with port 3. Here it must open nothing.
        QTest::mouseClick(grid->cell(23), Qt::RightButton);
        // The dialog would open at once.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(w->objectName() == QLatin1String("portLabelDialog") && w->isVisible()));
        // portPlan counts from 0, so entry 22 is port 23. The cell looks locked, but the role
        // stored in the plan is skip.
        QCOMPARE(c.job().portPlan[22].role, PortPlanRole::skip);

        // All encoders; the compact chrome shows icon buttons with tool tips.
        auto *all = step->findChild<QAbstractButton *>(QStringLiteral("allEncoders"));
        QCOMPARE(all->toolTip(), QStringLiteral("All encoders"));
        all->click();
        // 24 ports less the two locked ones give 22 encoders; the button passes over locked ports
        // without a message.
        QTRY_COMPARE(step->counts()->text(), QStringLiteral("22 enc · 0 dec"));
        QCOMPARE(kindOf(grid, 1), Kind::encoder);
        QCOMPARE(kindOf(grid, 23), Kind::locked);
        // A tap cycles encoder, decoder, skip, encoder.
        QTest::mouseClick(grid->cell(2), Qt::LeftButton);
        // Each tap is waited for before the next, since the next role depends on the one shown.
        // Port 2 starts as an encoder from the button above, so three taps bring it back there.
        QTRY_COMPARE(kindOf(grid, 2), Kind::decoder);
        QTest::mouseClick(grid->cell(2), Qt::LeftButton);
        QTRY_COMPARE(kindOf(grid, 2), Kind::skip);
        QTest::mouseClick(grid->cell(2), Qt::LeftButton);
        QTRY_COMPARE(kindOf(grid, 2), Kind::encoder);

        // A label on port 3; blanks remove it again.
        for (const QString &typed : {QStringLiteral("Conference room A"), QStringLiteral("   ")}) {
            // The loop runs twice on the same port: the first pass sets a label, the second opens
            // the dialog again and replaces the label with three blanks.
            QTest::mouseClick(grid->cell(3), Qt::RightButton);
            QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("portLabelDialog"));
            QVERIFY(dialog);
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("installerLabel"));
            test::retype(field, typed);
            test::click(dialog, QStringLiteral("saveButton"));
            QTRY_COMPARE(grid->cell(3)->look().label, typed.trimmed());
            // A label of blanks must be stored as no value, not as an empty string. The cell's
            // text would be empty in both cases, so the job is checked as well.
            QCOMPARE(c.job().portPlan[2].installerLabel.has_value(), !typed.trimmed().isEmpty());
            // The picture is taken in the first pass, while port 3 still shows its label.
            if (!typed.trimmed().isEmpty())
                test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_plan_%1x%2").arg(window.width()).arg(window.height()));
        }
    }

    // The range dialog hands on what it reads; the controller skips critical ports.
    void rangeDialog_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The role is the index in the dialog's combo box, where 1 is the decoder, as the expected
        // counts show.
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("decoders");
        // An empty refusal means the first Apply must be accepted; other rows give the text
        // expected at the From field.
        QTest::addColumn<QString>("refusal");
        // Empty stands for the first or last port; a From that is no port
        // keeps the dialog open, saying what to write, until it is emptied.
        QTest::newRow("not a number, empty") << "x" << "" << 1 << 22 << "Write a whole number from 1 to 24";
        QTest::newRow("past the last port") << "25" << "" << 1 << 22 << "Write a whole number from 1 to 24";
        QTest::newRow("empty, empty") << "" << "" << 1 << 22 << "";
        // Blanks around the number are accepted, and both ends count: ports 10, 11 and 12 make 3.
        QTest::newRow("10 to 12") << " 10 " << "12" << 1 << 3 << "";
        // From 10 to 5 is taken without a refusal but sets no port; the ends are not swapped.
        QTest::newRow("reversed") << "10" << "5" << 1 << 0 << "";
    }
    void rangeDialog()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, role);
        QFETCH(int, decoders);
        QFETCH(QString, refusal);
        WizardPageFixture fixture;
        auto page = fixture.pageAt(QSize(800, 600), switchJob(), 2);
        QVERIFY(page);
        AvBulkProvisionController &c = page->controller();
        auto *step = qobject_cast<PortPlanStep *>(page->stepWidget());
        step->findChild<QAbstractButton *>(QStringLiteral("portRange"))->click();
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("portRangeDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("rangeFrom"))->text(), QStringLiteral("1"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("rangeTo"))->text(), QStringLiteral("24"));
        test::retype(dialog->findChild<QLineEdit *>(QStringLiteral("rangeFrom")), from);
        test::retype(dialog->findChild<QLineEdit *>(QStringLiteral("rangeTo")), to);
        dialog->findChild<QComboBox *>(QStringLiteral("rangeRole"))->setCurrentIndex(role);
        // A QPointer turns null when its dialog is deleted, so the check after Apply can tell a
        // closed dialog from an open one without reading a dead pointer.
        const QPointer<QDialog> open(dialog);
        test::click(dialog, QStringLiteral("applyButton"));
        if (!refusal.isEmpty()) {
            // Apply closes a dialog it accepts at once.
            QVERIFY2(open && open->isVisible(), "Apply took a From that is no port");
            QLineEdit *first = dialog->findChild<QLineEdit *>(QStringLiteral("rangeFrom"));
            QCOMPARE(kelzo::refusalOf(first), refusal);
            // To is still empty in the refused rows, so with From emptied too the second Apply
            // covers the first port to the last.
            test::retype(first, QString());
            test::click(dialog, QStringLiteral("applyButton"));
        }
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(step->counts()->text(), QStringLiteral("0 enc · %1 dec").arg(decoders));
        // Entry 23 is port 24. Even where the range reaches it, its role stays skip.
        QCOMPARE(c.job().portPlan[23].role, PortPlanRole::skip);
    }
};

// Supplies main() with a QApplication, which widgets need. The include after it brings in the moc
// code, because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestProvisioningWizardPorts)
#include "tst_provisioning_wizard_ports.moc"
