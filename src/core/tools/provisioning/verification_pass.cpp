/*
 * Checks provisioned devices once more and marks each checked one verified or failed. runPass
 * walks the job's registry: examineOf sorts an entry, checkEntry asks the endpoint itself, and
 * recordResult writes the outcome to the registry and the port ledger before the listener hears of
 * it. A switch session is opened only for a real run whose routing uses switch VLANs, and it is
 * closed before the pass returns or throws. In a dry run no endpoint is contacted and complete
 * entries count as passed.
 */
#include "core/tools/provisioning/verification_pass.h"

#include "core/tools/provisioning/endpoints/av_endpoint_provisioner.h"
#include "core/tools/provisioning/provisioning_rules.h"

#include <exception>

namespace kelzo::provisioning {

struct VerificationPass::State
{
    std::shared_ptr<ProvisionJob> job;
    bool dryRun = true;
    SwitchApiFactory switchApis;
    EndpointProvisionerFactory endpoints;
};

namespace verification {

// Text made of blanks counts as missing, just like no value.
bool hasValue(const std::optional<QString> &v)
{
    return v && !v->trimmed().isEmpty();
}

// Dereferences the address and the MAC unchecked, so the entry must have come out of examineOf as
// check. The same holds for expectationOf.
EndpointDetection detectionOf(const DeviceRegistryEntry &e)
{
    return EndpointDetection{*e.assignedIp, *e.assignedMac, e.role};
}

EndpointExpectation expectationOf(const DeviceRegistryEntry &e)
{
    return EndpointExpectation{*e.assignedIp, *e.assignedMac, e.multicastGroup};
}

// What an entry is before it is checked.
enum class Examine { passOver, blocks, missing, check };

// Failed entries with both addresses are checked again, so a repeated pass can turn them to
// verified. Without both, a provisioned entry is missing and gets marked failed, while one already
// failed only blocks the pass. Entries in other states are passed over.
Examine examineOf(const DeviceRegistryEntry &entry)
{
    const bool provisioned = entry.status == ProvisioningStatus::provisioned;
    if (!provisioned && entry.status != ProvisioningStatus::failed)
        return Examine::passOver;
    const bool complete = hasValue(entry.assignedIp) && hasValue(entry.assignedMac);
    if (complete)
        return Examine::check;
    return provisioned ? Examine::missing : Examine::blocks;
}

void markMissing(ProvisionJob &job, qsizetype i, const OrchestratorListener &onEvent)
{
    DeviceRegistryEntry::Changes c;
    c.status = ProvisioningStatus::failed;
    c.lastError = QStringLiteral("Missing assigned IP or MAC");
    c.updatedAt = QDateTime::currentDateTime();
    job.registry[i] = job.registry[i].copyWith(c);
    onEvent(OrchestratorRegistryUpdated{job.registry[i]});
}

void recordResult(ProvisionJob &job, qsizetype i, bool passed, const OrchestratorListener &onEvent)
{
    // Read from the registry again after the check, so changes made to the entry while the check
    // was waiting are kept.
    const DeviceRegistryEntry entry = job.registry[i];
    DeviceRegistryEntry::Changes c;
    c.status = passed ? ProvisioningStatus::verified : ProvisioningStatus::failed;
    if (!passed)
        c.lastError = QStringLiteral("Verification failed");
    c.updatedAt = QDateTime::currentDateTime();
    job.registry[i] = entry.copyWith(c);
    PortOutcome outcome;
    outcome.plannedRole = entry.role;
    outcome.assignedIp = entry.assignedIp;
    outcome.assignedMac = entry.assignedMac;
    outcome.vlanAfter = entry.vlanAfter;
    job.recordPortLedgerOutcome(entry.port, passed ? PortLedgerStatus::verified : PortLedgerStatus::failed, outcome);
    onEvent(OrchestratorRegistryUpdated{job.registry[i]});
}

void finish(ProvisionJob &job, bool result, const OrchestratorListener &onEvent)
{
    const QString line = result ? QStringLiteral("Verification passed.") : QStringLiteral("Verification had failures.");
    job.appendLog(line);
    onEvent(OrchestratorLogEvent{line});
}

// The check of one entry; the encoder's port goes back to its VLAN whatever ends it.
QCoro::Task<bool> checkEntry(std::shared_ptr<VerificationPass::State> state, SwitchApi *api, DeviceRegistryEntry entry)
{
    ProvisionJob &job = *state->job;
    // Without a switch connection api is null and no port is moved; other roles are checked where
    // they are.
    const bool moved = entry.role == DeviceRole::encoder && api != nullptr;
    if (moved) {
        co_await api->setPortVlan(entry.port, 1);
        job.appendLog(QStringLiteral("Verify encoder port %1 on VLAN 001").arg(entry.port));
    }
    bool passed = true;
    // Kept until the port is back on its VLAN. C++ does not allow co_await inside a catch handler,
    // so the move back has to follow the try block.
    std::exception_ptr failure;
    if (!state->dryRun) {
        try {
            std::unique_ptr<AvEndpointProvisioner> unit = state->endpoints(entry.endpointModel, entry.role);
            unit->adoptDetected(detectionOf(entry));
            const EndpointExpectation expected = expectationOf(entry);
            const EndpointVerification result = co_await unit->verify(expected);
            passed = result.ok;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (moved)
        co_await api->setPortVlan(entry.port, entry.vlanAfter);
    // An exception is not a failed check: it ends the whole pass without a result being recorded
    // for this entry. A unit that answers with ok false gives false instead, and the pass goes on.
    if (failure)
        std::rethrow_exception(failure);
    co_return passed;
}

QCoro::Task<bool> runPass(std::shared_ptr<VerificationPass::State> state, OrchestratorListener onEvent,
                          std::function<bool()> isAborted)
{
    ProvisionJob &job = *state->job;
    const bool useSwitch = !state->dryRun && job.switchModel &&
                           Ip681Routing::usesSwitchVlanRouting(job.endpointProductLine, job.routingMode);
    std::unique_ptr<SwitchSession> session;
    SwitchApi *api = nullptr;
    std::exception_ptr failure;
    bool examined = false;
    bool allPassed = true;
    try {
        if (useSwitch) {
            session = std::make_unique<SwitchSession>(job, state->switchApis);
            api = co_await session->connect();
        }
        // Walks by index and reads the size again each round, because the registry can change
        // while a check waits and an iterator might not survive that.
        for (qsizetype i = 0; i < job.registry.size(); ++i) {
            // Asked between entries only, so a check that has begun runs to its end. An aborted
            // pass returns false, and results already recorded stay.
            if (isAborted && isAborted()) {
                allPassed = false;
                break;
            }
            const Examine examine = examineOf(job.registry[i]);
            if (examine == Examine::passOver)
                continue;
            // Makes the pass fail but does not count as examined, and the entry is neither changed
            // nor reported.
            if (examine == Examine::blocks) {
                allPassed = false;
                continue;
            }
            examined = true;
            if (examine == Examine::missing) {
                markMissing(job, i, onEvent);
                allPassed = false;
                continue;
            }
            const bool passed = co_await checkEntry(state, api, job.registry[i]);
            recordResult(job, i, passed, onEvent);
            // One failure does not stop the loop, so the remaining entries still get their
            // results.
            allPassed = allPassed && passed;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success, abort and error alike, and stands outside the handler because it awaits.
    // If connecting failed, the session is not connected and its disconnect does not call the API.
    if (session)
        co_await session->disconnect();
    // Leaves before finish, so a pass ended by an exception writes no closing line.
    if (failure)
        std::rethrow_exception(failure);
    // A pass that examined nothing is not a success: an empty registry gives false although
    // allPassed is still true. With three checked entries and one failure the result is false as
    // well.
    const bool result = examined && allPassed;
    finish(job, result, onEvent);
    co_return result;
}

} // namespace verification

VerificationPass::VerificationPass(std::shared_ptr<ProvisionJob> job, SwitchApiFactory switchApis,
                                   EndpointProvisionerFactory endpoints)
    : m_state(std::make_shared<State>())
{
    // Must come before the next line, which moves job away and leaves the parameter null.
    m_state->dryRun = job->dryRun;
    m_state->job = std::move(job);
    m_state->switchApis = std::move(switchApis);
    m_state->endpoints = std::move(endpoints);
}

QCoro::Task<bool> VerificationPass::run(OrchestratorListener onEvent, std::function<bool()> isAborted)
{
    // Calling an empty std::function throws, so a missing listener is replaced by one that does
    // nothing. An empty isAborted is fine as it is, because runPass tests it before calling.
    if (!onEvent)
        onEvent = [](const OrchestratorEvent &) {};
    return verification::runPass(m_state, std::move(onEvent), std::move(isAborted));
}

} // namespace kelzo::provisioning
