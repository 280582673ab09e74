/*
 * Runs the port editor model against two fake switches listening in the process, and once against
 * the demo's switch. Most tests start with open(), which fills both peers, logs the device in,
 * loads the model and empties the write logs. An edit then goes from a row through the debounce
 * and the device's command queue to the peer, where the test reads the logged writes and the port
 * state. A test that checks for a missing or final write first flushes the debounce or waits for
 * its effect, then drains the queue, because a write can still be held in either place.
 */
#include "core/common/command_queue.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "core/devices/kv758/demo_switches.h"
#include "core/devices/kv758/device.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "core/devices/kv758/switch_pages.h"
#include "peers/kv758/fake_kv758_switch.h"
#include "peers/kv758/kv758_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv758;
using namespace kelzo::vlanswitch;
using kelzo::test::FakeKv758Switch;
using kelzo::test::kv758Record;
using kelzo::test::kPeerWait_ms;
using kelzo::test::waitTask;

namespace {

// Counts the logged writes whose command is exactly `cmd`; other commands in the log, such as a
// save, do not disturb the count.
int writesOf(const FakeKv758Switch &peer, const QString &cmd)
{
    int count = 0;
    for (const auto &write : peer.writes)
        count += write.cmd == cmd;
    return count;
}

} // namespace

class TestKv758PortEditor : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
    // The members stand in order of dependence: the model holds a raw pointer to the device, and
    // the device talks to the peers. Members are destroyed in reverse, so this order takes the
    // model down first, as cleanup() does.
    std::unique_ptr<FakeKv758Switch> m_one;
    std::unique_ptr<FakeKv758Switch> m_two;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<PortEditorModel> m_model;

    // Two 48-port switches; on each the first `inputs` ports are inputs in
    // VLANs 10, 20, ... (switch 2 goes on from where switch 1 ends), the
    // rest outputs; the editor loaded from them.
    bool open(int inputs = 2)
    {
        m_one = std::make_unique<FakeKv758Switch>();
        m_two = std::make_unique<FakeKv758Switch>();
        // Both peers have to be listening before the record is built, because their addresses go
        // into its switch list.
        if (!m_one->listen() || !m_two->listen())
            return false;
        int vlan = 10;
        for (FakeKv758Switch *peer : {m_one.get(), m_two.get()})
            for (int i = 0; i < 46; ++i) {
                // Only ports 0 to 45 are set up. Ports 46 and 47 keep the peer's defaults and show
                // up in the editor as the management ports.
                auto &port = peer->ports[i];
                port.mode = i < inputs ? 0 : 1;
                // With two inputs per switch, switch 1 gets VLANs 10 and 20 and switch 2 gets 30
                // and 40. Outputs sit in VLAN 1 and do not advance the counter, so no two inputs
                // share a VLAN, which the editor would flag as a duplicate.
                port.pvid = i < inputs ? vlan : 1;
                port.membership = QStringLiteral("%1UP").arg(port.pvid);
                vlan += i < inputs ? 10 : 0;
            }
        m_device = std::make_unique<Device>(m_sandbox.context());
        m_device->item = kv758Record({m_one->address(), m_two->address()});
        m_device->init();
        if (waitTask(m_device->login(m_device->item)) != ConnResult::success)
            return false;
        m_model = std::make_unique<PortEditorModel>(m_device.get());
        waitTask(m_model->load());
        // Anything logged during login and load is dropped, so the tests can count writes from
        // zero and use fixed positions in the log.
        m_one->writes.clear();
        m_two->writes.clear();
        return m_model->rows().size() == 96;
    }
    // Waits with the event loop running, so that queued commands can go on, and returns false on
    // timeout. It sees the queue only: an edit still in its debounce is not counted, which is why
    // callers flush or wait for the write first.
    bool drained()
    {
        return QTest::qWaitFor([this] { return !m_device->commandQueue()->isProcessing(); }, kPeerWait_ms);
    }

private Q_SLOTS:
    // Runs once before the tests. The alias test reads the device list back from this database.
    void initTestCase()
    {
        m_sandbox.context().kv().init(m_sandbox.context().paths().documents());
        waitTask(m_sandbox.context().devices().initDatabase());
    }
    // Runs after each test, also when a check has returned early from it. The model goes before
    // the device it points to, and the device before the peers it is connected to. Tests that
    // never call open() leave these pointers null, and resetting them does nothing.
    void cleanup()
    {
        m_model.reset();
        m_device.reset();
        m_one.reset();
        m_two.reset();
    }

    // Rows, numbering across switches, management ports, filters and the summary.
    void rowsAndSelection()
    {
        QVERIFY(open());
        const PortEditorModel &m = *m_model;
        // Rows count from 0 across switches and labels from 1 within a switch: row 50 is 48 + 2,
        // the third port of switch 2.
        QCOMPARE(m.rowLabel(50), QStringLiteral("S2-P3"));
        QCOMPARE(m.managementPortNumbersFor(2), (QSet<int>{47, 48}));
        QCOMPARE(m.rows().at(48).inputId, QStringLiteral("30"));
        QCOMPARE(m.rows().at(2).inputId, QString());
        // Two switches with 2 inputs, 44 outputs and 2 management ports each give 4, 88 and 4.
        QCOMPARE(m.summaryText(), QStringLiteral("4 in · 88 out · 4 sw"));
        QCOMPARE(m.switchTitle(2), QStringLiteral("Switch 2 · ") + m_two->address());

        // The blanks around the text are ignored, and the switch part of the label matches. The
        // next search shows that the type matches too, whatever its case.
        m_model->setSearch(QStringLiteral(" S2 "));
        QCOMPARE(m.visibleIndices().size(), 48);
        m_model->setSearch(QStringLiteral("input"));
        QCOMPARE(m.visibleIndices(), (QList<int>{0, 1, 48, 49}));
        m_model->setSearch(QString());

        // A header check box leaves the management ports out; a range replaces
        // the switch's selection and leaves the other switch alone.
        m_model->selectIndices(m.indicesForSwitch(1));
        QCOMPARE(m.selected().size(), 46);
        QVERIFY(m.allSelectableSelected(m.indicesForSwitch(1)));
        m_model->toggleSelected(60, true);
        // The ends may come in either order. Ports 30 to 40 are rows 29 to 39, which makes 11, and
        // row 60 of switch 2 stays as the twelfth.
        m_model->selectPortRange(1, 40, 30);
        QCOMPARE(m.selected().size(), 12);
        QVERIFY(m.selected().contains(29) && m.selected().contains(39) && m.selected().contains(60));
        m_model->selectHalf(2, true);
        // Switch 1 keeps its 11 rows. Switch 2 comes to 24 in all, so the earlier row 60 is not
        // added on top of its half.
        QCOMPARE(m.selected().size(), 11 + 24);
    }

    // Typing three letters within the debounce sends one name write, with all three.
    void aliasIsDebounced()
    {
        QVERIFY(open());
        for (const QString &text : {QStringLiteral("C"), QStringLiteral("Ca"), QStringLiteral("Cam")}) {
            m_model->editAlias(50, text);
            // Lets pending events run between keystrokes, so a save sent at once instead of after
            // the debounce would show as an extra write.
            test::deliverPending();
        }
        QVERIFY(!m_model->rows().at(50).changedFields.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(writesOf(*m_two, QStringLiteral("port_portEdit")), 1, kPeerWait_ms);
        QCOMPARE(m_two->ports[2].descp, QStringLiteral("Cam"));
        // The row counts as changed until its write is done; then the mark goes, and the name is
        // in the device's record and in the stored device list.
        QVERIFY(m_model->rows().at(50).changedFields.isEmpty());
        QVERIFY(m_device->item.portnamelist.get().contains(QStringLiteral("Cam")));
        QVERIFY(waitTask(m_sandbox.context().devices().getAllDevice()));
        QCOMPARE(m_sandbox.context().devices().allDevices.size(), 1);
        QVERIFY(m_sandbox.context().devices().allDevices.first().portnamelist.get().contains(QStringLiteral("Cam")));

        // An alias the pattern refuses stays on the row, flagged, and is not sent.
        m_model->editAlias(51, QStringLiteral("a b"));
        QVERIFY(m_model->rows().at(51).invalidFields.contains(QStringLiteral("alias")));
        waitTask(m_model->flushDebouncedSaves());
        QVERIFY(drained());
        // Still the one write from "Cam". Row 51 keeps its changed mark because its text was never
        // stored.
        QCOMPARE(writesOf(*m_two, QStringLiteral("port_portEdit")), 1);
        QCOMPARE(m_model->rows().at(51).changedFields, QStringList{QStringLiteral("alias")});
    }

    // A second type change that comes while the first is being stored is
    // not lost: the switch ends with the second.
    void secondTypeChangeWins()
    {
        QVERIFY(open());
        // Row 10 starts as an output, mode 1. Both edits are made without returning to the event
        // loop, so the second comes before the first can have finished.
        m_model->editType(10, QStringLiteral("Input"));
        m_model->editType(10, QStringLiteral("Switch"));
        QCOMPARE(m_model->rows().at(10).type, QStringLiteral("Switch"));
        QTRY_COMPARE_WITH_TIMEOUT(m_one->ports[10].mode, 2, kPeerWait_ms);
        QVERIFY(drained());
        // Checked again once the queue is empty: a late write of the first change would have put
        // the mode back to 0.
        QCOMPARE(m_one->ports[10].mode, 2);
    }

    // Input ids that are no VLAN a port can be put in never reach a switch.
    void invalidInputIdsAreNotSent()
    {
        QVERIFY(open());
        // VLAN 1 is where unrouted outputs sit, and 4095 is one past the last VLAN taken. "10" has
        // to come last, because the check after the loop needs the clash with port 0 still in
        // place.
        for (const QString &text : {QStringLiteral("1"), QStringLiteral("0"), QString(), QStringLiteral("x"),
                                    QStringLiteral("4095"), QStringLiteral("10")}) {
            m_model->editInputId(1, text);
            QVERIFY2(m_model->rows().at(1).invalidFields.contains(QStringLiteral("inputID")), qPrintable(text));
        }
        // 10 is the VLAN of port 0: both rows are flagged.
        QVERIFY(m_model->rows().at(0).invalidFields.contains(QStringLiteral("inputID")));
        waitTask(m_model->flushDebouncedSaves());
        QVERIFY(drained());
        QVERIFY(m_one->writes.isEmpty());
        QVERIFY(!m_model->configurationDirty());

        // 4094 is the last VLAN taken; it is created with the switch's other inputs first.
        m_model->editInputId(1, QStringLiteral("4094"));
        // Moving port 1 to a free VLAN clears the flag on port 0 as well, although port 0 was not
        // edited.
        QVERIFY(m_model->rows().at(0).invalidFields.isEmpty());
        waitTask(m_model->flushDebouncedSaves());
        QVERIFY(drained());
        QCOMPARE(m_one->writes.size(), 2);
        QCOMPARE(m_one->writes.at(0).cmd, QStringLiteral("vlan_create"));
        // VLAN 20 is missing from the list because port 1, its only user, has just left it.
        QCOMPARE(m_one->writes.at(0).form.value(QStringLiteral("vlanList")), QStringLiteral("1,10,4094"));
        QCOMPARE(m_one->ports[1].membership, QStringLiteral("4094UP"));
    }

    void claimNextVlan_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<QList<int>>("claims");
        QTest::newRow("ascending skips used") << 10 << false << QList<int>{11} << QList<int>{10, 12, 13};
        QTest::newRow("descending runs out at 2") << 3 << true << QList<int>{} << QList<int>{3, 2, -1};
        QTest::newRow("start below 2") << 0 << false << QList<int>{2} << QList<int>{3};
        QTest::newRow("stops at 4094") << 4093 << false << QList<int>{} << QList<int>{4093, 4094, -1};
    }
    // Each claim starts one step beyond the last, as a run over several ports would. With 11 in
    // use, a start at 10 gives 10, then 11 is skipped for 12, then 13. An empty result is compared
    // as -1.
    void claimNextVlan()
    {
        QFETCH(int, start);
        QFETCH(bool, descending);
        QFETCH(QList<int>, used);
        QFETCH(QList<int>, claims);
        QSet<int> taken(used.begin(), used.end());
        for (const int expected : claims) {
            const auto claimed = PortEditorModel::claimNextVlan(start, descending, taken);
            QCOMPARE(claimed.value_or(-1), expected);
            if (claimed)
                start = descending ? *claimed - 1 : *claimed + 1;
        }
    }

    // Batch: sequential VLANs around one in use, numbered aliases by local port.
    void batchEdit()
    {
        // Four inputs per switch: rows 0 to 3 hold VLANs 10, 20, 30 and 40. Row 3 is then moved to
        // 11 and left out of the selection, so the batch has to step around it.
        QVERIFY(open(4));
        m_model->editInputId(3, QStringLiteral("11"));
        waitTask(m_model->flushDebouncedSaves());
        QSignalSpy messages(m_model.get(), &PortEditorModel::message);
        for (const int row : {0, 1, 2})
            m_model->toggleSelected(row, true);
        QVERIFY(m_model->batchCoversVlans(std::nullopt));
        PortEditorModel::Batch batch;
        batch.assignVlans = true;
        batch.vlanStart = 10;
        m_model->applyBatch(batch);
        // Row 0 may take 10 although it already holds it: the VLANs of the selected rows do not
        // block the batch.
        QCOMPARE(m_model->rows().at(0).inputId, QStringLiteral("10"));
        QCOMPARE(m_model->rows().at(1).inputId, QStringLiteral("12"));
        QCOMPARE(m_model->rows().at(2).inputId, QStringLiteral("13"));
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Updated 3 ports."));

        m_model->clearSelection();
        m_model->toggleSelected(52, true);
        m_model->toggleSelected(53, true);
        // The batch is emptied first, so that the VLAN assignment from before is not applied to
        // these rows too.
        batch = {};
        batch.aliasPrefix = QStringLiteral("Cam");
        m_model->applyBatch(batch);
        // Row 52 is 48 + 4, port 5 of switch 2, so the number added is the local one and not 53.
        QCOMPARE(m_model->rows().at(52).alias, QStringLiteral("Cam5"));
        QCOMPARE(m_model->rows().at(53).alias, QStringLiteral("Cam6"));
        waitTask(m_model->flushDebouncedSaves());
        QVERIFY(drained());
        QCOMPARE(m_one->ports[2].membership, QStringLiteral("13UP"));
        QCOMPARE(m_two->ports[5].descp, QStringLiteral("Cam6"));
    }

    // The repair creates each switch's input VLANs before any membership.
    void fixInputVlans()
    {
        QVERIFY(open());
        waitTask(m_model->fixInputVlans());
        QVERIFY(drained());
        for (FakeKv758Switch *peer : {m_one.get(), m_two.get()}) {
            QCOMPARE(peer->writes.size(), 3);
            QCOMPARE(peer->writes.at(0).cmd, QStringLiteral("vlan_create"));
            QCOMPARE(peer->writes.at(1).cmd, QStringLiteral("vlan_membershipEdit"));
        }
        // Each peer logs only its own writes, so the order between the two switches shows only in
        // the times: switch 1 has its VLANs before switch 2 gets its first membership.
        QVERIFY(m_one->writes.at(0).at_ms < m_two->writes.at(1).at_ms);
        QCOMPARE(m_two->writes.at(0).form.value(QStringLiteral("vlanList")), QStringLiteral("1,30,40"));
        QVERIFY(!m_model->configurationDirty());
    }

    // Leaving applies a pending alias, waits for its write and saves once;
    // the quiet-period save that would follow does not come.
    void leavingSavesOnce()
    {
        QVERIFY(open());
        // With nothing changed, leaving writes no save to either switch.
        waitTask(m_model->saveConfigurationAfterChangesComplete());
        QCOMPARE(m_one->saves + m_two->saves, 0);

        m_model->editAlias(5, QStringLiteral("Desk"));
        test::deliverPending();
        waitTask(m_model->saveConfigurationAfterChangesComplete());
        QCOMPARE(m_one->ports[5].descp, QStringLiteral("Desk"));
        QCOMPARE(m_one->saves, 1);
        QCOMPARE(m_one->writes.last().cmd, QStringLiteral("home_save"));
        // Once no quiet-period save waits and the queue is empty, none can come.
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->configurationSaveScheduled(), 3 * PortEditorModel::kConfigurationSaveMs);
        QVERIFY(drained());
        QCOMPARE(m_one->saves, 1);
        QVERIFY(!m_model->configurationDirty());
    }

    // The quiet-period save comes after the queued writes, not before them.
    void quietSaveWaitsForWrites()
    {
        QVERIFY(open());
        // Ten edits in a row and no flush: the save has to come from the quiet period alone, once
        // for all ten and last in the log.
        for (int row = 10; row < 20; ++row)
            m_model->editType(row, QStringLiteral("Switch"));
        QTRY_COMPARE_WITH_TIMEOUT(m_one->saves, 1, kPeerWait_ms);
        QCOMPARE(m_one->writes.last().cmd, QStringLiteral("home_save"));
        QCOMPARE(m_one->ports[19].mode, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->configurationDirty(), kPeerWait_ms);
        QCOMPARE(m_one->saves, 1);
    }

    // A demo device's edits go to the demo's switch, which keeps them; it has
    // no configuration to save, and nothing is left waiting.
    void demoTakesEdits()
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv758Record({}, QStringLiteral("admin"), QStringLiteral("999.999.999.999"));
        device->init();
        // Declared after the device, so it is destroyed before the device it points to.
        PortEditorModel model(device.get());
        waitTask(model.load());
        QVERIFY(!model.rows().isEmpty());
        model.editAlias(0, QStringLiteral("Cam"));
        // Has to send the pending alias and come back even though the demo refuses to save a
        // configuration.
        waitTask(model.saveConfigurationAfterChangesComplete());
        QTRY_VERIFY(!device->commandQueue()->isProcessing());
        auto *demo = dynamic_cast<DemoSwitches *>(device->transport().demo());
        QVERIFY(demo);
        QCOMPARE(demo->pagesOf(QStringLiteral("999.999.999.999"))[kPortPortPath.toStdString()]["data"]["ports"][0]["descp"],
                 Json("Cam"));
        waitTask(model.fixInputVlans());
        QTRY_VERIFY(!device->commandQueue()->isProcessing());
        QCOMPARE(model.pendingSaves(), 0);
        QVERIFY(!model.configurationDirty());
    }
};

QTEST_GUILESS_MAIN(TestKv758PortEditor)
#include "tst_kv758_port_editor.moc"
