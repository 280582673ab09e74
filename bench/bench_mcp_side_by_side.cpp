// The agent endpoint beside the official MCP TypeScript SDK's own server and
// a floor, in one run on this machine. The endpoint runs in a process of its
// own, started as the program starts it (settings stored, start-up
// sequence); the SDK's server (bench/mcp_reference, installed by
// bench/setup.sh) lists as many bytes of tools as the endpoint and answers
// the small calls with the endpoint's own results; the floor is a minimal
// epoll loop in a process of its own that answers each request with the
// endpoint's bytes for it, fixed in advance, parsing nothing but the framing.
// wrk drives all three with the same bodies: tools/list and two small
// tools/call (mcp_describe_tool, app_list_prefs), at 1 and at 16
// connections, for requests/s, p50 and p99; then 100,000 small calls for the
// endpoint's and the SDK server's resident memory before and after. Prints
// the raw figures, ours ÷ reference, ours ÷ floor, and what app_list_prefs
// costs per call beside mcp_describe_tool. Last, the endpoint alone: the
// detailed read of a 500-component layout at 1 and 16 connections, and the
// ratio of their p50s.
//   KELZO_BENCH_SECONDS   length of each measured run (default 5)
//   KELZO_BENCH_ROUNDS    rounds of every case (default 1)
//   KELZO_BENCH_PEERS     where bench/setup.sh installed the reference
#include "core/app/app_context.h"
#include "core/app/startup.h"
#include "core/common/log.h"
#include "core/data/device_data.h"
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_starter.h"
#include "core/data/app_data.h"
#include "mcp_http_client.h"
#include "support/button_grid_layout.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelzo;

namespace {

// Runs one binary in three roles, picked in main: the driver, and, as child processes of it, the
// endpoint and the floor. The driver starts the endpoint first, because its captured answers feed
// both other servers, then sends wrk over every server and keeps the figures as Run values in a
// fixed order that the ratio printing indexes by position. Each child reports its port in one line
// on standard output, which waitForLine matches. The endpoint and the floor serve until their
// standard input closes, which is how the driver stops them at the end.
const QString kBenchUser = QStringLiteral("bench");
const QString kBenchPassword = QStringLiteral("bench-pass");
// Each request gets an id of its own in place of the 0: the SDK's server
// matches answers to requests by id within its session.
const QByteArray kListBody = R"({"jsonrpc":"2.0","id":0,"method":"tools/list"})";
// The tool name doubles as the needle the floor searches for, so each of the measured bodies must
// contain exactly one of the floor's needles. The argument here is app_get_pref, which does not
// contain app_list_prefs.
const QByteArray kCallBody
    = R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"mcp_describe_tool","arguments":{"name":"app_get_pref"}}})";
const QByteArray kPrefsBody
    = R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"app_list_prefs","arguments":{}}})";

// Swaps the placeholder in a copy, so the shared constants stay reusable. With id 7, "id":0
// becomes "id":7. Every occurrence is replaced, so a body must hold that text once; "device_id"
// does not match because the needle starts with a quote.
QByteArray withId(const QByteArray &body, qint64 id)
{
    QByteArray out = body;
    return out.replace(R"("id":0)", R"("id":)" + QByteArray::number(id));
}
constexpr int kMemoryCalls = 100000;
constexpr int kLayoutComponents = 500;

// Built outside the coroutine: GCC 12 mishandles initializer lists inside
// coroutine bodies.
QList<DeviceItem> benchPanel()
{
    // The id of -1 is not the one used later: startEndpoint reports the id of the item that
    // insertDevices returns, and the layout read asks for that one.
    return {DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "10.0.0.1"}, {"tag", "Panel"}, {"modelid", 10002},
                                     {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Layout Device"},
                                     {"listorder", 0}, {"layoutData", test::buttonGridLayoutText(kLayoutComponents)}})};
}

QByteArray layoutReadBody(qint64 deviceId)
{
    // The device id travels as a JSON string, so 42 is sent as "device_id":"42". The request's own
    // id stays at the placeholder 0 for withId or the wrk script to fill in.
    return R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"kv2_get_layout","arguments":{"device_id":")"
           + QByteArray::number(deviceId) + R"(","response_format":"detailed"}}})";
}

// ---- the endpoint's process ----

QCoro::Task<int> startEndpoint(AppContext &context, int port)
{
    // The order matters: the database is set up before the insert, and the listener's settings and
    // credentials are stored before runStartup, after which the port is asked for. The context is
    // held by reference across every co_await, so the caller's sandbox must outlive the coroutine.
    co_await context.devices().initDatabase();
    const QList<DeviceItem> inserted = co_await context.devices().insertDevices(benchPanel());
    // Without an inserted device there is no id to report, and first() on an empty list is not
    // allowed, so the process ends with code 5.
    if (inserted.isEmpty())
        co_return 5;
    co_await context.settings().setBool(McpListenSettings::kEnabledKey, true);
    co_await context.settings().setInt(McpListenSettings::kPortKey, port);
    // The bind setting is a JSON array kept as text, here with the loopback address alone, which
    // is also the address the wrk URL uses.
    co_await context.settings().set(McpListenSettings::kBindKey, QStringLiteral("[\"127.0.0.1\"]"));
    co_await McpListenSettings::saveCredentials(context, kBenchUser, kBenchPassword);
    co_await runStartup(context);
    // The port is read back from the running listener instead of being assumed; no value means
    // that nothing listens, and the process ends with code 4.
    const std::optional<int> bound = context.mcpStarter().listeningPort();
    if (!bound)
        co_return 4;
    // startOurs matches this line as "ready", port, device id, so the two must change together.
    // The flush is needed because standard output is a pipe here and would otherwise hold the line
    // in its buffer while the driver waits.
    std::printf("ready %d %lld\n", *bound, inserted.first().id.get());
    std::fflush(stdout);
    co_return 0;
}

// Serves until standard input closes.
int serveEndpoint(QCoreApplication &app, int port)
{
    installLogHandler();
    test::Sandbox sandbox;
    // The driver holds the other end of this pipe. When it closes the channel, or exits, the read
    // returns 0 and the event loop quits, so the endpoint does not outlive its driver. Bytes that
    // do arrive are read and dropped.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            // A closed pipe stays readable, so the notifier would keep firing until the loop has
            // ended.
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    // Kept beside the loop's own exit code, so that a start-up failure is still returned when the
    // loop itself ends with 0 through quit().
    int failure = 0;
    QCoro::connect(startEndpoint(sandbox.context(), port), &app, [&failure](int code) {
        if (code != 0) {
            failure = code;
            QCoreApplication::exit(code);
        }
    });
    const int code = app.exec();
    return failure ? failure : code;
}

// ---- the floor: fixed bytes from an epoll loop ----

// The answers are a JSON array of [needle, body]: a request whose body holds
// the needle gets that body, the first match winning. Serves until standard
// input closes.
int serveFixed(const QString &answersFile)
{
    QFile file(answersFile);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    // A vector and not a map, because the order of the file decides which needle wins. Each reply
    // is assembled in full here, head and body, so that serving a request costs a search and an
    // append. The list must hold at least one entry, since the last one is the fallback.
    std::vector<std::pair<std::string, std::string>> answers;
    for (const Json &entry : Json::parse(file.readAll().toStdString())) {
        const std::string body = entry[1].get<std::string>();
        answers.emplace_back(entry[0].get<std::string>(),
                             "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                 + std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    // Non-blocking, so that the accept loop below can run until no client is waiting and then
    // return to epoll.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, which lets the kernel choose a free one; getsockname then writes the
    // chosen port back into the same structure for the line printed below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(listener, 1024) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
        return 3;
    const int poller = ::epoll_create1(0);
    // No edge-triggered flag is set, so epoll reports a descriptor again for as long as it stays
    // ready, and input left unread is not lost.
    auto watch = [poller](int fd, uint32_t events, int op) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        ::epoll_ctl(poller, op, fd, &event);
    };
    watch(listener, EPOLLIN, EPOLL_CTL_ADD);
    watch(STDIN_FILENO, EPOLLIN, EPOLL_CTL_ADD);
    // startFloor waits for this exact form. It is printed after listen() has succeeded, so the
    // driver can connect as soon as it reads the line.
    std::printf("port %d\n", int(ntohs(addr.sin_port)));
    std::fflush(stdout);

    struct Connection
    {
        // Holds what has arrived but not yet been answered, which may be part of a request or
        // several requests in a row.
        std::string in;
        std::string out;
        bool writing = false;  // waiting for room to send the rest
    };
    std::unordered_map<int, Connection> connections;
    // Erasing the entry also ends any reference to that Connection, so callers must not touch it
    // after this call.
    auto drop = [&](int fd) {
        ::epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        connections.erase(fd);
    };
    // Whole requests in `in` become answers in `out`.
    auto answer = [&answers](Connection &c) {
        // Loops because one read can bring several requests. An incomplete one stays in `in`
        // untouched, and parsing starts again from its head when more bytes arrive.
        for (;;) {
            const size_t headEnd = c.in.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                return;
            // Stays 0 when no Content-Length line is found, and the request then ends with its
            // blank line.
            size_t bodyLength = 0;
            // Walks the header lines. The search for a line end cannot fail, since the blank
            // line's own CR LF sits at headEnd; after the last header, `at` becomes headEnd + 2
            // and the loop stops.
            for (size_t at = 0; at < headEnd;) {
                const size_t end = c.in.find("\r\n", at);
                // 15 is the length of "content-length:", and the comparison ignores case. strtoul
                // skips the space after the colon and stops at the CR, so "Content-Length: 46"
                // gives 46.
                if (end - at > 15 && ::strncasecmp(c.in.data() + at, "content-length:", 15) == 0)
                    bodyLength = std::strtoul(c.in.data() + at + 15, nullptr, 10);
                at = end + 2;
            }
            // The 4 is the blank line's CR LF CR LF. With headEnd at 100 and a body of 46 bytes,
            // the request is whole once 150 bytes are there.
            if (c.in.size() < headEnd + 4 + bodyLength)
                return;
            const std::string_view body(c.in.data() + headEnd + 4, bodyLength);
            // A body that holds no needle gets the last answer, which in the driver's file is the
            // one for tools/list.
            const std::string *reply = &answers.back().second;
            for (const auto &[needle, bytes] : answers)
                if (body.find(needle) != std::string_view::npos) {
                    reply = &bytes;
                    break;
                }
            c.out += *reply;
            // The view of the body points into this buffer, so the erase has to come after the
            // search. Anything behind the request moves to the front for the next turn.
            c.in.erase(0, headEnd + 4 + bodyLength);
        }
    };
    // False when the connection broke.
    auto flush = [&watch](int fd, Connection &c) {
        // Sends until the buffer is empty or the socket is full. A full socket (EAGAIN) is no
        // error: the rest stays in `out` and goes when epoll reports room. MSG_NOSIGNAL turns a
        // write to a closed peer into an error return, where SIGPIPE would end the process.
        while (!c.out.empty()) {
            const ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN)
                return false;
            if (n < 0)
                break;
            c.out.erase(0, size_t(n));
        }
        // Touches epoll only when the need to wait for room has changed, which saves a system call
        // on the usual path where the reply fits at once.
        if (c.writing != !c.out.empty()) {
            c.writing = !c.out.empty();
            // EPOLLOUT is asked for only while bytes are left over. A socket with room is always
            // writable, so asking for it permanently would make epoll_wait return at once, over
            // and over.
            watch(fd, c.writing ? EPOLLIN | EPOLLOUT : EPOLLIN, EPOLL_CTL_MOD);
        }
        return true;
    };
    epoll_event events[64];
    char buffer[65536];
    for (;;) {
        const int ready = ::epoll_wait(poller, events, 64, -1);
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            if (fd == STDIN_FILENO) {
                if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                    return 0;
            } else if (fd == listener) {
                int client;
                // Takes every waiting client, until accept4 returns -1. TCP_NODELAY keeps the
                // kernel from holding back small replies, which would distort the latencies.
                while ((client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    // Creates the empty entry for the client; the value is not needed here.
                    connections[client];
                    watch(client, EPOLLIN, EPOLL_CTL_ADD);
                }
            } else {
                Connection &c = connections[fd];
                if (events[i].events & EPOLLIN) {
                    ssize_t n;
                    // Drains the socket. The loop ends with 0 when the peer has closed, or with
                    // -1, where EAGAIN just means that nothing more is there for now.
                    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                        c.in.append(buffer, size_t(n));
                    if (n == 0 || (n < 0 && errno != EAGAIN)) {
                        drop(fd);
                        // The reference `c` is gone after drop, so the flush below must be
                        // skipped.
                        continue;
                    }
                    answer(c);
                }
                // Tried right after answering, so a reply normally leaves without waiting for
                // another epoll round. The same call sends the rest when the event was for
                // EPOLLOUT.
                if (!flush(fd, c))
                    drop(fd);
            }
        }
    }
}

// ---- the driver ----

struct Server
{
    QString name;
    // Owned through a pointer because a QProcess cannot be copied or moved, while a Server is
    // returned by value.
    std::unique_ptr<QProcess> process;
    int port = 0;
    QByteArray headers;  // whole lines, each ending in CR LF
    // Set for the endpoint only; the other servers keep 0.
    qint64 layoutDeviceId = 0;
};

// runWrk fills every field. callMany leaves the percentiles and the processor time at 0, so only
// its count, rate and errors mean anything.
struct Run
{
    qint64 requests = 0;
    double seconds = 0;
    double p50us = 0;
    double p99us = 0;
    qint64 errors = 0;
    double cpuSeconds = 0;  // the server's, all its threads
    double perSecond() const { return seconds > 0 ? double(requests) / seconds : 0; }
    // For example, 2 s of processor time over 100,000 requests is 20 us each. Threads are added
    // up, so with several of them the figure can exceed the wall time per request.
    double cpuUsPerRequest() const { return requests > 0 ? cpuSeconds * 1e6 / double(requests) : 0; }
};

// Does not return, and callers rely on that: the code after a failed check goes on as if the check
// had passed. Exiting closes the pipes to the children, which ends the endpoint and the floor.
void fail(const QString &why)
{
    std::fprintf(stderr, "bench_mcp_side_by_side: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::exit(1);
}

QString loadText()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
}

// VmRSS and VmHWM of a process, in KiB.
std::pair<qint64, qint64> memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // -1 stands for a figure that could not be read, so it cannot be mistaken for a real size.
    qint64 rss = -1;
    qint64 peak = -1;
    if (!status.open(QIODevice::ReadOnly))
        return {rss, peak};
    // Each line has the form of a name, padding, a number and a unit: "VmHWM:  2048 kB" is cut
    // after 6 characters, trimmed and split at the space, giving 2048. The peak covers the
    // process's whole life, so it includes the runs before the memory test.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').first().toLongLong();
        else if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return {rss, peak};
}

// The time a process has run on a processor, all its threads together, in seconds.
double cpuSecondsOf(qint64 pid)
{
    // Sums the first field of each thread's schedstat, its running time in nanoseconds. Only
    // threads alive at the moment of reading are listed, and one that ends before its file is
    // opened is skipped.
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').first().toDouble() / 1e9;
    }
    return total;
}

// Reads lines of the process's standard output until one matches.
QRegularExpressionMatch waitForLine(QProcess &process, const QRegularExpression &pattern, int timeoutMs)
{
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // A false return can mean a timeout or an ended process. Only the second breaks out early;
        // a timeout is caught by the loop's own condition.
        if (!process.canReadLine() && !process.waitForReadyRead(int(timeoutMs - clock.elapsed()))
            && process.state() != QProcess::Running)
            break;
        // Lines that do not match are thrown away, while those behind a match stay in the
        // process's buffer for the next call. Successive waits must therefore follow the order in
        // which the child prints.
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            const QRegularExpressionMatch match = pattern.match(line);
            if (match.hasMatch())
                return match;
        }
    }
    fail(QStringLiteral("no \"%1\" from %2: %3")
             .arg(pattern.pattern(), process.program(), QString::fromUtf8(process.readAllStandardError()).left(2000)));
    return {};
}

// Port 0 makes the kernel pick a free port. The probe closes on return, which releases the port
// for the child to bind.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

Server startOurs()
{
    Server server{QStringLiteral("ours"), std::make_unique<QProcess>(), 0, {}};
    server.process->setProcessChannelMode(QProcess::SeparateChannels);
    // The same executable again, in its serving role, so the endpoint's memory and processor time
    // are counted apart from the driver's.
    server.process->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--serve"), QString::number(freePort())});
    const auto match = waitForLine(*server.process, QRegularExpression(QStringLiteral("^ready (\\d+) (\\d+)$")), 60000);
    server.port = match.captured(1).toInt();
    server.layoutDeviceId = match.captured(2).toLongLong();
    // Basic authentication carries user:password in base64. Both names are the constants that
    // startEndpoint stored in the child.
    server.headers = "Authorization: Basic " + (kBenchUser + ':' + kBenchPassword).toUtf8().toBase64() + "\r\n";
    return server;
}

Json resultOf(const bench::McpHttpReply &reply, const char *what)
{
    if (reply.status != 200)
        fail(QStringLiteral("%1 answered %2").arg(QString::fromLatin1(what)).arg(reply.status));
    // Parsing is told not to throw; bad input yields a value that is no object and fails the next
    // check. A JSON-RPC error fails too, as it carries no "result". A reply sent as an event
    // stream would not parse, so the servers must answer in plain JSON.
    const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
    if (!answer.is_object() || !answer.contains("result"))
        fail(QStringLiteral("%1 answered no result: %2").arg(QString::fromLatin1(what), QString::fromUtf8(reply.body.left(300))));
    return answer["result"];
}

QString referenceDir()
{
    const QString given = qEnvironmentVariable("KELZO_BENCH_PEERS");
    const QString peers = given.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-peers") : given;
    return QDir(peers).absoluteFilePath(QStringLiteral("mcp-reference"));
}

void writeJson(const QString &path, const Json &value)
{
    // The file is closed when the function returns, so its contents are written out before a child
    // is started to read it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(value.dump())) < 0)
        fail(QStringLiteral("cannot write ") + path);
}

// The endpoint's own answers to the measured bodies (id 1).
struct Answers
{
    bench::McpHttpReply list;
    bench::McpHttpReply describe;
    bench::McpHttpReply prefs;
};

Answers answersOf(const Server &ours)
{
    // The whole replies are kept because they are used in two ways: the reference gets the
    // "result" part, and the floor gets the raw bodies. Each is checked first, so no error answer
    // becomes the yardstick.
    bench::McpHttpClient client(ours.port, ours.headers);
    Answers answers{client.post(withId(kListBody, 1)), client.post(withId(kCallBody, 1)),
                    client.post(withId(kPrefsBody, 1))};
    resultOf(answers.list, "the endpoint's tools/list");
    resultOf(answers.describe, "the endpoint's mcp_describe_tool");
    resultOf(answers.prefs, "the endpoint's app_list_prefs");
    return answers;
}

Server startReference(const QTemporaryDir &work, const Answers &answers, qint64 &listBytes)
{
    const Json tools = resultOf(answers.list, "the endpoint's tools/list");
    // Counts the whole reply body, envelope included, not just the tool list. The script receives
    // this size as its last argument.
    listBytes = answers.list.body.size();
    const QString toolsFile = work.filePath(QStringLiteral("tools.json"));
    const QString callFile = work.filePath(QStringLiteral("call.json"));
    writeJson(toolsFile, tools);
    writeJson(callFile, Json{{"mcp_describe_tool", resultOf(answers.describe, "the endpoint's mcp_describe_tool")},
                             {"app_list_prefs", resultOf(answers.prefs, "the endpoint's app_list_prefs")}});
    const QString script = referenceDir() + QStringLiteral("/reference_server.mjs");
    if (!QFile::exists(script))
        fail(QStringLiteral("%1 is missing: run bench/setup.sh <build folder> (make bench does)").arg(script));
    Server server{QStringLiteral("reference"), std::make_unique<QProcess>(), 0, {}};
    server.process->setWorkingDirectory(referenceDir());
    server.process->start(QStringLiteral("node"), {script, toolsFile, callFile, QString::number(listBytes)});
    // The script has to print list-bytes before port, since this wait would discard a port line
    // that came first.
    const auto bytes = waitForLine(*server.process, QRegularExpression(QStringLiteral("^list-bytes (\\d+)$")), 60000);
    const auto port = waitForLine(*server.process, QRegularExpression(QStringLiteral("^port (\\d+)$")), 60000);
    server.port = port.captured(1).toInt();
    server.headers = "Accept: application/json, text/event-stream\r\n";
    // One session, as an agent host keeps one.
    bench::McpHttpClient session(server.port, server.headers);
    const bench::McpHttpReply init = session.post(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    resultOf(init, "the reference's initialize");
    // The session id is known only after initialize. Adding it to the server's headers makes wrk
    // and callMany join this session; the client above was built earlier and gets the same lines
    // separately.
    server.headers += "mcp-session-id: " + init.header("mcp-session-id") + "\r\nmcp-protocol-version: 2025-06-18\r\n";
    session.addHeader("mcp-session-id: " + init.header("mcp-session-id") + "\r\nmcp-protocol-version: 2025-06-18\r\n");
    // A notification has no id and gets no result, so the sign of success is status 202 and
    // resultOf cannot be used.
    if (session.post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})").status != 202)
        fail(QStringLiteral("the reference did not take notifications/initialized"));
    const bench::McpHttpReply refList = session.post(withId(kListBody, 1));
    resultOf(refList, "the reference's tools/list");
    resultOf(session.post(withId(kCallBody, 2)), "the reference's mcp_describe_tool");
    resultOf(session.post(withId(kPrefsBody, 3)), "the reference's app_list_prefs");
    std::printf("tools/list answer: ours %lld bytes, reference %lld bytes (its own count %s)\n", qint64(listBytes),
                qint64(refList.body.size()), qPrintable(bytes.captured(1)));
    return server;
}

Server startFloor(const QTemporaryDir &work, const Answers &answers)
{
    const QString answersFile = work.filePath(QStringLiteral("fixed.json"));
    // tools/list stands last, which also makes it the floor's fallback answer.
    writeJson(answersFile, Json::array({Json::array({"app_list_prefs", answers.prefs.body.toStdString()}),
                                        Json::array({"mcp_describe_tool", answers.describe.body.toStdString()}),
                                        Json::array({"tools/list", answers.list.body.toStdString()})}));
    Server server{QStringLiteral("floor"), std::make_unique<QProcess>(), 0, {}};
    server.process->setProcessChannelMode(QProcess::SeparateChannels);
    server.process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fixed"), answersFile});
    server.port = waitForLine(*server.process, QRegularExpression(QStringLiteral("^port (\\d+)$")), 60000).captured(1).toInt();
    bench::McpHttpClient client(server.port, {});
    // Compares the bytes themselves, which proves both the framing and the choice by needle before
    // anything is measured.
    if (client.post(withId(kPrefsBody, 1)).body != answers.prefs.body)
        fail(QStringLiteral("the floor did not answer app_list_prefs with its fixed bytes"));
    return server;
}

// The wrk script: the body and headers from the environment, each request
// with an id of its own; the figures as one line at the end.
QByteArray wrkScript()
{
    // setup runs once per wrk thread and gives it a base of its own, so ids never meet: the third
    // request of thread 2 carries 2000000003. gsub is limited to one replacement. wrk reports
    // times in microseconds, and runWrk reads the RESULT line by position, so its five fields must
    // keep their order.
    QByteArray script = R"(
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
for line in string.gmatch(os.getenv("BENCH_HEADERS"), "[^\r\n]+") do
  local name, value = string.match(line, "^([^:]+):%s*(.*)$")
  wrk.headers[name] = value
end
local template = os.getenv("BENCH_BODY")
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("base", threads * 1000000000)
end
local sent = 0
function request()
  sent = sent + 1
  local body = string.gsub(template, '"id":0', '"id":' .. (base + sent), 1)
  return wrk.format(nil, nil, nil, body)
end
function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("RESULT %d %d %d %d %d\n", summary.requests, summary.duration,
    latency:percentile(50), latency:percentile(99), e.connect + e.read + e.write + e.timeout + e.status))
end
)";
    return script;
}

Run runWrk(const QString &script, const Server &server, const QByteArray &body, int connections, int seconds)
{
    // wrk refuses to run with more threads than connections, so 1 connection gets 1 thread; 16
    // connections get 4 threads with 4 each.
    const int threads = connections >= 4 ? 4 : 1;
    QProcess wrk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BENCH_BODY"), QString::fromUtf8(body));
    env.insert(QStringLiteral("BENCH_HEADERS"), QString::fromUtf8(server.headers));
    wrk.setProcessEnvironment(env);
    // Read just before wrk starts and again after it has finished, so the difference is what the
    // server spent on this run.
    const double cpuBefore = cpuSecondsOf(server.process->processId());
    wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t%1").arg(threads), QStringLiteral("-c%1").arg(connections),
                                      QStringLiteral("-d%1s").arg(seconds), QStringLiteral("--timeout"), QStringLiteral("10s"),
                                      QStringLiteral("-s"), script,
                                      QStringLiteral("http://127.0.0.1:%1/mcp").arg(server.port)});
    // Allows a minute beyond the measured time: a 5 s run may take up to 65,000 ms before it
    // counts as failed.
    if (!wrk.waitForFinished((seconds + 60) * 1000) || wrk.exitCode() != 0)
        fail(QStringLiteral("wrk failed: ") + QString::fromUtf8(wrk.readAllStandardError()));
    const double cpuAfter = cpuSecondsOf(server.process->processId());
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("RESULT (\\d+) (\\d+) (\\d+) (\\d+) (\\d+)")).match(out);
    if (!match.hasMatch())
        fail(QStringLiteral("no figures from wrk: ") + out);
    Run run;
    run.requests = match.captured(1).toLongLong();
    // From microseconds: 5000000 becomes 5.0 s. This is the duration wrk measured, not the one
    // asked for.
    run.seconds = match.captured(2).toDouble() / 1e6;
    run.p50us = match.captured(3).toDouble();
    run.p99us = match.captured(4).toDouble();
    run.errors = match.captured(5).toLongLong();
    run.cpuSeconds = cpuAfter - cpuBefore;
    return run;
}

// `calls` in all over `connections` blocking clients, each on a thread of its own.
Run callMany(const Server &server, const QByteArray &body, int connections, int calls)
{
    std::atomic<qint64> failed{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c) {
        // The remainder goes to the first clients, one call each: 10 calls over 4 connections are
        // split 3, 3, 2, 2. `c` and the share are copied because the loop moves on while the
        // thread runs; the rest is captured by reference and outlives the threads, which are
        // joined below.
        clients.emplace_back([&, c, share = calls / connections + (c < calls % connections ? 1 : 0)] {
            bench::McpHttpClient client(server.port, server.headers);
            for (int i = 0; i < share; ++i) {
                // Each client numbers from its own billion, the first from 1000000000, so ids
                // within the shared session stay distinct while a share is below a billion.
                if (client.post(withId(body, qint64(c + 1) * 1000000000 + i)).status != 200)
                    ++failed;
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    Run run;
    run.requests = calls;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.errors = failed;
    return run;
}

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // Unset, unreadable, zero and negative values all give the fallback, so a run always has at
    // least one second and one round.
    return ok && value > 0 ? value : fallback;
}

void printRun(const char *what, int connections, const Server &server, const Run &run)
{
    std::printf("  %-10s %2d conn  %-9s %10.0f req/s  p50 %8.0f us  p99 %8.0f us  cpu %7.1f us/req  (%lld requests in "
                "%.2f s, %lld errors)\n",
                what, connections, qPrintable(server.name), run.perSecond(), run.p50us, run.p99us,
                run.cpuUsPerRequest(), run.requests, run.seconds, run.errors);
}

int drive()
{
    if (QStandardPaths::findExecutable(QStringLiteral("wrk")).isEmpty())
        fail(QStringLiteral("wrk is not installed (scripts/setup.sh installs it)"));
    const int seconds = envInt("KELZO_BENCH_SECONDS", 5);
    const int rounds = envInt("KELZO_BENCH_ROUNDS", 1);
    // The folder is removed when drive returns, so it stays in place for as long as the servers
    // and wrk need its files.
    QTemporaryDir work;
    const QString script = work.filePath(QStringLiteral("bench.lua"));
    QFile scriptFile(script);
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(wrkScript()) < 0)
        fail(QStringLiteral("cannot write ") + script);
    // Closed by hand because the object lives until the end of drive, and wrk has to find the
    // complete script on disk.
    scriptFile.close();
    std::printf("load before: %s\n", qPrintable(loadText()));
    Server ours = startOurs();
    const Answers answers = answersOf(ours);
    qint64 listBytes = 0;
    Server reference = startReference(work, answers, listBytes);
    Server minimal = startFloor(work, answers);
    std::printf("small answers: mcp_describe_tool %lld bytes, app_list_prefs %lld bytes\n",
                qint64(answers.describe.body.size()), qint64(answers.prefs.body.size()));
    // This order is relied on below, where r[0], r[1] and r[2] are ours, the reference and the
    // floor.
    const std::vector<Server *> servers{&ours, &reference, &minimal};

    // A short run of each case first, for the reference's compiler to settle.
    for (Server *server : servers)
        for (const QByteArray &body : {kListBody, kCallBody, kPrefsBody})
            runWrk(script, *server, body, 16, 1);

    struct Case
    {
        const char *what;
        QByteArray body;
        int connections;
    };
    // Cases come in pairs, 1 connection and then 16. The comparison of the two small calls picks
    // them by index, so a new case belongs at the end.
    const std::vector<Case> cases{{"tools/list", kListBody, 1},  {"tools/list", kListBody, 16},
                                  {"describe", kCallBody, 1},    {"describe", kCallBody, 16},
                                  {"list_prefs", kPrefsBody, 1}, {"list_prefs", kPrefsBody, 16}};
    // Per round, per case: ours, the reference, the floor.
    std::vector<std::vector<std::vector<Run>>> results(static_cast<size_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d (%d s each):\n", round + 1, seconds);
        for (const Case &c : cases) {
            std::vector<Run> runs;
            for (Server *server : servers) {
                runs.push_back(runWrk(script, *server, c.body, c.connections, seconds));
                printRun(c.what, c.connections, *server, runs.back());
            }
            std::fflush(stdout);
            results[size_t(round)].push_back(std::move(runs));
        }
    }

    std::printf("memory over %d small calls at 16 connections (KiB):\n", kMemoryCalls);
    // The floor is left out, as it only replays fixed bytes. The servers have already been through
    // all the timed runs, so "before" is a warmed-up process and growth shows what further calls
    // add.
    for (Server *server : {&ours, &reference}) {
        const auto [before, peakBefore] = memoryOf(server->process->processId());
        const Run run = callMany(*server, kCallBody, 16, kMemoryCalls);
        const auto [after, peakAfter] = memoryOf(server->process->processId());
        std::printf("  %-9s rss %7lld -> %7lld (%+lld), peak %7lld -> %7lld; %lld calls at %.0f/s, %lld errors\n",
                    qPrintable(server->name), before, after, after - before, peakBefore, peakAfter, run.requests,
                    run.perSecond(), run.errors);
    }

    // Gives 0 when there is nothing to divide by, such as a run without requests, which keeps
    // infinities out of the table.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("ours / reference and ours / floor (requests/s ratio, p99 ratio):\n");
    for (const auto &round : results)
        for (size_t i = 0; i < cases.size(); ++i) {
            // For the rate, more than 1 favours ours: 20,000 against 8,000 requests/s is 2.50x.
            // For p99 it is the other way round, and less than 1 means that ours is quicker.
            const std::vector<Run> &r = round[i];
            std::printf("  %-10s %2d conn  reference %6.2fx  p99 %6.3f   floor %6.3fx  p99 %6.3f\n", cases[i].what,
                        cases[i].connections, ratio(r[0].perSecond(), r[1].perSecond()), ratio(r[0].p99us, r[1].p99us),
                        ratio(r[0].perSecond(), r[2].perSecond()), ratio(r[0].p99us, r[2].p99us));
        }
    // Cases 2 and 3 are mcp_describe_tool, 4 and 5 app_list_prefs.
    std::printf("app_list_prefs / mcp_describe_tool per call (time per request, p50, server cpu per request):\n");
    for (const auto &round : results)
        for (size_t at : {size_t(0), size_t(1)}) {
            // With `at` 0 this pairs cases 2 and 4, both at 1 connection; with 1 it pairs cases 3
            // and 5, both at 16.
            const std::vector<Run> &describe = round[2 + at];
            const std::vector<Run> &prefs = round[4 + at];
            std::printf("  %2d conn", cases[2 + at].connections);
            for (size_t k = 0; k < servers.size(); ++k)
                std::printf("  %-9s %5.2fx p50 %5.2fx cpu %5.2fx", qPrintable(servers[k]->name),
                            ratio(describe[k].perSecond(), prefs[k].perSecond()), ratio(prefs[k].p50us, describe[k].p50us),
                            ratio(prefs[k].cpuUsPerRequest(), describe[k].cpuUsPerRequest()));
            std::printf("\n");
        }
    std::printf("the detailed read of %d components, ours alone:\n", kLayoutComponents);
    bench::McpHttpClient reader(ours.port, ours.headers);
    // One checked read before the measured ones: wrk counts bad statuses but does not look for a
    // "result", so an error answered with status 200 would otherwise be timed as a real read.
    const bench::McpHttpReply read = reader.post(withId(layoutReadBody(ours.layoutDeviceId), 1));
    resultOf(read, "the endpoint's detailed read");
    std::printf("  answer %lld bytes\n", qint64(read.body.size()));
    std::vector<Run> reads;
    for (const int connections : {1, 16}) {
        // The body goes in with its placeholder id, since the wrk script numbers the requests
        // itself.
        reads.push_back(runWrk(script, ours, layoutReadBody(ours.layoutDeviceId), connections, seconds));
        printRun("get_layout", connections, ours, reads.back());
        std::fflush(stdout);
    }
    std::printf("  p50 at 16 / p50 at 1: %.2f\n", reads[0].p50us > 0 ? reads[1].p50us / reads[0].p50us : 0);
    std::printf("load after: %s\n", qPrintable(loadText()));
    for (Server *server : servers) {
        // Closing standard input is the stop signal. Each server gets 10 s to end by itself and is
        // killed after that.
        server->process->closeWriteChannel();
        if (!server->process->waitForFinished(10000))
            server->process->kill();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Created before the roles part, since each needs it: the endpoint runs its event loop, and
    // the driver asks it for the path of this executable.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A role flag counts only with its argument, the port or the answers file; without one the
    // program acts as the driver.
    if (args.size() >= 3 && args[1] == QLatin1String("--serve"))
        return serveEndpoint(app, args[2].toInt());
    if (args.size() >= 3 && args[1] == QLatin1String("--fixed"))
        return serveFixed(args[2]);
    return drive();
}
