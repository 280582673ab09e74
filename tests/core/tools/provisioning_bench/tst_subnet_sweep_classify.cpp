// What the sweep makes of each address it found: the root-page kinds of
// saved pages of each unit kind, the identities they give, the vendor
// prefixes, the dispositions against the registry, and the mapping of IP694
// scan candidates onto bench addresses.
#include "core/tools/provisioning/bench/bench_http_root_probe.h"
#include "core/tools/provisioning/bench/ip687_sweep_classifier.h"
#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"
#include "support/test_env.h"

#include <QFile>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::ip694::Ip694ScanCandidate;
using Kind = BenchHttpDeviceKind;
using D = SweepHostDisposition;

namespace {

QString page(const QString &name)
{
    QFile f(test::TestRoot::sourceDir() + QStringLiteral("/tests/core/tools/provisioning_bench/pages/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing page %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

ProvisionJob job(EndpointProductLine line = EndpointProductLine::kv687)
{
    ProvisionJob j(QStringLiteral("job"), SwitchModel::kv735, line);
    j.ipPools = IpPoolConfig::of({"10.0.0.5", "10.0.0.9", "10.0.0.20", "10.0.0.29"});
    return j;
}

Ip687DeviceIdentity unit(const QString &ip, const QString &mac, EndpointProductLine line = EndpointProductLine::kv687)
{
    return Ip687DeviceIdentity::fromNetworkReading(ip, mac, line, std::nullopt, "255.255.255.0",
                                                   IpPoolSweepZone::encoderPool);
}

DeviceRegistryEntry reg(const QString &id, const QString &ip, std::optional<QString> mac)
{
    DeviceRegistryEntry e;
    e.id = id;
    e.assignedIp = ip;
    e.assignedMac = std::move(mac);
    e.status = ProvisioningStatus::provisioned;
    return e;
}

} // namespace

class TestSubnetSweepClassify : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rootPageKinds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<BenchHttpDeviceKind>("kind");
        QTest::addColumn<bool>("settings");
        QTest::newRow("ip687 LAN page as root") << "ip687_lanset_root.html" << Kind::ip687 << true;
        QTest::newRow("ip687 known by its scripts") << "ip687_menu_root.html" << Kind::ip687 << false;
        QTest::newRow("ip681 encoder login") << "ip681_tx_login.html" << Kind::ip681Encoder << false;
        QTest::newRow("ip681 decoder information") << "ip681_rx_information.html" << Kind::ip681Decoder << true;
        QTest::newRow("hdmi decoder without cfg_macaddr") << "hdmi_decoder_no_settings.html" << Kind::foreign << false;
        QTest::newRow("someone else's web server") << "router_home.html" << Kind::foreign << false;
        QTest::newRow("white space only") << "blank.html" << Kind::unknown << false;
    }
    void rootPageKinds()
    {
        QFETCH(QString, file);
        QFETCH(BenchHttpDeviceKind, kind);
        QFETCH(bool, settings);
        const QString html = page(file);
        QCOMPARE(BenchHttpRootProbe::classify(html), kind);
        const BenchHttpRootReadResult read = BenchHttpRootProbe::parseBody(html, kind);
        QCOMPARE(read.kind, kind);
        QCOMPARE(read.complete(), settings);
    }

    void rootPageKindIgnoresLetterCase()
    {
        QCOMPARE(BenchHttpRootProbe::classify(page("ip681_tx_login.html").toUpper()), Kind::ip681Encoder);
    }

    void readings()
    {
        const auto ip687 = BenchHttpRootProbe::parseBody(page("ip687_lanset_root.html"), Kind::ip687);
        const auto identity = BenchHttpRootProbe::identityFromRead(EndpointProductLine::kv687, ip687, "10.0.0.6",
                                                                   IpPoolSweepZone::encoderPool);
        QVERIFY(identity);
        // The address read, not the swept one; the encoder's factory MAC.
        QCOMPARE(identity->reading.ip, QStringLiteral("192.168.168.55"));
        QCOMPARE(identity->reading.mac, QStringLiteral("00:0b:78:00:60:01"));
        QVERIFY(identity->isFactoryMac && identity->isRecognized);

        // A kv687 job meeting a kv681 decoder page: someone else's unit.
        const auto rx = BenchHttpRootProbe::parseBody(page("ip681_rx_information.html"), Kind::ip681Decoder);
        QCOMPARE(rx.mac, std::optional<QString>("51:57:42:00:10:0c"));
        const auto other = BenchHttpRootProbe::identityFromRead(EndpointProductLine::kv687, rx, "10.0.0.7",
                                                                IpPoolSweepZone::decoderPool);
        QVERIFY(other);
        QCOMPARE(other->reading, (kv627::Ip687LanSettings{"10.0.0.7", "255.255.255.0", "00:00:00:00:00:00"}));
        QVERIFY(!other->isRecognized);
        // The same page on a kv681 job: a decoder of the line.
        const auto own = BenchHttpRootProbe::identityFromRead(EndpointProductLine::kv681, rx, "10.0.0.7",
                                                              IpPoolSweepZone::encoderPool);
        QVERIFY(own && own->isRecognized);
        QCOMPARE(own->role, DeviceRole::decoder);
        QCOMPARE(own->model, EndpointModel::kv628);

        // A matching kind without its settings, and pages that are no unit: no identity.
        QVERIFY(!BenchHttpRootProbe::identityFromRead(EndpointProductLine::kv687, {.kind = Kind::ip687},
                                                      "10.0.0.6", IpPoolSweepZone::encoderPool));
        QVERIFY(!BenchHttpRootProbe::identityFromRead(EndpointProductLine::kv687, {.kind = Kind::foreign},
                                                      "10.0.0.6", IpPoolSweepZone::encoderPool));
        QVERIFY(!BenchHttpRootProbe::identityFromRead(EndpointProductLine::kv687, {.kind = Kind::unknown},
                                                      "10.0.0.6", IpPoolSweepZone::encoderPool));
    }

    void factoryDecoderMacInTheEncoderPool()
    {
        const Ip687DeviceIdentity id = unit("10.0.0.6", "00:0b:78:00:60:02");
        QCOMPARE(id.role, DeviceRole::decoder);
        QCOMPARE(id.model, EndpointModel::kv605);
        QVERIFY(id.isFactoryMac);
    }

    void vendorPrefixes_data()
    {
        QTest::addColumn<EndpointProductLine>("line");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<bool>("recognized");
        using L = EndpointProductLine;
        QTest::newRow("kv681 own prefix") << L::kv681 << "51:57:42:00:10:0c" << true;
        QTest::newRow("kv681 upper case, short parts") << L::kv681 << "51:57:42:0:A:C" << true;
        QTest::newRow("kv681 the other prefix") << L::kv681 << "00:0b:78:00:10:0c" << false;
        QTest::newRow("kv687 own prefix") << L::kv687 << "00:0B:78:11:22:33" << true;
        QTest::newRow("kv687 the kv681 prefix") << L::kv687 << "51:57:42:11:22:33" << false;
        QTest::newRow("kv763tr shares 00:0b:78") << L::kv763tr << "00:0b:78:11:22:33" << true;
        QTest::newRow("prefix without its separator") << L::kv687 << "00:0b:781:22:33" << false;
    }
    void vendorPrefixes()
    {
        QFETCH(EndpointProductLine, line);
        QFETCH(QString, mac);
        QFETCH(bool, recognized);
        QCOMPARE(unit("10.0.0.6", mac, line).isRecognized, recognized);
    }

    void dispositions_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("alive");
        QTest::addColumn<std::optional<Ip687DeviceIdentity>>("identity");
        QTest::addColumn<SweepHostDisposition>("disposition");
        QTest::addColumn<std::optional<QString>>("linked");
        const auto none = std::optional<Ip687DeviceIdentity>();
        const auto ours = std::optional(unit("10.0.0.6", "00:0b:78:aa:00:06"));
        const std::optional<QString> noLink;
        QTest::newRow("dead, even when acknowledged") << "10.0.0.8" << false << none << D::dead << noLink;
        QTest::newRow("acknowledged at a factory address")
            << "192.168.168.55" << true << none << D::acknowledged << noLink;
        QTest::newRow("acknowledged by MAC") << "10.0.0.7" << true << std::optional(unit("10.0.0.7", "00:0B:78:AC:00:01"))
                                             << D::acknowledged << noLink;
        QTest::newRow("factory unit") << "192.168.168.56" << true << ours << D::factoryPresent << noLink;
        QTest::newRow("no details") << "10.0.0.9" << true << none << D::unreadable << noLink;
        QTest::newRow("foreign host") << "10.0.0.9" << true << std::optional(unit("10.0.0.9", "51:57:42:00:00:01"))
                                      << D::foreignHost << noLink;
        QTest::newRow("a MAC of another maker")
            << "10.0.0.9" << true << std::optional(unit("10.0.0.9", "AA:BB:CC:DD:EE:FF", EndpointProductLine::kv687))
            << D::foreignHost << noLink;
        QTest::newRow("unknown unit of the line") << "10.0.0.21" << true << ours << D::unregisteredIp687 << noLink;
        QTest::newRow("MAC at the wrong address") << "10.0.0.22" << true
                                                  << std::optional(unit("10.0.0.22", "00:0b:78:aa:00:05"))
                                                  << D::registryMacElsewhere << std::optional<QString>("enc1");
        QTest::newRow("registered at its address") << "10.0.0.5" << true
                                                   << std::optional(unit("10.0.0.5", "00:0B:78:AA:0:5"))
                                                   << D::inRegistry << std::optional<QString>("enc1");
        QTest::newRow("registered, not read") << "10.0.0.5" << true << none << D::inRegistry
                                              << std::optional<QString>("enc1");
        QTest::newRow("registered without a MAC") << "10.0.0.20" << true << ours << D::inRegistry
                                                  << std::optional<QString>("dec1");
        QTest::newRow("MAC mismatch") << "10.0.0.5" << true << ours << D::registryMacMismatch
                                      << std::optional<QString>("enc1");
    }
    void dispositions()
    {
        QFETCH(QString, ip);
        QFETCH(bool, alive);
        QFETCH(std::optional<Ip687DeviceIdentity>, identity);
        QFETCH(SweepHostDisposition, disposition);
        QFETCH(std::optional<QString>, linked);
        ProvisionJob j = job();
        j.registry = {reg("old", "10.0.0.5", "00:0b:78:99:99:99"), reg("enc1", "10.0.0.5", "00:0b:78:aa:00:05"),
                      reg("dec1", "10.0.0.20", std::nullopt)};
        j.acknowledgedBenchHosts = {{.ip = "192.168.168.55", .mac = std::nullopt, .role = std::nullopt,
                                     .acknowledgedAt = QDateTime::currentDateTime(), .label = std::nullopt},
                                    {.ip = "10.0.0.250", .mac = "00:0b:78:ac:00:01", .role = std::nullopt,
                                     .acknowledgedAt = QDateTime::currentDateTime(), .label = std::nullopt},
                                    {.ip = "10.0.0.8", .mac = std::nullopt, .role = std::nullopt,
                                     .acknowledgedAt = QDateTime::currentDateTime(), .label = std::nullopt}};
        IpPoolSweepEntry e;
        e.ip = ip;
        e.zone = IpPoolSubnetSweep::zoneFor(ip, j);
        e.alive = alive;
        SweepIdentities identities;
        identities.insert(ip, identity);
        const QList<IpPoolSweepEntry> out = Ip687SweepClassifier::apply({e}, j, identities);
        QCOMPARE(out.size(), 1);
        QCOMPARE(enumName(out.first().disposition), enumName(disposition));
        QCOMPARE(out.first().linkedRegistryId, linked);
        QCOMPARE(out.first().identity, identity);
    }

    void registeredElsewhereByMacAcrossSubnets()
    {
        ProvisionJob j = job();
        j.registry = {reg("r5", "10.0.0.5", "aa:bb:cc:dd:ee:ff")};
        IpPoolSweepEntry e;
        e.ip = QStringLiteral("10.0.0.9");
        e.alive = true;
        // The line's own units only reach this rule; the registry's MAC decides.
        Ip687DeviceIdentity id = unit("10.0.0.9", "aa:bb:cc:dd:ee:ff");
        id.isRecognized = true;
        e.identity = id;
        const IpPoolSweepEntry out = Ip687SweepClassifier::apply({e}, j).first();
        QCOMPARE(out.disposition, D::registryMacElsewhere);
        QCOMPARE(out.linkedRegistryId, std::optional<QString>("r5"));
        QVERIFY(out.needsAction());
    }

    void ip694Candidates()
    {
        const QSet<QString> targets{"192.168.0.10", "192.168.0.11", "192.168.0.200"};
        const QString f = QStringLiteral("192.168.0.200");
        const auto at = [](std::optional<QString> address) {
            return Ip694ScanCandidate{.channelId = "00-11-22-33-44-55-00-00", .address = std::move(address),
                                      .ethMac = std::nullopt, .deviceType = std::nullopt, .name = std::nullopt,
                                      .model = std::nullopt};
        };
        QCOMPARE(IpPoolSubnetSweep::mapIp694CandidateToBenchIp(at("192.168.0.200"), targets, f), f);
        QCOMPARE(IpPoolSubnetSweep::mapIp694CandidateToBenchIp(at(std::nullopt), targets, f), f);
        QCOMPARE(IpPoolSubnetSweep::mapIp694CandidateToBenchIp(at(" 192.168.0.77 "), targets, f), f);
        QCOMPARE(IpPoolSubnetSweep::mapIp694CandidateToBenchIp(at("192.168.0.11"), targets, f),
                 QStringLiteral("192.168.0.11"));
        QCOMPARE(IpPoolSubnetSweep::mapIp694CandidateToBenchIp(at("10.4.4.4"), targets, f), QStringLiteral("10.4.4.4"));

        const Ip687DeviceIdentity fromChannel =
            IpPoolSubnetSweep::identityFromIp694Candidate(at(std::nullopt), EndpointProductLine::kv763tr,
                                                          IpPoolSweepZone::decoderPool);
        QCOMPARE(fromChannel.reading, (kv627::Ip687LanSettings{"0.0.0.0", "255.255.255.0", "00:11:22:33:44:55"}));
        QVERIFY(fromChannel.isRecognized && !fromChannel.isFactoryMac);
        Ip694ScanCandidate shortId = at("192.168.0.10");
        shortId.channelId = QStringLiteral("12-34");
        QCOMPARE(IpPoolSubnetSweep::identityFromIp694Candidate(shortId, EndpointProductLine::kv763tr,
                                                               IpPoolSweepZone::encoderPool)
                     .reading.mac,
                 QStringLiteral("00:00:00:00:00:00"));
        Ip694ScanCandidate withMac = at("192.168.0.10");
        withMac.ethMac = QStringLiteral(" 0:B:78:1:2:3 ");
        QCOMPARE(IpPoolSubnetSweep::identityFromIp694Candidate(withMac, EndpointProductLine::kv763tr,
                                                               IpPoolSweepZone::encoderPool)
                     .reading.mac,
                 QStringLiteral("00:0b:78:01:02:03"));
    }
};

QTEST_GUILESS_MAIN(TestSubnetSweepClassify)
#include "tst_subnet_sweep_classify.moc"
