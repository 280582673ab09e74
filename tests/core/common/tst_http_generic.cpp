/*
 * Sends GET and POST requests through the generic helpers to a local HTTP peer and checks both the
 * returned bool and what the peer received. Replies given to enqueue() are used up in order; after
 * them the default 200 "ok" answers. One peer serves all the tests, so init() resets it and sets
 * that default again before each.
 */
#include "core/devices/framework/http_generic.h"
#include "peers/http_peer.h"
#include "support/log_capture.h"

#include "support/sandbox.h"
#include "support/wait_task.h"
#include <QtTest>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::LogCapture;
using kelzo::test::waitTask;

class TestHttpGeneric : public QObject
{
    Q_OBJECT

    test::Sandbox m_sandbox;
    HttpService &http() { return m_sandbox.context().http(); }
    HttpPeer m_peer;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    void init()
    {
        m_peer.reset();
        m_peer.setDefaultReply(HttpPeerReply::text(200, "ok"));
    }

    void getAndPostAnswerByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expected");
        QTest::newRow("200") << 200 << true;
        // Even another 2xx status counts as failure for these two helpers; of the listed statuses
        // only 200 passes.
        QTest::newRow("201") << 201 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("503") << 503 << false;
    }
    void getAndPostAnswerByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, expected);
        m_peer.enqueue(HttpPeerReply::text(status, "x"));
        // One reply for the GET and one for the POST. With a single one, the POST would get the
        // default 200 and the failing rows would break.
        m_peer.enqueue(HttpPeerReply::text(status, "x"));
        QCOMPARE(waitTask(getGeneric(http(), "127.0.0.1", m_peer.url("/cgi/set.cgi?cmd=home_logout"))), expected);
        QCOMPARE(waitTask(postGeneric(http(), "#video 1 2", m_peer.hostAndPort(), "video.set")), expected);
        const auto requests = m_peer.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].target, QByteArray("/cgi/set.cgi?cmd=home_logout"));
        // The command name alone becomes the path: "video.set" is requested as "/video.set".
        QCOMPARE(requests[1].target, QByteArray("/video.set"));
        QCOMPARE(requests[1].body, QByteArray("#video 1 2"));
        QCOMPARE(requests[1].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void demoAddressAgreesWithoutRequests()
    {
        QVERIFY(waitTask(getGeneric(http(), "999.999.999.999", "http://999.999.999.999/")));
        QVERIFY(waitTask(postGeneric(http(), "x", "999.999.999.999", "video.set")));
        QVERIFY(waitTask(postWithCookie(http(), "c=1", "999.999.999.999", "video.set", "x")));
        // A missing address is treated like the demo address: success, and no request.
        QVERIFY(waitTask(postWithCookie(http(), "c=1", std::nullopt, "video.set", "x", 2)));
        QVERIFY(m_peer.requests().isEmpty());
    }

    void postWithCookieSendsTheCookie()
    {
        // 204 is accepted here, whereas getGeneric() and postGeneric() turn down 201.
        m_peer.enqueue(HttpPeerReply::text(204, ""));
        QVERIFY(waitTask(
            postWithCookie(http(), "sx_login_name=YWRtaW4%3D", m_peer.hostAndPort(), "preset.set", "#preset 3")));
        const auto request = m_peer.requests().value(0);
        QVERIFY(request.headerNames().contains("Cookie"));
        // The cookie goes out as given: %3D is neither decoded nor encoded a second time.
        QCOMPARE(request.header("Cookie"), QByteArray("sx_login_name=YWRtaW4%3D"));
        QCOMPARE(request.body, QByteArray("#preset 3"));
    }

    void postWithoutCookieIsLogged()
    {
        LogCapture log;
        QVERIFY(waitTask(postWithCookie(http(), QString(), m_peer.hostAndPort(), "video.set", "#video 1 1")));
        QVERIFY(!m_peer.requests().value(0).hasHeader("Cookie"));
        const QStringList lines = log.lines();
        const auto noCookie = lines.indexOf("postWithCookie: no cookie; unauthenticated POST");
        QVERIFY(noCookie >= 0);
        // The result line must directly follow the warning, so another log line between the two
        // would fail this check.
        QVERIFY(lines.value(noCookie + 1).startsWith("postWithCookie: " + m_peer.url("/video.set") + " 200 | "));
    }

    void postWithCookieRetries()
    {
        m_peer.enqueue(HttpPeerReply::text(403, "expired"));
        // The last argument counts attempts in total, not extra retries. With 2, the first meets
        // the 403 and the second the default 200.
        QVERIFY(waitTask(postWithCookie(http(), "c=1", m_peer.hostAndPort(), "video.set", "x", 2)));
        QCOMPARE(m_peer.requests().size(), 2);

        // Clears the recorded requests so that the next count starts from zero.
        m_peer.clearRecords();
        m_peer.enqueue(HttpPeerReply::text(403, "expired"));
        m_peer.enqueue(HttpPeerReply::text(403, "expired"));
        QVERIFY(!waitTask(postWithCookie(http(), "c=1", m_peer.hostAndPort(), "video.set", "x", 2)));
        QCOMPARE(m_peer.requests().size(), 2);
        // Zero attempts means failure without sending anything, so the count stays at 2.
        QVERIFY(!waitTask(postWithCookie(http(), "c=1", m_peer.hostAndPort(), "video.set", "x", 0)));
        QCOMPARE(m_peer.requests().size(), 2);
    }

    void postWithCookieGivesUpOnRefusedConnections()
    {
        HttpPeer gone;
        QVERIFY(gone.listen());
        const QString address = gone.hostAndPort();
        // Listening first and then closing yields an address whose port was just free, so
        // connections to it are refused.
        gone.close();
        LogCapture log;
        QVERIFY(!waitTask(postWithCookie(http(), "c=1", address, "video.set", "x", 2)));
        // Each of the two attempts logs its own failure.
        QCOMPARE(log.lines().filter(QRegularExpression("^postWithCookie catch: ")).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHttpGeneric)
#include "tst_http_generic.moc"
