// The words a TV remote's user reads say how far the exchange got, against
// loopback sets that fail it each in their own way: a Samsung or LG set's
// WebSocket, a Vizio's HTTPS and a Roku's check; beside every failure its
// healthy neighbour, a set that answers steadily and one whose name has a
// silent first address.
#include "core/app/app_context.h"
#include "core/remotes/insecure_web_socket.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "core/remotes/vizio/vizio_https_client.h"
#include "peers/peer_shapes.h"
#include "peers/samsung/fake_samsung_tv.h"
#include "peers/tls_shape.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QRegularExpression>
#include <QWebSocket>
#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::test::PeerShape;
using kelzo::test::TlsShape;
using kelzo::test::waitTask;

namespace {

constexpr int kTotal_ms = 1500;

// Of each row's name, the letters only: a host name of its own per row.
QString rowName(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(QTest::currentDataTag()).remove(QRegularExpression("[^a-z]"))
           + QStringLiteral(".test");
}

// A device whose name has a silent address first and then the device's own.
// The silent one is 127.0.0.2 of the test's own namespace, which the
// resolver's sorting keeps ahead of any address but 127.0.0.1 and 127.0.0.3.
struct SilentFirst {
    std::unique_ptr<test::PeerShape> silent;
    QString name;
    QString problem;
};
SilentFirst silentFirst(const QString &name, const QString &host, quint16 port)
{
    SilentFirst out;
    out.name = name;
    out.silent = std::make_unique<test::PeerShape>(test::PeerShape::silent, QHostAddress(QStringLiteral("127.0.0.2")), port);
    out.problem = out.silent->problem();
    if (out.problem.isEmpty())
        out.problem = test::giveNameAddresses(name, {QHostAddress(out.silent->host()), QHostAddress(host)});
    return out;
}

QString friendlyFailure(QCoro::Task<> task, const QString &brand, bool *unreached = nullptr)
{
    try {
        waitTask(std::move(task));
    } catch (const test::WaitTimeout &) {
        throw;
    } catch (const std::exception &e) {
        if (unreached)
            *unreached = isUnreachedRemoteError(e);
        return friendlyRemoteError(e, brand);
    }
    return QString();
}

} // namespace

class TestRemoteReachWords : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    // The words of a Samsung or LG set's WebSocket: one that finished the
    // TLS handshake and then kept quiet, or trickled its answer, or took
    // the connection and never began the handshake, answered; only one
    // that never answered the connect is out of reach. A name whose first
    // address is silent opens at its second.
    void webSocketWords_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("unreached");
        QTest::newRow("handshake, then nothing") << int(TlsShape::quietAfterHandshake)
                                                 << "Samsung TV took the connection but did not answer." << false;
        QTest::newRow("handshake, then a byte a second")
            << int(TlsShape::tricklingAfterHandshake) << "Samsung TV answered too slowly" << false;
        QTest::newRow("takes the connection, no handshake")
            << 100 + int(PeerShape::acceptingSilent) << "Samsung TV took the connection but did not answer." << false;
        QTest::newRow("nothing answers the connect")
            << 100 + int(PeerShape::silent) << "Cannot reach Samsung TV at this IP: nothing answers there." << true;
        QTest::newRow("a name whose first address is silent") << -1 << QString() << false;
    }
    void webSocketWords()
    {
        QFETCH(int, shape);
        QFETCH(QString, words);
        QFETCH(bool, unreached);
        std::unique_ptr<TlsShape> tls;
        std::unique_ptr<PeerShape> plain;
        std::unique_ptr<test::FakeSamsungTv> tv;
        SilentFirst named;
        QString host;
        quint16 port = 0;
        if (shape < 0) {
            tv = std::make_unique<test::FakeSamsungTv>();
            if (!tv->start())
                QSKIP(qPrintable(tv->error()));
            named = silentFirst(rowName("samsung-"), tv->address(), 8002);
            if (!named.problem.isEmpty())
                QSKIP(qPrintable(named.problem));
            host = named.name;
            port = 8002;
        } else if (shape >= 100) {
            plain = std::make_unique<PeerShape>(PeerShape::Kind(shape - 100));
            QVERIFY2(plain->problem().isEmpty(), qPrintable(plain->problem()));
            host = plain->host();
            port = plain->port();
        } else {
            tls = std::make_unique<TlsShape>(TlsShape::Kind(shape));
            QVERIFY2(tls->problem().isEmpty(), qPrintable(tls->problem()));
            host = tls->host();
            port = tls->port();
        }
        QObject owner;
        QWebSocket *socket = InsecureWebSocket::createPermissiveClient(&owner, [](const QString &) {});
        const QUrl uri(QStringLiteral("wss://%1:%2/api/v2/channels/samsung.remote.control").arg(host).arg(port));
        bool wasUnreached = false;
        const QString said = friendlyFailure(InsecureWebSocket::connect(socket, uri, 2000), QStringLiteral("Samsung TV"),
                                             &wasUnreached);
        if (shape < 0) {
            QVERIFY2(said.isEmpty(), qPrintable(said));
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
            QTRY_COMPARE(tv->openConnections(), 1);
            return;
        }
        QVERIFY2(said.startsWith(words), qPrintable(said));
        QCOMPARE(wasUnreached, unreached);
        if (tls && shape == TlsShape::quietAfterHandshake)
            QCOMPARE(tls->handshakes(), 1);
    }

    // The words of a Vizio set: approval is spoken of only once a pairing
    // request was answered, never after a handshake that nothing followed;
    // an answer that comes steadily for longer than the wait for its start
    // is read whole; a name whose first address is silent is reached at its
    // second.
    void vizioWords_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("words");
        QTest::newRow("handshake, then nothing") << int(TlsShape::quietAfterHandshake)
                                                 << "Vizio TV took the connection but did not answer.";
        QTest::newRow("handshake, then a byte a second") << int(TlsShape::tricklingAfterHandshake)
                                                         << "Vizio TV answered too slowly";
        QTest::newRow("takes the connection, no handshake")
            << 100 + int(PeerShape::acceptingSilent) << "Vizio TV took the connection but did not answer.";
        QTest::newRow("steady 10 KB/s past the wait for its start") << int(TlsShape::steadyAfterHandshake) << QString();
        QTest::newRow("a name whose first address is silent") << -1 << QString();
    }
    void vizioWords()
    {
        QFETCH(int, shape);
        QFETCH(QString, words);
        std::unique_ptr<TlsShape> tls;
        std::unique_ptr<PeerShape> plain;
        SilentFirst named;
        QString host;
        quint16 port = 0;
        if (shape >= 100) {
            plain = std::make_unique<PeerShape>(PeerShape::Kind(shape - 100));
            QVERIFY2(plain->problem().isEmpty(), qPrintable(plain->problem()));
            host = plain->host();
            port = plain->port();
        } else {
            tls = shape < 0 ? std::make_unique<TlsShape>(TlsShape::steadyAfterHandshake, QHostAddress(QStringLiteral("127.0.0.3")))
                            : std::make_unique<TlsShape>(TlsShape::Kind(shape));
            QVERIFY2(tls->problem().isEmpty(), qPrintable(tls->problem()));
            host = tls->host();
            port = tls->port();
            // 3 s of answer, where its start is waited for 1.5 s.
            tls->setSteadyLength(shape < 0 ? 2048 : 30 * 1024);
        }
        if (shape < 0) {
            named = silentFirst(rowName("vizio-"), host, port);
            if (!named.problem.isEmpty())
                QSKIP(qPrintable(named.problem));
            host = named.name;
        }
        vizio::VizioHttpsClient client(1500, std::nullopt, [](const QString &) {});
        QCoro::Task<vizio::VizioHttpReply> asked =
            client.send("GET", host, port, "/state/device/power_mode", {}, QByteArray(), 1500);
        if (words.isEmpty()) {
            const vizio::VizioHttpReply reply = waitTask(std::move(asked));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, PeerShape::steadyBody(shape < 0 ? 2048 : 30 * 1024));
            return;
        }
        const QString said = friendlyFailure(
            [](QCoro::Task<vizio::VizioHttpReply> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(asked)),
            QStringLiteral("Vizio TV"));
        QVERIFY2(said.startsWith(words), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Allow / Accept")), qPrintable(said));
    }

    // The words of a Roku's check: one that answered too slowly or not at
    // all is told so, not to enable "Control by mobile apps", which stays
    // the advice for a Roku not reached; a steady answer makes it ready, and
    // so does a name whose first address is silent.
    void rokuWords_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("words");
        QTest::newRow("steady 10 KB/s") << int(PeerShape::steady) << QString();
        QTest::newRow("a byte a second") << int(PeerShape::trickling) << "Roku answered too slowly";
        QTest::newRow("stops after one byte") << int(PeerShape::stallingAfterByte) << "Roku answered too slowly";
        QTest::newRow("takes the connection, then nothing") << int(PeerShape::acceptingSilent)
                                                            << "Roku took the connection but did not answer.";
        QTest::newRow("nothing answers the connect")
            << int(PeerShape::silent) << "Cannot reach Roku. Enable Control by mobile apps and stay on the same network.";
        QTest::newRow("a name whose first address is silent") << -1 << QString();
    }
    void rokuWords()
    {
        QFETCH(int, shape);
        QFETCH(QString, words);
        PeerShape player{shape < 0 ? PeerShape::steady : PeerShape::Kind(shape), roku::RokuEcpClient::kPort};
        QVERIFY2(player.problem().isEmpty(), qPrintable(player.problem()));
        QString host = player.host();
        SilentFirst named;
        if (shape < 0) {
            named = silentFirst(rowName("roku-"), host, roku::RokuEcpClient::kPort);
            if (!named.problem.isEmpty())
                QSKIP(qPrintable(named.problem));
            host = named.name;
        }
        roku::RokuRemoteController controller(
            std::make_shared<roku::RokuEcpClient>(host, roku::RokuEcpClient::Timing{kTotal_ms}));
        waitTask(controller.ensureReady());
        if (words.isEmpty()) {
            QCOMPARE(controller.connectionState(), RemoteConnectionState::ready);
            QCOMPARE(controller.statusText(), QString());
            return;
        }
        QCOMPARE(controller.connectionState(), RemoteConnectionState::failed);
        QVERIFY2(controller.statusText().startsWith(words), qPrintable(controller.statusText()));
    }

};

QTEST_GUILESS_MAIN(TestRemoteReachWords)
#include "tst_remote_reach_words_netns_peer.moc"
