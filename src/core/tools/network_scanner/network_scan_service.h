#pragma once

// Applies a probe to a list of addresses in bounded batches: at most
// `concurrency` probes in flight, each batch awaited whole before the next.
// One instance per owner; reused by the provisioning sweeps, the agent's scan
// tool and the remote hub's reachability check with probes of their own.
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/scan_abort.h"
#include "core/tools/network_scanner/scanned_host.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace kelzo::scanner {

class NetworkScanService
{
public:
    using Probe = std::function<QCoro::Task<HostProbeResult>(QString)>;
    using ProgressCallback = std::function<void(int done, int total)>;
    using HostCallback = std::function<void(const ScannedHostPtr &)>;

    static constexpr int kDefaultConcurrency = 24;

    struct ScanArgs {
        int concurrency = kDefaultConcurrency;
        // Default: HostProbe::probe with its default arguments.
        Probe probe;
        ProgressCallback onProgress;
        HostCallback onHostUpdated;
        // Ends the sweep as cancel() does once it fires.
        std::shared_ptr<const ScanAbort> abort;
    };

    NetworkScanService();

    // The hosts in address order; after a cancel the list ends with the batch
    // that was running. A probe or callback that throws is logged and the
    // batch runs on: the probe's host counts as unreachable.
    QCoro::Task<QList<ScannedHostPtr>> scan(QStringList addresses, ScanArgs args);
    QCoro::Task<QList<ScannedHostPtr>> scan(QStringList addresses) { return scan(std::move(addresses), ScanArgs{}); }

    void cancel() { m_state->cancelled = true; }
    bool cancelled() const { return m_state->cancelled; }

private:
    // Outlives the service while a sweep it started still runs.
    struct State {
        bool cancelled = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace kelzo::scanner
