#pragma once

// One bench lane as the bench auto card shows it.
#include "core/tools/provisioning/bench/bench_live_context.h"

#include <QString>
#include <optional>

namespace kelzo::provisioning {

enum class BenchRoleTrackPhase { idle, listening, working, cooling, settling };

struct BenchRoleTrackView {
    DeviceRole role = DeviceRole::encoder;
    // The lane's factory address.
    QString label;
    BenchRoleTrackPhase phase = BenchRoleTrackPhase::idle;
    std::optional<QString> awaitedIp;

    QString statusLabel(BenchAutoPhase benchPhase) const;
    bool operator==(const BenchRoleTrackView &) const = default;
};

} // namespace kelzo::provisioning
