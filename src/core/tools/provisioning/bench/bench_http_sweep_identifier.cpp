#include "core/tools/provisioning/bench/bench_http_sweep_identifier.h"

#include "core/common/detach.h"
#include "core/common/signal_latch.h"
#include "core/tools/provisioning/bench/bench_http_root_probe.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

#include <vector>


namespace kelzo::provisioning {

namespace {

struct IdentifyRace {
    std::optional<Ip687DeviceIdentity> identity;
    SignalLatch done;
};

QCoro::Task<> finishRace(std::shared_ptr<IdentifyRace> race, QCoro::Task<std::optional<Ip687DeviceIdentity>> task)
{
    std::optional<Ip687DeviceIdentity> identity = co_await std::move(task);
    if (!race->done.isReleased()) {
        race->identity = std::move(identity);
        race->done.release();
    }
}

} // namespace

QCoro::Task<std::optional<Ip687DeviceIdentity>> BenchHttpSweepIdentifier::identifyWithinLimit(
    BenchHttpSweepIdentifier self, IpPoolSweepEntry entry, EndpointProductLine line)
{
    auto race = std::make_shared<IdentifyRace>();
    const std::chrono::milliseconds limit = self.perAddressLimit;
    detach(finishRace(race, identifyOne(std::move(self), std::move(entry), line)), QStringLiteral("Bench identification"));
    // Past the limit the address has no identity; a late answer is dropped.
    QTimer::singleShot(limit, &race->done, [done = &race->done] { done->release(); });
    if (!race->done.isReleased())
        co_await qCoro(&race->done, &SignalLatch::released);
    co_return race->identity;
}

QCoro::Task<std::optional<Ip687DeviceIdentity>> BenchHttpSweepIdentifier::identifyOne(BenchHttpSweepIdentifier self,
                                                                                      IpPoolSweepEntry entry,
                                                                                      EndpointProductLine line)
{
    const NetworkInfo *network = self.network;
    const std::chrono::milliseconds timeout = self.timeout;
    const ReadLan readLan = self.readLan;
    const ReadConsole readConsole = self.readConsole;
    try {
        const std::optional<QString> page = co_await BenchHttpRootProbe::fetchRootHtml(network, entry.ip, timeout);
        if (!page)
            co_return std::nullopt;
        BenchHttpRootReadResult read = BenchHttpRootProbe::parseBody(*page, BenchHttpRootProbe::classify(*page));
        if (line == EndpointProductLine::kv687 && read.kind == BenchHttpDeviceKind::ip687 && !read.complete()
            && readLan) {
            const std::optional<kv627::Ip687LanSettings> lan = co_await readLan(entry.ip);
            if (lan)
                read = {.kind = BenchHttpDeviceKind::ip687, .ip = lan->ip, .mask = lan->mask, .mac = lan->mac};
        } else if (line == EndpointProductLine::kv681 && read.kind == BenchHttpDeviceKind::ip681Encoder
                   && !read.complete() && readConsole) {
            const std::optional<kv627::Ip687LanSettings> net = co_await readConsole(entry.ip);
            if (net)
                read = {.kind = BenchHttpDeviceKind::ip681Encoder, .ip = net->ip, .mask = net->mask, .mac = net->mac};
        }
        co_return BenchHttpRootProbe::identityFromRead(line, read, entry.ip, entry.zone);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<SweepIdentities> BenchHttpSweepIdentifier::identifyAliveHosts(QList<IpPoolSweepEntry> entries,
                                                                          EndpointProductLine line) const
{
    const BenchHttpSweepIdentifier self = *this;
    SweepIdentities out;
    if (line != EndpointProductLine::kv687 && line != EndpointProductLine::kv681)
        co_return out;
    QList<IpPoolSweepEntry> alive;
    for (const IpPoolSweepEntry &e : entries)
        if (e.alive)
            alive.append(e);
    for (qsizetype start = 0; start < alive.size(); start += kBatch) {
        std::vector<QCoro::Task<std::optional<Ip687DeviceIdentity>>> batch;
        const qsizetype end = std::min<qsizetype>(start + kBatch, alive.size());
        for (qsizetype i = start; i < end; ++i)
            batch.push_back(identifyWithinLimit(self, alive.at(i), line));
        // Started at once; awaited whole before the next batch.
        for (qsizetype i = start; i < end; ++i)
            out.insert(alive.at(i).ip, co_await std::move(batch[size_t(i - start)]));
    }
    co_return out;
}

} // namespace kelzo::provisioning
