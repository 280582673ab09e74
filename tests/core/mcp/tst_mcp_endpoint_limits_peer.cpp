// What agents can make the program build and hold, against the headless
// instance in a child process with a low limit: a batch of thousands of
// requests just under the body limit is refused before any of it runs, and
// the process lives on with its memory much as it was; a storm of agents that
// start a scan and drop at once, with a close or a reset, leaves nothing
// behind at a low limit of open files, and a probe is taken and answered.
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_server.h"
#include "mcp_instance_process.h"
#include "support/half_closing_client.h"
#include "support/loopback.h"
#include "support/mcp_login.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>

using namespace kelzo;

namespace {

// What the process had resident at most so far (VmHWM), in bytes.
qint64 peakResidentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression line(QStringLiteral("^VmHWM:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// Sends one request and keeps what comes back.
struct OneRequest {
    QTcpSocket socket;
    QByteArray received;
    OneRequest(quint16 port, const QByteArray &request)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write(request);
    }
    // The whole answer is here, as its length says.
    bool complete() const
    {
        const qsizetype end = received.indexOf("\r\n\r\n");
        static const QRegularExpression length(QStringLiteral("\r\nContent-Length: (\\d+)\r\n"));
        const QRegularExpressionMatch match = length.match(QString::fromLatin1(received.left(end + 2)));
        return end >= 0 && match.hasMatch() && received.size() - end - 4 >= match.captured(1).toLongLong();
    }
};

int descriptorsOf(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Connections the system holds for a listener on this port that its program
// has not taken yet (the accept queue of a listening socket, IPv4 or IPv6),
// or -1 when no listener on the port is seen.
int notYetTaken(quint16 port)
{
    const QString local = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    int queued = -1;
    for (const char *name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile table(QString::fromLatin1(name));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromLatin1(table.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            // sl local_address rem_address st tx_queue:rx_queue ...; 0A is LISTEN.
            if (fields.size() > 4 && fields.at(1).endsWith(local) && fields.at(3) == QLatin1String("0A"))
                queued = std::max(queued, 0) + fields.at(4).section(QLatin1Char(':'), 1).toInt(nullptr, 16);
        }
    }
    return queued;
}

// One agent after another on one address of this machine: each connects,
// sends its request and drops as soon as it went out, with a close or, every
// other time, a reset.
class DroppingAgents : public QObject
{
public:
    DroppingAgents(quint16 port, QHostAddress from, QByteArray request, int *made)
        : m_port(port), m_from(std::move(from)), m_request(std::move(request)), m_made(made)
    {
        next();
    }
    ~DroppingAgents() override
    {
        if (m_socket)
            m_socket->disconnect(this);
    }
    void stop() { m_stopped = true; }

private:
    void next()
    {
        if (m_socket) {
            m_socket->disconnect(this);
            if (++*m_made % 2)
                test::resetConnection(*m_socket);
            else
                m_socket->close();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        if (m_stopped)
            return;
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, [this] { m_socket->write(m_request); });
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() == 0)
                QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
        });
        // One the system refused, or that timed out in the backlog.
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
            QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
        });
        m_socket->bind(m_from);
        m_socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    QHostAddress m_from;
    QByteArray m_request;
    int *m_made;
    QTcpSocket *m_socket = nullptr;
    bool m_stopped = false;
};

} // namespace

class TestMcpEndpointLimitsPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hugeBatchIsRefusedAndTheProcessLives()
    {
        test::McpInstanceProcess instance;
        // Several times what it takes, far below what answering the batch would.
        instance.setMemoryLimit(rlim_t(1) << 30);
        const quint16 port = test::freePort();
        QVERIFY2(instance.start(port, test::kMcpUser, test::kMcpPassword, QStringLiteral(R"(["127.0.0.1"])")),
                 qPrintable(instance.error));
        const qint64 peakBefore = peakResidentBytes(instance.pid());
        QVERIFY(peakBefore > 0);

        constexpr int kRequests = 18000;
        QByteArrayList lists;
        for (int i = 0; i < kRequests; ++i)
            lists.append(R"({"jsonrpc":"2.0","id":)" + QByteArray::number(i) + R"(,"method":"tools/list"})");
        const QByteArray body = '[' + lists.join(',') + ']';
        QVERIFY(body.size() <= kMcpMaxBodyBytes);

        OneRequest batch(port, test::mcpPost(body));
        QTRY_VERIFY_WITH_TIMEOUT(batch.complete(), 30000);
        QVERIFY2(batch.received.startsWith("HTTP/1.1 400 "), batch.received.left(200).constData());
        QVERIFY(batch.received.contains(QStringLiteral("A batch may hold at most %1 requests; this one holds %2.")
                                            .arg(McpServer::kMaxBatchRequests)
                                            .arg(kRequests)
                                            .toUtf8()));

        OneRequest ping(port, test::mcpPost(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
        QTRY_VERIFY_WITH_TIMEOUT(ping.complete(), 30000);
        QVERIFY(ping.received.endsWith(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
        // With AddressSanitizer what the request freed stays resident in the
        // sanitizer's quarantine: the peak is all it allocated, not only what
        // it held at once, and still far below the bound.
        const qint64 grown = peakResidentBytes(instance.pid()) - peakBefore;
        QVERIFY2(grown < (qint64(64) << 20), qPrintable(QStringLiteral("%1 bytes more at the peak").arg(grown)));
    }

    void stormOfDropsLeavesNothingBehind()
    {
        test::McpInstanceProcess instance;
        instance.setOpenFileLimit(256);
        const quint16 port = test::freePort();
        QVERIFY2(instance.start(port, test::kMcpUser, test::kMcpPassword, QStringLiteral(R"(["127.0.0.1"])")),
                 qPrintable(instance.error));
        const qint64 pid = instance.pid();
        const int descriptorsBefore = descriptorsOf(pid);
        const QByteArray scan = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"mcp_invoke_readonly_tool",)"
                                R"("arguments":{"name":"scan_subnet","arguments":{"cidr_or_base":"127.0.0.0/24"}}}})";

        int made = 0;
        std::vector<std::unique_ptr<DroppingAgents>> agents;
        for (int i = 0; i < McpHttpServer::kMaxRequestsInFlight; ++i)
            agents.push_back(std::make_unique<DroppingAgents>(port, QHostAddress(QStringLiteral("127.0.0.%1").arg(11 + i % 16)),
                                                              test::mcpPost(scan), &made));
        QTRY_VERIFY_WITH_TIMEOUT(made >= 4000, 120000);
        for (const auto &agent : agents)
            agent->stop();
        agents.clear();

        // Nothing of theirs is held, and the next agent is taken and answered
        // at its first attempt.
        // The system may still hold connections of the storm that the
        // instance has not taken yet; each is a whole request, answered once
        // taken. They go first.
        QTRY_VERIFY_WITH_TIMEOUT(notYetTaken(port) == 0 && descriptorsOf(pid) <= descriptorsBefore + 8, 30000);
        OneRequest probe(port, test::mcpPost(R"({"jsonrpc":"2.0","id":2,"method":"ping"})"));
        QTRY_VERIFY_WITH_TIMEOUT(probe.complete(), 10000);
        QVERIFY2(probe.received.endsWith(R"({"jsonrpc":"2.0","id":2,"result":{}})"), probe.received.constData());
    }
};

QTEST_GUILESS_MAIN(TestMcpEndpointLimitsPeer)
#include "tst_mcp_endpoint_limits_peer.moc"
