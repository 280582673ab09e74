// The agent's provisioning tools over a sandboxed context, a switch and units
// in memory: a plan sends and saves nothing, a live run goes on in the
// background with its tail and stops on abort with its ports re-enabled, a
// second run (the agent's or the wizard's) is refused before anything is
// saved or sent, a job taken from a snapshot runs with the stored password,
// and the save to boot acts only on a verified job of the run held here.
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "core/mcp/domains/provision/mcp_provision_runs.h"
#include "layout_tool_harness.h"
#include "provision_fixtures.h"
#include "peers/provisioning/recording_endpoints.h"
#include "peers/provisioning/recording_switch_api.h"

#include <QCoro/QCoroSignal>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

// Exercises the agent's provisioning tools with recorders for the switch and the units, so the
// tests can look at every call that would have gone out. Runs proceed on the event loop, and a
// test that needs one in mid-flight sets the hold first, waits until the switch call has arrived
// and then acts. Releasing the hold lets the run go on to its end. The agent's runs and the
// wizard's share one registry and one run guard, which is what makes them exclude each other.
// init() resets the recorders and cleanup() waits for both sides to finish.
const QString kSwitchSecret = QStringLiteral("Canary-7716:pw");

// Planned as a live run; the tools set dry_run themselves.
ProvisionJob agentJob(const QString &id)
{
    ProvisionJob job = test::sixPortJob(id, QStringLiteral("10.0.0.9"), kSwitchSecret,
                                        {"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
    // Left true on purpose: liveRun() passes dry_run false beside the job, and the argument has to
    // win over this field.
    job.dryRun = true;
    return job;
}

// The job as an agent passes it, with the password typed in.
Json agentJobJson(const QString &id)
{
    Json job = agentJob(id).toJson();
    job["switchPassword"] = kSwitchSecret;
    return job;
}

} // namespace

// Holds the switch's first port opening until the test lets it go, and
// notes the password each connect was given.
class SwitchHold : public QObject
{
    Q_OBJECT
public:
    // Set before a run is started; enablePort() looks at it once on entry.
    bool holding = false;
    // Counts the calls that were held, so a test can wait for 1 and know that the run is suspended
    // at the switch.
    int entered = 0;
    QStringList passwords;
    void release()
    {
        // Cleared before the signal goes out, so that a port opened by the resumed run passes
        // straight through. Were it still true, that call would wait for a signal that has already
        // been sent.
        holding = false;
        Q_EMIT released();
    }
Q_SIGNALS:
    void released();
};

// Adds the hold and the password note in front of the recorder. It keeps a plain reference to the
// hold, so the test object that owns the hold must outlive the run.
class HoldingSwitchApi : public test::RecordingSwitchApi
{
public:
    HoldingSwitchApi(test::RecordingSwitch &target, SwitchHold &hold) : RecordingSwitchApi(target), m_hold(hold) {}
    // The config is taken by value, so it lives in the coroutine's frame and stays valid while the
    // call is suspended.
    QCoro::Task<> connect(SwitchConnectionConfig config) override
    {
        // Noted before the connect is awaited, so the password is on record even when the connect
        // fails.
        m_hold.passwords.append(config.password);
        co_await RecordingSwitchApi::connect(config);
    }
    QCoro::Task<> enablePort(int port) override
    {
        if (m_hold.holding) {
            // Counted before suspending, because the test watches this number to learn that the
            // call is waiting.
            ++m_hold.entered;
            co_await qCoro(&m_hold, &SwitchHold::released);
        }
        // Reached after the release when held, so a waiting port opening does not yet show among
        // the recorded calls.
        co_await RecordingSwitchApi::enablePort(port);
    }

private:
    SwitchHold &m_hold;
};

class TestMcpProvisionTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    test::RecordingSwitch m_switch;
    test::RecordingEndpoints m_units;
    SwitchHold m_hold;

    McpProvisionRuns &runs() { return context().agent().provisionRuns(); }
    ProvisioningRunGuard &guard() { return ProvisioningRunGuard::of(context().platform()); }

    ProvisioningOrchestratorOptions options(JobRegistry &registry)
    {
        // Each orchestrator gets a switch object of its own, but they all write to the same
        // m_switch and obey the same m_hold.
        auto switchApis = [this](SwitchModel, SwitchMutationLog &, SwitchDrive) -> std::unique_ptr<SwitchApi> {
            return std::make_unique<HoldingSwitchApi>(m_switch, m_hold);
        };
        return test::inMemoryOptions(switchApis, m_units, guard(), registry);
    }
    // Goes straight to the registry and so stores a job without any of the tools' checks.
    void saveJob(const ProvisionJob &job) { waitTask(runs().registry().saveJob(std::make_shared<const ProvisionJob>(job))); }
    // Returns the raw tool result, unlike structured(), so that a test can also read a refusal
    // from it.
    Json liveRun(const Json &job) { return call("provision_run", Json{{"job", job}, {"dry_run", false}}); }
    Json snapshot() { return structured("provision_get_job", Json::object())["job"]; }
    static QString codeOf(const Json &result) { return jsonText(refusalBody(result), "code"); }

private Q_SLOTS:
    void init()
    {
        startHarness();
        // Assigned in place, since the options refer to these members. This also drops a failWith
        // left by an earlier test.
        m_switch = test::RecordingSwitch();
        m_units = test::RecordingEndpoints();
        m_hold.holding = false;
        m_hold.entered = 0;
        m_hold.passwords.clear();
        runs().setOrchestratorOptions([this](JobRegistry &registry) { return options(registry); });
    }
    void cleanup()
    {
        // Comes first because a test that failed early may have left a port opening held, and the
        // wait below would then run into its timeout.
        m_hold.release();
        // The guard is checked as well because a wizard run occupies it without belonging to the
        // agent's runs.
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle() && !guard().busy(), test::kPeerWait_ms);
        stopHarness();
    }

    void dryRunPlansOnly_data()
    {
        // The column holds JSON text, and empty means that the argument is left out. The last row
        // is the string "false" and not the boolean, and it must still plan.
        QTest::addColumn<QString>("dryRun");
        QTest::newRow("absent") << "";
        QTest::newRow("true") << "true";
        QTest::newRow("not a boolean") << "\"false\"";
    }
    void dryRunPlansOnly()
    {
        QFETCH(QString, dryRun);
        // The job goes in without a typed password, and planning has to work all the same.
        Json args{{"job", agentJob("42").toJson()}};
        if (!dryRun.isEmpty())
            args["dry_run"] = parseJson(dryRun.toUtf8());
        const Json plan = structured("provision_run", args);
        QCOMPARE(plan["dry_run"], true);
        QCOMPARE(plan["persisted"], false);
        QVERIFY(plan["action_count"].get<int>() > 0);
        QCOMPARE(plan["action_count"].get<size_t>(), plan["actions"].size());
        QCOMPARE(plan["job_id"], "42");
        QVERIFY(m_switch.calls.isEmpty());
        QVERIFY(snapshot().is_null());

        // A job that is not an object is refused with a message; it is not treated as an empty
        // job.
        QCOMPARE(refusalBody(call("provision_run", Json{{"job", "x"}}))["error"], "job object required");
    }

    void liveRunFollowedAndAborted()
    {
        // Set before the run starts, so that it stops at the first port opening and can be
        // examined there.
        m_hold.holding = true;
        const Json started = liveRun(agentJobJson("42"));
        QCOMPARE(started["structuredContent"]["executed"], true);
        QCOMPARE(started["structuredContent"]["started"], true);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.entered, 1, test::kPeerWait_ms);

        const Json running = snapshot();
        QCOMPARE(running["job"]["id"], "42");
        QCOMPARE(running["job"]["switchPassword"], "***");
        QCOMPARE(running["run_in_flight"], true);
        QVERIFY(!running["logs_tail"].empty());
        QVERIFY(!toJsonText(running).contains(kSwitchSecret));

        // The same job is refused as well: being busy depends on a run being in flight and not on
        // the job id.
        QCOMPARE(codeOf(liveRun(agentJobJson("42"))), McpProvisionRuns::kBusyCode);

        // The abort is accepted while the switch call is still held. The run can act on it after
        // the release below.
        const Json aborted = structured("provision_abort", Json{{"execute", true}});
        QCOMPARE(aborted["aborted"], true);
        m_hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle(), test::kPeerWait_ms);
        QCOMPARE(m_switch.calls.last(), QStringLiteral("disconnect"));
        // The ports are opened again with one grouped call, which HoldingSwitchApi does not
        // override and so does not hold.
        QVERIFY(m_switch.calls.contains(QStringLiteral("enablePorts 1,2,3,4")));
        const Json after = snapshot();
        QCOMPARE(after["run_in_flight"], false);
        QCOMPARE(after["phase_hint"], "aborted");
        QCOMPARE(structured("provision_abort", Json{{"execute", true}})["reason"], "no_active_run");
        // Without execute the tool just describes what it would do, even though no run is active
        // now.
        QCOMPARE(structured("provision_abort", Json::object())["would_abort"], true);
    }

    void failedRunIsRecorded()
    {
        // Returns the error text for a call that should fail and an empty string for one that
        // should pass; here the connect fails.
        m_switch.failWith = [](const QString &line) {
            return line.startsWith(QStringLiteral("connect")) ? QStringLiteral("switch said no") : QString();
        };
        // Still reported as started, because the failure happens later in the background and shows
        // up in the snapshot.
        QCOMPARE(liveRun(agentJobJson("42"))["structuredContent"]["started"], true);
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle(), test::kPeerWait_ms);
        const Json after = snapshot();
        QVERIFY2(jsonText(after, "last_error").contains(QStringLiteral("switch said no")), qPrintable(toJsonText(after)));
        // The same error is also the last log line, behind "ERROR: ", so someone following the
        // tail sees why the run ended.
        QCOMPARE(after["logs_tail"].back(), "ERROR: " + after["last_error"].get<std::string>());
        QCOMPARE(after["run_in_flight"], false);
    }

    void wizardRunMakesAgentBusy()
    {
        m_hold.holding = true;
        auto wizardJob = std::make_shared<ProvisionJob>(agentJob("7"));
        wizardJob->dryRun = false;
        // Built with the agent's registry and, through options(), the same guard, so the two runs
        // meet just as they would in the program.
        ProvisioningOrchestrator wizard(wizardJob, options(runs().registry()));
        // A QCoro task begins running at once, so the wizard's run holds the guard before the
        // agent tries. The task is kept to be awaited at the end.
        QCoro::Task<> wizardRun = wizard.runProvisioning([](const OrchestratorEvent &) {});
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.entered, 1, test::kPeerWait_ms);
        const QStringList sent = m_switch.calls;

        QCOMPARE(codeOf(liveRun(agentJobJson("42"))), McpProvisionRuns::kBusyCode);
        QCOMPARE(m_switch.calls, sent);
        // The refused job 42 must not have been saved: the snapshot is empty or shows the wizard's
        // job 7.
        QVERIFY(snapshot().is_null() || snapshot()["job"]["id"] == "7");
        m_hold.release();
        // The wizard is a local object, so its run has to finish before the function returns.
        waitTask(std::move(wizardRun));
    }

    void snapshotRunsWithStoredPassword()
    {
        saveJob(agentJob("42"));
        const Json shown = snapshot();
        QVERIFY(!toJsonText(shown).contains(kSwitchSecret));
        QCOMPARE(liveRun(shown)["structuredContent"]["started"], true);
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle(), test::kPeerWait_ms);
        // The masked snapshot led to a connect with the real password. value(0) gives an empty
        // string if there was no connect, so the comparison fails cleanly.
        QCOMPARE(m_hold.passwords.value(0), kSwitchSecret);
        QCOMPARE(secrets().secrets.value(JobRegistry::kPasswordSecret), kSwitchSecret.toUtf8());
        QVERIFY(!snapshot().contains("last_error"));
    }

    void passwordlessRunIsRefused()
    {
        ProvisionJob job = agentJob("43");
        // Neither the job nor the store has a password here, as nothing was saved in this context
        // before.
        job.switchPassword.clear();
        QCOMPARE(jsonText(refusalBody(liveRun(job.toJson())), "error"),
                 QStringLiteral("switch password not set; open the wizard to enter it"));
        QVERIFY(m_switch.calls.isEmpty());
        QVERIFY(snapshot().is_null());
        // A refusal must leave the guard free, or the next run would be turned away as busy.
        QVERIFY(!guard().busy());
    }

    // Goes through the refusals in order, from a missing confirmation to a job that does not
    // match. The steps build on each other's saved jobs, so their order matters.
    void saveToBootGuards()
    {
        // Execute alone is not enough: without confirm the tool answers with a dry run and lists
        // what it needs.
        const Json unconfirmed = structured("provision_save_to_boot", Json{{"execute", true}});
        QCOMPARE(toJsonText(unconfirmed),
                 QStringLiteral(R"({"domain":"provision","dry_run":true,"saved":false,"needs":{"execute":true,"confirm":true}})"));
        const Json both{{"execute", true}, {"confirm", true}};
        QCOMPARE(codeOf(call("provision_save_to_boot", both)), QStringLiteral("no_job"));

        // This job has not passed verification, so even with both flags the answer is a dry run
        // with a reason, and the switch is not called.
        saveJob(agentJob("42"));
        const Json unverified = structured("provision_save_to_boot", both);
        QCOMPARE(unverified["dry_run"], true);
        QCOMPARE(unverified["reason"], "verification_not_passed");
        QVERIFY(m_switch.calls.isEmpty());

        // A verified saved job with no run held here is saved by a new orchestrator.
        ProvisionJob verified = agentJob("42");
        verified.verificationPassed = true;
        verified.dryRun = false;
        saveJob(verified);
        const Json saved = structured("provision_save_to_boot", both);
        QCOMPARE(saved["executed"], true);
        QCOMPARE(saved["saved"], true);
        QVERIFY(m_switch.calls.contains(QStringLiteral("saveToBoot")));

        // The run held here is not the job saved since.
        QCOMPARE(liveRun(agentJobJson("42"))["structuredContent"]["started"], true);
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle(), test::kPeerWait_ms);
        ProvisionJob other = agentJob("44");
        // Marked as verified so that the refusal can come from the mismatch alone: the held run
        // belongs to job 42 and the saved job is now 44.
        other.verificationPassed = true;
        saveJob(other);
        // Earlier steps have already recorded calls, so the list is emptied for the final check to
        // mean something.
        m_switch.calls.clear();
        QCOMPARE(codeOf(call("provision_save_to_boot", both)), QStringLiteral("job_mismatch"));
        QVERIFY(m_switch.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMcpProvisionTools)
#include "tst_mcp_provision_tools.moc"
