#include "core/services/server/http_server.h"
#include "support/curl_process.h"
#include "support/half_closing_client.h"
#include "support/log_capture.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>
#include <sys/resource.h>

using namespace kelzo;
using namespace std::chrono_literals;
using kelzo::test::runCurl;

namespace {

// Sends raw bytes on a new connection and collects what comes back until the
// server closes or the wait ends.
struct RawClient {
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;

    // From `from` when given: an address of this machine that is not loopback.
    explicit RawClient(quint16 port, const QHostAddress &from = QHostAddress())
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QByteArray &bytes) { socket.write(bytes); }
    int responses() const { return int(received.count("HTTP/1.1 ")); }
};

// A second address of this machine that is not loopback, so a client can
// come from a peer address of its own: put on the loopback interface of the
// network namespace the test runs in. Null where no namespace could be made.
QHostAddress lanAddress()
{
    static const QHostAddress address = [] {
        // Run by hand as root outside its namespace, the test would put the
        // address on this machine's own loopback and leave it there.
        const QFileInfo own(QStringLiteral("/proc/self/ns/net"));
        const QFileInfo init(QStringLiteral("/proc/1/ns/net"));
        if (!init.symLinkTarget().isEmpty() && own.symLinkTarget() == init.symLinkTarget())
            return QHostAddress();
        const QString text = QStringLiteral("10.231.9.1");
        QProcess ip;
        ip.start(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("replace"), text + QStringLiteral("/32"),
                                         QStringLiteral("dev"), QStringLiteral("lo")});
        if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
            return QHostAddress();
        return QHostAddress(text);
    }();
    return address;
}

// Raises this process's limit of open files to what `needed` asks, within
// the hard limit; false when the hard limit is lower.
bool allowOpenFiles(rlim_t needed)
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    if (files.rlim_cur >= needed)
        return true;
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < needed)
        return false;
    files.rlim_cur = needed;
    return setrlimit(RLIMIT_NOFILE, &files) == 0;
}

// What a client read is an answer: a status line, and a refusal says when to try again.
bool answered(const RawClient &c)
{
    return c.received.startsWith("HTTP/1.1 200 ")
           || (c.received.startsWith("HTTP/1.1 503 ") && c.received.contains("\r\nRetry-After: "));
}

} // namespace

class TestHttpServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpServer> server;
    QString base;
    int handled = 0;

    // Where the clients of a row come from: this machine's loopback, or an
    // address that stands for another machine; false when that is needed and
    // the test runs outside a network namespace.
    static bool source(bool fromLan, QHostAddress &address)
    {
        address = fromLan ? lanAddress() : QHostAddress();
        return !fromLan || !address.isNull();
    }

Q_SIGNALS:
    void release();

private:
    // Far more than the system takes from one write: 6 MiB of one text.
    static QByteArray bigBody(const QByteArray &text) { return text.repeated((6 << 20) / qMax<qsizetype>(1, text.size())); }
    static QList<QByteArray> partsOf(const QByteArray &sizes)
    {
        QList<QByteArray> parts;
        for (const QByteArray &size : sizes.split(','))
            parts.append(QByteArray(size.toInt(), char('a' + parts.size())));
        return parts;
    }
    static QCoro::Task<> echo(HttpExchangePtr ex)
    {
        const HttpBody body = co_await ex->readBody();
        if (!body.ok())
            co_return;
        ex->respond(200, ex->method() + ' ' + ex->path().toUtf8() + ' ' + body.bytes, "text/plain");
    }

private Q_SLOTS:
    void init()
    {
        handled = 0;
        server = std::make_unique<HttpServer>();
        server->addRoute("POST", "/echo", [this](HttpExchangePtr ex) { ++handled; return echo(ex); },
                         {.maxBodyBytes = 1000, .bodyTimeout = 300ms});
        server->addRoute("GET", "/hello", [](HttpExchangePtr ex) -> QCoro::Task<> {
            ex->respondJson(200, Json{{"hello", "world"}});
            co_return;
        });
        server->addRoute("POST", "/slow", [this](HttpExchangePtr ex) -> QCoro::Task<> {
            ++handled;
            co_await qCoro(this, &TestHttpServer::release);
            ex->respond(200, "done");
        }, {.oneAtATime = true});
        server->addRoute("GET", "/hold", [this](HttpExchangePtr ex) -> QCoro::Task<> {
            ++handled;
            co_await qCoro(this, &TestHttpServer::release);
            ex->respond(200, "held");
        });
        server->addRoute("GET", "/big", [](HttpExchangePtr ex) -> QCoro::Task<> {
            ex->respond(200, bigBody(ex->head().query), "text/plain");
            co_return;
        });
        // The body in parts of the sizes listed in the query, each of a letter of its own.
        server->addRoute("GET", "/parts", [](HttpExchangePtr ex) -> QCoro::Task<> {
            const QList<QByteArray> parts = partsOf(ex->head().query);
            ex->respondInParts(200, parts, "text/plain");
            co_return;
        });
        server->addRoute("POST", "/guarded", [this](HttpExchangePtr ex) -> QCoro::Task<> {
            ++handled;
            if (ex->declaredLength().value_or(0) > 10) {
                ex->refuseAndDrain(413, R"({"status":"error","message":"too big"})");
                co_return;
            }
            ex->respond(204);
        }, {.maxBodyBytes = 1 << 20, .handlerChecks = true});
        QVERIFY(server->listen(QHostAddress::LocalHost, 0));
        base = QStringLiteral("http://127.0.0.1:%1").arg(server->serverPort());
        if (!kelzo::test::curlAvailable())
            QSKIP("curl is not installed");
    }
    void cleanup() { server.reset(); }

    void routesAndKeepAlive()
    {
        // Two requests in one curl run share one connection.
        auto r = runCurl({base + "/hello", base + "/hello", "-w", "|%{num_connects}"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(R"({"hello":"world"}|1)") && r.out.contains(R"({"hello":"world"}|0)"), r.out);

        r = runCurl({"-d", "abc", base + "/echo?x=1"});
        QCOMPARE(r.status(), 200);
        QCOMPARE(r.body(), QByteArray("POST /echo abc"));

        r = runCurl({base + "/echo"});  // GET on a POST route
        QCOMPARE(r.status(), 404);
        QCOMPARE(r.body(), QByteArray());
    }

    void pipelinedRequestsAnsweredInOrder()
    {
        RawClient c(server->serverPort());
        c.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n\r\nA"
               "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nB\r\n0\r\n\r\n"
               "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE(c.responses(), 3);
        QVERIFY(c.received.indexOf("POST /echo A") < c.received.indexOf("POST /echo B"));
        QVERIFY(c.received.indexOf("POST /echo B") < c.received.indexOf("hello"));
        QVERIFY(!c.closed);
    }

    // Answers the system takes only in part go out whole and in order, the
    // next one behind the rest of the one before.
    void largeAnswersWholeAndInOrder()
    {
        RawClient c(server->serverPort());
        c.send("GET /big?first HTTP/1.1\r\nHost: x\r\n\r\nGET /big?second HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray expected;
        for (const QByteArray &text : {QByteArray("first"), QByteArray("second")})
            expected += "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                        + QByteArray::number(bigBody(text).size()) + "\r\n\r\n" + bigBody(text);
        QTRY_VERIFY_WITH_TIMEOUT(c.received.size() >= expected.size() || c.closed, 30000);
        QVERIFY(c.received == expected);
        QVERIFY(!c.closed);
    }

    void answersInPartsWholeAndInOrder_data()
    {
        QTest::addColumn<QByteArray>("sizes");
        QTest::newRow("one part") << QByteArray("7");
        QTest::newRow("small parts") << QByteArray("1,2,3");
        QTest::newRow("an empty part between") << QByteArray("5,0,5");
        QTest::newRow("parts beyond what the system takes at once") << QByteArray("3000000,1,3000000");
    }

    // A body in parts arrives as the parts joined, and the next answer behind it.
    void answersInPartsWholeAndInOrder()
    {
        QFETCH(QByteArray, sizes);
        RawClient c(server->serverPort());
        c.send("GET /parts?" + sizes + " HTTP/1.1\r\nHost: x\r\n\r\nGET /hello HTTP/1.1\r\nHost: x\r\n\r\n");
        const QByteArray body = partsOf(sizes).join();
        const QByteArray hello = R"({"hello":"world"})";
        const QByteArray expected = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                    + QByteArray::number(body.size()) + "\r\n\r\n" + body
                                    + "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                      "Content-Length: " + QByteArray::number(hello.size()) + "\r\n\r\n" + hello;
        QTRY_VERIFY_WITH_TIMEOUT(c.received.size() >= expected.size() || c.closed, 30000);
        QVERIFY(c.received == expected);
        QVERIFY(!c.closed);
    }

    void oversizeRefusedBeforeReading_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray big(4 * 1024 * 1024, 'x');
        // Declared lengths above the cap are refused at once; the upload is drained, so curl reads the answer.
        QTest::newRow("declared, server check") << QStringList{"-H", "Expect:", "--data-binary", "@-", "/echo"}
                                                << QByteArray("request body too large");
        QTest::newRow("declared, handler check") << QStringList{"-H", "Expect:", "--data-binary", "@-", "/guarded"}
                                                 << QByteArray("too big");
        QTest::newRow("chunked, passes cap while read")
            << QStringList{"-H", "Transfer-Encoding: chunked", "--data-binary", "@-", "/echo"}
            << QByteArray("request body too large");
        QTest::newRow("with 100-continue, no body sent") << QStringList{"-H", "Expect: 100-continue", "--data-binary", "@-", "/echo"}
                                                          << QByteArray("request body too large");
    }
    void oversizeRefusedBeforeReading()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, expected);
        args.last() = base + args.last();
        QProcess curl;
        QEventLoop loop;
        connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
        curl.start("curl", QStringList{"-sS", "-w", "\n%{http_code}"} + args);
        QVERIFY(curl.waitForStarted());
        curl.write(QByteArray(4 * 1024 * 1024, 'x'));
        curl.closeWriteChannel();
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray out = curl.readAllStandardOutput();
        QVERIFY2(out.endsWith("\n413"), out + curl.readAllStandardError());
        QVERIFY2(out.contains(expected), out);
    }

    void declaredTooLargeAnsweredWithoutBody()
    {
        // No body byte is ever sent: an answer proves the server did not wait for one.
        RawClient c(server->serverPort());
        c.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 50000000\r\n\r\n");
        QTRY_VERIFY(c.received.contains("\r\n\r\n{\"status\":\"error\",\"message\":\"request body too large\"}"));
        QVERIFY(c.received.startsWith("HTTP/1.1 413 Payload Too Large\r\n"));
        QVERIFY(c.received.contains("Connection: close"));
        QCOMPARE(handled, 0);
    }

    void readTimeouts_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("body stalls") << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n0123456789")
                                     << QByteArray("HTTP/1.1 408 Request Timeout");
        QTest::newRow("head stalls") << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-")
                                     << QByteArray("HTTP/1.1 408 Request Timeout");
        QTest::newRow("malformed head") << QByteArray("NOT HTTP AT ALL\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("head too large") << "GET /hello HTTP/1.1\r\nX-Fill: " + QByteArray(70000, 'a') + "\r\n\r\n"
                                        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    }
    void readTimeouts()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        server->setHeadTimeout(300ms);
        RawClient c(server->serverPort());
        c.send(request);
        QTRY_VERIFY(c.closed);
        QVERIFY2(c.received.startsWith(statusLine), c.received);
    }

    // A client that keeps sending, one byte at a time, is cut off at the
    // deadline of the part it is on; other clients are served meanwhile.
    void tricklingSenderCutOff_data()
    {
        QTest::addColumn<QByteArray>("atOnce");
        QTest::addColumn<QByteArray>("trickled");
        QTest::newRow("head") << QByteArray()
                              << "GET /hello HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(900, 'a') + "\r\n\r\n";
        QTest::newRow("body") << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 900\r\n\r\n")
                              << QByteArray(900, 'b');
    }
    void tricklingSenderCutOff()
    {
        QFETCH(QByteArray, atOnce);
        QFETCH(QByteArray, trickled);
        server->setHeadTimeout(300ms);
        RawClient slow(server->serverPort());
        slow.send(atOnce);
        qsizetype sent = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &slow.socket, [&] {
            if (sent < trickled.size() && !slow.closed)
                slow.send(trickled.mid(sent++, 1));
        });
        tick.start(20ms);
        QTRY_VERIFY(sent > 3);
        QCOMPARE(runCurl({base + "/hello"}).status(), 200);
        QTRY_VERIFY(slow.closed);
        tick.stop();
        QVERIFY2(slow.received.startsWith("HTTP/1.1 408 Request Timeout"), slow.received);
        QVERIFY(sent < trickled.size());
    }

    // Connections busy with a request fill the cap; one more is answered 503
    // with a Retry-After and closed; a freed place is taken again. The cap per
    // peer holds for other machines; a loopback address meets the higher cap
    // of this machine's peers instead.
    void connectionCaps_data()
    {
        QTest::addColumn<int>("perServer");
        QTest::addColumn<int>("perPeer");
        QTest::addColumn<bool>("fromLan");
        QTest::addColumn<bool>("capped");
        QTest::newRow("per server") << 2 << 10 << false << true;
        QTest::newRow("per peer") << 10 << 2 << true << true;
        QTest::newRow("per peer, this machine") << 10 << 2 << false << false;
    }
    void connectionCaps()
    {
        QFETCH(int, perServer);
        QFETCH(int, perPeer);
        QFETCH(bool, fromLan);
        QFETCH(bool, capped);
        QHostAddress address;
        if (!source(fromLan, address))
            QSKIP("no network namespace here for a second address of this machine");
        server->setMaxConnections(perServer);
        server->setMaxConnectionsPerPeer(perPeer);
        const QByteArray slow = "POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
        const QByteArray hello = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";
        auto first = std::make_unique<RawClient>(server->serverPort(), address);
        first->send(slow);
        QTRY_COMPARE(handled, 1);
        // The second was answered once and is busy again.
        RawClient second(server->serverPort(), address);
        second.send(hello);
        QTRY_COMPARE(second.responses(), 1);
        second.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE(handled, 2);

        RawClient excess(server->serverPort(), address);
        excess.send(hello);
        if (!capped) {
            QTRY_COMPARE(excess.responses(), 1);
            QVERIFY(excess.received.contains(R"({"hello":"world"})"));
            QCOMPARE(server->connectionCount(), 3);
            Q_EMIT release();
            return;
        }
        QTRY_VERIFY(excess.closed);
        QVERIFY2(excess.received.startsWith("HTTP/1.1 503 Service Unavailable\r\n"), excess.received);
        QVERIFY(excess.received.contains("\r\nRetry-After: 1\r\n"));
        QVERIFY(excess.received.endsWith(R"({"status":"error","message":"too many connections; try again shortly"})"));
        QCOMPARE(server->connectionCount(), 2);
        QVERIFY(!first->closed && !second.closed);

        // Gone, not only done sending: a client that ends its stream holds its
        // place until its answer has gone.
        test::resetConnection(first->socket);
        first.reset();
        QTRY_COMPARE(server->connectionCount(), 1);
        // The refused one held a place of its peer until it closed.
        QTRY_COMPARE(server->openConnectionCount(), 1);
        RawClient next(server->serverPort(), address);
        next.send(hello);
        QTRY_COMPARE(next.responses(), 1);
        QVERIFY(next.received.contains(R"({"hello":"world"})"));
        Q_EMIT release();
    }

    // Idle connections (never asked anything, or waiting between requests)
    // never keep a new one out: at a cap the one idle the longest is closed,
    // and the log counts it.
    void idleConnectionsMakeRoom_data()
    {
        QTest::addColumn<int>("perServer");
        QTest::addColumn<int>("perPeer");
        QTest::addColumn<bool>("askedBefore");
        QTest::addColumn<bool>("fromLan");
        QTest::newRow("per server, silent") << 3 << 10 << false << false;
        QTest::newRow("per peer, silent") << 10 << 3 << false << true;
        QTest::newRow("per server, kept alive") << 3 << 10 << true << false;
        QTest::newRow("per peer, kept alive") << 10 << 3 << true << true;
    }
    void idleConnectionsMakeRoom()
    {
        QFETCH(int, perServer);
        QFETCH(int, perPeer);
        QFETCH(bool, askedBefore);
        QFETCH(bool, fromLan);
        QHostAddress address;
        if (!source(fromLan, address))
            QSKIP("no network namespace here for a second address of this machine");
        server->setMaxConnections(perServer);
        server->setMaxConnectionsPerPeer(perPeer);
        // Without a grace any connection waiting for a request may go.
        server->setIdleGrace(0ms);
        kelzo::test::LogCapture log;
        const QByteArray hello = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 3; ++i) {
            idle.push_back(std::make_unique<RawClient>(server->serverPort(), address));
            QTRY_VERIFY(idle.back()->socket.state() == QAbstractSocket::ConnectedState);
            if (askedBefore) {
                idle.back()->send(hello);
                QTRY_COMPARE(idle.back()->responses(), 1);
            }
            QTRY_COMPARE(server->connectionCount(), i + 1);
        }
        // Each newcomer stays, idle after its answer, so every round is at the cap.
        std::vector<std::unique_ptr<RawClient>> fresh;
        for (int round = 0; round < 3; ++round) {
            fresh.push_back(std::make_unique<RawClient>(server->serverPort(), address));
            fresh.back()->send(hello);
            QTRY_COMPARE(fresh.back()->responses(), 1);
            QVERIFY2(fresh.back()->received.contains(R"({"hello":"world"})"), fresh.back()->received);
            // The oldest idle one made room, without an answer of its own.
            QTRY_VERIFY(idle[size_t(round)]->closed);
            QCOMPARE(idle[size_t(round)]->responses(), askedBefore ? 1 : 0);
            for (size_t later = size_t(round) + 1; later < idle.size(); ++later)
                QVERIFY(!idle[later]->closed);
            QCOMPARE(server->connectionCount(), 3);
        }
        for (const auto &c : fresh)
            QVERIFY(!c->closed);
        server.reset();  // writes out what was counted
        int closed = 0;
        static const QRegularExpression counted(QStringLiteral("closed (\\d+) idle to make room"));
        for (const QString &line : log.lines())
            closed += counted.match(line).captured(1).toInt();
        QCOMPARE(closed, 3);
    }

    // A connection that has not waited the grace, or whose request has begun
    // to come within the head grace, is not closed to make room: the newcomer
    // is refused instead, with a Retry-After.
    void recentOrBusyConnectionsStay()
    {
        server->setMaxConnections(2);
        server->setIdleGrace(1h);
        server->setHeadGrace(1h);
        RawClient silent(server->serverPort());
        RawClient started(server->serverPort());
        started.send("GET /hello HTTP/1.1\r\n");
        QTRY_COMPARE(server->connectionCount(), 2);
        RawClient excess(server->serverPort());
        excess.send("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_VERIFY(excess.closed);
        QVERIFY2(excess.received.startsWith("HTTP/1.1 503 Service Unavailable\r\n"), excess.received);
        QVERIFY(excess.received.contains("\r\nRetry-After: 1\r\n"));
        QVERIFY(!silent.closed && !started.closed);
        started.send("Host: x\r\n\r\n");
        QTRY_COMPARE(started.responses(), 1);
    }

    // A new connection that sends nothing whole is closed after a short while
    // (408 when it began a head), whatever the idle time-out.
    void firstRequestHasADeadline_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("silent") << QByteArray() << QByteArray();
        QTest::newRow("half a head") << QByteArray("GET /hello HTTP/1.1\r\n") << QByteArray("HTTP/1.1 408 Request Timeout");
    }
    void firstRequestHasADeadline()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, received);
        server->setFirstRequestTimeout(300ms);
        RawClient c(server->serverPort());
        c.send(sent);
        QTRY_VERIFY(c.closed);
        QVERIFY2(c.received.startsWith(received) && (received.isEmpty() == c.received.isEmpty()), c.received);
    }

    // Refusals are logged as one count per interval, not one line each.
    void refusalsLoggedAsACount()
    {
        server->setMaxConnections(1);
        server->setRefusalLogInterval(3s);
        RawClient busy(server->serverPort());
        busy.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        QTRY_COMPARE(handled, 1);
        kelzo::test::LogCapture log;
        std::vector<std::unique_ptr<RawClient>> refused;
        for (int i = 0; i < 12; ++i)
            refused.push_back(std::make_unique<RawClient>(server->serverPort()));
        for (const auto &c : refused)
            QTRY_VERIFY(c->closed);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("refused 11 more in the last 3 s")), 10000);
        QCOMPARE(log.lines().filter(QStringLiteral("too many connections")).size(), 2);
        Q_EMIT release();
    }

    // A thousand clients of this machine at once, while the requests being
    // served are held: each reads a status line, its answer or a refusal with
    // a Retry-After; none is dropped or reset.
    void everyConnectionAnswered()
    {
        constexpr int clients = 1024;
        // Each client and its server end are open files of this process.
        if (!allowOpenFiles(2 * clients + 256))
            QSKIP("the hard limit of open files is below 2,304: too low for 1,024 clients and their server ends");
        // The clients and the server share this event loop: on a loaded
        // machine a client's request can leave its buffer seconds after the
        // server took the connection, which the idle rule must not take for
        // a client that sends nothing.
        server->setIdleGrace(1h);
        server->setHeadGrace(1h);
        std::vector<std::unique_ptr<RawClient>> all;
        all.reserve(clients);
        for (int i = 0; i < clients; ++i) {
            all.push_back(std::make_unique<RawClient>(server->serverPort()));
            all.back()->send("GET /hold HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        }
        const auto closedCount = [&] {
            return int(std::count_if(all.begin(), all.end(), [](const auto &c) { return c->closed; }));
        };
        QTRY_VERIFY_WITH_TIMEOUT(handled > 0 && closedCount() + handled == clients, 120000);
        Q_EMIT release();
        QTRY_COMPARE_WITH_TIMEOUT(closedCount(), clients, 60000);
        int ok = 0;
        for (const auto &c : all) {
            QVERIFY2(answered(*c), c->received.isEmpty() ? "closed without a status line" : c->received.constData());
            ok += c->received.startsWith("HTTP/1.1 200 ") ? 1 : 0;
        }
        QCOMPARE(ok, handled);
    }

    // One program of this machine opens a connection every 5 ms and sends
    // nothing; it holds at most its own share, so another client's requests
    // are all answered, and its own excess is refused with a status line.
    void idleChurnLeavesOthersServed()
    {
        // All of the churner's connections stay younger than the grace.
        server->setIdleGrace(1h);
        const QHostAddress churner(QStringLiteral("127.0.0.2"));
        std::vector<std::unique_ptr<RawClient>> idle;
        QTimer churn;
        connect(&churn, &QTimer::timeout, this, [&] {
            idle.push_back(std::make_unique<RawClient>(server->serverPort(), churner));
        });
        churn.start(5ms);
        QTRY_VERIFY(int(idle.size()) > server->maxConnections() + 16
                    && server->connectionCount() >= server->maxConnectionsPerLocalPeer());
        for (int ping = 0; ping < 20; ++ping) {
            RawClient agent(server->serverPort());
            agent.send("GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            QTRY_VERIFY(agent.closed);
            QVERIFY2(agent.received.startsWith("HTTP/1.1 200 "), agent.received.isEmpty() ? "no status line" : agent.received.constData());
        }
        churn.stop();
        QVERIFY(server->connectionCount() <= server->maxConnectionsPerLocalPeer() + 1);
        for (const auto &c : idle) {
            if (c->closed)
                QVERIFY2(answered(*c), c->received.isEmpty() ? "closed without a status line" : c->received.constData());
        }
    }

    // The same, with the churner on the address every local client has: an
    // agent that pings every 100 ms, each time on a new connection, still
    // finds room beside connections that have sent nothing.
    void idleChurnBesideAgentOnOneAddress()
    {
        std::vector<std::unique_ptr<RawClient>> idle;
        QTimer churn;
        connect(&churn, &QTimer::timeout, this, [&] {
            idle.push_back(std::make_unique<RawClient>(server->serverPort()));
        });
        churn.start(5ms);
        QTRY_VERIFY(server->connectionCount() >= server->maxConnectionsPerLocalPeer());
        constexpr int pingCount = 100;
        std::vector<std::unique_ptr<RawClient>> pings;
        QTimer ping;
        connect(&ping, &QTimer::timeout, this, [&] {
            if (int(pings.size()) == pingCount)
                return;
            pings.push_back(std::make_unique<RawClient>(server->serverPort()));
            pings.back()->send("GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        });
        ping.start(100ms);
        const auto allClosed = [&] {
            return int(pings.size()) == pingCount
                   && std::all_of(pings.begin(), pings.end(), [](const auto &c) { return c->closed; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 120000);
        churn.stop();
        int ok = 0;
        for (const auto &c : pings) {
            QVERIFY2(answered(*c), c->received.isEmpty() ? "closed without a status line" : c->received.constData());
            ok += c->received.startsWith("HTTP/1.1 200 ") ? 1 : 0;
        }
        QVERIFY2(ok >= 95, QByteArray::number(ok) + " of 100 pings answered 200");
    }

    // 40 slow heads and 10 slow bodies from one peer hold no more than that
    // peer's share: another peer's 16 requests held at once are all served.
    void slowSendersHoldTheirPeersShare()
    {
        server->addRoute("POST", "/upload", echo, {.maxBodyBytes = 1 << 20, .bodyTimeout = 1h});
        // Slow heads and bodies stay put: only the share per peer makes room here.
        server->setClientLimits({.rateWindow = 1h});
        server->setHeadTimeout(1h);
        server->setFirstRequestTimeout(1h);
        server->setHeadGrace(1h);
        const QHostAddress slowPeer(QStringLiteral("127.0.0.2"));
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < 50; ++i) {
            slow.push_back(std::make_unique<RawClient>(server->serverPort(), slowPeer));
            slow.back()->send(i < 40 ? QByteArray("GET /hello HTTP/1.1\r\nHost: x\r\nX-Slow: ")
                                     : QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n"));
        }
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] {
            for (const auto &c : slow)
                if (!c->closed)
                    c->send("a");
        });
        trickle.start(500ms);
        const auto closedCount = [&] {
            return int(std::count_if(slow.begin(), slow.end(), [](const auto &c) { return c->closed; }));
        };
        QTRY_COMPARE(server->connectionCount() + closedCount(), 50);
        QCOMPARE(server->connectionCount(), server->maxConnectionsPerLocalPeer());
        for (const auto &c : slow) {
            if (c->closed)
                QVERIFY2(answered(*c), c->received.isEmpty() ? "closed without a status line" : c->received.constData());
        }

        const QHostAddress otherPeer(QStringLiteral("127.0.0.3"));
        std::vector<std::unique_ptr<RawClient>> others;
        for (int i = 0; i < 16; ++i) {
            others.push_back(std::make_unique<RawClient>(server->serverPort(), otherPeer));
            others.back()->send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
        }
        QTRY_COMPARE(handled, 16);
        Q_EMIT release();
        for (const auto &c : others) {
            QTRY_COMPARE(c->responses(), 1);
            QVERIFY2(c->received.startsWith("HTTP/1.1 200 "), c->received);
        }
        trickle.stop();
    }

    void idleConnectionClosedQuietly()
    {
        server->setIdleTimeout(200ms);
        RawClient c(server->serverPort());
        QTRY_VERIFY(c.closed);
        QCOMPARE(c.received, QByteArray());
    }

    void servedConnectionOutlivesItsIdleTimeout()
    {
        // A request being answered holds its connection past the idle
        // timeout; each answer starts the idle time afresh, and once the
        // connection falls quiet it is closed without a word.
        server->setIdleTimeout(800ms);
        // Their idle connections closing show that the time has passed.
        HttpServer longer;
        longer.setIdleTimeout(1000ms);
        HttpServer shorter;
        shorter.setIdleTimeout(150ms);
        QVERIFY(longer.listen(QHostAddress::LocalHost, 0) && shorter.listen(QHostAddress::LocalHost, 0));
        RawClient c(server->serverPort());
        c.send("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE(c.responses(), 1);
        c.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE(handled, 1);
        RawClient pastIdle(longer.serverPort());
        QTRY_VERIFY(pastIdle.closed);
        QVERIFY(!c.closed);
        Q_EMIT release();
        QTRY_COMPARE(c.responses(), 2);
        // The next request comes a while into the idle time, well before its end.
        RawClient aWhile(shorter.serverPort());
        QTRY_VERIFY(aWhile.closed);
        QVERIFY(!c.closed);
        c.send("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE(c.responses(), 3);
        QTRY_VERIFY(c.closed);
        QCOMPARE(c.responses(), 3);
        QVERIFY2(c.received.endsWith(R"({"hello":"world"})"), c.received);
    }

    void oneRequestAtATimePerRoute()
    {
        RawClient first(server->serverPort());
        first.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        QTRY_COMPARE(handled, 1);

        auto r = runCurl({"-X", "POST", base + "/slow"});
        QCOMPARE(r.status(), 503);
        QCOMPARE(r.body(), QByteArray(R"({"status":"error","message":"busy"})"));
        r = runCurl({base + "/hello"});  // other routes are served meanwhile
        QCOMPARE(r.status(), 200);

        Q_EMIT release();
        QTRY_VERIFY(first.received.endsWith("done"));
        RawClient again(server->serverPort());  // free again: admitted
        again.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        QTRY_COMPARE(handled, 2);
        Q_EMIT release();
        QTRY_VERIFY(again.received.endsWith("done"));
    }

    void stopClosesEveryConnection()
    {
        RawClient idle(server->serverPort());
        idle.send("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE(idle.responses(), 1);
        RawClient busy(server->serverPort());
        busy.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        RawClient uploading(server->serverPort());
        uploading.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 900\r\n\r\nabc");
        QTRY_COMPARE(handled, 2);
        QCOMPARE(server->connectionCount(), 3);

        server->close();
        QVERIFY(!server->isListening());
        QTRY_VERIFY(idle.closed && busy.closed && uploading.closed);
        QCOMPARE(server->connectionCount(), 0);
        Q_EMIT release();  // the held handler ends on a dropped connection without harm
        QCOMPARE(busy.responses(), 0);
    }

    void refusalSeenByQtClient()
    {
        // The second request goes over the kept-alive connection of the first.
        QNetworkAccessManager manager;
        QNetworkReply *first = manager.get(QNetworkRequest(QUrl(base + "/hello")));
        QTRY_VERIFY(first->isFinished());
        QCOMPARE(first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete first;
        QNetworkRequest request(QUrl(base + "/guarded"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = manager.post(request, QByteArray(20, 'x'));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 413);
        QCOMPARE(reply->readAll(), QByteArray(R"({"status":"error","message":"too big"})"));
        delete reply;
    }

    // A client that shuts its sending side once its request is whole (a
    // script's `nc -N`, a raw-socket agent) is answered, whatever shape its
    // request had and however long the answer takes; the connection closes
    // after the last answer.
    void halfClosingClientsAreAnswered_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArrayList>("answers");
        QTest::addColumn<bool>("held");
        const QByteArray hello = R"({"hello":"world"})";
        QTest::newRow("HTTP/1.1") << QByteArray("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArrayList{hello} << false;
        QTest::newRow("HTTP/1.0") << QByteArray("GET /hello HTTP/1.0\r\n\r\n") << QByteArrayList{hello} << false;
        QTest::newRow("a body") << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi")
                                << QByteArrayList{"POST /echo hi"} << false;
        QTest::newRow("two pipelined")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n\r\naGET /hello HTTP/1.1\r\nHost: x\r\n\r\n")
            << QByteArrayList{"POST /echo a", hello} << false;
        QTest::newRow("an answer that waits") << QByteArray("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n")
                                              << QByteArrayList{"held"} << true;
        QTest::newRow("an answer larger than the system takes at once")
            << QByteArray("GET /big?0123456789 HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArrayList{bigBody("0123456789")}
            << false;
    }
    void halfClosingClientsAreAnswered()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArrayList, answers);
        QFETCH(bool, held);
        test::HalfClosingClient client(server->serverPort(), request);
        if (held) {
            QTRY_COMPARE(handled, 1);
            // Once the server knows the client ended its stream, the
            // connection holds no place, and the answer still goes out.
            QTRY_COMPARE(server->connectionCount(), 0);
            QCOMPARE(server->openConnectionCount(), 1);
            Q_EMIT release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 10000);
        QVERIFY(client.ended);
        QVERIFY2(client.responses() == int(answers.size()), client.received.left(600).constData());
        qsizetype at = 0;
        for (const QByteArray &answer : std::as_const(answers)) {
            at = client.received.indexOf("\r\n\r\n" + answer, at);
            QVERIFY2(at >= 0, client.received.left(300).constData());
        }
        QVERIFY(client.received.endsWith(answers.last()));
        QVERIFY(client.received.contains("\r\nConnection: close\r\n"));
        QTRY_COMPARE(server->openConnectionCount(), 0);
    }

    // A connection leaves the server's list as soon as its socket closes,
    // however it closed: those that waited beyond the bound and whose
    // clients went meanwhile never hold the server's places, and taking
    // starts again once there is room.
    void closedConnectionsLeaveTheList_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }
    void closedConnectionsLeaveTheList()
    {
        QFETCH(bool, reset);
        HttpServer bounded;
        bounded.setMaxOpenConnections(2);
        bounded.addRoute("GET", "/hold", [this](HttpExchangePtr ex) -> QCoro::Task<> {
            ++handled;
            co_await qCoro(this, &TestHttpServer::release);
            ex->respond(200, "held");
        });
        bounded.addRoute("GET", "/hello", [](HttpExchangePtr ex) -> QCoro::Task<> {
            ex->respond(200, "hello");
            co_return;
        });
        QVERIFY(bounded.listen(QHostAddress::LocalHost, 0));
        const QByteArray hold = "GET /hold HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray hello = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";
        RawClient first(bounded.serverPort());
        RawClient second(bounded.serverPort());
        first.send(hold);
        second.send(hold);
        QTRY_COMPARE(handled, 2);
        // Beyond the bound: they wait to be taken, and leave before they are.
        std::vector<std::unique_ptr<RawClient>> waiting;
        for (int i = 0; i < 4; ++i) {
            waiting.push_back(std::make_unique<RawClient>(bounded.serverPort()));
            waiting.back()->send(hello);
        }
        for (const auto &client : waiting)
            QTRY_VERIFY(client->socket.state() == QAbstractSocket::ConnectedState && client->socket.bytesToWrite() == 0);
        for (const auto &client : waiting) {
            if (reset)
                test::resetConnection(client->socket);
            else
                client->socket.close();
        }
        QCOMPARE(bounded.openConnectionCount(), 2);
        Q_EMIT release();
        QTRY_COMPARE(first.responses(), 1);
        QTRY_COMPARE(second.responses(), 1);
        first.socket.close();
        second.socket.close();
        QTRY_COMPARE(bounded.openConnectionCount(), 0);
        RawClient probe(bounded.serverPort());
        probe.send(hello);
        QTRY_COMPARE(probe.responses(), 1);
        QVERIFY(probe.received.endsWith("hello"));
    }

    // An answer its client takes nothing of (it never reads) is dropped
    // after the write time-out, with its connection, whether the connection
    // was to stay open or to close after it.
    void answerNobodyTakesIsDropped_data()
    {
        QTest::addColumn<QByteArray>("request");
        // More than the system's buffers on both ends hold.
        QTest::newRow("kept alive") << QByteArray("GET /parts?16777216 HTTP/1.1\r\nHost: x\r\n\r\n");
        QTest::newRow("closing after it")
            << QByteArray("GET /parts?16777216 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    void answerNobodyTakesIsDropped()
    {
        QFETCH(QByteArray, request);
        server->setClientLimits({.rateWindow = 500ms});
        // The idle close comes first and waits for the answer to go.
        server->setIdleTimeout(100ms);
        test::LogCapture log;
        QTcpSocket client;
        // It takes the first bytes and then nothing more.
        client.setReadBufferSize(1024);
        client.connectToHost(QHostAddress::LocalHost, server->serverPort());
        QVERIFY(client.waitForConnected(5000));
        client.write(request);
        QTRY_COMPARE(server->openConnectionCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnectionCount(), 0, 10000);
        QVERIFY(log.contains("[http] closed a connection from 127.0.0.1: it took none of its answer for 0.5 s"));
    }

    // One peer opens more connections than the server holds open, asks each
    // for an 8 MiB answer and ends its side, reading nothing: it holds no more
    // than its own share of places, whatever its connections are doing, and
    // another peer's request is answered. (The answer is one buffer shared by
    // all; the peer opens a quarter of the open files the test may have, and
    // 76 more, when that is fewer than 1,100.)
    void halfClosedPeerLeavesRoomForOthers()
    {
        rlimit files{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &files) == 0);
        allowOpenFiles(files.rlim_max == RLIM_INFINITY ? 4800 : std::min<rlim_t>(4800, files.rlim_max));
        QVERIFY(getrlimit(RLIMIT_NOFILE, &files) == 0);
        const int hostile = int(std::min<rlim_t>(1100, std::max<rlim_t>(80, files.rlim_cur / 4) + 76));
        QVERIFY(rlim_t(2 * hostile + 200) < files.rlim_cur);
        HttpServer bounded;
        static const QByteArray eight(8 << 20, 'e');
        bounded.addRoute("GET", "/eight", [](HttpExchangePtr ex) -> QCoro::Task<> {
            ex->respond(200, eight, "text/plain");
            co_return;
        });
        bounded.addRoute("GET", "/hello", [](HttpExchangePtr ex) -> QCoro::Task<> {
            ex->respond(200, "hello");
            co_return;
        });
        // No window passes here: only the peer's share can make room.
        bounded.setClientLimits({.rateWindow = 1h});
        QVERIFY(bounded.listen(QHostAddress::LocalHost, 0));
        // Each connection is opened once the one before has sent its request
        // and ended its side.
        const QHostAddress hostilePeer(QStringLiteral("127.0.0.2"));
        std::vector<std::unique_ptr<test::HalfClosingClient>> held;
        QTimer pace;
        connect(&pace, &QTimer::timeout, this, [&] {
            if (!held.empty() && !held.back()->ended && !held.back()->closed)
                return;
            if (int(held.size()) == hostile) {
                pace.stop();
                return;
            }
            held.push_back(std::make_unique<test::HalfClosingClient>(
                bounded.serverPort(), QByteArray("GET /eight HTTP/1.1\r\nHost: x\r\n\r\n"), hostilePeer));
            // It takes a byte of the answer at most.
            disconnect(&held.back()->socket, &QTcpSocket::readyRead, nullptr, nullptr);
            held.back()->socket.setReadBufferSize(1);
        });
        pace.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(!pace.isActive(), 120000);
        QTRY_VERIFY(std::all_of(held.begin(), held.end(), [](const auto &c) { return c->ended || c->closed; }));

        RawClient other(bounded.serverPort(), QHostAddress(QStringLiteral("127.0.0.3")));
        other.send("GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(other.closed, 10000);
        QVERIFY2(other.received.startsWith("HTTP/1.1 200 ") && other.received.endsWith("hello"), other.received.constData());
        QVERIFY(bounded.openConnectionCount() <= bounded.maxConnectionsPerLocalPeer() + 1);
    }

    // A client slower than the minimum rate holds its connection for a
    // window or two, however it keeps moving; one above it is served whole
    // across a window's end, a reader of a 16 MiB answer and a sender of a
    // 600 KB body alike.
    void minimumRate_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("window_ms");
        QTest::addColumn<int>("minRate");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("bytesPerTurn");
        QTest::addColumn<int>("turn_ms");
        QTest::addColumn<bool>("served");
        // A reader's progress shows only as the system's send buffer (some
        // megabytes on loopback) drains, and the first window takes what the
        // buffers hold: the rate of the slow reader, and the answer it reads,
        // are far above them. (A turn takes up to twice its bytes.) The
        // steady clients keep about eight times the rate, and their windows
        // are 3 s: this process may stall for a good part of one on a loaded
        // machine and they still move their window's bytes, while their
        // transfer outlasts the first window.
        QTest::newRow("reader below the rate") << false << 3000 << (8 << 20) << (64 << 20) << (256 << 10) << 250 << false;
        QTest::newRow("steady reader of 16 MiB") << false << 3000 << (512 << 10) << (16 << 20) << (192 << 10) << 50 << true;
        QTest::newRow("sender below the rate") << true << 400 << (40 << 10) << 600000 << 64 << 50 << false;
        QTest::newRow("steady sender of 600 KB") << true << 3000 << (20 << 10) << 600000 << (8 << 10) << 50 << true;
    }
    void minimumRate()
    {
        QFETCH(bool, upload);
        QFETCH(int, window_ms);
        QFETCH(int, minRate);
        QFETCH(int, bytes);
        QFETCH(int, bytesPerTurn);
        QFETCH(int, turn_ms);
        QFETCH(bool, served);
        const std::chrono::milliseconds window(window_ms);
        server->setClientLimits({.rateWindow = window, .minBytesPerSecond = minRate});
        server->addRoute("POST", "/upload", [](HttpExchangePtr ex) -> QCoro::Task<> {
            const HttpBody body = co_await ex->readBody();
            if (body.ok())
                ex->respond(200, QByteArray::number(body.bytes.size()), "text/plain");
        }, {.maxBodyBytes = 1 << 20, .bodyTimeout = 1h});
        test::LogCapture log;
        RawClient c(server->serverPort());
        if (!upload) {
            // It reads only on its turns.
            disconnect(&c.socket, &QTcpSocket::readyRead, nullptr, nullptr);
            c.socket.setReadBufferSize(bytesPerTurn);
        }
        c.send(upload ? "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(bytes) + "\r\n\r\n"
                      : "GET /parts?" + QByteArray::number(bytes) + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE(server->openConnectionCount(), 1);
        qint64 moved = 0;
        QTimer turn;
        connect(&turn, &QTimer::timeout, &c.socket, [&] {
            if (upload && moved < bytes && !c.closed) {
                const int n = int(std::min<qint64>(bytesPerTurn, bytes - moved));
                c.send(QByteArray(n, 'u'));
                moved += n;
            } else if (!upload) {
                const QByteArray got = c.socket.read(bytesPerTurn);
                moved += got.size();
                if (c.received.size() < 4096)
                    c.received += got.left(4096);
            }
        });
        turn.start(turn_ms);
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                + QByteArray::number(bytes) + "\r\n\r\n";
        if (served) {
            if (upload) {
                QTRY_VERIFY_WITH_TIMEOUT(c.responses() == 1 || c.closed, 30000);
                QVERIFY2(c.received.endsWith("\r\n\r\n" + QByteArray::number(bytes)), c.received.constData());
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(moved == head.size() + bytes || c.closed, 30000);
                QCOMPARE(moved, head.size() + bytes);
                QVERIFY(c.received.startsWith(head));
            }
            QVERIFY(!c.closed);
            QCOMPARE(server->openConnectionCount(), 1);
            return;
        }
        if (upload) {
            QTRY_VERIFY_WITH_TIMEOUT(c.closed, 10000);
            QVERIFY2(c.received.startsWith("HTTP/1.1 408 Request Timeout\r\n"), c.received.constData());
            QVERIFY(log.contains("[http] cut off a request body from 127.0.0.1: it sent"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(server->openConnectionCount(), 0, 10000);
            QVERIFY(log.contains("[http] closed a connection from 127.0.0.1: it took "));
        }
        QVERIFY(moved > 0);
    }

    void takenOverSocket()
    {
        server->addRoute("GET", "/raw", [](HttpExchangePtr ex) -> QCoro::Task<> {
            QTcpSocket *socket = ex->takeOverSocket();
            socket->write("HTTP/1.1 299 Custom\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
            co_return;
        });
        const auto r = runCurl({base + "/raw"});
        QCOMPARE(r.status(), 299);
        QCOMPARE(r.body(), QByteArray("ok"));
    }
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_http_server.moc"
