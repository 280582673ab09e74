/*
 * Logs in with loginSx() and checks the verdict, the exact request and where a demo's login goes.
 * The record supplies address and credentials, and DeviceTransport carries the request to a local
 * HTTP peer or, when built with a factory, to a demo endpoint. The peer is reset before each test
 * and gets no default reply, so a test that expects an answer queues it first.
 */
#include "core/devices/framework/common_logins.h"
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/framework/device_transport.h"
#include "peers/http_peer.h"
#include "peers/tcp_peer.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::waitTask;

namespace {

// A demo's device that answers every login as logged in, and keeps what it was sent.
class LoginSxDemo : public DemoEndpoint
{
public:
    // The list belongs to the test, because the endpoint itself is created by the transport's
    // factory, out of the test's reach. It must outlive the endpoint.
    explicit LoginSxDemo(QList<Request> *heard) : m_heard(heard) {}
    HttpResponse answer(const Request &request) override
    {
        m_heard->append(request);
        return reply(200, "{\"status\":\"0\"}");
    }

private:
    QList<Request> *m_heard;
};

} // namespace

class TestHttpLoginSx : public QObject
{
    Q_OBJECT

    test::Sandbox m_sandbox;
    // Built from m_sandbox, which therefore has to be declared above it: members are initialised
    // in the order of declaration.
    DeviceTransport m_transport{m_sandbox.context().http()};
    DeviceTransport &http() { return m_transport; }
    HttpPeer m_peer;

    DeviceItem record() const
    {
        DeviceItem item;
        item.kvId = QStringLiteral("KV-641");
        // The address field carries host and port together, which is how the login reaches the
        // peer's own port.
        item.ipaddr = m_peer.hostAndPort();
        item.username = QStringLiteral("admin");
        // Contains +, / and =, characters that percent-encoding would change, so unwanted encoding
        // shows up in the comparisons.
        item.password = QStringLiteral("p+w/=");
        return item;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    void init() { m_peer.reset(); }

    void outcomeFollowsTheReplyStatus_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        // A second column is needed because ConnResult::failed covers several causes: "busy" and
        // "refused" differ only in the problem.
        QTest::addColumn<int>("problem");
        QTest::newRow("success") << 200 << QByteArray("{\"status\":\"0\"}") << int(ConnResult::success)
                                 << int(LoginProblem::none);
        QTest::newRow("wrong password") << 200 << QByteArray("{\"status\":\"6\"}") << int(ConnResult::nameOrPassError)
                                        << int(LoginProblem::wrongPassword);
        // 3 is neither the success code "0" nor the wrong-password code "6" passed by the test, so
        // the device counts as busy.
        QTest::newRow("other status: still starting") << 200 << QByteArray("{\"status\":\"3\"}") << int(ConnResult::failed)
                                                      << int(LoginProblem::busy);
        QTest::newRow("no status") << 200 << QByteArray("{\"result\":\"0\"}") << int(ConnResult::failed)
                                   << int(LoginProblem::refused);
        QTest::newRow("a plain web page") << 200 << QByteArray("<html><body>It works.</body></html>")
                                          << int(ConnResult::failed) << int(LoginProblem::refused);
        // The body alone would mean success; the HTTP status has to be looked at first. The same
        // goes for the 500 row.
        QTest::newRow("not found") << 404 << QByteArray("{\"status\":\"0\"}") << int(ConnResult::failed)
                                   << int(LoginProblem::refused);
        QTest::newRow("server error: busy") << 500 << QByteArray("{\"status\":\"0\"}") << int(ConnResult::failed)
                                            << int(LoginProblem::busy);
    }
    void outcomeFollowsTheReplyStatus()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        QFETCH(int, problem);
        m_peer.enqueue(HttpPeerReply::text(httpStatus, body, "application/json"));
        // "0" is the status that means success and "6" the one that means a wrong password. The
        // false leaves the credentials uncoded.
        const LoginVerdict verdict = waitTask(loginSx(http(), record(), "0", {false, "6"}));
        QCOMPARE(int(verdict.result), expected);
        QCOMPARE(int(verdict.problem), problem);
        // A failed login is not tried again: one request in every row.
        QCOMPARE(m_peer.requests().size(), 1);
    }

    // Nothing listens: the failure says so instead of blaming the login.
    void noAnswerIsNoRefusal()
    {
        DeviceItem item = record();
        // With nothing listening on the port there is no reply to judge, which must give
        // "unreachable" and not "refused".
        item.ipaddr = QStringLiteral("127.0.0.1:%1").arg(test::TcpPeer::closedPort());
        const LoginVerdict verdict = waitTask(loginSx(http(), item, "0"));
        QCOMPARE(verdict.result, ConnResult::failed);
        QCOMPARE(verdict.problem, LoginProblem::unreachable);
    }

    void sendsTheCredentials_data()
    {
        QTest::addColumn<bool>("coded");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("plain") << false << QByteArray("admin") << QByteArray("p+w/=");
        // Base64 first, then percent-encoding: "admin" becomes YWRtaW4= and its final = becomes
        // %3D.
        QTest::newRow("base64") << true << QByteArray("YWRtaW4%3D") << QByteArray("cCt3Lz0%3D");
    }
    void sendsTheCredentials()
    {
        QFETCH(bool, coded);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        m_peer.enqueue(HttpPeerReply::text(200, "{\"status\":\"1\"}"));
        // The codes are the reverse of the usual ones here, "1" for success and "0" for a wrong
        // password, so loginSx() must use its arguments and no fixed values.
        QCOMPARE(waitTask(loginSx(http(), record(), "1", {coded, "0"})).result, ConnResult::success);
        const auto request = m_peer.requests().value(0);
        QCOMPARE(request.method, QByteArray("POST"));
        // Digits follow the path and are not known in advance, so only the pattern is checked.
        QVERIFY(QRegularExpression("^/login\\.set\\d+$").match(QString::fromLatin1(request.target)).hasMatch());
        const QByteArray body = "#login id=" + user + " psd=" + password;
        QCOMPARE(request.body, body);
        // Body and cookie must carry the credentials in the same coding.
        QCOMPARE(request.header("Cookie"), "sx_login_name=" + user + "; sx_login_pwd=" + password);
        // Counts the bytes after coding; the plain row gives 25.
        QCOMPARE(request.header("Content-Length"), QByteArray::number(body.size()));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    // A demo's transport takes the login to the demo's device, whatever
    // address the record names; nothing reaches the network.
    void demoLoginGoesToTheDemo()
    {
        QList<DemoEndpoint::Request> heard;
        // The lambda refers to the list above, which is declared first and so is destroyed after
        // the transport.
        DeviceTransport demo(m_sandbox.context().http(), [&heard] { return std::make_unique<LoginSxDemo>(&heard); });
        DeviceItem item = record();
        item.ipaddr = kDemoAddress;
        QCOMPARE(waitTask(loginSx(demo, item, "0")).result, ConnResult::success);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.value(0).method, QByteArray("POST"));
        QVERIFY(heard.value(0).path.startsWith(QLatin1String("/login.set")));
        QCOMPARE(heard.value(0).body, QByteArray("#login id=admin psd=p+w/="));
        // The peer is the only network target this class has, and it must have seen nothing.
        QVERIFY(m_peer.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHttpLoginSx)
#include "tst_http_login_sx.moc"
