/*
 * Drives CommandHandler against a local HTTP peer and checks the path from a command name and its
 * values to the request on the wire. The handler looks up the template, checks the values against
 * the declared parameters, fills in the placeholders and sends the result; the tests look at the
 * returned text, the exception message, the log and the requests the peer recorded. The peer is
 * reset before each test and each table row, so recorded requests belong to the current case
 * alone.
 */
#include "core/devices/framework/command_handler.h"
#include "peers/http_peer.h"
#include "platform/kelzo_exception.h"
#include "support/log_capture.h"

#include "support/sandbox.h"
#include "support/wait_task.h"
#include <QtTest>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::LogCapture;
using kelzo::test::waitTask;

namespace {

// The default names tcp, yet the expected results all come from the http section. Its entries
// cover the template forms: an object with parameter rules, a bare string without rules, and a
// commandString that isn't text. For route, out is both required and given a default, which makes
// the two rules compete.
const Json kCommandSet = Json::parse(R"({
  "version": "1.0.0",
  "default": "tcp",
  "tcp": {"route": "route {{in}} {{out}}"},
  "http": {
    "route": {
      "commandString": "get_json_cmd.php?cmd=o2ox&prm={{in}},{{out}}",
      "method": "GET",
      "params": {
        "in": {"type": "rangeInt", "min": 0, "max": 255, "required": true},
        "out": {"type": "rangeInt", "min": 0, "max": 255, "required": true, "default": 1}
      }
    },
    "scene": {
      "commandString": "scene.cgi?name={{name}}&slot={{slot}}",
      "params": {
        "name": {"type": "list", "label": "Scene"},
        "slot": {"type": "rangeInt", "min": 1, "max": 8, "default": 1}
      }
    },
    "power": "power.cgi?on={{on}}",
    "broken": {"commandString": 5}
  }
})");

// Runs the task to its end and returns the message of the KelzoException it threw. An empty string
// means it succeeded, so a test expecting a message fails then; other exception types aren't
// caught here.
QString failureOf(QCoro::Task<QString> task)
{
    try {
        waitTask(std::move(task));
    } catch (const KelzoException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestCommandHandler : public QObject
{
    Q_OBJECT

    test::Sandbox m_sandbox;
    HttpService &http() { return m_sandbox.context().http(); }
    HttpPeer m_peer;
    // Members are initialised in the order they are declared, so the sandbox has to stay above the
    // handler, whose initialiser already calls http().
    CommandHandler m_handler{http(), kCommandSet};

    // Points a command at the local peer. The three added values have no placeholder in the
    // templates, so each of them also causes a warning in the log.
    Json params(Json values) const
    {
        values["host"] = m_peer.hostAndPort().toStdString();
        values["httpMethod"] = "GET";
        values["port"] = 80;
        return values;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    void init()
    {
        m_peer.reset();
        m_peer.setDefaultReply(HttpPeerReply::text(200, "{\"result\":\"ok\"}", "application/json"));
    }

    void sendsTheFilledCommand()
    {
        LogCapture log;
        const QString reply = waitTask(m_handler.executeCommand("route", params({{"in", 3}, {"out", 2}})));
        QCOMPARE(reply, QString("HTTP response: {\"result\":\"ok\"}"));
        QCOMPARE(m_peer.requests().size(), 1);
        QCOMPARE(m_peer.requests()[0].method, QByteArray("GET"));
        QCOMPARE(m_peer.requests()[0].target, QByteArray("/get_json_cmd.php?cmd=o2ox&prm=3,2"));
        for (const char *name : {"host", "httpMethod", "port"})
            QCOMPARE(log.lines().filter(QStringLiteral("Warning: Placeholder {{%1}} not found in command.").arg(name)).size(), 1);
        QVERIFY(log.contains("Generated command: get_json_cmd.php?cmd=o2ox&prm=3,2"));
    }

    void refusesBadParameters_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Parameter out must be an integer between 0 and 255");
        QTest::newRow("above max") << "route" << R"({"in":3,"out":256})" << range;
        QTest::newRow("below min") << "route" << R"({"in":3,"out":-1})" << range;
        // Values aren't converted to fit: the text "2" and the fraction 2.5 are refused with the
        // same message as 256, which is one above the maximum.
        QTest::newRow("number as text") << "route" << R"({"in":3,"out":"2"})" << range;
        QTest::newRow("fraction") << "route" << R"({"in":3,"out":2.5})" << range;
        // Required wins over the default: leaving out is an error, although the rules offer 1.
        QTest::newRow("required despite default") << "route" << R"({"in":3})" << "Missing required parameter: out";
        QTest::newRow("unknown command") << "mute" << "{}" << "Command mute not found for method http";
        QTest::newRow("template not text") << "broken" << "{}" << "Invalid command template for broken in method http";
    }
    void refusesBadParameters()
    {
        QFETCH(QString, command);
        QFETCH(QString, values);
        QFETCH(QString, message);
        QCOMPARE(failureOf(m_handler.executeCommand(command, params(Json::parse(values.toStdString())))), message);
        // A refusal has to come before anything is sent.
        QVERIFY(m_peer.requests().isEmpty());
    }

    void defaultsFillOptionalParameters()
    {
        const QString command = m_handler.buildCommand("scene", {{"name", "Evening"}}, "1.0.0");
        QCOMPARE(command, QString("scene.cgi?name=Evening&slot=1"));
    }

    void valuesCannotChangeTheRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Values are percent-encoded, braces included. If {{slot}} went in as it is, filling the
        // slot afterwards could turn the name into 2.
        QTest::newRow("own placeholder") << "{{slot}}" << "scene.cgi?name=%7B%7Bslot%7D%7D&slot=2";
        QTest::newRow("extra parameter") << "a&slot=9" << "scene.cgi?name=a%26slot%3D9&slot=2";
        // A raw # would start the URL's fragment and cut off the slot parameter behind it.
        QTest::newRow("space and fragment") << "Room 1#x" << "scene.cgi?name=Room%201%23x&slot=2";
        QTest::newRow("backslash kept once") << "a\\b" << "scene.cgi?name=a%5Cb&slot=2";
    }
    void valuesCannotChangeTheRequest()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(m_handler.buildCommand("scene", {{"name", name.toStdString()}, {"slot", 2}}, "1.0.0"), expected);
    }

    // The power template is a bare string without rules, so nothing rejects the missing value. The
    // command is still sent, and the log is the only sign of the gap.
    void unresolvedPlaceholderIsLoggedAndSent()
    {
        LogCapture log;
        waitTask(m_handler.executeCommand("power", params({})));
        QVERIFY(log.contains("Warning: Unresolved placeholders remain in command: power.cgi?on={{on}}"));
        QCOMPARE(m_peer.requests().size(), 1);
    }

    void demoAddressIsSimulated()
    {
        const QString reply = waitTask(
            m_handler.executeCommand("route", {{"in", 1}, {"out", 4}, {"host", "999.999.999.999"}}));
        QCOMPARE(reply, QString("Simulated command send for host 999.999.999.999: get_json_cmd.php?cmd=o2ox&prm=1,4"));
        QVERIFY(m_peer.requests().isEmpty());
    }

    // The message names version 1.0.0, the one the handler asks for, not the 1.1.0 the changed set
    // declares. The version is then put back so that the second check gets as far as the missing
    // http section; the remaining tcp section doesn't stand in for it.
    void otherVersionsAreRefused()
    {
        Json set = kCommandSet;
        set["version"] = "1.1.0";
        // The handler is a temporary that lives until the end of the full expression. failureOf()
        // waits for the task inside that expression, so the handler outlasts the work it started.
        QCOMPARE(failureOf(CommandHandler(http(), set).executeCommand("route", params({{"in", 1}, {"out", 1}}))),
                 QString("Unsupported version: 1.0.0"));
        set["version"] = "1.0.0";
        set.erase("http");
        QCOMPARE(failureOf(CommandHandler(http(), set).executeCommand("route", params({{"in", 1}, {"out", 1}}))),
                 QString("Unsupported method: http"));
    }

    // A url among the values replaces the address and the filled command, so no host is needed
    // here.
    void givenUrlIsFetchedUnchanged()
    {
        const QString url = m_peer.url("/status.json?all=1");
        const QString reply = waitTask(
            m_handler.executeCommand("route", {{"in", 1}, {"out", 1}, {"url", url.toStdString()}}));
        QVERIFY(reply.startsWith("HTTP response: "));
        QCOMPARE(m_peer.requests().value(0).target, QByteArray("/status.json?all=1"));
    }

    void postSendsTheCommandAsForm()
    {
        Json values = params({{"in", 7}, {"out", 8}});
        values["httpMethod"] = "POST";
        waitTask(m_handler.executeCommand("route", values));
        const auto request = m_peer.requests().value(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/get_json_cmd.php?cmd=o2ox&prm=7,8"));
        // The filled command is sent twice in a POST: as the request target and, without the
        // leading slash, as the body.
        QCOMPARE(request.body, QByteArray("get_json_cmd.php?cmd=o2ox&prm=7,8"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void statusesAndFailures()
    {
        // A 404 still counts as an answer and its body is returned, whereas the 500 below ends in
        // an exception.
        m_peer.enqueue(HttpPeerReply::text(404, "no such page"));
        QCOMPARE(waitTask(m_handler.executeCommand("route", params({{"in", 1}, {"out", 1}}))),
                 QString("HTTP response: no such page"));
        m_peer.enqueue(HttpPeerReply::text(500, "broken"));
        QVERIFY(failureOf(m_handler.executeCommand("route", params({{"in", 1}, {"out", 1}})))
                    .startsWith("Failed to send HTTP command: "));
        // 300 is out of range for an IPv4 octet, so the request is skipped before it is sent, and
        // the message quotes the full URL.
        QCOMPARE(failureOf(m_handler.executeCommand("route", {{"in", 1}, {"out", 1}, {"host", "10.0.0.300"}})),
                 QString("Failed to send HTTP command: Skipped GET request: host is clearly unusable for networking "
                         "(http://10.0.0.300/get_json_cmd.php?cmd=o2ox&prm=1,1)"));
    }
};

QTEST_GUILESS_MAIN(TestCommandHandler)
#include "tst_command_handler.moc"
