#include "core/tools/provisioning/wizard/bench_role_track_view.h"

namespace kelzo::provisioning {

QString BenchRoleTrackView::statusLabel(BenchAutoPhase benchPhase) const
{
    switch (phase) {
    case BenchRoleTrackPhase::idle:
        return QStringLiteral("Idle");
    case BenchRoleTrackPhase::listening:
        return QStringLiteral("Watching ") + label;
    case BenchRoleTrackPhase::working:
        if (benchPhase == BenchAutoPhase::detected)
            return QStringLiteral("Detected");
        if (benchPhase == BenchAutoPhase::provisioning)
            return QStringLiteral("Provisioning…");
        return QStringLiteral("Working…");
    case BenchRoleTrackPhase::cooling:
        if (awaitedIp)
            return QStringLiteral("→ ") + *awaitedIp + QStringLiteral(" · waiting at new IP");
        return QStringLiteral("Waiting for unit at its new IP");
    case BenchRoleTrackPhase::settling:
        return QStringLiteral("Settling before next unit…");
    }
    return QString();
}

} // namespace kelzo::provisioning
