// What the provisioning clients read out of IP681 console replies, the IP681
// factory root page, IP687 LAN pages and HTTP replies.
#include "core/devices/kv627/provisioning/ip681_response_parser.h"
#include "core/devices/kv627/provisioning/ip681_root_parser.h"
#include "core/devices/kv627/provisioning/ip687_http_reply_reader.h"
#include "core/devices/kv627/provisioning/ip687_lanset_parser.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using Parser = Ip681ResponseParser;

using OptText = std::optional<QString>;
using OptInt = std::optional<int>;
// Lets QTest::addColumn and QFETCH carry the optional types, so that a table row can expect no
// value at all.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(OptInt)

namespace {

// A whole console reply with echo, values and prompt. The space before the colon in "Ip :" is
// deliberate input: the parser has to accept it as well as "Netmask:".
const QString kStaticReply = QStringLiteral("get_static_ip\r\nIp : 10.0.20.77\r\nNetmask: 255.255.255.0\r\nGateway: 10.0.20.1\r\n> ");
const QString kMacReply = QStringLiteral("get_mac_address\r\n00:1A:2B:3C:4D:5E\r\n> ");

// Builds a root page with the given number of address fields, at most 4, since that index runs
// into the four entries of address. With 3 the page holds 192, 168 and 1 but lacks the last part.
QString factoryRootPage(int addressFields)
{
    // The MAC is written with dashes, while the parsed result is expected with colons and in lower
    // case.
    QString page = QStringLiteral("<html><span id=\"cfg_macaddr\" class=v>00-1A-2B-3C-4D-5E</span>");
    const QList<int> address{192, 168, 1, 239};
    for (int i = 0; i < addressFields; ++i)
        page += QStringLiteral("<input id=\"cfg_ipaddr%1\" type=text value=\"%2\">").arg(i).arg(address[i]);
    // Attribute and id are in upper case here and in lower case above, so the parser has to ignore
    // case. The values come out as 255, 255, 255 and 0.
    for (int i = 0; i < 4; ++i)
        page += QStringLiteral("<input ID=\"CFG_NETMASK%1\" value=\"%2\">").arg(i).arg(i < 3 ? 255 : 0);
    return page + QStringLiteral("</html>");
}

} // namespace

// Text goes in and values come out, without sockets or scripted units, so these tests do not
// depend on their order.
class TestKv627ProvisioningParsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void consoleFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("address") << "ip" << kStaticReply << OptText("10.0.20.77");
        // No echo, no spaces and an upper-case label: the label is matched in any case, and the
        // value may follow the colon directly.
        QTest::newRow("address, other case and spacing") << "ip" << "IP:192.168.1.5" << OptText("192.168.1.5");
        QTest::newRow("netmask") << "netmask" << kStaticReply << OptText("255.255.255.0");
        QTest::newRow("gateway") << "gateway" << kStaticReply << OptText("10.0.20.1");
        QTest::newRow("no gateway") << "gateway" << "get_static_ip\r\nIp : 10.0.20.77" << OptText();
        QTest::newRow("mac on its own line") << "mac" << kMacReply << OptText("00:1A:2B:3C:4D:5E");
        // A MAC counts only when it fills its line, so one quoted in the middle of a message is
        // not taken.
        QTest::newRow("mac inside a sentence") << "mac" << "mac is 00:1A:2B:3C:4D:5E ok" << OptText();
        QTest::newRow("mac, five parts") << "mac" << "00:1A:2B:3C:4D\r\n" << OptText();
    }
    void consoleFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, reply);
        QFETCH(OptText, expected);
        // A field name other than the first three falls through to parseMac, so a mistyped name in
        // the table would test the MAC parser.
        const OptText got = field == "ip"        ? Parser::parseIp(reply)
                            : field == "netmask" ? Parser::parseNetmask(reply)
                            : field == "gateway" ? Parser::parseGateway(reply)
                                                 : Parser::parseMac(reply);
        QCOMPARE(got, expected);
    }

    void groupId_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<OptInt>("expected");
        QTest::newRow("echo, line break, number") << "get_group_id\n 12" << OptInt(12);
        // The number is taken from the line after the echo, and the prompt behind it is ignored.
        QTest::newRow("as the fake unit writes it") << "get_group_id\r\n7\r\n> " << OptInt(7);
        // The echo is the anchor: a bare number without it could belong to some other output and
        // is not accepted.
        QTest::newRow("no echo") << " 12" << OptInt();
        QTest::newRow("echo without a number") << "get_group_id\r\n> " << OptInt();
        // A number beyond the range of int gives no value instead of a wrapped or clipped one.
        QTest::newRow("too long for an int") << "get_group_id\n99999999999999" << OptInt();
    }
    void groupId()
    {
        QFETCH(QString, reply);
        QFETCH(OptInt, expected);
        QCOMPARE(Parser::parseGroupId(reply), expected);
    }

    void networkSettings()
    {
        // Address and mask come from the first reply and the MAC from the second; the MAC is
        // lowered on the way, from 00:1A:2B:3C:4D:5E to 00:1a:2b:3c:4d:5e.
        const auto settings = Parser::parseNetworkSettings(kStaticReply, kMacReply);
        QVERIFY(settings);
        QCOMPARE(*settings, (Ip681NetworkSettings{"10.0.20.77", "255.255.255.0", "00:1a:2b:3c:4d:5e"}));
        // The gateway is required although it is not kept.
        QVERIFY(!Parser::parseNetworkSettings("Ip : 10.0.20.77\nNetmask: 255.255.255.0", kMacReply));
        // All parts or nothing: a reply with only echo and prompt has no MAC, so the good address
        // reply is dropped too.
        QVERIFY(!Parser::parseNetworkSettings(kStaticReply, "get_mac_address\r\n> "));
    }

    void judgements_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<OptText>("reply");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ok after the echo") << "ok" << OptText("set_dhcp off\r\nOK\r\n> ") << true;
        QTest::newRow("ok, other case") << "ok" << OptText("Ok") << true;
        // A refusal text outweighs an OK in the same reply, and the next row asks the same for an
        // error.
        QTest::newRow("invalid input") << "ok" << OptText("set_dhcp off\r\nOK invalid input") << false;
        QTest::newRow("error") << "ok" << OptText("OK error 3") << false;
        // "BROKEN" contains the letters OK, so a plain substring search would accept it; OK has to
        // stand as a word.
        QTest::newRow("BROKEN") << "ok" << OptText("BROKEN") << false;
        QTest::newRow("blank") << "ok" << OptText(" \r\n") << false;
        // No reply at all is judged like a blank one, so callers can pass on the optional without
        // testing it first.
        QTest::newRow("none") << "ok" << OptText() << false;
        QTest::newRow("reboot said") << "reboot" << OptText("Rebooting...") << true;
        // The word "reboot" is present, but the refusal behind it decides.
        QTest::newRow("reboot refused") << "reboot" << OptText("reboot: invalid input") << false;
        QTest::newRow("reboot, nothing") << "reboot" << OptText() << false;
    }
    void judgements()
    {
        QFETCH(QString, kind);
        QFETCH(OptText, reply);
        QFETCH(bool, expected);
        // A kind other than "ok" is judged as a reboot.
        QCOMPARE(kind == "ok" ? Parser::isOkResponse(reply) : Parser::isRebootAcknowledged(reply), expected);
    }

    void echoIsDropped()
    {
        // Only the prompt remains of a reply that held nothing but the echo.
        QCOMPARE(Parser::withoutEcho("reboot\r\n> ", "reboot").trimmed(), QStringLiteral(">"));
        // This is why the echo has to go before judging: its own "reboot" would otherwise be in
        // the text that is searched for the acknowledgement.
        QVERIFY(!Parser::isRebootAcknowledged(Parser::withoutEcho("reboot\r\n> ", "reboot")));
        // "Rebooting..." also begins like the command, so the echo must be removed without
        // touching the unit's answer after it.
        QVERIFY(Parser::isRebootAcknowledged(Parser::withoutEcho("reboot\r\nRebooting...\r\n> ", "reboot")));
    }

    void commandTexts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("gateway");
        QTest::newRow("four parts") << "10.0.20.77" << "10.0.20.1";
        QTest::newRow("three parts") << "192.168.1" << "192.168.1.1";
        QTest::newRow("a name") << "unit.local" << "192.168.1.1";
    }
    void commandTexts()
    {
        QFETCH(QString, address);
        QFETCH(QString, gateway);
        QCOMPARE(Parser::defaultGatewayFor(address), gateway);
        // The gateway is the first argument although the address comes first in the command text.
        // Both are strings, so swapped arguments would compile without complaint.
        QCOMPARE(Parser::formatSetStaticIpCommand(gateway, address),
                 "set_static_ip ip " + address + " netmask 255.255.255.0 gateway " + gateway);
    }

    void rootPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        QTest::newRow("four and four") << factoryRootPage(4) << true;
        // One missing field voids the whole page; no partial address such as 192.168.1 is
        // returned.
        QTest::newRow("three address fields") << factoryRootPage(3) << false;
        // Renaming the id hides the MAC while the page stays otherwise complete, so the missing
        // MAC alone must cause the refusal.
        QTest::newRow("no mac") << QString(factoryRootPage(4)).replace("cfg_macaddr", "cfg_other") << false;
    }
    void rootPage()
    {
        QFETCH(QString, page);
        QFETCH(bool, found);
        const auto settings = Ip681RootParser::parse(page);
        QCOMPARE(settings.has_value(), found);
        // The values are compared only when a result is expected, because reading an empty
        // optional is undefined.
        if (found)
            QCOMPARE(*settings, (Ip681RootPageSettings{"192.168.1.239", "255.255.255.0", "00:1a:2b:3c:4d:5e"}));
    }

    void lansetPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("mac");
        QTest::newRow("upper-case mac") << "<input name=IP value=10.1.2.3><input name=MK value=255.255.255.0><input name=MA value=00:1C:2D:3E:4F:5A>"
                                        << true << "00:1c:2d:3e:4f:5a";
        // The parser goes by IP, MK and MA followed by value=, so neither the name= attribute nor
        // the input tags are required.
        QTest::newRow("without name=") << "IP value=10.1.2.3 MK value=255.255.255.0 MA value=00:1c:2d:3e:4f:5a" << true << "00:1c:2d:3e:4f:5a";
        // As with the factory page, a single missing value means no result.
        QTest::newRow("no MK") << "<input name=IP value=10.1.2.3><input name=MA value=00:1C:2D:3E:4F:5A>" << false << "";
    }
    void lansetPage()
    {
        QFETCH(QString, page);
        QFETCH(bool, found);
        QFETCH(QString, mac);
        // The MAC comes back in lower case whatever the page used; address and mask are returned
        // as written.
        const auto settings = Ip687LansetParser::parse(page);
        QCOMPARE(settings.has_value(), found);
        if (found)
            QCOMPARE(*settings, (Ip687LanSettings{"10.1.2.3", "255.255.255.0", mac}));
    }

    void normalizeMac_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("ip687");
        QTest::addColumn<QString>("ip681");
        // The IP687 form pads each part to two digits, so 0:a becomes 00:0a; the IP681 form leaves
        // short parts alone.
        QTest::newRow("one-digit parts") << "0:a:1b:2c:3d:4e" << "00:0a:1b:2c:3d:4e" << "0:a:1b:2c:3d:4e";
        // With three parts nothing is padded or rejected; both forms only lower the case.
        QTest::newRow("not six parts") << "AA:BB:CC" << "aa:bb:cc" << "aa:bb:cc";
        // The IP687 form keeps the spaces and dashes, while the IP681 form trims the text and
        // turns the dashes into colons. The two are not interchangeable as keys for comparing
        // units.
        QTest::newRow("dashes") << " 00-1A-2B-3C-4D-5E " << " 00-1a-2b-3c-4d-5e " << "00:1a:2b:3c:4d:5e";
    }
    void normalizeMac()
    {
        QFETCH(QString, mac);
        QFETCH(QString, ip687);
        QFETCH(QString, ip681);
        QCOMPARE(Ip687LansetParser::normalizeMac(mac), ip687);
        QCOMPARE(Parser::normalizeMac(mac), ip681);
    }

    void httpReplies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Content-Length tells the reader that the reply is whole after four body bytes, while the
        // connection is still open.
        QTest::newRow("length") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nWait") << false << 200 << QByteArray("Wait");
        // Two chunks of two bytes are joined to "Wait"; the chunk of size 0 marks the end, and the
        // size lines do not end up in the body.
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nWa\r\n2\r\nit\r\n0\r\n\r\n") << false << 200
                                 << QByteArray("Wait");
        // With neither a length nor chunks only the close of the connection ends the body, so
        // append cannot report this reply as whole.
        QTest::newRow("to the close") << QByteArray("HTTP/1.0 404 Not Found\r\n\r\nnope") << true << 404 << QByteArray("nope");
    }
    void httpReplies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Ip687HttpReplyReader reader;
        // Holds the result of the latest append, so after the loop it tells whether the last piece
        // completed the reply. Pieces of 5 bytes also cut through markers: in the "length" row the
        // blank line that ends the head covers bytes 34 to 37 and is split after byte 34.
        bool whole = false;
        // In small pieces, as a slow unit sends them.
        for (qsizetype at = 0; at < bytes.size(); at += 5)
            whole = reader.append(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(5, bytes.size() - at)));
        QCOMPARE(whole, !closed);
        // finish tells the reader that the connection has closed, which here turns the bytes
        // collected so far into the body.
        if (closed)
            QVERIFY(reader.finish());
        QCOMPARE(reader.response().statusCode, status);
        QCOMPARE(reader.response().body, body);
    }

    void badHttpReplies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n");
        // Ten bytes are promised and three arrive. This can be known only at the close, so it
        // takes finish to detect it.
        QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nWai");
        // One header value is already a byte longer than the limit for the whole head, and no line
        // end follows. The limit keeps a unit that never ends its header from filling memory.
        QTest::newRow("endless header") << (QByteArray("HTTP/1.1 200 OK\r\nX: ") + QByteArray(Ip687HttpReplyReader::kMaxHeadBytes + 1, 'a'));
    }
    void badHttpReplies()
    {
        QFETCH(QByteArray, bytes);
        Ip687HttpReplyReader reader;
        // Both calls stand inside the check because a bad reply may be noticed while the bytes
        // arrive or only at the end; either way it must be a KelzoException.
        QVERIFY_THROWS_EXCEPTION(KelzoException, {
            reader.append(bytes);
            reader.finish();
        });
    }
};

QTEST_GUILESS_MAIN(TestKv627ProvisioningParsers)
#include "tst_kv627_provisioning_parsers.moc"
