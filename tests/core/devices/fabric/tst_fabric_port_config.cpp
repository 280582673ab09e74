// "Input/Output Setup" of a KV-735/736 without its page: the checks before
// anything is sent, the VLANs created one at a time before any port command,
// port commands two at a time per switch and switch after switch, outputs
// moved with their input, failed writes kept for the next Save, and the
// editor's selection rules for switches whose last four ports are uplinks.
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/port_config_save.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "peers/fabric/fabric_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QtTest>
#include <chrono>
#include <memory>

using namespace kelzo;
using namespace kelzo::fabric;
using vlanswitch::StagedSave;

namespace {

const QStringList kAddresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};

// The mode and pvid also choose the view in device(): access on 10 is an input, access on 1 a
// plain switch port, and hybrid an output whatever its pvid.
struct Port
{
    int switchId;
    int number;
    const char *mode;
    int pvid;
};

Json entryOf(const Port &port)
{
    return Json{{"switchId", port.switchId}, {"portNumber", port.number}, {"portAlias", ""}, {"mode", port.mode}, {"pvid", port.pvid}};
}

// What was sent, with when each command started and ended.
struct Recorder
{
    QStringList events;
    QStringList sent;
    QStringList failing;
    // The returned lambda captures this, so the recorder has to stay alive until the run has
    // finished. The tests keep it as a local next to the save and wait for the task in the same
    // scope.
    PortConfigSave::Send sender()
    {
        // Name and parameters are taken by value because the coroutine suspends below; references
        // to a caller's temporaries could dangle when it resumes.
        return [this](QString name, QStringList params) -> QCoro::Task<bool> {
            const QString command = name + QLatin1Char(' ') + params.join(QLatin1Char(' '));
            sent.append(command);
            events.append(QStringLiteral("start ") + command);
            // The suspension is what makes overlap visible. Without it each command would log its
            // end directly after its start, and commands run in parallel would look the same as
            // commands run one by one.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            events.append(QStringLiteral("end ") + command);
            // A refusal is matched on the complete command text, parameters included. A refused
            // command still appears in sent and events, because both were filled before the result
            // is decided.
            co_return !failing.contains(command);
        };
    }
    QStringList named(const QString &name) const
    {
        // The anchor and the trailing space make the match cover the whole command name, so "save"
        // does not also pick up a longer name that starts with it. The name goes into the pattern
        // unescaped, so it must be a plain word.
        return sent.filter(QRegularExpression(QStringLiteral("^") + name + QStringLiteral(" ")));
    }
};

} // namespace

// Most tests take the same path: device() builds the records, a model is initialized from them and
// edited, staged() copies its rows, and a PortConfigSave runs them through a Recorder. The
// assertions then compare the commands sent and the device's records afterwards. The sandbox is a
// member so that it outlives the devices built on its context.
class TestFabricPortConfig : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Three switches; the ports go into the view their mode says.
    std::unique_ptr<Device> device(const QList<Port> &ports, const QString &address = kAddresses.first())
    {
        auto made = std::make_unique<Device>(m_sandbox.context());
        made->item = test::fabricRecord(address, QStringLiteral("736"));
        // All three switches are listed even when a test has ports on just one of them, which is
        // why VLAN commands are expected for switches without a changed port. With the demo
        // address, each switch gets that address too.
        Json list = Json::array();
        for (int i = 0; i < 3; ++i)
            list.push_back({{"switchId", i + 1}, {"ipaddr", address == kDemoAddress ? kDemoAddress : kAddresses.at(i)}});
        made->settings = Json{{"options", {{"switches", list}}}};
        // The key runs on across the views, so an input followed by an output gives inputs "1" and
        // outputs "2". After a save the tests expect numbering per view, so that same output is
        // then found under outputs "1".
        int key = 0;
        for (const Port &port : ports) {
            // Hybrid is tested first, since an output on VLAN 10 would otherwise land among the
            // inputs. QByteArray makes the comparison one of text; two const char pointers would
            // be compared by address.
            const char *view = QByteArray(port.mode) == "hybrid" ? "outputs" : port.pvid != 1 ? "inputs" : "switch";
            made->ports[view][std::to_string(++key)] = entryOf(port);
        }
        return made;
    }

    // The model's rows with what the test edits, in editor order.
    static QList<vlanswitch::StagedPort> staged(vlanswitch::PortEditorModel &model)
    {
        // The order must stay that of the model, because rowsWithEntries() pairs these rows with
        // the stored ports by index.
        QList<vlanswitch::StagedPort> rows;
        for (const auto &row : model.rows())
            rows.append({row.port, row.alias, row.inputId, row.type, row.changedFields, row.invalidFields});
        return rows;
    }

private Q_SLOTS:
    void checksStopBeforeAnything_data()
    {
        QTest::addColumn<QString>("firstVlan");
        QTest::addColumn<QString>("secondVlan");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("marked");
        // The result travels as an int, so the enum needs no metatype registration to be a data
        // column.
        QTest::addColumn<int>("result");
        QTest::newRow("two inputs on VLAN 100") << "100" << "100" << "" << true << int(StagedSave::Result::invalidInputId);
        QTest::newRow("010 and 10 are one VLAN") << "010" << "10" << "" << true << int(StagedSave::Result::invalidInputId);
        // 4094 is the highest VLAN id that 802.1Q leaves usable, so this is the first value past
        // the range.
        QTest::newRow("VLAN 4095") << "4095" << "20" << "" << true << int(StagedSave::Result::invalidInputId);
        // The two VLANs are valid and different here, so the alias alone can cause the refusal.
        QTest::newRow("alias with a space") << "10" << "20" << "a b" << true << int(StagedSave::Result::invalidInput);
        QTest::newRow("nothing marked") << "10" << "20" << "" << false << int(StagedSave::Result::noChanges);
    }
    void checksStopBeforeAnything()
    {
        QFETCH(QString, firstVlan);
        QFETCH(QString, secondVlan);
        QFETCH(QString, alias);
        QFETCH(bool, marked);
        QFETCH(int, result);
        // The two inputs sit on different switches, so the duplicate rows also show that a VLAN
        // may be used by one input across the whole system, not one per switch.
        auto made = device({{1, 1, "access", 10}, {2, 1, "access", 20}});
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        if (marked) {
            model.editInputId(0, firstVlan);
            model.editInputId(1, secondVlan);
            model.editAlias(0, alias);
        }
        Recorder recorder;
        QList<PortConfigRow> rows;
        // View and key stay empty because every data row is expected to stop at the checks, before
        // a stored entry would have to be found.
        for (const vlanswitch::StagedPort &edit : staged(model))
            rows.append({QString(), QString(), edit});
        PortConfigSave checked(made.get(), rows);
        checked.setSender(recorder.sender());
        const StagedSave outcome = test::waitTask(checked.run());
        QCOMPARE(int(outcome.result), result);
        QVERIFY(recorder.sent.isEmpty());
    }

    // Inputs on 10 and 20 with switch 2 already holding 10.
    void vlansFirstOneAtATime()
    {
        auto made = device({{1, 1, "access", 10}, {1, 2, "access", 1}, {2, 3, "access", 1}});
        // Settings are keyed by switch id, and the VLAN id is stored as text here.
        made->settings["2"][kVlanPath.toStdString()] = Json{{"vlans", Json::array({Json{{"vlanId", "10"}}})}};
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        model.editType(1, vlanswitch::kInput);
        model.editInputId(1, QStringLiteral("20"));
        Recorder recorder;
        PortConfigSave save(made.get(), rowsWithEntries(*made, staged(model)));
        save.setSender(recorder.sender());
        const StagedSave outcome = test::waitTask(save.run());
        QCOMPARE(int(outcome.result), int(StagedSave::Result::saved));
        // Two VLANs on three switches would be six commands; switch 2 already holds 10, which
        // leaves five, ordered by switch and then by VLAN.
        const QStringList vlans{QStringLiteral("setVlan 127.0.0.1 10 VLAN10 true"), QStringLiteral("setVlan 127.0.0.1 20 VLAN20 true"),
                                QStringLiteral("setVlan 127.0.0.2 20 VLAN20 true"), QStringLiteral("setVlan 127.0.0.3 10 VLAN10 true"),
                                QStringLiteral("setVlan 127.0.0.3 20 VLAN20 true")};
        QStringList expected;
        // Each end directly follows its own start, so any overlap between two VLAN commands would
        // break the comparison below.
        for (const QString &vlan : vlans)
            expected << QStringLiteral("start ") + vlan << QStringLiteral("end ") + vlan;
        QCOMPARE(recorder.events.mid(0, expected.size()), expected);
        // Index 5 is the first command after the five VLANs, so the port command can't have been
        // sent among them.
        QCOMPARE(recorder.sent.at(vlans.size()), QStringLiteral("setInput 127.0.0.1 2 20"));
        for (const char *id : {"1", "2", "3"})
            QCOMPARE(made->settings[id][kVlanPath.toStdString()]["vlans"].size(), size_t(2));
        // Switch 3 has no port at all in this test, yet its new VLANs have to be saved as well,
        // hence three and not two.
        QCOMPARE(recorder.named(QStringLiteral("save")).size(), 3);
        // The views are rebuilt from the rows: the new input is input 2.
        QCOMPARE(made->ports["inputs"]["2"]["pvid"], Json(20));
        QCOMPARE(made->ports["switch"].size(), size_t(1));
    }

    void fiveCommandsRunAsPairs()
    {
        QList<Port> ports;
        for (int n = 1; n <= 5; ++n)
            ports.append({1, n, "access", 1});
        ports.append({2, 1, "access", 1});
        auto made = device(ports);
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        // Row 5 is port 1 of switch 2, so its alias is P6 while its port number is 1. The alias
        // lambda below makes the same exception.
        for (int row = 0; row < 6; ++row)
            model.editAlias(row, QStringLiteral("P%1").arg(row + 1));
        Recorder recorder;
        PortConfigSave save(made.get(), rowsWithEntries(*made, staged(model)));
        save.setSender(recorder.sender());
        QCOMPARE(int(test::waitTask(save.run()).result), int(StagedSave::Result::saved));
        const auto alias = [](const char *edge, int switchNo, int port) {
            return QStringLiteral("%1 setAlias 127.0.0.%2 %3 P%4").arg(QLatin1String(edge)).arg(switchNo).arg(port).arg(switchNo == 1 ? port : 6);
        };
        // Ports 1 and 2 both start before either ends, then 3 and 4, and port 5 runs alone. Switch
        // 2 starts after that end, although a second command could have run beside port 5.
        const QStringList expected{alias("start", 1, 1), alias("start", 1, 2), alias("end", 1, 1), alias("end", 1, 2),
                                   alias("start", 1, 3), alias("start", 1, 4), alias("end", 1, 3), alias("end", 1, 4),
                                   alias("start", 1, 5), alias("end", 1, 5), alias("start", 2, 1), alias("end", 2, 1)};
        QCOMPARE(recorder.events.mid(0, expected.size()), expected);
    }

    // The input on 10 moves to 12: untouched outputs on 10 follow on their
    // own switches; an output whose type was touched stays.
    void outputsFollowTheirInput()
    {
        auto made = device({{1, 1, "access", 10}, {1, 5, "hybrid", 10}, {1, 6, "hybrid", 10}, {2, 5, "hybrid", 10}, {3, 5, "hybrid", 11}});
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        model.editInputId(0, QStringLiteral("12"));
        // The type ends where it began, but the round trip drops the connection: port 6 is sent
        // setOutput with VLAN 1 instead of following the input to 12.
        model.editType(2, vlanswitch::kSwitch);
        model.editType(2, vlanswitch::kOutput);
        Recorder recorder;
        PortConfigSave save(made.get(), rowsWithEntries(*made, staged(model)));
        save.setSender(recorder.sender());
        QCOMPARE(int(test::waitTask(save.run()).result), int(StagedSave::Result::saved));
        QVERIFY(recorder.sent.contains(QStringLiteral("setInput 127.0.0.1 1 12")));
        // The exact list also proves that port 6 gets no setPvid, and neither does the output on
        // switch 3, which watches 11.
        QCOMPARE(recorder.named(QStringLiteral("setPvid")),
                 (QStringList{QStringLiteral("setPvid 127.0.0.1 5 12"), QStringLiteral("setPvid 127.0.0.2 5 12")}));
        QVERIFY(recorder.sent.contains(QStringLiteral("setOutput 127.0.0.1 6 1")));
        QCOMPARE(made->ports["outputs"]["1"]["pvid"], Json(12));
        // The entries built by entryOf() have no "input" field, so this value was written by the
        // save.
        QCOMPARE(made->ports["outputs"]["1"]["input"], Json(12));
        QCOMPARE(made->ports["outputs"]["2"]["pvid"], Json(1));
    }

    void inputMadeOutputDisconnectsItsWatchers()
    {
        auto made = device({{1, 1, "access", 10}, {1, 5, "hybrid", 10}, {2, 5, "hybrid", 10}});
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        model.editType(0, vlanswitch::kOutput);
        Recorder recorder;
        PortConfigSave save(made.get(), rowsWithEntries(*made, staged(model)));
        save.setSender(recorder.sender());
        QCOMPARE(int(test::waitTask(save.run()).result), int(StagedSave::Result::saved));
        // The former input has no input chosen for it, so it goes to VLAN 1. The two outputs that
        // watched it are moved there too, one of them on another switch.
        QCOMPARE(recorder.named(QStringLiteral("setOutput")), QStringList{QStringLiteral("setOutput 127.0.0.1 1 1")});
        QCOMPARE(recorder.named(QStringLiteral("setPvid")),
                 (QStringList{QStringLiteral("setPvid 127.0.0.1 5 1"), QStringLiteral("setPvid 127.0.0.2 5 1")}));
        QVERIFY(recorder.named(QStringLiteral("setVlan")).isEmpty());
        QCOMPARE(made->ports["outputs"].size(), size_t(3));
        // The size is 0 for an empty view as well as for a missing one, so either form passes.
        QVERIFY(!made->ports["inputs"].size());
    }

    // The refused VLAN is not recorded and its input stays marked, so a
    // second Save sends it again.
    void failedVlanIsSentAgain()
    {
        auto made = device({{1, 1, "access", 1}});
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        model.editType(0, vlanswitch::kInput);
        model.editInputId(0, QStringLiteral("20"));
        Recorder recorder;
        const QString refused = QStringLiteral("setVlan 127.0.0.2 20 VLAN20 true");
        recorder.failing = {refused};
        PortConfigSave first(made.get(), rowsWithEntries(*made, staged(model)));
        first.setSender(recorder.sender());
        const StagedSave outcome = test::waitTask(first.run());
        QCOMPARE(int(outcome.result), int(StagedSave::Result::savedWithErrors));
        // The list holds row indices, so 0 is the edited port and not a switch or port number.
        QCOMPARE(outcome.stillMarked, QList<int>{0});
        QVERIFY(made->settings["2"][kVlanPath.toStdString()]["vlans"].empty());
        QCOMPARE(made->settings["1"][kVlanPath.toStdString()]["vlans"].size(), size_t(1));

        // A new recorder has an empty failing list, so the command refused before now succeeds,
        // and its sent list holds the second run alone.
        Recorder again;
        // The second save starts from the rows the first one left behind and from the same device,
        // whose settings already record VLAN 20 for the switches that accepted it. That is why a
        // single setVlan is expected.
        PortConfigSave second(made.get(), first.rows());
        second.setSender(again.sender());
        QCOMPARE(int(test::waitTask(second.run()).result), int(StagedSave::Result::saved));
        QCOMPARE(again.named(QStringLiteral("setVlan")), QStringList{refused});
    }

    void demoSavesWithoutRequests()
    {
        auto made = device({{1, 1, "access", 1}, {1, 5, "hybrid", 1}}, kDemoAddress);
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        model.editType(0, vlanswitch::kInput);
        model.editInputId(0, QStringLiteral("7"));
        model.editAlias(1, QStringLiteral("Lobby"));
        // An unset value is read as an empty string, so the comparison at the end also works when
        // nothing was ever stored.
        const QString before = made->item.savemodelist.isSet() ? made->item.savemodelist.get() : QString();
        const StagedSave outcome = test::waitTask(model.saveStaged());
        QCOMPARE(int(outcome.result), int(StagedSave::Result::saved));
        QVERIFY(model.rows().at(0).changedFields.isEmpty());
        QVERIFY(model.rows().at(1).changedFields.isEmpty());
        QCOMPARE(made->ports["outputs"]["1"]["portAlias"], Json("Lobby"));
        QCOMPARE(made->item.savemodelist.isSet() ? made->item.savemodelist.get() : QString(), before);
    }

    // Select-all leaves out the last four ports of each switch; the halves
    // split the ports before them.
    void lastFourAreUplinks_data()
    {
        QTest::addColumn<int>("portCount");
        QTest::addColumn<int>("firstHalfEnd");
        // Of 28 ports, 24 remain before the uplinks and each half has 12; of 52, 48 remain and
        // each half has 24.
        QTest::newRow("28 ports") << 28 << 12;
        QTest::newRow("52 ports") << 52 << 24;
    }
    void lastFourAreUplinks()
    {
        QFETCH(int, portCount);
        QFETCH(int, firstHalfEnd);
        QList<Port> ports;
        for (int n = 1; n <= portCount; ++n)
            ports.append({1, n, "access", 1});
        auto made = device(ports);
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        const QList<int> all = model.indicesForSwitch(1);
        model.selectIndices(all);
        QCOMPARE(model.selected().size(), portCount - 4);
        // Rows count from 0 and ports from 1, so port n is row n - 1; with 28 ports this checks
        // rows 24 to 27.
        for (int n = portCount - 3; n <= portCount; ++n)
            QVERIFY(!model.selected().contains(n - 1));
        // The list passed in still includes the four uplinks, so they must not count as missing
        // from the selection.
        QVERIFY(model.allSelectableSelected(all));
        model.selectHalf(1, false);
        QCOMPARE(model.selected().size(), firstHalfEnd);
        // Selecting a half replaces the earlier selection; otherwise the count would be both
        // halves together. As the halves are equally large, the check for row portCount - 5, the
        // last port before the uplinks, tells which one is selected.
        model.selectHalf(1, true);
        QCOMPARE(model.selected().size(), portCount - 4 - firstHalfEnd);
        QVERIFY(model.selected().contains(portCount - 5));
        // Uplinks can still be selected when asked for directly, and this too replaces what was
        // selected.
        model.selectLastFour(1);
        QCOMPARE(model.selected(), (QSet<int>{portCount - 4, portCount - 3, portCount - 2, portCount - 1}));
    }

    void batchSkipsTakenVlans()
    {
        // Port 4 is not selected but holds VLAN 11, so numbering from 10 has to give 10, 12 and
        // 13.
        auto made = device({{1, 1, "access", 1}, {1, 2, "access", 1}, {1, 3, "access", 1}, {1, 4, "access", 11}});
        vlanswitch::PortEditorModel model(made.get());
        model.initializeRows();
        for (int row = 0; row < 3; ++row)
            model.toggleSelected(row, true);
        vlanswitch::PortEditorModel::Batch batch;
        batch.type = vlanswitch::kInput;
        batch.assignVlans = true;
        batch.vlanStart = 10;
        model.applyBatch(batch);
        QCOMPARE(model.rows().at(0).inputId, QStringLiteral("10"));
        QCOMPARE(model.rows().at(1).inputId, QStringLiteral("12"));
        QCOMPARE(model.rows().at(2).inputId, QStringLiteral("13"));
        QVERIFY(model.summaryText().endsWith(QStringLiteral("0 trunk · 3 changed")));
    }

private:
    static QList<PortConfigRow> rowsWithEntries(Device &device, const QList<vlanswitch::StagedPort> &edits);
};

// The rows as the device hands them to the save.
QList<PortConfigRow> TestFabricPortConfig::rowsWithEntries(Device &device, const QList<vlanswitch::StagedPort> &edits)
{
    QList<PortConfigRow> rows;
    QList<QPair<QString, QString>> entries;
    QList<std::pair<std::pair<int, int>, QPair<QString, QString>>> found;
    // The contains() check comes first because operator[] on a missing view would add an empty one
    // to the device under test.
    for (const char *list : {"inputs", "outputs", "switch", "trunk"})
        if (device.ports.contains(list))
            for (auto it = device.ports[list].begin(); it != device.ports[list].end(); ++it)
                found.append({{it.value()["switchId"].get<int>(), it.value()["portNumber"].get<int>()},
                              {QString::fromLatin1(list), QString::fromStdString(it.key())}});
    // Entries arrive view by view, and within a view by text key, where "10" comes before "2".
    // Sorting by switch id and then port number restores the editor's order, which the pairing by
    // index below depends on.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // There must be a stored port for each edit, as at() does not tolerate an index past the end.
    for (int i = 0; i < edits.size(); ++i)
        rows.append({found.at(i).second.first, found.at(i).second.second, edits.at(i)});
    return rows;
}

// The tests need an event loop for the timers and coroutines but no display, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestFabricPortConfig)
#include "tst_fabric_port_config.moc"
