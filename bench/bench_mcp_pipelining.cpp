// The agent endpoint with 4 clients that send their requests ahead (each its
// whole batch of requests in as few writes as the system takes) and read every
// answer as it comes: answers per second in all, and the endpoint's resident
// memory at the peak and after, for pings (small answers) and for the device
// list of 400 devices (about 200 KB an answer). The endpoint runs on a thread
// of its own with the program's limits.
#include "core/app/app_context.h"
#include "core/app/mcp_app_context_app.h"
#include "core/data/device_data.h"
#include "core/data/device_item.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_http_transport.h"
#include "support/device_maps.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kelzo;

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-pass");
constexpr int kClients = 4;
constexpr int kDevices = 400;

// Finds a line of /proc/self/status by its prefix, colon included, and gives the number ahead of
// the unit: "VmRSS:   5120 kB" is cut and trimmed to "5120 kB", then split to 5120. An unreadable
// file or an absent field gives -1.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The sandbox and the listener are created and destroyed on m_thread, so the QObjects made along
// the way belong to the thread whose event loop serves them.
class Endpoint
{
public:
    Endpoint()
    {
        m_thread.start();
        // The anchor has to move before the blocking calls: they run in its thread, and a blocking
        // queued call into the caller's own thread would deadlock.
        m_anchor.moveToThread(&m_thread);
        // Blocks until the setup is done, so m_port has its final value before another thread can
        // call port().
        QMetaObject::invokeMethod(&m_anchor, [this] {
            m_sandbox = std::make_unique<test::Sandbox>();
            AppContext &context = m_sandbox->context();
            test::waitTask(context.devices().initDatabase());
            QList<DeviceItem> devices;
            for (int i = 0; i < kDevices; ++i)
                devices.append(DeviceItem::fromMap(test::deviceRecordMap(
                    -1, QStringLiteral("Room %1").arg(i), QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1), i,
                    QString())));
            test::waitTask(context.devices().insertDevices(devices));
            // Port 0 leaves the choice to the system, so the real port can be read only after
            // start().
            m_listener = std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), kUser, kPassword);
            m_listener->start(buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), nullptr));
            m_port = m_listener->boundPort().value_or(0);
        }, Qt::BlockingQueuedConnection);
    }
    ~Endpoint()
    {
        // The listener goes first, as its server was built from the sandbox's context.
        QMetaObject::invokeMethod(&m_anchor, [this] {
            m_listener.reset();
            m_sandbox.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    int port() const { return m_port; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<McpHttpServer> m_listener;
    int m_port = 0;
};

Endpoint *g_endpoint = nullptr;

// Only builds the request text. With no "Connection: close" the HTTP/1.1 connection stays open,
// which lets copies follow one another on it.
QByteArray post(const QByteArray &body)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic "
           + (kUser + u':' + kPassword).toUtf8().toBase64()
           + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Sends `requests` copies of the request ahead on one connection, reading
// whatever comes meanwhile, until as many answers came; how many did.
int pipeline(int port, const QByteArray &request, int requests)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const QByteArray out = request.repeated(requests);
    qsizetype sent = 0;
    QByteArray in;
    int answers = 0;
    std::vector<char> buffer(1 << 20);
    while (answers < requests) {
        // POLLOUT is asked for only while bytes are left to send; a writable socket would
        // otherwise wake poll at once, over and over.
        pollfd p{fd, short(POLLIN | (sent < out.size() ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 30000) <= 0)
            break;
        if ((p.revents & POLLOUT) && sent < out.size()) {
            // A partial send just moves the offset. MSG_NOSIGNAL turns a closed peer into an error
            // instead of a SIGPIPE that would end the process.
            const ssize_t n = ::send(fd, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
        }
        // Reading between sends keeps answers draining; if neither side read, full socket buffers
        // could stall both.
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0 && errno != EAGAIN)
                break;
            if (n > 0)
                in.append(buffer.data(), n);
            // Whole answers, framed by their length, are counted and dropped.
            for (;;) {
                const qsizetype headEnd = in.indexOf("\r\n\r\n");
                if (headEnd < 0)
                    break;
                const qsizetype at = in.indexOf("Content-Length: ");
                // 16 is the length of "Content-Length: ", so the number starts right after it.
                const qint64 length = in.mid(at + 16, 20).split('\r').first().toLongLong();
                // With headEnd 80 and length 42 the answer takes 80 + 4 + 42 = 126 bytes; a
                // shorter buffer waits for the next read.
                if (in.size() < headEnd + 4 + length)
                    break;
                in.remove(0, headEnd + 4 + length);
                ++answers;
            }
        }
    }
    ::close(fd);
    return answers;
}

void runPipelining(benchmark::State &state, const QByteArray &body)
{
    const int requests = int(state.range(0));
    const QByteArray request = post(body);
    // Hands freed heap back to the system, so leftovers of an earlier run don't raise the
    // baseline.
    malloc_trim(0);
    const qint64 before = statusKib("VmRSS:");
    // Writing 5 resets VmHWM to the current resident size; without it the peak would cover the
    // process's whole life.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    qint64 answered = 0;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        // Each client writes only its own element and is joined before the sum, so no lock is
        // needed.
        std::vector<int> counts(kClients, 0);
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] { counts[size_t(i)] = pipeline(g_endpoint->port(), request, requests); });
        for (auto &client : clients)
            client.join();
        for (const int count : counts) {
            answered += count;
            if (count != requests)
                state.SkipWithError("a client was not answered in full");
        }
    }
    // The rate divides by wall time, because of UseRealTime: 8000 answers in 0.5 s give 16000.
    state.counters["answers_per_s"] = benchmark::Counter(double(answered), benchmark::Counter::kIsRate);
    // Clients share the process, so their buffers count in this figure too.
    state.counters["peak_rss_mib_more"] = double(statusKib("VmHWM:") - before) / 1024.0;
    malloc_trim(0);
    state.counters["rss_mib_after"] = double(statusKib("VmRSS:")) / 1024.0;
}

void BM_PipelinedPings(benchmark::State &state)
{
    runPipelining(state, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
}
// The argument is per client: 2000 makes 4 x 2000 = 8000 pings an iteration.
BENCHMARK(BM_PipelinedPings)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelinedDeviceLists(benchmark::State &state)
{
    runPipelining(state, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"kv2_list_devices","arguments":{}}})");
}
BENCHMARK(BM_PipelinedDeviceLists)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared after app, so it is torn down before it.
    Endpoint endpoint;
    g_endpoint = &endpoint;
    benchmark::RunSpecifiedBenchmarks();
    g_endpoint = nullptr;
    benchmark::Shutdown();
    return 0;
}
