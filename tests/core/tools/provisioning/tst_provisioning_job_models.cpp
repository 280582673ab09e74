// The provisioning catalogue: switch and endpoint models with their numbers,
// product lines and their rules, factory identities, critical ports, names,
// and the bench, routing and isolation rules.
#include "core/tools/provisioning/default_identities.h"
#include "core/tools/provisioning/provisioning_models.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "support/test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kelzo::provisioning;

// Pins the provisioning catalogue to literal values: switch models, product lines, factory
// identities, critical ports and the rules built on them. Data functions feed rows to the test of
// the same name, with enumerations passed as int and results often flattened into one string,
// while the other tests call the lookups directly. Names and numbers are written out on purpose,
// so a changed catalogue entry has to be changed here as well. The switch names are also compared
// with the product list in the source tree, which must therefore be readable when the test runs.
class TestProvisioningJobModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switchModels_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("fabric");
        QTest::addColumn<int>("stored");
        QTest::newRow("kv612") << int(SwitchModel::kv612) << "KV-NQV24 (612)" << 24 << 24;
        QTest::newRow("kv613") << int(SwitchModel::kv613) << "KV-NQV48 (613)" << 48 << 48;
        QTest::newRow("kv652") << int(SwitchModel::kv652) << "KV-NQVP24 (652)" << 24 << 24;
        QTest::newRow("kv653") << int(SwitchModel::kv653) << "KV-NQVP48 (653)" << 48 << 48;
        // A switch can have more fabric ports than a job stores: 52 against 48 here, and 28
        // against 24 for kv736. The two numbers are equal for the other four models.
        QTest::newRow("kv735") << int(SwitchModel::kv735) << "KV-NQVR48P (735)" << 52 << 48;
        QTest::newRow("kv736") << int(SwitchModel::kv736) << "KV-NQVR24P (736)" << 28 << 24;
    }
    void switchModels()
    {
        QFETCH(int, model);
        QFETCH(QString, label);
        QFETCH(int, fabric);
        QFETCH(int, stored);
        const auto m = SwitchModel(model);
        QCOMPARE(SwitchModelExt::dropdownLabel(m), label);
        // The wizard names the switch as the product catalogue and the device list do.
        QFile catalog(kelzo::test::TestRoot::sourceDir() + QStringLiteral("/data/source/json/productList.json"));
        QVERIFY(catalog.open(QIODevice::ReadOnly));
        // Stays empty when no product has the number, so a switch absent from the product list
        // fails against the name expected of it.
        QString catalogName;
        // The id is compared as text, because toString() on a JSON number gives an empty string.
        // If an id occurred twice, the last product would win.
        for (const QJsonValue &product : QJsonDocument::fromJson(catalog.readAll()).array())
            if (product[QStringLiteral("kvid")].toString() == QString::number(SwitchModelExt::kvIdNumeric(m)))
                catalogName = product[QStringLiteral("modelName")].toString();
        QCOMPARE(SwitchModelExt::catalogName(m), catalogName);
        QCOMPARE(SwitchModelExt::fabricPortCount(m), fabric);
        QCOMPARE(SwitchModelExt::storedJobPortCount(m), stored);
        // The name written for a model must lead back to the same model, since stored jobs keep
        // the name and not the number.
        QCOMPARE(enumFromName<SwitchModel>(enumName(m)), std::optional<SwitchModel>(m));
    }

    void names()
    {
        QCOMPARE(enumName(EndpointProductLine::kv763tr), QStringLiteral("kv763tr"));
        QCOMPARE(enumName(PortIsolationMode::switchAutomated), QStringLiteral("switchAutomated"));
        // Names are case-sensitive. Absent and empty input also give an empty optional, so a
        // caller can pass on an optional text without checking it first.
        QVERIFY(!enumFromName<SwitchModel>(QStringLiteral("KV612")));
        QVERIFY(!enumFromName<SwitchModel>(std::nullopt));
        QVERIFY(!enumFromName<SwitchModel>(QString()));
        QCOMPARE(*enumFromName<RoutingMode>(QStringLiteral("switchBasedRouting")), RoutingMode::switchBasedRouting);
        QCOMPARE(EndpointModelExt::dropdownLabel(EndpointModel::kv763), QStringLiteral("KV-IP694TR (751)"));
    }

    // The pools column holds the encoder range, a space and then the decoder range, each as
    // start-end. productLines() builds the same form before comparing.
    void productLines_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("distinct");
        QTest::addColumn<int>("isolation");
        QTest::addColumn<QString>("pools");
        QTest::addColumn<QString>("wizardLabel");
        const int manual = int(PortIsolationMode::manualPhysical);
        const int automated = int(PortIsolationMode::switchAutomated);
        QTest::newRow("kv687") << int(EndpointProductLine::kv687) << "kv604" << "kv605" << true << true << manual
                               << "192.168.168.57-192.168.168.126 192.168.168.127-192.168.168.253" << "KV-IP687 (E + D)";
        QTest::newRow("kv681") << int(EndpointProductLine::kv681) << "kv627" << "kv628" << true << true << manual
                               << "192.168.1.13-192.168.1.126 192.168.1.127-192.168.1.253" << "KV-IP681 (E + D)";
        // A line that cannot be provisioned still has models, pools and a default isolation; only
        // the supported flag and the label mark it.
        QTest::newRow("kv691") << int(EndpointProductLine::kv691) << "kv713" << "kv714" << false << false << automated
                               << "192.168.80.10-192.168.80.200 192.168.81.10-192.168.81.200"
                               << QString::fromUtf8("KV-IP691 (E + D) — Coming soon");
        QTest::newRow("kv726") << int(EndpointProductLine::kv726) << "kv731" << "kv732" << false << false << automated
                               << "192.168.80.10-192.168.80.200 192.168.81.10-192.168.81.200"
                               << QString::fromUtf8("KV-IP726 (E + D) — Coming soon");
        // One model serves both roles here, so there is no distinct factory address per role,
        // although the line is supported.
        QTest::newRow("kv763tr") << int(EndpointProductLine::kv763tr) << "kv763" << "kv763" << true << false << manual
                                 << "169.254.8.10-169.254.8.100 169.254.20.1-169.254.20.100" << "KV-IP694TR";
    }
    // Casts the line back and checks every property of it in one pass, so each row describes a
    // product line completely.
    void productLines()
    {
        QFETCH(int, line);
        QFETCH(QString, encoder);
        QFETCH(QString, decoder);
        QFETCH(bool, supported);
        QFETCH(bool, distinct);
        QFETCH(int, isolation);
        QFETCH(QString, pools);
        QFETCH(QString, wizardLabel);
        const auto l = EndpointProductLine(line);
        QCOMPARE(enumName(EndpointProductLineExt::modelFor(l, DeviceRole::encoder)), encoder);
        QCOMPARE(enumName(EndpointProductLineExt::modelFor(l, DeviceRole::decoder)), decoder);
        QCOMPARE(EndpointProductLineExt::supportsProvisioning(l), supported);
        QCOMPARE(EndpointProductLineExt::usesDistinctFactoryIpsPerRole(l), distinct);
        // Not a column of its own because it is the exact opposite of distinct: lines whose roles
        // share a factory address need their encoders done first.
        QCOMPARE(EndpointProductLineExt::requiresEncodersFirstProvisioning(l), !distinct);
        QCOMPARE(int(EndpointProductLineExt::defaultPortIsolationMode(l)), isolation);
        // The four texts are encoder start, encoder end, decoder start and decoder end, in that
        // order.
        const auto p = EndpointProductLineExt::defaultPools(l);
        QCOMPARE(p[0] + u'-' + p[1] + u' ' + p[2] + u'-' + p[3], pools);
        QCOMPARE(ProvisioningModels::endpointWizardLabel(l), wizardLabel);
        // The reverse lookup must agree with modelFor(): going from a line to its encoder model
        // and back gives the same line.
        QCOMPARE(EndpointModelExt::lineOf(EndpointProductLineExt::modelFor(l, DeviceRole::encoder)), l);
    }

    void descriptionsAndOrder()
    {
        QCOMPARE(EndpointProductLineExt::description(EndpointProductLine::kv697),
                 QString::fromUtf8("KV-IP697 — coming soon."));
        QCOMPARE(EndpointProductLineExt::description(EndpointProductLine::kv763tr),
                 QStringLiteral("KV-IP694TR transceiver (decoder-mode IP assign via zuZe)."));
        // The order is not simply by number: the lines that can be provisioned come first, then
        // those still to come, with rising numbers in each group. That puts kv763tr before kv691.
        QCOMPARE(ProvisioningModels::endpointProductLinesSorted(),
                 (QList<EndpointProductLine>{EndpointProductLine::kv681, EndpointProductLine::kv687,
                                             EndpointProductLine::kv763tr, EndpointProductLine::kv691,
                                             EndpointProductLine::kv697, EndpointProductLine::kv726}));
        // Checking both ends is enough to catch a reversed order: 612 is the lowest number and 736
        // the highest.
        QCOMPARE(ProvisioningModels::switchModelsSortedByKvId().first(), SwitchModel::kv612);
        QCOMPARE(ProvisioningModels::switchModelsSortedByKvId().last(), SwitchModel::kv736);
    }

    // An empty hardware address in a row means that the identity has none, as factoryIdentities()
    // maps an absent one to an empty string.
    void factoryIdentities_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<bool>("keeps");
        const int enc = int(DeviceRole::encoder);
        const int dec = int(DeviceRole::decoder);
        QTest::newRow("IP687 encoder") << int(EndpointModel::kv604) << enc << "192.168.168.55" << "00:0b:78:00:60:01" << false;
        QTest::newRow("IP687 decoder") << int(EndpointModel::kv605) << dec << "192.168.168.56" << "00:0b:78:00:60:02" << false;
        // The role decides and not the model: asking for kv605 as an encoder gives the identity of
        // kv604.
        QTest::newRow("role picks the row") << int(EndpointModel::kv605) << enc << "192.168.168.55" << "00:0b:78:00:60:01"
                                            << false;
        QTest::newRow("IP681 encoder") << int(EndpointModel::kv627) << enc << "192.168.1.11" << "" << true;
        QTest::newRow("IP681 decoder") << int(EndpointModel::kv628) << dec << "192.168.1.12" << "" << true;
        // Both roles give the same address, in line with kv763tr having no distinct factory
        // address per role.
        QTest::newRow("IP694 as encoder") << int(EndpointModel::kv763) << enc << "192.168.0.200" << "" << true;
        QTest::newRow("IP694 as decoder") << int(EndpointModel::kv763) << dec << "192.168.0.200" << "" << true;
        // Here the address and the hardware address are the literal text TBD, not absent, so
        // callers get a placeholder that is no usable address.
        QTest::newRow("cannot be provisioned") << int(EndpointModel::kv713) << enc << "TBD" << "TBD" << false;
    }
    void factoryIdentities()
    {
        QFETCH(int, model);
        QFETCH(int, role);
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        QFETCH(bool, keeps);
        const DefaultIdentity id = DefaultIdentities::forModel(EndpointModel(model), DeviceRole(role));
        QCOMPARE(id.factoryIp, ip);
        QCOMPARE(id.factoryMac.value_or(QString()), mac);
        QCOMPARE(id.keepsFactoryMac, keeps);
    }

    // The rows sit on both sides of each step, at 23 and 24 and at 47 and 48.
    void criticalPorts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("ports");
        // Below 24 ports only the last port is critical.
        QTest::newRow("8") << 8 << QList<int>{8};
        QTest::newRow("23") << 23 << QList<int>{23};
        QTest::newRow("24") << 24 << QList<int>{23, 24};
        // From 24 to 47 the result stays at 23 and 24; it does not follow the actual last port.
        QTest::newRow("47") << 47 << QList<int>{23, 24};
        QTest::newRow("48") << 48 << QList<int>{47, 48};
        // From 48 on it is 47 and 48, so the extra ports of a 52-port fabric do not move it.
        QTest::newRow("52") << 52 << QList<int>{47, 48};
    }
    void criticalPorts()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, ports);
        QCOMPARE(ProvisioningModels::defaultCriticalPortsForPortCount(count), ports);
    }

    void rules()
    {
        // A decoder gets a channel only with switch-based routing, whereas the kv627 encoder gets
        // one with per-encoder isolation too. The kv604 case shows that models of another line get
        // none, even with switch-based routing.
        QVERIFY(!Ip681Routing::assignsMulticastChannel(RoutingMode::perEncoderIsolation, EndpointModel::kv628, DeviceRole::decoder));
        QVERIFY(Ip681Routing::assignsMulticastChannel(RoutingMode::switchBasedRouting, EndpointModel::kv628, DeviceRole::decoder));
        QVERIFY(Ip681Routing::assignsMulticastChannel(RoutingMode::perEncoderIsolation, EndpointModel::kv627, DeviceRole::encoder));
        QVERIFY(!Ip681Routing::assignsMulticastChannel(RoutingMode::switchBasedRouting, EndpointModel::kv604, DeviceRole::encoder));
        // The VLAN is 100 plus the port, so port 3 gives 103. It takes both the kv681 line and
        // switch-based routing; with either one missing, as in the next two checks, the port ends
        // in VLAN 1.
        QCOMPARE(Ip681Routing::portVlanAfter(3, EndpointProductLine::kv681, RoutingMode::switchBasedRouting), 103);
        QCOMPARE(Ip681Routing::portVlanAfter(3, EndpointProductLine::kv687, RoutingMode::switchBasedRouting), 1);
        QCOMPARE(Ip681Routing::portVlanAfter(3, EndpointProductLine::kv681, RoutingMode::perEncoderIsolation), 1);
        // These lines do not count as being on the bench subnet with the starts of their own
        // default pools.
        for (auto line : {EndpointProductLine::kv691, EndpointProductLine::kv697, EndpointProductLine::kv726})
            QVERIFY(!EndpointBench::poolsOnBenchSubnet(line, QStringLiteral("192.168.80.10"), QStringLiteral("192.168.81.10")));
        QVERIFY(EndpointBench::poolsOnBenchSubnet(EndpointProductLine::kv681, QStringLiteral("192.168.1.13"),
                                                  QStringLiteral("192.168.1.127")));
        // Both pool starts have to be on the bench subnet: the encoder start is the same as
        // before, and the decoder start alone turns the answer to false.
        QVERIFY(!EndpointBench::poolsOnBenchSubnet(EndpointProductLine::kv681, QStringLiteral("192.168.1.13"),
                                                   QStringLiteral("10.0.0.1")));
        QVERIFY(EndpointBench::isBenchSubnetIp(QStringLiteral("192.168.1.40")));
        QCOMPARE(PortIsolation::modeDescription(PortIsolationMode::switchAutomated, EndpointProductLine::kv687, false),
                 QStringLiteral("Switch enables one endpoint port at a time."));
        // In manual mode the text depends on the line, so kv763tr and kv681 differ with otherwise
        // equal arguments.
        QCOMPARE(PortIsolation::modeDescription(PortIsolationMode::manualPhysical, EndpointProductLine::kv763tr, false),
                 QString::fromUtf8("IP694 at shared factory IP — Start auto bench queues by channel id."));
        QCOMPARE(PortIsolation::modeDescription(PortIsolationMode::manualPhysical, EndpointProductLine::kv681, false),
                 QString::fromUtf8("Units at factory IP — Start auto bench on Run."));
        // The last argument alone changes the text for the same mode and line, from the automatic
        // bench hint to connecting one unit at a time.
        QCOMPARE(PortIsolation::modeDescription(PortIsolationMode::manualPhysical, EndpointProductLine::kv681, true),
                 QStringLiteral("Connect only the unit being configured."));
        // With the flag off, the mode decides: automated isolation still uses the port plan, while
        // manual isolation works without one.
        QVERIFY(PortIsolation::usesPortPlanTemplate(PortIsolationMode::switchAutomated, false));
        QVERIFY(PortIsolation::usesAdHocManualProvisioning(PortIsolationMode::manualPhysical, false));
    }
};

QTEST_GUILESS_MAIN(TestProvisioningJobModels)
#include "tst_provisioning_job_models.moc"
