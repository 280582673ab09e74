#include "core/tools/provisioning/wizard/setup_step_controller.h"

#include "core/tools/provisioning/provisioning_models.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/common/error_text.h"
#include "core/tools/network_scanner/scanner_session_store.h"
#include "core/tools/provisioning/bench/provisioning_network_discover.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <limits>

namespace kelzo::provisioning {

namespace {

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

SetupStepController::SetupStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent),
      m_networkDiscover(std::make_shared<ProvisioningNetworkDiscover>(*wizard.services().settings, wizard.services().network))
{
}

SetupStepController::~SetupStepController() = default;

bool SetupStepController::isSetupLocked() const
{
    return m_wizard.isSetupLocked();
}

void SetupStepController::abandonDiscovery()
{
    if (m_isDiscovering)
        m_networkDiscover->cancel();
}

// --- job setup ---

void SetupStepController::setSwitchModel(std::optional<SwitchModel> model)
{
    if (isSetupLocked())
        return;
    m_wizard.batchEdit([this, model](ProvisionJob &job) {
        job.switchModel = model;
        if (!model) {
            job.switchIp.clear();
            job.invalidatePortProgressForPlanChange();
            return;
        }
        job.portCount = SwitchModelExt::storedJobPortCount(*model);
        job.portPlan = PortPlan::defaultPortPlan(job.portCount);
        job.invalidatePortProgressForPlanChange();
        if (job.portIsolationMode == PortIsolationMode::switchAutomated)
            job.criticalPorts = ProvisioningModels::defaultCriticalPortsForPortCount(job.portCount);
        m_wizard.isolationStep().suggestManualIsolationIfNeeded();
    });
}

void SetupStepController::setSwitchIp(const QString &text)
{
    if (isSetupLocked())
        return;
    // Kept as typed (trimmed): step 0 says when it is not an address.
    _job().switchIp = text.trimmed();
    _job().touch();
    m_wizard.notifyThrottled();
}

void SetupStepController::setEndpointProductLine(EndpointProductLine line)
{
    if (isSetupLocked() || !EndpointProductLineExt::supportsProvisioning(line))
        return;
    m_wizard.batchEdit([this, line](ProvisionJob &job) {
        job.endpointProductLine = line;
        job.ipPools = IpPoolConfig::of(EndpointProductLineExt::defaultPools(line));
        job.portIsolationMode = EndpointProductLineExt::defaultPortIsolationMode(line);
        applyDefaultPlanForMode(job, job.portIsolationMode);
        job.invalidatePortProgressForPlanChange();
    });
}

void SetupStepController::applyDefaultPlanForMode(ProvisionJob &job, PortIsolationMode mode)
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

void SetupStepController::setIpPools(const IpPoolConfig &config)
{
    if (isSetupLocked())
        return;
    m_wizard.batchEdit([&config](ProvisionJob &job) { job.ipPools = config; });
}

void SetupStepController::resetIpPoolsToDefaults()
{
    if (isSetupLocked())
        return;
    m_wizard.batchEdit([](ProvisionJob &job) { job.ipPools = IpPoolConfig::of(EndpointProductLineExt::defaultPools(job.endpointProductLine)); });
}

void SetupStepController::setFastMode(bool on)
{
    if (isSetupLocked())
        return;
    m_wizard.batchEdit([on](ProvisionJob &job) { job.fastMode = on; });
}

void SetupStepController::setDryRun(bool on)
{
    if (isSetupLocked())
        return;
    const bool leavingPreview = _job().dryRun && !on;
    m_wizard.batchEdit([this, on, leavingPreview](ProvisionJob &job) {
        if (leavingPreview)
            m_wizard.discardDryRunProgress(job);
        job.dryRun = on;
    });
    if (leavingPreview) {
        // The preview's sweep was simulated: the live job has not scanned yet.
        m_wizard.sweepStep().forgetResult();
        m_wizard.persistJobUnawaited();
    }
}

// --- port plan ---

bool SetupStepController::_isPlanEditable(int port) const
{
    if (isSetupLocked() || _job().criticalPorts.contains(port))
        return false;
    return std::any_of(_job().portPlan.cbegin(), _job().portPlan.cend(), [port](const PortPlanEntry &e) { return e.port == port; });
}

void SetupStepController::setPortPlanRole(int port, PortPlanRole role)
{
    if (!_isPlanEditable(port))
        return;
    for (PortPlanEntry &entry : _job().portPlan) {
        if (entry.port != port)
            continue;
        if (entry.role == role)
            return;
        entry = entry.copyWith(role, std::nullopt);
        break;
    }
    _job().invalidatePortProgressForPlanChange(QList<int>{port});
    _job().touch();
    m_wizard.notifyThrottled();
}

void SetupStepController::cyclePortRole(int port)
{
    if (!_isPlanEditable(port))
        return;
    for (const PortPlanEntry &entry : std::as_const(_job().portPlan))
        if (entry.port == port) {
            setPortPlanRole(port, nextRole(entry.role));
            return;
        }
}

void SetupStepController::setPortRangeRole(int first, int last, PortPlanRole role)
{
    if (isSetupLocked())
        return;
    m_wizard.batchEdit([first, last, role](ProvisionJob &job) {
        QList<int> changed;
        for (PortPlanEntry &entry : job.portPlan) {
            if (entry.port < first || entry.port > last || job.criticalPorts.contains(entry.port) || entry.role == role)
                continue;
            entry = entry.copyWith(role, std::nullopt);
            changed << entry.port;
        }
        if (!changed.isEmpty())
            job.invalidatePortProgressForPlanChange(changed);
    });
}

void SetupStepController::setAllPortRoles(PortPlanRole role)
{
    setPortRangeRole(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), role);
}

void SetupStepController::clearAllNonCriticalPorts()
{
    setAllPortRoles(PortPlanRole::skip);
}

void SetupStepController::setPortInstallerLabel(int port, const QString &text)
{
    if (isSetupLocked())
        return;
    const QString label = text.trimmed();
    for (PortPlanEntry &entry : _job().portPlan) {
        if (entry.port != port)
            continue;
        entry = label.isEmpty() ? entry.copyWith(std::nullopt, std::nullopt, true) : entry.copyWith(std::nullopt, label);
        _job().touch();
        m_wizard.notifyThrottled();
        return;
    }
}

// --- ports to provision ---

QList<int> SetupStepController::provisionPorts() const
{
    return PortPlan::isolationPortsForJob(_job().criticalPorts, _job().portCount);
}

void SetupStepController::toggleProvisionPort(int port)
{
    if (port < 1 || port > _job().portCount)
        return;
    QList<int> ports = provisionPorts();
    if (!ports.removeOne(port))
        ports << port;
    std::sort(ports.begin(), ports.end());
    setProvisionPorts(ports);
}

void SetupStepController::setProvisionPorts(const QList<int> &ports)
{
    const QSet<int> kept(ports.cbegin(), ports.cend());
    QList<int> critical;
    for (int port = 1; port <= _job().portCount; ++port)
        if (!kept.contains(port))
            critical << port;
    setCriticalPorts(critical);
}

void SetupStepController::setCriticalPorts(const QList<int> &ports)
{
    if (isSetupLocked())
        return;
    QList<int> sorted = ports;
    std::sort(sorted.begin(), sorted.end());
    if (sorted == _job().criticalPorts)
        return;
    m_wizard.batchEdit([&sorted](ProvisionJob &job) {
        job.criticalPorts = sorted;
        job.invalidatePortProgressForPlanChange();
    });
}

void SetupStepController::resetProvisionPortsToDefault()
{
    setCriticalPorts(ProvisioningModels::defaultCriticalPortsForPortCount(_job().portCount));
}

void SetupStepController::selectAllProvisionPorts()
{
    setCriticalPorts({});
}

void SetupStepController::deselectAllProvisionPorts()
{
    QList<int> all;
    for (int port = 1; port <= _job().portCount; ++port)
        all << port;
    setCriticalPorts(all);
}

// --- switch address suggestions ---

QCoro::Task<void> SetupStepController::refreshScannerSuggestions()
{
    QPointer<SetupStepController> self(this);
    scanner::ScannerSessionStore store(*m_wizard.services().settings);
    const std::optional<scanner::ScannerSessionSnapshot> session = co_await store.load();
    if (!self)
        co_return;
    m_scannerSuggestionIps = session ? session->switchCandidateIps : QStringList();
    m_scannerSessionAt = session ? std::optional<QDateTime>(session->savedAt) : std::nullopt;
}

QCoro::Task<void> SetupStepController::loadScannerSuggestions()
{
    QPointer<SetupStepController> self(this);
    co_await refreshScannerSuggestions();
    if (self)
        m_wizard.notifyNow();
}

std::optional<QString> SetupStepController::scannerSessionLabel() const
{
    if (!m_scannerSessionAt)
        return std::nullopt;
    return QStringLiteral("Last scan ") + m_scannerSessionAt->toLocalTime().toString(QStringLiteral("HH:mm")) +
           QStringLiteral(" \u00b7 %1 reachable").arg(m_scannerSuggestionIps.size());
}

QCoro::Task<void> SetupStepController::openNetworkScanner()
{
    QPointer<SetupStepController> self(this);
    if (m_wizard.services().openNetworkScanner)
        co_await m_wizard.services().openNetworkScanner();
    if (!self || isDisposed())
        co_return;
    co_await refreshScannerSuggestions();
    if (!self || isDisposed())
        co_return;
    if (!m_scannerSuggestionIps.isEmpty())
        m_discoveryMessage = QStringLiteral("Loaded %1 from network scanner").arg(m_scannerSuggestionIps.size());
    m_wizard.notifyNow();
}

QString SetupStepController::discoveryMessageFor(int foundCount, const std::optional<QString> &subnetLabel)
{
    const QString label = subnetLabel.value_or(QStringLiteral("subnet"));
    return foundCount == 0 ? QStringLiteral("No hosts responded on ") + label
                           : QStringLiteral("Found %1 on ").arg(foundCount) + label;
}

QCoro::Task<void> SetupStepController::runQuickNetworkDiscovery()
{
    if (m_isDiscovering || m_wizard.isRunning())
        co_return;
    QPointer<SetupStepController> self(this);
    m_discoveryError.reset();
    m_discoveryMessage.reset();
    m_isDiscovering = true;
    m_discoveryDone = 0;
    m_discoveryTotal = 0;
    m_wizard.notifyNow();
    if (m_wizard.services().localNetworkPermission)
        co_await m_wizard.services().localNetworkPermission();
    if (!self || isDisposed())
        co_return;
    ProvisioningDiscoverResult result;
    const ProvisioningNetworkDiscover::Progress onProgress = [self](int done, int total) {
        if (!self)
            return;
        self->m_discoveryDone = done;
        self->m_discoveryTotal = total;
        self->m_wizard.notifyThrottled();
    };
    const std::shared_ptr<ProvisioningNetworkDiscover> discover = m_networkDiscover;
    try {
        result = co_await discover->run(onProgress);
    } catch (const std::exception &e) {
        result.error = errorText(e);
    }
    if (!self || isDisposed())
        co_return;
    m_isDiscovering = false;
    if (result.error) {
        m_discoveryError = result.error;
        m_discoveryMessage.reset();
    } else {
        co_await refreshScannerSuggestions();
        if (!self || isDisposed())
            co_return;
        m_discoveryMessage = discoveryMessageFor(int(result.addresses.size()), result.subnetLabel);
    }
    m_wizard.notifyNow();
}

void SetupStepController::cancelNetworkDiscovery()
{
    if (!m_isDiscovering)
        return;
    m_networkDiscover->cancel();
    m_isDiscovering = false;
    m_discoveryMessage = QStringLiteral("Scan stopped");
    m_wizard.notifyNow();
}

} // namespace kelzo::provisioning
