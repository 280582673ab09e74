/*
 * Keeps two independent clocks after a route: a hold per output, and one settle pause for the
 * whole device. A held output first counts as pending and then as needing confirmation, and its
 * entry stays until confirmRouting removes it. The settle pause ends by timer or by
 * clearAllPauses, and both report it through settleChanged.
 */
#include "core/devices/kinds/avip_controller/optimistic_routes.h"

#include <QDateTime>
#include <QDebug>

namespace kelzo::avip {

OptimisticRoutes::OptimisticRoutes(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        // Cleared before the signal, so a slot that asks isRouteSettleActive already gets false.
        m_settleUntil.reset();
        qInfo().noquote() << QStringLiteral("Routes: settle pause cleared");
        Q_EMIT settleChanged(false);
    });
}

void OptimisticRoutes::holdRoute(const QString &output)
{
    // A second route to the same output overwrites the time and starts its hold anew.
    m_pendingRoutes.insert(output, now());
}

void OptimisticRoutes::settle()
{
    m_settleUntil = now() + m_timing.settle_ms;
    m_settleTimer.start(m_timing.settle_ms);
    qInfo().noquote() << QStringLiteral("Routes: polls paused for %1 ms after a route").arg(m_timing.settle_ms);
    Q_EMIT settleChanged(true);
}

bool OptimisticRoutes::hasPendingOptimisticRoute(const QString &output) const
{
    const auto it = m_pendingRoutes.constFind(output);
    return it != m_pendingRoutes.constEnd() && now() - *it < m_timing.hold_ms;
}

bool OptimisticRoutes::needsRoutingConfirmation(const QString &output) const
{
    const auto it = m_pendingRoutes.constFind(output);
    // Takes over exactly where pending ends: held at 1000 with the default 15000 ms, an output is
    // pending up to 15999 and due from 16000.
    return it != m_pendingRoutes.constEnd() && now() - *it >= m_timing.hold_ms;
}

void OptimisticRoutes::confirmRouting(const QString &output)
{
    m_pendingRoutes.remove(output);
    qInfo().noquote() << QStringLiteral("Routes: routing confirmed for ") + output;
}

bool OptimisticRoutes::isRouteSettleActive() const
{
    return m_settleUntil && now() < *m_settleUntil;
}

void OptimisticRoutes::clearAllPauses()
{
    m_settleTimer.stop();
    m_settleUntil.reset();
    Q_EMIT settleChanged(false);
}

} // namespace kelzo::avip
