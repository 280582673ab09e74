/*
 * Drives the network side of Device against a fake unit that has a TCP command line and an HTTP
 * web interface. device() makes a Device aimed at the rig; a test then scripts the answers, runs
 * sendBatch(), login() or getAllSettings() to its end through waitTask(), and checks both the
 * result and what the fake unit recorded. A login tries the command line before the web sign-in,
 * and a poll completes its command batch before it reads the web. The Device holds the web session
 * and renews it within a poll once it has expired. Rigs are local to a test run, so scripts,
 * counters and sessions do not carry over.
 */
#include "core/devices/framework/login_switch.h"
#include "core/devices/kv708/device.h"
#include "peers/presentation/presentation_rig.h"
#include "peers/http_peer.h"
#include "peers/tcp_peer.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv708;
using test::FakePresentationUnit;
using test::PresentationRig;
using test::waitTask;

// Lets a Script travel through addColumn() and QFETCH, which store their values in the meta-type
// system. It has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(kelzo::test::FakePresentationUnit::Script)

namespace {

using Segments = QList<FakePresentationUnit::Segment>;

// Wraps timed pieces of output into a script. The number in a segment is its delay in
// milliseconds, the rest is the bytes sent.
FakePresentationUnit::Script answer(Segments segments)
{
    return {FakePresentationUnit::Answer::Segments, std::move(segments)};
}

// A batch result is an array of objects keyed by command. The marker returned at the end keeps
// "command not in the result" apart from a reply without lines.
QStringList replyOf(const Json &result, const QString &command)
{
    for (const Json &entry : result)
        if (entry.contains(command.toStdString()))
            return entry[command.toStdString()].get<QStringList>();
    return {QStringLiteral("<no entry>")};
}

// Lists the cookie of each reading in the order of arrival. Sign-ins are not GET requests and so
// do not appear.
QStringList cookiesSent(const test::FakePresentationWeb &web)
{
    QStringList cookies;
    for (const auto &request : web.requests())
        if (request.method == "GET")
            cookies << QString::fromLatin1(request.header("Cookie"));
    return cookies;
}

} // namespace

class TestKv708ChannelPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // The command port is replaced by the one the fake unit listens on. Tests that want a refused
    // connection overwrite it again afterwards.
    std::unique_ptr<Device> device(PresentationRig &rig)
    {
        auto made = std::make_unique<Device>(m_sandbox.context());
        made->item = rig.record();
        made->commandPort = rig.unit.port();
        return made;
    }

private Q_SLOTS:
    void batchReplies_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<FakePresentationUnit::Script>("script");
        QTest::addColumn<QStringList>("reply");

        const QByteArray line = "#button 1513849033 c0a82b98,ec3dfd3a9c2c,V2.0.5C.A1009,-1,1,1,1,ScreenShare";
        // Byte 31 lies inside the MAC address, after "ec3", so neither read holds a complete line
        // and the two must be joined before splitting.
        QTest::newRow("a #button line cut in two reads 10 ms apart")
            << "button listsharing" << answer({{0, line.left(31)}, {10, line.mid(31) + "\nOK\n"}})
            << QStringList{QString::fromLatin1(line)};
        // Lines that begin with "+" are prompts. They are dropped with the empty lines and the
        // closing OK, which leaves the #button line alone.
        QTest::newRow("prompt and empty lines dropped")
            << "button listsharing" << answer({{0, "+ready\n\n" + line + "\n+\nOK\n"}})
            << QStringList{QString::fromLatin1(line)};
        QTest::newRow("an acknowledgement alone is an empty reply") << "button share c0a82b98\n"
                                                                   << answer({{0, "OK\n"}}) << QStringList{};
        // "volume " ends without a line feed, so the pause of 60 ms must not end the reply; the
        // next read completes the line to "volume mute 20".
        QTest::newRow("two reads within the reply time are one reply")
            << "volume ?" << answer({{0, "volume "}, {60, "mute 20\nextra\nOK\n"}})
            << QStringList{"volume mute 20", "extra"};
        // No OK follows here, so the reply has to end without one and the unterminated text must
        // not be lost.
        QTest::newRow("the last line without its line feed still counts")
            << "volume ?" << answer({{0, "volume unmute 35"}}) << QStringList{"volume unmute 35"};
        // The bytes c3 a9 form one character. Decoding each read by itself would spoil both
        // halves, so the bytes must be collected before they are decoded.
        QTest::newRow("UTF-8 name cut between its bytes")
            << "button listsharing" << answer({{0, "#button 1 c0a82b98,m,V,1,1,1,1,Caf\xc3"}, {10, "\xa9\nOK\n"}})
            << QStringList{QStringLiteral("#button 1 c0a82b98,m,V,1,1,1,1,Caf\u00e9")};
    }
    void batchReplies()
    {
        QFETCH(QString, command);
        QFETCH(FakePresentationUnit::Script, script);
        QFETCH(QStringList, reply);
        PresentationRig rig;
        QVERIFY(rig.up());
        // Scripts, results and the unit's log use the command without its line feed, whether or
        // not the caller supplied one.
        const QString bare = command.endsWith(QLatin1Char('\n')) ? command.chopped(1) : command;
        rig.unit.script(bare, script);
        auto unit = device(rig);
        const Json result = waitTask(unit->sendBatch({command}));
        // The batch adds a login line of its own in front, so one command gives two entries. The
        // login entry keeps its OK, whereas the OK after a command is dropped.
        QCOMPARE(result.size(), size_t(2));
        QCOMPARE(replyOf(result, unit->loginLine()), QStringList{"OK"});
        QCOMPARE(replyOf(result, bare), reply);
        // The log holds one list per connection: login and command must have gone over the same
        // one.
        QCOMPARE(rig.unit.lineLog(), QList<QStringList>{QStringList({unit->loginLine(), bare})});
    }

    // A batch succeeds or fails as a whole. The lines the unit saw show where it stopped: "volume
    // ?" is never sent after a failed first command, and a refused login lets no command through.
    void batchFailures_data()
    {
        QTest::addColumn<QString>("silentOrClosing"); // the command scripted; empty: see rows
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("loginCode");
        QTest::addColumn<QStringList>("unitSaw");
        QTest::newRow("silent unit") << "button listsharing" << false << "5566"
                                     << QStringList{"login 5566", "button listsharing"};
        QTest::newRow("closes in the middle of the batch") << "button listsharing" << true << "5566"
                                                           << QStringList{"login 5566", "button listsharing"};
        QTest::newRow("wrong login code") << QString() << false << "1111" << QStringList{"login 1111"};
    }
    void batchFailures()
    {
        QFETCH(QString, silentOrClosing);
        QFETCH(bool, closes);
        QFETCH(QString, loginCode);
        QFETCH(QStringList, unitSaw);
        PresentationRig rig;
        QVERIFY(rig.up());
        // Without a scripted command the unit behaves normally, and the failure comes from the
        // login code alone.
        if (!silentOrClosing.isEmpty())
            rig.unit.script(silentOrClosing, {closes ? FakePresentationUnit::Answer::Close : FakePresentationUnit::Answer::Silent, {}});
        auto unit = device(rig);
        DeviceItem record = unit->item;
        record.password = loginCode;
        unit->item = record;
        QVERIFY_THROWS_EXCEPTION(BatchError, waitTask(unit->sendBatch({"button listsharing", "volume ?"})));
        QCOMPARE(rig.unit.lineLog().value(0), unitSaw);
    }

    // A unit that answers slowly, command after command, still ends the batch in time.
    void batchDeadline()
    {
        PresentationRig rig;
        QVERIFY(rig.up());
        rig.unit.script(QStringLiteral("volume ?"), answer({{400, "volume mute 1\nOK\n"}}));
        auto unit = device(rig);
        // The answer takes 400 ms and the whole batch is allowed 300, so the limit strikes during
        // the first command and the second is never sent.
        unit->batchTiming.batch_ms = 300;
        QVERIFY_THROWS_EXCEPTION(BatchError, waitTask(unit->sendBatch({"volume ?", "button listsharing"})));
        QCOMPARE(rig.unit.lineLog().value(0), QStringList({unit->loginLine(), "volume ?"}));
    }

    void dispatchBuildsBothModels_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::newRow("KV-708") << "708";
        QTest::newRow("KV-709") << "709";
    }
    // loginSwitch() must build the same Device class for both model numbers. It hands the device
    // back even when the connection fails, together with the reason in loginFailure.
    void dispatchBuildsBothModels()
    {
        QFETCH(QString, kvId);
        // Nothing listens on the command line port of this address.
        const LoginResult login = waitTask(loginSwitch(
            m_sandbox.context(), test::presentationRecord(QStringLiteral("127.0.0.1"), QStringLiteral("1"), kvId)));
        QCOMPARE(login.result, ConnResult::telnetError);
        const auto *made = dynamic_cast<const Device *>(login.device.get());
        QVERIFY(made);
        QCOMPARE(made->typeId(), kvId);
        QVERIFY(!made->loginFailure.isEmpty());
    }

    // A refused connection surfaces as BatchError both through a Device and through tcpList()
    // called directly.
    void unreachable()
    {
        auto closed = std::make_unique<Device>(m_sandbox.context());
        closed->item = test::presentationRecord(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
        closed->commandPort = test::TcpPeer::closedPort();
        QVERIFY_THROWS_EXCEPTION(BatchError, waitTask(closed->sendBatch({"volume ?"})));
        QVERIFY_THROWS_EXCEPTION(BatchError, waitTask(tcpList({"help\nvolume 0"}, QStringLiteral("127.0.0.1"), closed->commandPort)));
    }

    // The code in the sign-in answer decides the result: 200 succeeds, 404 means wrong credentials
    // and another code is a plain failure. An HTTP error is also a plain failure, and a closed
    // command line is reported before the web is asked.
    void login_data()
    {
        QTest::addColumn<int>("signInCode"); // 0: as the credentials say
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("httpFails");
        QTest::addColumn<bool>("commandLineClosed");
        QTest::addColumn<ConnResult>("result");
        QTest::newRow("code 200") << 0 << "5566" << false << false << ConnResult::success;
        QTest::newRow("code 404, wrong password") << 0 << "0000" << false << false << ConnResult::nameOrPassError;
        QTest::newRow("another code") << 500 << "5566" << false << false << ConnResult::failed;
        QTest::newRow("HTTP error") << 0 << "5566" << true << false << ConnResult::failed;
        QTest::newRow("command line closed") << 0 << "5566" << false << true << ConnResult::telnetError;
    }
    void login()
    {
        QFETCH(int, signInCode);
        QFETCH(QString, password);
        QFETCH(bool, httpFails);
        QFETCH(bool, commandLineClosed);
        QFETCH(ConnResult, result);
        PresentationRig rig;
        QVERIFY(rig.up());
        rig.web.signInCode = signInCode;
        if (httpFails)
            rig.web.failing.insert(QStringLiteral("/signIn"));
        auto unit = device(rig);
        DeviceItem record = unit->item;
        record.password = password;
        if (commandLineClosed)
            unit->commandPort = test::TcpPeer::closedPort();
        QCOMPARE(waitTask(unit->login(record)), result);
        // A session exists after success and in no other case, and loginFailure is empty in just
        // that case too.
        QCOMPARE(unit->hasSession(), result == ConnResult::success);
        QCOMPARE(unit->loginFailure.isEmpty(), result == ConnResult::success);
        // A sign-in that is answered with a refusing code still counts as one; a request that
        // fails at the HTTP level does not.
        QCOMPARE(rig.web.signIns(), commandLineClosed || httpFails ? 0 : 1);
        // The command line is tried first, so when it is closed the password never goes out over
        // HTTP.
        if (commandLineClosed)
            QVERIFY(rig.web.requests().isEmpty());
        const auto &requests = rig.web.requests();
        if (!requests.isEmpty()) {
            QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
            QCOMPARE(parseJson(requests[0].body), Json({{"username", "admin"}, {"password", password}}));
        }
        // The session id stays in memory: the record is as it was.
        QCOMPARE(unit->item.data.get(), QStringLiteral("{\"note\":\"kept\"}"));
    }

    // Another web server answers at the address: the user is told to check
    // the address, not the password.
    void otherWebServerIsNotThisSystem_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("a plain page") << 200;
        QTest::newRow("not found") << 404;
    }
    // A 404 page from a foreign server must not be taken for the unit's own code 404, which would
    // blame the password. The command port still leads to the rig, so the login gets as far as the
    // web.
    void otherWebServerIsNotThisSystem()
    {
        QFETCH(int, status);
        PresentationRig rig;
        QVERIFY(rig.up());
        test::HttpPeer server;
        QVERIFY(server.listen());
        server.setDefaultReply(test::HttpPeerReply::text(status, "<html><body><p>It works.</p></body></html>", "text/html"));
        auto unit = device(rig);
        DeviceItem record = unit->item;
        record.ipaddr = server.hostAndPort();
        QCOMPARE(waitTask(unit->login(record)), ConnResult::failed);
        // One request is enough to decide; the sign-in is not repeated.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY2(unit->loginFailure.contains(QStringLiteral("Check that the address belongs to this kind of device")),
                 qPrintable(unit->loginFailure));
    }

    // The session runs out between two polls: the first reading answers code
    // 400, the poll signs in again and reads the rest with the new session;
    // the reading that failed keeps its last good value.
    void pollSignsInAgainOnExpiry()
    {
        PresentationRig rig;
        QVERIFY(rig.up());
        rig.unit.sharingLines = {test::sharingLine("c0a82b98", "A")};
        rig.web.buttons["connectedDevs"] = Json::array({test::presentationButton("A", "192.168.43.152")});
        rig.web.screenLayout["params"][0]["val"] = "258";
        auto unit = device(rig);
        QCOMPARE(waitTask(unit->login(unit->item)), ConnResult::success);
        const QString first = rig.web.lastSessionId();
        waitTask(unit->getAllSettings());
        QCOMPARE(unit->screenLayoutId, 258);
        QCOMPARE(unit->ports["inputs"][0]["position"], Json(1));
        // The stored queries contain the two polled commands but not the login line, although
        // sendBatch() returns an entry for it.
        QCOMPARE(toJsonText(unit->settings["queries"]), QStringLiteral(R"({"button listsharing":[")")
                                                         + test::sharingLine("c0a82b98", "A")
                                                         + QStringLiteral(R"("],"volume ?":["volume unmute 40"]})"));

        rig.web.expireSessions();
        // Empties the request records, so that the cookies checked below belong to the second poll
        // alone.
        rig.web.http().clearRecords();
        rig.web.screenLayout["params"][0]["val"] = "257";
        waitTask(unit->getAllSettings());
        // One sign-in from the explicit login and one from the poll.
        QCOMPARE(rig.web.signIns(), 2);
        const QString second = rig.web.lastSessionId();
        QVERIFY(second != first);
        // Three readings: the first still carries the old session and fails, the next two carry
        // the new one. The failed reading is not repeated within this poll.
        QCOMPARE(cookiesSent(rig.web), QStringList({"JSESSIONID=" + first, "JSESSIONID=" + second, "JSESSIONID=" + second}));
        QCOMPARE(unit->ports["inputs"].size(), size_t(1));
        QCOMPARE(unit->ports["inputs"][0]["position"], Json(1));
        QCOMPARE(unit->screenLayoutId, 257);

        // A reading that fails keeps the last good one.
        rig.web.failing.insert(QStringLiteral("/system/buttons"));
        // The device list now comes from the previous poll while the sharing lines are fresh, so A
        // stays in the inputs but no longer shares.
        rig.unit.sharingLines.clear();
        waitTask(unit->getAllSettings());
        QCOMPARE(unit->ports["inputs"].size(), size_t(1));
        QCOMPARE(unit->ports["inputs"][0]["sharing"], Json(false));
        QCOMPARE(unit->item.data.get(), QStringLiteral("{\"note\":\"kept\"}"));
    }

    void heldOrFailingPollChangesNothing()
    {
        PresentationRig rig;
        QVERIFY(rig.up());
        auto unit = device(rig);
        unit->initSettings();
        const Json before = unit->settings;
        // While the flag is set, a poll returns without opening a connection to either side.
        unit->pauseTimer = true;
        waitTask(unit->getAllSettings());
        QCOMPARE(rig.unit.connections(), 0);
        QVERIFY(rig.web.requests().isEmpty());

        unit->pauseTimer = false;
        // The web is read after the command batch, so a batch that breaks off leaves both the
        // settings and the web untouched.
        rig.unit.script(QStringLiteral("volume ?"), {FakePresentationUnit::Answer::Close, {}});
        QVERIFY_THROWS_EXCEPTION(BatchError, waitTask(unit->getAllSettings()));
        QCOMPARE(unit->settings, before);
        QVERIFY(rig.web.requests().isEmpty());
    }

    // Takes each path that handles the password or the session id (sign-in, poll, renewal after
    // expiry, a direct post and a failing batch) and then searches the whole log for them.
    void secretsStayOutOfTheLog()
    {
        test::LogCapture log;
        PresentationRig rig;
        QVERIFY(rig.up());
        rig.unit.loginCode = rig.web.password = QStringLiteral("Zq7-4410k");
        rig.web.buttons["connectedDevs"] = Json::array({test::presentationButton("A", "192.168.43.152")});
        auto unit = device(rig);
        DeviceItem record = rig.record();
        QCOMPARE(waitTask(unit->login(record)), ConnResult::success);
        waitTask(unit->getAllSettings());
        rig.web.expireSessions();
        waitTask(unit->getAllSettings());
        waitTask(unit->postRequest(R"({"params":[]})", rig.web.address() + "/display/screenLayout"));
        // A password with a line break would put a second line on the command line. The batch has
        // to fail, and what it logs on the way is searched as well.
        record.password = QStringLiteral("Zq7-4410k\nhome");
        unit->item = record;
        QVERIFY_THROWS_EXCEPTION(BatchError, waitTask(unit->sendBatch({"volume ?"})));
        // Confirms that the poll after the expiry really signed in again, so that this path is
        // covered.
        QCOMPARE(rig.web.signIns(), 2);
        // With an empty log the loops below would pass without checking anything.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &secret : {QStringLiteral("Zq7-4410k"), QStringLiteral("JSESSIONID"), rig.web.lastSessionId()})
            for (const QString &line : log.lines())
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestKv708ChannelPeer)
#include "tst_kv708_channel_peer.moc"
