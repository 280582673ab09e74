// Agents reading a large layout in full over the endpoint while the program's
// event loop serves its screens: the loop's timers keep firing, and every
// agent gets the whole layout, the same as one agent reading alone.
#include "layout_tool_harness.h"

#include "core/data/device_data.h"
#include "core/mcp/mcp_http_transport.h"
#include "support/button_grid_layout.h"
#include "support/mcp_login.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

constexpr int kReadLoopComponents = 500;
constexpr int kReadLoopAgents = 16;
constexpr int kReadLoopTickMs = 5;
// How late a timer of the screens may fire while the agents read before the
// loop counts as stalled: a wait that blocks the loop until the reads are
// done. How late it fires otherwise depends on the machine, its load and the
// build (a sanitizer's instrumentation makes it tens of ms), and is measured
// by bench_mcp_read_loop beside the bare loop's.
constexpr qint64 kReadLoopStallMs = 2000;

// One POST and its whole answer over a connection of its own, blocking: the
// agents run on threads of their own, so the loop under test does no client
// work. Empty when the connection failed.
QByteArray readLoopPost(quint16 port, const QByteArray &body)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    timeval limit{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        const QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nAuthorization: Basic "
                                   + (test::kMcpUser + u':' + test::kMcpPassword).toUtf8().toBase64()
                                   + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        qsizetype sent = 0;
        while (sent < request.size()) {
            const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        char buffer[65536];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, n);
    }
    ::close(fd);
    return answer;
}

// The JSON body of an HTTP answer, or null when it is not a 200 with one.
Json readLoopBody(const QByteArray &answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200") || end < 0)
        return Json();
    return Json::parse(answer.mid(end + 4).toStdString(), nullptr, false);
}

} // namespace

class TestMcpLayoutReadLoop : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startHarness(); }
    void cleanup() { stopHarness(); }

    void agentsReadingInFullKeepTheLoopOnTime_data()
    {
        QTest::addColumn<QString>("pageId");  // empty: the whole layout
        QTest::newRow("whole layout") << QString();
        QTest::newRow("one page") << QStringLiteral("p0");
    }
    void agentsReadingInFullKeepTheLoopOnTime()
    {
        QFETCH(QString, pageId);
        DeviceItem panel = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "192.168.1.30"}, {"tag", "t"}, {"modelid", -1},
                                                    {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Panel"},
                                                    {"listorder", 0}, {"layoutData", test::buttonGridLayoutText(kReadLoopComponents)}});
        QVERIFY(waitTask(context().devices().insertDevice(panel)));
        McpHttpServer listener(0, QStringLiteral("127.0.0.1"), test::kMcpUser, test::kMcpPassword);
        QVERIFY(listener.start(m_server));
        const quint16 port = quint16(listener.boundPort().value_or(0));
        Json arguments{{"device_id", QString::number(panel.id.get())}, {"response_format", "detailed"}};
        if (!pageId.isEmpty())
            arguments["page_id"] = pageId;
        const QByteArray request = QByteArray::fromStdString(
            Json{{"jsonrpc", "2.0"}, {"id", 7}, {"method", "tools/call"},
                 {"params", Json{{"name", "kv2_get_layout"}, {"arguments", arguments}}}}
                .dump());

        // One agent alone first: what every one of the many must get.
        QByteArray alone;
        std::atomic<bool> aloneDone{false};
        std::thread first([&] {
            alone = readLoopPost(port, request);
            aloneDone = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(aloneDone.load(), 60000);
        first.join();
        const Json expected = readLoopBody(alone);
        QVERIFY2(expected.is_object(), alone.left(300).constData());
        const Json &layout = expected["result"]["structuredContent"];
        QCOMPARE(layout["response_format"], "detailed");
        if (pageId.isEmpty()) {
            QCOMPARE(layout["hasLayout"], true);
            QCOMPARE(layout["pages"][0]["components"].size(), size_t(kReadLoopComponents));
        } else {
            QCOMPARE(layout["id"].get<QString>(), pageId);
            QCOMPARE(layout["components"].size(), size_t(kReadLoopComponents));
        }
        QCOMPARE(parseJson(expected["result"]["content"][0]["text"].get<QString>().toUtf8()), layout);

        // A timer of the screens, re-armed on each firing; how late it fires.
        QElapsedTimer clock;
        clock.start();
        qint64 due = kReadLoopTickMs;
        qint64 latest = 0;
        int ticks = 0;
        QTimer tick;
        tick.setSingleShot(true);
        tick.setTimerType(Qt::PreciseTimer);
        connect(&tick, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            latest = std::max(latest, now - due);
            ++ticks;
            due = now + kReadLoopTickMs;
            tick.start(kReadLoopTickMs);
        });
        tick.start(kReadLoopTickMs);

        std::vector<QByteArray> answers(kReadLoopAgents);
        std::atomic<int> done{0};
        std::vector<std::thread> agents;
        for (int i = 0; i < kReadLoopAgents; ++i)
            agents.emplace_back([&, i] {
                answers[size_t(i)] = readLoopPost(port, request);
                ++done;
            });
        QTRY_COMPARE_WITH_TIMEOUT(done.load(), kReadLoopAgents, 120000);
        tick.stop();
        for (std::thread &agent : agents)
            agent.join();

        for (const QByteArray &answer : answers)
            QCOMPARE(readLoopBody(answer), expected);
        QVERIFY(ticks > 0);
        QVERIFY2(latest < kReadLoopStallMs,
                 qPrintable(QStringLiteral("a 5 ms timer fired %1 ms late while %2 agents read").arg(latest).arg(kReadLoopAgents)));
    }
};

QTEST_GUILESS_MAIN(TestMcpLayoutReadLoop)
#include "tst_mcp_layout_read_loop.moc"
