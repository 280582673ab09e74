/*
 * Sends device records through loginSwitch() and checks what comes back: the result, the device
 * object, the log lines and the text shown to the user. Local HTTP peers play the devices, with
 * replies set per row, so a row can pose as a busy unit, a foreign web server or a refused login.
 * The family tables and store hooks live in the sandbox's AppContext, which all test functions of
 * the class share. A test that changes them therefore puts them back before it ends.
 */
#include "core/app/app_context.h"
#include "core/devices/framework/device_families.h"
#include "core/devices/framework/login_switch.h"
#include "core/home/device_login.h"
#include "core/data/device_store_hooks.h"
#include "core/layout/model/layout_device.h"
#include "peers/http_peer.h"
#include "peers/tcp_peer.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo;

namespace {

// A kind the dispatch knows whose family is not part of this build.
const QString kKindToCome = QStringLiteral("9001");

// Builds a record with the same kind in both kind fields. The fixed id 7 is what
// remoteControllerReleasedFirst() looks for, and ip may carry a port, as it does in logInAt().
// User name and password are not in the map; logInAt() fills them in.
DeviceItem record(const QString &kvId, const QString &ip)
{
    return DeviceItem::fromMap({{"id", 7},           {"tag", "Rack"},       {"ipaddr", ip},         {"modelid", 1},
                                {"kvId", kvId},      {"kvIdAlt", kvId},     {"displayName", "X"},   {"modenamelist", ""},
                                {"portnamelist", ""}, {"savemodelist", ""}, {"data", ""},           {"layoutData", ""},
                                {"listorder", 0}});
}

} // namespace

class TestLoginSwitch : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    AppContext &context() { return m_sandbox.context(); }

    // The family's login at the server, with a user name and a password.
    LoginResult logInAt(const test::HttpPeer &server, const QString &kvId)
    {
        DeviceItem item = record(kvId, server.hostAndPort());
        item.username = QStringLiteral("admin");
        item.password = QStringLiteral("secret");
        return test::waitTask(loginSwitch(m_sandbox.context(), item));
    }

private Q_SLOTS:
    // Runs once before the other test functions, so the kind is registered by the time the last
    // row of dispatch() asks for it.
    void initTestCase() { context().families().setKindToCome(kKindToCome); }

    // No row starts a server, so each success here comes without any device having answered. The
    // device column tells whether the login must hand back an object: of the successful rows only
    // the layout device does.
    void dispatch_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("logged");
        // An IPv4 octet ends at 255, so this address can never be a real host and serves as a
        // marker.
        QTest::newRow("demo address skips the login") << "612" << "999.999.999.999" << int(ConnResult::success) << false
                                                      << "loginSwitch(612)";
        QTest::newRow("no-login address skips it too") << "719" << "000.000.000.000" << int(ConnResult::success) << false
                                                       << "loginSwitch(719)";
        QTest::newRow("AV-over-IP system needs no object") << "627" << "127.0.0.1" << int(ConnResult::success) << false
                                                           << "loginSwitch(627) found";
        QTest::newRow("layout device") << "-2" << "127.0.0.1" << int(ConnResult::success) << true << "loginSwitch(-2) found";
        QTest::newRow("family not in this build") << kKindToCome << "127.0.0.1" << int(ConnResult::notSupported) << false
                                                  << "loginSwitch(9001) this device type is not supported in this version";
    }
    void dispatch()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, ip);
        QFETCH(int, result);
        QFETCH(bool, device);
        QFETCH(QString, logged);
        // Must exist before the login starts, or the lines logged during it would be missed.
        test::LogCapture log;
        const LoginResult login = test::waitTask(loginSwitch(m_sandbox.context(), record(kvId, ip)));
        QCOMPARE(int(login.result), result);
        QCOMPARE(bool(login.device), device);
        // The object handed back must carry the very record it was logged in with. Rows without an
        // object skip this.
        if (login.device)
            QCOMPARE(login.device->item, record(kvId, ip));
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    }

    // Kind 604 has no family of its own, so whether the login succeeds rests on the plain web
    // request alone.
    void genericDevice_data()
    {
        QTest::addColumn<int>("status"); // 0: nothing listening
        QTest::addColumn<int>("result");
        QTest::newRow("web server answers 200") << 200 << int(ConnResult::success);
        QTest::newRow("404") << 404 << int(ConnResult::failed);
        QTest::newRow("nothing listening") << 0 << int(ConnResult::failed);
    }
    void genericDevice()
    {
        QFETCH(int, status);
        QFETCH(int, result);
        test::HttpPeer peer;
        QVERIFY(peer.listen());
        // The reply needs some valid status even in the row with 0. That row never reaches this
        // peer, because its address points to a closed port instead.
        peer.setDefaultReply(test::HttpPeerReply::text(status ? status : 200, "hello"));
        const QString address = status ? peer.hostAndPort() : QStringLiteral("127.0.0.1:%1").arg(test::TcpPeer::closedPort());
        test::LogCapture log;
        const LoginResult login =
            test::waitTask(loginSwitch(m_sandbox.context(), record(QStringLiteral("604"), address)));
        QCOMPARE(int(login.result), result);
        // Holds for the success too: a generic login proves that something answers but yields no
        // device object.
        QVERIFY(!login.device);
        QVERIFY(log.contains(QStringLiteral("loginSwitch(604) loginGeneric")));
        if (status) {
            // Exactly one request, for the root page: a 404 is taken as the answer and not tried
            // again.
            QCOMPARE(peer.requests().size(), 1);
            QCOMPARE(peer.requests().first().target, QByteArray("/"));
        } else {
            QVERIFY(log.contains(QStringLiteral("loginGeneric: ")));
        }
    }

    void remoteControllerReleasedFirst()
    {
        // Stands in for the real hooks and only notes which ids it was asked to release.
        struct Pool : DeviceStoreHooks {
            QList<qint64> released;
            QCoro::Task<void> releasePooledRemoteController(qint64 id) override
            {
                released.append(id);
                co_return;
            }
        };
        auto pool = std::make_unique<Pool>();
        // Taken before the pool is moved away. The move hands over the pointer and leaves the
        // object where it is, so the reference stays good while the context holds the hooks.
        const QList<qint64> &released = pool->released;
        m_sandbox.context().setStoreHooks(std::move(pool));
        const LoginResult login =
            test::waitTask(loginSwitch(m_sandbox.context(), record(QStringLiteral("-12"), kDemoAddress)));
        QCOMPARE(login.result, ConnResult::success);
        // The demo address skips the login itself, yet the release is still asked for, once and
        // with the record's id.
        QCOMPARE(released, QList<qint64>{7});
        // The context outlives this test, so the hooks are taken out again; released must not be
        // read after this.
        m_sandbox.context().setStoreHooks(nullptr);
    }

    void tableCoversEveryKind()
    {
        // Both counts are fixed numbers, so adding or dropping a kind means changing them here as
        // well. The loop then checks that each kind with a constructor is also a login kind.
        QCOMPARE(loginKvIds().size(), 44);
        QCOMPARE(constructorKvIds().size(), 30);
        for (const QString &kvId : constructorKvIds())
            QVERIFY2(context().families().isLoginKind(kvId), qPrintable(kvId));
        QVERIFY(!context().families().isLoginKind(QStringLiteral("604")));
        // The factory's result is a temporary that lives to the end of this full expression, which
        // is long enough for the cast to look at it.
        QVERIFY(dynamic_cast<layout::Device *>(context().families().familyFactory(QStringLiteral("-2"))(context()).get()));
    }

    void standInsBelongToTheirContext()
    {
        test::Sandbox other;
        const DeviceFactory standIn = [](const FamilyServices &context) -> DeviceObjectPtr {
            return std::make_shared<layout::Device>(context);
        };
        QVERIFY(!context().families().setStandInFamily(QStringLiteral("604"), standIn));
        QVERIFY(context().families().isLoginKind(QStringLiteral("604")));
        QVERIFY(!other.context().families().isLoginKind(QStringLiteral("604")));
        QVERIFY(!other.context().families().familyFactory(QStringLiteral("604")));
        QVERIFY(context().families().setStandInFamily(QStringLiteral("604"), nullptr) == standIn);
        QVERIFY(!context().families().isLoginKind(QStringLiteral("604")));
    }

    // Something other than the family's device answers at the address: a
    // web server with a page of its own, or none at the login's path. The
    // user is told to check the address, never the password.
    void otherServerIsNotThisDevice_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("status");
        // The KV-652 takes any 200 for its login, and the KV-634 reads any
        // answer of 200 but "1" as a refused password, so only their 404s are here.
        const QStringList families = {"612", "633", "638", "641", "645", "649", "657", "661",
                                      "676", "717", "719", "722", "742", "758", "759"};
        // Two rows for each of the 15 families, and one for each of the two exceptions below, make
        // 32.
        for (const QString &kvId : families) {
            QTest::addRow("%s, a plain page", qPrintable(kvId)) << kvId << 200;
            QTest::addRow("%s, not found", qPrintable(kvId)) << kvId << 404;
        }
        QTest::addRow("652, not found") << QStringLiteral("652") << 404;
        QTest::addRow("634, not found") << QStringLiteral("634") << 404;
    }
    void otherServerIsNotThisDevice()
    {
        QFETCH(QString, kvId);
        QFETCH(int, status);
        test::HttpPeer server;
        QVERIFY(server.listen());
        server.setDefaultReply(test::HttpPeerReply::text(
            status, status == 200 ? "<!DOCTYPE html><html><head><title>Welcome</title></head><body><p>It works.</p></body></html>"
                                  : "<html><body><h1>Not Found</h1></body></html>",
            "text/html"));
        const LoginResult login = logInAt(server, kvId);
        // Proves that the login got as far as the server, so the text checked below comes from the
        // reply and not from a record turned down beforehand.
        QVERIFY(!server.requests().isEmpty());
        QVERIFY(login.result != ConnResult::success);
        const QString shown = loginFailureText(login);
        QVERIFY2(shown.contains(QStringLiteral("Check that the address belongs to this kind of device")), qPrintable(shown));
        // Compared without regard to case, so that "Password" at the start of a sentence is caught
        // too.
        QVERIFY2(!shown.contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(shown));
    }

    // What the login's answer says, in the words the user reads: a busy
    // unit or one still starting is to be tried again, never another kind of
    // device; a family's own refusal is a refused password.
    void answerTellsTheUser_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown"); // "%1" stands for the address
        // The status is joined on with + because "%1" must stay open for the address. A call to
        // arg() would put the number there: "The device at 503 is busy".
        const auto busy = [](int status) {
            return QStringLiteral("The device at %1 is busy or still starting (HTTP ") + QString::number(status)
                   + QStringLiteral("); try again in a moment.");
        };
        for (const char *kvId : {"634", "661", "759", "633", "641", "652", "717", "742"}) {
            QTest::addRow("%s, 503", kvId) << QString::fromLatin1(kvId) << 503 << QByteArray("busy") << busy(503);
            QTest::addRow("%s, 500", kvId) << QString::fromLatin1(kvId) << 500 << QByteArray("busy") << busy(500);
        }
        // The status matrices answer with their status pair, but neither
        // the login's success nor its refusal, while they start.
        for (const char *kvId : {"633", "638", "641", "645", "676", "717", "722", "742"})
            QTest::addRow("%s, still starting", kvId)
                << QString::fromLatin1(kvId) << 200 << QByteArray(R"({"status":"9"})")
                << QStringLiteral("The device at %1 is busy or still starting; try again in a moment.");
        // Shared by the three rows below, where the server answers 200 but the family reads the
        // body as a refusal.
        const QString refused = QStringLiteral(
            "The device at %1 refused the user name or password. Edit the device and enter the ones of its web page.");
        QTest::newRow("634, an empty answer") << "634" << 200 << QByteArray() << refused;
        QTest::newRow("634, another answer") << "634" << 200 << QByteArray("0") << refused;
        // The counterpart to the plain page in otherServerIsNotThisDevice(): both are HTML with
        // status 200, but this one holds a password form, so the user is told about the password
        // and not about the address.
        QTest::newRow("759, a sign-in form")
            << "759" << 200
            << QByteArray(R"(<html><body><form action="/cgi/auth" method="post"><input name="user">)"
                          R"(<input type="password" name="pw"><button>Sign in</button></form></body></html>)")
            << refused;
    }
    void answerTellsTheUser()
    {
        QFETCH(QString, kvId);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        test::HttpPeer server;
        QVERIFY(server.listen());
        // The content type follows the body: one that starts with a brace goes out as JSON, and
        // everything else, the empty body included, as HTML.
        server.setDefaultReply(test::HttpPeerReply::text(status, body, body.startsWith('{') ? "application/json" : "text/html"));
        const LoginResult login = logInAt(server, kvId);
        QVERIFY(!server.requests().isEmpty());
        QVERIFY(login.result != ConnResult::success);
        // Fills the open "%1" with the peer's host and port, known only once it listens, then
        // compares the whole sentence. Any change of wording in loginFailureText() has to be made
        // in the rows too.
        QCOMPARE(loginFailureText(login), shown.arg(server.hostAndPort()));
    }

    void messages()
    {
        // Success has no message. QString() compares equal to any empty string, so null and empty
        // both pass.
        QCOMPARE(connResultMessage(ConnResult::success), QString());
        QCOMPARE(connResultMessage(ConnResult::exception), QStringLiteral("Network connection error"));
        QCOMPARE(connResultMessage(ConnResult::nameOrPassError), QStringLiteral("Username/password is invalid"));
        QCOMPARE(connResultName(ConnResult::telnetError), QStringLiteral("ConnResult.telnetError"));
    }
};

// Runs the tests under a QCoreApplication, whose event loop the peers and awaited logins need,
// without a display. The .moc include below is required because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestLoginSwitch)
#include "tst_login_switch.moc"
