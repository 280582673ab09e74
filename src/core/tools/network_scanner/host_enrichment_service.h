#pragma once

// Gathers what a reachable host reveals without a login: open ports, reverse
// name, MAC from the ARP table, web page title and server, certificate
// subject and service banners; and runs the catalog matcher over it.
#include "core/tools/network_scanner/arp_table.h"
#include "core/tools/network_scanner/scan_run_options.h"
#include "core/tools/network_scanner/scanned_host.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::scanner {

class ScanAbort;
class ScannerPageFetcher;

// The hosts a pass takes among the alive ones: those without any details (a
// sweep's pass), or also those whose last enrichment did not run through
// (ScannedHost::awaitsEnrichment, what "Enrich" offers).
enum class EnrichmentTargets { withoutDetails, unfinished };

class HostEnrichmentService
{
public:
    using HostCallback = std::function<void(const ScannedHostPtr &)>;
    using ProgressCallback = std::function<void(int done, int total)>;
    // The reverse name of an address; it ends with none once the abort fires.
    using ReverseLookup = std::function<QCoro::Task<std::optional<QString>>(QString ip, const ScanAbort *abort)>;

    // Without a lookup: the system resolver's (HostEnrichmentProbes::reverseName).
    explicit HostEnrichmentService(ArpTable arp = ArpTable(), ReverseLookup reverseName = {});
    ~HostEnrichmentService();
    HostEnrichmentService(const HostEnrichmentService &) = delete;
    HostEnrichmentService &operator=(const HostEnrichmentService &) = delete;

    void beginRun();
    // Also ends the fetches, certificate reads and banner reads in flight; a
    // host of a cancelled run stops even when a later run has begun.
    void cancel();
    bool cancelled() const { return m_state->cancelled; }

    // Nothing for a host that is not alive or after a cancel. A second pass
    // refreshes ports, name and MAC and keeps the title, server, subject and
    // banners found before. onUpdate follows each group of fields. The host
    // ends after options.hostDeadline_ms() with what it found by then, and
    // then counts as not enriched (ScannedHost::awaitsEnrichment). The name
    // lookup runs beside the other steps, none of which waits for it, for at
    // most options.nameLookupTimeout_ms: a name that does not come is none.
    QCoro::Task<void> enrichHost(ScannedHostPtr host, HostCallback onUpdate, ScanRunOptions options);
    // The targets among the hosts, options.enrichConcurrency at a time;
    // then, unless cancelled, the catalog matcher over every given host.
    QCoro::Task<void> enrichAll(QList<ScannedHostPtr> hosts, HostCallback onHostDone, HostCallback onUpdate,
                                ProgressCallback onProgress, ScanRunOptions options,
                                EnrichmentTargets which = EnrichmentTargets::withoutDetails);

    std::optional<QString> lookupMacAddress(const QString &ip) const { return m_state->arp.lookupMacAddress(ip); }

private:
    struct State {
        bool cancelled = false;
        ArpTable arp;
        std::shared_ptr<ScannerPageFetcher> fetcher;
        ReverseLookup reverseName;
        // Fires on cancel; a run begun after it gets a fresh one.
        std::shared_ptr<ScanAbort> runAbort;
    };
    static QCoro::Task<void> enrichOne(std::shared_ptr<State> state, ScannedHostPtr host, HostCallback onUpdate,
                                       ScanRunOptions options);
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::scanner
