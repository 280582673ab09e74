// Wake-on-LAN's pure part: MAC forms, IPv4 literals, subnet broadcasts, the
// destinations in order, the packet and the result line.
#include "core/net/wake_on_lan.h"
#include "core/common/ipv4_text.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;

// Calls the Wake-on-LAN helpers with fixed inputs and compares complete results, so a changed
// order, separator or duplicate shows up as a failure. Qt runs each `_data` slot first and then
// the slot of the same name once per row, and the slots share no state. Most of them call pure
// functions; the failure slot goes through the asynchronous entry points, but only with a MAC or
// bind address that stops the wake. The last slot fills a result by hand, so the sentence it
// produces is tested without sending.
class TestWakeOnLanForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void macForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<bool>("strictForm");
        QTest::newRow("colons, capitals") << "AA:BB:CC:DD:EE:FF" << true << true;
        QTest::newRow("hyphens") << "aa-bb-cc-dd-ee-ff" << true << true;
        QTest::newRow("dotted fours") << "aabb.ccdd.eeff" << true << true;
        QTest::newRow("bare") << " aabbccddeeff " << true << true;
        // The two answers differ here and in the next row: twelve hexadecimal digits are enough to
        // parse, while the strict check also wants one consistent, known separator style.
        QTest::newRow("mixed separators") << "aa:bb-cc:dd-ee:ff" << true << false;
        QTest::newRow("blanks") << "aa bb cc dd ee ff" << true << false;
        QTest::newRow("11 digits") << "aa:bb:cc:dd:ee:f" << false << false;
        QTest::newRow("13 digits") << "aa:bb:cc:dd:ee:ff:0" << false << false;
        QTest::newRow("not hexadecimal") << "gg:bb:cc:dd:ee:ff" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void macForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(bool, strictForm);
        // Every accepted spelling must come down to the same six bytes, whatever its case,
        // separators or outer blanks.
        const auto mac = WakeOnLanMac::parseMac(text);
        QCOMPARE(mac.has_value(), parses);
        if (mac)
            QCOMPARE(mac->toHex(), QByteArray("aabbccddeeff"));
        QCOMPARE(WakeOnLanMac::isValidMacFormat(text), strictForm);
    }

    void magicPacket()
    {
        // Six bytes of FF and sixteen copies of the six-byte MAC make 6 + 16 * 6 = 102. The MAC's
        // bytes all differ, so a swapped or shifted byte cannot go unnoticed.
        const QByteArray packet = WakeOnLanMac::buildMagicPacket(QByteArray::fromHex("0a1b2c3d4e5f"));
        QCOMPARE(packet.size(), 102);
        QCOMPARE(packet.left(6), QByteArray(6, char(0xFF)));
        for (int i = 0; i < 16; ++i)
            QCOMPARE(packet.mid(6 + 6 * i, 6).toHex(), QByteArray("0a1b2c3d4e5f"));
    }

    void ipv4Literals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("literal");
        QTest::newRow("plain") << "192.168.1.20" << true;
        QTest::newRow("trimmed") << " 10.0.0.1 " << true;
        QTest::newRow("edges") << "0.0.0.255" << true;
        QTest::newRow("256") << "10.0.0.256" << false;
        QTest::newRow("three parts") << "10.0.1" << false;
        QTest::newRow("empty part") << "10..0.1" << false;
        QTest::newRow("host name") << "tv.local" << false;
        QTest::newRow("negative") << "10.0.0.-1" << false;
    }
    void ipv4Literals()
    {
        QFETCH(QString, text);
        QFETCH(bool, literal);
        QCOMPARE(isIpv4(text, Ipv4Form::typed()), literal);
    }

    void destinations_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("prefix"); // -1: none given
        QTest::addColumn<QStringList>("hosts");
        const QString all = QStringLiteral("255.255.255.255");
        // The order is part of the contract: limited broadcast, target, subnet broadcast. Without
        // a prefix the subnet is taken as /24, which gives 192.168.1.255.
        QTest::newRow("default /24") << "192.168.1.20" << -1 << QStringList{all, "192.168.1.20", "192.168.1.255"};
        QTest::newRow("/16") << "192.168.1.20" << 16 << QStringList{all, "192.168.1.20", "192.168.255.255"};
        QTest::newRow("/30") << "10.0.0.9" << 30 << QStringList{all, "10.0.0.9", "10.0.0.11"};
        // With no host bits the subnet broadcast is the target itself, and the list must not name
        // it twice.
        QTest::newRow("/32 gives the target once") << "192.168.1.20" << 32 << QStringList{all, "192.168.1.20"};
        QTest::newRow("/0 is the limited broadcast once") << "192.168.1.20" << 0 << QStringList{all, "192.168.1.20"};
        QTest::newRow("/33 gives no subnet entry") << "192.168.1.20" << 33 << QStringList{all, "192.168.1.20"};
        QTest::newRow("host name") << "tv.local" << -1 << QStringList{all};
        QTest::newRow("no target") << "" << 24 << QStringList{all};
    }
    void destinations()
    {
        QFETCH(QString, target);
        QFETCH(int, prefix);
        QFETCH(QStringList, hosts);
        QCOMPARE(WakeOnLanMac::destinationHosts(prefix < 0 ? std::nullopt : std::optional<qint64>(prefix), target), hosts);
    }

    void subnetBroadcast()
    {
        const auto broadcast = [](const char *ip, int prefix) {
            return WakeOnLanMac::subnetBroadcastAddress(QLatin1String(ip), prefix).value_or(QStringLiteral("<none>"));
        };
        QCOMPARE(broadcast("192.168.1.20", 32), QStringLiteral("192.168.1.20"));
        QCOMPARE(broadcast("192.168.1.20", 0), QStringLiteral("255.255.255.255"));
        // A /12 leaves 20 host bits: the second octet 16 becomes 31 and the last two become 255.
        QCOMPARE(broadcast("172.16.5.4", 12), QStringLiteral("172.31.255.255"));
        QCOMPARE(broadcast("192.168.1.20", 33), QStringLiteral("<none>"));
        QCOMPARE(broadcast("tv.local", 24), QStringLiteral("<none>"));
    }

    void failuresComeBackAsResults_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("bind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("destinations");
        QTest::newRow("invalid MAC") << "aa:bb" << "" << "WoL failed for aa:bb: invalid MAC" << QStringList();
        // This row fails later than the one above: the destinations are already worked out and
        // stay in the result, whereas a bad MAC leaves the list empty.
        QTest::newRow("bind address that is no address")
            << "aa:bb:cc:dd:ee:ff" << "eth0" << "WoL failed for aa:bb:cc:dd:ee:ff via eth0: \"eth0\" is not an IP address"
            << QStringList{"255.255.255.255", "10.0.0.9", "10.0.0.255"};
    }
    void failuresComeBackAsResults()
    {
        QFETCH(QString, mac);
        QFETCH(QString, bind);
        QFETCH(QString, line);
        QFETCH(QStringList, destinations);
        // Port 9 and an empty bind address are both left out of the expected line.
        const WakeOnLanResult result = test::waitTask(WakeOnLan::wakeDetailed(mac, QStringLiteral("10.0.0.9"), 9, bind));
        QVERIFY(!result.sent);
        QCOMPARE(result.destinations, destinations);
        QCOMPARE(result.summaryLine(), line);
        // The first five characters are "aa:bb" in both rows, so this call is refused for its MAC.
        QVERIFY(!test::waitTask(WakeOnLan::wake(mac.left(5))));
    }

    void summaryOfASentResult()
    {
        WakeOnLanResult result;
        result.sent = true;
        result.macAddress = QStringLiteral("AA:BB:CC:DD:EE:FF");
        result.destinations = WakeOnLanMac::destinationHosts(std::nullopt, QStringLiteral("192.168.1.20"));
        QCOMPARE(result.summaryLine(),
                 QStringLiteral("WoL sent to AA:BB:CC:DD:EE:FF → 255.255.255.255, 192.168.1.20, 192.168.1.255"));
    }
};

QTEST_GUILESS_MAIN(TestWakeOnLanForms)
#include "tst_wake_on_lan_forms.moc"
