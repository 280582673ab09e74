// A command line of a demo record reaches the family's demo in the process:
// the socket the transport gives connects to any address, greets, answers in
// a later turn of the event loop, and is refused where the demo has no
// command line; a record without a demo gets a network socket.
#include "core/app/app_context.h"
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/framework/demo_line_socket.h"
#include "core/devices/framework/device_transport.h"
#include "support/sandbox.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kelzo;

namespace {

// Greets on port 23 with a prompt; answers every line with its upper case.
class ShoutingDemo : public DemoEndpoint
{
public:
    std::optional<QByteArray> lineOpened(const Line &line) override
    {
        if (line.port != 23)
            return std::nullopt;
        lines << line.host;
        return QByteArrayLiteral("hello\r\n> ");
    }
    QByteArray lineReceived(const Line &, const QByteArray &bytes) override { return bytes.toUpper() + "> "; }

    QStringList lines;
};

} // namespace

class TestDemoLineSocket : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void exchange_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("demo address") << QStringLiteral("999.999.999.999");
        QTest::newRow("a unit's address") << QStringLiteral("192.0.2.7");
    }
    void exchange()
    {
        QFETCH(QString, host);
        ShoutingDemo *demo = nullptr;
        DeviceTransport transport(m_sandbox.context().http(), [&demo]() -> std::unique_ptr<DemoEndpoint> {
            auto made = std::make_unique<ShoutingDemo>();
            demo = made.get();
            return made;
        });
        QObject owner;
        QTcpSocket *socket = transport.lineSocket(&owner);
        QVERIFY(qobject_cast<DemoLineSocket *>(socket));
        QCOMPARE(socket->parent(), &owner);
        QSignalSpy connected(socket, &QTcpSocket::connected);
        QSignalSpy readable(socket, &QTcpSocket::readyRead);
        socket->connectToHost(host, 23);
        // As a network socket: nothing is connected before the event loop runs.
        QCOMPARE(socket->state(), QAbstractSocket::ConnectingState);
        QVERIFY(connected.wait());
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        QTRY_VERIFY(socket->bytesAvailable() > 0);
        QCOMPARE(socket->readAll(), QByteArray("hello\r\n> "));
        QCOMPARE(demo->lines, QStringList{host});
        readable.clear();
        QCOMPARE(socket->write("status\r\n"), qint64(8));
        QCOMPARE(socket->bytesAvailable(), qint64(0));
        QVERIFY(readable.wait());
        QCOMPARE(socket->readAll(), QByteArray("STATUS\r\n> "));
        QSignalSpy closed(socket, &QTcpSocket::disconnected);
        socket->disconnectFromHost();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(socket->write("more\r\n"), qint64(-1));
    }

    void portWithoutCommandLineRefuses()
    {
        DeviceTransport transport(m_sandbox.context().http(), [] { return std::make_unique<ShoutingDemo>(); });
        QObject owner;
        QTcpSocket *socket = transport.lineSocket(&owner);
        QSignalSpy failed(socket, &QTcpSocket::errorOccurred);
        socket->connectToHost(QStringLiteral("999.999.999.999"), 80);
        QVERIFY(failed.wait());
        QCOMPARE(failed.first().first().value<QAbstractSocket::SocketError>(), QAbstractSocket::ConnectionRefusedError);
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    }

    // The socket outlives the transport (its owner is torn down after it):
    // it neither reaches the demo nor crashes.
    void demoGoneRefusesWrites()
    {
        QObject owner;
        QTcpSocket *socket = nullptr;
        {
            DeviceTransport transport(m_sandbox.context().http(), [] { return std::make_unique<ShoutingDemo>(); });
            socket = transport.lineSocket(&owner);
            QSignalSpy connected(socket, &QTcpSocket::connected);
            socket->connectToHost(QStringLiteral("999.999.999.999"), 23);
            QVERIFY(connected.wait());
        }
        QCOMPARE(socket->write("status\r\n"), qint64(-1));
    }

    void noDemoGivesANetworkSocket()
    {
        DeviceTransport transport(m_sandbox.context().http(), [] { return std::unique_ptr<DemoEndpoint>(); });
        QObject owner;
        QTcpSocket *socket = transport.lineSocket(&owner);
        QVERIFY(socket);
        QVERIFY(!qobject_cast<DemoLineSocket *>(socket));
    }
};

QTEST_GUILESS_MAIN(TestDemoLineSocket)
#include "tst_demo_line_socket.moc"
