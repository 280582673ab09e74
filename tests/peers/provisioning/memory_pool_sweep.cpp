/*
 * Computes a sweep result from the sets in a shared Bench instead of from the network. run takes
 * its addresses from buildTargetIps, marks those the bench lists as alive and passes the entries
 * through Ip687SweepClassifier. The factory hands the same bench to each sweep it makes, so runs
 * and cancels add up over all of them.
 */
#include "peers/provisioning/memory_pool_sweep.h"

#include "core/tools/provisioning/bench/ip687_sweep_classifier.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>

namespace kelzo::test {

using namespace provisioning;

MemoryPoolSweep::MemoryPoolSweep(std::shared_ptr<Bench> bench) : IpPoolSubnetSweep(nullptr, nullptr), m_bench(std::move(bench))
{
}

std::function<std::shared_ptr<IpPoolSubnetSweep>()> MemoryPoolSweep::factory(std::shared_ptr<Bench> bench)
{
    return [bench]() -> std::shared_ptr<IpPoolSubnetSweep> { return std::make_shared<MemoryPoolSweep>(bench); };
}

bool MemoryPoolSweep::cancel()
{
    ++m_bench->cancels;
    // The flag is set before the latch opens, because the resumed run reads it to decide how many
    // addresses count as probed.
    m_cancelled = true;
    if (m_held)
        m_held->release();
    return true;
}

QCoro::Task<IpPoolSweepResult> MemoryPoolSweep::run(ProvisionJob job, Identifying onIdentifying, Progress onProgress)
{
    ++m_bench->runs;
    const std::shared_ptr<Bench> bench = m_bench;
    const bool channelScan = job.endpointProductLine == EndpointProductLine::kv763tr;
    const QStringList targets = buildTargetIps(job);
    const int total = channelScan ? 1 : int(targets.size());
    if (onProgress)
        onProgress(0, total);
    int probed = int(targets.size());
    if (bench->hold) {
        // With 10 targets and probedBeforeHold 1, a cancelled sweep returns 1 entry and a released
        // one all 10.
        probed = std::min(probed, bench->probedBeforeHold);
        if (onProgress && !channelScan)
            onProgress(probed, total);
        // Keeps this run's own latch, as Bench::release swaps a new one into the bench. The check
        // before the wait matters: a signal sent earlier would not wake the coroutine.
        m_held = bench->latch;
        if (!m_held->isReleased())
            co_await qCoro(m_held.get(), &SignalLatch::released);
        if (!m_cancelled)
            probed = int(targets.size());
    }
    // Checked after the hold, so a test can still set the failure while the sweep waits.
    if (bench->failure)
        throw KelzoException(*bench->failure);
    if (onProgress)
        onProgress(total, total);
    if (onIdentifying && !m_cancelled)
        onIdentifying();

    QList<IpPoolSweepEntry> entries;
    SweepIdentities identities;
    for (const QString &ip : targets.mid(0, probed)) {
        IpPoolSweepEntry e;
        e.ip = ip;
        e.zone = zoneFor(ip, job);
        e.alive = bench->alive.contains(ip);
        if (e.alive)
            e.latencyMs = 2;
        if (e.alive && bench->identities.contains(ip))
            identities.insert(ip, bench->identities.value(ip));
        entries << e;
    }
    IpPoolSweepResult result;
    result.sweptAt = QDateTime::currentDateTime();
    result.entries = Ip687SweepClassifier::apply(entries, job, identities);
    result.targetCount = total;
    result.cancelled = m_cancelled;
    result.httpIdentified = !m_cancelled;
    if (channelScan) {
        result.ip694Units = bench->units;
        result.channelFirst = true;
    }
    co_return result;
}

} // namespace kelzo::test
