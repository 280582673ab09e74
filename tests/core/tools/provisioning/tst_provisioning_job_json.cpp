// The provisioning job and its JSON: every field written in the fixed key
// order and read back, the older keys, wrong types failing the whole read,
// what reading clamps, and the port ledger rules.
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_time.h"
#include "platform/kelzo_exception.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

// Runs the provisioning job through its JSON form and its port ledger. A filled job is written,
// its keys are compared with this list, and it is read back and written again to the same bytes.
// Short JSON texts then show what reading defaults, clamps or rejects, and the remaining tests
// drive a job directly through sightings, outcomes, probes and plan changes. Each test builds its
// own job. The list follows the written order, so a key added to the output of fullJob() must be
// added here at the same position.
const QStringList kKeys{"id", "switchModel", "endpointProductLine", "endpointModel", "switchIp", "switchUsername",
                        "portCount", "criticalPorts", "routingMode", "portIsolationMode", "usePortPlanTemplate",
                        "ipPools", "portPlan", "dryRun", "fastMode", "macSalt", "phase", "registry", "portLedger",
                        "acknowledgedBenchHosts", "reclaimablePoolIps", "switchMutationLog", "logLines",
                        "plannedActions", "verificationPassed", "resultsAcknowledged", "savedToBoot", "createdAt",
                        "updatedAt"};

// Builds a job whose values differ where possible from what reading falls back to, such as 48
// ports instead of 24 and dry run off instead of on, so that a field lost on the way shows up. The
// ledger is filled through the recording methods, not by hand.
ProvisionJob fullJob()
{
    ProvisionJob job(QStringLiteral("job-1"), SwitchModel::kv735, EndpointProductLine::kv681);
    job.switchIp = QStringLiteral("192.168.168.254");
    job.switchUsername = QStringLiteral("root");
    // Set so that fullJobRoundTrip() can prove that neither the key nor the value reaches the
    // text.
    job.switchPassword = QStringLiteral("s3cret");
    job.portCount = 48;
    // This works together with kv735 above. Reading falls back to manual isolation for a switch
    // such as kv652 and then drops plan, critical ports, ledger and registry, so the second write
    // could not match the first.
    job.portIsolationMode = PortIsolationMode::switchAutomated;
    job.criticalPorts = {47, 48};
    job.usePortPlanTemplate = true;
    // The plan must exist before its first entry is changed by index below.
    job.portPlan = PortPlan::defaultPortPlan(48);
    job.portPlan[0].role = PortPlanRole::encoder;
    job.portPlan[0].installerLabel = QStringLiteral("Lobby");
    job.dryRun = false;
    job.fastMode = false;
    job.macSalt = 4242;
    job.phase = JobPhase::verifying;
    DeviceRegistryEntry entry;
    entry.id = QStringLiteral("r1");
    entry.port = 1;
    entry.assignedIp = QStringLiteral("192.168.1.13");
    entry.encoderIndex = 1;
    entry.updatedAt = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
    job.registry = {entry};
    // The order matters: the sighting creates the entry for port 1, the outcome raises it to
    // verified, and the probe comes last because a probe of a port without an entry records
    // nothing.
    job.recordPortFactorySighting(1, QStringLiteral("192.168.1.11"), QStringLiteral("aa:bb:cc:dd:ee:ff"),
                                  DeviceRole::encoder, DeviceRole::encoder);
    // The assigned address differs from the factory address sighted above, so the later check of
    // expectedIpForPort(1) shows which of the two wins.
    job.recordPortLedgerOutcome(1, PortLedgerStatus::verified, {.assignedIp = QStringLiteral("192.168.1.13"), .vlanAfter = 1});
    job.recordPortLedgerProbe(1, true);
    job.acknowledgedBenchHosts = {AcknowledgedBenchHost{QStringLiteral("192.168.1.11"), QStringLiteral("aa:bb:cc:dd:ee:ff"),
                                                        DeviceRole::encoder, QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                                                        QStringLiteral("bench")}};
    job.reclaimablePoolIps = {QStringLiteral("192.168.1.14")};
    job.switchMutationLog.add(QStringLiteral("setPortAccessPvid"), 1, 3801, QStringLiteral("isolate"));
    job.appendLog(QStringLiteral("started"));
    job.plannedActions = {PlannedAction{QStringLiteral("isolate"), QStringLiteral("port 1"), QStringLiteral("disablePorts"),
                                        QStringLiteral("all but 1"), ApiReadiness::availableInApp, QStringLiteral("setVlan")}};
    job.verificationPassed = true;
    job.resultsAcknowledged = true;
    job.savedToBoot = true;
    return job;
}

} // namespace

class TestProvisioningJobJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Comparing the bytes of a second write covers each written field at once, also those that no
    // later check names. The checks after it look at single values and at results derived from
    // them.
    void fullJobRoundTrip()
    {
        const ProvisionJob job = fullJob();
        const QByteArray text = toJsonBytes(job.toJson());
        // Key and value are searched for separately, so the password would also be found under
        // another key or inside a log line.
        QVERIFY(!text.contains("switchPassword"));
        QVERIFY(!text.contains("s3cret"));
        // A second JSON parser lists the keys because Python keeps them in the order of the text,
        // which shows the order really written. Without python3 the function is skipped from here
        // on, the read-back included.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QProcess keys;
        keys.start(python, {QStringLiteral("-c"),
                            QStringLiteral("import json,sys; print(','.join(json.loads(sys.stdin.read()).keys()))")});
        keys.write(text);
        // The script reads until end of input, so without closing the channel it would keep
        // waiting and the 30 second limit below would run out.
        keys.closeWriteChannel();
        QVERIFY(keys.waitForFinished(30000));
        // Trimming removes the line end that print adds.
        QCOMPARE(QString::fromUtf8(keys.readAllStandardOutput()).trimmed(), kKeys.join(u','));

        ProvisionJob back = ProvisionJob::fromJson(parseJson(text));
        QCOMPARE(toJsonBytes(back.toJson()), text);
        QCOMPARE(back.switchPassword, QString());
        QCOMPARE(back.portLedger.size(), 1);
        QCOMPARE(back.portLedger.first().status, PortLedgerStatus::verified);
        // The optional keeps "not probed" apart from "probed and unreachable", so the comparison
        // is with a filled optional and not with a bare bool.
        QCOMPARE(back.portLedger.first().lastProbeReachable, std::optional<bool>(true));
        QCOMPARE(back.expectedIpForPort(1).value_or(QString()), QStringLiteral("192.168.1.13"));
        // Port 1 is in the plan of 48 ports and is verified. It is the only ledger entry, so the
        // count is 1.
        QCOMPARE(back.portLedgerDoneInPlanCount(), 1);
        // A password handed in with the document is kept for the registry to move.
        Json withPassword = parseJson(text);
        withPassword["switchPassword"] = "old";
        QCOMPARE(ProvisionJob::fromJson(withPassword).switchPassword, QStringLiteral("old"));
    }

    // The second column is a small notation: facts written as key=value and separated by single
    // spaces, so a value cannot contain a space. A row is checked only for the facts it names, and
    // "critical=" means an empty list.
    void reading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expect");
        // The fallbacks of reading differ from those of create(): a text without a product line
        // gives kv681 and salt 0, while a new job starts as kv687.
        QTest::newRow("no switch, no port count")
            << R"({"id":"a"})" << "line=kv681 switch=- ports=24 pools=192.168.1.13-192.168.1.126/192.168.1.127-192.168.1.253 salt=0 critical=";
        // Older texts name a model and no product line, so the line is derived from the model;
        // kv605 is the decoder of kv687.
        QTest::newRow("older model kv605") << R"({"id":"a","endpointModel":"kv605"})" << "line=kv687";
        QTest::newRow("older model kv628 gives kv681") << R"({"id":"a","endpointModel":"kv628"})" << "line=kv681";
        // The port count comes from the switch model, 48 for kv613, and not from the general
        // fallback of 24.
        QTest::newRow("kv613 stored without ports") << R"({"id":"a","switchModel":"kv613"})" << "ports=48";
        // Critical ports count only when the switch does the isolating, so the stored 1 and 2 are
        // dropped under manual isolation.
        QTest::newRow("manual ignores critical ports")
            << R"({"id":"a","endpointProductLine":"kv681","portIsolationMode":"manualPhysical","criticalPorts":[1,2]})" << "critical=";
        QTest::newRow("switch routing never survives") << R"({"id":"a","routingMode":"switchBasedRouting"})"
                                                       << "routing=perEncoderIsolation";
        // Falling back to manual isolation also clears what was recorded for automated work,
        // although the text holds two critical ports, one registry entry and one ledger entry.
        // "ledger=0" is how reading() writes an empty ledger.
        QTest::newRow("kv652 cannot isolate")
            << R"({"id":"a","switchModel":"kv652","portIsolationMode":"switchAutomated","criticalPorts":[23,24],"registry":[{"id":"r","port":1}],"portLedger":[{"port":1}]})"
            << "isolation=manualPhysical plan=0 critical= ledger=0 registry=0";
        // Neither a port count, critical ports nor a plan is stored here. The model gives 48
        // ports, and from those follow the critical ports 47 and 48 and a plan of 48 entries.
        QTest::newRow("kv735 keeps switch isolation")
            << R"({"id":"a","switchModel":"kv735","portIsolationMode":"switchAutomated"})"
            << "isolation=switchAutomated critical=47,48 plan=48";
        QTest::newRow("kv612 automated job loses plan")
            << R"({"id":"a","switchModel":"kv612","portIsolationMode":"switchAutomated","portCount":24})"
            << "isolation=manualPhysical plan=0";
        // An unsupported line is replaced by kv687, and the settings that came with it go too:
        // switch, switch address and isolation are reset and the pools become those of kv687.
        QTest::newRow("unsupported line") << R"({"id":"a","endpointProductLine":"kv691","switchModel":"kv735","switchIp":"10.0.0.2"})"
                                          << "line=kv687 switch=- ip= isolation=manualPhysical pools=192.168.168.57-192.168.168.126/192.168.168.127-192.168.168.253";
        // A name of the right type but unknown is treated as absent. Only a wrong type makes the
        // read fail, as wrongTypesFailTheRead() shows.
        QTest::newRow("unknown enumeration names") << R"({"id":"a","switchModel":"kv999","phase":"flying"})"
                                                   << "switch=- phase=setup";
        // Port 5 appears twice and the later status wins, while the port still comes out before 6.
        // An entry without a status counts as seen.
        QTest::newRow("ledger keeps the last of a port")
            << R"({"id":"a","portLedger":[{"port":5,"status":"failed"},{"port":6},{"port":5,"status":"verified"}]})"
            << "ledger=5:verified,6:seen";
        // The ledger array is not empty but holds no object, so the older sightings are used
        // instead. The stray 7 among them is passed over without an error.
        QTest::newRow("older sightings when the ledger has no object")
            << R"({"id":"a","portLedger":[1,"x"],"portFactorySightings":[{"port":3,"factoryIp":"192.168.1.11","mac":"aa","role":"decoder"},7]})"
            << "ledger=3:seen sighting=192.168.1.11/aa/decoder";
        // The older keys "mac" and "role" must fill factoryMac and seenRole.
        QTest::newRow("older ledger keys")
            << R"({"id":"a","portLedger":[{"port":2,"mac":"bb","role":"decoder"}]})" << "sighting2=bb/decoder";
        QTest::newRow("nulls count as absent") << R"({"id":"a","portCount":null,"dryRun":null})" << "ports=24 dry=1";
    }
    // Reads the text, describes the job as a table of named facts and compares just those the row
    // asks for. A new kind of check needs one more entry in the table, not a new column.
    void reading()
    {
        QFETCH(QString, json);
        QFETCH(QString, expect);
        const ProvisionJob job = ProvisionJob::fromJson(parseJson(json.toUtf8()));
        QStringList critical;
        for (int p : job.criticalPorts)
            critical << QString::number(p);
        QStringList ledger;
        for (const auto &e : job.portLedger)
            ledger << QStringLiteral("%1:%2").arg(e.port).arg(enumName(e.status));
        QHash<QString, QString> facts{
            {"line", enumName(job.endpointProductLine)},
            {"switch", job.switchModel ? enumName(*job.switchModel) : QStringLiteral("-")},
            {"ports", QString::number(job.portCount)},
            {"pools", job.ipPools.encoderStart + u'-' + job.ipPools.encoderEnd + u'/' + job.ipPools.decoderStart + u'-' +
                          job.ipPools.decoderEnd},
            {"salt", QString::number(job.macSalt)},
            {"critical", critical.join(u',')},
            {"routing", enumName(job.routingMode)},
            {"isolation", enumName(job.portIsolationMode)},
            {"plan", QString::number(job.portPlan.size())},
            {"ledger", job.portLedger.isEmpty() ? QStringLiteral("0") : ledger.join(u',')},
            {"registry", QString::number(job.registry.size())},
            {"ip", job.switchIp},
            {"phase", enumName(job.phase)},
            {"dry", QString::number(int(job.dryRun))},
        };
        // These facts describe the first ledger entry only. With an empty ledger they are not
        // added, so a row that names them fails instead of matching an empty value.
        if (!job.portLedger.isEmpty()) {
            const PortLedgerEntry &e = job.portLedger.first();
            facts.insert(QStringLiteral("sighting"), e.factoryIp.value_or(QString()) + u'/' + e.factoryMac.value_or(QString()) +
                                                         u'/' + (e.seenRole ? enumName(*e.seenRole) : QString()));
            facts.insert(QStringLiteral("sighting2"),
                         e.factoryMac.value_or(QString()) + u'/' + (e.seenRole ? enumName(*e.seenRole) : QString()));
        }
        for (const QString &part : expect.split(u' ')) {
            const QString key = part.section(u'=', 0, 0);
            // Looking up an unknown key gives an empty string, so a misspelt name with an empty
            // expectation would pass without this check.
            QVERIFY2(facts.contains(key), qPrintable(key));
            // Both sides carry the key, so a failure message says which fact differs.
            QCOMPARE(key + u'=' + facts.value(key), part);
        }
    }

    void wrongTypesFailTheRead_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no id") << R"({"portCount":24})";
        QTest::newRow("id number") << R"({"id":5})";
        QTest::newRow("port count text") << R"({"id":"a","portCount":"24"})";
        // Manual isolation would empty the critical ports, so the row selects a switch and a mode
        // in which the elements matter.
        QTest::newRow("critical port text") << R"({"id":"a","switchModel":"kv735","portIsolationMode":"switchAutomated","criticalPorts":["1"]})";
        QTest::newRow("log line number") << R"({"id":"a","logLines":[1]})";
        QTest::newRow("registry element text") << R"({"id":"a","registry":["x"]})";
        QTest::newRow("plan element without port") << R"({"id":"a","portPlan":[{"role":"skip"}]})";
        QTest::newRow("planned action without detail") << R"({"id":"a","plannedActions":[{"phase":"p","target":"t","operation":"o"}]})";
        // Elements that are not objects are tolerated in a ledger, as a row of reading_data()
        // shows, but an object must have its port.
        QTest::newRow("ledger object without port") << R"({"id":"a","portLedger":[{"status":"seen"}]})";
        QTest::newRow("dry run text") << R"({"id":"a","dryRun":"true"})";
        QTest::newRow("pools text") << R"({"id":"a","ipPools":"x"})";
        // Unlike in the ledger, an element here that is not an object fails the read.
        QTest::newRow("bench host not object") << R"({"id":"a","acknowledgedBenchHosts":[3]})";
        QTest::newRow("reclaimable not array") << R"({"id":"a","reclaimablePoolIps":"10.0.0.1"})";
        QTest::newRow("not an object") << R"([1])";
    }
    // Each text is well-formed JSON, so the failure is about its content. Only a KelzoException
    // passes; another exception type fails the test.
    void wrongTypesFailTheRead()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(KelzoException, ProvisionJob::fromJson(parseJson(json.toUtf8())));
    }

    void defaultsOfANewJob()
    {
        const ProvisionJob job = ProvisionJob::create();
        QCOMPARE(job.endpointProductLine, EndpointProductLine::kv687);
        QVERIFY(!job.switchModel);
        // Only the range is checked, 0 to 65535, which is what sixteen bits can hold.
        QVERIFY(job.macSalt >= 0 && job.macSalt <= 65535);
        // kv687 defaults to manual isolation, hence neither critical ports nor a plan.
        QVERIFY(job.criticalPorts.isEmpty());
        QVERIFY(job.portPlan.isEmpty());
        QCOMPARE(job.switchLabel(), QStringLiteral("No switch"));
        QCOMPARE(job.endpointFamilyLabel(), QStringLiteral("KV-IP687 (E + D)"));
        QCOMPARE(job.factoryIpFor(DeviceRole::decoder), QStringLiteral("192.168.168.56"));
        QVERIFY(!job.switchSetupComplete());
        // A job without a switch leaves the key out altogether; it is not written as null.
        QVERIFY(!job.toJson().contains("switchModel"));
        // kv726 defaults to automated isolation, so the constructor fills in the plan even without
        // a switch: 24 ports, the last two of them critical.
        const ProvisionJob automated(QStringLiteral("b"), std::nullopt, EndpointProductLine::kv726);
        QCOMPARE(automated.criticalPorts, (QList<int>{23, 24}));
        QCOMPARE(automated.portPlan.size(), 24);
    }

    // Walks one job through the ledger rules in sequence. Later checks rely on entries made
    // earlier, so the blocks cannot be reordered freely.
    void ledgerRules()
    {
        ProvisionJob job = ProvisionJob::create();
        job.recordPortFactorySighting(1, QStringLiteral("192.168.168.55"), QStringLiteral("m1"), DeviceRole::encoder,
                                      DeviceRole::encoder);
        job.recordPortLedgerOutcome(1, PortLedgerStatus::verified);
        // Seeing another unit on a verified port updates the factory address but must not lower
        // the status.
        job.recordPortFactorySighting(1, QStringLiteral("192.168.168.56"), QStringLiteral("m2"), DeviceRole::decoder,
                                      DeviceRole::decoder);
        QCOMPARE(job.ledgerEntry(1)->status, PortLedgerStatus::verified);
        QCOMPARE(job.ledgerEntry(1)->factoryIp.value(), QStringLiteral("192.168.168.56"));
        job.recordPortLedgerOutcome(2, PortLedgerStatus::failed);
        // A failed port goes back to seen when a unit shows up again, even if neither its hardware
        // address nor its role is known.
        job.recordPortFactorySighting(2, QStringLiteral("192.168.168.55"), std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(job.ledgerEntry(2)->status, PortLedgerStatus::seen);

        job.recordPortLedgerOutcome(3, PortLedgerStatus::provisioned, {.plannedRole = DeviceRole::encoder,
                                                                       .assignedIp = QStringLiteral("10.0.0.3")});
        job.recordPortLedgerProbe(3, false);
        // The flags are needed to remove addresses. What the outcome does not mention stays, which
        // is why the planned role and the probe result are still in the keys below.
        job.recordPortLedgerOutcome(3, PortLedgerStatus::skipped, {.clearAssigned = true, .clearFactory = true});
        const Json three = job.ledgerEntry(3)->toJson();
        QStringList keys;
        for (auto it = three.begin(); it != three.end(); ++it)
            keys << QString::fromStdString(it.key());
        // Empty optionals are not written, but lastProbeReachable is there although it is false,
        // because false is a result.
        QCOMPARE(keys, (QStringList{"port", "plannedRole", "status", "lastProbedAt", "lastProbeReachable", "updatedAt"}));
        QVERIFY(!job.expectedIpForPort(3));

        PortLedgerEntry blank;
        blank.port = 9;
        // An assigned address of spaces counts as none, so the factory address is used.
        blank.assignedIp = QStringLiteral("  ");
        blank.factoryIp = QStringLiteral("192.168.1.11");
        QCOMPARE(blank.expectedIp().value_or(QString()), QStringLiteral("192.168.1.11"));
        QVERIFY(!job.expectedIpForPort(42));
        // A probe only adds to an existing entry and must not create one for port 42.
        job.recordPortLedgerProbe(42, true);
        QVERIFY(!job.ledgerEntry(42));
        QCOMPARE(job.portLedger.first().port, 1);
    }

    void planChangeReclaimsOnce()
    {
        ProvisionJob job = ProvisionJob::create();
        // Port 3 gets two registry entries with the same address, so reclaiming has a duplicate to
        // suppress. The ids come from the size before the append: r0, r1, r2.
        for (int port : {3, 3, 4}) {
            DeviceRegistryEntry e;
            e.id = QStringLiteral("r%1").arg(job.registry.size());
            e.port = port;
            e.assignedIp = port == 3 ? QStringLiteral("192.168.168.60") : QStringLiteral("192.168.168.61");
            job.registry.append(e);
        }
        job.recordPortLedgerOutcome(3, PortLedgerStatus::provisioned);
        job.recordPortLedgerOutcome(4, PortLedgerStatus::provisioned);
        // A date far in the past makes a later change of updatedAt visible without waiting for the
        // clock.
        job.updatedAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        // An empty list means no ports and leaves the job untouched. Leaving the argument out, as
        // further down, means all ports.
        job.invalidatePortProgressForPlanChange(QList<int>{});
        QCOMPARE(job.updatedAt, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        QCOMPARE(job.registry.size(), 3);
        // Both registry entries of port 3 go, leaving one of three, yet their shared address is
        // reclaimed once.
        job.invalidatePortProgressForPlanChange(QList<int>{3});
        QCOMPARE(job.reclaimablePoolIps, QStringList{QStringLiteral("192.168.168.60")});
        QCOMPARE(job.registry.size(), 1);
        QVERIFY(!job.ledgerEntry(3));
        QVERIFY(job.ledgerEntry(4));
        QVERIFY(job.updatedAt > QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        // The address of port 4 is appended to the one already reclaimed, which stays in the list.
        job.invalidatePortProgressForPlanChange();
        QCOMPARE(job.reclaimablePoolIps, (QStringList{"192.168.168.60", "192.168.168.61"}));
        QVERIFY(job.registry.isEmpty());
        QVERIFY(job.portLedger.isEmpty());
        job.consumeReclaimablePoolIp(QStringLiteral("192.168.168.60"));
        QCOMPARE(job.reclaimablePoolIps, QStringList{QStringLiteral("192.168.168.61")});

        job.updatedAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        // The ledger is already empty, so clearing it changes nothing and must not touch the time.
        job.clearPortLedger();
        QCOMPARE(job.updatedAt, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    }

    void logLine()
    {
        ProvisionJob job = ProvisionJob::create();
        const QString before = ProvisioningTime::toText(QDateTime::currentDateTime()).left(16);
        job.appendLog(QStringLiteral("x"));
        QVERIFY(job.logLines.last().endsWith(QStringLiteral(" x")));
        // The part before the first space must parse as a time, so the time text itself cannot
        // contain a space.
        QVERIFY(ProvisioningTime::fromText(job.logLines.last().section(u' ', 0, 0)));
        QVERIFY(job.logLines.last().startsWith(before.left(10)));
    }
};

QTEST_GUILESS_MAIN(TestProvisioningJobJson)
#include "tst_provisioning_job_json.moc"
