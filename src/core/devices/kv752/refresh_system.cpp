#include "core/devices/kv752/refresh_system.h"

#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_units.h"

#include <QDebug>
#include <QDateTime>

namespace kelzo::kv752 {

namespace {

qint64 steadyNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

RefreshSystem::RefreshSystem(Device &device) : QObject(&device), m_device(device), m_clock(steadyNow)
{
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        m_settleUntil.reset();
        applyPauseFlag();
        qInfo().noquote() << QStringLiteral("KV752RefreshSystem: route settle pause cleared");
    });
}

bool RefreshSystem::routeImmediate(const QString &mode, const QString &output, const QString &input)
{
    if (!sendRoutingCommand(mode, output, input))
        return false;
    updateRoutingImmediate(input, mode, output);
    beginRouteSettlePause();
    return true;
}

bool RefreshSystem::sendRoutingCommand(const QString &mode, const QString &output, const QString &input)
{
    Json encoder = m_device.findUnitByAlias(input, true);
    if (encoder.is_null())
        encoder = {{"aliasName", input}};
    Json decoder = m_device.findUnitByAlias(output, false);
    if (decoder.is_null())
        decoder = {{"aliasName", output}};
    const std::optional<QString> encId = resolveUnitId(encoder, true);
    const std::optional<QString> decId = resolveUnitId(decoder, false);
    if (!encId || !decId) {
        qInfo().noquote() << QStringLiteral("KV752RefreshSystem: cannot resolve ENC/DEC ids for ") + input + QStringLiteral(" -> ")
                                 + output + QStringLiteral(" (encId=") + encId.value_or(QStringLiteral("null"))
                                 + QStringLiteral(" decId=") + decId.value_or(QStringLiteral("null")) + QLatin1Char(')');
        return false;
    }
    const QString command = buildSwitchForMode(mode, *decId, *encId);
    qInfo().noquote() << QStringLiteral("KV752RefreshSystem: Sending command - ") + command;
    m_device.writeCommand(command);
    return true;
}

void RefreshSystem::updateRoutingImmediate(const QString &input, const QString &mode, const QString &output)
{
    qInfo().noquote() << QStringLiteral("KV752RefreshSystem: Immediate routing update - ") + output + QStringLiteral(" -> ") + input
                             + QStringLiteral(" (mode: ") + mode + QLatin1Char(')');
    Json &outputs = m_device.ports["outputs"];
    if (!outputs.is_array())
        return;
    Json *record = nullptr;
    for (Json &entry : outputs) {
        if (entry.is_object() && (textAt(entry, "aliasName") == output || textAt(entry, "trueName") == output)) {
            record = &entry;
            break;
        }
    }
    if (!record)
        return;
    if (mode == QLatin1String("video")) {
        (*record)["inputVideo"] = input;
        (*record)["inputMatrix"] = input;
        if (const QString ip = textAt(*record, "ip"); !ip.isEmpty()) {
            (*record)["previewJpgUrl"] = buildPreviewRtspUrl(ip);
            (*record)["previewMjpegUrl"] = buildPreviewRtspUrl(ip);
        }
    } else if (mode == QLatin1String("audio")) {
        (*record)["inputAudio"] = input;
    } else if (mode == QLatin1String("matrix")) {
        (*record)["inputMatrix"] = input;
    }
    m_pendingRoutes.insert(output, now());
    m_device.bumpRefresh();
    Q_EMIT m_device.changed(DeviceChange::Routes);
}

bool RefreshSystem::hasPendingOptimisticRoute(const QString &output) const
{
    const auto it = m_pendingRoutes.constFind(output);
    return it != m_pendingRoutes.constEnd() && now() - *it < m_timing.hold_ms;
}

bool RefreshSystem::needsRoutingConfirmation(const QString &output) const
{
    const auto it = m_pendingRoutes.constFind(output);
    return it != m_pendingRoutes.constEnd() && now() - *it >= m_timing.hold_ms;
}

void RefreshSystem::confirmRouting(const QString &output)
{
    m_pendingRoutes.remove(output);
    qInfo().noquote() << QStringLiteral("KV752RefreshSystem: Routing confirmed for ") + output;
}

bool RefreshSystem::isRouteSettleActive() const
{
    return m_settleUntil && now() < *m_settleUntil;
}

void RefreshSystem::beginRouteSettlePause()
{
    m_settleUntil = now() + m_timing.settle_ms;
    applyPauseFlag();
    m_settleTimer.start(m_timing.settle_ms);
    qInfo().noquote() << QStringLiteral("KV752RefreshSystem: paused polls for 3s after route");
}

void RefreshSystem::applyPauseFlag()
{
    // Dialogs hold the poll through the device's own holds.
    m_device.pauseTimer = isRouteSettleActive();
}

void RefreshSystem::clearAllPauses()
{
    m_settleTimer.stop();
    m_settleUntil.reset();
    m_device.pauseTimer = false;
}

} // namespace kelzo::kv752
