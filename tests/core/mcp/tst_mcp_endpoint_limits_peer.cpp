// What one agent request can make the program build, against the headless
// instance in a child process that may map little more memory than it needs:
// a batch of thousands of requests just under the body limit is refused
// before any of it runs, and the process lives on with its memory much as it
// was.
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_server.h"
#include "mcp_instance_process.h"
#include "support/loopback.h"
#include "support/mcp_login.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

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
struct Exchange {
    QTcpSocket socket;
    QByteArray received;
    Exchange(quint16 port, const QByteArray &request)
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

} // namespace

class TestMcpEndpointLimitsPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hugeBatchIsRefusedAndTheProcessLives()
    {
        test::McpInstanceProcess instance;
        // Several times what it takes, far below what answering the batch would.
        instance.setAddressSpaceLimit(rlim_t(1) << 30);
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

        Exchange batch(port, test::mcpPost(body));
        QTRY_VERIFY_WITH_TIMEOUT(batch.complete(), 30000);
        QVERIFY2(batch.received.startsWith("HTTP/1.1 400 "), batch.received.left(200).constData());
        QVERIFY(batch.received.contains(QStringLiteral("A batch may hold at most %1 requests; this one holds %2.")
                                            .arg(McpServer::kMaxBatchRequests)
                                            .arg(kRequests)
                                            .toUtf8()));

        Exchange ping(port, test::mcpPost(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
        QTRY_VERIFY_WITH_TIMEOUT(ping.complete(), 30000);
        QVERIFY(ping.received.endsWith(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
        const qint64 grown = peakResidentBytes(instance.pid()) - peakBefore;
        QVERIFY2(grown < (qint64(64) << 20), qPrintable(QStringLiteral("%1 bytes more at the peak").arg(grown)));
    }
};

QTEST_GUILESS_MAIN(TestMcpEndpointLimitsPeer)
#include "tst_mcp_endpoint_limits_peer.moc"
