#pragma once

// The bench as a map of addresses, one cell per sweep target, in four bands.
#include "core/tools/provisioning/bench/bench_live_context.h"
#include "core/tools/provisioning/bench/sweep_names.h"

#include <QDateTime>
#include <QList>

namespace kelzo::provisioning {

enum class BenchStage {
    empty,
    factoryOnline,
    factoryDetected,
    factoryProvisioning,
    changing,
    provisioned,
    verified,
    failed,
    errorPaused,
    offline,
    conflict,
    identified,
    acknowledged,
    sweepStale
};

template <>
struct EnumNames<BenchStage> {
    static constexpr std::array<const char *, 14> names{
        "empty",   "factoryOnline", "factoryDetected", "factoryProvisioning", "changing",     "provisioned",
        "verified", "failed",       "errorPaused",     "offline",             "conflict",     "identified",
        "acknowledged", "sweepStale"};
};

struct BenchMapCell {
    QString ip;
    int lastOctet = 0;
    IpPoolSweepZone zone = IpPoolSweepZone::encoderPool;
    BenchStage stage = BenchStage::empty;
    std::optional<DeviceRole> registryRole;
    std::optional<QString> hint;
    bool pulse = false;

    bool operator==(const BenchMapCell &) const = default;
};

struct BenchSubnetMapModel {
    QList<BenchMapCell> factoryEncoderCells;
    QList<BenchMapCell> factoryDecoderCells;
    QList<BenchMapCell> encoderPoolCells;
    QList<BenchMapCell> decoderPoolCells;
    std::optional<BenchLiveContext> liveContext;
    std::optional<QDateTime> sweptAt;
    // The sweep was a preview's, simulated.
    bool simulated = false;

    QList<BenchMapCell> allCells() const;
    int encoderSuccessCount() const;
    int decoderSuccessCount() const;
};

} // namespace kelzo::provisioning
