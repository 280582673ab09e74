// What one client can make the program's three servers hold (the agent
// endpoint, the web configuration and the sync receiver), each beside a
// client that behaves and is served as before: answers asked for ahead and
// never read, or read in gulps far apart; a body announced and never sent,
// beside a second sender; a chunk announced beyond the body's cap; requests
// sent ahead of an end of stream. The windows of the minimum rate are short
// where a test waits for one to pass, and long where only the bound under
// test may act.
#include "core/app/mcp_app_context_app.h"
#include "core/data/device_data.h"
#include "core/data/device_item.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_server.h"
#include "core/sync/sync_receive_server.h"
#include "core/crypto/password_hash.h"
#include "core/data/app_data.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_server.h"
#include "support/device_maps.h"
#include "support/mcp_login.h"
#include "support/sandbox.h"
#include "support/tcp_connections.h"
#include "support/wait_task.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <malloc.h>
#include <memory>
#include <sys/socket.h>
#include <vector>

using namespace kelzo;
using namespace std::chrono_literals;

namespace {

enum class Server { agent, webConfig, sync };

const QString kWebUser = QStringLiteral("installer");
const QString kWebPassword = QStringLiteral("bounded-clients");
// Devices in the list: the agent's and the web configuration's list of them
// is an answer of a few hundred kilobytes, built for each request.
constexpr int kDevices = 400;

qint64 statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Resident memory now, after the allocator gave back what it could, and the
// most it was since the peak was last set back to it.
qint64 residentBytes()
{
    malloc_trim(0);
    return statusField("VmRSS:");
}
bool restartPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
qint64 peakResidentBytes() { return statusField("VmHWM:"); }

// A client on a connection of its own. It reads everything, nothing (a byte
// at most), or 1 MiB at each gulp(); it can end its sending side once its
// requests are out.
class Client
{
public:
    enum class Reads { all, nothing, gulps };

    Client(quint16 port, Reads reads, const QHostAddress &from = QHostAddress())
    {
        if (reads == Reads::nothing)
            socket.setReadBufferSize(1);
        else if (reads == Reads::gulps)
            socket.setReadBufferSize(1 << 20);
        else
            QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { keep(socket.readAll()); });
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [this] { flush(); });
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, [this] { endWhenSent(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QByteArray &bytes, bool thenEnd = false)
    {
        m_pending += bytes;
        m_end = thenEnd;
        flush();
    }
    // Takes up to `most` bytes of what came.
    void gulp(qint64 most) { keep(socket.read(most)); }
    int answers() const { return int(head.count("HTTP/1.1 ")); }

    QTcpSocket socket;
    // What came, up to keepBytes of it, and how much came in all.
    QByteArray head;
    qint64 keepBytes = 65536;
    qint64 bytes = 0;
    bool ended = false;
    bool closed = false;

private:
    void keep(const QByteArray &got)
    {
        bytes += got.size();
        if (head.size() < keepBytes)
            head += got.left(keepBytes - head.size());
    }
    void flush()
    {
        if (socket.state() != QAbstractSocket::ConnectedState || m_pending.isEmpty())
            return;
        socket.write(std::exchange(m_pending, QByteArray()));
        endWhenSent();
    }
    void endWhenSent()
    {
        if (!m_end || ended || !m_pending.isEmpty() || socket.bytesToWrite() > 0)
            return;
        ended = true;
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    }

    QByteArray m_pending;
    bool m_end = false;
};

QByteArray webLogin()
{
    return "Authorization: Basic " + (kWebUser + u':' + kWebPassword).toUtf8().toBase64() + "\r\n";
}

QByteArray mcpCall(const QByteArray &body) { return test::mcpPost(body); }

// A request whose answer is large (the device list), for a server that has one.
QByteArray largeAnswerRequest(Server server)
{
    if (server == Server::agent)
        return mcpCall(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"kv2_list_devices","arguments":{}}})");
    return "GET /devices HTTP/1.1\r\nHost: x\r\n" + webLogin() + "\r\n";
}

} // namespace

class TestLanServersClientBounds : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<McpHttpServer> m_agent;
    int m_syncs = 0;
    // Run by the sync handler while it makes its outcome, when set.
    std::function<void()> m_whileSyncing;

    sync::SyncReceiveServer &receiver() { return m_sandbox->context().syncReceiver(); }
    WebConfigServer &webConfig() { return m_sandbox->context().webConfig(); }

    void startServers(const HttpClientLimits &limits)
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        AppContext &context = m_sandbox->context();
        test::waitTask(context.devices().initDatabase());
        QList<DeviceItem> devices;
        for (int i = 0; i < kDevices; ++i)
            devices.append(DeviceItem::fromMap(test::deviceRecordMap(
                -1, QStringLiteral("Room %1").arg(i), QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1), i, QString())));
        QCOMPARE(test::waitTask(context.devices().insertDevices(devices)).size(), kDevices);
        // A digest of few rounds: the login is checked at every request, and
        // these send hundreds.
        context.settings().setNow(webconfig::kUsernameKey, kWebUser);
        context.settings().setNow(webconfig::kPasswordKey, crypto::hashPassword(kWebPassword, 10));
        webConfig().setClientLimits(limits);
        QVERIFY(test::waitTask(webConfig().start(WebConfigServer::kUiClient, 0)));
        receiver().setClientLimits(limits);
        const sync::SyncHandler onSync = [this](SyncRequestPayload) -> QCoro::Task<SyncReceiveOutcome> {
            ++m_syncs;
            if (m_whileSyncing)
                m_whileSyncing();
            co_return SyncReceiveOutcome{false, true, QString()};
        };
        QVERIFY(receiver().start(0, onSync, nullptr, QStringLiteral("ui")));
        m_agent = std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), test::kMcpUser, test::kMcpPassword);
        m_agent->setClientLimits(limits);
        QVERIFY(m_agent->start(buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), nullptr)));
    }

    quint16 portOf(Server server)
    {
        switch (server) {
        case Server::agent: return quint16(*m_agent->boundPort());
        case Server::webConfig: return *webConfig().port();
        case Server::sync: return quint16(*receiver().port());
        }
        return 0;
    }

    // A small request each server answers at once, and what its answer ends with.
    QByteArray smallRequest(Server server)
    {
        switch (server) {
        case Server::agent:
            return mcpCall(R"({"jsonrpc":"2.0","id":7,"method":"ping"})");
        case Server::webConfig:
            return "GET /status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + webLogin() + "\r\n";
        case Server::sync:
            return syncRequest("Content-Length: 2\r\n\r\n[]");
        }
        return {};
    }
    static QByteArray smallAnswer(Server server)
    {
        switch (server) {
        case Server::agent: return R"({"jsonrpc":"2.0","id":7,"result":{}})";
        case Server::webConfig: return R"("running":true)";
        case Server::sync: return R"({"status":"applied","message":""})";
        }
        return {};
    }
    QByteArray syncRequest(const QByteArray &rest)
    {
        return "POST /sync-receive HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nx-kelzo-sync-token: "
               + receiver().token()->toUtf8() + "\r\n" + rest;
    }
    // The head of a request with a body to each server's upload route, then `rest`.
    QByteArray uploadHead(Server server, const QByteArray &rest)
    {
        switch (server) {
        case Server::agent:
            return "POST /mcp HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nAuthorization: Basic "
                   + (test::kMcpUser + u':' + test::kMcpPassword).toUtf8().toBase64() + "\r\n" + rest;
        case Server::webConfig:
            return "POST /submit HTTP/1.1\r\nHost: x\r\n" + webLogin() + rest;
        case Server::sync:
            return syncRequest(rest);
        }
        return {};
    }

    static void serverRows()
    {
        QTest::addColumn<Server>("server");
        QTest::newRow("agent endpoint") << Server::agent;
        QTest::newRow("web configuration") << Server::webConfig;
        QTest::newRow("sync receiver") << Server::sync;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_whileSyncing = nullptr;
        if (!m_sandbox)
            return;
        m_agent.reset();
        receiver().stop(QStringLiteral("ui"));
        test::waitTask(webConfig().stop(WebConfigServer::kUiClient));
        m_sandbox.reset();
    }

    // Four clients each send hundreds of requests for the device list in one
    // write. Those that read nothing hold at most a bound of unsent answers
    // each until the minimum rate closes them; one that takes 1 MiB at a time,
    // far apart, is served every answer with as little held. (The web
    // configuration makes its list slower than that reader takes it, so no
    // answer of it ever waits for that one; the sync receiver's answers are a
    // few dozen bytes.)
    void answersAskedAheadAreBounded_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addColumn<bool>("reads");
        QTest::newRow("agent endpoint, never read") << Server::agent << false;
        QTest::newRow("agent endpoint, read in gulps") << Server::agent << true;
        QTest::newRow("web configuration, never read") << Server::webConfig << false;
    }
    void answersAskedAheadAreBounded()
    {
        QFETCH(Server, server);
        QFETCH(bool, reads);
        // Windows that must move 40 KiB a second: of 3 s for the reader, which
        // takes 1 MiB every 250 ms, so a stall of this process for most of a
        // window leaves it above the rate; for those that never read, long
        // enough to answer most of their requests but for the bound (the web
        // configuration makes its list about five times slower). (The
        // program's windows are 30 s of 30 KiB.)
        const std::chrono::milliseconds window = reads ? 3000ms : server == Server::agent ? 2000ms : 5000ms;
        startServers(HttpClientLimits{.rateWindow = window, .minBytesPerSecond = 40 * 1024});
        const quint16 port = portOf(server);
        // One answer's size, asked on its own.
        Client one(port, Client::Reads::all);
        one.send(largeAnswerRequest(server));
        QTRY_VERIFY_WITH_TIMEOUT(one.answers() == 1 && one.head.contains("\r\n\r\n"), 10000);
        const qsizetype headEnd = one.head.indexOf("\r\n\r\n") + 4;
        const qint64 answerBytes =
            headEnd + one.head.mid(one.head.indexOf("Content-Length: ") + 16).split('\r').first().toLongLong();
        QTRY_COMPARE(one.bytes, answerBytes);
        QVERIFY(answerBytes > 100 * 1024);
        one.socket.close();

        // What answering them all at once would hold is several times the bound below.
        const int requests = int((reads ? 32 : 24) * (1 << 20) / answerBytes) + 1;
        const int clients = reads ? 1 : 4;
        const qint64 before = residentBytes();
        QVERIFY(restartPeak());
        std::vector<std::unique_ptr<Client>> pipelining;
        for (int i = 0; i < clients; ++i) {
            pipelining.push_back(std::make_unique<Client>(port, reads ? Client::Reads::gulps : Client::Reads::nothing));
            pipelining.back()->send(largeAnswerRequest(server).repeated(requests));
        }
        QTimer gulps;
        connect(&gulps, &QTimer::timeout, this, [&] {
            for (const auto &client : pipelining)
                client->gulp(1 << 20);
        });
        if (reads) {
            gulps.start(250ms);
            QTRY_VERIFY_WITH_TIMEOUT(pipelining.front()->bytes == requests * answerBytes || pipelining.front()->closed, 60000);
            QCOMPARE(pipelining.front()->bytes, requests * answerBytes);
            QVERIFY(!pipelining.front()->closed);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(test::connectionsServedOn(port), 0, 60000);
        }
        const qint64 grown = peakResidentBytes() - before;
        QVERIFY2(grown < (qint64(16) << 20), qPrintable(QStringLiteral("%1 MB more at the peak").arg(grown >> 20)));
    }

    // A sender announces a body and sends nothing more. It is cut off once a
    // window passes below the minimum rate, not after the route's minutes, and
    // the next sender is served; on the sync receiver, which takes one
    // request at a time, a second sender meanwhile is told it is busy.
    void announcedBodyNeverSent_data() { serverRows(); }
    void announcedBodyNeverSent()
    {
        QFETCH(Server, server);
        startServers(HttpClientLimits{.rateWindow = 300ms});
        const quint16 port = portOf(server);
        Client silent(port, Client::Reads::all);
        silent.send(uploadHead(server, "Content-Length: 1000\r\n\r\n"));
        if (server == Server::sync) {
            QTRY_VERIFY(receiver().port());
            Client second(port, Client::Reads::all);
            second.send(smallRequest(server));
            QTRY_VERIFY(second.closed);
            QVERIFY2(second.head.startsWith("HTTP/1.1 503 ") && second.head.contains("sync-receive busy"),
                     second.head.constData());
        }
        QTRY_VERIFY_WITH_TIMEOUT(silent.closed, 10000);
        QVERIFY2(silent.head.startsWith("HTTP/1.1 408 "), silent.head.constData());

        Client next(port, Client::Reads::all);
        next.send(smallRequest(server), true);
        QTRY_VERIFY_WITH_TIMEOUT(next.closed, 10000);
        QVERIFY2(next.head.startsWith("HTTP/1.1 200 ") && next.head.contains(smallAnswer(server)), next.head.constData());
        if (server == Server::sync)
            QCOMPARE(m_syncs, 1);
    }

    // A chunk whose size line announces more than the body may hold is
    // refused at that line, as a declared length over the cap is, without
    // waiting for its bytes; a chunked body within the cap is taken.
    void chunkBeyondTheCapRefusedAtOnce_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("agent endpoint") << Server::agent << QByteArray("Request body exceeds 1048576 bytes");
        QTest::newRow("web configuration") << Server::webConfig << QByteArray("request body too large");
        QTest::newRow("sync receiver") << Server::sync << QByteArray("sync-receive body too large");
    }
    void chunkBeyondTheCapRefusedAtOnce()
    {
        QFETCH(Server, server);
        QFETCH(QByteArray, refusal);
        // No window passes here: only the size line can end the request.
        startServers(HttpClientLimits{.rateWindow = 1h});
        const quint16 port = portOf(server);
        Client huge(port, Client::Reads::all);
        huge.send(uploadHead(server, "Transfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(huge.closed, 10000);
        QVERIFY2(huge.head.startsWith(server == Server::agent ? "HTTP/1.1 400 " : "HTTP/1.1 413 "), huge.head.constData());
        QVERIFY2(huge.head.contains(refusal), huge.head.constData());

        const QByteArray body = server == Server::agent ? QByteArray(R"({"jsonrpc":"2.0","id":7,"method":"ping"})")
                                                        : QByteArray("[]");
        Client chunked(port, Client::Reads::all);
        chunked.send(uploadHead(server, "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                            + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(chunked.closed, 10000);
        QVERIFY2(chunked.head.startsWith("HTTP/1.1 200 "), chunked.head.constData());
    }

    // Requests sent ahead, then the end of the client's stream: every one is
    // answered, in order, and the last answer says the connection closes,
    // also when the end comes while the server makes that answer and has not
    // yet read it.
    void lastAnswerAfterAHalfCloseSaysItCloses_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("endsWhileAnswered");
        QTest::newRow("agent endpoint") << Server::agent << 100 << false;
        QTest::newRow("web configuration") << Server::webConfig << 100 << false;
        QTest::newRow("sync receiver") << Server::sync << 100 << false;
        QTest::newRow("sync receiver, ended while answered") << Server::sync << 1 << true;
    }
    void lastAnswerAfterAHalfCloseSaysItCloses()
    {
        QFETCH(Server, server);
        QFETCH(int, requests);
        QFETCH(bool, endsWhileAnswered);
        startServers(HttpClientLimits{});
        const QByteArray request = server == Server::sync ? syncRequest("Content-Length: 2\r\n\r\n[]")
                                                          : largeAnswerRequest(server);
        Client client(portOf(server), Client::Reads::all);
        client.keepBytes = qint64(1) << 30;
        if (endsWhileAnswered)
            m_whileSyncing = [&client] { ::shutdown(int(client.socket.socketDescriptor()), SHUT_WR); };
        client.send(request.repeated(requests), !endsWhileAnswered);
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 30000);
        QCOMPARE(client.answers(), requests);
        const QByteArray last = client.head.mid(client.head.lastIndexOf("HTTP/1.1 "));
        const QByteArray lastHead = last.left(last.indexOf("\r\n\r\n") + 2);
        QVERIFY2(lastHead.contains("\r\nConnection: close\r\n"), lastHead.constData());
    }
};

QTEST_GUILESS_MAIN(TestLanServersClientBounds)
#include "tst_lan_servers_client_bounds.moc"
