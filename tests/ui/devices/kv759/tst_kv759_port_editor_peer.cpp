// The KV-759 port editor opened from the device menu over two fake switches:
// an alias, a type and an input VLAN reach the port's own switch, batch edit
// and the input VLAN repair send VLAN port forms, a refused configuration save
// keeps the configuration dirty and names its reason, and back is handled by
// the editor: twice closes it once, a failure keeps it open.
#include "core/common/command_queue.h"
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "core/devices/kv759/device.h"
#include "peers/kv759/fake_kv759_switch.h"
#include "peers/kv759/kv759_records.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/widget_steps.h"
#include "ui/base/navigator.h"
#include "ui/devices/kinds/vlan_switch/batch_edit_dialog.h"
#include "ui/devices/kinds/vlan_switch/port_edit_page.h"
#include "ui/devices/kinds/vlan_switch/port_edit_row.h"
#include "ui/devices/kv759/main_page.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <stdexcept>

using namespace kelzo;
using kelzo::kv759::MainPage;
using kelzo::test::DevicePageFixture;
using kelzo::test::FakeKv759Switch;
using kelzo::test::kPeerWait_ms;
using kelzo::vlanswitch::PortEditorModel;
using kelzo::vlanswitch::PortEditPage;

namespace {

// The three forms differ in scope: the VLAN port form sets one port's mode, PVID and VLAN lists,
// the VLAN form carries a switch's whole list of VLAN ids, and the port form is the one an alias
// travels in.
const QString kEditorVlanPortForm = QStringLiteral("/goform/setPortVlanCfg");
const QString kEditorVlanForm = QStringLiteral("/goform/setVlanCfg");
const QString kEditorPortForm = QStringLiteral("/goform/setPortCfg");

// Walks the posts in the order the fake returns them and keeps the last match; port 0 takes a form
// for any port. Without a match the map is empty, so a field checked with isEmpty() would pass
// even if nothing was sent: check a field with a known value beside it.
QMap<QString, QString> lastEditorForm(const FakeKv759Switch &fake, const QString &path, int port = 0)
{
    QMap<QString, QString> last;
    for (const QByteArray &body : fake.postsTo(path)) {
        const QMap<QString, QString> form = FakeKv759Switch::formOf(body);
        // Form ports count from 1 while the fake's ports list counts from 0, so port 1 here is
        // ports[0]. A form without a port field reads as 0 and matches only when no port was asked
        // for.
        if (port == 0 || form.value(QStringLiteral("port")).toInt() == port)
            last = form;
    }
    return last;
}

// Counts the forms for one port (1-based); each comparison adds 0 or 1.
int editorFormsFor(const FakeKv759Switch &fake, const QString &path, int port)
{
    int count = 0;
    for (const QByteArray &body : fake.postsTo(path))
        count += FakeKv759Switch::formOf(body).value(QStringLiteral("port")).toInt() == port;
    return count;
}

// The editor's view of the device whose hand-over on leaving fails once.
class FailingHandOver : public vlanswitch::VlanPortEditing
{
public:
    explicit FailingHandOver(kv759::Device *device) : m_device(device) {}
    // Hand-overs still to fail. With 1, the first leave throws and the next one goes through.
    int failures = 1;

    bool sendsPortEdits() const override { return m_device->sendsPortEdits(); }
    QCoro::Task<> readEditablePorts() override { return m_device->readEditablePorts(); }
    QList<vlanswitch::EditablePort> editablePorts() override { return m_device->editablePorts(); }
    QString switchTitle(int switchId) const override { return m_device->switchTitle(switchId); }
    QCoro::Task<bool> applyPortName(int port, QString name) override { return m_device->applyPortName(port, name); }
    QCoro::Task<bool> applyPortRole(int port, std::optional<PortRole> role, QString name) override
    {
        return m_device->applyPortRole(port, role, name);
    }
    QCoro::Task<bool> applyInputVlan(int port, int vlan, QList<int> switchVlans) override
    {
        return m_device->applyInputVlan(port, vlan, switchVlans);
    }
    void repairInputVlans(QList<QPair<int, int>> inputs) override { m_device->repairInputVlans(inputs); }
    void portEditsDone() override
    {
        // The count drops on each call: 1 throws and leaves 0, then 0 passes and leaves -1, so
        // later calls pass too. The throw comes before the device is told, so a failed leave does
        // not run the device's own hand-over.
        if (failures-- > 0)
            throw std::runtime_error("the port map cannot be read");
        m_device->portEditsDone();
    }
    // Hands out the device's real queue, so edits made through this wrapper are queued and waited
    // for as without it.
    CommandQueue *writeQueue() const override { return m_device->writeQueue(); }
    QCoro::Task<Outcome> saveConfiguration() override { return m_device->saveConfiguration(); }

private:
    // Borrowed from the main page, which must outlive this object's use.
    kv759::Device *m_device;
};

} // namespace

// Each test row gets two fresh fakes from init(), then opens the main page and, on top of it, the
// editor. Tests change rows through the editor's model and read the result from the fakes. Rows
// run on across the switches: 0 to 23 are switch 1, 24 to 47 are switch 2.
class TestKv759PortEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv759Switch> m_a;
    std::unique_ptr<FakeKv759Switch> m_b;
    // Made by openMain(), so it is still null if a test stops earlier; cleanup() checks for that.
    std::unique_ptr<DevicePageFixture> m_env;
    // Turns null when the page is deleted, which tells cleanup() whether there is still a page to
    // close.
    QPointer<MainPage> m_page;
    // The editor keeps only a raw pointer to this, so it must live until the editor is gone.
    std::unique_ptr<FailingHandOver> m_failing;

    // Needs an open main page: m_page is dereferenced unchecked.
    kv759::Device *device() const { return static_cast<kv759::Device *>(m_page->matrix()); }

    // Both conditions count, since a queue with nothing waiting may still be sending its last
    // write. An idle queue returns true at once, so wait first for an edit's effect or message. A
    // timeout gives false, which callers must check.
    bool drained() const
    {
        CommandQueue *queue = device()->commandQueue();
        return QTest::qWaitFor([queue] { return !queue->isProcessing() && queue->waitingCount() == 0; }, kPeerWait_ms);
    }

    // The main page once it has read both switches.
    bool openMain(QSize size)
    {
        m_env = std::make_unique<DevicePageFixture>(size);
        m_page = m_env->open<MainPage>(test::kv759Record({m_a->address(), m_b->address()}), QStringLiteral("/MainPageKV759"));
        // 22 outputs are 11 from each switch, its ports 12 to 22; ports 1 to 11 are inputs, 23 and
        // 24 management.
        return m_page
               && QTest::qWaitFor([this] { return device()->settingsLoaded && device()->outputList.size() == 22; }, kPeerWait_ms);
    }
    // Then the editor opened from its menu.
    PortEditPage *openEditor(QSize size)
    {
        if (!openMain(size))
            return nullptr;
        (void)m_page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        PortEditPage *editor = nullptr;
        // The page can be on top before its rows are read, so this also waits for 2 x 24 = 48 rows
        // and an idle model. On a timeout the caller gets null and cleanup() leaves whatever
        // editor is open.
        const bool shown = QTest::qWaitFor(
            [&] {
                editor = test::topPage<PortEditPage>(m_env->navigator());
                return editor && editor->model()->rows().size() == 48 && !editor->model()->busy();
            },
            kPeerWait_ms);
        return shown ? editor : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_a = std::make_unique<FakeKv759Switch>();
        m_b = std::make_unique<FakeKv759Switch>();
        // The fakes must listen before openMain() puts their addresses into the record.
        QVERIFY(m_a->listen());
        QVERIFY(m_b->listen());
    }
    void cleanup()
    {
        // An editor still open is left the way a user leaves it.
        while (m_env && m_env->navigator() && test::topPage<PortEditPage>(m_env->navigator())) {
            // The editor closes some time after the back press, so the pointer is watched until it
            // clears; otherwise the next pass would find the same editor still on top.
            QPointer<PortEditPage> editor = test::topPage<PortEditPage>(m_env->navigator());
            m_env->navigator()->maybePop();
            QTRY_VERIFY_WITH_TIMEOUT(!editor, kPeerWait_ms);
        }
        if (m_page)
            QVERIFY(m_env->closeTop(m_page));
        else if (m_env)
            m_env->finishClosing();
        // The order matters: pages go first, then the wrapper an editor points to, and the
        // switches last, as closing pages may still talk to them.
        m_env.reset();
        m_failing.reset();
        m_a.reset();
        m_b.reset();
    }

    void editsReachTheirSwitch_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // The first switch is listed without a port count: both number 24 ports,
    // management ports 23 and 24. Three letters typed at once send one port
    // form; an input VLAN creates the switch's VLANs, then sets the port.
    void editsReachTheirSwitch()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        PortEditPage *editor = openEditor(size);
        QVERIFY(editor);
        PortEditorModel *model = editor->model();
        QVERIFY(device()->pollingHeld());
        QCOMPARE(model->managementPortNumbersFor(1), (QSet<int>{23, 24}));
        QCOMPARE(model->managementPortNumbersFor(2), (QSet<int>{23, 24}));
        QCOMPARE(model->rowLabel(24), QStringLiteral("S2-P1"));
        // An input starts on VLAN 10 times its port number: port 1 has 10, port 11 has 110. Row 11
        // is port 12, the first output, and row 22 is port 23, the first management port.
        QCOMPARE(model->rows().at(0).inputId, QStringLiteral("10"));
        QCOMPARE(model->rows().at(11).type, QStringLiteral("Output"));
        QCOMPARE(model->rows().at(22).type, QStringLiteral("Switch"));
        m_env->screenshot(QStringLiteral("kv759_port_editor_") + suffix);

        // Row 12 is port 13 of switch 1, an output until now. The type "Switch" arrives as mode 1;
        // an input is mode 2.
        model->editType(12, QStringLiteral("Switch"));
        QTRY_COMPARE_WITH_TIMEOUT(m_a->ports[12].mode, 1, kPeerWait_ms);
        QVERIFY(drained());
        // The event loop does not run between the three edits, so only the last text is sent. Row
        // 26 is 24 + 2, the third port of switch 2.
        for (const QString &typed : {QStringLiteral("C"), QStringLiteral("Ca"), QStringLiteral("Cam")})
            model->editAlias(26, typed);
        model->editInputId(0, QStringLiteral("150"));
        QTRY_COMPARE_WITH_TIMEOUT(m_b->ports[2].descp, QStringLiteral("Cam"), kPeerWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(m_a->ports[0].pvid, 150, kPeerWait_ms);
        QVERIFY(drained());
        // Counted only once the queue is idle, or a second form still waiting would be missed.
        QCOMPARE(m_b->postsTo(kEditorPortForm).size(), 1);
        QVERIFY(m_a->postsTo(kEditorPortForm).isEmpty());

        // The form holds the full list, not just the new VLAN: VLAN 1, inputs 2 to 11 on 20 to
        // 110, and 150 in place of port 1's former 10.
        QCOMPARE(lastEditorForm(*m_a, kEditorVlanForm).value(QStringLiteral("vlanId")),
                 QStringLiteral("1,20,30,40,50,60,70,80,90,100,110,150"));
        const QMap<QString, QString> input = lastEditorForm(*m_a, kEditorVlanPortForm, 1);
        QCOMPARE(input.value(QStringLiteral("portMode")), QStringLiteral("2"));
        QCOMPARE(input.value(QStringLiteral("portPvid")), QStringLiteral("150"));
        QCOMPARE(input.value(QStringLiteral("untagVlanList")), QStringLiteral("150"));
        QVERIFY(input.value(QStringLiteral("tagVlanList")).isEmpty());
        QCOMPARE(m_a->ports[0].untagged, (QList<int>{150}));
        // Nothing here asks for a save: the edits lead to one by themselves, on both switches as
        // both were changed. The counts are lower bounds because the earlier type edit may have
        // had its own save.
        QTRY_VERIFY_WITH_TIMEOUT(!model->configurationDirty(), kPeerWait_ms);
        QVERIFY(m_a->saves >= 1 && m_b->saves >= 1);
    }

    // Batch edit with VLANs from 10 on the first two inputs of switch 2, then
    // the repair: each switch's input VLANs, then every input's VLAN port form.
    void batchAndRepair()
    {
        PortEditPage *editor = openEditor(QSize(1024, 700));
        QVERIFY(editor);
        PortEditorModel *model = editor->model();
        model->toggleSelected(24, true);
        model->toggleSelected(25, true);
        // The task ends only when the dialog closes, so it is kept and awaited after accept();
        // waiting for it here would never get that far.
        QCoro::Task<> shown = editor->showBatchDialog();
        QPointer<vlanswitch::BatchEditDialog> dialog;
        QTRY_VERIFY((dialog = editor->findChild<vlanswitch::BatchEditDialog *>()) && dialog->isVisible());
        QVERIFY(dialog->vlanSection()->isVisible());
        test::saveScreenshot(dialog, QStringLiteral("kv759_port_editor_batch"));
        dialog->assignVlans()->setChecked(true);
        test::retype(dialog->vlanStart(), QStringLiteral("10"));
        dialog->accept();
        test::waitTask(std::move(shown));
        // Numbered from 10 on, past the VLANs the switch's inputs hold.
        const int first = model->rows().at(24).inputId.toInt();
        const int second = model->rows().at(25).inputId.toInt();
        QVERIFY(first >= 10 && second > first);
        QTRY_COMPARE_WITH_TIMEOUT(m_b->ports[1].pvid, second, kPeerWait_ms);
        QVERIFY(drained());
        QCOMPARE(m_b->ports[0].pvid, first);
        QCOMPARE(m_b->ports[1].untagged, (QList<int>{second}));
        // What switch 2 should hold: VLAN 1, the two new numbers and the 30 to 110 of inputs 3 to
        // 11. With 10 and 11 assigned, that would be 1,10,11,30 and so on up to 110.
        QList<int> switchVlans{1, first, second};
        for (int vlan = 30; vlan <= 110; vlan += 10)
            switchVlans << vlan;
        // std::unique drops only neighbouring duplicates, so the list must be sorted first; the
        // form is compared in ascending order too.
        std::sort(switchVlans.begin(), switchVlans.end());
        switchVlans.erase(std::unique(switchVlans.begin(), switchVlans.end()), switchVlans.end());
        QStringList expected;
        for (const int vlan : switchVlans)
            expected << QString::number(vlan);

        QSignalSpy messages(model, &PortEditorModel::message);
        // Port 5 of switch 1 is an input the batch did not touch, so exactly one more form for it
        // shows that the repair goes beyond the edited ports.
        const int before = editorFormsFor(*m_a, kEditorVlanPortForm, 5);
        test::waitTask(model->fixInputVlans());
        QTRY_VERIFY(!messages.isEmpty());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Queued fixes for 22 input ports."));
        QVERIFY(drained());
        QCOMPARE(lastEditorForm(*m_b, kEditorVlanForm).value(QStringLiteral("vlanId")), expected.join(QLatin1Char(',')));
        QCOMPARE(editorFormsFor(*m_a, kEditorVlanPortForm, 5), before + 1);
        const QMap<QString, QString> fixed = lastEditorForm(*m_b, kEditorVlanPortForm, 2);
        QCOMPARE(fixed.value(QStringLiteral("portMode")), QStringLiteral("2"));
        QCOMPARE(fixed.value(QStringLiteral("portPvid")), QString::number(second));
        QCOMPARE(fixed.value(QStringLiteral("untagVlanList")), QString::number(second));
        QVERIFY(fixed.value(QStringLiteral("tagVlanList")).isEmpty());
    }

    // A save the switch refuses keeps the configuration dirty and names the
    // reason; back pressed twice closes the editor once and saves again,
    // and that save's failure shows on the main page.
    void refusedSaveStaysDirty()
    {
        PortEditPage *editor = openEditor(QSize(800, 600));
        QVERIFY(editor);
        QPointer<PortEditPage> shown(editor);
        PortEditorModel *model = editor->model();
        // Set before the edit, so that the save it leads to is refused. The fake counts refused
        // saves too, which the wait on saves below relies on.
        m_a->saveStatus = 500;
        const QString reason = QStringLiteral("Failed to save configuration for switch 1 (%1)").arg(m_a->address());
        model->editType(13, QStringLiteral("Switch"));
        QTRY_VERIFY_WITH_TIMEOUT(m_a->saves >= 1, kPeerWait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(DevicePageFixture::overlayMessages().contains(reason), kPeerWait_ms);
        QVERIFY(model->configurationDirty());
        m_env->screenshot(QStringLiteral("kv759_port_editor_failed_save"));

        // The same message is expected again after leaving; if the first were still shown, the
        // later check could pass on it.
        closeAllSnackbars();
        const int savesBefore = m_a->saves;
        // An alias still waiting: the first back press applies it before closing.
        model->editAlias(27, QStringLiteral("Stage"));
        QSignalSpy popped(m_env->navigator(), &Navigator::routePopped);
        // False means the navigator popped nothing itself: the editor took the press and leaves
        // later. The second press comes before the event loop runs, while that leave is still
        // under way.
        QVERIFY(!m_env->navigator()->maybePop());
        QVERIFY(!m_env->navigator()->maybePop());
        QTRY_VERIFY_WITH_TIMEOUT(!shown, kPeerWait_ms);
        QCOMPARE(test::topPage<MainPage>(m_env->navigator()), m_page.data());
        QTRY_VERIFY_WITH_TIMEOUT(m_a->saves > savesBefore, kPeerWait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(DevicePageFixture::overlayMessages().contains(reason), kPeerWait_ms);
        // One pop for two presses: the second neither closed the editor again nor took the main
        // page with it.
        QCOMPARE(popped.size(), 1);
        QCOMPARE(m_b->ports[3].descp, QStringLiteral("Stage"));
        QTRY_VERIFY(!device()->pollingHeld());
    }

    // The hand-over failing on leaving keeps the editor open with its reason;
    // the next back press leaves.
    void failedLeaveKeepsTheEditor()
    {
        QVERIFY(openMain(QSize(800, 600)));
        m_failing = std::make_unique<FailingHandOver>(device());
        // Built by hand rather than from the menu, so that the wrapper can stand between the
        // editor and the device.
        QPointer<PortEditPage> editor = new PortEditPage(device(), m_failing.get());
        m_env->navigator()->push(editor, QStringLiteral("/PortNameChangePage"));
        QTRY_VERIFY_WITH_TIMEOUT(editor->model()->rows().size() == 48 && !editor->model()->busy(), kPeerWait_ms);
        QVERIFY(!m_env->navigator()->maybePop());
        QTRY_VERIFY(DevicePageFixture::overlayMessages().contains(
            QStringLiteral("Error leaving page: the port map cannot be read")));
        // The back press returns false whether leaving works or fails, so the outcome is read from
        // the message and from the editor still being alive and on top.
        QVERIFY(editor);
        QCOMPARE(test::topPage<PortEditPage>(m_env->navigator()), editor.data());
        m_env->screenshot(QStringLiteral("kv759_port_editor_leave_failed"));
        // The wrapper's count is now 0, so this hand-over reaches the device and the editor
        // closes.
        QVERIFY(!m_env->navigator()->maybePop());
        QTRY_VERIFY(!editor);
        QCOMPARE(test::topPage<MainPage>(m_env->navigator()), m_page.data());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestKv759PortEditor)
#include "tst_kv759_port_editor_peer.moc"
