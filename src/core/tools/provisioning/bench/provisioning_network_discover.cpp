#include "core/tools/provisioning/bench/provisioning_network_discover.h"

#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/data/app_data.h"
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/ip_range.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "core/tools/network_scanner/scan_run_options.h"
#include "core/tools/network_scanner/scanned_host.h"
#include "core/tools/network_scanner/scanner_session_store.h"
#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"
#include "platform/services.h"

#include <algorithm>

namespace kelzo::provisioning {

using scanner::IpRange;
using scanner::ScannerSessionStore;

namespace {

struct StoredSession {
    QStringList aliveIps;
    QStringList switchCandidateIps;
};

QStringList stringsAt(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_array())
        return {};
    QStringList out;
    for (const Json &e : *it)
        if (e.is_string())
            out << e.get<QString>();
    return out;
}

// The scanner's own record as stored; a record the store would not read counts as none.
QCoro::Task<StoredSession> loadStored(AppData &settings)
{
    const std::optional<QString> text = co_await settings.get(ScannerSessionStore::kKey);
    if (!text || !ScannerSessionStore::decode(*text, QDateTime::currentDateTime()))
        co_return StoredSession{};
    const Json record = parseJson(text->toUtf8());
    co_return StoredSession{.aliveIps = stringsAt(record, "aliveIps"),
                            .switchCandidateIps = stringsAt(record, "switchCandidateIps")};
}

} // namespace

ProvisioningNetworkDiscover::ProvisioningNetworkDiscover(AppData &settings, const NetworkInfo *network)
    : m_settings(settings), m_network(network)
{
}

ProvisioningNetworkDiscover::~ProvisioningNetworkDiscover() = default;

QStringList ProvisioningNetworkDiscover::mergeAddresses(const QStringList &stored, const QStringList &found)
{
    QStringList out = stored;
    out.removeDuplicates();
    for (const QString &ip : found)
        if (!out.contains(ip))
            out << ip;
    return out;
}

bool ProvisioningNetworkDiscover::cancel()
{
    if (!m_activeScan)
        return false;
    m_activeScan->cancel();
    return true;
}

QCoro::Task<ProvisioningDiscoverResult> ProvisioningNetworkDiscover::run(Progress onProgress)
{
    QString wifi;
    std::optional<IpRange> range;
    try {
        const std::optional<InterfaceAddress> address = m_network ? m_network->wifiAddress() : std::nullopt;
        if (address && !address->address.isNull())
            wifi = address->address.toString();
        if (wifi.isEmpty())
            co_return ProvisioningDiscoverResult{
                .addresses = {},
                .subnetLabel = std::nullopt,
                .error = QStringLiteral("Could not detect Wi\u2011Fi IP. Enter the switch IP manually or open the full "
                                        "scanner.")};
        range = IpRange::localSubnetFromHost(wifi);
        if (!range)
            co_return ProvisioningDiscoverResult{
                .addresses = {},
                .subnetLabel = std::nullopt,
                .error = QStringLiteral("Invalid Wi\u2011Fi address. Open the network scanner to set a custom range.")};
    } catch (const std::exception &e) {
        co_return ProvisioningDiscoverResult{.addresses = {},
                                             .subnetLabel = std::nullopt,
                                             .error = QStringLiteral("Could not read network info: ")
                                                      + errorText(e)};
    }
    const std::optional<QStringList> targets = IpRange::enumerate(range->start, range->end);
    if (!targets || targets->isEmpty())
        co_return ProvisioningDiscoverResult{
            .addresses = {}, .subnetLabel = std::nullopt, .error = QStringLiteral("Invalid scan range.")};

    const scanner::ScanRunOptions profile = scanner::ScanRunOptions::fast();
    auto scan = std::make_shared<scanner::NetworkScanService>();
    m_activeScan = scan;
    scanner::NetworkScanService::ScanArgs args;
    args.concurrency = profile.probeConcurrency;
    args.probe = [ports = profile.probePorts, timeout = profile.probeTimeout_ms](QString host) {
        return scanner::HostProbe::probe(std::move(host), {.ports = ports, .timeout_ms = timeout,
                                                           .parallelPorts = true, .forceTcp = false});
    };
    args.onProgress = std::move(onProgress);
    QList<scanner::ScannedHostPtr> hosts;
    try {
        hosts = co_await scan->scan(*targets, std::move(args));
    } catch (...) {
        scan->cancel();
        m_activeScan.reset();
        throw;
    }
    m_activeScan.reset();

    QStringList alive;
    for (const scanner::ScannedHostPtr &host : hosts)
        if (host->state == scanner::ScannedHostState::alive)
            alive << host->ip;
    std::sort(alive.begin(), alive.end(), IpPoolSubnetSweep::compareIp);

    // Added to what the full scanner found, never in its place.
    const StoredSession stored = co_await loadStored(m_settings);
    ScannerSessionStore store(m_settings);
    co_await store.save(mergeAddresses(stored.aliveIps, alive), mergeAddresses(stored.switchCandidateIps, alive));
    co_return ProvisioningDiscoverResult{
        .addresses = alive, .subnetLabel = QStringLiteral("Wi\u2011Fi subnet ") + wifi + QStringLiteral("/24"),
        .error = std::nullopt};
}

} // namespace kelzo::provisioning
