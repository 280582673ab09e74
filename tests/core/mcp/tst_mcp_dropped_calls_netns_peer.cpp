// Agents whose clients give up on slow calls: a few times more clients than
// the endpoint serves at once start a call that takes long (a /24 scan where
// every host's port 8080 never answers, a layout command to a peer that never
// replies) and close their connections. The places they held are free again
// at once and a client that stays is answered meanwhile; the scans probe no
// further host and the commands still queued are never sent. The same against
// an instance in a child process that may open only a few hundred files: out
// of descriptors it answers again soon after the drops, without spinning.
#include "core/common/mcp_device_lock.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/mcp_http_transport.h"
#include "layout_tool_harness.h"
#include "mcp_instance_process.h"
#include "peers/tcp_peer.h"
#include "support/half_closing_client.h"
#include "support/loopback.h"
#include "support/mcp_login.h"
#include "support/packet_capture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelzo;
using kelzo::test::mcpPost;

namespace {

constexpr int kDroppingClients = McpHttpServer::kMaxRequestsInFlight + 16;
// What the instance in the child process may open: far fewer descriptors
// than the dropped scans would take.
constexpr int kChildOpenFiles = 256;

QByteArray toolCallBody(const Json &params)
{
    return toJsonBytes(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", params}});
}

// A /24 scan that takes eleven of its longest time-outs, through the meta tool.
QByteArray slowScanBody()
{
    const Json scan{{"cidr_or_base", "127.0.0.0/24"}, {"timeout_ms", 5000}};
    return toolCallBody(Json{{"name", "mcp_invoke_readonly_tool"}, {"arguments", Json{{"name", "scan_subnet"}, {"arguments", scan}}}});
}

const QByteArray kPingBody = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";

// Port 8080 of every loopback address: a listener whose backlog is full and
// which never accepts, so the system drops further connection attempts and
// each host probe waits for its whole time-out.
class SilentProbePort
{
public:
    bool open()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int reuse = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(8080);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_fd, 0) != 0)
            return false;
        for (int i = 0; i < 3; ++i) {
            auto *filler = new QTcpSocket(&m_owner);
            filler->connectToHost(QHostAddress::LocalHost, 8080);
            m_fillers.append(filler);
        }
        return QTest::qWaitFor([this] {
            return std::any_of(m_fillers.cbegin(), m_fillers.cend(),
                               [](const QTcpSocket *s) { return s->state() == QAbstractSocket::ConnectedState; });
        });
    }
    ~SilentProbePort()
    {
        qDeleteAll(m_fillers);
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
    QObject m_owner;
    QList<QTcpSocket *> m_fillers;
};

// A client that sends one request as soon as it is connected and keeps what
// comes back; from a loopback address of its own, as the agents of several
// programs on this machine would.
class DroppingClient
{
public:
    DroppingClient(const QHostAddress &from, quint16 port, const QByteArray &request)
    {
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [this, request] {
            socket.write(request);
            m_written = true;
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool refusedBusy() const { return received.startsWith("HTTP/1.1 503 "); }
    // The whole request went to the system.
    bool sent() const { return m_written && socket.bytesToWrite() == 0; }

    QTcpSocket socket;
    QByteArray received;

private:
    bool m_written = false;
};

std::vector<std::unique_ptr<DroppingClient>> startDroppingClients(quint16 port, const QByteArray &request)
{
    std::vector<std::unique_ptr<DroppingClient>> clients;
    for (int i = 0; i < kDroppingClients; ++i) {
        const QHostAddress from(QStringLiteral("127.0.0.%1").arg(11 + i % 4));
        clients.push_back(std::make_unique<DroppingClient>(from, port, mcpPost(request)));
    }
    return clients;
}

// Asks until a request is answered 200: a connection refused for room, or
// closed before an answer, is made again a moment later.
class LiveClient : public QObject
{
public:
    LiveClient(quint16 port, QByteArray request) : m_port(port), m_request(std::move(request))
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(m_request); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_received += m_socket.readAll(); });
        connect(&m_socket, &QTcpSocket::disconnected, this, &LiveClient::retry);
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                retry();
        });
        m_again.setSingleShot(true);
        connect(&m_again, &QTimer::timeout, this, &LiveClient::ask);
        ask();
    }
    // The socket closes as it goes, which must start no further attempt.
    ~LiveClient() override { m_socket.disconnect(this); }
    bool answered() const { return m_received.startsWith("HTTP/1.1 200 ") && m_received.contains("\r\n\r\n{"); }

private:
    void ask()
    {
        m_received.clear();
        m_socket.abort();
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    }
    void retry()
    {
        if (!answered() && !m_again.isActive())
            m_again.start(200);
    }

    quint16 m_port;
    QByteArray m_request;
    QTcpSocket m_socket;
    QByteArray m_received;
    QTimer m_again;
};

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// User and system time the process has used so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the program name, which is in parentheses: utime and
    // stime are the 12th and 13th of them.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The processor time a process takes from now on, against the time that
// passes: low is half a core at most, and a quarter of a second, however long
// it took.
class ProcessorUse
{
public:
    explicit ProcessorUse(qint64 pid) : m_pid(pid), m_from(cpuSeconds(pid)) { m_since.start(); }
    std::pair<bool, QString> stayedLow(const QString &since) const
    {
        const double used = cpuSeconds(m_pid) - m_from;
        const double wall = double(m_since.elapsed()) / 1000.0;
        return {used < 0.5 * wall + 0.25, QStringLiteral("%1 s of processor time in %2 s after %3").arg(used).arg(wall).arg(since)};
    }

private:
    qint64 m_pid;
    double m_from;
    QElapsedTimer m_since;
};

} // namespace

class TestMcpDroppedCallsNetnsPeer : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    SilentProbePort m_silentProbePort;

    // A layout device whose command "slow" goes to `port` as a telnet one-shot
    // and waits there for a prompt that never comes; or, `waitsLong`, as an
    // HTTP request that waits for its answer for minutes.
    QString slowCommandDevice(quint16 port, bool waitsLong = false)
    {
        const QString device = addDevice("-2", "127.0.0.1");
        layout::LayoutModel model = layout::LayoutModel::empty();
        layout::CustomCommandOptions options;
        options.connectionStrategy = layout::ConnectionStrategy::telnetOneshot;
        options.tcpTransportProfile = QStringLiteral(R"({"ready":{"pattern":"OK>","timeoutMs":2000}})");
        if (waitsLong)
            options.requestTimeout = 300000;
        model.commands.append(layout::LayoutCommand::custom(QStringLiteral("slow"), QStringLiteral("Slow"),
                                                            waitsLong ? layout::Protocol::http : layout::Protocol::tcp,
                                                            waitsLong ? QStringLiteral("/status") : QStringLiteral("STATUS?"),
                                                            layout::PayloadFormat::string, QStringLiteral("127.0.0.1"), port,
                                                            options));
        test::waitTask(m_bridge->saveLayoutJson(device, toJsonText(model.toJson()), true));
        return device;
    }
    // The tool called bare when it is listed, else through its meta tool.
    QByteArray callOf(const QString &name, const Json &arguments)
    {
        if (isListed(name))
            return toolCallBody(Json{{"name", name}, {"arguments", arguments}});
        return toolCallBody(Json{{"name", "mcp_invoke_tool"},
                                 {"arguments", Json{{"name", name}, {"confirm_tool", name}, {"arguments", arguments}}}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        QVERIFY(m_silentProbePort.open());
    }
    void init() { startHarness(); }
    void cleanup() { stopHarness(); }

    void droppedCallsLeaveTheirPlaces_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::newRow("a scan") << true;
        QTest::newRow("a command to a peer that never replies") << false;
    }
    void droppedCallsLeaveTheirPlaces()
    {
        QFETCH(bool, scan);
        test::TcpPeer silent(test::TcpPeer::Silent);
        const QByteArray body = scan ? slowScanBody()
                                     : callOf(QStringLiteral("kv2_execute_command"),
                                              Json{{"device_id", slowCommandDevice(silent.port())}, {"command_id", "slow"}});
        McpHttpServer listener(0, QStringLiteral("127.0.0.1"), test::kMcpUser, test::kMcpPassword);
        QVERIFY(listener.start(m_server));
        const quint16 port = quint16(*listener.boundPort());
        const int descriptorsBefore = openDescriptors(getpid());

        std::vector<std::unique_ptr<DroppingClient>> clients = startDroppingClients(port, body);
        // Every place is taken; the clients beyond them are refused.
        QTRY_COMPARE(listener.requestsInFlight(), McpHttpServer::kMaxRequestsInFlight);
        QTRY_COMPARE(std::count_if(clients.cbegin(), clients.cend(), [](const auto &c) { return c->refusedBusy(); }),
                     kDroppingClients - McpHttpServer::kMaxRequestsInFlight);
        for (const auto &client : clients)
            client->socket.close();

        // The places are free while the tools still wind down, and a client
        // that stays is served.
        QTRY_COMPARE(listener.requestsInFlight(), 0);
        LiveClient live(port, mcpPost(kPingBody));
        QTRY_VERIFY(live.answered());

        if (scan) {
            // No further batch of hosts is probed: the sockets of the scans go
            // with the batch that was running.
            QTRY_VERIFY(openDescriptors(getpid()) <= descriptorsBefore + 8);
        } else {
            // Only the command that was already running reached the peer.
            layout::CommandExecutor &executor = context().commandExecutor();
            QTRY_VERIFY(context().mcpDeviceLock().activeKeyCount() == 0 && !executor.isBusy() && executor.queueLength() == 0);
            QCOMPARE(silent.connections(), 1);
        }
    }

    // A layout command whose client goes keeps its device until it has
    // stopped, however the client left: one on its way to the device until
    // the device is done with it, so a live call on the same device starts
    // only then; one still waiting in the queue, behind another device's
    // command, is taken out unsent at once and lets its device go.
    void droppedCommandHoldsItsDeviceUntilItStops_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("queued");
        QTest::newRow("on its way, closed") << false << false;
        QTest::newRow("on its way, reset") << true << false;
        QTest::newRow("still queued, closed") << false << true;
    }
    void droppedCommandHoldsItsDeviceUntilItStops()
    {
        QFETCH(bool, reset);
        QFETCH(bool, queued);
        auto silent = std::make_unique<test::TcpPeer>(test::TcpPeer::Silent);
        const QString device = slowCommandDevice(silent->port(), true);
        McpHttpServer listener(0, QStringLiteral("127.0.0.1"), test::kMcpUser, test::kMcpPassword);
        QVERIFY(listener.start(m_server));
        const quint16 port = quint16(*listener.boundPort());
        layout::CommandExecutor &executor = context().commandExecutor();
        McpDeviceLock &lock = context().mcpDeviceLock();

        // Another device's command on its way first, for a client that stays.
        std::unique_ptr<test::TcpPeer> aheadPeer;
        std::unique_ptr<DroppingClient> ahead;
        if (queued) {
            aheadPeer = std::make_unique<test::TcpPeer>(test::TcpPeer::Silent);
            const QString other = slowCommandDevice(aheadPeer->port(), true);
            ahead = std::make_unique<DroppingClient>(
                QHostAddress::LocalHost, port,
                mcpPost(callOf(QStringLiteral("kv2_execute_command"), Json{{"device_id", other}, {"command_id", "slow"}})));
            QTRY_VERIFY(aheadPeer->connections() == 1 && executor.isBusy());
        }
        DroppingClient dropped(QHostAddress::LocalHost, port,
                               mcpPost(callOf(QStringLiteral("kv2_execute_command"), Json{{"device_id", device}, {"command_id", "slow"}})));
        if (queued)
            QTRY_COMPARE(executor.queueLength(), 1);
        else
            QTRY_VERIFY(silent->connections() == 1 && executor.isBusy());
        QCOMPARE(lock.activeKeyCount(), queued ? 2 : 1);
        if (reset)
            test::resetConnection(dropped.socket);
        else
            dropped.socket.close();

        const Json edit{{"device_id", device}, {"patch", Json{{"tag", "Hall"}}}};
        if (queued) {
            // Out of the queue unsent, and its device free, while the command ahead still waits.
            QTRY_VERIFY(executor.queueLength() == 0 && lock.activeKeyCount() == 1);
            LiveClient live(port, mcpPost(callOf(QStringLiteral("kv2_update_device"), edit)));
            QTRY_VERIFY(live.answered());
            QCOMPARE(silent->connections(), 0);
            QVERIFY(executor.isBusy());
            aheadPeer.reset();
            QTRY_VERIFY(!executor.isBusy());
        } else {
            LiveClient live(port, mcpPost(callOf(QStringLiteral("kv2_update_device"), edit)));
            // The live call waits for the device while the dropped command is still on its way.
            QTRY_COMPARE(lock.waitingCount(), 1);
            QVERIFY(!live.answered());
            QVERIFY(executor.isBusy());
            // The device hangs up: the command ends, and only then the live call runs.
            silent.reset();
            QTRY_VERIFY(live.answered());
            QVERIFY(!executor.isBusy());
        }
        QTRY_COMPARE(lock.activeKeyCount(), 0);
        QVERIFY(test::waitTask(context().devices().getAllDevice()));
        for (const DeviceItem &record : context().devices().allDevices)
            if (QString::number(record.id.get()) == device)
                QCOMPARE(record.tag.get(), QStringLiteral("Hall"));
    }

    // Out of descriptors while the dropped scans run, with hundreds of
    // connections whose clients left still waiting to be taken: the instance
    // answers again within a few seconds, without spinning meanwhile, and the
    // scans stop.
    void outOfDescriptorsAnswersAgain()
    {
        test::McpInstanceProcess instance;
        instance.setOpenFileLimit(kChildOpenFiles);
        const quint16 port = test::freePort();
        QVERIFY2(instance.start(port, test::kMcpUser, test::kMcpPassword, QStringLiteral(R"(["127.0.0.1"])")),
                 qPrintable(instance.error));
        const qint64 pid = instance.pid();
        const int descriptorsBefore = openDescriptors(pid);

        for (int round = 0; round < 10; ++round) {
            std::vector<std::unique_ptr<DroppingClient>> clients = startDroppingClients(port, slowScanBody());
            QTRY_VERIFY(std::all_of(clients.cbegin(), clients.cend(), [](const auto &c) { return c->sent(); }));
            // The first scans take every descriptor; the later clients wait
            // in the backlog.
            if (round == 0)
                QTRY_VERIFY(openDescriptors(pid) >= kChildOpenFiles - 16);
            for (const auto &client : clients)
                client->socket.close();
        }

        // Answering the dropped calls takes a tenth of a core; a loop on the
        // listener out of descriptors, or any that turns with nothing to do,
        // a whole one.
        const ProcessorUse afterDrops(pid);
        LiveClient live(port, mcpPost(kPingBody));
        QTRY_VERIFY_WITH_TIMEOUT(live.answered(), 15000);
        // Built with AddressSanitizer, the calls alone take most of a core
        // (each is read, started, stopped at its first cancel point and
        // answered, as a client that may only have ended its stream must be):
        // until the answer the figure cannot tell a loop from them there.
        if constexpr (!test::kBuiltWithAddressSanitizer) {
            const auto [low, figure] = afterDrops.stayedLow(QStringLiteral("the drops"));
            QVERIFY2(low, qPrintable(figure));
        }
        // Then only the scans wind down, and nothing turns meanwhile.
        const ProcessorUse afterAnswer(pid);
        QTRY_VERIFY(openDescriptors(pid) <= descriptorsBefore + 8);
        const auto [low, figure] = afterAnswer.stayedLow(QStringLiteral("the answer"));
        QVERIFY2(low, qPrintable(figure));
    }
};

QTEST_GUILESS_MAIN(TestMcpDroppedCallsNetnsPeer)
#include "tst_mcp_dropped_calls_netns_peer.moc"
