// The setup steps' edits of the job (switch, product line, pools, modes, port
// plan, ports taking part) and the switch address suggestions. Edits change
// the job in memory only; it is written at the next save point. None is
// taken while a run, bench work or a sweep uses the job.
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

#include "core/common/error_text.h"
#include "core/tools/network_scanner/scanner_session_store.h"
#include "core/tools/provisioning/bench/provisioning_network_discover.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <limits>

namespace kelzo::provisioning {

namespace {

// Changes the job held in m_job and keeps the lists the setup steps show. The setters check the
// lock first, then edit either through _batchEdit or directly with touch and a throttled
// notification. Edits that change what a port does also invalidate its progress, for just the
// changed ports where these are known. The ports to provision have no list of their own: they are
// derived from criticalPorts, and the setters for them end in setCriticalPorts. The coroutines for
// suggestions and discovery check after a wait that the controller still exists before they touch
// its members.
PortPlanRole nextRole(PortPlanRole role)
{
    switch (role) {
    case PortPlanRole::encoder:
        return PortPlanRole::decoder;
    case PortPlanRole::decoder:
        return PortPlanRole::skip;
    case PortPlanRole::skip:
        break;
    }
    return PortPlanRole::encoder;
}

} // namespace

// --- job setup ---

void AvBulkProvisionController::setSwitchModel(std::optional<SwitchModel> model)
{
    if (isSetupLocked())
        return;
    // Without a model the address goes and port progress is invalidated, while port count, plan
    // and critical ports stay as they were. With a model the plan is replaced by the default one,
    // so roles set by hand are lost.
    _batchEdit([this, model](ProvisionJob &job) {
        job.switchModel = model;
        if (!model) {
            job.switchIp.clear();
            job.invalidatePortProgressForPlanChange();
            return;
        }
        // Must come first: the default plan and the default critical ports below are both computed
        // from this count.
        job.portCount = SwitchModelExt::storedJobPortCount(*model);
        job.portPlan = PortPlan::defaultPortPlan(job.portCount);
        job.invalidatePortProgressForPlanChange();
        if (job.portIsolationMode == PortIsolationMode::switchAutomated)
            job.criticalPorts = ProvisioningModels::defaultCriticalPortsForPortCount(job.portCount);
        suggestManualIsolationIfNeeded();
    });
}

void AvBulkProvisionController::setSwitchIp(const QString &text)
{
    if (isSetupLocked())
        return;
    // Kept as typed (trimmed): step 0 says when it is not an address.
    m_job->switchIp = text.trimmed();
    m_job->touch();
    _notifyThrottled();
}

void AvBulkProvisionController::setEndpointProductLine(EndpointProductLine line)
{
    // A product line that cannot be provisioned is ignored without a message, and the job keeps
    // its former line.
    if (isSetupLocked() || !EndpointProductLineExt::supportsProvisioning(line))
        return;
    // Changing the line replaces pools and isolation mode by the defaults of the new line, so
    // pools entered by hand do not survive it. The mode has to be stored before the plan is fitted
    // to it.
    _batchEdit([this, line](ProvisionJob &job) {
        job.endpointProductLine = line;
        job.ipPools = IpPoolConfig::of(EndpointProductLineExt::defaultPools(line));
        job.portIsolationMode = EndpointProductLineExt::defaultPortIsolationMode(line);
        _applyDefaultPlanForMode(job, job.portIsolationMode);
        job.invalidatePortProgressForPlanChange();
    });
}

// Under switch control this only fills gaps: an existing plan or critical list is kept. An empty
// critical list counts as not set and gets the defaults, also when selectAllProvisionPorts emptied
// it. In other modes both lists and the template flag are cleared.
void AvBulkProvisionController::_applyDefaultPlanForMode(ProvisionJob &job, PortIsolationMode mode) const
{
    if (mode == PortIsolationMode::switchAutomated) {
        job.usePortPlanTemplate = true;
        if (job.criticalPorts.isEmpty())
            job.criticalPorts = ProvisioningModels::defaultCriticalPortsForPortCount(job.portCount);
        if (job.portPlan.isEmpty())
            job.portPlan = PortPlan::defaultPortPlan(job.portCount);
        return;
    }
    job.criticalPorts.clear();
    job.usePortPlanTemplate = false;
    job.portPlan.clear();
}

void AvBulkProvisionController::setIpPools(const IpPoolConfig &config)
{
    if (isSetupLocked())
        return;
    // Pools are stored unchecked; validateStep refuses step 0 while they do not validate.
    _batchEdit([&config](ProvisionJob &job) { job.ipPools = config; });
}

void AvBulkProvisionController::resetIpPoolsToDefaults()
{
    if (isSetupLocked())
        return;
    _batchEdit([](ProvisionJob &job) { job.ipPools = IpPoolConfig::of(EndpointProductLineExt::defaultPools(job.endpointProductLine)); });
}

void AvBulkProvisionController::setFastMode(bool on)
{
    if (isSetupLocked())
        return;
    _batchEdit([on](ProvisionJob &job) { job.fastMode = on; });
}

void AvBulkProvisionController::setDryRun(bool on)
{
    if (isSetupLocked())
        return;
    // Read before the edit, which overwrites dryRun. It is true only for a change from on to off,
    // so setting off twice discards nothing.
    const bool leavingPreview = m_job->dryRun && !on;
    _batchEdit([this, on, leavingPreview](ProvisionJob &job) {
        if (leavingPreview)
            _discardDryRunProgress(job);
        job.dryRun = on;
    });
    // Unlike the other edits here, leaving preview starts a save at once, without waiting for it
    // to finish.
    if (leavingPreview)
        _persistJobUnawaited();
}

// --- port plan ---

bool AvBulkProvisionController::_isPlanEditable(int port) const
{
    // A critical port has a fixed place in the plan, and a port without a plan entry has no role
    // to change; both are refused.
    if (isSetupLocked() || m_job->criticalPorts.contains(port))
        return false;
    return std::any_of(m_job->portPlan.cbegin(), m_job->portPlan.cend(), [port](const PortPlanEntry &e) { return e.port == port; });
}

void AvBulkProvisionController::setPortPlanRole(int port, PortPlanRole role)
{
    if (!_isPlanEditable(port))
        return;
    for (PortPlanEntry &entry : m_job->portPlan) {
        if (entry.port != port)
            continue;
        // The same role again leaves before the invalidation below, so the port keeps its
        // progress.
        if (entry.role == role)
            return;
        entry = entry.copyWith(role, std::nullopt);
        break;
    }
    // Only this port's progress is dropped; the other ports keep theirs.
    m_job->invalidatePortProgressForPlanChange(QList<int>{port});
    m_job->touch();
    _notifyThrottled();
}

void AvBulkProvisionController::cyclePortRole(int port)
{
    if (!_isPlanEditable(port))
        return;
    for (const PortPlanEntry &entry : std::as_const(m_job->portPlan))
        if (entry.port == port) {
            // The call changes the list being looped over, so the loop has to end right after it.
            // Three calls bring a port back to its first role: encoder, decoder, skip, encoder.
            setPortPlanRole(port, nextRole(entry.role));
            return;
        }
}

void AvBulkProvisionController::setPortRangeRole(int first, int last, PortPlanRole role)
{
    if (isSetupLocked())
        return;
    // Both ends belong to the range, and first above last matches nothing. With range 3 to 5 and
    // port 4 critical, ports 3 and 5 change, unless they have the role already.
    _batchEdit([first, last, role](ProvisionJob &job) {
        QList<int> changed;
        for (PortPlanEntry &entry : job.portPlan) {
            if (entry.port < first || entry.port > last || job.criticalPorts.contains(entry.port) || entry.role == role)
                continue;
            entry = entry.copyWith(role, std::nullopt);
            changed << entry.port;
        }
        // Skipped when no entry changed, so repeating a role over a range costs no progress.
        if (!changed.isEmpty())
            job.invalidatePortProgressForPlanChange(changed);
    });
}

void AvBulkProvisionController::setAllPortRoles(PortPlanRole role)
{
    // The widest int range lets every plan entry pass the range test, whatever its port number;
    // critical ports are still left out by setPortRangeRole.
    setPortRangeRole(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), role);
}

void AvBulkProvisionController::clearAllNonCriticalPorts()
{
    setAllPortRoles(PortPlanRole::skip);
}

// Does not go through _isPlanEditable, so critical ports in the plan can be labelled too. A label
// does not affect what is provisioned, so no progress is invalidated.
void AvBulkProvisionController::setPortInstallerLabel(int port, const QString &text)
{
    if (isSetupLocked())
        return;
    const QString label = text.trimmed();
    for (PortPlanEntry &entry : m_job->portPlan) {
        if (entry.port != port)
            continue;
        // An empty label needs the third argument to be cleared, as nullopt for the label means no
        // change. The role is kept in both cases.
        entry = label.isEmpty() ? entry.copyWith(std::nullopt, std::nullopt, true) : entry.copyWith(std::nullopt, label);
        m_job->touch();
        _notifyThrottled();
        return;
    }
}

// --- ports to provision ---

QList<int> AvBulkProvisionController::provisionPorts() const
{
    return PortPlan::isolationPortsForJob(m_job->criticalPorts, m_job->portCount);
}

void AvBulkProvisionController::toggleProvisionPort(int port)
{
    if (port < 1 || port > m_job->portCount)
        return;
    QList<int> ports = provisionPorts();
    if (!ports.removeOne(port))
        ports << port;
    std::sort(ports.begin(), ports.end());
    setProvisionPorts(ports);
}

// Turns the chosen ports into their complement. With portCount 8 and ports 1, 2 and 3, critical
// becomes 4 to 8. Duplicates collapse in the set, and numbers outside 1 to portCount have no
// effect.
void AvBulkProvisionController::setProvisionPorts(const QList<int> &ports)
{
    const QSet<int> kept(ports.cbegin(), ports.cend());
    QList<int> critical;
    for (int port = 1; port <= m_job->portCount; ++port)
        if (!kept.contains(port))
            critical << port;
    setCriticalPorts(critical);
}

void AvBulkProvisionController::setCriticalPorts(const QList<int> &ports)
{
    if (isSetupLocked())
        return;
    QList<int> sorted = ports;
    std::sort(sorted.begin(), sorted.end());
    // Sorting first makes the comparison independent of the caller's order. An unchanged list
    // returns here, because the edit below invalidates the progress of all ports, not just the
    // changed ones.
    if (sorted == m_job->criticalPorts)
        return;
    _batchEdit([&sorted](ProvisionJob &job) {
        job.criticalPorts = sorted;
        job.invalidatePortProgressForPlanChange();
    });
}

void AvBulkProvisionController::resetProvisionPortsToDefault()
{
    setCriticalPorts(ProvisioningModels::defaultCriticalPortsForPortCount(m_job->portCount));
}

void AvBulkProvisionController::selectAllProvisionPorts()
{
    // An empty critical list means that no port is held back.
    setCriticalPorts({});
}

void AvBulkProvisionController::deselectAllProvisionPorts()
{
    // With each port critical none is left to provision, and under switch control validateStep
    // then refuses step 1.
    QList<int> all;
    for (int port = 1; port <= m_job->portCount; ++port)
        all << port;
    setCriticalPorts(all);
}

// --- switch address suggestions ---

QCoro::Task<void> AvBulkProvisionController::_refreshScannerSuggestions()
{
    QPointer<AvBulkProvisionController> self(this);
    scanner::ScannerSessionStore store(*m_services.settings);
    const std::optional<scanner::ScannerSessionSnapshot> session = co_await store.load();
    if (!self)
        co_return;
    // Addresses and time are set together, so the label never pairs a count with another session's
    // time; no stored session clears both. Nothing is notified here, that is left to the callers.
    m_scannerSuggestionIps = session ? session->switchCandidateIps : QStringList();
    m_scannerSessionAt = session ? std::optional<QDateTime>(session->savedAt) : std::nullopt;
}

QCoro::Task<void> AvBulkProvisionController::loadScannerSuggestions()
{
    QPointer<AvBulkProvisionController> self(this);
    co_await _refreshScannerSuggestions();
    if (self)
        _notifyNow();
}

std::optional<QString> AvBulkProvisionController::scannerSessionLabel() const
{
    if (!m_scannerSessionAt)
        return std::nullopt;
    // Twelve addresses from a session saved at 14:05 local time give "Last scan 14:05 · 12
    // reachable".
    return QStringLiteral("Last scan ") + m_scannerSessionAt->toLocalTime().toString(QStringLiteral("HH:mm")) +
           QStringLiteral(" \u00b7 %1 reachable").arg(m_scannerSuggestionIps.size());
}

QCoro::Task<void> AvBulkProvisionController::openNetworkScanner()
{
    QPointer<AvBulkProvisionController> self(this);
    if (m_services.openNetworkScanner)
        co_await m_services.openNetworkScanner();
    // Two cases after a wait: the object may be deleted, or still exist but be disposed. The
    // pointer must be tested first, since m_isDisposed is itself a member.
    if (!self || m_isDisposed)
        co_return;
    co_await _refreshScannerSuggestions();
    if (!self || m_isDisposed)
        co_return;
    if (!m_scannerSuggestionIps.isEmpty())
        m_discoveryMessage = QStringLiteral("Loaded %1 from network scanner").arg(m_scannerSuggestionIps.size());
    _notifyNow();
}

QString AvBulkProvisionController::discoveryMessageFor(int foundCount, const std::optional<QString> &subnetLabel)
{
    const QString label = subnetLabel.value_or(QStringLiteral("subnet"));
    // The count is filled in before the label is appended, so a percent sign in the label is not
    // taken for a placeholder. Three hosts without a label give "Found 3 on subnet".
    return foundCount == 0 ? QStringLiteral("No hosts responded on ") + label
                           : QStringLiteral("Found %1 on ").arg(foundCount) + label;
}

QCoro::Task<void> AvBulkProvisionController::runQuickNetworkDiscovery()
{
    if (m_isDiscovering || m_isRunning)
        co_return;
    QPointer<AvBulkProvisionController> self(this);
    m_discoveryError.reset();
    m_discoveryMessage.reset();
    // Set before the first wait, so a second call made meanwhile returns at the check above.
    m_isDiscovering = true;
    m_discoveryDone = 0;
    m_discoveryTotal = 0;
    _notifyNow();
    if (m_services.localNetworkPermission)
        co_await m_services.localNetworkPermission();
    if (!self || m_isDisposed)
        co_return;
    ProvisioningDiscoverResult result;
    const ProvisioningNetworkDiscover::Progress onProgress = [self](int done, int total) {
        // The callback holds the guarded pointer rather than this, as the controller may be gone
        // when progress arrives.
        if (!self)
            return;
        self->m_discoveryDone = done;
        self->m_discoveryTotal = total;
        self->_notifyThrottled();
    };
    try {
        result = co_await m_networkDiscover->run(onProgress);
    } catch (const std::exception &e) {
        // An exception becomes an ordinary error result, so both kinds of failure end in the same
        // branch below.
        result.error = errorText(e);
    }
    if (!self || m_isDisposed)
        co_return;
    m_isDiscovering = false;
    if (result.error) {
        m_discoveryError = result.error;
        m_discoveryMessage.reset();
    } else {
        // The discovery result supplies just the count and the subnet label of the message; the
        // suggested addresses are read again from the stored scanner session.
        co_await _refreshScannerSuggestions();
        if (!self || m_isDisposed)
            co_return;
        m_discoveryMessage = discoveryMessageFor(int(result.addresses.size()), result.subnetLabel);
    }
    _notifyNow();
}

void AvBulkProvisionController::cancelNetworkDiscovery()
{
    // With no scan under way, the message of the last one stays in place.
    if (!m_isDiscovering)
        return;
    m_networkDiscover->cancel();
    m_isDiscovering = false;
    m_discoveryMessage = QStringLiteral("Scan stopped");
    _notifyNow();
}

} // namespace kelzo::provisioning
