#include "core/tools/provisioning/wizard/bench_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/bench_step_shared.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/bench/bench_error_classifier.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace kelzo::provisioning {

// --- the operator's single provisions ---

QCoro::Task<void> BenchStepController::provisionAdHocDevice(DeviceRole role)
{
    if (m_wizard.isRunning() || isBenchProvisioning() || !usesAdHocManualProvisioning())
        co_return;
    if (usesAdHocPairProvisioning() && !_job().dryRun)
        co_await _provisionAdHocBenchDeviceManual(role);
    else
        co_await _runAdHocDeviceProvision(!_job().dryRun, role, std::nullopt);
}

QCoro::Task<void> BenchStepController::_provisionAdHocBenchDeviceManual(DeviceRole role)
{
    QPointer<BenchStepController> self(this);
    const QString factoryIp = _job().factoryIpFor(role);
    const QString name = bench_step::roleName(role);
    std::optional<QString> message;
    try {
        const BenchFactoryProbe probe =
            co_await _probeFactoryRoles(role == DeviceRole::encoder, role == DeviceRole::decoder);
        if (!self || isDisposed())
            co_return;
        const bool reachable = role == DeviceRole::encoder ? probe.encoderReachable : probe.decoderReachable;
        std::optional<BenchFactorySettings> settings =
            role == DeviceRole::encoder ? probe.encoderSettings : probe.decoderSettings;
        if (!reachable || !settings) {
            message = QStringLiteral("No ") + name + QStringLiteral(" at ") + factoryIp +
                      QStringLiteral(" — check PC subnet and cable");
        } else {
            if (settings->mac.isEmpty()) {
                std::optional<BenchFactorySettings> enriched = co_await _enrichFactorySettings(*settings);
                if (!self || isDisposed())
                    co_return;
                settings = std::move(enriched);
                if (!settings)
                    message = QStringLiteral("Detected ") + name + QStringLiteral(" at ") + factoryIp +
                              QStringLiteral(" but could not read MAC");
            }
            if (settings) {
                const EndpointDetection unit{settings->ip, settings->mac, role};
                co_await _runAdHocDeviceProvision(false, role, unit);
                co_return;
            }
        }
    } catch (const std::exception &e) {
        message = name + QStringLiteral(": ") + errorText(e);
    }
    if (!self || isDisposed() || !message)
        co_return;
    _job().appendLog(QStringLiteral("[manual] ") + *message);
    co_await m_wizard.saveJob();
    if (self && !isDisposed())
        m_wizard.notifyNow();
}

QCoro::Task<void> BenchStepController::_runAdHocDeviceProvision(bool awaitManualConnect, DeviceRole role,
                                                                     std::optional<EndpointDetection> preDetected)
{
    if (m_wizard.isRunning() || !usesAdHocManualProvisioning())
        co_return;
    QPointer<BenchStepController> self(this);
    m_wizard.setRunning(true);
    m_adHocProvisionRunning = true;
    m_wizard.setAbortRequested(false);
    m_wizard.runStep().showBenchProvision(role);
    m_wizard.notifyNow();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ProvisioningOrchestrator> orchestrator = m_wizard.createOrchestrator();
        const int index = co_await reserveDeviceNumber();
        std::function<QCoro::Task<>(PortProvisionStep, int, int)> gate;
        if (awaitManualConnect && !_job().dryRun)
            gate = [self](PortProvisionStep step, int at, int total) -> QCoro::Task<> {
                if (!self || self->isDisposed())
                    return bench_step::noManualConnectWait();
                return self->m_wizard.runStep().waitForManualConnect(std::move(step), at, total, false);
            };
        const OrchestratorListener events = m_wizard.orchestratorListener();
        co_await orchestrator->provisionAdHocDevice(role, events, std::move(preDetected), index, !awaitManualConnect,
                                                    std::move(gate));
        if (self)
            co_await m_wizard.saveJob();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_wizard.setRunning(false);
        m_adHocProvisionRunning = false;
        m_wizard.runStep().clearActivePort();
        if (!isDisposed())
            m_wizard.notifyNow();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<int> BenchStepController::reserveDeviceNumber()
{
    // Reservations run one after another in the order they were asked for.
    QPointer<BenchStepController> self(this);
    const std::shared_ptr<SignalLatch> previous = m_benchJobSerialTail;
    const auto mine = std::make_shared<SignalLatch>();
    m_benchJobSerialTail = mine;
    if (previous && !previous->isReleased())
        co_await qCoro(previous.get(), &SignalLatch::released);
    if (!self) {
        mine->release();
        throw KelzoException(QStringLiteral("The wizard closed"));
    }
    const int n = std::max(m_wizard.maxRegistryDeviceIndex(), m_benchDeviceIndexSeq) + 1;
    m_benchDeviceIndexSeq = n;
    mine->release();
    co_return n;
}

void BenchStepController::seedDeviceNumbersFromRegistry()
{
    int highest = 0;
    for (const DeviceRegistryEntry &entry : std::as_const(_job().registry))
        highest = std::max(highest, entry.port);
    m_benchDeviceIndexSeq = highest;
}

} // namespace kelzo::provisioning
