// The capability tables: readiness and reference per model and operation,
// exact names, and what is not listed.
#include "core/tools/provisioning/api_capabilities.h"

#include <QtTest>

using namespace kelzo::provisioning;

// Checks the switch and endpoint capability lookups against literal expectations. Each data
// function fills rows that Qt Test hands one at a time to the test function of the same name,
// which asks for the readiness and the app reference of one model and operation and compares both.
// Enumerations travel through the rows as int and are cast back before the call. Nothing carries
// over from row to row, so a new case needs only a new row.
class TestProvisioningJobCapabilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switches_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("readiness");
        QTest::addColumn<QString>("reference");
        QTest::newRow("kv735 disablePorts") << int(SwitchModel::kv735) << "disablePorts" << int(ApiReadiness::availableInApp)
                                            << "ensureVlan(debugN) + setPortAccessPvid per port";
        QTest::newRow("kv736 setPortEnabled") << int(SwitchModel::kv736) << "setPortEnabled"
                                              << int(ApiReadiness::availableInApp) << "Same as KV-735 (per-port debug VLAN)";
        // Missing does not mean unlisted: this entry has a reference describing what is still
        // open. The text is compared exactly, down to the non-ASCII dash.
        QTest::newRow("kv652 disablePorts") << int(SwitchModel::kv652) << "disablePorts" << int(ApiReadiness::missing)
                                            << QString::fromUtf8("Batch isolate — likely batchSetPoe or port mask CGI");
        QTest::newRow("kv653 disablePorts") << int(SwitchModel::kv653) << "disablePorts" << int(ApiReadiness::missing)
                                            << QString::fromUtf8("Batch isolate — TBD on hardware");
        QTest::newRow("kv612 disablePorts") << int(SwitchModel::kv612) << "disablePorts" << int(ApiReadiness::missing)
                                            << "Not in app";
        QTest::newRow("kv613 disablePorts") << int(SwitchModel::kv613) << "disablePorts" << int(ApiReadiness::missing)
                                            << "Not in app";
        // The empty text stands for no reference, since switches() turns an absent one into an
        // empty string. Readiness alone cannot tell this case from kv652 disablePorts, which is
        // missing too but has a reference.
        QTest::newRow("kv652 setPortPoe not listed") << int(SwitchModel::kv652) << "setPortPoe"
                                                     << int(ApiReadiness::missing) << "";
        QTest::newRow("kv652 getPortSnapshot") << int(SwitchModel::kv652) << "getPortSnapshot" << int(ApiReadiness::partial)
                                               << "poe_summary + vlan.cgi scrape";
        // This spelling must be answered as an unlisted operation, with missing and no reference,
        // and not with an exception.
        QTest::newRow("capital C") << int(SwitchModel::kv735) << "Connect" << int(ApiReadiness::missing) << "";
    }
    void switches()
    {
        QFETCH(int, model);
        QFETCH(QString, operation);
        QFETCH(int, readiness);
        QFETCH(QString, reference);
        QCOMPARE(int(SwitchApiCapabilities::readiness(SwitchModel(model), operation)), readiness);
        QCOMPARE(SwitchApiCapabilities::appReference(SwitchModel(model), operation).value_or(QString()), reference);
    }

    void endpoints_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("readiness");
        QTest::addColumn<QString>("reference");
        QTest::newRow("kv628 multicast") << int(EndpointModel::kv628) << "setMulticastGroup"
                                         << int(ApiReadiness::availableInApp) << "N/A (decoder)";
        QTest::newRow("kv763 factory reset") << int(EndpointModel::kv763) << "factoryReset" << int(ApiReadiness::missing)
                                             << "Not implemented over decoder-direct zuZe";
        // The reference comes back as stored. "Same as" is plain text and is not resolved to the
        // entry of the other model.
        QTest::newRow("kv605 verify") << int(EndpointModel::kv605) << "verify" << int(ApiReadiness::availableInApp)
                                      << "Same as RO-604";
        QTest::newRow("kv714 detect") << int(EndpointModel::kv714) << "detect" << int(ApiReadiness::missing)
                                      << QString::fromUtf8("TBD — KV-IP691D (kv714)");
        QTest::newRow("kv732 reboot") << int(EndpointModel::kv732) << "reboot" << int(ApiReadiness::missing) << "TBD";
        // The model is a known one here, so the row isolates the operation name as the reason for
        // the missing answer.
        QTest::newRow("unknown operation") << int(EndpointModel::kv604) << "selfDestruct" << int(ApiReadiness::missing) << "";
    }
    void endpoints()
    {
        QFETCH(int, model);
        QFETCH(QString, operation);
        QFETCH(int, readiness);
        QFETCH(QString, reference);
        // The column holds the number of the enumerator, so a mismatch is reported as two
        // integers.
        QCOMPARE(int(EndpointApiCapabilities::readiness(EndpointModel(model), operation)), readiness);
        QCOMPARE(EndpointApiCapabilities::appReference(EndpointModel(model), operation).value_or(QString()), reference);
    }
};

QTEST_GUILESS_MAIN(TestProvisioningJobCapabilities)
#include "tst_provisioning_job_capabilities.moc"
