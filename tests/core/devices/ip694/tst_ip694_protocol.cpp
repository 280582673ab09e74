// The endpoints' frames and commands: byte vectors of the "zuze" and SCHD
// frames, channel ids, scan replies, allocation and configuration commands.
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_polish.h"
#include "core/devices/ip694/ip694_scan_parser.h"
#include "core/devices/ip694/ip694_schd.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/ip694/zuze_codec.h"
#include "core/layout/exec/transports/udp_frame.h"
#include "platform/kelzo_exception.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::ip694;
using namespace std::chrono_literals;

namespace {

// Puts a candidate into one line: channel, address, eth, type, name and model, with "-" for an
// absent value. An expected result can then be a plain string, and a failure shows all the fields
// at once.
QString summary(const Ip694ScanCandidate &c)
{
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("-")); };
    return QStringList{c.channelId, text(c.address), text(c.ethMac),
                       c.deviceType ? QString::number(*c.deviceType) : QStringLiteral("-"), text(c.name), text(c.model)}
        .join(QLatin1Char('|'));
}

QStringList summaries(const QList<Ip694ScanCandidate> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << summary(c);
    return out;
}

// Normalizes the id as the code under test does, so "AA:BB:CC:DD:EE:FF" and "aabbccddeeff" give
// candidates with the same channel.
Ip694ScanCandidate candidate(const QString &id, std::optional<QString> address = std::nullopt,
                             std::optional<qint64> type = std::nullopt)
{
    Ip694ScanCandidate c;
    c.channelId = Ip694Allocate::normalizeChannelId(id);
    c.address = std::move(address);
    c.deviceType = type;
    return c;
}

} // namespace

// These tests keep no state between them and need no unit: they compare bytes, parsed values and
// refusals. Where a client is built it gets a null network source, so it has no card to send from.
class TestIp694Protocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanFrameBytes()
    {
        const QByteArray frame = ZuzeCodec::encode(Ip694Allocate::buildScanCommand());
        // 10 header bytes, 14 characters of JSON and the closing newline make 25.
        QCOMPARE(frame.size(), 25);
        // The first four bytes are the magic that the decoder insists on. The fifth, 0x19, is 25
        // and so equals the size of the whole frame, header included.
        QCOMPARE(frame.left(10).toHex(' '), QByteArray("6d 76 54 70 19 00 00 e7 00 00"));
        QCOMPARE(frame.mid(10), QByteArray("{\"cmd\":\"scan\"}\n"));
        // The layout's UDP commands frame with the same writer.
        QCOMPARE(layout::applyUdpFrame("{\"cmd\":\"scan\"}", QStringLiteral("zuze")), frame);
        // Members keep their order; non-ASCII goes out as UTF-8.
        Json named = Json::object();
        // "a" is added last on purpose: an object that sorted its members would write it first and
        // change the bytes.
        named["cmd"] = "config";
        named["name"] = QStringLiteral("Salle é");
        named["a"] = 1;
        QCOMPARE(ZuzeCodec::encode(named).mid(10), QByteArray("{\"cmd\":\"config\",\"name\":\"Salle \xC3\xA9\",\"a\":1}\n"));
        // The closing newline does not get in the way of decoding, and a frame read back equals
        // the object it was made from, non-ASCII name included.
        QCOMPARE(ZuzeCodec::tryDecode(ZuzeCodec::encode(named)), std::optional<Json>(named));
    }

    void decodeRefuses_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("decodes");
        // fromHex passes over the spaces, which leaves the ten header bytes. Rows that append to
        // it differ in the payload alone.
        const QByteArray header = QByteArray::fromHex("6d7654701900 00e7 0000");
        QTest::newRow("header only") << header << false;
        // Replaces the four magic bytes and keeps the remaining six, so the magic is the sole
        // reason for refusal.
        QTest::newRow("wrong magic") << QByteArray("zuZe").append(header.mid(4)).append("{\"cmd\":\"scan\"}") << false;
        QTest::newRow("white space") << header + " \n\t " << false;
        // Valid JSON is not enough; the payload has to be an object, so arrays and numbers are
        // refused.
        QTest::newRow("array") << header + "[1,2]" << false;
        QTest::newRow("number") << header + "42" << false;
        QTest::newRow("bad utf-8") << header + "\xFF\xFE{" << false;
        // Length and check are written when encoding but not compared when decoding: with ffff and
        // 1234 in their places the payload is still accepted.
        QTest::newRow("wrong length and check") << QByteArray::fromHex("6d765470ffff1234abcd") + "{\"cmd\":\"x\"}" << true;
        QTest::newRow("padded") << header + "  {\"cmd\":\"x\"}\n\n" << true;
    }
    void decodeRefuses()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, decodes);
        QCOMPARE(ZuzeCodec::tryDecode(datagram).has_value(), decodes);
    }

    void schdFrames_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QByteArray>("mac6");
        QTest::newRow("colons") << "AA:BB:CC:DD:EE:FF" << QByteArray("aabbccddeeff");
        QTest::newRow("channel") << "aa-bb-cc-dd-ee-ff-00-01" << QByteArray("aabbccddeeff");
        // Fewer than twelve digits are filled up with zeros on the right, so "abc" becomes ab c0
        // 00 00 00 00.
        QTest::newRow("short, padded") << "abc" << QByteArray("abc000000000");
        // More than twelve digits are cut, which means all channels of one unit yield the same six
        // bytes.
        QTest::newRow("16 digits, first 12") << "0011223344556677" << QByteArray("001122334455");
    }
    void schdFrames()
    {
        QFETCH(QString, channel);
        QFETCH(QByteArray, mac6);
        QCOMPARE(Ip694Schd::mac6(channel).toHex(), mac6);
        const QList<QByteArray> pair = Ip694Schd::buildResetPair(channel);
        QCOMPARE(pair.size(), 2);
        // 12 fixed bytes, the 6 address bytes and 5 closing bytes make 23. The two frames differ
        // in a single byte, 07 in the first and 03 in the second, and their order in the list is
        // the order of sending.
        QCOMPARE(pair[0].toHex(), "ffff53434844014317000000" + mac6 + "000007fefe");
        QCOMPARE(pair[1].toHex(), "ffff53434844014317000000" + mac6 + "000003fefe");
    }

    void channelIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("canonical");
        // Twelve digits name a unit without a channel; "00-00" is appended, so the result has the
        // same form as a full sixteen-digit id.
        QTest::newRow("colons") << "AA:BB:CC:DD:EE:FF" << "aa-bb-cc-dd-ee-ff-00-00";
        QTest::newRow("dots") << "aabb.ccdd.eeff" << "aa-bb-cc-dd-ee-ff-00-00";
        QTest::newRow("dashes") << "aa-bb-cc-dd-ee-ff" << "aa-bb-cc-dd-ee-ff-00-00";
        QTest::newRow("16 digits") << "AABBCCDDEEFF0001" << "aa-bb-cc-dd-ee-ff-00-01";
        // Ten digits are neither twelve nor sixteen, so the text is just trimmed and lower-cased,
        // without dashes or suffix. The fourteen-digit row below keeps its own dashes for the same
        // reason.
        QTest::newRow("10 digits") << " AABBCCDDEE " << "aabbccddee";
        QTest::newRow("14 digits") << "AA-BB-CC-DD-EE-FF-00" << "aa-bb-cc-dd-ee-ff-00";
        QTest::newRow("empty") << "  " << "";
    }
    void channelIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, canonical);
        QCOMPARE(Ip694Allocate::normalizeChannelId(id), canonical);
        // Equality is decided on the normalized forms, so any spelling equals its canonical id.
        // The last row also makes blank text equal to empty text.
        QVERIFY(Ip694Allocate::sameChannelId(id, canonical));
    }

    void scanReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        // "::" and the brackets are stripped from the address, the name is trimmed and eth is
        // lower-cased.
        QTest::newRow("flat, bracketed ip")
            << QByteArray(R"({"cmd":"scan","mac":"AA:BB:CC:DD:EE:FF","ip":"[::192.168.0.200]","type":24,"name":" Lobby ","eth":"02:AB"})")
            << QStringList{"aa-bb-cc-dd-ee-ff-00-00|192.168.0.200|02:ab|24|Lobby|-"};
        QTest::newRow("no address: the sender")
            << QByteArray(R"({"channel":"aabbccddeeff0001","type":"24","model":"E1"})")
            << QStringList{"aa-bb-cc-dd-ee-ff-00-01|10.9.8.7|-|24|-|E1"};
        // The key that is present decides: an empty "mac" ends the search, and without an id there
        // is no candidate at all.
        QTest::newRow("empty mac does not fall back")
            << QByteArray(R"({"mac":"","channel":"aabbccddeeff"})") << QStringList{};
        QTest::newRow("bad type, ip:port, additional param")
            << QByteArray(R"({"devices":[{"id":"112233445566","type":"x","ip":"nope","additional param":{"ip":"[10.0.0.7]:0|112"}},)"
                          R"({"id":"665544332211","addr":"10.0.0.8:13003|x"}],"report":{"mac":"aabbccddeeff"}})")
            << QStringList{"11-22-33-44-55-66-00-00|10.0.0.7|-|-|-|-", "66-55-44-33-22-11-00-00|10.0.0.8|-|-|-|-",
                           "aa-bb-cc-dd-ee-ff-00-00|10.9.8.7|-|-|-|-"};
        // Both objects have the same channel once normalized, and the outer one is kept. The text
        // "x" and the number 3 in the list are passed over without an error.
        QTest::newRow("top level wins over devices")
            << QByteArray(R"({"mac":"aabbccddeeff","name":"Top","devices":[{"mac":"AA:BB:CC:DD:EE:FF","name":"Inner"},"x",3]})")
            << QStringList{"aa-bb-cc-dd-ee-ff-00-00|10.9.8.7|-|-|Top|-"};
    }
    void scanReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        QCOMPARE(summaries(Ip694ScanParser::parsePayload(Json::parse(reply.toStdString()), QStringLiteral("10.9.8.7"))),
                 expected);
    }

    void mergeKeepsFirstPlaceWithLastData()
    {
        const auto a1 = candidate(QStringLiteral("aabbccddeeff"), QStringLiteral("192.168.0.200"));
        const auto b = candidate(QStringLiteral("112233445566"));
        const auto a2 = candidate(QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("10.0.0.5"));
        QCOMPARE(Ip694ScanParser::merge({a1, b, a2}), (QList<Ip694ScanCandidate>{a2, b}));
    }

    void channelKindsAndNextDecoder()
    {
        // The two kinds do not exclude each other: an id ending in 00-01 makes an encoder, and
        // type 24 makes the same channel a decoder too.
        const auto both = candidate(QStringLiteral("aabbccddeeff0001"), std::nullopt, 24);
        QVERIFY(both.isDecoderChannel() && both.isEncoderChannel());
        const QList<Ip694ScanCandidate> list{
            candidate(QStringLiteral("010203040506"), QStringLiteral("10.0.0.5")),         // already addressed
            candidate(QStringLiteral("aabbccddeeff0001"), QStringLiteral("192.168.0.200")), // encoder
            candidate(QStringLiteral("111111111111"), QStringLiteral("192.168.0.200")),     // used
            candidate(QStringLiteral("222222222222"), QStringLiteral("192.168.0.200")),
            candidate(QStringLiteral("333333333333")),
        };
        // The set holds canonical ids. An entry written "111111111111" would not match a lookup by
        // the candidates' normalized channelId.
        const QSet<QString> used{QStringLiteral("11-11-11-11-11-11-00-00")};
        // The first three entries drop out for the reasons noted beside them, so the fourth is
        // taken. The fifth would do as well, but list order decides.
        QCOMPARE(Ip694Allocate::nextUnusedDecoderCandidate(list, used)->channelId, QStringLiteral("22-22-22-22-22-22-00-00"));
        // From index 4 only the last entry is left. It has no address at all, which counts as not
        // yet addressed.
        QCOMPARE(Ip694Allocate::nextUnusedDecoderCandidate(list.mid(4), used)->channelId,
                 QStringLiteral("33-33-33-33-33-33-00-00"));
        QVERIFY(!Ip694Allocate::nextUnusedDecoderCandidate(list.mid(0, 3), used));
    }

    void gateways_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("gateway");
        // Normally the gateway is the unit's own first three octets followed by 1.
        QTest::newRow("lan") << "192.168.10.21" << "192.168.10.1";
        QTest::newRow("link-local") << "169.254.7.9" << "169.254.7.1";
        // 169.254.20.x is an exception to the rule above and gets a gateway outside its first
        // three octets. Text that is not an address, as in the next row, receives the same
        // 169.254.8.1.
        QTest::newRow("wall subnet") << "169.254.20.33" << "169.254.8.1";
        QTest::newRow("three parts") << "10.1.2" << "169.254.8.1";
    }
    void gateways()
    {
        QFETCH(QString, ip);
        QFETCH(QString, gateway);
        QCOMPARE(Ip694Allocate::gatewayFor(ip), gateway);
    }

    void commands_data()
    {
        QTest::addColumn<Json>("command");
        QTest::addColumn<QByteArray>("json");
        const QString channel = QStringLiteral("AA:BB:CC:DD:EE:FF");
        QTest::newRow("allocate") << Ip694Allocate::buildAllocateConfig(channel, QStringLiteral("192.168.10.21"))
                                  << QByteArray(R"({"cmd":"config","mac":"aa-bb-cc-dd-ee-ff-00-00","params":[)"
                                                R"({"additional param/dhcp":0},{"additional param/ip":"[192.168.10.21]:0|112"},)"
                                                R"({"additional param/gw":"192.168.10.1"},{"additional param/dhcp2":0},)"
                                                R"({"additional param/ip2":"[192.168.5.100]:0|120"},{"additional param/gw2":"192.168.5.1"}]})");
        QTest::newRow("svrip decoder") << Ip694Polish::buildSvripDecoder(QStringLiteral(" 192.168.0.10 "), channel)
                                       << QByteArray(R"({"cmd":"config","mac":"aa-bb-cc-dd-ee-ff-00-00","params":[)"
                                                     R"({"additional param/svrip":"[192.168.0.10]|[192.168.0.10]"}]})");
        // The last group of the channel id is replaced, 00-00 becoming 00-02, and "cmd id" follows
        // the parameters.
        QTest::newRow("svrip cloud ipc") << Ip694Polish::buildSvripCloudIpc(12345, QStringLiteral("192.168.0.10"), channel)
                                         << QByteArray(R"({"cmd":"config","mac":"aa-bb-cc-dd-ee-ff-00-02","params":[)"
                                                       R"({"additional param/svrip":"[192.168.0.10]|[192.168.0.10]"}],"cmd id":12345})");
        // Here svrip holds the unit's own address and not the controlling computer's, and the id
        // ends in 00-03.
        QTest::newRow("svrip sub") << Ip694Polish::buildSvripSub(12345, channel, QStringLiteral("192.168.0.201"))
                                   << QByteArray(R"({"cmd":"config","mac":"aa-bb-cc-dd-ee-ff-00-03","params":[)"
                                                 R"({"additional param/svrip":"[192.168.0.201]|[192.168.0.201]"}],"cmd id":12345})");
        QTest::newRow("name and net")
            << Ip694Polish::buildNameAndNet(QStringLiteral("192.168.0.10"), channel, QStringLiteral("192.168.0.201"),
                                            QStringLiteral("Lobby"))
            << QByteArray(R"({"cmd":"config","mac":"aa-bb-cc-dd-ee-ff-00-00","params":[{"video channels[0]/name":"Lobby"},)"
                          R"({"additional param/dhcp":0},{"additional param/ip":"[192.168.0.201]:0|112"},)"
                          R"({"additional param/gw":"192.168.0.1"},{"additional param/ip2":"[192.168.5.100]:0|120"},)"
                          R"({"additional param/gw2":"192.168.5.1"},{"additional param/svrip":"[192.168.0.10]|[192.168.0.10]"}]})");
        QTest::newRow("1080p60") << Ip694Polish::buildSetRes1080p60(12345, channel)
                                 << QByteArray(R"({"cmd":"config","mac":"aa-bb-cc-dd-ee-ff-00-00","params":[)"
                                               R"({"video channels[0]/res":"1920*1080|88|148|44|4|36|5|148500|1920|1080"}],"cmd id":12345})");
        QTest::newRow("registe ok") << Ip694Polish::buildRegisteOk(channel, 12345)
                                    << QByteArray(R"({"cmd":"registe ok","mac":"aa-bb-cc-dd-ee-ff-00-00","cmd id":12345})");
        // "unit7" has no dash and therefore no last group to replace, so it is sent unchanged. A
        // canonical id would end in 00-03 in this command.
        QTest::newRow("id without dash") << Ip694Polish::buildSvripSub(12345, QStringLiteral("unit7"), QStringLiteral("10.0.0.2"))
                                         << QByteArray(R"({"cmd":"config","mac":"unit7","params":[)"
                                                       R"({"additional param/svrip":"[10.0.0.2]|[10.0.0.2]"}],"cmd id":12345})");
    }
    void commands()
    {
        QFETCH(Json, command);
        QFETCH(QByteArray, json);
        // Compared as bytes, so the order of members and parameters is checked together with the
        // values.
        QCOMPARE(toJsonBytes(command), json);
    }

    void commandIdsStayInRange()
    {
        // Fifty calls sample the generator. Both ends of the range are allowed, so an id has
        // exactly five digits.
        for (int i = 0; i < 50; ++i) {
            const qint64 id = Ip694Polish::cmdId();
            QVERIFY2(id >= 10000 && id <= 99999, qPrintable(QString::number(id)));
        }
    }

    // The allocation echo: only the addressed unit's answer to that command counts.
    void allocationAnswers_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("multicast");
        QTest::addColumn<bool>("counts");
        // An answer without "mac" is enough when it comes from the address the command was sent
        // to: the sender identifies the unit.
        QTest::newRow("unit's ok") << QByteArray(R"({"cmd":"config ok"})") << "192.168.0.200" << false << true;
        QTest::newRow("unit's echo for the channel") << QByteArray(R"({"cmd":"config","mac":"aabbccddeeff"})") << "192.168.0.200" << false << true;
        QTest::newRow("unit's answer for another channel") << QByteArray(R"({"cmd":"config ok","mac":"112233445566"})") << "192.168.0.200" << false << false;
        QTest::newRow("unit's registe") << QByteArray(R"({"cmd":"registe","mac":"aabbccddeeff"})") << "192.168.0.200" << false << false;
        QTest::newRow("neighbour's ok") << QByteArray(R"({"cmd":"config ok"})") << "192.168.0.202" << false << false;
        QTest::newRow("group: the channel's ok") << QByteArray(R"({"cmd":"config ok","mac":"AA-BB-CC-DD-EE-FF-00-00"})") << "192.168.0.77" << true << true;
        // The reverse of the first row: without a known sender address a missing "mac" leaves the
        // answer unattributed, and it does not count.
        QTest::newRow("group: no channel") << QByteArray(R"({"cmd":"config ok"})") << "192.168.0.200" << true << false;
        QTest::newRow("group: a registe") << QByteArray(R"({"cmd":"registe","mac":"aabbccddeeff"})") << "192.168.0.200" << true << false;
        // Guards against matching by prefix: "configure" starts with "config" but is a different
        // command.
        QTest::newRow("configure") << QByteArray(R"({"cmd":"configure","mac":"aabbccddeeff"})") << "192.168.0.200" << true << false;
    }
    void allocationAnswers()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, sender);
        QFETCH(bool, multicast);
        QFETCH(bool, counts);
        const Json command = Ip694Allocate::buildAllocateConfig(QStringLiteral("aabbccddeeff"), QStringLiteral("10.0.0.9"));
        // An empty optional stands for a group send, in which case only the channel in the command
        // can tell whose answer it is.
        const std::optional<QHostAddress> unicast =
            multicast ? std::nullopt : std::optional(QHostAddress(QStringLiteral("192.168.0.200")));
        QCOMPARE(Ip694UdpClient::isAnswer(Json::parse(frame.toStdString()), QHostAddress(sender), command, unicast), counts);
    }

    void pingCommand_data()
    {
        QTest::addColumn<int>("timeout_ms");
        QTest::addColumn<QString>("seconds");
        // ping is given whole seconds, so 800 ms must become 1, not 0. At the other end 10 s is
        // limited to 5.
        QTest::newRow("800 ms") << 800 << "1";
        QTest::newRow("2 s") << 2000 << "2";
        QTest::newRow("10 s") << 10000 << "5";
    }
    void pingCommand()
    {
        QFETCH(int, timeout_ms);
        QFETCH(QString, seconds);
        // The address is an argument of its own at the end of the list, so it is not taken apart
        // by a shell.
        QCOMPARE(Ip694UdpClient::pingArguments(QStringLiteral("192.168.0.200"), std::chrono::milliseconds(timeout_ms)),
                 (QStringList{"-n", "-c", "1", "-W", seconds, "-t", "255", "192.168.0.200"}));
    }

    void pingOutput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("reply") << "64 bytes from 192.168.0.200: icmp_seq=1 ttl=64 time=0.05 ms" << true;
        QTest::newRow("windows reply") << "Reply from 10.0.0.1: bytes=32 time<1ms TTL=128" << true;
        // The text contains "ttl=64", yet the host did not answer. A ttl alone therefore does not
        // decide; the unreachable message overrides it.
        QTest::newRow("unreachable") << "From 192.168.0.10 icmp_seq=1 Destination Host Unreachable ttl=64" << false;
        QTest::newRow("no answer") << "1 packets transmitted, 0 received, 100% packet loss" << false;
        // Here "TTL=" appears without a number and beside a timeout message, and must not pass for
        // a reply.
        QTest::newRow("timed out") << "Request timed out. TTL=" << false;
    }
    void pingOutput()
    {
        QFETCH(QString, text);
        QFETCH(bool, reachable);
        QCOMPARE(Ip694UdpClient::pingExeLooksReachable(text), reachable);
    }

    // Nothing is sent to a name or without an address; the caller learns why.
    void sendsRefuseWhatIsNoAddress()
    {
        // This client has no address to bind, yet the failures below speak of the destination, so
        // the destination is checked first.
        const Ip694UdpClient client(std::nullopt, QStringLiteral("192.168.0."), nullptr);
        // Runs a task to its end and returns the message of the KelzoException it raised. A task
        // that succeeds gives an empty string, which matches none of the expected messages, so a
        // send that was not refused fails the test.
        const auto failure = [](auto task) {
            try {
                test::waitTask(std::move(task));
            } catch (const KelzoException &e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(failure(client.sendSchdReset(QStringLiteral("aabbccddeeff"), QStringLiteral(" "))),
                 QStringLiteral("sessionIp required for SCHD RESET"));
        QCOMPARE(failure(client.sendZuze(Ip694Allocate::buildScanCommand(), ports::command, false, QStringLiteral("decoder.local"))),
                 QStringLiteral("Destination \"decoder.local\" is not an IPv4 address"));
        // A blank address is not an exception here but simply zero answered registrations.
        QCOMPARE(test::waitTask(client.ackRegistes(QStringLiteral("  "), std::chrono::seconds(5))), 0);
    }

    void pingRunsNothingForNames()
    {
        const Ip694UdpClient client(std::nullopt, QStringLiteral("192.168.0."), nullptr);
        // None of the four is a plain IPv4 address: empty text, a name, an address followed by
        // more text, and an octet of 300. Each has to come back as not reachable.
        for (const char *host : {"", "example.org", "192.168.0.1; reboot", "300.1.1.1"})
            QVERIFY(!test::waitTask(client.pingReachable(QString::fromLatin1(host))));
    }
};

QTEST_GUILESS_MAIN(TestIp694Protocol)
#include "tst_ip694_protocol.moc"
