#pragma once

// What the bench step's sources share: how long a lane settles after a
// device moved, how often a new address is asked before giving up, and the
// lane names the log uses.
#include "core/tools/provisioning/provisioning_models.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo::provisioning::bench_step {

inline constexpr qint64 kLaneSettle_ms = 4000;
inline constexpr int kConfirmAttempts = 12;

inline QString roleName(DeviceRole role)
{
    return role == DeviceRole::encoder ? QStringLiteral("Encoder") : QStringLiteral("Decoder");
}

inline QCoro::Task<> noManualConnectWait()
{
    co_return;
}

} // namespace kelzo::provisioning::bench_step
