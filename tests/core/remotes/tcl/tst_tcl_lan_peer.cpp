// The TCL LAN remote: frames, padding and the cipher, the key map, discovery
// texts, and the handshake and key frames as a fake set on loopback sees them.
#include "core/crypto/aes_cbc.h"
#include "core/data/device_item.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/tcl/family.h"
#include "core/remotes/tcl/tcl_key_maps.h"
#include "core/remotes/tcl/tcl_lan_client.h"
#include "core/remotes/tcl/tcl_lan_crypto.h"
#include "core/remotes/tcl/tcl_lan_discovery.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "peers/peer_shapes.h"
#include "peers/tcl/fake_tcl_tv.h"
#include "peers/tcp_peer.h"
#include "support/task_end.h"
#include "support/wait_task.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::tcl;

namespace {

// The message of the RemoteError the task ends with; empty when it ends well.
QString remoteErrorOf(QCoro::Task<> task)
{
    try {
        // Only a RemoteError is turned into text. Another exception type passes through to the
        // test, so a wrong error class does not look like an expected message.
        test::waitTask(std::move(task));
    } catch (const RemoteError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestTclLanPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frames()
    {
        // A frame is a four-byte big-endian length followed by the payload: "149>>" has 5 bytes,
        // hence 00000005 in front.
        QCOMPARE(TclLanCrypto::buildFrame("149>>").toHex(), QByteArray("00000005") + QByteArray("149>>").toHex());
        QCOMPARE(TclLanCrypto::parseFrameLength(QByteArray::fromHex("00000100")), 256u);
        // The length stays unsigned, so ffffffff is a huge size rather than -1, and a size limit
        // can still catch it. Three bytes are not a whole header and give no value.
        QCOMPARE(TclLanCrypto::parseFrameLength(QByteArray::fromHex("ffffffff")), 4294967295u);
        QVERIFY(!TclLanCrypto::parseFrameLength(QByteArray::fromHex("000001")));
    }

    void padding_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("unpadded");
        // Unpadding takes the last byte as n and cuts n bytes only if n is 1 to 16, fits the input
        // and fills the last n bytes. Otherwise the input comes back unchanged: 05 05 asks for
        // five bytes of two, and 02 03 03 is not three times 03.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("valid 3") << QByteArray("abc\x03\x03\x03") << QByteArray("abc");
        // The length is given because the literal would otherwise end at its NUL, leaving "abc"
        // without the zero byte under test.
        QTest::newRow("zero pad byte") << QByteArray("abc\x00", 4) << QByteArray("abc\x00", 4);
        QTest::newRow("above 16") << QByteArray("abc\x11") << QByteArray("abc\x11");
        QTest::newRow("longer than input") << QByteArray("\x05\x05") << QByteArray("\x05\x05");
        QTest::newRow("mixed pad bytes") << QByteArray("ab\x02\x03\x03") << QByteArray("ab\x02\x03\x03");
    }
    void padding()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, unpadded);
        QCOMPARE(TclLanCrypto::pkcs7Unpad(input), unpadded);
    }

    void cipherRoundTrip()
    {
        // Padding is added even to a full block: 16 bytes gain 16 more of value 0x10, and empty
        // input becomes one whole block. Without it the receiver could not tell padding from data.
        QCOMPARE(TclLanCrypto::pkcs7Pad(QByteArray(16, 'a')), QByteArray(16, 'a') + QByteArray(16, '\x10'));
        QCOMPARE(TclLanCrypto::pkcs7Pad(QByteArray()), QByteArray(16, '\x10'));
        const QByteArray iv(16, '\x07');
        // "149>>15" has 7 bytes, so 9 bytes of padding bring it to the single block checked below.
        const QByteArray cipher = TclLanCrypto::encrypt("149>>15", iv);
        QCOMPARE(cipher.size(), 16);
        QCOMPARE(TclLanCrypto::decrypt(cipher, iv), QByteArray("149>>15"));
        // The same cipher as a plain AES-128-CBC with the built-in key.
        QCOMPARE(crypto::aes128CbcDecryptBlocks("pulvirexandoqmig", iv, cipher).left(7), QByteArray("149>>15"));
        // Empty ciphertext gives empty text and no error, although encrypting never yields it; a
        // length such as 17 throws.
        QCOMPARE(TclLanCrypto::decrypt({}, iv), QByteArray());
        try {
            TclLanCrypto::decrypt(QByteArray(17, 'x'), iv);
            QFAIL("decrypted");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().endsWith(QStringLiteral("TCL AES ciphertext length must be a multiple of 16 (got 17)")), qPrintable(e.message()));
        }
    }

    void keyMaps()
    {
        // Both power keys map to the same LAN code, so the channel cannot tell on from off. The
        // controller has to know the set's state before it sends 20.
        QCOMPARE(TclLanKeyMap::requireCode(RemoteKey::powerOn), 20);
        QCOMPARE(TclLanKeyMap::requireCode(RemoteKey::powerOff), 20);
        QCOMPARE(TclLanKeyMap::requireCode(RemoteKey::mute), 23);
        for (RemoteKey key : {RemoteKey::playPause, RemoteKey::rev, RemoteKey::fwd, RemoteKey::info,
                              RemoteKey::instantReplay})
            QVERIFY(!TclLanKeyMap::code(key));
        // The ADB map must cover every key, since the controller falls back to it for the keys the
        // LAN map lacks. A new RemoteKey without an ADB code fails here.
        for (RemoteKey key : allRemoteKeys())
            QVERIFY(TclAdbKeyMap::code(key));
        QCOMPARE(TclAdbKeyMap::requireCode(RemoteKey::instantReplay), 89);
    }

    void discoveryTexts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mac");
        // Counting fields from 0, the name is field 5 and the MAC field 8, with its colons escaped
        // as &#058 so that they do not split it. The result is in lower case.
        QTest::newRow("full") << QByteArray("1:2:Living:TV:x:Big TCL:6:7:A4&#058B1&#058C2&#058D3&#058E4&#058F5\0", 65)
                              << true << "Big TCL" << "a4:b1:c2:d3:e4:f5";
        // Field 5 is empty between its two colons, so the name falls back to field 2.
        QTest::newRow("name from field 2") << QByteArray("1:2:Living:TV:x::6") << true << "Living" << "";
        // Four fields are enough to count as a set. The blank in field 2 is no name, but the set
        // is still reported.
        QTest::newRow("no names") << QByteArray("1:2: :TV") << true << "" << "";
        // Our own packet has nine fields, so a check of the field count alone would let it through
        // as a set.
        QTest::newRow("own broadcast") << TclLanDiscovery::buildDiscoverPacket(QStringLiteral("abc")) << false << ""
                                       << "";
        QTest::newRow("too short") << QByteArray("1:2:TV") << false << "" << "";
    }
    void discoveryTexts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, mac);
        const std::optional<TclDiscoveredTv> tv = TclLanDiscovery::parseReply(reply, QStringLiteral("10.0.0.9"));
        QCOMPARE(bool(tv), found);
        // For the replies that must be refused the test ends here; there is nothing further to
        // compare.
        if (!tv)
            return;
        QCOMPARE(tv->address, QStringLiteral("10.0.0.9"));
        // value_or makes a missing name and an empty one look the same, so these rows do not tell
        // the two apart.
        QCOMPARE(tv->name.value_or(QString()), name);
        QCOMPARE(tv->mac.value_or(QString()), mac);
    }

    void discoveryPacket()
    {
        const QString id = TclLanDiscovery::makeRequestId();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8,24}$")).match(id).hasMatch());
        const QByteArray packet = TclLanDiscovery::buildDiscoverPacket(id);
        // The packet ends in a NUL, which is cut off before the match because the pattern
        // describes the text alone.
        QVERIFY(packet.endsWith('\0'));
        QVERIFY2(QRegularExpression(QStringLiteral("^1:\\d{13}:Kelzo Control:PHONE:1:Kelzo Control:") + id + ":0:0$")
                     .match(QString::fromLatin1(packet.chopped(1)))
                     .hasMatch(),
                 packet.constData());
    }

    void handshakeAndKeys_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("algorithm");
        QTest::newRow("two fields") << QByteArray("159>>ok") << false << -1;
        // The algorithm is field 6, counted from 0 and split at >>: after 159 and a to e comes 0.
        // A reply that is too short, or whose field is not a number, gives -1 and still connects.
        QTest::newRow("split over two chunks") << QByteArray("159>>a>>b>>c>>d>>e>>0") << true << 0;
        // The length 22 includes the closing NUL after the x.
        QTest::newRow("algorithm not a number") << QByteArray("159>>a>>b>>c>>d>>e>>x\0", 22) << false << -1;
    }
    void handshakeAndKeys()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, split);
        QFETCH(int, algorithm);
        test::FakeTclTv tv;
        // With split set, the reply comes in two chunks, so the client has to gather bytes until
        // the frame is complete.
        tv.setReply(reply, split);
        TclLanClient client(QStringLiteral("127.0.0.1"), QStringLiteral("0011223344556677"));
        client.setPort(tv.port());
        test::waitTask(client.connect());
        QVERIFY(client.isConnected());
        QCOMPARE(client.algorithm(), algorithm);
        test::waitTask(client.sendKey(RemoteKey::select));
        test::waitTask(client.sendKeyCode(20));
        // An unmapped key fails before anything is written: the list of payloads below has no
        // entry for it.
        QCOMPARE(remoteErrorOf(client.sendKey(RemoteKey::info)),
                 QStringLiteral("Unsupported operation: TCL LAN has no mapping for RemoteKey.info"));
        // The fake receives on its own time, so the count is waited for before the contents are
        // compared. Three handshake frames come first, then 15 for select and 20 for the raw code.
        QTRY_COMPARE(tv.payloads().size(), 5);
        QCOMPARE(tv.payloads(), (QList<QByteArray>{"159>>Kelzo Control>>1>>0011223344556677>>1",
                                                   "160>>0011223344556677>>Kelzo Control", "150>>", "149>>15",
                                                   "149>>20"}));
        test::waitTask(client.dispose());
        QVERIFY(!client.isConnected());
        QCOMPARE(remoteErrorOf(client.sendKeyCode(11)), QStringLiteral("Bad state: TCL LAN not connected"));
        // It connects again after being disposed.
        test::waitTask(client.connect());
        QVERIFY(client.isConnected());
        QCOMPARE(tv.connections(), 2);
        test::waitTask(client.dispose());
    }

    void handshakeFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong first field") << QByteArray("158>>ok") << "TCL LAN handshake failed: unexpected response";
        QTest::newRow("encrypted set") << QByteArray("159>>a>>b>>c>>d>>e>>1") << "encrypted remote channel";
        // The empty reply selects the second peer below, which sends only a header.
        QTest::newRow("oversized frame") << QByteArray() << "TCL LAN response too large: 1048577";
    }
    void handshakeFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        test::FakeTclTv tv;
        tv.setReply(reply);
        quint16 port = tv.port();
        // A peer that answers with a frame header above the limit.
        QTcpServer big;
        if (reply.isEmpty()) {
            big.listen(QHostAddress::LocalHost);
            connect(&big, &QTcpServer::newConnection, this, [&big] {
                QTcpSocket *s = big.nextPendingConnection();
                // 0x00100001 is 1048577, the number in the expected error. No body follows, so the
                // client has to refuse on the header alone; if it waited for the payload, it would
                // end with a different error.
                s->write(QByteArray::fromHex("00100001"));
            });
            port = big.serverPort();
        }
        TclLanClient client(QStringLiteral("127.0.0.1"), QStringLiteral("0011223344556677"));
        client.setPort(port);
        const QString text = remoteErrorOf(client.connect());
        QVERIFY2(text.contains(error), qPrintable(text));
        QVERIFY(!client.isConnected());
        // Nothing after the identity reaches a set we turned down.
        if (!reply.isEmpty())
            QCOMPARE(tv.payloads().size(), 1);
        test::waitTask(client.dispose());
    }

    void noAnswerAndNoListener()
    {
        test::FakeTclTv silent;
        TclLanClient client(QStringLiteral("127.0.0.1"), TclLanClient::randomPhoneId());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(TclLanClient::randomPhoneId()).hasMatch());
        client.setPort(silent.port());
        // The fake was given no reply, so it accepts the connection and says nothing. The error
        // names the address and port that were dialled.
        QCOMPARE(remoteErrorOf(client.connect()),
                 QStringLiteral("Bad state: TCL LAN handshake: no response from 127.0.0.1:%1").arg(silent.port()));
        // The same client is dialled again after its failure, this time at a port where nobody
        // listens. The exact text is left open because it comes from the system's refusal.
        client.setPort(test::TcpPeer::closedPort());
        QVERIFY(!remoteErrorOf(client.connect()).isEmpty());
        QVERIFY(!test::waitTask(TclLanDiscovery::probeControlPort(QStringLiteral("127.0.0.1"), test::TcpPeer::closedPort())));
        // The probe asks only whether the port accepts a connection: a set that stays silent
        // counts as present.
        QVERIFY(test::waitTask(TclLanDiscovery::probeControlPort(QStringLiteral("127.0.0.1"), silent.port())));
    }

    // A client disposed, or destroyed, while it dials a set that never
    // answers ends its connect there and then: before a client's own
    // time-out, started earlier, ends that client's connect.
    void goingEndsTheConnect_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("disposed") << false;
        QTest::newRow("destroyed") << true;
    }
    void goingEndsTheConnect()
    {
        QFETCH(bool, destroyed);
        test::PeerShape unanswered(test::PeerShape::silent);
        QVERIFY2(unanswered.problem().isEmpty(), qPrintable(unanswered.problem()));
        TclLanClient waiting(QStringLiteral("127.0.0.1"), TclLanClient::randomPhoneId());
        // Held by pointer so that the client can be destroyed while its connect is still running.
        auto going = std::make_unique<TclLanClient>(QStringLiteral("127.0.0.1"), TclLanClient::randomPhoneId());
        for (TclLanClient *client : {&waiting, going.get()}) {
            client->setPort(unanswered.port());
            client->setConnectTimeout(3000);
        }
        const auto timedOut = std::make_shared<test::TaskEnd>();
        const auto given = std::make_shared<test::TaskEnd>();
        // The sentinel has the same 3000 ms limit and starts first, so its time-out is due first.
        // If the other connect ends while the sentinel still waits, it cannot have ended by its
        // own time-out.
        QCoro::Task<> sentinel = test::noteEnd(waiting.connect(), timedOut);
        QCoro::Task<> connecting = test::noteEnd(going->connect(), given);
        if (destroyed)
            going.reset();
        else
            test::waitTask(going->dispose());
        QTRY_VERIFY_WITH_TIMEOUT(given->ended, test::kPeerWait_ms);
        QVERIFY(!timedOut->ended);
        QVERIFY2(given->error.contains(QLatin1String("disposed")), qPrintable(given->error));
        // In the disposed case the client still exists and goes now; in the destroyed case this
        // does nothing.
        going.reset();
        // Both tasks are run to their end before the locals go. The sentinel's wait also proves
        // that the time-out really fires, without which the comparison above would mean little.
        test::waitTask(std::move(connecting));
        test::waitTask(std::move(sentinel));
        QVERIFY2(timedOut->error.contains(QLatin1String("connection timed out")), qPrintable(timedOut->error));
    }

    // What the user reads of a set that takes the connection and stays
    // silent: no type prefix, and the brand of the set they have, whichever
    // of the two kinds this client serves.
    void silentSetsWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        // %1 stays in the text until the comparison, because the port is not known before the fake
        // listens.
        QTest::newRow("TCL TV") << QString(kTclKind) << "TCL LAN handshake: no response from 127.0.0.1:%1";
        QTest::newRow("Google TV") << QString(kGoogleTvKind) << "Google TV LAN handshake: no response from 127.0.0.1:%1";
    }
    void silentSetsWords()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        test::FakeTclTv silent;
        TclLanClient client(QStringLiteral("127.0.0.1"), TclLanClient::randomPhoneId());
        client.setPort(silent.port());
        DeviceItem record;
        record.kvId = kind;
        QString shown;
        // If connect succeeded, shown would stay empty and the comparison below would fail, so no
        // separate check is needed.
        try {
            test::waitTask(client.connect());
        } catch (const std::exception &e) {
            // The same failure reads "Bad state: TCL LAN handshake…" in its raw form. Here the
            // prefix is dropped and the brand is chosen from the record's kind.
            shown = friendlyRemoteError(e, TclRemoteController::brandOf(record));
        }
        QCOMPARE(shown, words.arg(silent.port()));
        test::waitTask(client.dispose());
    }
};

QTEST_GUILESS_MAIN(TestTclLanPeer)
#include "tst_tcl_lan_peer.moc"
