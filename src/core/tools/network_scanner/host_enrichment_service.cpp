#include "core/tools/network_scanner/host_enrichment_service.h"

#include "core/tools/network_scanner/catalog_ip_matcher.h"
#include "core/tools/network_scanner/host_enrichment_probes.h"
#include "core/tools/network_scanner/scan_abort.h"
#include "core/tools/network_scanner/scanner_page_fetcher.h"

#include <QDebug>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <vector>

namespace kelzo::scanner {

namespace {

void report(const HostEnrichmentService::HostCallback &callback, const ScannedHostPtr &host)
{
    if (!callback)
        return;
    try {
        callback(host);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Scanner: enrichment callback failed:" << e.what();
    }
}

QUrl pageUrl(const QString &scheme, const QString &ip, int port, bool withPort)
{
    QString text = scheme + QStringLiteral("://") + ip;
    if (withPort)
        text += QStringLiteral(":%1").arg(port);
    return QUrl(text + QStringLiteral("/"));
}

struct PortCheck {
    int port;
    bool open;
};

QCoro::Task<PortCheck> checkPort(QString ip, quint16 port, int timeout_ms, std::shared_ptr<ScanAbort> abort)
{
    const bool open = co_await HostEnrichmentProbes::isPortOpen(ip, port, timeout_ms, abort.get());
    co_return PortCheck{port, open};
}

// The name, or none when the lookup fails or its own time is up; the host's
// other steps go on meanwhile.
QCoro::Task<void> lookUpName(HostEnrichmentService::ReverseLookup lookup, ScannedHostPtr host,
                             HostEnrichmentService::HostCallback onUpdate, std::shared_ptr<ScanAbort> abort)
{
    std::optional<QString> name;
    try {
        name = co_await lookup(host->ip, abort.get());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Scanner: name lookup of" << host->ip << "failed:" << e.what();
    }
    host->reverseHostname = name;
    report(onUpdate, host);
}

} // namespace

HostEnrichmentService::HostEnrichmentService(ArpTable arp, ReverseLookup reverseName)
    : m_state(std::make_shared<State>())
{
    m_state->arp = std::move(arp);
    m_state->fetcher = std::make_shared<ScannerPageFetcher>();
    m_state->reverseName = reverseName ? std::move(reverseName) : ReverseLookup(&HostEnrichmentProbes::reverseName);
    m_state->runAbort = std::make_shared<ScanAbort>();
}

HostEnrichmentService::~HostEnrichmentService() = default;

void HostEnrichmentService::beginRun()
{
    m_state->cancelled = false;
    if (m_state->runAbort->fired())
        m_state->runAbort = std::make_shared<ScanAbort>();
}

void HostEnrichmentService::cancel()
{
    m_state->cancelled = true;
    m_state->runAbort->fire();
}

QCoro::Task<void> HostEnrichmentService::enrichHost(ScannedHostPtr host, HostCallback onUpdate, ScanRunOptions options)
{
    return enrichOne(m_state, std::move(host), std::move(onUpdate), std::move(options));
}

QCoro::Task<void> HostEnrichmentService::enrichOne(std::shared_ptr<State> state, ScannedHostPtr host,
                                                   HostCallback onUpdate, ScanRunOptions options)
{
    if (!host || state->cancelled || host->state != ScannedHostState::alive)
        co_return;
    const QString ip = host->ip;
    // Fires on a cancel of this run or when the host's time is up.
    const auto abort = std::make_shared<ScanAbort>();
    abort->follow(state->runAbort);
    if (options.hostDeadline_ms() > 0)
        abort->fireAfter(options.hostDeadline_ms());
    const auto stopped = [&] { return state->cancelled || abort->fired(); };
    host->enriching = true;
    host->enrichmentAttempted = true;
    // A run that did not go through every step leaves the host to the next one.
    const auto finish = [&] {
        host->enriching = false;
        if (stopped())
            host->enrichmentAttempted = false;
        report(onUpdate, host);
    };
    std::optional<QCoro::Task<void>> naming;
    try {
        CatalogIpMatcher::applyTo(*host);
        report(onUpdate, host);

        // A resolver whose name server does not answer may keep a lookup for
        // many seconds: it gets a short time of its own and holds up no fetch.
        const auto nameAbort = std::make_shared<ScanAbort>();
        nameAbort->follow(abort);
        nameAbort->fireAfter(options.nameLookupTimeout_ms);
        naming.emplace(lookUpName(state->reverseName, host, onUpdate, nameAbort));

        std::vector<QCoro::Task<PortCheck>> checks;
        for (quint16 port : std::as_const(options.enrichPorts)) {
            if (stopped())
                break;
            checks.push_back(checkPort(ip, port, options.connectTimeout_ms, abort));
        }
        QList<int> open;
        for (auto &check : checks) {
            const PortCheck result = co_await std::move(check);
            if (result.open)
                open.append(result.port);
        }
        std::sort(open.begin(), open.end());
        host->openPorts = open;
        report(onUpdate, host);
        if (stopped()) {
            co_await std::move(*naming);
            finish();
            co_return;
        }

        host->macAddress = state->arp.lookupMacAddress(ip);
        report(onUpdate, host);

        const std::shared_ptr<ScannerPageFetcher> fetcher = state->fetcher;
        struct Page {
            int port;
            const char *scheme;
            bool withPort;
            bool tls;
        };
        const Page pages[] = {{80, "http", false, false},
                              {8080, "http", true, false},
                              {443, "https", false, true},
                              {8443, "https", true, true}};
        for (const Page &page : pages) {
            if (!open.contains(page.port) || stopped())
                continue;
            const HttpMeta meta =
                co_await fetcher->fetch(pageUrl(QString::fromLatin1(page.scheme), ip, page.port, page.withPort),
                                        options.httpTimeout_ms, abort.get());
            if (!host->httpTitle && meta.title)
                host->httpTitle = meta.title;
            if (!host->httpServer && meta.server)
                host->httpServer = meta.server;
            if (page.tls && !host->tlsSubject && !stopped())
                host->tlsSubject = co_await HostEnrichmentProbes::certificateSubject(
                    ip, quint16(page.port), options.connectTimeout_ms, abort.get());
        }
        report(onUpdate, host);

        if (open.contains(23) && !host->telnetBanner && !stopped())
            host->telnetBanner = co_await HostEnrichmentProbes::serviceBanner(
                ip, 23, options.connectTimeout_ms, options.bannerReadTimeout_ms, abort.get());
        if (open.contains(22) && !host->sshBanner && !stopped())
            host->sshBanner = co_await HostEnrichmentProbes::serviceBanner(
                ip, 22, options.connectTimeout_ms, options.bannerReadTimeout_ms, abort.get());
        report(onUpdate, host);
        co_await std::move(*naming);
    } catch (...) {
        host->enriching = false;
        throw;
    }
    finish();
}

QCoro::Task<void> HostEnrichmentService::enrichAll(QList<ScannedHostPtr> hosts, HostCallback onHostDone,
                                                   HostCallback onUpdate, ProgressCallback onProgress,
                                                   ScanRunOptions options, EnrichmentTargets which)
{
    const std::shared_ptr<State> state = m_state;
    beginRun();
    QList<ScannedHostPtr> targets;
    for (const ScannedHostPtr &host : std::as_const(hosts))
        if (host && (which == EnrichmentTargets::unfinished
                         ? host->awaitsEnrichment()
                         : host->state == ScannedHostState::alive && !host->hasEnrichmentDetails()))
            targets.append(host);
    const int total = int(targets.size());
    const int batch = std::max(1, options.enrichConcurrency);
    auto done = std::make_shared<int>(0);
    for (qsizetype offset = 0; offset < targets.size(); offset += batch) {
        if (state->cancelled)
            break;
        std::vector<QCoro::Task<void>> running;
        const qsizetype end = std::min(targets.size(), offset + batch);
        for (qsizetype i = offset; i < end; ++i) {
            if (state->cancelled)
                break;
            running.push_back(enrichOne(state, targets.at(i), onUpdate, options));
        }
        // Each host is counted when its own enrichment ends, in batch order.
        for (qsizetype i = 0; i < qsizetype(running.size()); ++i) {
            try {
                co_await std::move(running[size_t(i)]);
            } catch (const std::exception &e) {
                qWarning().noquote() << "Scanner: enrichment of" << targets.at(offset + i)->ip << "failed:" << e.what();
            }
            ++*done;
            if (onProgress) {
                try {
                    onProgress(*done, total);
                } catch (const std::exception &e) {
                    qWarning().noquote() << "Scanner: progress callback failed:" << e.what();
                }
            }
            report(onHostDone, targets.at(offset + i));
        }
    }
    if (!state->cancelled)
        CatalogIpMatcher::applyAll(hosts);
}

} // namespace kelzo::scanner
