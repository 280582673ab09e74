/*
 * Exercises HttpService against local peers that misbehave on cue, checking replies, error kinds,
 * message words, log lines and connection reuse. One HttpPeer listens for the whole run, while
 * init and cleanup give each test row a new Sandbox, from whose context the service is taken. A
 * test usually scripts the peer with enqueue or setHandler, starts a request as a coroutine task,
 * then runs it to its end with waitTask for a response or failure for the error. What reached the
 * peer is read back by index, so those checks rely on init having reset the peer first.
 */
#include "core/services/http/http_service.h"
#include "peers/http_peer.h"
#include "peers/peer_shapes.h"
#include "peers/tcp_peer.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::LogCapture;
using kelzo::test::waitTask;

namespace {

// Takes over the task and runs it to its end. An HttpError thrown by it comes back as the value,
// and a normal finish gives nullopt, so QVERIFY(error) in a test means that the request failed.
// The response of a request that succeeds is dropped, and an exception of another type passes on
// to the caller.
std::optional<HttpError> failure(QCoro::Task<HttpResponse> task)
{
    try {
        waitTask(std::move(task));
    } catch (const HttpError &error) {
        return error;
    }
    return std::nullopt;
}

// A loopback listener that completes handshakes but never reads or accepts.
class SilentListener
{
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves the port at 0, which makes bind pick a free one. The number
        // is known only once getsockname has read it back, so that call has to follow bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size);
        ::listen(m_fd, 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size);
        // The port is stored in network byte order. Port 8080 is 0x1F90; read without ntohs on a
        // little-endian machine it would come out as 0x901F, which is 36895.
        m_port = ntohs(address.sin_port);
    }
    // Closing the descriptor stops the listening and also drops connections still sitting in the
    // accept queue, so the listener has to outlive the requests sent to it.
    ~SilentListener() { ::close(m_fd); }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace

// Qt Test finds its work through the meta-object: private slots run as tests in the order they are
// declared. The names initTestCase, init and cleanup are reserved for set-up and tear-down, and a
// slot ending in _data supplies the rows for the slot of the same name without that ending. A new
// test therefore needs a slot here and no further registration.
class TestHttpService : public QObject
{
    Q_OBJECT

    HttpPeer m_peer;
    // Set only between init and cleanup. It owns the context that holds the service, so a
    // reference or client taken from http() belongs to the current row alone.
    std::unique_ptr<test::Sandbox> m_sandbox;

    // Dereferences m_sandbox without a check, so it may be called only while a row is running.
    HttpService &http() { return m_sandbox->context().http(); }

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without a
    // listening peer.
    void initTestCase() { QVERIFY(m_peer.listen()); }

    // Runs before each row. The default reply is set after the reset so that the reset cannot undo
    // it; requests that a test has not scripted count on it, such as "/after" in
    // aReplyMayBringOnlySoMuch, which expects "ok".
    void init()
    {
        m_peer.reset();
        m_peer.setDefaultReply(HttpPeerReply::text(200, "ok"));
        m_sandbox = std::make_unique<test::Sandbox>();
    }
    // Runs even when a check has failed and left the test early, so the service of one row is gone
    // before the next init resets the peer.
    void cleanup() { m_sandbox.reset(); }

    void unusableHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("unusable");
        QTest::newRow("demo address") << "999.999.999.999" << true;
        QTest::newRow("last part above 255") << "10.0.0.300" << true;
        QTest::newRow("first part above 255") << "256.1.1.1" << true;
        QTest::newRow("broadcast part") << "10.0.0.255" << false;
        QTest::newRow("four digits is a name") << "1000.1.1.1" << false;
        QTest::newRow("three parts") << "10.0.300" << false;
        QTest::newRow("name") << "switch.local" << false;
        QTest::newRow("ipv6") << "::1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void unusableHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, unusable);
        QCOMPARE(isClearlyUnusableHost(host), unusable);
    }

    // The method column is the verb expected in the message, not the name of the call: getBinary
    // reports itself as GET. The last row also shows that a port after the host does not hide it
    // from the check.
    void refusedBeforeAnyIo_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("url");
        QTest::newRow("get demo") << "get" << "GET" << "http://999.999.999.999/status";
        QTest::newRow("post bad quad") << "post" << "POST" << "http://10.0.0.300/video.set";
        QTest::newRow("binary bad quad") << "getBinary" << "GET" << "http://10.0.0.300:8080/image.png";
    }
    void refusedBeforeAnyIo()
    {
        QFETCH(QString, call);
        QFETCH(QString, method);
        QFETCH(QString, url);
        LogCapture log;
        const auto error = failure(call == "post"  ? http().post(url, QByteArray("x"))
                                   : call == "get" ? http().get(url)
                                                   : http().getBinary(url));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionError);
        const QString message = "Skipped " + method + " request: host is clearly unusable for networking (" + url + ")";
        QCOMPARE(error->message(), message);
        // filter keeps the lines that contain the message, so a size of 1 means that the refusal
        // was logged, and not logged twice on its way through the service.
        QCOMPARE(log.lines().filter(message).size(), 1);
        QVERIFY(log.contains("HttpService: " + message));
    }

    void urlsOutsideHttpFailWithoutRefusal_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("does not parse") << "http://a b/";
        QTest::newRow("local file") << "file:///etc/passwd";
    }
    // Both URLs get past the host check and fail later, in the request itself. The error kind is
    // the same as for a refused host, so the start of the message is what tells the two apart.
    void urlsOutsideHttpFailWithoutRefusal()
    {
        QFETCH(QString, url);
        QVERIFY(!HttpService::shouldSkipNetworkRequest(url));
        const auto error = failure(http().get(url));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionError);
        QVERIFY(!error->message().startsWith("Skipped"));
    }

    // A 304 belongs here although it is in the 3xx range: without a Location there is nowhere to
    // go, and it is returned as a plain reply. 499 is the last status that does not raise;
    // postErrorLinesLeaveOutTheUrl uses 500, the first that does.
    void statusesBelow500AreReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("204") << 204;
        QTest::newRow("304 without location") << 304;
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
        QTest::newRow("499") << 499;
    }
    void statusesBelow500AreReplies()
    {
        QFETCH(int, status);
        // HTTP allows no body with 204 and 304. Bytes sent after such a header could be taken for
        // the start of the next reply on the same connection.
        m_peer.enqueue(HttpPeerReply::text(status, status == 204 || status == 304 ? "" : "body"));
        const HttpResponse response = waitTask(http().get(m_peer.url("/x")));
        QCOMPARE(response.statusCode, status);
        // One request shows that none of these statuses causes a retry.
        QCOMPARE(m_peer.requests().size(), 1);
    }

    // Plants secrets in four places: the Cookie and Authorization headers of the request, and
    // Set-Cookie and the Location query of the reply. The status line, body and header names must
    // still be logged, while the four values must not be. The thrown error keeps the response, so
    // a caller can read the status and body of a 503.
    void status500AndAboveRaiseAndLogWithoutSecrets()
    {
        HttpPeerReply reply = HttpPeerReply::text(503, "device busy");
        reply.headers.emplaceBack(QByteArray("Set-Cookie"), QByteArray("session=s3cr3t"));
        reply.headers.emplaceBack(QByteArray("Location"), QByteArray("/index.asp?SESSIONID=l0cs3cr3t"));
        m_peer.enqueue(reply);
        LogCapture log;
        const QString url = m_peer.url("/busy");
        const auto error = failure(http().get(
            url, HttpService::createOptions({}, {{"Cookie", "sx_login_pwd=hunter2"}, {"Authorization", "Basic YWRtaW4="}})));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badResponse);
        QVERIFY(error->response());
        QCOMPARE(error->response()->statusCode, 503);
        QCOMPARE(error->response()->body, QByteArray("device busy"));
        // Shows that the cookie really went out. Without this, its absence from the log could
        // simply mean that it was never sent.
        QCOMPARE(m_peer.requests().value(0).header("Cookie"), QByteArray("sx_login_pwd=hunter2"));
        QVERIFY(log.contains("QtNetwork GET Error: " + url + " "));
        QVERIFY(log.contains("Response data: " + url + " device busy"));
        QVERIFY(log.contains("Response headers: " + url + " {"));
        QVERIFY(log.contains("Set-Cookie (hidden)"));
        // Location is cut, not dropped: the path up to the question mark stays readable and the
        // query is replaced as a whole, its parameter names included.
        QVERIFY(log.contains("Location: [/index.asp?(hidden)]"));
        const QString all = log.lines().join('\n');
        // This one check covers two secrets, since the value in the Location query ends in the
        // same letters as the cookie's value.
        QVERIFY(!all.contains("s3cr3t"));
        QVERIFY(!all.contains("hunter2"));
        QVERIFY(!all.contains("SESSIONID"));
        QVERIFY(!all.contains("YWRtaW4="));
    }

    // GET and POST log differently. A GET puts the URL after "Error: " and after "Response data:
    // ", as the test before this one expects; a POST goes straight on to the message or the body.
    void postErrorLinesLeaveOutTheUrl()
    {
        m_peer.enqueue(HttpPeerReply::text(500, "oops"));
        LogCapture log;
        const auto error = failure(http().post(m_peer.url("/p"), QStringLiteral("a=1")));
        QVERIFY(error);
        QVERIFY(log.contains("QtNetwork POST Error: The server answered with status 500"));
        QVERIFY(log.contains("Response data: oops"));
    }

    void headersGoOutInTheCaseGiven()
    {
        // The caller names its own content-length in lower case. The last check of this test adds
        // up both spellings and wants 1, so the length must not go out a second time under Qt's
        // own spelling.
        const HttpHeaders headers = {{"Cookie", "a=b"}, {"X-Device-Token", "t"}, {"content-length", "3"}};
        waitTask(http().post(m_peer.url("/form"), QByteArray("a=1"),
                                         HttpService::createOptions("application/x-www-form-urlencoded", headers)));
        const auto request = m_peer.requests().value(0);
        // The names are compared as they arrived, since header names carry no meaning in their
        // case and a lookup by name might not show a change of it.
        const auto names = request.headerNames();
        QVERIFY2(names.contains("Cookie"), names.join(' '));
        QVERIFY(names.contains("X-Device-Token"));
        QVERIFY(names.contains("Content-Type"));
        QVERIFY(names.contains("User-Agent"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.header("User-Agent"), HttpService::userAgent().toLatin1());
        QCOMPARE(request.body, QByteArray("a=1"));
        // Any value other than close passes. An HTTP/1.1 connection stays open unless one side
        // says otherwise, so no explicit keep-alive is asked for.
        QVERIFY(request.header("Connection").toLower() != "close");
        QCOMPARE(names.count("content-length") + names.count("Content-Length"), 1);
    }

    void repliedCookiesAreNotStored()
    {
        HttpPeerReply reply = HttpPeerReply::text(200, "in");
        // Path=/ makes the cookie valid for "/next" too, so a client that stored cookies would
        // send it with the second request.
        reply.headers.emplaceBack(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/"));
        m_peer.enqueue(reply);
        waitTask(http().get(m_peer.url("/login")));
        waitTask(http().get(m_peer.url("/next")));
        QVERIFY(!m_peer.requests().value(1).hasHeader("Cookie"));
    }

    // Three redirects are the most that are followed, and the two rows stand on either side of
    // that limit.
    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("followed");
        QTest::newRow("three") << 3 << true;
        QTest::newRow("four") << 4 << false;
    }
    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, followed);
        // The hop number is read from the target: "/start" is 0, and mid(4) of "/hop2" leaves "2".
        // With hops at 3 the path is /start, /hop1, /hop2, /hop3, and the last answers "arrived".
        // With hops at 4, /hop3 redirects once more and that redirect is refused, so /hop3 is the
        // last target the peer sees in either row. hops is captured by value because the handler
        // stays with the peer after this function returns.
        m_peer.setHandler([hops](const kelzo::test::HttpPeerRequest &request) {
            const int hop = request.target == "/start" ? 0 : request.target.mid(4).toInt();
            return hop < hops ? HttpPeerReply::redirect("/hop" + QByteArray::number(hop + 1))
                              : HttpPeerReply::text(200, "arrived");
        });
        auto task = http().get(m_peer.url("/start"));
        if (followed) {
            const HttpResponse response = waitTask(std::move(task));
            QCOMPARE(response.body, QByteArray("arrived"));
            QCOMPARE(response.url.path(), "/hop3");
        } else {
            const auto error = failure(std::move(task));
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpErrorKind::tooManyRedirects);
            QVERIFY(!m_peer.requests().isEmpty());
            QCOMPARE(m_peer.requests().last().target, QByteArray("/hop3"));
        }
    }

    // The host check also applies to the target of a redirect. Unlike in refusedBeforeAnyIo, a
    // first request does go out, and the refusal comes when its reply names the bad host.
    void redirectToUnusableHostIsRefused()
    {
        m_peer.enqueue(HttpPeerReply::redirect("http://999.999.999.999/x"));
        const auto error = failure(http().get(m_peer.url("/start")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionError);
        QVERIFY(error->message().contains("clearly unusable"));
    }

    // The first and last rows use the same stalled reply and differ only in which limit is the
    // short one, so the expected kind depends on the limit and not on the peer's behaviour. The
    // enums travel as int and are cast back in the test.
    void timeouts_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("wholeExchange");
        QTest::addColumn<int>("kind");
        QTest::newRow("no answer") << int(HttpPeerReply::Action::Stall) << false << int(HttpErrorKind::receiveTimeout);
        QTest::newRow("headers then silence")
            << int(HttpPeerReply::Action::StallAfterHeaders) << false << int(HttpErrorKind::receiveTimeout);
        QTest::newRow("whole exchange limit")
            << int(HttpPeerReply::Action::Stall) << true << int(HttpErrorKind::exchangeTimeout);
    }
    void timeouts()
    {
        QFETCH(int, action);
        QFETCH(bool, wholeExchange);
        QFETCH(int, kind);
        HttpPeerReply reply = HttpPeerReply::Action(action) == HttpPeerReply::Action::Stall
                                  ? HttpPeerReply::stall()
                                  : HttpPeerReply::stallAfterHeaders();
        m_peer.enqueue(reply);
        // The third argument is the receive limit. For the whole-exchange row it is 60000 ms, far
        // beyond the total of 200 ms set next, so only the total can end the request; in the other
        // rows the receive limit of 200 ms ends it.
        HttpOptions options = HttpService::createOptions({}, {}, wholeExchange ? 60000 : 200);
        if (wholeExchange)
            options.totalTimeout_ms = 200;
        // A body going out shows that the connection was made.
        const auto error = failure(http().post(m_peer.url("/slow"), QByteArray("x"), options));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
    }

    // More requests than Qt opens connections to a host: those that wait
    // for a connection go out when one is free and end within their total,
    // which counts the wait; one cancelled while it waits never goes out.
    void queuedRequestsWaitWithinTheirTotal()
    {
        // Two more than can be open at once. With six connections to a host, eight requests are
        // sent: six are answered after about 3 s, the last two get a connection then and are
        // answered after about 6 s, still within the total of 9 s. A total below 6 s would make
        // those two fail.
        const int sent = HttpClient::kConnectionsPerHost + 2;
        m_peer.setHandler([](const test::HttpPeerRequest &) {
            return HttpPeerReply::after(3000, [] { return HttpPeerReply::text(200, "slow"); });
        });
        HttpOptions options;
        options.totalTimeout_ms = 9000;
        // A QCoro task starts running when it is created, so the requests are all under way before
        // the first is waited for. They are collected here because destroying the tasks would lose
        // their results.
        std::vector<QCoro::Task<HttpResponse>> pending;
        for (int i = 0; i < sent; ++i)
            pending.push_back(http().get(m_peer.url(QStringLiteral("/page%1").arg(i)), options));
        HttpCancelToken cancel;
        HttpOptions cancellable = options;
        cancellable.cancelToken = &cancel;
        // What the coroutine needs comes in as parameters rather than captures: by-value
        // parameters are kept in the coroutine's own frame, while captures would live in the
        // lambda object. The service and the token are references and must outlive the task, which
        // holds because failure runs it to its end within this statement.
        const auto cancelled = failure(
            [](HttpService &http, QString url, HttpOptions options, HttpCancelToken &token) -> QCoro::Task<HttpResponse> {
                // The order matters. The request is started first and finds the connections taken,
                // then the token is cancelled, so the cancel hits a waiting request and not one
                // that has yet to begin. The co_await then passes the HttpError on to failure.
                QCoro::Task<HttpResponse> waiting = http.get(url, options);
                token.cancel();
                co_return co_await std::move(waiting);
            }(http(), m_peer.url("/never"), cancellable, cancel));
        QVERIFY(cancelled);
        QCOMPARE(cancelled->kind(), HttpErrorKind::cancel);
        for (auto &task : pending)
            QCOMPARE(waitTask(std::move(task)).body, QByteArray("slow"));
        // The count is sent and not sent + 1: the cancelled "/never" did not reach the peer.
        QCOMPARE(m_peer.requests().size(), sent);
        // The client's count is back at 0, so the cancelled request gave up its place as well as
        // those that were answered.
        QCOMPARE(http().client()->inFlight(QUrl(m_peer.url())), 0);
    }

    void connectTimeout()
    {
        SilentListener listener;
        // The accept queue of a backlog of 0 holds one connection; later
        // handshakes are left unanswered.
        QTcpSocket filler;
        filler.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(filler.waitForConnected(2000));
        // Nothing waits for this socket to connect, since its handshake may never be answered. It
        // joins the line ahead of the request under test.
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, listener.port());
        HttpOptions options;
        // Only the connect limit is shortened, so an error after about 200 ms comes from the
        // connecting phase.
        options.connectTimeout_ms = 200;
        const auto error = failure(
            http().post(QStringLiteral("http://127.0.0.1:%1/").arg(listener.port()), QByteArray("x"), options));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionTimeout);
    }

    // Without a body to show that the connection was made, a connect that
    // is never answered and a peer that took it and stays silent are still
    // told apart, in the words the user reads.
    void timeoutWords_data()
    {
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("post");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("peerFailure");
        QTest::newRow("connect never answered") << false << false << int(HttpErrorKind::connectionTimeout)
                                                << "Connection timed out after 300 ms" << int(PeerFailure::noAnswer);
        QTest::newRow("connected peer stays silent") << true << false << int(HttpErrorKind::receiveTimeout)
                                                     << "Receiving timed out after 300 ms" << int(PeerFailure::silent);
        QTest::newRow("a post without a body: connect never answered")
            << false << true << int(HttpErrorKind::connectionTimeout) << "Connection timed out after 300 ms"
            << int(PeerFailure::noAnswer);
        QTest::newRow("a post without a body: connected peer stays silent")
            << true << true << int(HttpErrorKind::receiveTimeout) << "Receiving timed out after 300 ms"
            << int(PeerFailure::silent);
    }
    void timeoutWords()
    {
        QFETCH(bool, connects);
        QFETCH(bool, post);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, peerFailure);
        // Built for each row, although only the rows that do not connect use its port. Checking
        // isFull first keeps a queue that still had room from being mistaken for a wrong error
        // kind.
        const test::FullAcceptQueue unanswered;
        QVERIFY(unanswered.isFull());
        m_peer.enqueue(HttpPeerReply::stall());
        // Both limits are 300 ms, so the duration in the message cannot give the phase away; the
        // words "Connection" or "Receiving" have to be right.
        HttpOptions options = HttpService::createOptions({}, {}, 300);
        options.connectTimeout_ms = 300;
        const QString url = connects ? m_peer.url("/quiet") : QStringLiteral("http://127.0.0.1:%1/quiet").arg(unanswered.port());
        const auto error = failure(post ? http().post(url, QByteArray(), options) : http().get(url, options));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->message(), message);
        QCOMPARE(int(error->peerFailure()), peerFailure);
    }

    // A reply that keeps coming, a byte a second, ends at the request's
    // total when the caller names one, and without one by the low-speed
    // limit: a window of its receive time-out that brought too few bytes.
    void tricklingReplyEndsAtItsTotal_data()
    {
        QTest::addColumn<bool>("callersTotal");
        QTest::addColumn<int>("kind");
        QTest::newRow("the caller's total") << true << int(HttpErrorKind::exchangeTimeout);
        QTest::newRow("no total: too few bytes in a window") << false << int(HttpErrorKind::receiveTimeout);
    }
    void tricklingReplyEndsAtItsTotal()
    {
        QFETCH(bool, callersTotal);
        QFETCH(int, kind);
        test::PeerShape trickler(test::PeerShape::trickling);
        // A peer that could not be set up says so in problem(). Checking it before the request
        // keeps a set-up failure from looking like an error of the client.
        QVERIFY2(trickler.problem().isEmpty(), qPrintable(trickler.problem()));
        HttpOptions options;
        options.connectTimeout_ms = options.sendTimeout_ms = 1200;
        // A window longer than the total: the total ends it first.
        options.receiveTimeout_ms = callersTotal ? 4000 : 1200;
        if (callersTotal)
            options.totalTimeout_ms = 1500;
        const auto error = failure(http().get(QStringLiteral("http://%1/").arg(trickler.address()), options));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        // Both rows give tooSlow although their kinds differ: the kind names the limit that ran
        // out, while peerFailure says how the peer behaved.
        QCOMPARE(error->peerFailure(), PeerFailure::tooSlow);
    }

    // A reply ends when the device stops, never while it keeps coming: one
    // that comes at a steady 10 KB/s for longer than its connect, send and
    // receive limits together is read whole; one that comes a byte a second,
    // stops after its first byte, or never begins is given up, each in its
    // own words.
    void aReplyEndsWhenItStopsNeverWhileItComes_data()
    {
        // A kind of -1 means that the reply is read whole; the test then returns early and leaves
        // peerFailure and words unchecked. The last two rows share kind and words, so only
        // peerFailure separates a peer that sent one byte (tooSlow) from one that sent none
        // (silent).
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("peerFailure");
        QTest::addColumn<QString>("words");
        QTest::newRow("steady 10 KB/s past the sum of its limits")
            << int(test::PeerShape::steady) << -1 << int(PeerFailure::none) << QString();
        QTest::newRow("a byte a second") << int(test::PeerShape::trickling) << int(HttpErrorKind::receiveTimeout)
                                         << int(PeerFailure::tooSlow) << "the reply was not complete";
        QTest::newRow("stops after one byte") << int(test::PeerShape::stallingAfterByte)
                                              << int(HttpErrorKind::receiveTimeout) << int(PeerFailure::tooSlow)
                                              << "Receiving timed out";
        QTest::newRow("takes the connection, then nothing")
            << int(test::PeerShape::acceptingSilent) << int(HttpErrorKind::receiveTimeout) << int(PeerFailure::silent)
            << "Receiving timed out";
    }
    void aReplyEndsWhenItStopsNeverWhileItComes()
    {
        QFETCH(int, shape);
        QFETCH(int, kind);
        QFETCH(int, peerFailure);
        QFETCH(QString, words);
        // The braces are needed: with parentheses around Kind(shape) the line would declare a
        // function that takes a parameter named shape, not a PeerShape.
        test::PeerShape device{test::PeerShape::Kind(shape)};
        QVERIFY2(device.problem().isEmpty(), qPrintable(device.problem()));
        // Limits that add up to 4 s; the steady reply takes 5 s. The receive
        // limit is above the trickle's second between bytes.
        HttpOptions options;
        options.connectTimeout_ms = options.sendTimeout_ms = 1000;
        options.receiveTimeout_ms = 2000;
        // 50 * 1024 bytes at 10 KB/s take 5 s, one more than the 1000 + 1000 + 2000 ms of the
        // limits. A shorter body would end within that sum and prove nothing about going past it.
        // The length is set before the request that asks for it.
        device.setSteadyLength(50 * 1024);
        QCoro::Task<HttpResponse> get = http().get(QStringLiteral("http://%1/").arg(device.address()), options);
        if (kind < 0) {
            const HttpResponse response = waitTask(std::move(get));
            QCOMPARE(response.body, test::PeerShape::steadyBody(device.steadyLength()));
            return;
        }
        const auto error = failure(std::move(get));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(int(error->peerFailure()), peerFailure);
        QVERIFY2(error->message().contains(words), qPrintable(error->message()));
    }

    // Within as long as its limits add up to, a reply is judged by its
    // silences alone: a small one that comes in pieces a second apart, slower
    // than the least rate, is read whole when it ends in that time; one that
    // goes on at that pace past it is given up as too slow.
    void aSmallSlowReplyThatEndsIsRead_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QString>("words"); // empty: read whole
        QTest::newRow("three pieces a second apart") << 3 << QString();
        QTest::newRow("the same pace for 20 s") << 20 << "Receiving too slowly";
    }
    void aSmallSlowReplyThatEndsIsRead()
    {
        QFETCH(int, pieces);
        QFETCH(QString, words);
        // Limits that add up to 4 s; a piece of 60 bytes every second is
        // below the least rate of 200 bytes in each 2 s window.
        const QByteArray body(60 * pieces, 's');
        // Sends 60 bytes at a time, 1000 ms apart, so a window of 2 s brings about 120 bytes.
        // Three pieces are 180 bytes and are through in about 3 s, before the 4 s are over. Twenty
        // pieces are 1200 bytes over about 20 s, so the rate is judged while they are still coming
        // and the request fails.
        m_peer.enqueue(HttpPeerReply::paced(200, body, 60, 1000));
        HttpOptions options;
        options.connectTimeout_ms = options.sendTimeout_ms = 1000;
        options.receiveTimeout_ms = 2000;
        QCoro::Task<HttpResponse> get = http().get(m_peer.url("/status"), options);
        if (words.isEmpty()) {
            QCOMPARE(waitTask(std::move(get)).body, body);
            return;
        }
        const auto error = failure(std::move(get));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::receiveTimeout);
        QVERIFY2(error->message().contains(words), qPrintable(error->message()));
    }

    // One reply may bring only so much, however steadily it comes: a reply
    // that announces more is not read, one without end is given up at the
    // bound, in words that say so. Beside them a camera's large still is
    // read whole, and a caller that needs more than the bound names its own.
    void aReplyMayBringOnlySoMuch_data()
    {
        // Typed as qint64 so that products such as 8 * MB have the type of their columns. Qt Test
        // checks each value in a row against its column's type, which is also why the zeros are
        // written qint64(0).
        constexpr qint64 MB = 1024 * 1024;
        QTest::addColumn<HttpPeerReply>("reply");
        QTest::addColumn<qint64>("bound"); // the caller's; 0: the client's own
        QTest::addColumn<qint64>("length"); // of the body read whole; 0: given up
        QTest::addColumn<QString>("words");
        QTest::newRow("an 8 MB still") << HttpPeerReply::text(200, QByteArray(8 * MB, 'j'), "image/jpeg") << qint64(0)
                                      << 8 * MB << QString();
        HttpPeerReply huge = HttpPeerReply::text(200, QByteArray(), "video/mp4");
        // The body is empty and only the header is large, so this row tests the announced length
        // by itself: 10 * 1024 * 1024 * 1024 = 10737418240 bytes, against a bound of 32 * 1024 *
        // 1024 = 33554432.
        huge.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("10737418240")));
        QTest::newRow("announces 10 GB") << huge << qint64(0) << qint64(0)
                                         << "The reply announced 10737418240 bytes, more than the 33554432 bytes (32.0 MB)";
        QTest::newRow("never ends") << HttpPeerReply::endless() << qint64(0) << qint64(0)
                                    << "The reply went on past the 33554432 bytes (32.0 MB) one reply may bring";
        QTest::newRow("40 MB where its caller takes 48 MB")
            << HttpPeerReply::text(200, QByteArray(40 * MB, 'd'), "application/octet-stream") << 48 * MB << 40 * MB
            << QString();
        QTest::newRow("never ends, where its caller takes 1 MB")
            << HttpPeerReply::endless() << MB << qint64(0) << "went on past the 1048576 bytes (1.0 MB)";
    }
    void aReplyMayBringOnlySoMuch()
    {
        QFETCH(HttpPeerReply, reply);
        QFETCH(qint64, bound);
        QFETCH(qint64, length);
        QFETCH(QString, words);
        m_peer.enqueue(reply);
        HttpOptions options;
        // Zero leaves maxReplyBytes untouched, so these rows test the client's own bound and not
        // one set by the test.
        if (bound > 0)
            options.maxReplyBytes = bound;
        QCoro::Task<HttpResponse> get = http().getBinary(m_peer.url("/capture"), options);
        if (length > 0) {
            QCOMPARE(waitTask(std::move(get)).body.size(), length);
            return;
        }
        // Done by hand instead of with failure, because this wait needs its own limit of 20 s and
        // a WaitTimeout has to become a clear test failure. Without the bound in the client, the
        // endless reply would keep the request reading until then.
        std::optional<HttpError> error;
        try {
            waitTask(std::move(get), std::chrono::milliseconds(20000));
        } catch (const HttpError &e) {
            error = e;
        } catch (const test::WaitTimeout &) {
            QFAIL("The reply was still being read after 20 s");
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::replyTooLarge);
        QVERIFY2(error->message().contains(words), qPrintable(error->message()));
        // The bytes read up to the bound are not handed out as a response, so a caller cannot take
        // a cut-off body for a whole one.
        QVERIFY(!error->response());
        // The connection it came on is given up; the next request is answered.
        QCOMPARE(waitTask(http().get(m_peer.url("/after"))).body, QByteArray("ok"));
    }

    // Six replies that keep coming hold every connection to the host; a
    // seventh request's total counts its wait for one, so it ends by its own
    // limit while the six are still open.
    void waitForAConnectionCountsTowardTheTotal()
    {
        test::PeerShape trickler(test::PeerShape::trickling);
        QVERIFY2(trickler.problem().isEmpty(), qPrintable(trickler.problem()));
        const QString url = QStringLiteral("http://%1/").arg(trickler.address());
        HttpCancelToken stop;
        HttpOptions holding;
        // Both limits are far longer than the test, so the holding requests end only through the
        // shared token. That token is declared before the tasks and is therefore destroyed after
        // them, which matters because their options hold a pointer to it.
        holding.totalTimeout_ms = 60000;
        holding.receiveTimeout_ms = 60000;
        holding.cancelToken = &stop;
        std::vector<QCoro::Task<HttpResponse>> six;
        for (int i = 0; i < HttpClient::kConnectionsPerHost; ++i)
            six.push_back(http().get(url, holding));
        // Waits until the peer itself has counted the connections. If the seventh request were
        // sent earlier, it could get a connection that was still free and would no longer be a
        // waiting one.
        QTRY_COMPARE_WITH_TIMEOUT(trickler.connections(), HttpClient::kConnectionsPerHost, test::kPeerWait_ms);
        HttpOptions seventh;
        seventh.totalTimeout_ms = 2000;
        const auto error = failure(http().get(url, seventh));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::exchangeTimeout);
        // occupied sets this apart from a peer that is silent or too slow: the time went on
        // waiting for a connection.
        QCOMPARE(error->peerFailure(), PeerFailure::occupied);
        // The six are still in flight and the seventh is no longer counted. The peer's own count,
        // checked next, has not risen either, so no extra connection was opened for it.
        QCOMPARE(http().client()->inFlight(QUrl(url)), HttpClient::kConnectionsPerHost);
        QCOMPARE(trickler.connections(), HttpClient::kConnectionsPerHost);
        stop.cancel();
        // The tasks are run to their end before the locals go away, and each has to report the
        // cancel and not a time-out or a broken connection.
        for (auto &task : six) {
            const auto ended = failure(std::move(task));
            QVERIFY(ended);
            QCOMPARE(ended->kind(), HttpErrorKind::cancel);
        }
    }

    void refusedConnection()
    {
        // Listening and then closing yields a port that was free a moment ago and that nobody
        // serves now, so the connect is refused at once instead of running into a time-out.
        HttpPeer closed;
        QVERIFY(closed.listen());
        const QString url = closed.url("/");
        closed.close();
        const auto error = failure(http().get(url));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionError);
        QVERIFY(!error->response());
    }

    // Only an empty value after a lower-case "charset=" is filled in. In the second row the blanks
    // up to the semicolon are replaced and the rest stays, so "charset=  ; q=1" becomes
    // "charset=utf-8; q=1". "Charset=" with a capital is left as it is, as is a type without a
    // charset.
    void emptyCharsetIsRepaired_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty at end") << "text/plain; charset=" << "text/plain; charset=utf-8";
        QTest::newRow("blanks before parameter")
            << "application/json; charset=  ; q=1" << "application/json; charset=utf-8; q=1";
        QTest::newRow("named charset kept") << "text/html; charset=ISO-8859-1" << "text/html; charset=ISO-8859-1";
        QTest::newRow("capital C kept") << "text/plain; Charset=" << "text/plain; Charset=";
        QTest::newRow("no charset") << "text/plain" << "text/plain";
    }
    void emptyCharsetIsRepaired()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(HttpService::sanitizeContentType(value), expected);
    }

    // The word has two letters outside ASCII, so it is 7 bytes in UTF-8 and 5 in Latin-1, and
    // decoding by the wrong charset would not give the same text. sentType is the header as the
    // caller sees it: in the first row it is the repaired value, not what the peer sent.
    void repliesAreDecodedByTheirCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("sentType");
        QTest::newRow("empty charset") << QByteArray("text/plain; charset=") << QString("grüße").toUtf8()
                                       << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("latin-1") << QByteArray("text/plain; charset=ISO-8859-1") << QString("grüße").toLatin1()
                                 << QByteArray("text/plain; charset=ISO-8859-1");
    }
    void repliesAreDecodedByTheirCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, sentType);
        m_peer.enqueue(HttpPeerReply::text(200, body, contentType));
        const HttpResponse response = waitTask(http().get(m_peer.url("/t")));
        QCOMPARE(response.text(), QString("grüße"));
        QCOMPARE(response.header("Content-Type").value(), sentType);
    }

    // Two replies are queued for two calls with the same options. The first shows that the
    // caller's header goes out and the bytes come back unchanged; the second stalls, so the
    // receiveTimeout shows that the caller's 200 ms limit is kept too.
    void getBinaryKeepsCallerOptions()
    {
        const QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0aff00");
        m_peer.enqueue(HttpPeerReply::text(200, bytes, "image/png"));
        m_peer.enqueue(HttpPeerReply::stall());
        HttpOptions options = HttpService::createOptions({}, {{"X-Auth-Token", "abc"}}, 200);
        const HttpResponse response = waitTask(http().getBinary(m_peer.url("/img"), options));
        QCOMPARE(response.body, bytes);
        // The options name no response type, so getBinary has to ask for bytes itself.
        QCOMPARE(response.type, HttpResponseType::bytes);
        QCOMPARE(m_peer.requests().value(0).header("X-Auth-Token"), QByteArray("abc"));
        const auto error = failure(http().getBinary(m_peer.url("/img"), options));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::receiveTimeout);
    }

    // Follows one service through pause, resume and dispose, so the steps build on each other and
    // cannot be reordered. With connections kept open, pausing leaves the client alone and
    // resuming replaces it. After dispose the service still answers, but closes the connection
    // after each request.
    void lifeCycle()
    {
        waitTask(http().get(m_peer.url("/a")));
        waitTask(http().get(m_peer.url("/b")));
        // The same connection number for both requests means that the second reused the first
        // one's connection.
        QCOMPARE(m_peer.requests().value(0).connection, m_peer.requests().value(1).connection);

        const auto before = http().client();
        http().onAppPaused();
        QCOMPARE(http().client(), before);
        http().onAppResumed();
        QVERIFY(http().client() != before);
        QVERIFY(!http().client()->defaults().headers.contains({"Connection", "close"}));

        LogCapture log;
        http().onAppDisposed();
        QVERIFY(log.contains("HttpService: App disposed - all connections closed"));
        QVERIFY(http().forceConnectionClose());
        QVERIFY(!http().persistentConnectionsEnabled());
        waitTask(http().get(m_peer.url("/c")));
        waitTask(http().get(m_peer.url("/d")));
        const auto requests = m_peer.requests();
        // Index 2 is "/c", since "/a" and "/b" took 0 and 1. The peer's record is not cleared
        // within a test, so a request added earlier would shift these numbers.
        QCOMPARE(requests.value(2).header("Connection"), QByteArray("close"));
        QVERIFY(requests.value(2).headerNames().contains("Connection"));
        QVERIFY(requests.value(3).connection != requests.value(2).connection);

        // Paused while connections are off keeps them off; resume changes nothing.
        const auto closing = http().client();
        // With connections off it is the pause that replaces the client, the reverse of the order
        // seen before dispose. Resuming must not switch persistent connections back on.
        http().onAppPaused();
        QVERIFY(http().client() != closing);
        http().onAppResumed();
        QVERIFY(http().forceConnectionClose());
        waitTask(http().closeConnections());
    }

    // Two contexts in one process talk to the same peer, yet share neither a client nor a
    // connection. Disposing one service must not turn off persistent connections in the other, so
    // this state has to belong to the service and not be global.
    void contextsKeepTheirOwnConnections()
    {
        test::Sandbox other;
        waitTask(http().get(m_peer.url("/a")));
        waitTask(other.context().http().get(m_peer.url("/b")));
        QVERIFY(m_peer.requests().value(0).connection != m_peer.requests().value(1).connection);
        QVERIFY(http().client() != other.context().http().client());

        other.context().http().onAppDisposed();
        QVERIFY(other.context().http().forceConnectionClose());
        QVERIFY(!http().forceConnectionClose());
        QVERIFY(http().persistentConnectionsEnabled());
        waitTask(http().get(m_peer.url("/c")));
        // Index 2 is "/c", sent by the first service after the other was disposed.
        QVERIFY(m_peer.requests().value(2).header("Connection") != QByteArray("close"));
    }
};

// Creates a QCoreApplication, whose event loop the network code needs, without requiring a
// display. The .moc file has to be included below because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestHttpService)
#include "tst_http_service.moc"
