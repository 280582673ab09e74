// HTTP layout commands against loopback web servers: URLs, headers and result
// texts, statuses and time-outs, cookies kept across a restart, Basic
// credentials per layout, re-authentication of parked commands (by command,
// by the endpoint's macro, against Apache httpd), and curl texts reaching the
// server as curl itself sends them.
#include "core/common/signal_latch.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/http/http_command_sender.h"
#include "core/layout/exec/http/http_connection_manager.h"
#include "core/layout/exec/reauth_handler.h"
#include "peers/apache_peer.h"
#include "peers/http_peer.h"
#include "peers/tls_peer.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "core/app/app_context.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::HttpPeer;
using test::HttpPeerReply;
using test::HttpPeerRequest;
using test::kLoopbackIp;
using test::outcome;
using test::waitTask;

namespace {

// The log checks search the captured text for this value and for the session value below, so
// neither may be a word that ordinary log lines contain.
const QString kPassword = QStringLiteral("pa55-w0rd");
const QByteArray kSession = "tok-9f3e2a";

// Builds the command that nearly every test queues. The options arrive by value, so the caller's
// copy stays unchanged. Response type and time-out are overwritten whatever the caller set; a test
// that needs another time-out must change the finished command.
LayoutCommand httpCommand(const QString &id, std::optional<QString> target, std::optional<qint64> port,
                          const QString &payload, CustomCommandOptions options = {})
{
    // Only a missing strategy is filled in, so a caller that asks for a oneshot command keeps it.
    if (!options.connectionStrategy)
        options.connectionStrategy = ConnectionStrategy::httpManaged;
    options.responseType = QStringLiteral("text");
    options.requestTimeout = 3000;
    return LayoutCommand::custom(id, id, Protocol::http, payload, PayloadFormat::string, std::move(target), port,
                                 options);
}

// Puts a curl text into the options and leaves port and payload empty, so the address, path and
// body can only come from the text itself.
LayoutCommand advancedCommand(const QString &id, const QString &text, CustomCommandOptions options = {})
{
    options.httpAdvancedRequest = text;
    // The target names no endpoint: the request's URL does.
    return httpCommand(id, QStringLiteral("layout-device"), std::nullopt, QString(), options);
}

// Joins method and target without the protocol version, for example "GET /api/state?x=1". The
// query string stays in, so tests compare it together with the path.
QString requestLine(const HttpPeerRequest &request)
{
    return QString::fromLatin1(request.method + ' ' + request.target);
}

// An executor with the HTTP transport and re-authentication, over a cookie
// folder that outlives it, so a test can restart it.
struct Rig
{
    // The initialisers run in the order the members are declared: the transport needs the secret
    // store, and the re-authentication handler needs the transport's connection manager. The last
    // argument bounds one login attempt in milliseconds. The 3 beside it is the attempt count that
    // shows up in failure texts such as "after 3 attempts".
    explicit Rig(const QString &root, std::shared_ptr<test::MemorySecretStore> store, int attemptTimeoutMs = 3000)
        : secrets(std::move(store)), http(root + QStringLiteral("/http_cookies"), secrets.get()),
          reauth(&http.connections(), ReauthSettings{3, attemptTimeoutMs}), executor(nullptr, settings())
    {
        // The executor receives plain addresses of sibling members, so a Rig must stay where it
        // was built while it is in use. The tests hold it by unique_ptr, which moves the pointer
        // and not the object.
        executor.registerTransport(&http);
        executor.setReauthHandler(&reauth);
    }
    // Static because the constructor calls it while the members are still being initialised; it
    // reads no member.
    static ExecutorSettings settings()
    {
        ExecutorSettings s;
        // Keeps the wait between retries at 50 ms, so tests that go through three attempts stay
        // quick.
        s.reauthRetryWaitMs = 50;
        return s;
    }
    HttpConnectionManager &connections() { return http.connections(); }

    // Declaration order matters here. Destruction runs backwards, so the executor goes first,
    // while the handler and the transport it points to still exist, and the secret store is
    // released after the transport that holds its raw pointer.
    std::shared_ptr<test::MemorySecretStore> secrets;
    HttpCommandTransport http;
    BlockedCommandReauth reauth;
    CommandExecutor executor;
};

} // namespace

class TestHttpCommandPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<HttpPeer> m_peer;
    std::unique_ptr<Rig> m_rig;

    // Valid only between init() and cleanup(), as is peerPort(): both dereference pointers that
    // are empty outside a test.
    QString root() const { return m_root->path(); }
    int peerPort() const { return m_peer->port(); }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every row starts with an
    // empty cookie folder, an empty secret store and a peer that has recorded no requests. The
    // request counts in the tests rely on that.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_peer = std::make_unique<HttpPeer>();
        QVERIFY(m_peer->listen());
        m_rig = std::make_unique<Rig>(root(), std::make_shared<test::MemorySecretStore>());
    }
    void cleanup()
    {
        // Tears down in reverse order of creation: the rig first, while the server it may be
        // connected to and the folder holding its cookies still exist, then the peer, and the
        // folder last.
        m_rig.reset();
        m_peer.reset();
        m_root.reset();
    }

    // An HTTPS device whose certificate nothing vouches for is refused, by a
    // command's URL and by a pasted curl text, also one that asks curl's -k;
    // nothing is sent to it. The same server answers a client told to trust it.
    void unknownCertificateRefused_data()
    {
        QTest::addColumn<QString>("text"); // empty: the command's target URL
        QTest::newRow("target URL") << "";
        QTest::newRow("curl text") << "curl {url}";
        QTest::newRow("curl text with -k") << "curl -k {url}";
        QTest::newRow("curl text with --insecure") << "curl --insecure -H 'Accept: text/plain' {url}";
    }
    // Sends one command to a TLS server with an unknown certificate and checks three things: the
    // outcome is a certificate error, the page text is not in it, and the server's own output
    // shows no request for the page.
    void unknownCertificateRefused()
    {
        QFETCH(QString, text);
        test::TlsPeer tls;
        QVERIFY(tls.addFile(QStringLiteral("status"), "status ok"));
        // A machine on which the TLS server cannot start skips the row with the server's own error
        // text instead of failing it.
        if (!tls.start())
            QSKIP(qPrintable(tls.error()));
        const QString url = tls.url(QStringLiteral("/status"));
        // An empty text selects the plain route, where the whole URL is the command's target and
        // no port is given. Otherwise the URL is put into the curl text, so both routes aim at the
        // same page.
        const LayoutCommand command = text.isEmpty()
                                          ? httpCommand("c", url, std::nullopt, QString(), {})
                                          : advancedCommand("c", QString(text).replace(QLatin1String("{url}"), url));
        const QString result = outcome(m_rig->executor.queue(command));
        QVERIFY2(!result.startsWith(QLatin1String("ok: ")) && !result.contains(QLatin1String("status ok")), qPrintable(result));
        // Accepts either word in any letter case, so the test does not depend on the exact wording
        // of the TLS error.
        QVERIFY2(result.contains(QLatin1String("certificate"), Qt::CaseInsensitive)
                     || result.contains(QLatin1String("SSL"), Qt::CaseInsensitive),
                 qPrintable(result));
        QTRY_VERIFY(!tls.output().contains("GET /status"));
        // The server itself answers: curl told to skip the check reads the page.
        if (!QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
            // Control run: without it, a server that answers nobody would also look like a
            // refusal. With -k curl skips the certificate check, -s hides the progress output and
            // -S still prints errors, so standard output holds just the page.
            QProcess curl;
            curl.start(QStringLiteral("curl"), {QStringLiteral("-ksS"), url});
            QVERIFY(curl.waitForFinished(10000));
            QCOMPARE(curl.readAllStandardOutput(), QByteArray("status ok"));
        }
    }

    void regularRequests_data()
    {
        QTest::addColumn<QString>("target"); // "{url}" is the peer's base URL
        QTest::addColumn<bool>("commandPort");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("headers"); // JSON object
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sentHeaders"); // names exactly as sent, with values
        QTest::addColumn<QString>("result");
        // For an address with a separate port the payload becomes the path and query, so
        // "cgi-bin/power?on" is requested as "/cgi-bin/power?on".
        QTest::newRow("address, port and payload") << kLoopbackIp << true << "cgi-bin/power?on" << int(HttpMethod::get) << "{}"
                                                   << "GET /cgi-bin/power?on" << "" << "ok: HTTP GET response (200): done";
        QTest::newRow("target URL") << "{url}/api/state?x=1" << false << "" << int(HttpMethod::get) << "{}"
                                    << "GET /api/state?x=1" << "" << "ok: HTTP GET response (200): done";
        // The URL names port 9 while the command carries the peer's port. If the URL's port won,
        // the peer would record no request and the count check would fail. A URL without a path is
        // requested as "/".
        QTest::newRow("command port replaces URL port") << "http://127.0.0.1:9" << true << "" << int(HttpMethod::delete_)
                                                        << "{}" << "DELETE /" << "" << "ok: HTTP DELETE response (200): done";
        // The payload of a POST serves twice, as the path "/set" and as the body "set". The
        // headers name the content type in two spellings with different values; application/json
        // is the one expected at the server, and lower-case names are expected in the form
        // X-Api-Key.
        QTest::newRow("body and header names")
            << kLoopbackIp << true << "set" << int(HttpMethod::post)
            << "{\"content-type\": \"text/plain\", \"x-api-key\": \"k1\", \"Content-TYPE\": \"application/json\"}"
            << "POST /set" << "Content-Type=application/json|X-Api-Key=k1" << "ok: HTTP POST response (200): done";
    }
    // Sends one command per row and compares both ends: the result text the caller gets, and the
    // method, target, headers and body that the peer recorded.
    void regularRequests()
    {
        QFETCH(QString, target);
        QFETCH(bool, commandPort);
        QFETCH(QString, payload);
        QFETCH(int, method);
        QFETCH(QString, headers);
        m_peer->setDefaultReply(HttpPeerReply::text(200, "done"));
        CustomCommandOptions options;
        options.httpMethod = HttpMethod(method);
        options.httpHeaders = Json::parse(headers.toStdString());
        // Fills in the peer's port, which is known only once it listens and therefore cannot stand
        // in the data rows. Rows without the placeholder stay as they are.
        target.replace(QLatin1String("{url}"), QStringLiteral("http://127.0.0.1:%1").arg(peerPort()));
        // Without a command port the URL's own port has to be used; the rows with the flag set
        // pass the peer's port separately.
        const LayoutCommand command =
            httpCommand("c", target, commandPort ? std::optional<qint64>(peerPort()) : std::nullopt, payload, options);
        QTEST(outcome(m_rig->executor.queue(command)), "result");
        QCOMPARE(m_peer->requests().size(), 1);
        const HttpPeerRequest &request = m_peer->requests().first();
        QTEST(requestLine(request), "line");
        QFETCH(QString, sentHeaders);
        // Splits "Content-Type=application/json|X-Api-Key=k1" into two name and value pairs.
        // SkipEmptyParts makes an empty column mean no header checks; without it one empty pair
        // would remain and nv.at(1) would be out of range. Values in the rows must contain neither
        // '|' nor '='.
        for (const QString &pair : sentHeaders.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList nv = pair.split(QLatin1Char('='));
            // The list of names is searched byte for byte, which checks the spelling on the wire;
            // the comparison after it checks the value.
            QVERIFY2(request.headerNames().contains(nv.at(0).toLatin1()), qPrintable(pair));
            QCOMPARE(request.header(nv.at(0).toLatin1()), nv.at(1).toLatin1());
        }
        // The POST row is the one with the payload "set", hence the fixed text. GET and DELETE
        // must arrive with no body, even when a payload was used for the path.
        QCOMPARE(request.body, HttpMethod(method) == HttpMethod::post ? QByteArray("set") : QByteArray());
    }

    // The application instance's own queue sends HTTP commands: its
    // transport is in place, with cookies under the instance's private folder.
    void theApplicationQueueSendsHttp()
    {
        // Brings its own application context with its own executor, so m_rig takes no part here;
        // only the peer from init() is shared.
        test::Sandbox sandbox;
        m_peer->setDefaultReply(HttpPeerReply::text(200, "done"));
        const LayoutCommand command = httpCommand("c", kLoopbackIp, std::optional<qint64>(peerPort()), "power?on", {});
        QCOMPARE(outcome(sandbox.context().commandExecutor().queue(command)), QStringLiteral("ok: HTTP GET response (200): done"));
        QCOMPARE(m_peer->requests().size(), 1);
        // The cookie root must lie below the sandbox, otherwise a test run would write cookies
        // into the user's real application folder.
        QVERIFY(httpCookieRoot(sandbox.context().paths()).startsWith(sandbox.path()));
    }

    // Rows that pin down which answers count as a result and which as a failure: 404 and an
    // unfollowed 302 are reported as "ok" with their status, while 500, a stalled body and an
    // endless redirect fail the command.
    void repliesAndFailures_data()
    {
        QTest::addColumn<HttpPeerReply>("reply");
        QTest::addColumn<bool>("followRedirects");
        QTest::addColumn<QString>("expected"); // a prefix of the outcome
        QTest::newRow("404 cut") << HttpPeerReply::text(404, "Not Found") << true
                                 << "ok: HTTP GET response (404): Not Found...";
        QTest::newRow("500") << HttpPeerReply::text(500, "boom") << true
                             << "HTTP command failed: The server answered with status 500";
        // The headers arrive and the body never does, so the row covers a time-out in the middle
        // of a reply, not one while waiting for it to begin.
        QTest::newRow("slow body") << HttpPeerReply::stallAfterHeaders() << true
                                   << "HTTP command failed: Receiving timed out";
        // The peer gives this same reply to every request, so following it leads to another
        // redirect each time until the limit of five stops it.
        QTest::newRow("redirect loop") << HttpPeerReply::redirect("/loop") << true
                                       << "HTTP command failed: More than 5 redirects";
        QTest::newRow("redirect not followed") << HttpPeerReply::redirect("/elsewhere") << false
                                               << "ok: HTTP GET response (302): ...";
        // The bytes C3 A9 are "é" in UTF-8. This row leaves the charset empty and the next one
        // declares iso-8859-1; both expect "café", so the body is read as UTF-8 either way.
        // Reading it as declared would give "cafÃ©" in the next row.
        HttpPeerReply emptyCharset = HttpPeerReply::text(200, "caf\xc3\xa9", "text/plain; charset=");
        QTest::newRow("empty charset") << emptyCharset << true << QString::fromUtf8("ok: HTTP GET response (200): café");
        HttpPeerReply wrongCharset = HttpPeerReply::text(200, "caf\xc3\xa9", "text/plain; charset=iso-8859-1");
        QTest::newRow("declared charset ignored") << wrongCharset << true
                                                  << QString::fromUtf8("ok: HTTP GET response (200): café");
    }
    void repliesAndFailures()
    {
        QFETCH(HttpPeerReply, reply);
        QFETCH(bool, followRedirects);
        QFETCH(QString, expected);
        m_peer->setDefaultReply(reply);
        CustomCommandOptions options;
        options.followRedirects = followRedirects;
        LayoutCommand command = httpCommand("c", kLoopbackIp, peerPort(), "x", options);
        // Set on the finished command because httpCommand() would overwrite the option with 3000.
        // At 400 ms the stalled row ends quickly.
        command.requestTimeout = 400;
        const QString got = outcome(m_rig->executor.queue(command));
        QVERIFY2(got.startsWith(expected), qPrintable(got));
        // The first request and five redirects at least; none without redirects.
        if (reply.status == 302 && followRedirects)
            QVERIFY(m_peer->requests().size() >= 6);
        else if (reply.status == 302)
            QCOMPARE(m_peer->requests().size(), 1);
    }

    // A oneshot command reports success once it is handed over, with the payload size in the text:
    // "abc" gives 3 bytes. The first command goes to port 9 instead of the peer and must still
    // give the same text as the one that reaches the peer.
    void oneshotDoesNotWait()
    {
        CustomCommandOptions options;
        options.connectionStrategy = ConnectionStrategy::httpOneshot;
        options.httpMethod = HttpMethod::post;
        const LayoutCommand dead = httpCommand("c", kLoopbackIp, 9, "abc", options);
        QCOMPARE(outcome(m_rig->executor.queue(dead)), QStringLiteral("ok: HTTP POST sent (oneshot): 3 bytes"));
        const LayoutCommand live = httpCommand("c", kLoopbackIp, peerPort(), "abc", options);
        QCOMPARE(outcome(m_rig->executor.queue(live)), QStringLiteral("ok: HTTP POST sent (oneshot): 3 bytes"));
        // The result comes back without waiting for the server, so the request may not have
        // arrived yet; the check has to poll. The count is 1 because only the second command was
        // addressed to the peer.
        QTRY_COMPARE(m_peer->requests().size(), 1);
        QCOMPARE(m_peer->requests().first().header("Connection"), QByteArray("close"));
    }

    void cookiesSurviveARestart()
    {
        test::LogCapture logs;
        // Any path but /login answers with the Cookie header it received, so the command's result
        // text shows exactly which cookies were sent.
        m_peer->setHandler([](const HttpPeerRequest &request) {
            if (request.target == "/login") {
                HttpPeerReply reply = HttpPeerReply::text(200, "welcome");
                // The cookie has neither Expires nor Max-Age, which makes it a session cookie that
                // a browser may drop on exit. The test expects it to be kept across the restart
                // all the same.
                reply.headers.append({"Set-Cookie", "session=" + kSession + "; Path=/; HttpOnly"});
                return reply;
            }
            return HttpPeerReply::text(200, request.header("Cookie"));
        });
        QCOMPARE(outcome(m_rig->executor.queue(httpCommand("c", kLoopbackIp, peerPort(), "login"))),
                 QStringLiteral("ok: HTTP GET response (200): welcome"));
        QCOMPARE(outcome(m_rig->executor.queue(httpCommand("c", kLoopbackIp, peerPort(), "state"))),
                 QStringLiteral("ok: HTTP GET response (200): session=") + QString::fromLatin1(kSession));

        // Each endpoint has its own folder, named after host and port with the dots of the address
        // turned into underscores.
        const QString folder = root() + QStringLiteral("/http_cookies/127_0_0_1_%1").arg(peerPort());
        const QFileInfo file(folder + QStringLiteral("/cookies.txt"));
        QVERIFY(file.exists());
        // All six permission bits of group and others. None may be set on the cookie file, on its
        // folder or on the common root, since the file holds live session values.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(file.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(file.permissions() & others));
        QVERIFY(!(QFileInfo(folder).permissions() & others));
        QVERIFY(!(QFileInfo(root() + QStringLiteral("/http_cookies")).permissions() & others));

        // The old rig must be gone before the new one is built. Assigning straight away would
        // construct the second while the first still existed, and both would work on the same
        // cookie folder. The new secret store is empty, so the cookie can only come from that
        // folder.
        m_rig.reset();
        m_rig = std::make_unique<Rig>(root(), std::make_shared<test::MemorySecretStore>());
        QCOMPARE(outcome(m_rig->executor.queue(httpCommand("c", kLoopbackIp, peerPort(), "again"))),
                 QStringLiteral("ok: HTTP GET response (200): session=") + QString::fromLatin1(kSession));
        QCOMPARE(m_rig->connections().getCookieSummary(kLoopbackIp, peerPort()), 1);
        QVERIFY(!logs.contains(QString::fromLatin1(kSession)));

        // Removing a connection must clear the cookies in memory as well as on disk: the folder
        // disappears, the count drops to 0 and the next request sends no cookie, so the echoed
        // text after the colon is empty.
        m_rig->connections().removeConnection(kLoopbackIp, peerPort());
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(m_rig->connections().getCookieSummary(kLoopbackIp, peerPort()), 0);
        QCOMPARE(outcome(m_rig->executor.queue(httpCommand("c", kLoopbackIp, peerPort(), "gone"))),
                 QStringLiteral("ok: HTTP GET response (200): "));
    }

    // Credentials belong to the layout that configured them.
    void basicCredentialsPerLayout()
    {
        test::LogCapture logs;
        // Echoes the Authorization header, or "none" when it is absent, so that the result text
        // tells which credentials were sent.
        m_peer->setHandler([](const HttpPeerRequest &request) {
            return HttpPeerReply::text(200, request.hasHeader("Authorization") ? request.header("Authorization") : "none");
        });
        const QString key = HttpConnectionManager::connectionKey(kLoopbackIp, peerPort());
        // Three entries: a valid one under the endpoint's key, one whose port is a string and one
        // that is not an object. The valid entry must load despite the other two, and the string
        // port must be reported in the log under its key "bad".
        const Json withUser = Json::parse(QStringLiteral("{\"%1\": {\"host\": \"127.0.0.1\", \"port\": %2,\n            \"basicAuthUsername\": \"admin\", \"basicAuthPassword\": \"%3\", \"reauthMacroId\": null},\n            \"bad\": {\"host\": \"h\", \"port\": \"80\"}, \"skip\": 5}").arg(key).arg(peerPort()).arg(kPassword).toStdString());
        // Basic authentication sends the user name, a colon and the password as one Base64 text.
        const QString expected = QStringLiteral("ok: HTTP GET response (200): Basic ")
                                 + QString::fromLatin1(("admin:" + kPassword).toUtf8().toBase64());
        const LayoutCommand command = httpCommand("c", kLoopbackIp, peerPort(), "x");

        waitTask(m_rig->connections().loadFromMetadata("layout-a", withUser));
        QCOMPARE(outcome(m_rig->executor.queue(command)), expected);
        QVERIFY(logs.contains(QStringLiteral("Failed to load config for bad")));
        // The password moved into the secret store and is never written back.
        QCOMPARE(m_rig->secrets->secrets.value(HttpConnectionManager::secretName("layout-a", key)), kPassword.toUtf8());
        const Json saved = m_rig->connections().toMetadata();
        QVERIFY(!toJsonText(saved).contains(QLatin1String("basicAuthPassword")));

        // Loading another layout with no connections must drop the credentials in memory, although
        // the endpoint and the command are the same as before.
        waitTask(m_rig->connections().loadFromMetadata("layout-b", Json::object()));
        QCOMPARE(outcome(m_rig->executor.queue(command)), QStringLiteral("ok: HTTP GET response (200): none"));

        // The saved metadata no longer contains the password, so the expected header can only
        // appear if loading fetches it from the secret store under this layout's name.
        waitTask(m_rig->connections().loadFromMetadata("layout-a", saved));
        QCOMPARE(outcome(m_rig->executor.queue(command)), expected);
        QVERIFY(!logs.contains(kPassword));
        // Cuts off everything up to and including "Basic ", which leaves the Base64 text. That
        // form is as good as the plain password to anyone reading a log, so it is searched for
        // too.
        QVERIFY(!logs.contains(expected.mid(expected.indexOf(QLatin1String("Basic ")) + 6)));

        // An empty password is still a credential: the header is sent with "admin:" encoded, and
        // the stored password is no longer used.
        waitTask(m_rig->connections().setBasicAuth(kLoopbackIp, peerPort(), QStringLiteral("admin"), QString()));
        QCOMPARE(outcome(m_rig->executor.queue(command)),
                 QStringLiteral("ok: HTTP GET response (200): Basic ") + QString::fromLatin1(QByteArray("admin:").toBase64()));
    }

    // A managed command that keeps being refused is tried four times in all;
    // the queue then goes on in order.
    void refusedCommandFailsAfterThreeAttempts()
    {
        m_peer->setHandler([](const HttpPeerRequest &request) {
            return request.target == "/locked" ? HttpPeerReply::text(401, "no") : HttpPeerReply::text(200, "free");
        });
        // Both commands are queued before either is awaited, so the second one really waits behind
        // the refused first. No runners are passed, so the retries are plain repeats with no login
        // between them.
        auto locked = m_rig->executor.queue(httpCommand("a", kLoopbackIp, peerPort(), "locked"));
        auto next = m_rig->executor.queue(httpCommand("b", kLoopbackIp, peerPort(), "next"));
        QCOMPARE(outcome(std::move(locked)),
                 QStringLiteral("Authentication failed after 3 attempts for 127.0.0.1:%1").arg(peerPort()));
        QCOMPARE(outcome(std::move(next)), QStringLiteral("ok: HTTP GET response (200): free"));
        QStringList lines;
        for (const auto &request : m_peer->requests())
            lines << requestLine(request);
        // One first try and three retries make four requests for /locked, and /next must not slip
        // in between them.
        QCOMPARE(lines, QStringList({"GET /locked", "GET /locked", "GET /locked", "GET /locked", "GET /next"}));
    }

    // The login command and the login macro send directly while the queue
    // waits; a macro is found by the endpoint the request used.
    void loginRunsWhileTheQueueWaits_data()
    {
        QTest::addColumn<bool>("byMacro");
        QTest::newRow("login command") << false;
        QTest::newRow("endpoint macro, curl text") << true;
    }
    void loginRunsWhileTheQueueWaits()
    {
        QFETCH(bool, byMacro);
        // The refusal for /data has status 200 and shows only in its text, so the command has to
        // be parked by its trigger pattern and not by the status code.
        m_peer->setHandler([](const HttpPeerRequest &request) {
            if (request.target == "/login") {
                HttpPeerReply reply = HttpPeerReply::text(200, "ok");
                reply.headers.append({"Set-Cookie", "session=" + kSession});
                return reply;
            }
            if (request.target == "/data" && !request.header("Cookie").contains(kSession))
                return HttpPeerReply::text(200, "please LOGIN first");
            return HttpPeerReply::text(200, "value " + request.target);
        });
        QString seenHost;
        int seenPort = 0;
        const LayoutCommand login = httpCommand("login", kLoopbackIp, peerPort(), "login");
        // The two references point at locals of the test; that holds because the test awaits the
        // first command, and with it the login, before it returns.
        const auto runLogin = [login, &seenHost, &seenPort](QString host, int port, DirectCommandSender send)
            -> QCoro::Task<bool> {
            seenHost = host;
            seenPort = port;
            // The coroutine is a lambda without captures that takes what it needs as parameters.
            // Parameters are copied into the coroutine frame, whereas captures stay in the lambda
            // object, which may be gone by the time the coroutine resumes.
            return [](LayoutCommand command, DirectCommandSender send) -> QCoro::Task<bool> {
                // Uses the sender it was handed instead of queue(). The queue is held by the
                // parked command, so a login queued behind it would wait for the very command that
                // waits for the login.
                const CommandResponse reply = co_await send(command, std::nullopt, std::nullopt);
                co_return reply.status == 200 && reply.body == QStringLiteral("ok");
            }(login, std::move(send));
        };
        CustomCommandOptions options;
        // Matches "LOGIN first": \s* allows zero spaces, and the match has to ignore letter case
        // because the pattern is in lower case.
        options.reauthTriggerPattern = QStringLiteral("log\\s*in first");
        LayoutCommand data;
        auto runners = std::make_shared<ReauthRunners>();
        if (byMacro) {
            runners->macro = [runLogin](CommandExecutor &, QString host, int port, QString macroId,
                                        DirectCommandSender send) {
                Q_ASSERT(macroId == QLatin1String("login-macro"));
                return runLogin(host, port, std::move(send));
            };
            // The macro is registered for the peer's address and port, while the command's target
            // is just "layout-device". It is found only if the lookup uses the endpoint taken from
            // the curl text.
            m_rig->connections().setReauthMacroId(kLoopbackIp, peerPort(), QStringLiteral("login-macro"));
            data = advancedCommand("data", QStringLiteral("curl 'http://127.0.0.1:%1/data'").arg(peerPort()), options);
        } else {
            runners->command = [runLogin](QString commandId, QString host, int port, DirectCommandSender send) {
                Q_ASSERT(commandId == QLatin1String("login"));
                return runLogin(host, port, std::move(send));
            };
            // Here the command itself names its login, and no macro is registered for the
            // endpoint.
            options.reauthCommandId = QStringLiteral("login");
            data = httpCommand("data", kLoopbackIp, peerPort(), "data", options);
        }
        CommandContext context;
        context.reauth = runners;
        // Only this command carries the runners. The other two are queued at once, so they are
        // already waiting while the login runs.
        auto first = m_rig->executor.queue(data, std::nullopt, std::nullopt, context);
        auto second = m_rig->executor.queue(httpCommand("b", kLoopbackIp, peerPort(), "b"));
        auto third = m_rig->executor.queue(httpCommand("c", kLoopbackIp, peerPort(), "c"));
        QCOMPARE(outcome(std::move(first)), QStringLiteral("ok: HTTP GET response (200): value /data"));
        QCOMPARE(outcome(std::move(second)), QStringLiteral("ok: HTTP GET response (200): value /b"));
        QCOMPARE(outcome(std::move(third)), QStringLiteral("ok: HTTP GET response (200): value /c"));
        QStringList lines;
        for (const auto &request : m_peer->requests())
            lines << requestLine(request);
        // The whole order on the wire: the refused try, the login ahead of the waiting commands,
        // the repeated /data that now has the cookie, then the others in the order they were
        // queued.
        QCOMPARE(lines, QStringList({"GET /data", "GET /login", "GET /data", "GET /b", "GET /c"}));
        QCOMPARE(seenHost, kLoopbackIp);
        QCOMPARE(seenPort, peerPort());
    }

    // A login that never ends costs one bounded attempt each time; its late
    // commands are refused and the queue goes on.
    void hangingLoginIsBounded()
    {
        // Replaces the rig from init() by one whose login attempts end after 200 ms; the default
        // of 3000 would make three hanging attempts take about nine seconds.
        m_rig.reset();
        m_rig = std::make_unique<Rig>(root(), std::make_shared<test::MemorySecretStore>(), 200);
        m_peer->setHandler([](const HttpPeerRequest &request) {
            return request.target == "/locked" ? HttpPeerReply::text(403, "no") : HttpPeerReply::text(200, "free");
        });
        // Latch and list are shared because the login coroutines go on existing after their
        // attempts have timed out; each keeps its own reference in its frame.
        auto never = std::make_shared<SignalLatch>();
        auto lateSends = std::make_shared<QStringList>();
        const LayoutCommand probe = httpCommand("p", kLoopbackIp, peerPort(), "late");
        auto runners = std::make_shared<ReauthRunners>();
        runners->macro = [never, lateSends, probe](CommandExecutor &, QString, int, QString, DirectCommandSender send) {
            return [](std::shared_ptr<SignalLatch> latch, std::shared_ptr<QStringList> late, LayoutCommand command,
                      DirectCommandSender send) -> QCoro::Task<bool> {
                co_await qCoro(latch.get(), &SignalLatch::released);
                // A refused send arrives as an exception. Its message goes into the same list as a
                // successful summary would, so the test can tell from the text which of the two
                // happened.
                try {
                    late->append((co_await send(command, std::nullopt, std::nullopt)).summary);
                } catch (const KelzoException &e) {
                    late->append(e.message());
                }
                co_return true;
            }(never, lateSends, probe, std::move(send));
        };
        m_rig->connections().setReauthMacroId(kLoopbackIp, peerPort(), QStringLiteral("m"));
        CommandContext context;
        context.reauth = runners;
        auto locked = m_rig->executor.queue(httpCommand("a", kLoopbackIp, peerPort(), "locked"), std::nullopt, std::nullopt,
                                            context);
        auto next = m_rig->executor.queue(httpCommand("b", kLoopbackIp, peerPort(), "next"));
        // "Reauth failed" is the text for logins that did not complete. Where the login is done or
        // absent and the server still refuses, the text is "Authentication failed".
        QCOMPARE(outcome(std::move(locked)), QStringLiteral("Reauth failed after 3 attempts for 127.0.0.1:%1").arg(peerPort()));
        QCOMPARE(outcome(std::move(next)), QStringLiteral("ok: HTTP GET response (200): free"));
        // Wakes the logins of all three ended attempts together. Each then tries to send its probe
        // command, which gives three entries in the list.
        never->release();
        QTRY_COMPARE(lateSends->size(), 3);
        QCOMPARE(lateSends->first(), QStringLiteral("The re-authentication attempt has ended"));
        // Only /locked and /next reached the peer. No retry followed the unfinished logins, and
        // the late probes were stopped before anything was sent.
        QCOMPARE(m_peer->requests().size(), 2);
    }

    // Apache httpd with Basic authentication: the login macro sets the
    // endpoint's credentials and the retried command gets through.
    void apacheBasicLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right password") << kPassword << "ok: HTTP GET response (200): secure ok";
        // %1 stands for Apache's port, which the test fills in because it is not known when the
        // rows are built.
        QTest::newRow("wrong password") << "nope" << "Authentication failed after 3 attempts for 127.0.0.1:%1";
    }
    void apacheBasicLogin()
    {
        test::ApachePeer apache;
        if (test::ApachePeer::httpdPath().isEmpty())
            QSKIP("Apache httpd (Debian package apache2) is not installed");
        QVERIFY2(apache.start(QStringLiteral("admin"), kPassword), qPrintable(apache.error()));
        QFETCH(QString, password);
        QFETCH(QString, expected);
        HttpConnectionManager *connections = &m_rig->connections();
        auto runners = std::make_shared<ReauthRunners>();
        // This login sends nothing: it stores the credentials on the connection and reports
        // success without knowing whether they are right. With the wrong password it is therefore
        // the server's repeated refusal that ends the command.
        runners->macro = [connections, password](CommandExecutor &, QString host, int port, QString, DirectCommandSender) {
            return [](HttpConnectionManager *manager, QString host, int port, QString password) -> QCoro::Task<bool> {
                co_await manager->setBasicAuth(host, port, QStringLiteral("admin"), password);
                co_return true;
            }(connections, host, port, password);
        };
        CommandContext context;
        context.reauth = runners;
        connections->setReauthMacroId(kLoopbackIp, apache.port(), QStringLiteral("login"));
        const LayoutCommand open = httpCommand("o", apache.url("/open/hello.txt"), std::nullopt, QString());
        const LayoutCommand secure = httpCommand("s", apache.url("/secure/status.txt"), std::nullopt, QString());
        // The open page comes first and must succeed without credentials, which shows that Apache
        // serves files before the protected page is tried.
        QCOMPARE(outcome(m_rig->executor.queue(open, std::nullopt, std::nullopt, context)),
                 QStringLiteral("ok: HTTP GET response (200): hello"));
        QCOMPARE(outcome(m_rig->executor.queue(secure, std::nullopt, std::nullopt, context)),
                 expected.replace(QLatin1String("%1"), QString::number(apache.port())));
    }

    // The same curl text, run by curl and sent by us, reaches the server with
    // the same method, path, body and the headers the text names.
    void curlTextLikeCurl_data()
    {
        QTest::addColumn<QString>("text"); // {url} is the peer's base URL
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("json post") << "curl -X POST '{url}/api' -H 'Content-Type: application/json' -d '{\"on\":true}'"
                                   << QStringList{"Content-Type"};
        // curl joins several -d values with '&', so the body to match is "a=1&b=two words", with
        // the space left unencoded.
        QTest::newRow("form parts") << "curl {url}/form -d a=1 -d 'b=two words'" << QStringList{"Content-Type"};
        // An empty header list limits the comparison to method, target and body.
        QTest::newRow("put") << "curl -X PUT \"{url}/x?y=1\" --data-raw 'q=\"1\"'" << QStringList{};
        // Covers the short options that set a header without naming it: -A gives User-Agent, -e
        // gives Referer and -b gives Cookie.
        QTest::newRow("named headers") << "curl -H 'X-Api-Key: k1' -A agent/2 -e http://ref.example/ -b 'sid=1' {url}/get"
                                       << QStringList{"X-Api-Key", "User-Agent", "Referer", "Cookie"};
        QTest::newRow("delete") << "curl -s -X DELETE {url}/item/3" << QStringList{};
        // A backslash at the end of a line continues the command in a shell, so our own parser has
        // to join the two lines as well.
        QTest::newRow("continued line") << "curl {url}/a \\\n  -H 'Accept: text/plain'" << QStringList{"Accept"};
    }
    void curlTextLikeCurl()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
            QSKIP("curl is not installed");
        QFETCH(QString, text);
        QFETCH(QStringList, headers);
        text.replace(QLatin1String("{url}"), QStringLiteral("http://127.0.0.1:%1").arg(peerPort()));
        m_peer->setDefaultReply(HttpPeerReply::text(200, "ok"));

        QProcess curl;
        // The text runs through a shell because its quotes and line continuation are shell syntax.
        // The added options keep a proxy set in the environment out of the way, silence the
        // progress output and discard the page; they come after the text, so the part under test
        // stays unchanged.
        curl.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), text + QStringLiteral(" --noproxy '*' -sS -o /dev/null")});
        // Polls instead of blocking in waitForFinished(), which keeps this thread's event loop
        // running so that a peer living on it can answer curl.
        QTRY_VERIFY_WITH_TIMEOUT(curl.state() == QProcess::NotRunning, 10000);
        QCOMPARE(curl.exitCode(), 0);
        QCOMPARE(m_peer->requests().size(), 1);

        QVERIFY(outcome(m_rig->executor.queue(advancedCommand("c", text))).startsWith(QLatin1String("ok: ")));
        QCOMPARE(m_peer->requests().size(), 2);
        // Requests are kept in order of arrival: curl had finished before our command was queued,
        // so index 0 is curl's and index 1 is ours.
        const HttpPeerRequest &byCurl = m_peer->requests().at(0);
        const HttpPeerRequest &byUs = m_peer->requests().at(1);
        QCOMPARE(byUs.method, byCurl.method);
        QCOMPARE(byUs.target, byCurl.target);
        QCOMPARE(byUs.body, byCurl.body);
        // Compares only the headers the text sets. curl adds defaults of its own, such as Accept
        // and User-Agent, and those need not match.
        for (const QString &name : headers) {
            QVERIFY2(byUs.headerNames().contains(name.toLatin1()), qPrintable(name));
            QCOMPARE(byUs.header(name.toLatin1()), byCurl.header(name.toLatin1()));
        }
    }
};


// Runs the tests with a QCoreApplication, so there is an event loop but no display is needed. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestHttpCommandPeer)
#include "tst_http_command_peer.moc"
