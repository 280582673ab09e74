// The export of a provisioned job to the device list: one switch record with
// its port roles for a KV-735 job, a KV-652 record whose routing map holds
// no password, one AV-system record per export of an IP681 job (the marker
// address refuses neither), refusals that leave the list unchanged, and two
// exports of one switch at once that store it once.
#include "core/data/device_data.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

// The text is unlikely to turn up in a record by chance, so a contains() hit on a stored field
// means the job's password was copied there.
const QString kExportPassword = QStringLiteral("Canary-9031:pw");

// The status comes from the caller, so the same helper also builds the failed entry of port 3. The
// port fills the last MAC byte as two decimal digits: port 3 gives 00:0b:78:00:00:03.
DeviceRegistryEntry verifiedAt(int port, DeviceRole role, const QString &ip, int vlan, ProvisioningStatus status)
{
    DeviceRegistryEntry e;
    e.id = QStringLiteral("%1_x").arg(port);
    e.port = port;
    e.role = role;
    e.assignedIp = ip;
    e.assignedMac = QStringLiteral("00:0b:78:00:00:%1").arg(port, 2, 10, QLatin1Char('0'));
    e.vlanAfter = vlan;
    // An encoder's index is simply its port number here, so ports 1 and 3 get 1 and 3, and a
    // decoder gets none. It is not a running count of encoders.
    e.encoderIndex = role == DeviceRole::encoder ? std::optional<int>(port) : std::nullopt;
    e.status = status;
    return e;
}

// Builds the job the tests start from: eight ports, of which 1 and 3 are encoders and 2 is a
// decoder. The spaces around the switch address and the alias are deliberate, as the tests expect
// both to be stored trimmed. Changing a role, an address or a VLAN here shifts the expected values
// in several tests.
ProvisionJob exportJob(SwitchModel model, EndpointProductLine line)
{
    ProvisionJob job(QStringLiteral("5"), model, line);
    job.portIsolationMode = PortIsolationMode::switchAutomated;
    // Nothing listens here: the snapshot falls back to the plan.
    job.switchIp = QStringLiteral(" 127.0.0.77 ");
    job.switchUsername = QStringLiteral("ops");
    job.switchPassword = kExportPassword;
    job.portCount = 8;
    job.portPlan = PortPlan::defaultPortPlan(8);
    // The plan is indexed from 0 while its entries carry port numbers from 1, so index 0 is port
    // 1. Ports 4 to 8 keep what defaultPortPlan() gave them.
    job.portPlan[0] = {1, PortPlanRole::encoder, QStringLiteral(" Lectern ")};
    job.portPlan[1] = {2, PortPlanRole::decoder, std::nullopt};
    job.portPlan[2] = {3, PortPlanRole::encoder, std::nullopt};
    // Ports 1 and 2 finished on VLAN 1. Port 3 failed and is still on 3803, which lets a test tell
    // whether a record follows the registry's VLAN or assumes 1 for every port.
    job.registry = {verifiedAt(1, DeviceRole::encoder, "10.9.0.10", 1, ProvisioningStatus::verified),
                    verifiedAt(2, DeviceRole::decoder, "10.9.1.10", 1, ProvisioningStatus::verified),
                    verifiedAt(3, DeviceRole::encoder, "10.9.0.11", 3803, ProvisioningStatus::failed)};
    return job;
}

} // namespace

class TestProvisioningRunExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Dereferences the sandbox, so it may be used only between init() and cleanup().
    DeviceData &devices() { return m_sandbox->context().devices(); }
    // Waits for the export to finish before it returns, so the references to the job and the tag
    // stay valid for as long as the task needs them. The test that runs two exports at once has to
    // call the exporter directly instead.
    ProvisionDeviceListImportResult exportAs(const ProvisionJob &job, const QString &tag)
    {
        return waitTask(ProvisionJobDeviceListExporter::importToDeviceList(m_sandbox->context(), job, tag));
    }

private Q_SLOTS:
    // A new sandbox for each test gives an empty device list. The expected sizes of 1 and 2 and
    // the use of first() depend on that, and the database has to be initialised before an export
    // can store anything.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(devices().initDatabase());
    }
    void cleanup() { m_sandbox.reset(); }

    void kv735JobAddsOneSwitchWithItsPortRoles()
    {
        // The product line decides what is exported: with kv687 the record is the switch itself,
        // while the same switch model with kv681 gives an AV-system record in a later test.
        const ProvisionJob job = exportJob(SwitchModel::kv735, EndpointProductLine::kv687);
        QCOMPARE(ProvisionJobDeviceListExporter::suggestTag(job), QStringLiteral("Switch 127.0.0.77"));
        const ProvisionDeviceListImportResult result = exportAs(job, QStringLiteral(" Rack A "));
        QCOMPARE(result.imported, 1);
        QCOMPARE(result.failed, 0);
        // The tag went in as " Rack A " and has to come back without its outer spaces.
        QCOMPARE(result.addedTags, QStringList{"Rack A"});
        QCOMPARE(result.messages,
                 QStringList{QString::fromUtf8("Switch seeded from port plan — open the device once to refresh from hardware.")});
        // The list is loaded again before it is read, so the checks below see what was stored and
        // not just what the export reported.
        waitTask(devices().getAllDevice());
        QCOMPARE(devices().allDevices.size(), 1);
        const DeviceItem &item = devices().allDevices.first();
        QCOMPARE(item.kvId.get(), QStringLiteral("735"));
        QCOMPARE(item.ipaddr.get(), QStringLiteral("127.0.0.77"));
        QCOMPARE(item.password.value_or(QString()), kExportPassword);
        QCOMPARE(item.modenamelist.get(), QStringLiteral("{}"));
        // The password has a field of its own, checked above. The three text fields that hold JSON
        // must not repeat it.
        for (const QString &text : {item.savemodelist.get(), item.portnamelist.get(), item.modenamelist.get()})
            QVERIFY(!text.contains(kExportPassword));

        const Json save = parseJson(item.savemodelist.get().toUtf8());
        QCOMPARE(save["options"]["switches"][0]["model"].get<std::string>(), "KV-NQVR48P");
        // The record keeps switch answers under the request that would fetch them, so these long
        // keys have to match the request text character for character.
        const Json &rows = save["1"]["/switch.cgi?cmd=get&target=ports&select=all"]["ports"];
        // There are 52 rows although the job has 8 ports, so the table is not cut down to the
        // job's port count. The rows count from 0: rows[0] is port 1.
        QCOMPARE(int(rows.size()), 52);
        QCOMPARE(rows[0]["portAlias"].get<std::string>(), "Lectern");
        QCOMPARE(rows[1]["mode"].get<std::string>(), "hybrid");
        // The failed unit's port is still on its isolation VLAN in the plan's row.
        QCOMPARE(rows[2]["pvid"].get<int>(), 3803);
        const Json &vlans = save["1"]["/switch.cgi?cmd=get&target=vlan&select=all"]["vlans"];
        QCOMPARE(vlans[0]["vlanId"].get<int>(), 1);
        // Port 3 is the one untagged member of the second VLAN, matching the pvid of 3803 in its
        // row. Ports 1 and 2 do not appear there.
        QCOMPARE(vlans[1]["untaggedVlanMembers"], Json::array({3}));

        const Json names = parseJson(item.portnamelist.get().toUtf8());
        // Encoders become inputs and decoders become outputs, each keyed from 0 in port order.
        // Ports 1 and 3 are therefore inputs "0" and "1", and port 2 is output "0". The failed
        // port 3 still counts, because roles come from the plan.
        QCOMPARE(names["inputs"].size(), size_t(2));
        QCOMPARE(names["inputs"]["0"]["portAlias"].get<std::string>(), "Lectern");
        QCOMPARE(names["inputs"]["1"]["portNumber"].get<int>(), 3);
        QCOMPARE(names["outputs"]["0"]["portNumber"].get<int>(), 2);
        QCOMPARE(names["outputs"]["0"]["input"].get<int>(), 1);
    }

    void kv652RecordKeepsTheLoginOutOfItsRoutingMap()
    {
        const ProvisionJob job = exportJob(SwitchModel::kv652, EndpointProductLine::kv687);
        const ProvisionDeviceListImportResult result = exportAs(job, QStringLiteral("Core"));
        QCOMPARE(result.imported, 1);
        QCOMPARE(result.messages,
                 QStringList{QString::fromUtf8("Switch port roles and VLANs were seeded — open the device to refresh live status.")});
        waitTask(devices().getAllDevice());
        const DeviceItem &item = devices().allDevices.first();
        // The login is stored in the record's own username and password fields. The routing map
        // checked below repeats the user name but leaves its password entry present and empty.
        QCOMPARE(item.username.value_or(QString()), QStringLiteral("ops"));
        QCOMPARE(item.password.value_or(QString()), kExportPassword);
        QVERIFY(!item.modenamelist.get().contains(kExportPassword));
        QVERIFY(!item.portnamelist.get().contains(kExportPassword));
        const Json modes = parseJson(item.modenamelist.get().toUtf8());
        QCOMPARE(modes["1"]["settings"]["username"].get<std::string>(), "ops");
        QCOMPARE(modes["1"]["settings"]["password"].get<std::string>(), "");
        // Two inputs are the encoder ports 1 and 3, including the failed one. The PoE table in
        // contrast has an entry for each of the job's 8 ports.
        QCOMPARE(modes["settings"]["inputCount"].get<int>(), 2);
        QCOMPARE(modes["1"]["/en/poe_summary.htm"]["port_poe_state"].size(), size_t(8));
        const Json names = parseJson(item.portnamelist.get().toUtf8());
        // This map is keyed by port number from 1, unlike the zero-based inputs of the KV-735
        // record. A port without an alias is named by its place within its role: port 3 is the
        // second encoder, hence "Input 2", and port 2 the first decoder, hence "Output 1".
        QCOMPARE(names["1"]["name"].get<std::string>(), "Lectern");
        QCOMPARE(names["3"]["name"].get<std::string>(), "Input 2");
        QCOMPARE(names["2"]["name"].get<std::string>(), "Output 1");
        QCOMPARE(names["7"]["name"].get<std::string>(), "107");
        // A port without a seeded role differs in two ways: its position reads as null, while the
        // vid key must be absent altogether.
        QVERIFY(names["7"]["position"].is_null());
        QVERIFY(!names["7"].contains("vid"));
    }

    void ip681SystemTwiceUnderTwoTags()
    {
        ProvisionJob job = exportJob(SwitchModel::kv735, EndpointProductLine::kv681);
        // Port 3 counts as verified here but loses its assigned address, so the export has to list
        // it and find an address for it elsewhere.
        job.registry[2].status = ProvisioningStatus::verified;
        job.registry[2].assignedIp.reset();
        QCOMPARE(ProvisionJobDeviceListExporter::suggestTag(job), QStringLiteral("IP681 127.0.0.77"));
        // The same job goes in twice under different tags. Both records carry kDemoAddress, so a
        // check for a repeated address, such as the one that refuses a second KV-735 export, must
        // not apply to it.
        for (const QString &tag : {QStringLiteral("Hall"), QStringLiteral("Hall 2")}) {
            const ProvisionDeviceListImportResult result = exportAs(job, tag);
            QCOMPARE(result.imported, 1);
            QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join('\n')));
        }
        waitTask(devices().getAllDevice());
        QCOMPARE(devices().allDevices.size(), 2);
        const DeviceItem &item = devices().allDevices.first();
        QCOMPARE(item.kvId.get(), QStringLiteral("627"));
        QCOMPARE(item.ipaddr.get(), kDemoAddress);
        // The job holds a switch password, but this record describes the AV system and must not
        // inherit it.
        QVERIFY(item.password.value_or(QString()).isEmpty());
        const Json save = parseJson(item.savemodelist.get().toUtf8());
        QCOMPARE(save["tx"].size(), size_t(2));
        QCOMPARE(save["tx"][0]["name"].get<std::string>(), "Lectern");
        // Port 3 has no assigned address: its planned one stands in.
        QVERIFY(!save["tx"][1]["ip"].get<std::string>().empty());
        // An AV unit without an alias is named after its port number, so port 3 is "TX port 3"
        // although it is the second transmitter.
        QCOMPARE(save["tx"][1]["name"].get<std::string>(), "TX port 3");
        QCOMPARE(save["rx"][0]["name"].get<std::string>(), "RX port 2");
        QCOMPARE(save["rx"][0]["commandGroup"], Json::array({0}));
        QCOMPARE(save["networkControlMode"].get<std::string>(), "telnet");
    }

    // The change column names the edit made to the job, and an empty one leaves the job as it is,
    // so that the tag alone causes the refusal.
    void refusalsLeaveTheListUnchanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank tag") << "" << "   " << "Tag is required";
        QTest::newRow("nothing verified") << "unverified" << "New" << "No verified devices in the registry to export";
        QTest::newRow("tag taken") << "" << "Existing" << "Tag \"Existing\" already exists";
        QTest::newRow("no switch model") << "no model" << "New"
                                         << "Select a switch model to add the switch to the device list";
        QTest::newRow("blank switch address") << "no ip" << "New" << "Switch IP is required to add the switch to the device list";
        QTest::newRow("switch address taken") << "taken ip" << "New" << "IP 10.0.0.50 is already in your device list (Existing)";
    }
    void refusalsLeaveTheListUnchanged()
    {
        QFETCH(QString, change);
        QFETCH(QString, tag);
        QFETCH(QString, message);
        // The list starts with one stored switch. Its tag and its address are what the two "taken"
        // rows collide with, so both must match the texts in the data table.
        ProvisionJob first = exportJob(SwitchModel::kv612, EndpointProductLine::kv687);
        first.switchIp = QStringLiteral("10.0.0.50");
        QCOMPARE(exportAs(first, QStringLiteral("Existing")).imported, 1);
        waitTask(devices().getAllDevice());
        // A copy, because getAllDevice() runs again after the refusal and refills the list it is
        // compared with.
        const QList<DeviceItem> before = devices().allDevices;

        ProvisionJob job = exportJob(SwitchModel::kv735, EndpointProductLine::kv687);
        // Provisioned is not enough for an export: with no entry left at verified, nothing counts
        // as exportable.
        if (change == QStringLiteral("unverified"))
            for (DeviceRegistryEntry &e : job.registry)
                e.status = ProvisioningStatus::provisioned;
        if (change == QStringLiteral("no model"))
            job.switchModel.reset();
        if (change == QStringLiteral("no ip"))
            job.switchIp = QStringLiteral("  ");
        if (change == QStringLiteral("taken ip")) {
            job.switchModel = SwitchModel::kv612;
            job.switchIp = QStringLiteral("10.0.0.50");
        }
        const ProvisionDeviceListImportResult result = exportAs(job, tag);
        // A refusal is reported in the result and not thrown. It counts as one failure with one
        // message, whatever the cause.
        QCOMPARE(result.imported, 0);
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.messages, QStringList{message});
        QVERIFY(result.addedTags.isEmpty());
        waitTask(devices().getAllDevice());
        // Compares the items themselves and not just their number, so a refused export that
        // altered the stored switch would be noticed too.
        QCOMPARE(devices().allDevices, before);
    }

    // Two windows export the same KV-735 job at once, each reading the
    // switch before it writes: the switch is stored once, the other export
    // told that its address is taken.
    void exportsAtOnceStoreTheSwitchOnce()
    {
        const ProvisionJob job = exportJob(SwitchModel::kv735, EndpointProductLine::kv687);
        // A QCoro task starts running as soon as it is called, so both exports are under way
        // before either is waited for. The job is a named local because both tasks refer to it
        // until they end.
        QCoro::Task<ProvisionDeviceListImportResult> first =
            ProvisionJobDeviceListExporter::importToDeviceList(m_sandbox->context(), job, QStringLiteral("Rack A"));
        QCoro::Task<ProvisionDeviceListImportResult> second =
            ProvisionJobDeviceListExporter::importToDeviceList(m_sandbox->context(), job, QStringLiteral("Rack B"));
        // The two waits run in the order written, but either export may have stored the switch
        // first.
        const ProvisionDeviceListImportResult results[] = {waitTask(std::move(first)), waitTask(std::move(second))};
        QCOMPARE(results[0].imported + results[1].imported, 1);
        // With the sum above equal to 1, exactly one result has an import. The refused result and
        // the stored tag are worked out from that, so the test holds whichever export wins.
        const ProvisionDeviceListImportResult &refused = results[0].imported ? results[1] : results[0];
        const QString storedTag = results[0].imported ? QStringLiteral("Rack A") : QStringLiteral("Rack B");
        QCOMPARE(refused.failed, 1);
        QCOMPARE(refused.messages, QStringList{QStringLiteral("IP 127.0.0.77 is already in your device list (%1)").arg(storedTag)});
        waitTask(devices().getAllDevice());
        QCOMPARE(devices().allDevices.size(), 1);
        QCOMPARE(devices().allDevices.first().tag.get(), storedTag);
    }
};

QTEST_GUILESS_MAIN(TestProvisioningRunExport)
#include "tst_provisioning_run_export.moc"
