#include "core/tools/network_scanner/network_scan_service.h"

#include <QDebug>
#include <algorithm>
#include <exception>
#include <vector>

namespace kelzo::scanner {

namespace {

struct Run {
    int done = 0;
    int total = 0;
    NetworkScanService::ScanArgs args;
};

template <typename State>
bool halted(const State &state, const Run &run)
{
    return state.cancelled || (run.args.abort && run.args.abort->fired());
}

template <typename Call>
void callGuarded(const char *what, Call &&call)
{
    try {
        call();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Scanner:" << what << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "Scanner:" << what << "failed";
    }
}

template <typename State>
QCoro::Task<ScannedHostPtr> probeOne(QString address, std::shared_ptr<State> state, std::shared_ptr<Run> run)
{
    auto host = std::make_shared<ScannedHost>(address);
    if (halted(*state, *run))
        co_return host;
    host->state = ScannedHostState::probing;
    if (run->args.onHostUpdated)
        callGuarded("host callback", [&] { run->args.onHostUpdated(host); });
    HostProbeResult result;
    try {
        result = co_await run->args.probe(address);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Scanner: probe of" << address << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "Scanner: probe of" << address << "failed";
    }
    if (halted(*state, *run)) {
        host->state = ScannedHostState::pending;
    } else {
        host->state = result.reachable ? ScannedHostState::alive : ScannedHostState::unreachable;
        host->latencyMs = result.latencyMs;
        if (result.reachable)
            host->discoverySource = HostDiscoverySource::tcp;
    }
    ++run->done;
    if (run->args.onProgress)
        callGuarded("progress callback", [&] { run->args.onProgress(run->done, run->total); });
    if (run->args.onHostUpdated)
        callGuarded("host callback", [&] { run->args.onHostUpdated(host); });
    co_return host;
}

} // namespace

NetworkScanService::NetworkScanService() = default;

QCoro::Task<QList<ScannedHostPtr>> NetworkScanService::scan(QStringList addresses, ScanArgs args)
{
    const auto state = m_state;
    state->cancelled = false;
    auto run = std::make_shared<Run>();
    run->total = int(addresses.size());
    if (!args.probe)
        args.probe = [](QString host) { return HostProbe::probe(std::move(host)); };
    const int batch = std::max(1, args.concurrency);
    run->args = std::move(args);
    QList<ScannedHostPtr> out;
    for (qsizetype offset = 0; offset < addresses.size() && !halted(*state, *run); offset += batch) {
        std::vector<QCoro::Task<ScannedHostPtr>> tasks;
        const qsizetype end = std::min(addresses.size(), offset + batch);
        tasks.reserve(size_t(end - offset));
        for (qsizetype i = offset; i < end; ++i)
            tasks.push_back(probeOne(addresses.at(i), state, run));
        for (auto &task : tasks)
            out.append(co_await std::move(task));
    }
    co_return out;
}

} // namespace kelzo::scanner
