// Companion frames: cutting received bytes into frames, the size limit, the
// encrypted form with the header as associated data, and the connection's
// errors on a real loopback socket.
#include "core/crypto/crypto_error.h"
#include "core/remotes/appletv/chacha20_layer.h"
#include "core/remotes/appletv/companion_connection.h"
#include "core/remotes/appletv/companion_frame.h"
#include "core/remotes/remote_error.h"
#include "peers/tcp_peer.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::appletv;

namespace {

// Takes a plain number so that tests can also write codes the reader reports as unknown, such as 2
// and 10. The null cipher leaves the body in clear.
QByteArray frame(int code, const QByteArray &body)
{
    return companionEncodeFrame(CompanionFrameType(code), body, nullptr);
}

// Builds the four header bytes by hand: the type, then the length in three bytes, highest first.
// Each char cast keeps the low eight bits, so 1048577 (0x100001) becomes 10 00 01. Not using the
// encoder gives the tests an independent check of it, and lets them announce a length without
// sending such a body.
QByteArray header(int code, qsizetype length)
{
    return QByteArray(1, char(code)) + QByteArray(1, char(length >> 16)) + QByteArray(1, char(length >> 8))
           + QByteArray(1, char(length));
}

} // namespace

// The tests go from the reader alone, through the cipher, to a CompanionConnection on loopback. A
// null cipher passed to feed() or to the encoder means unencrypted frames.
class TestAppleTvFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cutting_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("framesAfterChunk");
        const QByteArray one = frame(8, "abcdef");
        const QByteArray two = frame(4, "xy");
        // The frame is 10 bytes: 4 of header and 6 of body. The first cut leaves half a header,
        // the second a full header with 3 body bytes, and the last 3 bytes complete it, hence 0,
        // 0, 1.
        QTest::newRow("split over chunks") << QList<QByteArray>{one.left(2), one.mid(2, 5), one.mid(7)} << QList<int>{0, 0, 1};
        QTest::newRow("two in one chunk") << QList<QByteArray>{one + two} << QList<int>{2};
        // The first chunk carries one whole frame and 3 of the next header's 4 bytes. The reader
        // must hand out the finished frame and hold the rest until the length can be read.
        QTest::newRow("chunk ends inside a header") << QList<QByteArray>{one + two.left(3), two.mid(3)} << QList<int>{1, 1};
        // A length of 0 is complete with the header alone, and must give a frame instead of
        // waiting for more bytes.
        QTest::newRow("empty body") << QList<QByteArray>{frame(1, QByteArray())} << QList<int>{1};
    }
    void cutting()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, framesAfterChunk);
        // One reader takes all the chunks of a row, because the bytes left over from one chunk
        // have to be joined with the next.
        CompanionFrameReader reader;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const QList<CompanionFrameReader::Item> items = reader.feed(chunks[i], nullptr);
            QCOMPARE(items.size(), framesAfterChunk[i]);
            for (const CompanionFrameReader::Item &item : items)
                QVERIFY(item.frame);
        }
        QCOMPARE(reader.buffered(), 0);
    }

    void typesAndPayloads()
    {
        CompanionFrameReader reader;
        // Codes 2 and 10 are not dropped and do not upset the cutting: they come out as unknown
        // with their payload, and the frames behind them are still read.
        const QList<CompanionFrameReader::Item> items =
            reader.feed(frame(2, "a") + frame(10, "b") + frame(6, "c") + frame(8, "d"), nullptr);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].frame->type, CompanionFrameType::unknown);
        QCOMPARE(items[0].frame->payload, QByteArray("a"));
        QCOMPARE(items[1].frame->type, CompanionFrameType::unknown);
        QCOMPARE(items[2].frame->type, CompanionFrameType::pvNext);
        QCOMPARE(items[3].frame->type, CompanionFrameType::eOpack);
        QCOMPARE(items[3].frame->payload, QByteArray("d"));
    }

    void sizeLimit()
    {
        CompanionFrameReader reader;
        // The limit itself is allowed: a body of exactly 1048576 bytes passes, and one byte more
        // is refused below.
        const QByteArray largest(kCompanionMaxFrameBytes, 'z');
        QList<CompanionFrameReader::Item> items = reader.feed(header(8, largest.size()) + largest, nullptr);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].frame->payload.size(), kCompanionMaxFrameBytes);

        // Four body bytes follow a header that announces 1048577, so the error has to come from
        // the header alone, before the body is collected. It is fatal, and the bytes held so far
        // are thrown away.
        items = reader.feed(header(8, kCompanionMaxFrameBytes + 1) + "more", nullptr);
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0].fatal);
        QCOMPARE(items[0].error, QStringLiteral("Companion frame too large (1048577 > 1048576)"));
        QCOMPARE(reader.buffered(), 0);
    }

    void encryptedFrames()
    {
        const QByteArray clientKey(32, '\3');
        const QByteArray serverKey(32, '\4');
        Chacha20Layer client(clientKey, serverKey);
        // The keys are given in mirrored order, so that each side opens what the other seals. This
        // layer stays unused until the reader gets it further down; the direct decrypt before that
        // uses a layer of its own, so the nonce count here still matches the first sealed frame.
        Chacha20Layer server(serverKey, clientKey);

        // An empty body is a bare header and takes no nonce.
        QCOMPARE(companionEncodeFrame(CompanionFrameType::eOpack, QByteArray(), &client), header(8, 0));
        QCOMPARE(client.sendCounter(), quint64(0));

        const QByteArray sealed = companionEncodeFrame(CompanionFrameType::eOpack, "hello", &client);
        // The length in the header counts the ciphertext with its 16-byte Poly1305 tag: 5 + 16 =
        // 21 for "hello".
        QCOMPARE(sealed.left(4), header(8, 5 + 16));
        // The header is bound into the tag: the ciphertext opens with it, as the first nonce.
        QCOMPARE(Chacha20Layer(serverKey, clientKey).decrypt(sealed.mid(4), sealed.left(4), QByteArray(12, '\0')),
                 QByteArray("hello"));

        // A forged frame is reported and dropped; it used up its nonce, so the
        // receiver stays in step with the sender and reads the frame after it.
        CompanionFrameReader reader;
        QByteArray forged = companionEncodeFrame(CompanionFrameType::eOpack, "forged", &client);
        // Index 5 is the second ciphertext byte, after the 4 header bytes. Changing the body and
        // not the header keeps the length right, so the frame is still cut correctly and fails at
        // the tag.
        forged[5] = char(forged[5] ^ 0x20);
        const QByteArray next = companionEncodeFrame(CompanionFrameType::eOpack, "next", &client);
        // The three frames were sealed with nonces 0, 1 and 2 and are fed in that order. If the
        // failed one did not count, "next" would be tried with nonce 1 and fail as well.
        QList<CompanionFrameReader::Item> items = reader.feed(sealed + forged + next, &server);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].frame->payload, QByteArray("hello"));
        QVERIFY(!items[1].frame);
        QVERIFY(!items[1].error.isEmpty());
        // Unlike an oversized length, a bad tag leaves the frame borders known, so reading may go
        // on.
        QVERIFY(!items[1].fatal);
        QCOMPARE(items[2].frame->payload, QByteArray("next"));

        // A payload too short to hold a tag.
        items = reader.feed(header(8, 3) + "abc", &server);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].error, QStringLiteral("Ciphertext too short for Poly1305 tag"));
    }

    void connectionOverLoopback()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        CompanionConnection connection(QStringLiteral("127.0.0.1"), server.serverPort());
        // Sending before the connection is open throws at the call itself; there is no task to
        // wait for.
        QVERIFY_THROWS_EXCEPTION(RemoteError, connection.send(CompanionFrameType::eOpack, "early"));
        test::waitTask(connection.connect());
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();

        connection.send(CompanionFrameType::psStart, "hi");
        // Waits for the whole frame, 4 header bytes and 2 of body, because TCP may deliver it in
        // pieces.
        QTRY_COMPARE(peer->bytesAvailable(), 6);
        QCOMPARE(peer->readAll(), frame(3, "hi"));

        QSignalSpy frames(&connection, &CompanionConnection::frameReceived);
        QSignalSpy errors(&connection, &CompanionConnection::streamError);
        // A good frame and an oversized header go out in one write. The good frame must still be
        // delivered, so the test waits for the error, which comes second, and then counts the
        // frames.
        peer->write(frame(4, "reply") + header(8, kCompanionMaxFrameBytes + 1));
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("Companion frame too large (1048577 > 1048576)"));
        // The connection dropped its socket.
        QVERIFY(!connection.isOpen());
        QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
        test::waitTask(connection.dispose());
    }

    void peerClosing()
    {
        test::TcpPeer peer(test::TcpPeer::CloseAtOnce);
        CompanionConnection connection(QStringLiteral("127.0.0.1"), peer.port());
        // The spy is attached before connecting because this peer closes at once, and the error
        // may arrive as soon as the connect has finished.
        QSignalSpy errors(&connection, &CompanionConnection::streamError);
        test::waitTask(connection.connect());
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("Companion socket closed"));
        QVERIFY(!connection.isOpen());
    }

    // Counterpart of peerClosing: when the close comes from our own side, no streamError may be
    // sent, or a caller would take a wanted close for a lost connection. Sending afterwards
    // throws, just as it does before connecting.
    void closeIsQuiet()
    {
        test::TcpPeer peer(test::TcpPeer::Silent);
        CompanionConnection connection(QStringLiteral("127.0.0.1"), peer.port());
        QSignalSpy errors(&connection, &CompanionConnection::streamError);
        test::waitTask(connection.connect());
        test::waitTask(connection.close());
        test::deliverPending(); // the socket's own end of the close has been heard
        QCOMPARE(errors.size(), 0);
        QVERIFY_THROWS_EXCEPTION(RemoteError, connection.send(CompanionFrameType::eOpack, "late"));
    }

    // A close while the Apple TV never answers the connect (its accept queue
    // full, as when it sleeps behind a router) ends that connect at once: the
    // close returns without waiting, and the connect says it was closed
    // instead of running out its own time-out.
    void closeDuringAConnectNeverAnswered()
    {
        const test::FullAcceptQueue silent;
        // The test depends on this: with room left in the queue the connect would succeed, and
        // there would be no pending connect to close.
        QVERIFY(silent.isFull());
        CompanionConnection connection(QStringLiteral("127.0.0.1"), silent.port());
        // The task is kept and not awaited yet, so that close() can be called while the connect is
        // under way. The check that it is not ready proves that it is still pending.
        QCoro::Task<> connecting = connection.connect();
        QVERIFY(!connecting.isReady());
        const QCoro::Task<> closing = connection.close();
        QVERIFY(closing.isReady());
        try {
            // The wait lasts half the connect time-out, so a connect that merely ran out its own
            // time cannot satisfy the test. The task is moved in because a QCoro task cannot be
            // copied.
            test::waitTask(std::move(connecting), std::chrono::milliseconds(CompanionConnection::kConnectTimeout_ms / 2));
            QFAIL("connected");
        } catch (const RemoteError &error) {
            QCOMPARE(error.message(), QStringLiteral("Bad state: Companion connection closed while connecting"));
        }
        QVERIFY(!connection.isOpen());
    }

    void refused()
    {
        CompanionConnection connection(QStringLiteral("127.0.0.1"), test::TcpPeer::closedPort());
        try {
            test::waitTask(connection.connect());
            QFAIL("connected");
        } catch (const RemoteError &error) {
            // Looks for one word and shows the full message on failure, since the rest of the text
            // is not fixed by this test.
            QVERIFY2(error.message().contains(QLatin1String("refused")), qPrintable(error.message()));
        }
        QVERIFY(!connection.isOpen());
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop the sockets need without
// requiring a display.
QTEST_GUILESS_MAIN(TestAppleTvFrames)
#include "tst_appletv_frames.moc"
