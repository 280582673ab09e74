#include "core/tools/provisioning/bench/bench_http_sweep_identifier.h"

#include "core/tools/provisioning/bench/bench_http_root_probe.h"

#include <vector>


namespace kelzo::provisioning {

QCoro::Task<std::optional<Ip687DeviceIdentity>> BenchHttpSweepIdentifier::identifyOne(IpPoolSweepEntry entry,
                                                                                      EndpointProductLine line) const
{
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
            batch.push_back(identifyOne(alive.at(i), line));
        // Started at once; awaited whole before the next batch.
        for (qsizetype i = start; i < end; ++i)
            out.insert(alive.at(i).ip, co_await std::move(batch[size_t(i - start)]));
    }
    co_return out;
}

} // namespace kelzo::provisioning
