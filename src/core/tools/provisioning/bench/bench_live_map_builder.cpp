#include "core/tools/provisioning/bench/bench_live_map_builder.h"

#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"
#include "core/tools/provisioning/bench/sweep_ui_labels.h"

namespace kelzo::provisioning {

namespace {

struct CellFacts {
    const ProvisionJob &job;
    const BenchLiveContext &ctx;
    QString ip;
    IpPoolSweepZone zone;
    const DeviceRegistryEntry *reg;
    const IpPoolSweepEntry *sweep;
};

bool isFactoryZone(IpPoolSweepZone zone)
{
    return zone == IpPoolSweepZone::factoryEncoder || zone == IpPoolSweepZone::factoryDecoder;
}

std::optional<BenchStage> stageFromStatus(ProvisioningStatus status, bool seen)
{
    switch (status) {
    case ProvisioningStatus::verified:
        return seen ? BenchStage::verified : BenchStage::offline;
    case ProvisioningStatus::provisioning:
        return BenchStage::changing;
    case ProvisioningStatus::provisioned:
        return seen ? BenchStage::provisioned : BenchStage::offline;
    default:
        return std::nullopt;
    }
}

BenchStage stageOf(const CellFacts &f)
{
    const BenchLiveContext &ctx = f.ctx;
    const bool factoryCell = isFactoryZone(f.zone);
    const DeviceRole cellRole = f.zone == IpPoolSweepZone::factoryEncoder ? DeviceRole::encoder : DeviceRole::decoder;
    const std::optional<QString> &laneIp = cellRole == DeviceRole::encoder ? ctx.encoderLaneIp : ctx.decoderLaneIp;
    const bool atLane = laneIp == f.ip
                        || (ctx.runRole == cellRole
                            && (f.ip == f.job.factoryIpFor(DeviceRole::encoder)
                                || f.ip == f.job.factoryIpFor(DeviceRole::decoder)));
    const bool provisioningNow = ctx.provisioningRoles.contains(cellRole)
                                 || (ctx.phase == BenchAutoPhase::provisioning && ctx.runRole == cellRole);
    const bool detectedNow = ctx.phase == BenchAutoPhase::detected && ctx.runRole == cellRole;
    const bool pending = ctx.isPendingIp(f.ip);
    const bool cooling = cellRole == DeviceRole::encoder ? ctx.encoderCooling : ctx.decoderCooling;

    if (f.reg && f.reg->status == ProvisioningStatus::failed)
        return BenchStage::failed;
    if (ctx.inErrorPhase && pending)
        return BenchStage::errorPaused;
    if (atLane && (provisioningNow || ctx.runRole))
        return BenchStage::factoryProvisioning;
    if (atLane && (detectedNow || ctx.phase == BenchAutoPhase::partialDetect))
        return BenchStage::factoryDetected;
    if ((pending
         && (ctx.phase == BenchAutoPhase::waitingForSwap || ctx.phase == BenchAutoPhase::provisioning || cooling))
        || (cooling && factoryCell))
        return BenchStage::changing;
    if (f.reg) {
        const bool deadInRegistry =
            f.sweep && !f.sweep->alive && f.sweep->disposition == SweepHostDisposition::inRegistry;
        if (const auto s = stageFromStatus(f.reg->status, !deadInRegistry))
            return *s;
    }
    if (f.sweep && f.sweep->disposition == SweepHostDisposition::inRegistry) {
        const std::optional<ProvisioningStatus> status = f.sweep->registryStatus;
        if (status == ProvisioningStatus::failed)
            return BenchStage::failed;
        if (status)
            if (const auto s = stageFromStatus(*status, f.sweep->alive))
                return *s;
        if (f.sweep->registryRole)
            return BenchStage::provisioned;
    }
    if (f.sweep && f.sweep->alive && !pending) {
        switch (f.sweep->disposition) {
        case SweepHostDisposition::acknowledged:
            return BenchStage::acknowledged;
        case SweepHostDisposition::unregisteredIp687:
            return BenchStage::identified;
        case SweepHostDisposition::registryMacElsewhere:
            return BenchStage::changing;
        case SweepHostDisposition::registryMacMismatch:
            return BenchStage::failed;
        case SweepHostDisposition::foreignHost:
        case SweepHostDisposition::unreadable:
            return BenchStage::conflict;
        default:
            break;
        }
    }
    if (f.sweep && f.sweep->alive)
        return factoryCell ? BenchStage::factoryOnline : BenchStage::conflict;
    if (f.sweep)
        return BenchStage::empty;
    if (factoryCell && ctx.phase == BenchAutoPhase::polling)
        return BenchStage::empty;
    return ctx.sweepRunning ? BenchStage::sweepStale : BenchStage::empty;
}

std::optional<QString> hintOf(const CellFacts &f, BenchStage stage)
{
    const auto roleName = [&f](const char *suffix) -> std::optional<QString> {
        if (!f.reg)
            return std::nullopt;
        return enumName(f.reg->role) + QString::fromUtf8(suffix);
    };
    switch (stage) {
    case BenchStage::empty:
        return isFactoryZone(f.zone) ? QStringLiteral("No unit at factory") : QStringLiteral("Free");
    case BenchStage::factoryOnline:
        return QStringLiteral("Factory detect IP \u2014 unit present");
    case BenchStage::factoryDetected:
        return QStringLiteral("Detected \u2014 ready to provision");
    case BenchStage::factoryProvisioning:
        return QStringLiteral("Applying network settings\u2026");
    case BenchStage::changing:
        return f.ctx.isPendingIp(f.ip) ? QStringLiteral("Waiting for device at assigned IP (~25s)")
                                       : QStringLiteral("Waiting at new IP / settling");
    case BenchStage::provisioned:
        return roleName(" \u00b7 provisioned");
    case BenchStage::verified:
        return roleName(" \u00b7 verified");
    case BenchStage::failed:
        if (f.reg && f.reg->lastError)
            return *f.reg->lastError;
        return QStringLiteral("Provisioning failed");
    case BenchStage::errorPaused:
        return QStringLiteral("Paused \u2014 remove, retry, or resume bench auto");
    case BenchStage::offline:
        return QStringLiteral("In registry but not seen on last sweep");
    case BenchStage::conflict:
        if (!f.sweep)
            return QStringLiteral("Online \u2014 not in registry");
        return SweepUiLabels::dispositionShortLabel(f.sweep->disposition);
    case BenchStage::identified:
        if (f.sweep && f.sweep->identity)
            return SweepUiLabels::identityLine(*f.sweep->identity, f.ip);
        return QStringLiteral("Recognized device \u2014 not in registry");
    case BenchStage::acknowledged:
        return QStringLiteral("Acknowledged bench host");
    case BenchStage::sweepStale:
        return QStringLiteral("Run subnet sweep for reachability");
    }
    return std::nullopt;
}

bool pulseOf(const CellFacts &f, BenchStage stage)
{
    switch (stage) {
    case BenchStage::changing:
    case BenchStage::factoryDetected:
    case BenchStage::factoryProvisioning:
    case BenchStage::errorPaused:
        return true;
    default:
        break;
    }
    return f.ctx.isPendingIp(f.ip)
           && (f.ctx.phase == BenchAutoPhase::provisioning || f.ctx.phase == BenchAutoPhase::waitingForSwap);
}

} // namespace

BenchSubnetMapModel BenchLiveMapBuilder::build(const ProvisionJob &job, const BenchLiveContext &context,
                                               const std::optional<IpPoolSweepResult> &lastSweep)
{
    QHash<QString, const IpPoolSweepEntry *> sweepByIp;
    if (lastSweep)
        for (const IpPoolSweepEntry &e : lastSweep->entries)
            sweepByIp.insert(e.ip, &e);
    QHash<QString, const DeviceRegistryEntry *> regByIp;
    for (const DeviceRegistryEntry &e : job.registry)
        if (e.assignedIp && !e.assignedIp->isEmpty())
            regByIp.insert(*e.assignedIp, &e);

    BenchSubnetMapModel model;
    for (const QString &ip : IpPoolSubnetSweep::buildTargetIps(job)) {
        const CellFacts facts{.job = job,
                              .ctx = context,
                              .ip = ip,
                              .zone = IpPoolSubnetSweep::zoneFor(ip, job),
                              .reg = regByIp.value(ip),
                              .sweep = sweepByIp.value(ip)};
        const BenchStage stage = stageOf(facts);
        BenchMapCell cell{.ip = ip,
                          .lastOctet = ip.section(QLatin1Char('.'), -1).toInt(),
                          .zone = facts.zone,
                          .stage = stage,
                          .registryRole = facts.reg ? std::optional(facts.reg->role) : std::nullopt,
                          .hint = hintOf(facts, stage),
                          .pulse = pulseOf(facts, stage)};
        switch (cell.zone) {
        case IpPoolSweepZone::factoryEncoder:
            model.factoryEncoderCells.append(cell);
            break;
        case IpPoolSweepZone::factoryDecoder:
            model.factoryDecoderCells.append(cell);
            break;
        case IpPoolSweepZone::encoderPool:
            model.encoderPoolCells.append(cell);
            break;
        case IpPoolSweepZone::decoderPool:
            model.decoderPoolCells.append(cell);
            break;
        }
    }
    if (context.phase != BenchAutoPhase::idle)
        model.liveContext = context;
    if (lastSweep) {
        model.sweptAt = lastSweep->sweptAt;
        model.simulated = lastSweep->simulated;
    }
    return model;
}

} // namespace kelzo::provisioning
