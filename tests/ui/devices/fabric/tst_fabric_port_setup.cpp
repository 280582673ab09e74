// "Input/Output Setup" of a KV-735/736 demo: the table with its fourth type,
// the filters, the marks of an invalid row and the refused save, the batch
// dialog with "Trunk", and a demo save that ends in "Success", at the
// smallest and the largest window.
#include "core/devices/fabric/device.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "peers/fabric/fabric_records.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/devices/fabric/fabric_dialogs.h"
#include "ui/devices/kinds/vlan_switch/port_edit_page.h"
#include "ui/devices/kinds/vlan_switch/port_edit_row.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::fabric::Device;
using kelzo::vlanswitch::PortEditPage;

// Drives the port setup page against a demo device, from the loaded table to the finished save.
// Each test calls open(), which builds the device from a demo record, reads its switches and shows
// the page on it; the test then edits the page's model or clicks its widgets and polls for the
// outcome. The fixture's three pointers form a chain: the page works on the device and the device
// on the sandbox's context, so they are built in that order and torn down in reverse. The data
// rows of table() also serve the batch and the save test.
class TestFabricPortSetup : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Declared before m_page, so that even without cleanup() the page is destroyed first; it was
    // built on the raw pointer to this device.
    std::unique_ptr<Device> m_device;
    std::unique_ptr<PortEditPage> m_page;

    // Returns null when the read fails or the window isn't exposed. A QVERIFY in here would leave
    // this helper alone and not the test, so every caller checks the pointer itself.
    PortEditPage *open(QSize size, const QString &kvId = QStringLiteral("736"))
    {
        m_device = std::make_unique<Device>(m_sandbox->context());
        m_device->item = test::fabricRecord(kDemoAddress, kvId);
        m_device->init();
        // The read has to finish before the page is built, so that a failed read ends the test
        // here and not in a later wait on an empty table.
        if (!test::waitTask(m_device->readSwitches()))
            return nullptr;
        m_page = std::make_unique<PortEditPage>(m_device.get());
        m_page->resize(size);
        m_page->show();
        if (!QTest::qWaitForWindowExposed(m_page.get()))
            return nullptr;
        return m_page.get();
    }

    // Finds a dialog by object name among the application's top-level windows. Hidden ones are
    // passed over, so a null result also means "closed", which is how the batch test waits for the
    // end of its dialog.
    static QDialog *shownDialog(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // Runs before every data row as well as every plain test, so no row sees what an earlier one
    // stored.
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // Message dialogs go first, while the page and the device are still alive; then the page,
        // the device and the sandbox, each before the thing it was built on.
        test::closeFabricMessageDialogs();
        m_page.reset();
        m_device.reset();
        m_sandbox.reset();
    }

    // Also called by the batch and the save tests' data functions. Those fetch the size alone, so
    // a column added here reaches them too but need not be read.
    void table_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800x600") << QSize(800, 600) << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    }
    void table()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        PortEditPage *page = open(size);
        QVERIFY(page);
        QTRY_VERIFY(page->model()->rows().size() > 0);
        QCOMPARE(page->wide(), wide);
        // rowCount() counts the drawn rows, which may lag behind the model, hence the polling
        // until both agree.
        QTRY_COMPARE(page->rowCount(), int(page->model()->rows().size()));
        auto *types = page->findChild<QComboBox *>(QStringLiteral("typeFilter"));
        QVERIFY(types);
        // Trunk is looked up as the last entry, whatever the number of entries before it.
        QCOMPARE(types->itemText(types->count() - 1), vlanswitch::kTrunk);
        QVERIFY(page->findChild<QToolButton *>(QStringLiteral("saveButton")));
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("fixInputsButton")));
        // With nothing edited the summary closes with the trunk count; once rows are changed it
        // closes with "changed", as invalidRowRefusesSave() expects.
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("summary"))->text().endsWith(QStringLiteral(" trunk")));
        test::saveScreenshot(page, QStringLiteral("fabric_port_setup_%1").arg(size.width()));

        page->model()->setTypeFilter(vlanswitch::kInput);
        // Filtering shortens visibleIndices() while rows() keeps its full size. The indices point
        // into rows(), and page->row() takes the same index, so a filtered row is found without
        // renumbering.
        QTRY_VERIFY(page->model()->visibleIndices().size() < page->model()->rows().size());
        // isHidden() asks for the row's own hidden state and doesn't depend on whether its
        // ancestors are shown.
        QTRY_VERIFY(!page->row(page->model()->visibleIndices().constLast())->isHidden());
        test::saveScreenshot(page, QStringLiteral("fabric_port_setup_inputs_%1").arg(size.width()));
    }

    void tabRunsThroughRows()
    {
        PortEditPage *page = open({1920, 1080});
        QVERIFY(page);
        // The first row must be an input, because the path expected below goes through its input
        // ID field. The row count is tested first, so at(0) is not reached before the rows are
        // drawn.
        QTRY_VERIFY(page->rowCount() > 2 && page->model()->rows().at(0).type == vlanswitch::kInput);
        // Tab passes over widgets that aren't visible, so the second row has to be on show before
        // the walk starts.
        QTRY_VERIFY(page->row(1)->isVisible());
        page->activateWindow();
        page->row(0)->alias()->setFocus();
        QTRY_VERIFY(page->row(0)->alias()->hasFocus());
        QWidget *expected[] = {page->row(0)->type(), page->row(0)->inputId(), page->row(1)->alias()};
        for (QWidget *next : expected) {
            // The key goes to whichever widget has the focus now, so each step starts where the
            // last one ended. A wrong stop ends the test at once, since the comparison below
            // returns on failure.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
    }

    // Two inputs on one VLAN are both marked, and Save refuses before
    // anything goes out.
    void invalidRowRefusesSave()
    {
        PortEditPage *page = open({800, 600});
        QVERIFY(page);
        QTRY_VERIFY(page->model()->rows().size() > 2);
        page->model()->editInputId(0, QStringLiteral("100"));
        page->model()->editInputId(1, QStringLiteral("100"));
        // Read without polling: the model marks both rows within the edit call itself. The second
        // edit to "100" has to mark row 0 as well, although that row was not touched again.
        QVERIFY(page->model()->rows().at(0).invalidFields.contains(vlanswitch::kInputId));
        QVERIFY(page->model()->rows().at(1).invalidFields.contains(vlanswitch::kInputId));
        // Invalid edits count as changes too: rows 0 and 1 give "2 changed".
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("summary"))->text().endsWith(QStringLiteral("2 changed")));
        test::saveScreenshot(page, QStringLiteral("fabric_port_setup_invalid_800"));
        page->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(test::fabricMessageDialog().startsWith(QStringLiteral("Invalid Input ID: Each Input VLAN")));
    }

    void batchDialogOffersTrunk_data() { table_data(); }
    void batchDialogOffersTrunk()
    {
        QFETCH(QSize, size);
        PortEditPage *page = open(size);
        QVERIFY(page);
        QTRY_VERIFY(page->model()->rows().size() > 3);
        // Selects rows 0 to 2; the wait above for more than three rows makes sure that they exist.
        for (int row = 0; row < 3; ++row)
            page->model()->toggleSelected(row, true);
        QTRY_VERIFY(page->batchButton()->isEnabled());
        // The test goes on after click() while the dialog is open, so the dialog must not hold its
        // caller in a loop of its own.
        page->batchButton()->click();
        QTRY_VERIFY(shownDialog("batchEditDialog"));
        QDialog *dialog = shownDialog("batchEditDialog");
        auto *type = dialog->findChild<QComboBox *>(QStringLiteral("batchType"));
        QVERIFY(type);
        // findText() counts from 0 and gives -1 for a missing text, so 4 proves both that Trunk is
        // offered and that four entries stand before it.
        QCOMPARE(type->findText(vlanswitch::kTrunk), 4);
        test::saveScreenshot(dialog, QStringLiteral("fabric_port_setup_batch_%1").arg(size.width()));
        dialog->reject();
        QTRY_VERIFY(!shownDialog("batchEditDialog"));
    }

    // The box above the table selects every shown port but the last four of
    // each switch; a switch's own box does the same for its section.
    void selectAllLeavesOutTheLastFour_data()
    {
        // Each kind has its own port count: 28 ports leave 24 to select on a switch, 52 leave 48.
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("portCount");
        QTest::newRow("28 ports") << QStringLiteral("736") << 28;
        QTest::newRow("52 ports") << QStringLiteral("735") << 52;
    }
    void selectAllLeavesOutTheLastFour()
    {
        QFETCH(QString, kvId);
        QFETCH(int, portCount);
        PortEditPage *page = open({1920, 1080}, kvId);
        QVERIFY(page);
        QTRY_VERIFY(page->model()->rows().size() >= portCount);
        const auto &rows = page->model()->rows();
        QSet<int> expected;
        QSet<int> switchOne;
        // row.number counts within one switch and decides whether the port is among the last four;
        // row.port is what the selection holds.
        for (const auto &row : rows) {
            QCOMPARE(row.number <= portCount, true);
            if (row.number <= portCount - 4) {
                expected.insert(row.port);
                if (row.switchId == 1)
                    switchOne.insert(row.port);
            }
        }
        QCOMPARE(int(rows.size()) % portCount, 0);
        // Whole switches times selectable ports: 56 rows of 28-port switches would give 56 / 28 *
        // 24 = 48. Because expected is a set, the sum also fails if two switches shared a port
        // value.
        QCOMPARE(int(expected.size()), int(rows.size()) / portCount * (portCount - 4));
        // The box can be null until the header is drawn, so the pointer is tested before its
        // state.
        QTRY_VERIFY(page->headerCheck() && page->headerCheck()->isEnabled());
        page->headerCheck()->click();
        QTRY_COMPARE(page->model()->selected(), expected);
        QTRY_COMPARE(page->selectionCount()->text(), QStringLiteral("%1 selected").arg(expected.size()));
        test::saveScreenshot(page, QStringLiteral("fabric_port_setup_select_all_%1").arg(portCount));
        // Without this the section's click would start from a selection that already holds its
        // ports, and the comparison with switchOne would prove nothing.
        page->model()->clearSelection();
        // Each drawing makes the sections anew; the one shown is the current one.
        const auto sectionCheck = [page]() -> QCheckBox * {
            // Searches afresh on every call; a pointer kept from an earlier drawing could belong
            // to a section that has been replaced.
            for (QFrame *frame : page->findChildren<QFrame *>(QStringLiteral("switchSection1")))
                if (frame->isVisible())
                    return frame->findChild<QCheckBox *>();
            return nullptr;
        };
        // Waits until the cleared selection has reached the box, since a click on a box still
        // checked would switch it off.
        QTRY_VERIFY(sectionCheck() && sectionCheck()->checkState() == Qt::Unchecked);
        sectionCheck()->click();
        QTRY_COMPARE(page->model()->selected(), switchOne);
    }

    // The demo's switches take everything without a request.
    void demoSaveSucceeds_data() { table_data(); }
    // Changes an alias and a type in two different rows, so one save has to carry both kinds of
    // edit.
    void demoSaveSucceeds()
    {
        QFETCH(QSize, size);
        PortEditPage *page = open(size);
        QVERIFY(page);
        QTRY_VERIFY(page->model()->rows().size() > 1);
        page->model()->editAlias(0, QStringLiteral("Lobby"));
        page->model()->editType(1, vlanswitch::kTrunk);
        page->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(test::fabricMessageDialog().startsWith(QStringLiteral("Success: ")), test::kPeerWait_ms);
        // A successful save clears the change marks, so the edited rows become the new starting
        // point.
        QVERIFY(page->model()->rows().at(0).changedFields.isEmpty());
        // Checks the device and not the page: row 1 has arrived as a trunk port and is the sole
        // one there.
        QCOMPARE(m_device->ports["trunk"].size(), size_t(1));
        // The picture runs the event loop, in which a window of the list may go.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget> &w : windows)
            if (w && w->objectName() == QLatin1String("messageDialog") && w->isVisible())
                test::saveScreenshot(w, QStringLiteral("fabric_port_setup_result_%1").arg(size.width()));
    }
};

// Supplies main() with the application object that applyTheme(*qApp) relies on. The .moc include
// below is needed because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestFabricPortSetup)
#include "tst_fabric_port_setup.moc"
