// The UDP frame and the Wake-on-LAN packet, destinations and result line.
#include "core/layout/exec/transports/udp_frame.h"
#include "core/layout/exec/transports/wake_on_lan.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

class TestUdpFrameWol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An expected frame has a 10-byte header: four fixed bytes, the total length with the low byte
    // first, a zero, a check byte and two zeros. For "ping\r\n" the length is 10 + 6 = 0x10, and
    // the check byte 0xF0 brings the sum to 0x100. Frame names ignore case and outer blanks.
    void zuzeFrame_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("ping CR LF, name in capitals with a blank")
            << QByteArray("ping\r\n") << "ZUZE " << QByteArray::fromHex("6D76547010 0000F00000") + "ping\r\n";
        // The added line feed counts towards the length: 10 + 5 = 0x0F, with check byte 0xF1.
        QTest::newRow("ping gets one line feed") << QByteArray("ping") << "zuze"
                                                 << QByteArray::fromHex("6D7654700F0000F10000") + "ping\n";
        QTest::newRow("empty payload") << QByteArray() << "zuze" << QByteArray::fromHex("6D7654700B0000F50000") + "\n";
        // A payload that already starts with the four fixed bytes is not wrapped again, and no
        // line feed is added.
        QTest::newRow("already framed stays as it is")
            << QByteArray::fromHex("6D76547001") << "zuze" << QByteArray::fromHex("6D76547001");
        QTest::newRow("no frame") << QByteArray("ping") << " None " << QByteArray("ping");
        QTest::newRow("empty name") << QByteArray("ping") << "" << QByteArray("ping");
    }
    void zuzeFrame()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, frame);
        QFETCH(QByteArray, sent);
        // Compared as spaced hex so that a failure shows readable bytes.
        QCOMPARE(applyUdpFrame(payload, frame).toHex(' '), sent.toHex(' '));
    }

    void longFrameCarriesBothLengthBytes()
    {
        const QByteArray framed = frameZuze(QByteArray(300, 'a'));
        // 301 payload bytes + 10: 0x0137; check byte makes lo + hi + check = 0 (mod 256).
        QCOMPARE(quint8(framed[4]), quint8(0x37));
        QCOMPARE(quint8(framed[5]), quint8(0x01));
        // 0x37 + 0x01 is 0x38, so the check byte has to be 0xC8. The cast drops the carry from the
        // sum, which is computed as int.
        QCOMPARE(quint8(framed[4] + framed[5] + framed[7]), quint8(0));
    }

    // Uses try and catch because the message is checked as well as the type. QFAIL is reached only
    // if nothing was thrown.
    void unknownFrameIsRefused()
    {
        try {
            applyUdpFrame("x", QStringLiteral("xyz"));
            QFAIL("no error");
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), QStringLiteral("Unknown UDP frame \"xyz\""));
        }
    }

    // Separators may be mixed, the case is free and outer blanks are ignored, but there must be
    // exactly six bytes: five or seven are refused.
    void magicPacket()
    {
        const auto mac = parseWakeOnLanMac(QStringLiteral(" AA-bb:CC.dd ee_FF "));
        QVERIFY(mac);
        const QByteArray packet = wakeOnLanPacket(*mac);
        // Six bytes of 0xFF and then the address 16 times: 6 + 16 * 6 = 102. The last copy starts
        // at 6 + 15 * 6 = 96.
        QCOMPARE(packet.size(), 102);
        QCOMPARE(packet.left(6), QByteArray(6, char(0xFF)));
        QCOMPARE(packet.mid(96), QByteArray::fromHex("aabbccddeeff"));
        QVERIFY(!parseWakeOnLanMac(QStringLiteral("aa:bb:cc:dd:ee")));
        QVERIFY(!parseWakeOnLanMac(QStringLiteral("aa:bb:cc:dd:ee:ff:00")));
    }

    // The order of the list is checked too: the general broadcast, then the target, then the
    // broadcast address of its subnet, with no address twice.
    void destinations_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("prefix"); // -1: none given
        QTest::addColumn<QStringList>("hosts");
        QTest::newRow("no target") << "" << -1 << QStringList{"255.255.255.255"};
        // Only an IPv4 address adds destinations; a name leaves just the general broadcast.
        QTest::newRow("host name is not a destination") << "tv.local" << -1 << QStringList{"255.255.255.255"};
        QTest::newRow("default /24") << " 192.168.1.50 " << -1
                                     << QStringList{"255.255.255.255", "192.168.1.50", "192.168.1.255"};
        QTest::newRow("/16") << "192.168.1.50" << 16
                             << QStringList{"255.255.255.255", "192.168.1.50", "192.168.255.255"};
        QTest::newRow("/0 broadcast is listed once") << "10.1.2.3" << 0 << QStringList{"255.255.255.255", "10.1.2.3"};
        // With prefix 32 the subnet broadcast is the target itself, so nothing is added.
        QTest::newRow("/32") << "10.1.2.3" << 32 << QStringList{"255.255.255.255", "10.1.2.3"};
        // An invalid prefix drops only the subnet broadcast; it does not fall back to /24.
        QTest::newRow("prefix out of range") << "10.1.2.3" << 40 << QStringList{"255.255.255.255", "10.1.2.3"};
    }
    void destinations()
    {
        QFETCH(QString, target);
        QFETCH(int, prefix);
        QFETCH(QStringList, hosts);
        // -1 becomes nullopt, because 0 is a real prefix with its own row.
        QCOMPARE(wakeOnLanDestinations(target, prefix < 0 ? std::nullopt : std::optional<qint64>(prefix)), hosts);
    }

    // Port and bind address appear only once they are set. On failure the error replaces the list
    // of destinations, even though that list is still filled.
    void summaryLines()
    {
        WakeOnLanResult result;
        result.macAddress = QStringLiteral("aa-bb-cc-dd-ee-ff");
        result.sent = true;
        result.destinations = {QStringLiteral("255.255.255.255")};
        QCOMPARE(result.summaryLine(), QStringLiteral("WoL sent to aa-bb-cc-dd-ee-ff → 255.255.255.255"));
        result.port = 7;
        result.bindAddress = QStringLiteral("10.0.0.2");
        result.destinations << QStringLiteral("10.0.0.9");
        QCOMPARE(result.summaryLine(),
                 QStringLiteral("WoL sent to aa-bb-cc-dd-ee-ff :7 via 10.0.0.2 → 255.255.255.255, 10.0.0.9"));
        result.sent = false;
        result.error = QStringLiteral("bind failed");
        QCOMPARE(result.summaryLine(), QStringLiteral("WoL failed for aa-bb-cc-dd-ee-ff :7 via 10.0.0.2: bind failed"));
    }
};

QTEST_GUILESS_MAIN(TestUdpFrameWol)
#include "tst_udp_frame_wol.moc"
