// The KV-627 frame: building commands byte for byte, cutting frames out of a
// reply stream, and reading discovery and command replies.
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;

namespace {

// Turns spaced hex digits into raw bytes. The blanks only group digits for reading, so "0005 012C"
// gives the four bytes 00 05 01 2C.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A discovery reply of a unit with the given 44-byte (or shorter) record.
QByteArray scanReply(const QByteArray &name, const QByteArray &ip, int groupId, bool encoder, int payloadSize = 44)
{
    // The record's fields have fixed places: name in bytes 0 to 31, address in 32 to 35, port in
    // 36 and 37 (0x2329 is 9001), group id high byte first in 38 and 39, encoder flag in 40. The
    // trailing 4, 5 and 6 differ from each other so that a parser reading the wrong byte shows up.
    QByteArray payload = name.leftJustified(32, '\0', true) + ip + QByteArray("\x23\x29", 2);
    for (const int b : {groupId >> 8, groupId & 0xFF, encoder ? 1 : 0, 4, 5, 6})
        payload.append(char(b));
    // Pads or truncates, so a payloadSize of 43 drops the last byte of the record.
    payload = payload.leftJustified(payloadSize, '\0', true);
    return encodeIptvCmd(code::kDiscoveryReply, payload, QStringLiteral("0.0.0.0"), 9002);
}

} // namespace

// Pins the wire format without a socket. The encoder is first held against literal bytes, and its
// frames then serve as input for the decoder, cutter and reply tests. A Device is built only where
// generateTCPCommand needs one. Each function with a _data partner runs once per row.
class TestKv627Codec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void discoveryRequest()
    {
        const QByteArray frame = Device::generateUDPCommand(QStringLiteral("192.168.1.50"), 50000);
        QCOMPARE(frame.size(), 30);
        // After the eight bytes of "IPTV_CMD" come the sender address (bytes 8 to 11), the reply
        // port (C3 50 is 50000), one fixed byte, the code 00 FE, the length 00 0A and the header
        // checksum in byte 19. The length counts the ten bytes behind this 20-byte header, hence
        // 30 in all.
        QCOMPARE(frame, hex("49 50 54 56 5F 43 4D 44 C0 A8 01 32 C3 50 74 00 FE 00 0A 08 00 00 00 00 00 00 00 00 00 00"));
        // A sender that is no usable address is written as 0.0.0.0.
        for (const char *bad : {"", "10.0.0.300", "0.0.0.0", "host"})
            QCOMPARE(Device::generateUDPCommand(QLatin1String(bad), 1).mid(8, 4), QByteArray(4, '\0'));
    }

    void commandPayloads_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("expected"); // code (2 bytes) and payload
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("groupId");
        TcpCommandArgs args;
        QTest::newRow("setGroupId 300") << "setGroupId" << hex("0005 012C") << QString() << 300;
        QTest::newRow("setIp") << "setIp" << hex("0003 C0A80132 FFFFFF00 C0A80101") << QString() << 0;
        QTest::newRow("getGroupId") << "getGroupId" << hex("0013 00") << QString() << 0;
        QTest::newRow("getName") << "getName" << hex("001F 00") << QString() << 0;
        QTest::newRow("reboot") << "reboot" << hex("00F0 02") << QString() << 0;
        QTest::newRow("getDetails") << "getDetails" << hex("0107 00") << QString() << 0;
        // A name always fills 32 bytes: three letters and 29 zeros here, while the next row's 36
        // characters lose their last four.
        QTest::newRow("short name padded")
            << "setDeviceName" << hex("001D") + QByteArray("Bar") + QByteArray(29, '\0') << "Bar" << 0;
        QTest::newRow("long name cut") << "setName" << hex("001D") + QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")
                                       << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" << 0;
    }
    void commandPayloads()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, expected);
        QFETCH(QString, name);
        QFETCH(int, groupId);
        test::Sandbox sandbox;
        Device device(sandbox.context());
        device.localIp = QStringLiteral("192.168.1.20");
        TcpCommandArgs args;
        args.ip = QStringLiteral("192.168.1.50");
        args.name = name;
        args.groupId = groupId;
        const QByteArray frame = device.generateTCPCommand(command, args);
        const std::optional<IptvDecoded> decoded = decodeIptvCmd(frame);
        QVERIFY(decoded);
        QCOMPARE(decoded->senderIp, QStringLiteral("192.168.1.20"));
        QCOMPARE(frame.mid(12, 2), hex("C7 43")); // replies go to port 51011
        // Bytes 15 and 16 hold the code, so this compares code and payload in one go. For group id
        // 300 that is 00 05 followed by 01 2C.
        QCOMPARE(frame.mid(15, 2) + decoded->payload, expected);
    }

    void refusedCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("groupId");
        QTest::addColumn<QString>("ip");
        // Each row spoils one argument of its command, so the exception can have only that cause.
        QTest::newRow("name with a line feed") << "setDeviceName" << "Lobby\nreboot" << 0 << "1.2.3.4";
        // U+010A would become 0x0A, a line feed, if it were cut to its low byte.
        QTest::newRow("name beyond ASCII") << "setDeviceName" << QStringLiteral("Caf\u00e9\u010a") << 0 << "1.2.3.4";
        QTest::newRow("empty name") << "setName" << "" << 0 << "1.2.3.4";
        // The field has two bytes. Without the refusal, 70000 would wrap to 4464 and address
        // another group.
        QTest::newRow("group id too large") << "setGroupId" << "" << 70000 << "1.2.3.4";
        QTest::newRow("address octet too large") << "setIp" << "" << 0 << "192.168.1.300";
        QTest::newRow("unknown command") << "selfDestruct" << "" << 0 << "1.2.3.4";
    }
    void refusedCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(int, groupId);
        QFETCH(QString, ip);
        test::Sandbox sandbox;
        Device device(sandbox.context());
        TcpCommandArgs args;
        args.name = name;
        args.groupId = groupId;
        args.ip = ip;
        QVERIFY_THROWS_EXCEPTION(KelzoException, device.generateTCPCommand(command, args));
    }

    void senderReplaced()
    {
        const QByteArray frame = encodeIptvCmd(0x13, QByteArray(1, '\0'), QStringLiteral("0.0.0.0"), 51011);
        // Decoding the patched frame shows that it is still well formed, not merely that its
        // address bytes changed.
        const std::optional<IptvDecoded> decoded = decodeIptvCmd(withSenderIp(frame, QStringLiteral("192.168.1.10")));
        QVERIFY(decoded);
        QCOMPARE(decoded->senderIp, QStringLiteral("192.168.1.10"));
        // Input that is no frame comes back unchanged instead of raising an error.
        QCOMPARE(withSenderIp(QByteArray("garbage"), QStringLiteral("192.168.1.10")), QByteArray("garbage"));
    }

    // The total is 20 header bytes plus L, with L allowed from 1 to 2048. So 2048 gives 2068, and
    // one more gives no length at all.
    void frameLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("L 0") << 0 << -1;
        QTest::newRow("L 1") << 1 << 21;
        QTest::newRow("L 2048") << 2048 << 2068;
        QTest::newRow("L 2049") << 2049 << -1;
    }
    void frameLength()
    {
        QFETCH(int, length);
        QFETCH(int, expected);
        QByteArray frame = encodeIptvCmd(1, QByteArray(), QStringLiteral("1.2.3.4"), 1);
        // Only the length field is overwritten, high byte first. Byte 19 keeps its old value and
        // the buffer stays far shorter than 2068 bytes, so the length must come from the header
        // field alone.
        frame[17] = char(length >> 8);
        frame[18] = char(length & 0xFF);
        QCOMPARE(iptvFrameLength(frame).value_or(-1), expected);
    }

    void cutter()
    {
        const QByteArray first = encodeIptvCmd(0x14, hex("00 00 05"), QStringLiteral("10.0.0.2"), 9001);
        const QByteArray second = encodeIptvCmd(0x20, QByteArray("Lobby"), QStringLiteral("10.0.0.3"), 9001);

        // Two frames back to back, behind three bytes of garbage.
        QByteArray buffer = QByteArray("\x01\x02\x03", 3) + first + second;
        // The cutter works on the caller's buffer: it drops the garbage in front, returns the
        // first frame and leaves the second for the next call.
        QCOMPARE(takeIptvFrame(buffer), std::optional<QByteArray>(first));
        QCOMPARE(takeIptvFrame(buffer), std::optional<QByteArray>(second));
        QCOMPARE(takeIptvFrame(buffer), std::nullopt);
        QVERIFY(buffer.isEmpty());

        // A frame cut across reads waits for its end; nothing is removed meanwhile.
        buffer = QByteArray("IPTV_CMD") + QByteArray(12, '\0');
        // These 20 bytes are a complete header with length 0. That gives no frame length, yet the
        // buffer must stay as it is.
        const QByteArray waiting = buffer;
        QCOMPARE(takeIptvFrame(buffer), std::nullopt);
        QCOMPARE(buffer, waiting);
        // 22 bytes hold the whole header but only two of the three payload bytes, so the length is
        // known and the frame still has to wait.
        buffer = first.left(22);
        QCOMPARE(takeIptvFrame(buffer), std::nullopt);
        buffer += first.mid(22);
        QCOMPARE(takeIptvFrame(buffer), std::optional<QByteArray>(first));

        // A stream that never makes a frame is emptied past 8 KiB.
        buffer = QByteArray("IPTV_CMD") + QByteArray(9000, 'x');
        // The length field reads 0x7878, or 30840, which is over the limit, so more data could
        // never complete this frame. The call that finds no frame also empties the 9008 bytes,
        // which keeps the buffer bounded.
        QCOMPARE(takeIptvFrame(buffer), std::nullopt);
        QVERIFY(buffer.isEmpty());
    }

    void scanReplies_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("name"); // empty: no unit
        QTest::newRow("encoder") << scanReply("Lobby TX", hex("C0A80115"), 7, true) << "Lobby TX";
        QTest::newRow("name padded with blanks") << scanReply("  Bar  ", hex("C0A80115"), 7, false) << "Bar";
        QTest::newRow("43-byte record") << scanReply("Lobby", hex("C0A80115"), 7, true, 43) << "";
        QTest::newRow("all-zero name") << scanReply("", hex("C0A80115"), 7, true) << "";
        QByteArray badSum = scanReply("Lobby", hex("C0A80115"), 7, true);
        badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) + 1);
        // A wrong last byte is tolerated and the unit is still reported, whereas a wrong byte 19
        // in the next row rejects the datagram.
        QTest::newRow("wrong payload checksum") << badSum << "Lobby";
        QByteArray badHeader = scanReply("Lobby", hex("C0A80115"), 7, true);
        badHeader[19] = char(badHeader.at(19) + 1);
        QTest::newRow("wrong header checksum") << badHeader << "";
    }
    void scanReplies()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, name);
        const std::optional<IptvScanDevice> unit = parseIptvScanDevicePacket(datagram);
        // An empty expected name stands for "no unit", which works because a record with an
        // all-zero name is itself refused.
        QCOMPARE(unit.has_value(), !name.isEmpty());
        if (!unit)
            return;
        QCOMPARE(unit->name, name);
        QCOMPARE(unit->ip, QStringLiteral("192.168.1.21"));
        QCOMPARE(unit->port, 0x2329);
        QCOMPARE(unit->groupId, 7);
        QCOMPARE(unit->deviceState, 4);
        QCOMPARE(unit->streamingMode, 6);
    }

    void commandReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("frameSender");
        QTest::addColumn<QString>("expected"); // "unit result groupId name lock", "-" for absent; "none": no reply
        QTest::newRow("group id") << 0x14 << hex("00 00 05") << "10.0.0.2" << "10.0.0.2 0 5 - -";
        // A nonzero result byte means refusal. The group id sent along with it is then left out,
        // so that callers cannot store it.
        QTest::newRow("group id refused") << 0x14 << hex("01 00 05") << "10.0.0.2" << "10.0.0.2 1 - - -";
        // The payload length decides the layout. Two bytes are a bare group id, so 01 2C is 300
        // with result 0, and the leading 01 is not taken for a refusal.
        QTest::newRow("group id, two bytes") << 0x14 << hex("01 2C") << "10.0.0.2" << "10.0.0.2 0 300 - -";
        QTest::newRow("group id too short") << 0x14 << hex("05") << "10.0.0.2" << "none";
        QTest::newRow("inner address 0.0.0.0") << 0x14 << hex("00 00 05") << "0.0.0.0" << "10.9.9.9 0 5 - -";
        QTest::newRow("video lock") << 0x12 << hex("00 01") << "10.0.0.2" << "10.0.0.2 0 - - 1";
        QTest::newRow("video lock too short") << 0x12 << hex("00") << "10.0.0.2" << "none";
        // Here 33 bytes arrive and the leading 0xFF is dropped, while the next row has the 32 name
        // bytes alone. Neither form carries a result.
        QTest::newRow("name behind 0xFF") << 0x20 << hex("FF") + QByteArray("Lobby Decod").leftJustified(32, '\0')
                                          << "10.0.0.2" << "10.0.0.2 - - Lobby Decod -";
        QTest::newRow("name, 32 bytes") << 0x20 << QByteArray("Lobby Decod").leftJustified(32, '\0') << "10.0.0.2"
                                        << "10.0.0.2 - - Lobby Decod -";
        // An unknown code still yields a reply that names the unit, with every other field absent.
        QTest::newRow("other code") << 0x77 << hex("00") << "10.0.0.2" << "10.0.0.2 - - - -";
    }
    void commandReplies()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QFETCH(QString, frameSender);
        QFETCH(QString, expected);
        const QByteArray frame = encodeIptvCmd(code, payload, frameSender, 9001);
        const std::optional<IptvTcpRet> ret = interpretIptvTcpRet(frame, QStringLiteral("10.9.9.9"));
        if (expected == QLatin1String("none")) {
            QVERIFY(!ret);
            return;
        }
        QVERIFY(ret);
        // Prints an optional of either kind. The branch is chosen at compile time because
        // QString::number takes no QString, and decay strips the const reference that
        // dereferencing yields.
        const auto text = [](const auto &value) {
            if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
                return value ? *value : QStringLiteral("-");
            else
                return value ? QString::number(*value) : QStringLiteral("-");
        };
        QCOMPARE(QStringList({ret->unitIp, text(ret->result), text(ret->groupId), text(ret->name), text(ret->lockStatus)})
                     .join(QLatin1Char(' ')),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestKv627Codec)
#include "tst_kv627_codec.moc"
