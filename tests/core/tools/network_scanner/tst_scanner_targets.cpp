// What a scan covers: dotted quads, inclusive ranges up to 1,025 addresses,
// the /24 around a host, the target profiles and the two tuning profiles.
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/ip_range.h"
#include "core/tools/network_scanner/scan_run_options.h"
#include "core/tools/network_scanner/target_sweep_catalog.h"

#include <QtTest>

using namespace kelzo::scanner;

// Qt Test runs a slot named x_data first and then calls x once per row it added, so a table and
// its check share column names that QFETCH looks up by text. The tables mark a refusal with an
// empty string, or with -1 in enumerate_data.
class TestScannerTargets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseOctets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("octets");
        QTest::newRow("plain") << "192.168.1.1" << "192,168,1,1";
        // Octets are read as decimal whatever their leading zeros, so 004 is 4 and 010 further
        // down is 10, not the octal 8.
        QTest::newRow("leading zeros") << "01.02.03.004" << "1,2,3,4";
        QTest::newRow("leading blank") << " 192.168.1.1" << "";
        QTest::newRow("trailing blank") << "192.168.1.1 " << "";
        QTest::newRow("three parts") << "192.168.1" << "";
        QTest::newRow("five parts") << "192.168.1.1.1" << "";
        QTest::newRow("letter") << "192.168.1.a" << "";
        QTest::newRow("256") << "192.168.1.256" << "";
        // Refused for its length although the value is 4: an octet may have three digits at most,
        // as 004 above shows.
        QTest::newRow("four digits") << "1.2.3.0004" << "";
        // U+0664 is the Arabic-Indic digit four. QChar::isDigit() accepts it, so a parser has to
        // test for 0 to 9 itself to pass this row.
        QTest::newRow("other script digits") << QString::fromUtf8("1.2.3.\u0664") << "";
        QTest::newRow("empty") << "" << "";
    }
    void parseOctets()
    {
        QFETCH(QString, text);
        QFETCH(QString, octets);
        const auto parsed = IpRange::parseOctets(text);
        if (octets.isEmpty()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(QStringLiteral("%1,%2,%3,%4").arg((*parsed)[0]).arg((*parsed)[1]).arg((*parsed)[2]).arg((*parsed)[3]),
                 octets);
    }

    void enumerate_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("count"); // -1: refused
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Six addresses from .250 to .255 and six from .0 to .5 make 12, with .255 and .0 counted
        // as ordinary addresses.
        QTest::newRow("across an octet") << "10.0.0.250" << "10.0.1.5" << 12 << "10.0.0.250" << "10.0.1.5";
        QTest::newRow("one address") << "10.0.0.7" << "10.0.0.7" << 1 << "10.0.0.7" << "10.0.0.7";
        QTest::newRow("leading zeros written plain") << "01.02.03.004" << "1.2.3.4" << 1 << "1.2.3.4" << "1.2.3.4";
        QTest::newRow("1025 accepted") << "10.0.0.0" << "10.0.4.0" << 1025 << "10.0.0.0" << "10.0.4.0";
        QTest::newRow("1026 refused") << "10.0.0.0" << "10.0.4.1" << -1 << "" << "";
        QTest::newRow("end below start") << "10.0.0.9" << "10.0.0.8" << -1 << "" << "";
        QTest::newRow("invalid start") << "10.0.0" << "10.0.0.8" << -1 << "" << "";
        QTest::newRow("invalid end") << "10.0.0.1" << "10.0.0.300" << -1 << "" << "";
        QTest::newRow("top of the space") << "255.255.255.254" << "255.255.255.255" << 2 << "255.255.255.254"
                                          << "255.255.255.255";
    }
    void enumerate()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const auto list = IpRange::enumerate(start, end);
        if (count < 0) {
            QVERIFY(!list);
            return;
        }
        QVERIFY(list);
        QCOMPARE(list->size(), count);
        QCOMPARE(list->first(), first);
        QCOMPARE(list->last(), last);
        // Checks the carry inside the list: index 5 is 250 + 5 = 255, and index 6 moves on to the
        // next third octet.
        if (start == QStringLiteral("10.0.0.250")) {
            QCOMPARE(list->at(5), QStringLiteral("10.0.0.255"));
            QCOMPARE(list->at(6), QStringLiteral("10.0.1.0"));
        }
    }

    void localSubnet_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("range");
        QTest::newRow("middle") << "10.1.2.77" << "10.1.2.1-10.1.2.254";
        QTest::newRow("leading zeros") << "010.001.002.077" << "10.1.2.1-10.1.2.254";
        QTest::newRow("invalid") << "10.1.2" << "";
    }
    void localSubnet()
    {
        QFETCH(QString, host);
        QFETCH(QString, range);
        const auto subnet = IpRange::localSubnetFromHost(host);
        QCOMPARE(subnet ? subnet->start + QLatin1Char('-') + subnet->end : QString(), range);
    }

    void addressOrderIsNumeric()
    {
        QVERIFY(IpRange::addressLess(QStringLiteral("10.0.0.9"), QStringLiteral("10.0.0.10")));
        QVERIFY(!IpRange::addressLess(QStringLiteral("10.0.1.0"), QStringLiteral("10.0.0.255")));
        // Neither side is an address, and the comparison still has to give an order, here the
        // alphabetical one.
        QVERIFY(IpRange::addressLess(QStringLiteral("abc"), QStringLiteral("abd")));
    }

    void byId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        // The label is written with U+2011, a non-breaking hyphen, so a plain hyphen here would
        // not compare equal.
        QTest::newRow("local-wifi") << "local-wifi" << QString::fromUtf8("My Wi\u2011Fi / LAN");
        QTest::newRow("switch") << "kv735-736-factory-ip" << "KV-735 / KV-736 factory IP";
        QTest::newRow("custom-range") << "custom-range" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("case differs") << "LOCAL-WIFI" << "";
    }
    void byId()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        const auto profile = TargetSweepCatalog::byId(id);
        QCOMPARE(profile ? profile->label : QString(), label);
    }

    void catalogOrderAndCopies()
    {
        QList<TargetSweepProfile> first = TargetSweepCatalog::profiles();
        const QList<TargetSweepProfile> second = TargetSweepCatalog::profiles();
        QCOMPARE(first.size(), 17);
        QCOMPARE(first, second);
        QStringList ids;
        for (const auto &p : first)
            ids << p.id;
        QCOMPARE(ids.first(), QStringLiteral("local-wifi"));
        QCOMPARE(ids.at(1), QStringLiteral("kv604-605-factory-subnet"));
        QCOMPARE(ids.at(9), QStringLiteral("kv-ip604c-lan2-key"));
        QCOMPARE(ids.at(10), QStringLiteral("av-provision-encoder-pool"));
        QCOMPARE(ids.last(), QStringLiteral("kv661-mx-host"));
        // Changing the returned list must not reach the catalog: the next profiles() call is
        // compared with the untouched second list.
        first[0].label = QStringLiteral("changed");
        first.removeLast();
        QCOMPARE(TargetSweepCatalog::profiles(), second);
        // Every profile's range is one the sweep accepts.
        for (const auto &p : second)
            QVERIFY2(IpRange::enumerate(p.start, p.end), qPrintable(p.id));
    }

    void tuningProfiles()
    {
        const ScanRunOptions fast = ScanRunOptions::forProfile(ScanTuningProfile::fast);
        const ScanRunOptions thorough = ScanRunOptions::forProfile(ScanTuningProfile::thorough);
        QCOMPARE(fast.probePorts, (QList<quint16>{80}));
        QCOMPARE(fast.probeConcurrency, 48);
        QVERIFY(fast.enrichDuringSweep);
        QCOMPARE(thorough.probePorts, (QList<quint16>{80, 443, 23, 8080}));
        QCOMPARE(thorough.enrichPorts, (QList<quint16>{22, 23, 80, 443, 8080, 8443}));
        QVERIFY(!thorough.enrichDuringSweep);
        // 7 is cast in as a value without a profile of its own; it still yields usable options,
        // with 24 probes at once where fast has 48.
        QCOMPARE(ScanRunOptions::forProfile(ScanTuningProfile(7)).probeConcurrency, 24);
        QCOMPARE(HostProbe::reachabilityDescriptionFor(ScanTuningProfile::fast), QStringLiteral("TCP ports 80"));
        QCOMPARE(HostProbe::reachabilityDescriptionFor(ScanTuningProfile::thorough),
                 QStringLiteral("TCP ports 80, 443, 23, 8080"));
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include below is required because
// a Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestScannerTargets)
#include "tst_scanner_targets.moc"
