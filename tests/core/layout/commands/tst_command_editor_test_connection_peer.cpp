// The command editor's own test connection against real peers: a telnet
// daemon (options refused, ready patterns required or not) and socat's echo
// in raw mode (Latin-1 text, a UTF-8 character split over two writes), plus
// a refused port.
#include "core/common/telnet_filter.h"
#include "core/layout/commands/persistent_test_socket.h"
#include "peers/socat_echo_peer.h"
#include "peers/tcp_peer.h"
#include "peers/telnetd_peer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

constexpr int kPeerWaitMs = 20000;

// Generous for a loaded machine, short enough that a missing pattern ends soon.
PersistentTestSocket::Timings peerTimings()
{
    PersistentTestSocket::Timings timings;
    timings.readyWaitMs = 1500;
    return timings;
}

struct Session
{
    QPointer<PersistentTestSocket> socket;
    QString received;
    QStringList events;

    explicit Session(PersistentTestSocket::Options options)
        : socket(new PersistentTestSocket(std::move(options), peerTimings()))
    {
        QObject::connect(socket, &PersistentTestSocket::dataReceived, socket,
                         [this](const QString &text) { received += text; });
        QObject::connect(socket, &PersistentTestSocket::connected, socket,
                         [this] { events << QStringLiteral("connected"); });
        QObject::connect(socket, &PersistentTestSocket::notEstablished, socket,
                         [this] { events << QStringLiteral("not established"); });
        QObject::connect(socket, &PersistentTestSocket::connectFailed, socket,
                         [this](const QString &error) { events << QStringLiteral("failed: ") + error; });
        QObject::connect(socket, &PersistentTestSocket::closedByPeer, socket,
                         [this] { events << QStringLiteral("closed by peer"); });
        socket->open();
    }
    // A socket that closed itself has deleted itself by then.
    ~Session() { delete socket.data(); }
};

PersistentTestSocket::Options telnetOptions(quint16 port, const QString &pattern, bool required)
{
    PersistentTestSocket::Options options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = port;
    options.telnet = true;
    options.readyPattern = pattern;
    options.readyRequired = required;
    return options;
}

} // namespace

class TestCommandEditorTestConnectionPeer : public QObject
{
    Q_OBJECT

private slots:
    void refusesEveryOption()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray answers;
        QPointer<QTcpSocket> peer;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [&] { answers += peer->readAll(); });
            const char request[] = {char(telnet::IAC), char(telnet::DO), 1, char(telnet::IAC), char(telnet::WILL), 3};
            peer->write(request, sizeof request);
            peer->write("login: ");
        });
        Session session(telnetOptions(server.serverPort(), QString(), false));
        QTRY_COMPARE_WITH_TIMEOUT(session.events, QStringList{"connected"}, kPeerWaitMs);
        const QByteArray refused{"\xFF\xFC\x01\xFF\xFE\x03"};
        QTRY_COMPARE_WITH_TIMEOUT(answers, refused, kPeerWaitMs);
        QCOMPARE(session.received, QStringLiteral("login: "));
    }

    void telnetDaemon_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no pattern") << "" << false << "connected" << "";
        QTest::newRow("required pattern seen") << "ready>" << true << "connected" << "";
        QTest::newRow("required pattern missing")
            << "nomatch" << true << "not established"
            << "Ready pattern \"nomatch\" not seen; connection not established.";
        QTest::newRow("optional pattern missing")
            << "nomatch" << false << "connected" << "Ready pattern \"nomatch\" not seen within timeout; proceeding.";
    }
    void telnetDaemon()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, required);
        QFETCH(QString, event);
        QFETCH(QString, notice);
        if (TelnetdPeer::telnetdPath().isEmpty())
            QSKIP("no telnet daemon installed (package inetutils-telnetd)");
        TelnetLoginScript script;
        TelnetdPeer daemon(script.program(QStringLiteral("READY> "), 5));
        QVERIFY(daemon.isListening());
        Session session(telnetOptions(daemon.port(), pattern, required));
        QTRY_VERIFY_WITH_TIMEOUT(!session.events.isEmpty(), kPeerWaitMs);
        QCOMPARE(session.events, QStringList{event});
        QVERIFY2(session.received.contains(QStringLiteral("READY> ")), qPrintable(session.received));
        QVERIFY(!session.received.contains(QChar(0xFF)));
        if (!notice.isEmpty())
            QVERIFY2(session.received.endsWith(notice), qPrintable(session.received));
        if (event == "connected") {
            QVERIFY(session.socket->send("hello\r\n"));
            QTRY_COMPARE_WITH_TIMEOUT(script.received(), QStringLiteral("hello"), kPeerWaitMs);
        }
    }

    void rawModeKeepsTheCommandEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("text");
        QTest::newRow("latin1 line") << int(TcpPayloadEncoding::latin1) << QByteArray("caf\xE9")
                                     << QByteArray(" cr\xE8me\r\n") << QString::fromUtf8("café")
                                     << QString::fromUtf8("café crème\r\n");
        QTest::newRow("utf8 split character") << int(TcpPayloadEncoding::utf8) << QByteArray("caf\xC3")
                                              << QByteArray("\xA9!") << QStringLiteral("caf")
                                              << QString::fromUtf8("café!");
    }
    void rawModeKeepsTheCommandEncoding()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, firstText);
        QFETCH(QString, text);
        if (SocatEchoPeer::socatPath().isEmpty())
            QSKIP("socat is not installed");
        SocatEchoPeer echo;
        QVERIFY(echo.isListening());
        PersistentTestSocket::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = echo.port();
        options.encoding = TcpPayloadEncoding(encoding);
        Session session(options);
        QTRY_COMPARE_WITH_TIMEOUT(session.events, QStringList{"connected"}, kPeerWaitMs);
        QVERIFY(session.socket->send(first));
        // The echo of the first write has come back before the second goes out.
        QTRY_COMPARE_WITH_TIMEOUT(session.received, firstText, kPeerWaitMs);
        QVERIFY(session.socket->send(second));
        QTRY_COMPARE_WITH_TIMEOUT(session.received, text, kPeerWaitMs);
    }

    void refusedPort()
    {
        PersistentTestSocket::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = TcpPeer::closedPort();
        Session session(options);
        QTRY_VERIFY_WITH_TIMEOUT(!session.events.isEmpty(), kPeerWaitMs);
        QVERIFY2(session.events.constFirst().startsWith(QStringLiteral("failed: ")), qPrintable(session.events.join(',')));
        QVERIFY(!session.socket->send("x"));
    }

    void closingEndsTheConnectionAtThePeer()
    {
        TcpPeer peer(TcpPeer::Silent);
        PersistentTestSocket::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = peer.port();
        auto *socket = new PersistentTestSocket(options, peerTimings());
        QSignalSpy connected(socket, &PersistentTestSocket::connected);
        socket->open();
        QVERIFY(connected.wait(kPeerWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(peer.connections(), 1, kPeerWaitMs);
        const QPointer<PersistentTestSocket> gone(socket);
        socket->closeAndDispose();
        QTRY_COMPARE_WITH_TIMEOUT(peer.closedConnections(), 1, kPeerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, kPeerWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestCommandEditorTestConnectionPeer)
#include "tst_command_editor_test_connection_peer.moc"
