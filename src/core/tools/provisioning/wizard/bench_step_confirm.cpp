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

// --- confirmation at the new address and settling ---

void BenchStepController::_beginBenchCoolingAndConfirm(DeviceRole role, const QString &ip)
{
    BenchLane &lane = _lane(role);
    lane.cooling = true;
    lane.awaitedIp = ip;
    syncAutoPhase();
    _scheduleBenchConfirm(ip);
    m_wizard.notifyNow();
}

void BenchStepController::_beginBenchSettleWithoutConfirm(DeviceRole role, const QString &ip)
{
    BenchLane &lane = _lane(role);
    lane.awaitedIp.reset();
    lane.cooling = false;
    lane.settleUntil_ms = m_wizard.clock().now_ms() + bench_step::kLaneSettle_ms;
    m_benchPollBackoffStep = 0;
    syncAutoPhase();
    m_benchAutoStatusLine = QStringLiteral("Applied ") + ip + QStringLiteral(" — settling…");
    m_wizard.notifyNow();
}

void BenchStepController::_scheduleBenchConfirm(const QString &ip)
{
    const std::optional<DeviceRole> role = _roleForAssignedIp(ip);
    if (!role) {
        detach(_benchConfirmAssignedIp(ip), QStringLiteral("Bench confirmation"));
        return;
    }
    if (_lane(*role).confirmInFlight)
        return;
    _lane(*role).confirmInFlight = true;
    QPointer<BenchStepController> self(this);
    const DeviceRole r = *role;
    const auto run = [](QPointer<BenchStepController> self, DeviceRole r, QString ip) -> QCoro::Task<void> {
        try {
            co_await self->_benchConfirmAssignedIp(ip);
        } catch (...) {
            if (self)
                self->_lane(r).confirmInFlight = false;
            throw;
        }
        if (self)
            self->_lane(r).confirmInFlight = false;
    };
    detach(run(self, r, ip), QStringLiteral("Bench confirmation"));
}

QCoro::Task<void> BenchStepController::_benchConfirmAssignedIp(QString ip)
{
    QPointer<BenchStepController> self(this);
    const int generation = m_benchGeneration;
    const QString jobId = _job().id;
    if (m_encoderLane.awaitedIp != ip && m_decoderLane.awaitedIp != ip)
        if (const std::optional<DeviceRole> role = _roleForAssignedIp(ip))
            _lane(*role).awaitedIp = ip;
    const auto sameJob = [&self, &jobId] { return self && !self->isDisposed() && self->_job().id == jobId; };
    for (int attempt = 0;; ++attempt) {
        const bool paused = m_benchAutoPhase == BenchAutoPhase::error;
        if (attempt >= bench_step::kConfirmAttempts) {
            if (sameJob() && (m_benchGeneration == generation || paused) &&
                (m_benchAutoActive || m_benchAutoPhase != BenchAutoPhase::idle)) {
                const std::optional<DeviceRole> role = _roleForAssignedIp(ip);
                _markAssignedIpConfirmFailed(ip);
                _clearCoolingForAssignedIp(ip);
                const QString message = QStringLiteral("Unit silent at new IP (") + ip + QStringLiteral(")");
                if (m_benchAutoPhase == BenchAutoPhase::error) {
                    _job().appendLog(QStringLiteral("[bench] ") + message + QStringLiteral(" (already paused)"));
                    co_await m_wizard.saveJob();
                } else {
                    co_await _recordBenchError(message, role);
                }
            }
            co_return;
        }
        if (!sameJob() || !(m_benchAutoActive || attempt == 0 || paused) ||
            !(m_benchGeneration == generation || paused))
            co_return;
        std::optional<BenchFactorySettings> read;
        try {
            std::optional<BenchFactorySettings> answer = co_await _readAssignedForConfirm(ip);
            read = std::move(answer);
        } catch (const std::exception &) {
            // A read that fails counts as no answer.
        }
        if (!sameJob())
            co_return;
        if (read && read->ip == ip) {
            const std::optional<QString> expected = _expectedMacForAssignedIp(ip);
            if (!expected || read->mac.isEmpty() || _normalizeMac(*expected) == _normalizeMac(read->mac)) {
                if (m_benchAutoPhase != BenchAutoPhase::error)
                    m_benchAutoError.reset();
                _finishBenchConfirmSuccess(ip);
                co_return;
            }
        }
        co_await m_wizard.pause(m_wizard.services().timings.benchConfirmInterval);
        if (!self)
            co_return;
    }
}

void BenchStepController::_finishBenchConfirmSuccess(const QString &ip)
{
    const qint64 until = m_wizard.clock().now_ms() + bench_step::kLaneSettle_ms;
    const auto settle = [until](BenchLane &lane) {
        lane.awaitedIp.reset();
        lane.cooling = false;
        lane.settleUntil_ms = until;
    };
    if (const std::optional<DeviceRole> role = _roleForAssignedIp(ip)) {
        settle(_lane(*role));
    } else {
        for (const DeviceRole r : {DeviceRole::encoder, DeviceRole::decoder})
            if (_lane(r).awaitedIp == ip)
                settle(_lane(r));
    }
    m_benchPollBackoffStep = 0;
    syncAutoPhase();
    m_benchAutoStatusLine = QStringLiteral("Live at ") + ip + QStringLiteral(" — settling…");
    m_wizard.notifyNow();
}

void BenchStepController::_clearCoolingForAssignedIp(const QString &ip)
{
    const std::optional<DeviceRole> role = _roleForAssignedIp(ip);
    for (const DeviceRole r : {DeviceRole::encoder, DeviceRole::decoder}) {
        if (role == r || _lane(r).awaitedIp == ip) {
            _lane(r).awaitedIp.reset();
            _lane(r).cooling = false;
        }
    }
    syncAutoPhase();
}

void BenchStepController::_markAssignedIpConfirmFailed(const QString &ip)
{
    for (auto it = _job().registry.rbegin(); it != _job().registry.rend(); ++it) {
        if (it->assignedIp != ip ||
            (it->status != ProvisioningStatus::provisioned && it->status != ProvisioningStatus::verified))
            continue;
        DeviceRegistryEntry::Changes c;
        c.status = ProvisioningStatus::failed;
        c.lastError = QStringLiteral("Unit silent at new IP (") + ip + QStringLiteral(")");
        c.updatedAt = QDateTime::currentDateTime();
        *it = it->copyWith(c);
        _job().appendLog(QStringLiteral("[bench] Marked ") + bench_step::roleName(it->role) + QStringLiteral(" at ") + ip +
                         QStringLiteral(" as failed (no response at new IP after apply)"));
        m_wizard.syncVerificationPassedFromRegistry();
        m_wizard.invalidateJourneyCache();
        m_wizard.sweepStep().syncRegistryIntoResult(QStringList{ip});
        m_wizard.notifyNow();
        return;
    }
}

std::optional<DeviceRole> BenchStepController::_roleForAssignedIp(const QString &ip) const
{
    for (const DeviceRegistryEntry &entry : std::as_const(_job().registry))
        if (entry.assignedIp == ip)
            return entry.role;
    return std::nullopt;
}

std::optional<QString> BenchStepController::_expectedMacForAssignedIp(const QString &ip) const
{
    for (auto it = _job().registry.crbegin(); it != _job().registry.crend(); ++it) {
        if (it->assignedIp != ip)
            continue;
        if (!it->assignedMac || it->assignedMac->isEmpty())
            return std::nullopt;
        return it->assignedMac;
    }
    return std::nullopt;
}

QString BenchStepController::_normalizeMac(const QString &mac)
{
    QString out;
    for (const QChar ch : mac.toLower())
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'))
            out.append(ch);
    return out;
}

} // namespace kelzo::provisioning
