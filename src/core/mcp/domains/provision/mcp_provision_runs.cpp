/*
 * Plans provisioning jobs, runs one at a time live in the background, and aborts, reports on and
 * saves them to boot. All methods share one State, held by shared pointer so that a background run
 * can outlast its owner. run() takes the guard and sets startReserved, then sets runTask and hands
 * over to runInBackground; abort() reads these two marks to see how far a start has come. The
 * orchestrator stays in State after a run so that saveToBoot can go on with the same job. State
 * has no lock, so its users must share one thread.
 */
#include "core/mcp/domains/provision/mcp_provision_runs.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/mcp/mcp_protocol.h"
#include "core/tools/provisioning/dry_run_planner.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_names.h"

#include <QCoro/QCoroTimer>
#include <QDebug>

namespace kelzo {

using provisioning::DryRunPlanner;
using provisioning::JobRegistry;
using provisioning::OrchestratorEvent;
using provisioning::OrchestratorLogEvent;
using provisioning::OrchestratorPhaseChanged;
using provisioning::PlannedAction;
using provisioning::ProvisionJob;
using provisioning::ProvisioningOrchestrator;
using provisioning::ProvisioningRunGuard;

// The owner, suspended calls and the orchestrator's listener each hold this by shared pointer. The
// guard is only referenced and is not kept alive by it.
struct McpProvisionRuns::State {
    State(AppData &settings, SecretStore &secrets, ProvisioningRunGuard &guard, OrchestratorOptions options)
        : registry(settings, secrets), guard(guard), options(std::move(options))
    {
    }

    JobRegistry registry;
    ProvisioningRunGuard &guard;
    // Called with the registry each time an orchestrator is built, so replacing it affects later
    // ones only.
    OrchestratorOptions options;
    // Cleared when the owner goes; a background run then touches nothing of it.
    bool alive = true;

    // Kept after a run ends, so its presence does not mean that something is running; runTask
    // tells that.
    std::shared_ptr<ProvisioningOrchestrator> orchestrator;
    std::shared_ptr<ProvisionJob> orchestratorJob;
    // The id of the background run, empty once that run has finished.
    std::optional<int> runTask;
    int lastRunId = 0;
    // Covers the time in which run() holds the guard but has no runTask yet.
    bool startReserved = false;
    bool abortRequested = false;

    std::optional<QString> phase;
    std::optional<QString> lastError;
    QStringList logsTail;

    void appendTail(const QString &line)
    {
        logsTail.append(line);
        // At the limit, one more line makes the excess 1 and the oldest line is dropped.
        if (logsTail.size() > kTailLines)
            logsTail.remove(0, logsTail.size() - kTailLines);
    }

    bool inFlight() const { return runTask.has_value() || startReserved; }

    void recordFailure(const QString &text)
    {
        if (!alive)
            return;
        lastError = text;
        appendTail(QStringLiteral("ERROR: ") + text);
        qWarning().noquote() << QStringLiteral("[mcp] provision_run failed: ") + text;
    }
};

namespace {

McpAppContextException busy()
{
    return McpAppContextException(McpProvisionRuns::kBusyCode,
                                  QStringLiteral("A provision run is already in flight; abort or wait."));
}

// A job taken from a snapshot shows the password masked or not at all.
bool lacksPassword(const ProvisionJob &job)
{
    // The mask is what snapshotOf shows in place of a password. A job copied from a snapshot must
    // not go to the switch with the mask as its password.
    return job.switchPassword.isEmpty() || job.switchPassword == JobRegistry::kMaskedPassword;
}

Json phaseOrNull(const std::optional<QString> &phase)
{
    // A default Json is null, so the phase key is present even before the first run.
    return phase ? Json(*phase) : Json();
}

Json planResult(ProvisionJob &job)
{
    // The plan is built before the reply, so the phase reported is the one the job has after
    // planning.
    const QList<PlannedAction> plan = DryRunPlanner(job).buildFullPlan();
    Json actions = Json::array();
    for (const PlannedAction &action : plan)
        actions.push_back(action.toJson());
    return Json{{"phase", enumName(job.phase)},
                {"dry_run", true},
                {"persisted", false},
                {"action_count", actions.size()},
                {"actions", actions},
                {"job_id", job.id},
                {"note", "Dry-run does not overwrite the saved provision job."}};
}

Json abortedDuringStart(const ProvisionJob &job)
{
    return Json{{"started", false},
                {"aborted", true},
                {"persisted", false},
                {"job_id", job.id},
                {"phase", enumName(job.phase)},
                {"note", "Aborted during start reservation; job was not saved."}};
}

Json startedResult(const ProvisionJob &job)
{
    return Json{{"started", true},
                {"dry_run", false},
                {"job_id", job.id},
                {"phase", enumName(job.phase)},
                {"note", "Live run continues in background; use provision_abort / provision_get_job (logs_tail) to follow."}};
}

// Joins two sources: the job as saved in the registry, and the state of the run held here. An
// empty password is left unmasked, so it can be told from one that is set.
Json snapshotOf(const McpProvisionRuns::State &st, const ProvisionJob &job)
{
    Json snapshot = JobRegistry::exportSnapshot(job);
    if (!job.switchPassword.isEmpty() && snapshot.contains("job") && snapshot["job"].is_object())
        snapshot["job"]["switchPassword"] = JobRegistry::kMaskedPassword;
    snapshot["run_in_flight"] = st.inFlight();
    // The phase of the run here wins over the saved one, which can be older while a run goes on.
    snapshot["phase_hint"] = st.phase.value_or(enumName(job.phase));
    // With fewer lines than the limit the difference is negative and max makes it 0, so the whole
    // tail is sent; otherwise only the newest lines are.
    snapshot["logs_tail"] = st.logsTail.mid(std::max<qsizetype>(0, st.logsTail.size() - McpProvisionRuns::kSnapshotTailLines));
    if (st.lastError)
        snapshot["last_error"] = *st.lastError;
    return snapshot;
}

// A missing flag is answered with what is needed, not with an exception.
Json saveNeeds()
{
    return Json{{"saved", false}, {"needs", Json{{"execute", true}, {"confirm", true}}}};
}

Json verificationNotPassed(const ProvisionJob &job)
{
    return Json{{"saved", false},
                {"reason", "verification_not_passed"},
                {"phase", enumName(job.phase)},
                {"dry_run_job", job.dryRun}};
}

Json savedResult(bool saved, const ProvisionJob &job)
{
    return Json{{"saved", saved}, {"phase", enumName(job.phase)}, {"verification_passed", job.verificationPassed}};
}

QCoro::Task<> saveJob(JobRegistry &registry, std::shared_ptr<const ProvisionJob> job)
{
    // Left empty: no condition is attached to the save.
    const std::function<bool()> always;
    QCoro::Task<> saving = registry.saveJob(std::move(job), always);
    co_await std::move(saving);
}

// The background part of a live start. It holds the guard until the
// orchestrator takes it, so nothing else reaches the switch in between.
QCoro::Task<> runInBackground(std::shared_ptr<McpProvisionRuns::State> st, std::shared_ptr<ProvisionJob> job,
                              std::shared_ptr<ProvisioningOrchestrator> orchestrator, int runId,
                              ProvisioningRunGuard::Hold hold)
{
    // The caller of run() already has its answer, so a failure is kept as last_error and a log
    // line for getJob to show.
    try {
        // The first save comes before the run, so getJob can find the job while it is in progress.
        QCoro::Task<> saving = saveJob(st->registry, job);
        co_await std::move(saving);
        // Checked after each wait here, because the owner may have gone in the meantime.
        if (!st->alive)
            co_return;
        // An abort can arrive while the save above is suspended; the orchestrator is then not
        // started at all.
        if (st->abortRequested) {
            st->appendTail(QStringLiteral("Aborted after save, before orchestrator start"));
            orchestrator->abort();
        } else {
            // The listener owns a share of the state, so it stays valid for as long as the
            // orchestrator keeps it.
            auto listener = [st](const OrchestratorEvent &event) {
                if (const auto *log = std::get_if<OrchestratorLogEvent>(&event))
                    st->appendTail(log->message);
                else if (const auto *change = std::get_if<OrchestratorPhaseChanged>(&event))
                    st->phase = enumName(change->phase);
            };
            // Released right before the start with no co_await in between: the orchestrator takes
            // the guard itself and would otherwise find it held.
            hold.reset();
            QCoro::Task<> running = orchestrator->runProvisioning(listener);
            co_await std::move(running);
            if (!st->alive)
                co_return;
            // The orchestrator works on this same job object. saveToBoot reads verificationPassed
            // from the saved job, so without this second save it would judge by the state before
            // the run.
            QCoro::Task<> savingAgain = saveJob(st->registry, job);
            co_await std::move(savingAgain);
        }
    } catch (const std::exception &error) {
        st->recordFailure(errorText(error));
    } catch (...) {
        st->recordFailure(QStringLiteral("an unknown error"));
    }
    if (!st->alive)
        co_return;
    // Reached after failures too, or later starts would be refused as busy. The id check leaves a
    // newer run's mark alone.
    if (st->runTask == runId)
        st->runTask.reset();
    st->phase = enumName(job->phase);
}

} // namespace

McpProvisionRuns::McpProvisionRuns(AppData &settings, SecretStore &secrets, ProvisioningRunGuard &guard,
                                   OrchestratorOptions options)
    : m_state(std::make_shared<State>(settings, secrets, guard, std::move(options)))
{
}

McpProvisionRuns::~McpProvisionRuns()
{
    // Cleared before the abort, so whatever the abort sets off already sees that the owner is
    // gone.
    m_state->alive = false;
    if (m_state->orchestrator && m_state->runTask)
        m_state->orchestrator->abort();
}

bool McpProvisionRuns::runInFlight() const
{
    return m_state->inFlight();
}

bool McpProvisionRuns::idle() const
{
    return !m_state->inFlight();
}

JobRegistry &McpProvisionRuns::registry()
{
    return m_state->registry;
}

void McpProvisionRuns::setOrchestratorOptions(OrchestratorOptions options)
{
    m_state->options = std::move(options);
}

QCoro::Task<Json> McpProvisionRuns::run(bool dryRun, Json job)
{
    // A share of its own keeps the state valid across the waits below, even if this object is
    // destroyed meanwhile.
    const std::shared_ptr<State> st = m_state;
    // Takes both {"job": {...}}, the shape of a snapshot, and the bare job object.
    const Json jobMap = job.is_object() && job.contains("job") ? job["job"] : job;
    auto parsed = std::make_shared<ProvisionJob>(ProvisionJob::fromJson(jobMap));
    // The argument decides, whatever the job's JSON says about a dry run.
    parsed->dryRun = dryRun;
    // Returns before the guard is touched, so a plan can be made while a live run is in flight.
    if (dryRun)
        co_return planResult(*parsed);

    // The wizard's runs hold the same guard.
    if (st->inFlight() || st->guard.busy())
        throw busy();
    // No co_await lies between the busy test and this line, so no other call can slip in. The hold
    // frees the guard on every way out unless it is moved on.
    ProvisioningRunGuard::Hold hold = st->guard.acquire();
    st->startReserved = true;
    st->abortRequested = false;
    try {
        if (lacksPassword(*parsed)) {
            QCoro::Task<std::optional<ProvisionJob>> loading = st->registry.loadJob();
            // The saved password is used only if the ids match, so a password kept for another job
            // is not taken for this one.
            const std::optional<ProvisionJob> saved = co_await std::move(loading);
            if (!saved || saved->id != parsed->id || saved->switchPassword.isEmpty())
                throw McpAppContextException(QStringLiteral("switch_password_missing"),
                                             QStringLiteral("switch password not set; open the wizard to enter it"));
            parsed->switchPassword = saved->switchPassword;
        }
        // Gives the event loop a turn, so that a waiting abort can still set abortRequested before
        // anything is built or saved.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!st->alive)
            co_return Json();
        if (st->abortRequested) {
            st->startReserved = false;
            co_return abortedDuringStart(*parsed);
        }
        // Shares the parsed job, so what the run changes in it is what runInBackground saves.
        auto orchestrator = std::make_shared<ProvisioningOrchestrator>(parsed, st->options(st->registry));
        st->orchestrator = orchestrator;
        st->orchestratorJob = parsed;
        st->logsTail.clear();
        st->lastError.reset();
        st->phase = enumName(parsed->phase);
        // QCoro tasks start at once, so the background part may run as far as its first real wait
        // inside the detach call. runTask must be set by then, or a run that ended there would
        // leave it set for good.
        const int runId = ++st->lastRunId;
        st->runTask = runId;
        st->startReserved = false;
        detach(runInBackground(st, parsed, orchestrator, runId, std::move(hold)), QStringLiteral("[mcp] provision run"));
        co_return startedResult(*parsed);
    } catch (...) {
        // Without this a failed start would count as in flight from then on.
        st->startReserved = false;
        throw;
    }
}

QCoro::Task<Json> McpProvisionRuns::abort()
{
    State &st = *m_state;
    Json result = Json::object();
    // Three cases: nothing active, a start still reserved, and a running task. A reserved start
    // has no orchestrator of its own yet, so only the flag is set and run() acts on it.
    if (!st.orchestrator || !st.runTask) {
        if (!st.startReserved) {
            result["aborted"] = false;
            result["reason"] = "no_active_run";
            result["phase"] = phaseOrNull(st.phase);
            co_return result;
        }
        st.abortRequested = true;
        result["aborted"] = true;
        result["phase"] = phaseOrNull(st.phase);
        result["note"] = "abort_before_start";
        co_return result;
    }
    // The flag is needed as well, since the background part may still be in its first save and
    // tests it before starting. "aborted" means that the stop was asked for, not that the run has
    // ended.
    st.abortRequested = true;
    st.orchestrator->abort();
    result["aborted"] = true;
    result["phase"] = phaseOrNull(st.phase);
    co_return result;
}

QCoro::Task<Json> McpProvisionRuns::getJob(std::optional<QString> jobId)
{
    const std::shared_ptr<State> st = m_state;
    QCoro::Task<std::optional<ProvisionJob>> loading = st->registry.loadJob();
    const std::optional<ProvisionJob> saved = co_await std::move(loading);
    // No id or an empty one accepts whichever job is saved; another job's id gives null.
    if (!saved || (jobId && !jobId->isEmpty() && *jobId != saved->id))
        co_return Json();
    co_return snapshotOf(*st, *saved);
}

// Built on the one saved job, so the array has one entry or none.
QCoro::Task<Json> McpProvisionRuns::listJobs()
{
    QCoro::Task<Json> getting = getJob(std::nullopt);
    const Json snapshot = co_await std::move(getting);
    Json jobs = Json::array();
    if (!snapshot.is_null())
        jobs.push_back(snapshot);
    co_return jobs;
}

QCoro::Task<Json> McpProvisionRuns::saveToBoot(bool confirm, bool execute)
{
    const std::shared_ptr<State> st = m_state;
    if (!confirm || !execute)
        co_return saveNeeds();
    QCoro::Task<std::optional<ProvisionJob>> loading = st->registry.loadJob();
    const std::optional<ProvisionJob> saved = co_await std::move(loading);
    if (!saved)
        throw McpAppContextException(QStringLiteral("no_job"), QStringLiteral("No active provision job"));
    if (!saved->verificationPassed)
        co_return verificationNotPassed(*saved);
    // Tested after the load, because a run may have started during that wait.
    if (st->inFlight() || st->guard.busy())
        throw busy();
    // The verification checked is the saved job's: act only on that job.
    if (st->orchestrator && st->orchestratorJob->id != saved->id)
        throw McpAppContextException(QStringLiteral("job_mismatch"),
                                     QStringLiteral("The saved provision job ") + saved->id +
                                         QStringLiteral(" is not the job of the last run here (") +
                                         st->orchestratorJob->id + QStringLiteral("); open the wizard to save it"));
    // With no orchestrator here yet, the saved, verified job gets a new one.
    if (!st->orchestrator) {
        st->orchestratorJob = std::make_shared<ProvisionJob>(*saved);
        st->orchestrator = std::make_shared<ProvisioningOrchestrator>(st->orchestratorJob, st->options(st->registry));
    }
    // Local shares keep both objects alive through the waits, even if a later start replaces them
    // in the state.
    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = st->orchestrator;
    const std::shared_ptr<ProvisionJob> job = st->orchestratorJob;
    auto ignore = [](const OrchestratorEvent &) {};
    QCoro::Task<bool> saving = orchestrator->saveToBoot(ignore);
    const bool done = co_await std::move(saving);
    if (!st->alive)
        co_return Json();
    // Saved whether or not the boot save succeeded, so the registry holds the job as the
    // orchestrator left it.
    QCoro::Task<> persisting = saveJob(st->registry, job);
    co_await std::move(persisting);
    co_return savedResult(done, *job);
}

} // namespace kelzo
