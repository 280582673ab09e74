// The agent endpoint over loopback: statuses, login, Origin, body caps; the
// starter's listeners; the listen settings in a real settings store.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_starter.h"
#include "mcp_test_server.h"
#include "support/curl_process.h"
#include "support/loopback.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QtTest>

using namespace kelzo;
using kelzo::test::freePort;
using kelzo::test::runCurl;
using kelzo::test::waitTask;

namespace {

// The login the listener is started with. basicAuth also passes it straight to mcpCheckBasicAuth,
// so the literal headers in kAuths must be changed together with it.
const QString kUser = QStringLiteral("agent");
// The colon and the space are deliberate: in "agent:pa:ss word" the name ends at the first colon,
// and the rest, "pa:ss word", is the password. A check that split at the last colon, or trimmed at
// the space, would fail the rows that expect success.
const QString kPassword = QStringLiteral("pa:ss word");

// One row of the status table: what curl sends and what must come back. The fields are plain C
// strings, so an empty string stands for "leave this out" in the request fields and is tested by
// its first character.
struct Call {
    const char *name;
    const char *method;
    const char *path;
    const char *login;   // "" none, "ok", "wrong"
    const char *origin;  // "" none
    const char *body;
    int status;
    // An empty string here is a demand for an empty body, as in the 405 and 202 rows; only "*"
    // turns the comparison off.
    const char *response;  // "*" anything
    const char *header;    // a header line the answer must hold, "" none
};

// The rows also pin the order of the checks. "/mcp/" without a login gives 404, so the path is
// judged before the login; GET gives 401 without a login and 405 with one, so the login is judged
// before the method. A failing tool is still a 200, with isError inside the result, while a body
// that is no usable message, such as "[]", is a 400.
const Call kCalls[] = {
    {"other path, no login", "POST", "/mcp/", "", "", "{}", 404, "", ""},
    {"get without login", "GET", "/mcp", "", "", "", 401, R"({"message":"Unauthorized — HTTP Basic required"})",
     "www-authenticate: Basic realm=\"kelzo-control\""},
    {"wrong password", "POST", "/mcp", "wrong", "", R"({"id":1,"method":"ping"})", 401, "*", ""},
    {"get with login", "GET", "/mcp", "ok", "", "", 405, "", "allow: POST"},
    {"put with login", "PUT", "/mcp", "ok", "", "", 405, "", ""},
    {"browser origin", "POST", "/mcp", "ok", "http://evil.example:8090", R"({"id":1,"method":"ping"})", 403,
     R"({"message":"Forbidden — Origin not allowed"})", ""},
    {"null origin", "POST", "/mcp", "ok", "null", R"({"id":1,"method":"ping"})", 403, "*", ""},
    {"loopback origin", "POST", "/mcp", "ok", "http://127.0.0.1:6274", R"({"id":1,"method":"ping"})", 200,
     R"({"jsonrpc":"2.0","id":1,"result":{}})", ""},
    {"query ignored", "POST", "/mcp?x=1", "ok", "", R"({"id":1,"method":"ping"})", 200, "*", ""},
    {"notification", "POST", "/mcp", "ok", "", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", 202, "", ""},
    {"batch of a notification", "POST", "/mcp", "ok", "", R"([{"method":"notifications/initialized"}])", 200, "[]", ""},
    {"empty batch", "POST", "/mcp", "ok", "", "[]", 400,
     R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Body must be a JSON-RPC message or an array of messages"}})", ""},
    {"tool error is 200", "POST", "/mcp", "ok", "", R"({"id":2,"method":"tools/call","params":{"name":"kv2_list_pages"}})", 200,
     R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"nope"}],"isError":true}})", ""},
};

// One Authorization header value and whether it must be accepted. basicAuth and basicAuthOverHttp
// share these rows, so the bare function and the running endpoint are held to the same answers.
struct Auth {
    const char *name;
    QByteArray header;
    bool ok;
};

// The scheme may be in any case and have blanks around it, but the decoded login is compared
// exactly: " agent" is not "agent", and "worD" is not "word". The last row is well-formed base64
// whose decoded bytes are not UTF-8, which must count as a wrong login.
const Auth kAuths[] = {
    {"as agents send it", "Basic " + QByteArray("agent:pa:ss word").toBase64(), true},
    {"as agents send it, other password", "Basic " + QByteArray("agent:pa:ss worD").toBase64(), false},
    {"capital scheme", "BASIC " + QByteArray("agent:pa:ss word").toBase64(), true},
    {"spaces around", "  basic   " + QByteArray("agent:pa:ss word").toBase64() + "  ", true},
    {"scheme only", "Basic", false},
    {"scheme and blank", "Basic ", false},
    {"no colon", "Basic " + QByteArray("agentpa").toBase64(), false},
    {"user not trimmed", "Basic " + QByteArray(" agent:pa:ss word").toBase64(), false},
    {"bad base64", "Basic !!!", false},
    {"other scheme", "Bearer " + QByteArray("agent:pa:ss word").toBase64(), false},
    {"not utf-8", "Basic " + QByteArray("agent:\xff").toBase64(), false},
};

// Fails on its second listener, after the first has started.
class FailingListener : public McpHttpServer
{
public:
    using McpHttpServer::McpHttpServer;
    // Shared by all instances, because the factory builds a new listener for each address and the
    // failure has to hit the second one. It outlives a test, so a test using this class sets it to
    // 0 first.
    static inline int made = 0;
    bool start(std::shared_ptr<McpServer> server) override
    {
        // Thrown before the base class is asked to start, so the second listener never opens its
        // port and only the first has something to release.
        if (++made == 2)
            throw std::runtime_error("listener broke");
        return McpHttpServer::start(std::move(server));
    }
};

} // namespace

// Each test gets a fresh sandbox and a running listener on a port the system picks. The table
// tests go through curl, while tests about timing, unfinished bodies or exact header bytes write
// to a socket themselves. The starter tests use the sandbox's own McpStarter next to that
// listener, and the settings tests at the end need no listener at all.
class TestMcpHttp : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<McpHttpServer> m_listener;
    // Scheme, address and port without a path. It is valid once init has started the listener,
    // since the port is not known earlier.
    QString m_base;

    McpStarter &starter() { return m_sandbox->context().mcpStarter(); }
    // Builds a new server at each call, on the device lock of the current sandbox, so no server
    // made here may outlive m_sandbox.
    std::shared_ptr<McpServer> testServer() { return test::makeTestServer(m_sandbox->context().mcpDeviceLock()); }

    // Builds the command line for one row. With -i curl prints the answer's head before its body,
    // which is what lets statuses check header lines; an empty bodyFile means no body and no
    // Content-Type.
    QStringList curlArgs(const Call &c, const QString &bodyFile) const
    {
        QStringList args{"-i", "-X", QString::fromLatin1(c.method), m_base + QString::fromLatin1(c.path)};
        const QByteArray login(c.login);
        // curl splits -u at the first colon, so the colon within the password reaches the server
        // intact.
        if (login == "ok")
            args << "-u" << kUser + ':' + kPassword;
        else if (login == "wrong")
            args << "-u" << kUser + QStringLiteral(":other");
        // With an empty origin no header is sent at all, which differs from sending the literal
        // "null" that one of the rows uses.
        if (*c.origin)
            args << "-H" << QStringLiteral("Origin: ") + QString::fromLatin1(c.origin);
        // --data-binary sends the file's bytes as they are, where plain --data would strip line
        // breaks. The -X above still decides the method.
        if (!bodyFile.isEmpty())
            args << "-H" << "Content-Type: application/json" << "--data-binary" << '@' + bodyFile;
        return args;
    }

    // Posts with the right login. The body goes through a file because bodyLimits sends a full
    // mebibyte, more than Linux takes as a single command-line argument. The result has no head in
    // it, as -i is not passed.
    test::CurlResult post(const QByteArray &body, const QStringList &extra = {})
    {
        QTemporaryFile file;
        file.open();
        file.write(body);
        // curl opens the file by name in another process, so the bytes must have left Qt's write
        // buffer before it runs.
        file.flush();
        return runCurl(QStringList{"-u", kUser + ':' + kPassword, "-H", "Content-Type: application/json"} + extra
                       + QStringList{"--data-binary", '@' + file.fileName(), m_base + "/mcp"});
    }

private Q_SLOTS:
    // A skip in initTestCase skips the whole class, including the tests that talk over plain
    // sockets.
    void initTestCase()
    {
        if (!test::curlAvailable())
            QSKIP("curl is not installed (Debian package curl)");
    }
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
        // real number comes from boundPort() after start.
        m_listener = std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), kUser, kPassword);
        QVERIFY(m_listener->start(testServer()));
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(*m_listener->boundPort());
    }
    // The order matters: the listener and the starter's listeners serve servers built on the
    // sandbox's device lock, so both are stopped before the sandbox goes. The empty factory takes
    // back the one failedStartLeavesNoListener installs.
    void cleanup()
    {
        m_listener.reset();
        waitTask(starter().stop());
        starter().setListenerFactory({});
        m_sandbox.reset();
    }

    // The column holds the row's index and not the struct, so Call needs no metatype declaration.
    void statuses_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kCalls)); ++i)
            QTest::newRow(kCalls[i].name) << i;
    }
    void statuses()
    {
        QFETCH(int, row);
        const Call &c = kCalls[row];
        QTemporaryFile body;
        if (*c.body) {
            QVERIFY(body.open());
            body.write(c.body);
            body.flush();
        }
        const test::CurlResult r = runCurl(curlArgs(c, *c.body ? body.fileName() : QString()));
        QCOMPARE(r.status(), c.status);
        const QByteArray raw = r.body();
        // The first blank line ends the head. It is searched in the raw output because body() here
        // starts with the status line, a result of -i.
        const qsizetype split = raw.indexOf("\r\n\r\n");
        // Header names have no fixed case, so both the head and the expected line are lowered
        // before they are compared.
        const QByteArray head = raw.left(split).toLower();
        const QByteArray content = raw.mid(split + 4);
        if (QByteArray(c.response) != "*")
            QCOMPARE(content, QByteArray(c.response));
        if (*c.header)
            QVERIFY2(head.contains(QByteArray(c.header).toLower()), head);
        // Picks out the PUT row: its 405 carries no Allow header, while the 405 for GET names
        // POST.
        if (c.status == 405 && !*c.header)
            QVERIFY(!head.contains("allow:"));
    }

    // Many agent calls at once from this machine: every connection gets an
    // answer, the call's (200) or "try again" (503), never a bare close.
    void parallelCallsAreAllAnswered()
    {
        // Hides the table of the same name within this test.
        constexpr int kCalls = 64;
        const QByteArray body = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"app_list_prefs","arguments":{"n":1}}})";
        // Written by hand so that the sockets can all be open before the first byte is sent.
        // "Connection: close" makes the server end the connection after its answer, and the test
        // takes that close as the sign that the answer is complete.
        const QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic "
                                   + (kUser + u':' + kPassword).toUtf8().toBase64()
                                   + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                                   + "\r\nConnection: close\r\n\r\n" + body;
        struct Client {
            QTcpSocket socket;
            QByteArray received;
            bool closed = false;
        };
        // The sockets sit behind pointers because the lambdas below keep the Client's address,
        // which must not move when the vector grows.
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < kCalls; ++i) {
            auto client = std::make_unique<Client>();
            Client *c = client.get();
            connect(&c->socket, &QTcpSocket::readyRead, &c->socket, [c] { c->received += c->socket.readAll(); });
            connect(&c->socket, &QTcpSocket::disconnected, &c->socket, [c] { c->closed = true; });
            c->socket.connectToHost(QHostAddress::LocalHost, quint16(*m_listener->boundPort()));
            clients.push_back(std::move(client));
        }
        // All are open before any asks, as when an agent fans out its calls.
        for (const auto &c : clients)
            QTRY_VERIFY(c->socket.state() == QAbstractSocket::ConnectedState || c->closed);
        for (const auto &c : clients)
            c->socket.write(request);
        int answered = 0;
        for (const auto &c : clients) {
            // Waiting on one client runs the event loop, so the others receive their answers
            // meanwhile. The later waits are therefore mostly short, and the 30 seconds are not
            // added up 64 times in a normal run.
            QTRY_VERIFY_WITH_TIMEOUT(c->closed, 30000);
            QVERIFY2(c->received.startsWith("HTTP/1.1 200 ") || c->received.startsWith("HTTP/1.1 503 "),
                     c->received.isEmpty() ? "closed without an answer" : c->received.constData());
            answered += c->received.startsWith("HTTP/1.1 200 ") ? 1 : 0;
        }
        // Without this, a server that turned every call away with 503 would pass.
        QVERIFY(answered > 0);
    }

    void bodyLimits()
    {
        QByteArray exact = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
        // Pads with blanks, which JSON allows after a value. The ping is 40 bytes long, so with a
        // limit of 1048576 this adds 1048536 blanks and the body is exactly at the limit, where it
        // must still be answered.
        exact.append(QByteArray(kMcpMaxBodyBytes - exact.size(), ' '));
        test::CurlResult r = post(exact);
        QCOMPARE(r.status(), 200);
        // One byte over, and chunked, so no Content-Length announces the size: the limit has to be
        // noticed while the body arrives. oversizeIsRefusedUnread covers the announced case.
        r = post(exact + ' ', {"-H", "Transfer-Encoding: chunked"});
        QCOMPARE(r.status(), 400);
        QCOMPARE(r.body(), QByteArray(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Request body exceeds 1048576 bytes"}})"));
        // 0xC3 opens a two-byte UTF-8 sequence, but a closing quote follows instead of the second
        // byte.
        r = post("{\"id\":1,\"method\":\"p\xc3\"}");
        QCOMPARE(r.status(), 400);
        QVERIFY2(r.body().contains("Request body is not valid UTF-8"), r.body().constData());
    }

    // A batch longer than the endpoint answers is refused whole, before any
    // of it runs, with an error that says why; one at the limit is answered.
    void batchLengthHasALimit_data()
    {
        QTest::addColumn<int>("requests");
        QTest::newRow("at the limit") << McpServer::kMaxBatchRequests;
        QTest::newRow("one more") << McpServer::kMaxBatchRequests + 1;
    }
    void batchLengthHasALimit()
    {
        QFETCH(int, requests);
        QByteArrayList pings;
        for (int i = 0; i < requests; ++i)
            pings.append(R"({"jsonrpc":"2.0","id":)" + QByteArray::number(i) + R"(,"method":"ping"})");
        const test::CurlResult r = post('[' + pings.join(',') + ']');
        if (requests <= McpServer::kMaxBatchRequests) {
            QCOMPARE(r.status(), 200);
            // Each request has its own id and expects an answer, so the array must be as long as
            // the batch.
            QCOMPARE(Json::parse(r.body().toStdString()).size(), size_t(requests));
            return;
        }
        QCOMPARE(r.status(), 400);
        // The text spells out 100 and 101, so a change of kMaxBatchRequests needs a change here
        // too.
        QCOMPARE(r.body(), QByteArray(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"A batch may hold at )"
                                      R"(most 100 requests; this one holds 101. Send them in smaller batches."}})"));
    }

    void oversizeIsRefusedUnread()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(*m_listener->boundPort()));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray auth = "Basic " + (kUser + ':' + kPassword).toUtf8().toBase64();
        // Declares 50000000 body bytes but sends six. A server that read the whole body before
        // judging its size would wait for the rest, and the test would time out.
        socket.write("POST /mcp HTTP/1.1\r\nHost: x\r\nAuthorization: " + auth
                     + "\r\nContent-Type: application/json\r\nContent-Length: 50000000\r\n\r\n{\"id\":");
        // The answer comes while nearly all of the declared body is still unsent.
        QByteArray answer;
        // The macro evaluates its expression again at each poll, so every pass appends what has
        // come in since the last one, and a split answer is put together.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("-32600"), 10000);
        QVERIFY(answer.startsWith("HTTP/1.1 400"));
    }

    void basicAuth_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kAuths)); ++i)
            QTest::newRow(kAuths[i].name) << i;
    }
    void basicAuth()
    {
        QFETCH(int, row);
        QCOMPARE(mcpCheckBasicAuth(kAuths[row].header, kUser, kPassword), kAuths[row].ok);
    }

    // The same logins as the endpoint sees them, in a request head.
    void basicAuthOverHttp_data() { basicAuth_data(); }
    // Writes the head by hand so the header value goes out byte for byte, with its surrounding
    // blanks and odd forms, and is not rebuilt by a client.
    void basicAuthOverHttp()
    {
        QFETCH(int, row);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(*m_listener->boundPort()));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
        socket.write("POST /mcp HTTP/1.1\r\nHost: x\r\nAuthorization: " + kAuths[row].header
                     + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                     + body);
        QByteArray answer;
        // Waits for the end of the head only, as nothing but the status line is checked.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("\r\n\r\n"), 10000);
        QVERIFY2(answer.startsWith(kAuths[row].ok ? "HTTP/1.1 200" : "HTTP/1.1 401"), answer.constData());
    }

    void origins_data()
    {
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("localhost") << QByteArray("http://localhost:3000") << true;
        QTest::newRow("loopback v6") << QByteArray("http://[::1]:8080") << true;
        QTest::newRow("127.0.0.2") << QByteArray("https://127.0.0.2") << true;
        QTest::newRow("lan host") << QByteArray("http://192.168.1.20:8090") << false;
        // Begins with "localhost" but is another host, so comparing by prefix would let it in; the
        // host must be compared as a whole.
        QTest::newRow("rebound name") << QByteArray("http://localhost.evil.example") << false;
        QTest::newRow("file page") << QByteArray("null") << false;
        QTest::newRow("other scheme") << QByteArray("chrome-extension://abc") << false;
    }
    void origins()
    {
        QFETCH(QByteArray, origin);
        QFETCH(bool, allowed);
        QCOMPARE(mcpOriginAllowed(origin), allowed);
        // A request without an Origin header is allowed. Browsers add that header to cross-site
        // posts, while agents and scripts usually send none.
        QVERIFY(mcpOriginAllowed(std::nullopt));
    }

    void starterKeepsWhatBinds()
    {
        const McpListenConfig config{freePort(), kUser, kPassword, {" 127.0.0.1 ", "", "192.0.2.1"}};
        const auto port = waitTask(starter().start(testServer(), config));
        QCOMPARE(port, config.port);
        QVERIFY(starter().isListening());
        // Just the address that could not be bound is reported; the blank entry is not a failure,
        // and one success is enough for the start to count.
        QCOMPARE(starter().lastBindFailures(), QStringList{"192.0.2.1"});
        // Running listeners win over a new config.
        QCOMPARE(waitTask(starter().start(testServer(), McpListenConfig{config.port + 1, kUser, kPassword, {}})),
                 config.port);
        waitTask(starter().stop());
        QVERIFY(!starter().isListening());
        QVERIFY(!starter().listeningPort());
        // Stopping again with nothing running must finish quietly, because cleanup stops the
        // starter after every test.
        waitTask(starter().stop());
    }

    // The address an agent is given names the listener as a URL takes it
    // (an IPv6 address in brackets), and "::" listens on every interface,
    // IPv4 as well as IPv6.
    void bindAddressesAnAgentCanReach_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("reachedAt");
        QTest::newRow("IPv4 loopback") << "127.0.0.1" << "http://127.0.0.1:%1/mcp" << QStringList{"127.0.0.1"};
        QTest::newRow("IPv6 loopback") << "::1" << "http://[::1]:%1/mcp" << QStringList{"::1"};
        QTest::newRow("every interface") << "::" << "http://[::]:%1/mcp" << QStringList{"127.0.0.1", "::1"};
    }
    void bindAddressesAnAgentCanReach()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QFETCH(QStringList, reachedAt);
        // A machine without IPv6 would fail for reasons of its own. The probe takes any free port
        // and is closed at the end of this block.
        if (host.contains(u':')) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHostIPv6, 0))
                QSKIP("this machine has no IPv6 loopback");
        }
        McpHttpServer listener(0, host, kUser, kPassword);
        QVERIFY(listener.start(testServer()));
        QCOMPARE(listener.endpointUrl(), url.arg(*listener.boundPort()));
        for (const QString &address : reachedAt) {
            QTcpSocket agent;
            QByteArray received;
            connect(&agent, &QTcpSocket::readyRead, &agent, [&] { received += agent.readAll(); });
            agent.connectToHost(QHostAddress(address), quint16(*listener.boundPort()));
            // Sends no login on purpose: a 401 already proves that the endpoint was reached at
            // this address. The socket buffers the bytes until it is connected.
            agent.write("GET /mcp HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            // Also ends when the connection is refused or closed, so an unreachable address fails
            // at the check below, with the address in its message.
            QTRY_VERIFY2(received.contains("\r\n\r\n") || agent.state() == QAbstractSocket::UnconnectedState,
                         qPrintable(address));
            QVERIFY2(received.startsWith("HTTP/1.1 401 "), qPrintable(address + u' ' + QString::fromLatin1(received)));
        }
    }

    void starterRefuses_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QStringList>("failures");
        // Port 0 is fine for McpHttpServer itself, as init shows, but the starter refuses it. The
        // failure list stays empty for both bad ports because no address is to blame.
        QTest::newRow("port 0") << 0 << QStringList{"127.0.0.1"} << QStringList{};
        QTest::newRow("port 65536") << 65536 << QStringList{"127.0.0.1"} << QStringList{};
        QTest::newRow("nothing binds") << int(freePort()) << QStringList{"192.0.2.1", "not-an-address"}
                                       << QStringList{"192.0.2.1", "not-an-address"};
    }
    void starterRefuses()
    {
        QFETCH(int, port);
        QFETCH(QStringList, hosts);
        QFETCH(QStringList, failures);
        // A refused start yields an empty result and does not throw, unlike the listener error in
        // failedStartLeavesNoListener.
        QVERIFY(!waitTask(starter().start(testServer(), McpListenConfig{port, kUser, kPassword, hosts})));
        QVERIFY(!starter().isListening());
        QCOMPARE(starter().lastBindFailures(), failures);
    }

    void failedStartLeavesNoListener()
    {
        FailingListener::made = 0;
        starter().setListenerFactory([](int port, std::optional<QString> host, QString user, QString password) {
            return std::make_unique<FailingListener>(port, std::move(host), std::move(user), std::move(password));
        });
        // The number is fixed beforehand so that the same port can be tried again at the end.
        const int port = freePort();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitTask(starter().start(testServer(),
                                                         McpListenConfig{port, kUser, kPassword, {"127.0.0.1", "127.0.0.2"}})));
        QVERIFY(!starter().isListening());
        // The listener of the failed attempt let its port go.
        QTcpServer again;
        QVERIFY(again.listen(QHostAddress(QStringLiteral("127.0.0.1")), quint16(port)));
    }

    void emptyLoginNeverServes()
    {
        McpHttpServer listener(0, QStringLiteral("127.0.0.1"), kUser, QString());
        // A missing password alone is enough for the refusal, which comes before a port is bound.
        QVERIFY_THROWS_EXCEPTION(KelzoException, listener.start(testServer()));
        QVERIFY(!listener.boundPort());
    }

    void bindAddressJson_data()
    {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("encoded");
        // A star makes the whole list "[]", whatever else it holds, so the stored form for every
        // address is the same as for an empty list.
        QTest::newRow("star wins") << QStringList{" 10.0.0.2 ", "", "*"} << "[]";
        QTest::newRow("trimmed") << QStringList{" 10.0.0.2 ", ""} << R"(["10.0.0.2"])";
        QTest::newRow("empty") << QStringList{} << "[]";
    }
    void bindAddressJson()
    {
        QFETCH(QStringList, hosts);
        QFETCH(QString, encoded);
        QCOMPARE(encodeMcpBindAddressesJson(hosts), encoded);
    }

    void parseBindAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hosts");
        QTest::newRow("star anywhere") << R"(["10.0.0.2","*"])" << QStringList{};
        QTest::newRow("object") << R"({"a":"10.0.0.2"})" << QStringList{};
        QTest::newRow("not json") << "10.0.0.2" << QStringList{};
        // Entries are trimmed, null and empty ones are dropped, and a number is taken as its text,
        // so 7 becomes "7".
        QTest::newRow("entries") << R"([" 10.0.0.2 ",null,"",7])" << QStringList{"10.0.0.2", "7"};
    }
    void parseBindAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, hosts);
        QCOMPARE(parseMcpBindAddressesJson(text), hosts);
    }

    void listenSettingsInTheStore_data()
    {
        QTest::addColumn<QString>("storedPort");
        QTest::addColumn<int>("port");
        // TCP ports end at 65535. A stored port that is zero, above that or not a number falls
        // back to 8090.
        QTest::newRow("zero") << "0" << 8090;
        QTest::newRow("too high") << "65536" << 8090;
        QTest::newRow("text") << "abc" << 8090;
        QTest::newRow("valid") << "9000" << 9000;
    }
    void listenSettingsInTheStore()
    {
        QFETCH(QString, storedPort);
        QFETCH(int, port);
        test::Sandbox sandbox;
        AppData &settings = sandbox.context().settings();
        waitTask(sandbox.context().devices().initDatabase());
        waitTask(settings.set(McpListenSettings::kPortKey, storedPort));
        // A user of blanks counts as not set: load must put the default in its place and write it
        // back, which the check on kUserKey below confirms.
        waitTask(settings.set(McpListenSettings::kUserKey, QStringLiteral("  ")));
        const McpListenSettings first = waitTask(McpListenSettings::load(sandbox.context()));
        QCOMPARE(first.port, port);
        QVERIFY(!first.enabled);
        // The defaults come from the deployment file; the password is made per installation.
        QCOMPARE(first.user, McpDefaultCredentials::fromDeployment(sandbox.context().paths()).user);
        QVERIFY(!first.user.isEmpty());
        QCOMPARE(waitTask(settings.get(McpListenSettings::kUserKey)), first.user);
        QVERIFY(first.password.size() >= 16);
        const QString stored = *waitTask(settings.get(McpListenSettings::kPasswordKey));
        QVERIFY(!stored.contains(first.password));
        // A second load gives the same password, so the generated one was stored and is not made
        // anew each time.
        QCOMPARE(waitTask(McpListenSettings::load(sandbox.context())).password, first.password);

        // The user is trimmed, but blanks in a password are part of it and must survive the round
        // trip.
        waitTask(McpListenSettings::saveCredentials(sandbox.context(), QStringLiteral(" me "), QStringLiteral(" secret ")));
        const McpListenSettings saved = waitTask(McpListenSettings::load(sandbox.context()));
        QCOMPARE(saved.user, QStringLiteral("me"));
        QCOMPARE(saved.password, QStringLiteral(" secret "));
        QVERIFY(!waitTask(settings.get(McpListenSettings::kPasswordKey))->contains(QStringLiteral("secret")));
        // A password written in clear by an earlier version is read and sealed.
        waitTask(settings.set(McpListenSettings::kPasswordKey, QStringLiteral("plain")));
        QCOMPARE(waitTask(McpListenSettings::load(sandbox.context())).password, QStringLiteral("plain"));
        // Must follow the load above, since it is the loading that replaces the clear text in the
        // store.
        QVERIFY(!waitTask(settings.get(McpListenSettings::kPasswordKey))->contains(QStringLiteral("plain")));
    }
};

// Runs without a GUI, so no display is needed, but with the core application whose event loop the
// sockets and tasks rely on.
QTEST_GUILESS_MAIN(TestMcpHttp)
#include "tst_mcp_http.moc"
