/*
 * Drives a live receiver over loopback HTTP and checks both the reply and what reached the
 * handlers. A fresh receiver is started before each test function or data row, with two coroutine
 * handlers that record what they are given, and it is stopped afterwards. Requests come from curl,
 * from raw sockets where a connection must stay open or be shut by hand, and from the project's
 * own sender. Receiver, handlers and test share one process, so waiting has to keep the event loop
 * turning. A test can park the sync handler on a signal to look at the receiver in the middle of a
 * request.
 */
#include "core/sync/sync_receive_server.h"
#include "support/loopback.h"
#include "support/wait_task.h"
#include "core/sync/sync_sender.h"
#include "support/curl_process.h"
#include "support/half_closing_client.h"
#include "support/sandbox.h"

#include <QCoro/QCoroSignal>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::sync;
using kelzo::test::runCurl;

class TestSyncReceiveServer : public QObject
{
    Q_OBJECT

    QString base;
    // Copied from the receiver in init, as is base. A test that restarts the receiver has to read
    // the token again, because a new start makes a new one.
    QString token;
    // Payloads the sync handler got past its hold with, including one for which it then throws.
    QList<SyncRequestPayload> received;
    QList<Json> layouts;
    // Read when the sync handler is entered, so it must be set before the request is sent.
    bool holdSync = false;
    // Counted before the hold, while received grows after it: entered at 1 with received still
    // empty means the handler is parked.
    int entered = 0;
    // Stays null when init skips, which cleanup relies on.
    std::unique_ptr<test::Sandbox> m_sandbox;

    SyncReceiveServer &receiver() { return m_sandbox->context().syncReceiver(); }
    HttpService &http() { return m_sandbox->context().http(); }

Q_SIGNALS:
    // Resumes a parked sync handler. A signal is not remembered, so emitting it before the handler
    // waits has no effect; wait for entered first.
    void release();

private:
    // Builds curl arguments for a JSON POST. A null tokenHeader leaves the header option out,
    // while an empty one still adds it, so the two are different cases for the callers.
    QStringList post(const QString &path, const QString &tokenHeader, const QString &body = "[]") const
    {
        // The token option is prepended value first and "-H" second, which leaves them in the
        // order curl reads: "-H", then the header.
        QStringList args{"-X", "POST", "-H", "Content-Type: application/json", "--data-binary", body, base + path};
        if (!tokenHeader.isNull())
            args.prepend("x-kelzo-sync-token: " + tokenHeader), args.prepend("-H");
        return args;
    }

private Q_SLOTS:
    // QtTest uses one object for all test functions and calls this before each data row as well,
    // so state left by the previous run has to be cleared here.
    void init()
    {
        if (!kelzo::test::curlAvailable())
            QSKIP("curl is not installed");
        m_sandbox = std::make_unique<test::Sandbox>();
        received.clear();
        layouts.clear();
        holdSync = false;
        entered = 0;
        // The order matters: count, hold, record, then fail. A request parked here is visible in
        // entered but not yet in received, and a payload from the sender "fail" is recorded before
        // the exception turns into a 400 reply.
        auto onSync = [this](SyncRequestPayload p) -> QCoro::Task<SyncReceiveOutcome> {
            ++entered;
            if (holdSync)
                co_await qCoro(this, &TestSyncReceiveServer::release);
            received.append(p);
            if (p.senderName == QStringLiteral("fail"))
                throw KelzoException("handler refused");
            // Reaches the client as status "applied" with an empty message.
            co_return SyncReceiveOutcome{false, true, QString()};
        };
        // The keys returned here appear in the reply beside the receiver's own status "success".
        auto onLayout = [this](Json body) -> QCoro::Task<Json> {
            layouts.append(body);
            co_return Json{{"matchedBy", "identityFull"}, {"deviceId", 4}};
        };
        // Port 0 lets the system pick a free port, so the address can be built only after a
        // successful start.
        QVERIFY(receiver().start(0, onSync, onLayout, "ui"));
        base = QStringLiteral("http://127.0.0.1:%1").arg(*receiver().port());
        token = *receiver().token();
    }
    void cleanup()
    {
        if (!m_sandbox)
            return;
        // Stops in the name of whoever owns the receiver now, since a stop by another owner is
        // refused. With nothing running there is no owner, and stopping as "ui" still returns
        // true.
        QVERIFY(receiver().stop(receiver().owner().value_or("ui")));
        m_sandbox.reset();
    }

    // Walks through the ownership rules in sequence; each check depends on the state the previous
    // one left.
    void ownership()
    {
        const QString first = token;
        // "ui" has held the receiver since init, so a second owner can neither start nor stop it.
        QVERIFY(!receiver().start(0, nullptr, nullptr, "mcp"));
        QVERIFY(!receiver().stop("mcp"));
        QVERIFY(receiver().start(*receiver().port(), nullptr, nullptr, "ui"));  // same owner: handlers replaced
        QCOMPARE(*receiver().token(), first);
        // The same owner may not move a running receiver to another port. The expression gives a
        // port that surely differs: 2 if it runs on 1, otherwise 1.
        QVERIFY(!receiver().start(*receiver().port() == 1 ? 2 : 1, nullptr, nullptr, "ui"));
        QVERIFY(receiver().stop("ui"));
        QVERIFY(!receiver().isRunning() && !receiver().token());
        QVERIFY(receiver().stop("ui"));  // nothing runs
        // Once stopped, the receiver is free for any owner, and the roles of "ui" and "mcp" are
        // swapped.
        QVERIFY(receiver().start(0, nullptr, nullptr, "mcp"));
        QVERIFY(*receiver().token() != first);  // a new token per start
        QVERIFY(!receiver().start(0, nullptr, nullptr, "ui"));
        QVERIFY(!receiver().stop("ui"));
        QVERIFY(receiver().stop("mcp"));
        // A port in use: false and nothing left behind.
        QTcpServer blocker;
        // Bound on all IPv4 addresses and kept open, so the start below meets an occupied port.
        QVERIFY(blocker.listen(QHostAddress::AnyIPv4, 0));
        QVERIFY(!receiver().start(blocker.serverPort(), nullptr, nullptr, "ui"));
        QVERIFY(!receiver().isRunning() && !receiver().owner());
        QVERIFY(receiver().start(0, nullptr, nullptr, "ui"));  // for cleanup
    }

    // Another application instance in the same process has a receiver of its
    // own: its owner, port and token are apart, and stopping it leaves this one.
    void eachContextHasItsOwnReceiver()
    {
        test::Sandbox other;
        SyncReceiveServer &second = other.context().syncReceiver();
        QVERIFY(!second.isRunning());
        QVERIFY(second.start(0, nullptr, nullptr, "mcp"));
        QVERIFY(*second.port() != *receiver().port());
        QVERIFY(*second.token() != token);
        QCOMPARE(*receiver().owner(), QString("ui"));
        // Goes to this test's own receiver, because post uses base, but with the other one's
        // token: 401 shows that tokens are not shared between contexts.
        const auto r = runCurl(post("/sync-receive", *second.token()));
        QCOMPARE(r.status(), 401);
        QVERIFY(second.stop("mcp"));
        QVERIFY(receiver().isRunning());
        QCOMPARE(*receiver().token(), token);
    }

    // QtTest builds the rows before init runs for them, so the real token is not known yet. The
    // rows carry placeholders that refusals replaces.
    void refusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tokenHeader");  // "TOKEN" stands for the right one
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        const QString bad = "{\"status\":\"error\",\"message\":\"invalid or missing sync token\"}";
        // Each route gets a body it would accept, so the 401 can come only from the token.
        for (const QString path : {"/sync-receive", "/kv2/portable-layout"}) {
            const QString body = path == "/sync-receive" ? "[]" : "{}";
            QTest::newRow(qPrintable(path + " no header")) << path << QString() << body << 401 << bad;
            QTest::newRow(qPrintable(path + " empty header")) << path << "" << body << 401 << bad;
            QTest::newRow(qPrintable(path + " one wrong character")) << path << "WRONG1" << body << 401 << bad;
            QTest::newRow(qPrintable(path + " extra character")) << path << "TOKENx" << body << 401 << bad;
        }
        QTest::newRow("spaces around token") << "/sync-receive" << "  TOKEN  " << "[]" << 200
                                             << "{\"status\":\"applied\",\"message\":\"\"}";
        // Typed off the screen: in its groups, in small letters.
        QTest::newRow("token as shown, in small letters") << "/sync-receive" << "SHOWN_LOWER" << "[]" << 200
                                                          << "{\"status\":\"applied\",\"message\":\"\"}";
        // The sender reads what was wrong in plain words, not in the decoder's.
        QTest::newRow("not JSON") << "/sync-receive" << "TOKEN" << "{nope" << 400
                                  << "{\"status\":\"error\",\"message\":\"Request body is not valid JSON: unexpected text near byte 3\"}";
        QTest::newRow("JSON cut short") << "/sync-receive" << "TOKEN" << "{\"devices\":[" << 400
                                        << "{\"status\":\"error\",\"message\":\"Request body is not valid JSON: it ends before the JSON is complete\"}";
        // Positions count from 1. The "l" cannot begin a JSON value, so this fails at byte 1; in
        // "{nope" above, the "n" could begin null and the "o" at byte 3 breaks it.
        QTest::newRow("layout not JSON") << "/kv2/portable-layout" << "TOKEN" << "layout" << 400
                                         << "{\"status\":\"error\",\"message\":\"Request body is not valid JSON: unexpected text near byte 1\"}";
        // Valid JSON, but neither a map nor a list, so it passes the parser and is refused as a
        // payload.
        QTest::newRow("not a sync request") << "/sync-receive" << "TOKEN" << "5" << 400
                                            << "{\"status\":\"error\",\"message\":\"Invalid sync payload: expected JSON map/list.\"}";
        QTest::newRow("handler throws") << "/sync-receive" << "TOKEN" << "{\"senderName\":\"fail\",\"devices\":[]}" << 400
                                        << "{\"status\":\"error\",\"message\":\"handler refused\"}";
        // An empty list is a good sync request but not a good layout.
        QTest::newRow("layout not an object") << "/kv2/portable-layout" << "TOKEN" << "[]" << 400
                                              << "{\"status\":\"error\",\"message\":\"Body must be a JSON object\"}";
        // The token key in this body is there to be removed; refusals checks that the handler did
        // not see it.
        QTest::newRow("layout applied") << "/kv2/portable-layout" << "TOKEN" << "{\"token\":\"t\",\"layout\":{}}" << 200
                                        << "{\"status\":\"success\",\"matchedBy\":\"identityFull\",\"deviceId\":4}";
        // A right token does not help on an unknown path: 404 with an empty body.
        QTest::newRow("other path") << "/sync" << "TOKEN" << "[]" << 404 << "";
    }
    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(QString, tokenHeader);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, reply);
        if (!tokenHeader.isNull()) {
            // Lower case also keeps the case-sensitive TOKEN replacement below from matching
            // inside the inserted text.
            tokenHeader.replace("SHOWN_LOWER", groupedSyncToken(token).toLower());
            tokenHeader.replace("TOKEN", token);
            // Keeps the first 31 of 32 characters and changes the last: a token ending in A gets
            // B, any other gets A, so exactly one character is wrong.
            tokenHeader.replace("WRONG1", token.left(31) + (token.endsWith('A') ? 'B' : 'A'));
        }
        const auto r = runCurl(post(path, tokenHeader, body));
        QCOMPARE(r.status(), status);
        QCOMPARE(QString::fromUtf8(r.body()), reply);
        if (status == 200 && path == "/kv2/portable-layout")
            QVERIFY(!layouts.first().contains("token"));
    }

    // A sender that shuts its sending side once its request is sent (a script,
    // a raw-socket client) is answered, and what it sent is applied.
    void halfClosingSenderIsAnswered_data()
    {
        // The applied column is the number of payloads expected, and also tells the test whether
        // there is a parked handler to release.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("applied");
        QTest::newRow("a sync") << QByteArray("POST /sync-receive HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nx-kelzo-sync-token: TOKEN\r\n\r\n[]")
                                << QByteArray("HTTP/1.1 200 ") << 1;
        QTest::newRow("a GET") << QByteArray("GET /sync-receive HTTP/1.0\r\n\r\n") << QByteArray("HTTP/1.1 404 ") << 0;
    }
    void halfClosingSenderIsAnswered()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        QFETCH(int, applied);
        // Holding the handler ensures that the client's end of stream arrives before the answer is
        // written, which is the case under test.
        holdSync = true;
        test::HalfClosingClient sender(quint16(*receiver().port()), request.replace("TOKEN", token.toUtf8()));
        if (applied) {
            // Held until the receiver has read the end of the stream.
            QTRY_VERIFY(entered == 1 && sender.ended);
            Q_EMIT release();
        }
        // Waiting for the close means the whole answer has arrived before its start and end are
        // compared.
        QTRY_VERIFY_WITH_TIMEOUT(sender.closed, 10000);
        QVERIFY2(sender.received.startsWith(answer), sender.received.constData());
        QCOMPARE(received.size(), applied);
        if (applied)
            QVERIFY(sender.received.endsWith("{\"status\":\"applied\",\"message\":\"\"}"));
    }

    void getIsNotFound()
    {
        // Without a body option curl sends a GET. No token goes with it and the answer is still
        // 404, not 401, so the method is looked at before the token.
        const auto r = runCurl({base + "/sync-receive"});
        QCOMPARE(r.status(), 404);
        QCOMPARE(r.body(), QByteArray());
    }

    void bodyCap()
    {
        // 17,825,793 declared: refused before any body byte is sent.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(*receiver().port()));
        // One byte more than 17 MiB (17 * 1,048,576 = 17,825,792). The request has no token
        // either, so 413 instead of 401 shows that the declared length is checked first.
        socket.write("POST /sync-receive HTTP/1.1\r\nHost: x\r\nContent-Length: 17825793\r\n\r\n");
        // peek leaves the bytes in the socket for readAll; the closing brace marks the end of the
        // JSON reply.
        QTRY_VERIFY(socket.bytesAvailable() > 0 && socket.peek(4096).endsWith("}"));
        const QByteArray answer = socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer);
        QVERIFY(answer.endsWith("{\"status\":\"error\",\"message\":\"sync-receive body too large\"}"));

        // Exactly the cap is read and handed over.
        QTemporaryFile file;
        QVERIFY(file.open());
        QByteArray body = "{\"devices\":[],\"senderName\":\"";
        // The opening text is 28 bytes and the closing quote and brace are 2, so the filler is the
        // cap minus 30 and the total is exactly the cap.
        body += QByteArray(kMaxBodyBytes - body.size() - 2, 'a') + "\"}";
        QCOMPARE(body.size(), kMaxBodyBytes);
        file.write(body);
        // curl is another process and reads the file itself, so the bytes must have left Qt's
        // buffer.
        file.flush();
        auto r = runCurl({"-H", "x-kelzo-sync-token: " + token, "--data-binary", "@" + file.fileName(), base + "/sync-receive"});
        QCOMPARE(r.status(), 200);
        QCOMPARE(received.size(), 1);
        // A chunked body that passes the cap while read.
        file.write("x");
        file.flush();
        // The file is now one byte over the cap. A chunked request declares no length, so the
        // excess shows only as the body is counted.
        r = runCurl({"-H", "x-kelzo-sync-token: " + token, "-H", "Transfer-Encoding: chunked", "--data-binary",
                     "@" + file.fileName(), base + "/sync-receive"});
        QCOMPARE(r.status(), 413);
        // Still the one payload from before: the oversized body did not reach the handler.
        QCOMPARE(received.size(), 1);
    }

    void oneSyncAtATime()
    {
        holdSync = true;
        // runCurl hands back a finished reply, so the request that is to stay parked goes over a
        // raw socket.
        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, quint16(*receiver().port()));
        first.write("POST /sync-receive HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nx-kelzo-sync-token: "
                    + token.toUtf8() + "\r\n\r\n[]");
        // The second request must not start until the first is inside the handler, or it could be
        // the one that is served.
        QTRY_COMPARE(entered, 1);
        const auto busy = runCurl(post("/sync-receive", token));
        QCOMPARE(busy.status(), 503);
        QCOMPARE(busy.body(), QByteArray("{\"status\":\"error\",\"message\":\"sync-receive busy\"}"));
        const auto layout = runCurl(post("/kv2/portable-layout", token, "{}"));
        QCOMPARE(layout.status(), 200);  // the other route is served meanwhile
        Q_EMIT release();
        QTRY_VERIFY(first.bytesAvailable() > 0 && first.peek(4096).endsWith("}"));
        QVERIFY(first.readAll().endsWith("{\"status\":\"applied\",\"message\":\"\"}"));
        // The request answered with 503 was dropped, not queued.
        QCOMPARE(received.size(), 1);
        // A bare list names no operation and is taken as replaceAll.
        QCOMPARE(received.first().operation, SyncReceiveOperation::replaceAll);
        QVERIFY(received.first().devices.isEmpty());
    }

    void senderAgainstReceiver()
    {
        const int port = *receiver().port();
        // The __syncFingerprint key must be gone from data by the time the handler sees the
        // device.
        const QList<Json> devices{Json{{"id", 1}, {"tag", "TV"}, {"data", "{\"a\":1,\"__syncFingerprint\":\"f\"}"}}};
        SyncSendOptions options;
        options.syncToken = token;
        options.senderName = "Desk";
        options.imageAssets = Json{{"x.png", "AA=="}};
        // Two different start values, so the equality check below cannot pass if the progress
        // callback does not run.
        qint64 lastSent = -1, lastTotal = -2;
        options.onSendProgress = [&](qint64 sent, qint64 total) { lastSent = sent, lastTotal = total; };
        auto outcome = kelzo::test::waitTask(sendConfigTo(http(), "127.0.0.1", port, devices, SyncPayloadFormat::modern,
                                                   SyncReceiveOperation::insertOnly, options));
        QVERIFY(outcome.applied && !outcome.expired);
        // The handler returned an empty message, so this text comes from the sending side.
        QCOMPARE(outcome.message, QString("Config applied"));
        QVERIFY2(lastTotal > 0, qPrintable(QString("%1 %2").arg(lastSent).arg(lastTotal)));
        QCOMPARE(lastSent, lastTotal);
        QCOMPARE(received.last().operation, SyncReceiveOperation::insertOnly);
        QCOMPARE(received.last().senderName.value(), QString("Desk"));
        QCOMPARE(jsonText(received.last().devices.first(), "data"), QString("{\"a\":1}"));
        QVERIFY(received.last().imageAssets.has_value());

        // The legacy format carries neither the operation nor the images: insertOnly is asked for
        // here, and the receiver falls back to replaceAll.
        outcome = kelzo::test::waitTask(sendConfigTo(http(), "127.0.0.1", port, devices, SyncPayloadFormat::legacyCompatible,
                                              SyncReceiveOperation::insertOnly, options));
        QCOMPARE(received.last().operation, SyncReceiveOperation::replaceAll);
        QVERIFY(!received.last().imageAssets.has_value());

        // Runs a task that should fail and returns its message. Success gives an empty string,
        // which then fails the comparison with the expected text.
        const auto failure = [&](auto task) -> QString {
            try {
                kelzo::test::waitTask(std::move(task));
            } catch (const KelzoException &e) {
                return e.message();
            }
            return {};
        };
        options.syncToken = "wrong";
        QCOMPARE(failure(sendConfigTo(http(), "127.0.0.1", port, devices, SyncPayloadFormat::modern,
                                      SyncReceiveOperation::upsertKeepOthers, options)),
                 QString("The receiver did not accept the sync token"));
        // The layout call passes on the receiver's own message, whereas sendConfigTo replaces it
        // with a sentence of its own.
        QCOMPARE(failure(postPortableLayoutToPeer(http(), Json::object(), "127.0.0.1", port, "wrong")),
                 QString("invalid or missing sync token"));
        const Json layoutReply = kelzo::test::waitTask(postPortableLayoutToPeer(http(), Json{{"layout", Json::object()}}, "127.0.0.1", port, token));
        QCOMPARE(jsonText(layoutReply, "matchedBy"), QString("identityFull"));

        // Keeps hold of the port for as long as it lives, so connections are refused and no other
        // program can take the port meanwhile.
        const test::RefusingPort closed;
        QVERIFY(closed.isHeld());
        const quint16 closedPort = closed.port();
        QVERIFY(failure(sendConfigTo(http(), "127.0.0.1", closedPort, devices, SyncPayloadFormat::modern,
                                     SyncReceiveOperation::upsertKeepOthers, options))
                    .contains("refused", Qt::CaseInsensitive));

        // A cancelled push reaches the caller as a cancel.
        holdSync = true;
        // Put back after the "wrong" token; otherwise the push would end in a refusal before there
        // was anything to cancel.
        options.syncToken = token;
        SyncCancelToken cancel;
        // A plain pointer, so cancel has to outlive the task that uses these options.
        options.cancelToken = &cancel;
        QTimer::singleShot(200, &cancel, &SyncCancelToken::cancel);
        bool cancelled = false;
        try {
            kelzo::test::waitTask(sendConfigTo(http(), "127.0.0.1", port, devices, SyncPayloadFormat::modern,
                                        SyncReceiveOperation::upsertKeepOthers, options));
        } catch (const SyncCancelledError &) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        // Lets a parked handler finish before cleanup takes the sandbox away.
        Q_EMIT release();
    }
};

// Supplies a QCoreApplication and its event loop without any GUI. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSyncReceiveServer)
#include "tst_sync_receive_server.moc"
