#include "core/tools/network_scanner/network_scanner_controller.h"

#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/tools/network_scanner/catalog_ip_matcher.h"
#include "core/tools/network_scanner/device_product_matcher.h"
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/ip_range.h"
#include "core/tools/network_scanner/scanner_session_store.h"
#include "core/tools/network_scanner/target_sweep_catalog.h"
#include "platform/kelzo_exception.h"
#include "platform/services.h"

#include <QCoro/QCoroTimer>
#include <QLocale>
#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <exception>

namespace kelzo::scanner {

namespace {

qint64 kvIdNumber(const QString &kvId)
{
    bool ok = false;
    const qint64 n = kvId.toLongLong(&ok);
    return ok ? n : 0;
}

bool isLinkLocal(const QHostAddress &address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}

// The address to take the /24 from: the Wi-Fi one, else a wired one, the
// one on the default route's subnet first.
std::optional<InterfaceAddress> localAddress(const NetworkInfo &network)
{
    if (auto wifi = network.wifiAddress(); wifi && !wifi->address.isNull())
        return wifi;
    QList<InterfaceAddress> wired;
    for (const InterfaceAddress &a : network.ipv4Addresses())
        if (!a.loopback && !a.virtualInterface && !a.address.isNull() && !isLinkLocal(a.address))
            wired.append(a);
    const quint32 gateway = network.gateway().toIPv4Address();
    for (const InterfaceAddress &a : std::as_const(wired)) {
        const quint32 mask = a.netmask.toIPv4Address();
        if (gateway != 0 && mask != 0 && (gateway & mask) == (a.address.toIPv4Address() & mask))
            return a;
    }
    if (!wired.isEmpty())
        return wired.first();
    return std::nullopt;
}

QString countText(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

} // namespace

NetworkScannerController::NetworkScannerController(NetworkScannerServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_enrichment(ArpTable(), m_services.reverseName),
      m_clock(m_services.clock ? m_services.clock : std::make_shared<SteadyNotifyClock>())
{
    m_scanClock.setInterval(kClock_ms);
    connect(&m_scanClock, &QTimer::timeout, this, [this] {
        if (m_isScanning)
            notifyThrottled();
    });
}

NetworkScannerController::~NetworkScannerController()
{
    m_disposed = true;
    m_scanService.cancel();
    m_enrichment.cancel();
    m_clock->cancel();
}

// --- derived ---

bool NetworkScannerController::holdsStaleValue(const ScannedHost &host)
{
    return host.lastSeenAt.has_value() || host.discoverySource == HostDiscoverySource::kelzoUdp ||
           host.hasEnrichmentDetails();
}

const QList<ScannedHostPtr> &NetworkScannerController::visibleHosts()
{
    if (m_visibleValid)
        return m_visible;
    QList<ScannedHostPtr> out;
    for (const ScannedHostPtr &h : std::as_const(m_hosts))
        if (passesFilter(*h))
            out.append(h);
    const bool scanning = m_isScanning;
    std::stable_sort(out.begin(), out.end(), [scanning](const ScannedHostPtr &a, const ScannedHostPtr &b) {
        if (a->stale != b->stale)
            return !a->stale;
        const bool aliveA = a->state == ScannedHostState::alive;
        const bool aliveB = b->state == ScannedHostState::alive;
        if (aliveA != aliveB)
            return aliveA;
        if (scanning) {
            const bool probingA = a->state == ScannedHostState::probing;
            const bool probingB = b->state == ScannedHostState::probing;
            if (probingA != probingB)
                return probingA;
        }
        const bool udpA = a->discoverySource == HostDiscoverySource::kelzoUdp;
        const bool udpB = b->discoverySource == HostDiscoverySource::kelzoUdp;
        if (udpA != udpB)
            return udpA;
        return IpRange::addressLess(a->ip, b->ip);
    });
    m_visible = out;
    m_visibleValid = true;
    return m_visible;
}

bool NetworkScannerController::passesFilter(const ScannedHost &h) const
{
    switch (m_filter) {
    case ScanResultsFilter::all:
        return true;
    case ScanResultsFilter::alive:
        return (h.state == ScannedHostState::alive && !h.stale) || (h.stale && holdsStaleValue(h)) ||
               (m_isScanning && h.state == ScannedHostState::probing);
    case ScanResultsFilter::managed:
        return h.holdsMark();
    case ScanResultsFilter::inList:
        return h.isInDeviceList();
    }
    return true;
}

int NetworkScannerController::aliveCount() const
{
    return int(std::count_if(m_hosts.cbegin(), m_hosts.cend(), [](const ScannedHostPtr &h) {
        return h->state == ScannedHostState::alive && !h->stale;
    }));
}

int NetworkScannerController::enrichableCount() const
{
    return int(std::count_if(m_hosts.cbegin(), m_hosts.cend(), [](const ScannedHostPtr &h) { return h->awaitsEnrichment(); }));
}

bool NetworkScannerController::canEnrichDetails() const
{
    return !m_isScanning && !m_isImporting && enrichableCount() >= 1;
}

int NetworkScannerController::enrichingCount() const
{
    return int(std::count_if(m_hosts.cbegin(), m_hosts.cend(), [](const ScannedHostPtr &h) { return h->enriching; }));
}

int NetworkScannerController::probingCount() const
{
    return int(std::count_if(m_hosts.cbegin(), m_hosts.cend(),
                             [](const ScannedHostPtr &h) { return h->state == ScannedHostState::probing; }));
}

MarkCounts NetworkScannerController::markCounts() const
{
    MarkCounts counts;
    for (const ScannedHostPtr &h : m_hosts) {
        if (!h->holdsMark())
            continue;
        ++counts.marked;
        if (h->canImport())
            ++counts.importable;
    }
    return counts;
}

int NetworkScannerController::staleCount() const
{
    return int(std::count_if(m_hosts.cbegin(), m_hosts.cend(),
                             [](const ScannedHostPtr &h) { return h->stale && holdsStaleValue(*h); }));
}

QList<DeviceImportPreview> NetworkScannerController::importPreviews() const
{
    QList<DeviceImportPreview> out;
    for (const ScannedHostPtr &h : m_hosts) {
        if (!h->canImport())
            continue;
        if (const auto product = productForHost(*h))
            out.append(DeviceImportPreview{h, *product});
    }
    return out;
}

QStringList NetworkScannerController::switchCandidateIps() const
{
    QStringList out;
    for (const ScannedHostPtr &h : m_hosts)
        if (h->state == ScannedHostState::alive && !h->stale && !h->isInDeviceList())
            out.append(h->ip);
    return out;
}

std::chrono::milliseconds NetworkScannerController::scanElapsed() const
{
    if (!m_scanStartedAt_ms)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::max<qint64>(0, m_clock->now_ms() - *m_scanStartedAt_ms));
}

std::optional<TargetSweepProfile> NetworkScannerController::activeTargetProfile() const
{
    return TargetSweepCatalog::byId(m_targetProfileId);
}

std::optional<ProductItem> NetworkScannerController::suggestedProductForHost(const ScannedHost &host) const
{
    return DeviceProductMatcher::findByKvId(m_products, host.kvId);
}

std::optional<ProductItem> NetworkScannerController::productForHost(const ScannedHost &host) const
{
    if (!host.productId)
        return std::nullopt;
    for (const ProductItem &p : m_products)
        if (p.id == *host.productId)
            return p;
    return std::nullopt;
}

QString NetworkScannerController::stoppedMessage() const
{
    const int alive = aliveCount();
    return alive > 0 ? QStringLiteral("Scan stopped · %1 reachable").arg(alive) : QStringLiteral("Scan stopped");
}

// --- notification ---

void NetworkScannerController::notifyNow()
{
    m_visibleValid = false;
    flush();
}

void NetworkScannerController::notifyThrottled(bool force)
{
    m_visibleValid = false;
    if (force) {
        flush();
        return;
    }
    if (!m_lastNotifyAt_ms || m_clock->now_ms() - *m_lastNotifyAt_ms >= kThrottle_ms) {
        flush();
        return;
    }
    if (!m_clock->pending()) {
        QPointer<NetworkScannerController> self(this);
        m_clock->startOnce(kThrottle_ms, [self] {
            if (self)
                self->flush();
        });
    }
}

void NetworkScannerController::flush()
{
    if (m_disposed)
        return;
    m_clock->cancel();
    m_lastNotifyAt_ms = m_clock->now_ms();
    if (!m_visibleValid)
        visibleHosts();
    Q_EMIT changed();
}

void NetworkScannerController::startClock()
{
    m_scanStartedAt_ms = m_clock->now_ms();
    m_scanClock.start();
}

void NetworkScannerController::stopClock()
{
    m_scanClock.stop();
    m_scanStartedAt_ms.reset();
}

// --- life cycle ---

QCoro::Task<void> NetworkScannerController::initialize()
{
    QPointer<NetworkScannerController> self(this);
    if (m_services.catalog) {
        ProductData &catalog = *m_services.catalog;
        co_await catalog.getAllProduct();
        if (!self)
            co_return;
        QList<ProductItem> products = catalog.allProducts;
        std::stable_sort(products.begin(), products.end(), [](const ProductItem &a, const ProductItem &b) {
            return kvIdNumber(a.kvId) < kvIdNumber(b.kvId);
        });
        m_products = products;
    }
    detectLocalSubnet();
    notifyNow();
}

void NetworkScannerController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    cancelScan();
    stopClock();
    m_clock->cancel();
}

ScanRunOptions NetworkScannerController::optionsFor(ScanTuningProfile profile) const
{
    return m_services.runOptions ? m_services.runOptions(profile) : ScanRunOptions::forProfile(profile);
}

QHash<QString, QString> NetworkScannerController::savedTags() const
{
    QHash<QString, QString> tags;
    if (!m_services.devices)
        return tags;
    for (const DeviceItem &d : std::as_const(m_services.devices->allDevices))
        if (d.ipaddr.isSet() && d.tag.isSet())
            tags.insert(d.ipaddr.get(), d.tag.get());
    return tags;
}

void NetworkScannerController::reindex()
{
    m_byIp.clear();
    for (const ScannedHostPtr &h : std::as_const(m_hosts))
        m_byIp.insert(h->ip, h);
}

// --- sweep ---

QCoro::Task<void> NetworkScannerController::startScan()
{
    if (m_isScanning)
        co_return;
    m_errorMessage.reset();
    m_statusMessage.reset();
    m_rangeErrors = {};
    m_cancelRequested = false;
    const std::optional<QStringList> addresses = IpRange::enumerate(m_startIp, m_endIp);
    if (!addresses || addresses->isEmpty()) {
        refuseRange();
        notifyNow();
        co_return;
    }
    // Taken before the first wait, so a second start during it is ignored too.
    m_isScanning = true;
    QPointer<NetworkScannerController> self(this);
    std::exception_ptr failure;
    try {
        co_await runSweep(*addresses);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        endRun();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> NetworkScannerController::runSweep(QStringList addresses)
{
    QPointer<NetworkScannerController> self(this);
    if (m_services.localNetworkPermission) {
        co_await m_services.localNetworkPermission();
        if (!self)
            co_return;
    }
    if (m_services.devices) {
        co_await m_services.devices->getAllDevice();
        if (!self)
            co_return;
    }
    // Stopped before the sweep began: nothing of the list changes.
    if (m_cancelRequested)
        co_return;
    m_runTags = savedTags();
    const ScanRunOptions options = optionsFor(m_tuningProfile);

    m_phase = ScanPhase::idle;
    m_progressDone = 0;
    m_progressTotal = 0;
    startClock();
    m_scanService.cancel();
    m_enrichment.cancel();
    m_queue.clear();
    m_activeEnrichments = 0;
    ++m_run;
    m_beforeRun.clear();
    for (const ScannedHostPtr &h : std::as_const(m_hosts)) {
        m_beforeRun.insert(h->ip, HostBeforeRun{h->state, h->latencyMs, h->stale});
        if (h->lastSeenAt || h->discoverySource == HostDiscoverySource::kelzoUdp || h->hasEnrichmentDetails() ||
            h->state == ScannedHostState::alive)
            h->stale = true;
    }
    notifyThrottled(true);

    const int count = int(addresses.size());
    m_phase = ScanPhase::subnet;
    m_progressDone = 0;
    m_progressTotal = count;
    m_statusMessage = QStringLiteral("Probing %1 address%2…").arg(count).arg(count == 1 ? QString() : QStringLiteral("es"));
    notifyThrottled(true);

    NetworkScanService::ScanArgs args;
    args.concurrency = options.probeConcurrency;
    if (m_services.probe) {
        args.probe = m_services.probe;
    } else {
        const HostProbe::Options probeOptions{options.probePorts, options.probeTimeout_ms, true, false};
        args.probe = [probeOptions](QString host) { return HostProbe::probe(std::move(host), probeOptions); };
    }
    args.onProgress = [self](int done, int total) {
        if (!self)
            return;
        self->m_progressDone = done;
        self->m_progressTotal = total;
        self->notifyThrottled();
    };
    args.onHostUpdated = [self, options](const ScannedHostPtr &host) {
        if (!self || !host)
            return;
        self->applyProbeUpdate(*host, options);
        self->notifyThrottled();
    };
    co_await m_scanService.scan(addresses, std::move(args));
    if (!self)
        co_return;

    if (m_cancelRequested) {
        restoreUnanswered();
        co_await saveSession();
        if (self)
            m_statusMessage = stoppedMessage();
        co_return;
    }
    // The sweep went through: what it did not see stays last seen.
    m_beforeRun.clear();
    for (const ScannedHostPtr &h : std::as_const(m_hosts)) {
        const auto tag = m_runTags.constFind(h->ip);
        h->existingDeviceTag = tag == m_runTags.cend() ? std::nullopt : std::optional<QString>(*tag);
    }

    if (m_autoEnrich) {
        if (options.enrichDuringSweep) {
            co_await waitForQueueToDrain();
            if (!self)
                co_return;
            if (!m_cancelRequested)
                CatalogIpMatcher::applyAll(m_hosts);
        } else {
            co_await batchEnrichment(options, EnrichmentTargets::withoutDetails);
            if (!self)
                co_return;
        }
    }
    if (m_cancelRequested) {
        co_await saveSession();
        if (self)
            m_statusMessage = stoppedMessage();
        co_return;
    }
    co_await saveSession();
    if (!self)
        co_return;
    const int alive = aliveCount();
    if (alive == 0) {
        m_statusMessage = QStringLiteral("No devices found");
    } else {
        QString text = QStringLiteral("Found %1 reachable").arg(alive);
        if (!m_autoEnrich && enrichableCount() > 0)
            text += QStringLiteral(" — use Enrich details for ports and web info");
        m_statusMessage = text;
    }
}

// Says which end is wrong and, for a range too large, how large it is.
void NetworkScannerController::refuseRange()
{
    const auto fieldProblem = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("Enter an address");
        if (!IpRange::parseOctets(text))
            return QStringLiteral("Not an IPv4 address");
        return std::nullopt;
    };
    m_rangeErrors.start = fieldProblem(m_startIp);
    m_rangeErrors.end = fieldProblem(m_endIp);
    QString detail;
    if (m_rangeErrors.any()) {
        QStringList parts;
        if (m_rangeErrors.start)
            parts << (m_startIp.isEmpty() ? QStringLiteral("Start IP is empty.")
                                          : QStringLiteral("Start IP \"%1\" is not an IPv4 address.").arg(m_startIp));
        if (m_rangeErrors.end)
            parts << (m_endIp.isEmpty() ? QStringLiteral("End IP is empty.")
                                        : QStringLiteral("End IP \"%1\" is not an IPv4 address.").arg(m_endIp));
        detail = parts.join(u' ');
    } else if (const qint64 span = IpRange::span(m_startIp, m_endIp).value_or(0); span < 1) {
        m_rangeErrors.end = QStringLiteral("Below the start address");
        detail = QStringLiteral("End IP %1 comes before Start IP %2.").arg(m_endIp, m_startIp);
    } else {
        const QString size = QStringLiteral("%1 addresses (max %2)").arg(countText(span)).arg(IpRange::kMaxAddresses);
        m_rangeErrors.start = size;
        m_rangeErrors.end = size;
        detail = QStringLiteral("%1 – %2 holds %3 addresses.").arg(m_startIp, m_endIp, countText(span));
    }
    m_errorMessage = QStringLiteral("Enter a valid IP range (max %1 addresses). ").arg(IpRange::kMaxAddresses) + detail;
}

void NetworkScannerController::restoreUnanswered()
{
    for (const ScannedHostPtr &h : std::as_const(m_hosts)) {
        const auto before = m_beforeRun.constFind(h->ip);
        if (before == m_beforeRun.cend())
            continue;
        h->state = before->state;
        h->latencyMs = before->latencyMs;
        h->stale = before->stale;
    }
    m_beforeRun.clear();
}

void NetworkScannerController::endRun()
{
    m_beforeRun.clear();
    // Whatever ended the run, no host is left probing.
    for (const ScannedHostPtr &h : std::as_const(m_hosts))
        if (h->state == ScannedHostState::probing)
            h->state = ScannedHostState::pending;
    m_queue.clear();
    m_activeEnrichments = 0;
    ++m_run;
    stopClock();
    m_isScanning = false;
    m_phase = ScanPhase::idle;
    notifyThrottled(true);
}

void NetworkScannerController::applyProbeUpdate(const ScannedHost &reported, const ScanRunOptions &options)
{
    ScannedHostPtr host = m_byIp.value(reported.ip);
    if (!host) {
        host = std::make_shared<ScannedHost>(reported.ip);
        const auto tag = m_runTags.constFind(reported.ip);
        if (tag != m_runTags.cend())
            host->existingDeviceTag = *tag;
        m_hosts.append(host);
        m_byIp.insert(host->ip, host);
    }
    // A host that answered keeps what it answered, whatever ends the run.
    if (reported.state == ScannedHostState::alive || reported.state == ScannedHostState::unreachable)
        m_beforeRun.remove(reported.ip);
    host->state = reported.state;
    host->latencyMs = reported.latencyMs;
    if (reported.discoverySource != HostDiscoverySource::none)
        host->discoverySource = reported.discoverySource;
    if (host->state == ScannedHostState::alive) {
        host->stale = false;
        host->lastSeenAt = QDateTime::currentDateTime();
        if (m_autoEnrich) {
            host->enrichmentAttempted = false;
            host->enriching = false;
        }
        scheduleEnrichment(host, options);
    } else if (host->state == ScannedHostState::unreachable) {
        if (holdsStaleValue(*host))
            host->stale = true;
    }
}

void NetworkScannerController::cancelScan()
{
    m_cancelRequested = true;
    m_queue.clear();
    m_activeEnrichments = 0;
    ++m_run;
    m_scanService.cancel();
    m_enrichment.cancel();
    if (!m_disposed) {
        m_statusMessage = stoppedMessage();
        notifyThrottled(true);
    }
}

QCoro::Task<void> NetworkScannerController::saveSession()
{
    if (!m_services.settings)
        co_return;
    ScannerSessionStore store(*m_services.settings);
    QStringList alive;
    for (const ScannedHostPtr &h : std::as_const(m_hosts))
        if (h->state == ScannedHostState::alive && !h->stale)
            alive.append(h->ip);
    co_await store.save(alive, switchCandidateIps());
}

// --- choices ---

void NetworkScannerController::selectTargetProfile(const QString &id)
{
    m_targetProfileId = id;
    const auto profile = TargetSweepCatalog::byId(id);
    if (profile && id != TargetSweepCatalog::kLocalWifiId) {
        m_startIp = profile->start;
        m_endIp = profile->end;
        m_rangeErrors = {};
        m_statusMessage = QStringLiteral("Target: ") + profile->label;
    }
    notifyNow();
}

void NetworkScannerController::detectLocalSubnet()
{
    m_targetProfileId = TargetSweepCatalog::kLocalWifiId;
    if (!m_services.network)
        return;
    const QString none = QStringLiteral("No Wi‑Fi or wired network address found on this computer — enter the range "
                                        "to scan");
    try {
        const auto address = localAddress(*m_services.network);
        const QString text = address ? address->address.toString() : QString();
        const auto subnet = IpRange::localSubnetFromHost(text);
        if (!address || text.isEmpty() || !subnet) {
            m_statusMessage = none;
            return;
        }
        m_startIp = subnet->start;
        m_endIp = subnet->end;
        m_rangeErrors = {};
        m_statusMessage = (address->wireless ? QStringLiteral("Using Wi‑Fi subnet from ")
                                             : QStringLiteral("Using subnet from ")) +
                          text;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Scanner: no local address:" << e.what();
        m_statusMessage = none;
    }
}

void NetworkScannerController::setStartIp(const QString &text)
{
    m_startIp = text.trimmed();
    m_rangeErrors = {};
    m_targetProfileId = TargetSweepCatalog::kCustomRangeId;
    notifyNow();
}

void NetworkScannerController::setEndIp(const QString &text)
{
    m_endIp = text.trimmed();
    m_rangeErrors = {};
    m_targetProfileId = TargetSweepCatalog::kCustomRangeId;
    notifyNow();
}

void NetworkScannerController::setScanProfile(ScanTuningProfile profile)
{
    m_tuningProfile = profile;
    notifyNow();
}

void NetworkScannerController::setAutoEnrich(bool value)
{
    m_autoEnrich = value;
    notifyNow();
}

void NetworkScannerController::setFilter(ScanResultsFilter filter)
{
    m_filter = filter;
    notifyNow();
}

void NetworkScannerController::toggleManaged(const ScannedHostPtr &host, bool value)
{
    host->managed = value;
    if (value && !host->productId)
        if (const auto suggested = suggestedProductForHost(*host))
            host->applyProductDefaults(*suggested);
    notifyNow();
}

void NetworkScannerController::setHostProduct(const ScannedHostPtr &host, const ProductItem &product)
{
    host->applyProductDefaults(product);
    host->managed = true;
    notifyNow();
}

void NetworkScannerController::applySuggestedProduct(const ScannedHostPtr &host)
{
    if (const auto suggested = suggestedProductForHost(*host))
        setHostProduct(host, *suggested);
}

void NetworkScannerController::setHostTag(const ScannedHostPtr &host, const QString &tag)
{
    host->tag = tag;
    notifyNow();
}

void NetworkScannerController::setHostCredentials(const ScannedHostPtr &host, std::optional<QString> password,
                                                  std::optional<QString> username)
{
    if (password)
        host->password = *password;
    if (username)
        host->username = *username;
    notifyNow();
}

void NetworkScannerController::clearMarks()
{
    for (const ScannedHostPtr &h : std::as_const(m_hosts))
        h->managed = false;
    notifyNow();
}

void NetworkScannerController::clearStaleEntries()
{
    m_hosts.removeIf([](const ScannedHostPtr &h) { return h->stale; });
    reindex();
    m_statusMessage = QStringLiteral("Last-seen entries cleared");
    notifyNow();
}

QCoro::Task<void> NetworkScannerController::clearAllResults()
{
    QPointer<NetworkScannerController> self(this);
    m_hosts.clear();
    m_byIp.clear();
    co_await saveSession();
    if (!self)
        co_return;
    m_statusMessage = QStringLiteral("Results cleared — next scan starts fresh");
    notifyNow();
}

void NetworkScannerController::dismissError()
{
    m_errorMessage.reset();
    m_rangeErrors = {};
    notifyNow();
}

} // namespace kelzo::scanner
