/*
 * Drives the shared status matrix device through a minimal subclass against fake units that run
 * inside the test. A test usually starts a fake, logs a fresh device in to it, then calls one step
 * and compares the outcome with what the fake recorded. The login has to come first, because
 * commands carry the session cookie it yields. Counters on both sides tell a request that was
 * never sent from an answer that was read and then dropped. The name-line check needs neither a
 * fake nor a login.
 */
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "peers/http_peer.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::test::FakeSxMatrix;
using kelzo::test::waitTask;

namespace {

// The least family on the kit: four ports, the KV-633's dialect row (or
// none, for the plain login form), and every step of the kit reachable.
class KitProbeMatrix : public sxmatrix::StatusMatrixDevice
{
public:
    // The first state is shown from here because a virtual call made in the base constructor would
    // not reach this class's derive().
    KitProbeMatrix(const FamilyServices &context, sxmatrix::StatusMatrixRow row) : StatusMatrixDevice(context, std::move(row))
    {
        show(derive());
    }

    // Compared with the fake's statusRequests, this separates a status that was asked for from one
    // that was accepted.
    int statusesTaken = 0;
    // Runs while the status request is in flight, before its answer is read.
    std::function<void()> duringRead;

    // Opens the base's local-change mark to the tests, so they can act as a user who edits
    // something in the middle of a pass.
    void changeLocally() { noteLocalChange(); }
    // Sends one command line through the base's posting path, judged by refusedWithStatus(), so a
    // refusal's text carries the HTTP status. The retry count comes from the row, not from here.
    QCoro::Task<Outcome> postLine(QString line) { return postBody(sxmatrix::SxPost{{}, QStringLiteral("video_set"), line, {}, false, sxmatrix::refusedWithStatus()}); }
    using StatusMatrixDevice::nameLines;
    using StatusMatrixDevice::routeGate;
    // Uses a gap of one millisecond so the paced sending stays quick under test. Each line goes
    // through postLine, and the callback holds this, so the device must outlive the task.
    QCoro::Task<Outcome> names(QList<sxmatrix::NameLine> lines)
    {
        return postNames(std::move(lines), std::chrono::milliseconds(1), [this](const sxmatrix::NameLine &line) { return postLine(line.line); });
    }

    // This and the setters below report success without sending anything, so they add no commands
    // to the fake's record.
    QCoro::Task<Outcome> routeOutputs(PortList, std::optional<MatrixPort>) override { co_return Outcome::success(); }
    QList<Alias> presetAliases() const override { return {}; }
    QCoro::Task<Outcome> setPresetAliases(PresetNames) override { co_return Outcome::success(); }
    QCoro::Task<Outcome> setPortNames(QStringList, QStringList) override { co_return Outcome::success(); }

private:
    // Recall and save differ only in the exe value: saving preset 2 gives "#preset:2 exe=1",
    // recalling it would give "exe=0". The range is checked before this is reached, as
    // presetNumbers shows.
    QCoro::Task<Outcome> presetCommand(int number, bool save) override
    {
        return postLine(QStringLiteral("#preset:%1 exe=%2").arg(number).arg(save ? 1 : 0));
    }
    void restoreState() override {}
    // A fixed state whose sizes agree with kitProbeRow: four inputs, four outputs and two presets.
    // It does not depend on any status answer, so the ports do not change when a pass is taken or
    // dropped.
    MatrixState derive() const override
    {
        return routedMatrixState({"A", "B", "C", "D"}, {"W", "X", "Y", "Z"}, {1, 2, 3, 4}, {"P1", "P2"});
    }
    QCoro::Task<> pollPass(PollPass pass) override
    {
        // The hook runs ahead of the base pass, yet the change it makes already counts as newer
        // than that pass: anOlderPassIsDropped sees the answer thrown away.
        if (duringRead)
            duringRead();
        co_await StatusMatrixDevice::pollPass(pass);
    }
    // Accepts any record without looking inside, so the count depends only on whether the base let
    // the answer through.
    bool takeStatus(const sxmatrix::SxStatusRecord &) override
    {
        ++statusesTaken;
        return true;
    }
};

// Without a dialect the device falls back to the plain login form, where the status texts "0" and
// "6" tell success from a wrong password. The attempts value limits how often a refused post is
// sent.
sxmatrix::StatusMatrixRow kitProbeRow(bool dialect, int attempts = 1)
{
    sxmatrix::StatusMatrixRow row;
    row.inputs = 4;
    row.outputs = 4;
    row.presets = 2;
    if (dialect)
        row.dialect = &sxmatrix::dialect(sxmatrix::SxFamily::kv633);
    row.loginSuccess = QStringLiteral("0");
    row.loginWrong = QStringLiteral("6");
    row.postRule.attempts = attempts;
    return row;
}

} // namespace

// The sandbox context is shared by the tests, while each test makes its own fake and device, so
// recorded counts start at zero.
class TestStatusMatrixDevice : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Returns a logged-in device, or null when the login fails, which callers must check before
    // use. The record is set before the login because it holds the fake's address. Callers declare
    // the fake first, so the device is destroyed before the unit it talks to.
    std::unique_ptr<KitProbeMatrix> probe(FakeSxMatrix &fake, int attempts = 1)
    {
        auto device = std::make_unique<KitProbeMatrix>(m_sandbox.context(), kitProbeRow(true, attempts));
        device->item = test::sxRecord(fake.address(), QStringLiteral("633"));
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        return device;
    }

private Q_SLOTS:
    // Through the dialect row, or the plain form: the cookie after a
    // success, and what the user reads after a failure.
    void logins_data()
    {
        QTest::addColumn<bool>("dialect");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::newRow("dialect row, right password") << true << "admin" << int(ConnResult::success);
        QTest::newRow("dialect row, wrong password") << true << "nope" << int(ConnResult::nameOrPassError);
        QTest::newRow("plain form, right password") << false << "admin" << int(ConnResult::success);
        QTest::newRow("plain form, wrong password") << false << "nope" << int(ConnResult::nameOrPassError);
    }
    void logins()
    {
        QFETCH(bool, dialect);
        QFETCH(QString, password);
        QFETCH(int, result);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        test::HttpPeer plain;
        // The plain form's unit: "0" logged in, "6" a wrong password.
        plain.setHandler([](const test::HttpPeerRequest &request) {
            // The handler looks only for the right password in the form body and answers 200
            // either way, so the device must judge by the status text, not the HTTP code.
            const bool right = request.body.contains(QByteArrayLiteral("psd=admin"));
            return test::HttpPeerReply::text(200, right ? R"({"status":"0"})" : R"({"status":"6"})", "application/json");
        });
        QVERIFY(fake.listen());
        QVERIFY(plain.listen());
        KitProbeMatrix device(m_sandbox.context(), kitProbeRow(dialect));
        // Both units listen in every row, and the record's address alone decides which one is
        // asked.
        device.item = test::sxRecord(dialect ? fake.address() : plain.hostAndPort(), QStringLiteral("633"), QStringLiteral("admin"), password);
        QCOMPARE(int(waitTask(device.login(device.item))), result);
        const bool success = result == int(ConnResult::success);
        // Cookie and failure text exclude each other: a success leaves a cookie and no text, a
        // failure leaves a text and no cookie.
        QCOMPARE(device.cookie().isEmpty(), !success);
        QCOMPARE(device.loginFailure.isEmpty(), success);
        if (!success)
            QCOMPARE(device.loginFailure, loginProblemMessage(LoginProblem::wrongPassword, recordAddress(device.item)));
    }

    // A pass that read the matrix while the user changed something keeps
    // nothing of its answer; the next one takes it.
    void anOlderPassIsDropped()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = probe(fake);
        QVERIFY(device);
        // The hook captures the raw pointer, which stays valid because the device owns the hook.
        device->duringRead = [d = device.get()] { d->changeLocally(); };
        waitTask(device->getAllSettings());
        // One request with nothing taken proves the answer was dropped after the read, not that
        // the read was skipped. The unit still counts as reachable, since it did answer.
        QCOMPARE(fake.statusRequests, 1);
        QCOMPARE(device->statusesTaken, 0);
        QCOMPARE(device->reach(), DeviceReach::reachable);
        // Without clearing the hook the second pass would be outdated as well, and its answer
        // dropped again.
        device->duringRead = nullptr;
        waitTask(device->getAllSettings());
        QCOMPARE(device->statusesTaken, 1);
    }

    // A refused post is sent again as often as the row says, and the user
    // reads the status; a taken one goes once.
    void postAttempts_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("problem");
        // Two attempts are allowed but one post is expected: the number is a ceiling for refusals,
        // not a repeat count.
        QTest::newRow("taken at once") << 2 << 200 << 1 << QString();
        QTest::newRow("refused, once") << 1 << 500 << 1 << "Communication error: the matrix refused the command (status 500).";
        QTest::newRow("refused, twice") << 2 << 500 << 2 << "Communication error: the matrix refused the command (status 500).";
    }
    void postAttempts()
    {
        QFETCH(int, attempts);
        QFETCH(int, status);
        QFETCH(int, posts);
        QFETCH(QString, problem);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = probe(fake, attempts);
        QVERIFY(device);
        // Set after probe() so that the login is not met with the refusal.
        fake.commandStatus = status;
        const Outcome sent = waitTask(device->postLine(QStringLiteral("#video_d out1 matrix=2")));
        QCOMPARE(sent.ok, problem.isEmpty());
        QCOMPARE(sent.problem, problem);
        // The login leaves no entry in commands, so the size is exactly the number of times this
        // line was posted.
        QCOMPARE(fake.commands.size(), posts);
        // value(0) gives a default entry when the list is empty, so the comparison fails cleanly
        // instead of reading past the end.
        QCOMPARE(fake.commands.value(0).cookie, fake.sessionCookie());
    }

    // Before a route goes out: no input or one the matrix lacks is refused,
    // no outputs is done at once, and a route that goes ahead has the
    // matrix read first when it had not answered since the login.
    void routeGate_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("answer");
        // These numbers encode the gate's three answers: a failed outcome, a successful outcome
        // with nothing to do, and no outcome at all, which lets the route continue.
        const int refused = 0;
        const int done = 1;
        const int ahead = 2;
        QTest::newRow("no input") << 0 << 2 << refused;
        QTest::newRow("an input past the matrix's") << 5 << 2 << refused;
        QTest::newRow("no outputs") << 2 << 0 << done;
        QTest::newRow("goes ahead") << 2 << 2 << ahead;
    }
    void routeGate()
    {
        QFETCH(int, input);
        QFETCH(int, outputs);
        QFETCH(int, answer);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = probe(fake);
        QVERIFY(device);
        std::optional<MatrixPort> chosen;
        // Input 0 leaves the choice empty. Otherwise a real port is copied and renumbered, so 5
        // becomes a well-formed port that a matrix of four inputs does not have.
        if (input > 0) {
            chosen = device->inputPorts().at(0);
            chosen->port = input;
        }
        const QString noInput = QStringLiteral("Choose an input.");
        // With outputs at 0, mid(0, 0) gives an empty list, which the gate answers as done.
        const std::optional<Outcome> gate = waitTask(device->routeGate(device->outputPorts().mid(0, outputs), chosen, noInput));
        QCOMPARE(int(gate ? (gate->ok ? 1 : 0) : 2), answer);
        if (answer == 0)
            QCOMPARE(gate->problem, noInput);
        // The device has only logged in so far, so a route that goes ahead causes one status read.
        // Refused and finished requests must cost none.
        QCOMPARE(fake.statusRequests, answer == 2 ? 1 : 0);
    }

    // Presets outside the row are refused before anything is sent.
    void presetNumbers()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = probe(fake);
        QVERIFY(device);
        // With two presets in the row, 3 and 0 are the nearest numbers outside the range. Saving 2
        // afterwards shows that the upper limit itself is allowed.
        QCOMPARE(waitTask(device->recallPreset(3)).problem, QStringLiteral("Choose one of the presets 1 to 2."));
        QVERIFY(!waitTask(device->savePreset(0)).ok);
        QVERIFY(fake.commands.isEmpty());
        QVERIFY(waitTask(device->savePreset(2)).ok);
        QCOMPARE(fake.lines(), QStringList{"#preset:2 exe=1"});
    }

    // Names are trimmed; an empty one or one that would start a command of
    // its own refuses them all; only those that differ make a line.
    void nameLines_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unchanged") << QStringList{"In1", "In2"} << QStringList{} << QString();
        QTest::newRow("one renamed, blanks trimmed") << QStringList{"In1", "  Stage "} << QStringList{"#name1 str=Stage"} << QString();
        // "Cam" differs from "In1" and would make a line by itself, yet none is expected: a later
        // bad name also withdraws the lines of the good ones before it.
        QTest::newRow("an empty name") << QStringList{"Cam", " "} << QStringList{} << "Name 2 is empty.";
        QTest::newRow("a command inside") << QStringList{"Cam", "x#power start=1"} << QStringList{} << "\"#\"";
        QTest::newRow("a line break") << QStringList{"Cam\r#reboot", "In2"} << QStringList{} << "line break";
    }
    void nameLines()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, lines);
        QFETCH(QString, problem);
        // The list starts with a line from an earlier call, because nameLines adds to what it is
        // given. That entry must survive both success and refusal.
        QList<sxmatrix::NameLine> made{{QStringLiteral("before"), QStringLiteral("#kept"), QString()}};
        // The index counts from zero while the messages count from one: the second name makes
        // "#name1", but its error reads "Name 2 is empty."
        const auto lineOf = [](int i, const QString &name) {
            return sxmatrix::NameLine{QString(), sxmatrix::SxCommandLine(QStringLiteral("#name%1").arg(i)).name(QStringLiteral("str"), name).text(), QString()};
        };
        const std::optional<QString> why =
            KitProbeMatrix::nameLines({"In1", "In2"}, given, QStringLiteral("Name %1 is empty."), lineOf, made);
        QCOMPARE(why.has_value(), !problem.isEmpty());
        // The expected text is only a part of the message, such as "line break", so the
        // surrounding wording is not pinned.
        if (why)
            QVERIFY2(why->contains(problem), qPrintable(*why));
        QStringList texts;
        // Skips the seeded entry, leaving only the lines this call added.
        for (const sxmatrix::NameLine &line : made.mid(1))
            texts << line.line;
        QCOMPARE(texts, lines);
        QCOMPARE(made.value(0).line, QStringLiteral("#kept"));
    }

    // The name lines go one by one with the poll held; those the matrix did
    // not take are named together, and the poll goes on after.
    void pacedNames()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = probe(fake);
        QVERIFY(device);
        QList<bool> held;
        // Reads the hold at the moment a line reaches the fake. Checking after the task ends would
        // be too late, since the hold is released by then.
        fake.applyLine = [&held, d = device.get()](const QString &) { held << d->pollingHeld(); };
        const QList<sxmatrix::NameLine> lines{{QString(), QStringLiteral("#name0 str=Cam"), QStringLiteral("input 1")},
                                              {QString(), QStringLiteral("#name5 str=Hall"), QStringLiteral("output 2")}};
        QVERIFY(waitTask(device->names(lines)).ok);
        QCOMPARE(fake.lines(), (QStringList{"#name0 str=Cam", "#name5 str=Hall"}));
        QCOMPARE(held, (QList<bool>{true, true}));
        QVERIFY(!device->pollingHeld());
        // From here both lines are refused. The message joins their third fields, "input 1" and
        // "output 2", which shows that the first refusal does not stop the second line from being
        // sent.
        fake.commandStatus = 500;
        const Outcome refused = waitTask(device->names(lines));
        QCOMPARE(refused.problem, QStringLiteral("Communication error: the matrix did not take the name of input 1, output 2. Try again."));
        // The hold must be released on the failing path too, or the device would stop polling
        // after a refused rename.
        QVERIFY(!device->pollingHeld());
    }
};

QTEST_GUILESS_MAIN(TestStatusMatrixDevice)
#include "tst_status_matrix_device.moc"
