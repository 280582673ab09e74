// The port editor's screen over a demo KV-758: one column below 900 px and
// two from 900, the selection bar and section check boxes, refused values
// shown on their cells, and the batch dialog's VLAN part following the type.
#include "core/devices/kv758/device.h"
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "peers/kv758/kv758_records.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/batch_edit_dialog.h"
#include "ui/devices/kinds/vlan_switch/port_edit_page.h"
#include "ui/devices/kinds/vlan_switch/port_edit_row.h"
#include "ui/devices/kinds/vlan_switch/port_editor_cells.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv758;
using namespace kelzo::vlanswitch;

// Drives a port editor page over a device object made from a test record. open() builds the
// device, a plain window and the page, then waits until rows exist and the model is idle. The
// tests that use it act through the page's widgets or its model, and settle before they read
// results that come with a redraw. The back test needs a navigator instead, so it makes its own
// device and a MainWindow. The sandbox is new for each test and has to outlive the device and
// widgets built on it.
class TestKv758PortEditorPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Declared after the sandbox and before the window, so that destroying the members in reverse
    // order also takes down the window, then the device, then the sandbox.
    std::unique_ptr<Device> m_device;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window as its child, so the pointer is valid only from open() to cleanup().
    PortEditPage *m_page = nullptr;

    bool open(int width, int height)
    {
        m_device = std::make_unique<Device>(m_sandbox->context());
        m_device->item = test::kv758Record({}, QStringLiteral("admin"), QStringLiteral("999.999.999.999"));
        m_device->init();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new PortEditPage(m_device.get(), m_window.get());
        layout->addWidget(m_page);
        m_window->resize(width, height);
        m_window->show();
        // The && skips settling when the rows do not come in time, and the caller's QVERIFY then
        // stops the test. settle() returns true just so that it can stand in this expression.
        return QTest::qWaitFor([this] { return m_page->rowCount() > 0 && !m_page->model()->busy(); }) && settle();
    }
    bool settle()
    {
        test::settle(m_page);
        return true;
    }

private Q_SLOTS:
    void init()
    {
        applyTheme(*qApp);
        m_sandbox = std::make_unique<test::Sandbox>();
    }
    void cleanup()
    {
        // The window goes first because it deletes the page, which holds a raw pointer to the
        // device. The device goes before the sandbox whose context it was built with.
        m_window.reset();
        m_device.reset();
        m_sandbox.reset();
    }

    // Narrow: one column; wide: two, each row keeping its own widgets.
    void columns()
    {
        QVERIFY(open(800, 600));
        QVERIFY(!m_page->wide());
        PortEditRow *first = m_page->row(0);
        PortEditRow *second = m_page->row(1);
        // An equal x puts the second row under the first. In two columns the same pair shares its
        // y instead.
        QCOMPARE(first->x(), second->x());
        QCOMPARE(first->label()->text(), QStringLiteral("S1-P1"));
        QCOMPARE(m_page->selectionCount()->text(), QStringLiteral("48 ports"));
        test::saveScreenshot(m_window.get(), QStringLiteral("kv758_port_editor_800"));

        m_window->resize(1000, 700);
        QTRY_VERIFY(m_page->wide());
        settle();
        QVERIFY(second->x() > first->x());
        QCOMPARE(second->y(), first->y());
        // Compares pointers, not contents: the change of layout has to move the existing row. A
        // rebuilt row would lose the focus and any text being typed.
        QVERIFY(m_page->row(0) == first);
        test::saveScreenshot(m_window.get(), QStringLiteral("kv758_port_editor_1000"));

        // One pixel below the limit of 900, which also checks the way back from two columns to
        // one.
        m_window->resize(899, 700);
        QTRY_VERIFY(!m_page->wide());
    }

    // The header check box leaves the management ports out; the count follows.
    void selection()
    {
        QVERIFY(open(800, 600));
        m_page->headerCheck()->click();
        settle();
        // 48 ports less the 2 management ports gives 46. The box still reads Checked and not
        // PartiallyChecked, so the ports it leaves out do not count against a full selection.
        QCOMPARE(m_page->selectionCount()->text(), QStringLiteral("46 selected"));
        QVERIFY(m_page->batchButton()->isEnabled());
        QCOMPARE(m_page->headerCheck()->checkState(), Qt::Checked);
        m_page->headerCheck()->click();
        settle();
        QCOMPARE(m_page->selectionCount()->text(), QStringLiteral("48 ports"));
        QVERIFY(!m_page->batchButton()->isEnabled());

        QTest::keyClicks(m_page->searchField(), QStringLiteral("zzz"));
        settle();
        QVERIFY(m_page->emptyNote()->isVisible());
        QCOMPARE(m_page->emptyNote()->text(), QStringLiteral("No ports match this filter."));
    }

    // Letters do not get into an input id; a cleared id and a bad alias show red.
    void refusedValues()
    {
        QVERIFY(open(800, 600));
        PortEditRow *row = m_page->row(0);
        QVERIFY(row->inputId()->isVisible());
        row->inputId()->setFocus();
        // With the whole text selected, a letter that got in would replace "10". Finding "10"
        // unchanged shows that both keys were refused without losing the old value.
        row->inputId()->selectAll();
        QTest::keyClicks(row->inputId(), QStringLiteral("ab"));
        QCOMPARE(row->inputId()->text(), QStringLiteral("10"));
        // Two strokes, because "10" has two digits to remove.
        QTest::keyClick(row->inputId(), Qt::Key_Backspace);
        QTest::keyClick(row->inputId(), Qt::Key_Backspace);
        settle();
        QVERIFY(row->inputIdCell()->invalid());
        QVERIFY(row->changeMark()->isVisible());
        QLineEdit *alias = row->alias();
        // The space makes this alias invalid. Unlike the id field, which blocks letters, the alias
        // field takes the text and flags it afterwards.
        QTest::keyClicks(alias, QStringLiteral("a b"));
        settle();
        QVERIFY(row->aliasCell()->invalid());
        // Drawn again, the row keeps the field being typed into.
        QCOMPARE(m_page->row(0)->alias(), alias);
        QCOMPARE(alias->text(), QStringLiteral("a b"));
        test::saveScreenshot(m_window.get(), QStringLiteral("kv758_port_editor_invalid"));
    }

    // The VLAN part of the batch dialog shows for inputs only.
    void batchDialog()
    {
        QVERIFY(open(800, 600));
        m_page->model()->toggleSelected(0, true);
        m_page->model()->toggleSelected(1, true);
        settle();
        QPointer<BatchEditDialog> dialog;
        // Queued before the dialog is opened, because the test then sits in waitTask() until the
        // dialog is done. The timer fires during that wait and works the dialog from inside it.
        QTimer::singleShot(100, this, [this, &dialog] {
            dialog = m_page->findChild<BatchEditDialog *>();
            if (!dialog)
                return;
            QVERIFY(dialog->vlanSection()->isVisible());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Batch edit 2 ports"));
            test::saveScreenshot(dialog, QStringLiteral("kv758_port_editor_batch"));
            // Finds the entry by its stored data, so the test does not depend on the order of the
            // types or on their shown text.
            dialog->typeChoice()->setCurrentIndex(dialog->typeChoice()->findData(QStringLiteral("Output")));
            QVERIFY(!dialog->vlanSection()->isVisible());
            dialog->aliasPrefix()->setText(QStringLiteral("Cam"));
            dialog->accept();
        });
        test::waitTask(m_page->showBatchDialog());
        const auto &rows = m_page->model()->rows();
        QCOMPARE(rows.at(0).type, QStringLiteral("Output"));
        // Row 1 is the second port of the batch and gets the prefix with a number, "Cam" plus 2,
        // not the bare prefix.
        QCOMPARE(rows.at(1).alias, QStringLiteral("Cam2"));
        settle();
        QVERIFY(!m_page->row(0)->inputId()->isVisible());
    }

    // Back is handled by the page: two quick requests close it once and
    // leave the page under it open.
    void backTwiceClosesOnce()
    {
        // Declared before the window, so it is destroyed after the window and any page still in
        // it.
        auto device = std::make_unique<Device>(m_sandbox->context());
        device->item = test::kv758Record({}, QStringLiteral("admin"), QStringLiteral("999.999.999.999"));
        device->init();
        MainWindow window(m_sandbox->context());
        window.show();
        Navigator *navigator = window.navigator();
        // Later depths are compared with this one, so it does not matter how many pages the window
        // starts with.
        const int below = navigator->depth();
        QPointer<PortEditPage> page = new PortEditPage(device.get());
        navigator->push(page, QStringLiteral("/PortNameChangePage"));
        QCOMPARE(navigator->depth(), below + 1);
        // False means the navigator did not pop by itself. The page closes a little later, which
        // is why the depth is awaited below, and the second request arrives while the first is
        // still pending.
        QVERIFY(!navigator->maybePop());
        QVERIFY(!navigator->maybePop());
        QTRY_COMPARE(navigator->depth(), below);
        // Gives a second close time to happen. Without this, the depth check could pass before a
        // wrong extra pop had run.
        test::settle(&window);
        QCOMPARE(navigator->depth(), below);
        QTRY_VERIFY(page.isNull());
    }
};

QTEST_MAIN(TestKv758PortEditorPage)
#include "tst_kv758_port_editor_page.moc"
