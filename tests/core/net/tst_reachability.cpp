#include "core/net/reachability.h"
#include "support/loopback.h"
#include "support/wait_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <QtTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelzo;

class TestReachability : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listeningPortAnswers()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QVERIFY(kelzo::test::waitTask(pingDevice(QStringLiteral("127.0.0.1"), {server.serverPort()})));
    }

    void refusedConnectStillMeansTheHostIsThere()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();
        QVERIFY(kelzo::test::waitTask(pingDevice(QStringLiteral("127.0.0.2"), {port})));
    }

    void silentHostIsUnreachable()
    {
        // A listener that never accepts: once its backlog is full the kernel
        // drops further connection attempts, as a powered-off device would.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        socklen_t length = sizeof address;
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        QVERIFY(::listen(fd, 0) == 0);
        const quint16 port = ntohs(address.sin_port);
        QList<QTcpSocket *> fillers;
        for (int i = 0; i < 3; ++i) {
            auto *s = new QTcpSocket(this);
            s->connectToHost(QHostAddress::LocalHost, port);
            fillers.append(s);
        }
        // Once one of them is in, the backlog is full.
        QTRY_VERIFY(std::any_of(fillers.cbegin(), fillers.cend(),
                                [](const QTcpSocket *s) { return s->state() == QAbstractSocket::ConnectedState; }));
        const bool reachable = kelzo::test::waitTask(pingDevice(QStringLiteral("127.0.0.1"), {port}, 300));
        qDeleteAll(fillers);
        ::close(fd);
        QVERIFY(!reachable);
    }

    // The forms' Test tells a host that refuses apart from a device whose
    // own port accepts, even when the other probed port refuses.
    void probeTellsHostFromDevice_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("reach");
        QTest::newRow("port accepts") << true << "127.0.0.1" << int(Reach::service);
        QTest::newRow("every port refused") << false << "127.0.0.9" << int(Reach::hostOnly);
        QTest::newRow("malformed address") << true << "300.1.1.1" << int(Reach::none);
    }
    void probeTellsHostFromDevice()
    {
        QFETCH(bool, listening);
        QFETCH(QString, address);
        QFETCH(int, reach);
        const kelzo::test::RefusingPort closed;
        QVERIFY(closed.isHeld());
        const quint16 refusing = closed.port();
        QTcpServer device;
        QVERIFY(device.listen(QHostAddress::LocalHost));
        const quint16 port = device.serverPort();
        if (!listening)
            device.close();
        QCOMPARE(int(kelzo::test::waitTask(probeDevice(address, {refusing, port}))), reach);
    }

    void addressesThatAreNeverProbed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("demo") << "999.999.999.999";
        QTest::newRow("no login") << "000.000.000.000";
        QTest::newRow("octet above 255") << "300.1.1.1";
        QTest::newRow("broadcast") << "255.255.255.255";
        QTest::newRow("shell characters") << "host;rm -rf";
    }
    void addressesThatAreNeverProbed()
    {
        QFETCH(QString, address);
        QVERIFY(!kelzo::test::waitTask(pingDevice(address)));
    }
};

QTEST_GUILESS_MAIN(TestReachability)
#include "tst_reachability.moc"
