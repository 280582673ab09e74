// Enriching reachable hosts, during a sweep and on request.
#include "core/tools/network_scanner/network_scanner_controller.h"

#include "core/common/detach.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <exception>

namespace kelzo::scanner {

void NetworkScannerController::scheduleEnrichment(const ScannedHostPtr &host, const ScanRunOptions &options)
{
    if (!m_autoEnrich || !options.enrichDuringSweep)
        return;
    if (host->state != ScannedHostState::alive || host->stale || host->enriching || host->hasEnrichmentDetails() ||
        m_queue.contains(host))
        return;
    m_enrichment.beginRun();
    m_queue.append(host);
    if (m_phase == ScanPhase::subnet && m_activeEnrichments == 0)
        m_phase = ScanPhase::enriching;
    pumpQueue(options);
}

void NetworkScannerController::pumpQueue(const ScanRunOptions &options)
{
    m_enrichment.beginRun();
    while (!m_cancelRequested && m_activeEnrichments < options.enrichConcurrency && !m_queue.isEmpty()) {
        const ScannedHostPtr host = m_queue.takeFirst();
        if (host->hasEnrichmentDetails())
            continue;
        ++m_activeEnrichments;
        detach(runEnrichment(host, options), QStringLiteral("Scanner: enrichment of ") + host->ip);
    }
}

QCoro::Task<void> NetworkScannerController::runEnrichment(ScannedHostPtr host, ScanRunOptions options)
{
    QPointer<NetworkScannerController> self(this);
    const int run = m_run;
    const HostEnrichmentService::HostCallback onUpdate = [self](const ScannedHostPtr &) {
        if (self)
            self->notifyThrottled();
    };
    try {
        co_await m_enrichment.enrichHost(host, onUpdate, options);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Scanner: enrichment of" << host->ip << "failed:" << e.what();
    }
    if (!self || run != self->m_run)
        co_return;
    --m_activeEnrichments;
    if (!m_cancelRequested)
        pumpQueue(options);
    notifyThrottled();
}

QCoro::Task<void> NetworkScannerController::waitForQueueToDrain()
{
    QPointer<NetworkScannerController> self(this);
    if (!m_queue.isEmpty() || m_activeEnrichments != 0) {
        m_phase = ScanPhase::enriching;
        m_statusMessage = QStringLiteral("Enriching reachable hosts…");
        notifyThrottled(true);
    }
    while ((!m_queue.isEmpty() || m_activeEnrichments > 0) && !m_cancelRequested) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(kDrainPoll_ms));
        if (!self)
            co_return;
    }
}

QCoro::Task<void> NetworkScannerController::batchEnrichment(ScanRunOptions options, EnrichmentTargets which)
{
    QPointer<NetworkScannerController> self(this);
    const int targets = int(std::count_if(m_hosts.cbegin(), m_hosts.cend(), [](const ScannedHostPtr &h) {
        return h->state == ScannedHostState::alive && !h->stale;
    }));
    if (targets == 0)
        co_return;
    m_phase = ScanPhase::enriching;
    m_statusMessage = QStringLiteral("Enriching %1 reachable host%2…").arg(targets).arg(targets == 1 ? QString() : QStringLiteral("s"));
    m_progressDone = 0;
    m_progressTotal = targets;
    notifyNow();
    const HostEnrichmentService::HostCallback onHost = [self](const ScannedHostPtr &) {
        if (self)
            self->notifyThrottled();
    };
    const HostEnrichmentService::ProgressCallback onProgress = [self](int done, int total) {
        if (!self)
            return;
        self->m_progressDone = done;
        self->m_progressTotal = total;
        self->notifyThrottled();
    };
    co_await m_enrichment.enrichAll(m_hosts, onHost, onHost, onProgress, options, which);
}

QCoro::Task<void> NetworkScannerController::enrichDiscoveredHosts()
{
    if (m_isScanning || m_isImporting)
        co_return;
    if (enrichableCount() == 0) {
        m_statusMessage = QStringLiteral("No reachable hosts need enrichment");
        notifyNow();
        co_return;
    }
    QPointer<NetworkScannerController> self(this);
    m_cancelRequested = false;
    m_isScanning = true;
    startClock();
    m_enrichment.cancel();
    m_queue.clear();
    m_activeEnrichments = 0;
    ++m_run;
    std::exception_ptr failure;
    try {
        // What the count offers: the hosts a sweep left without everything too.
        co_await batchEnrichment(optionsFor(m_tuningProfile), EnrichmentTargets::unfinished);
        if (self && !m_cancelRequested) {
            co_await saveSession();
            if (self)
                m_statusMessage = QStringLiteral("Enrichment complete · %1 reachable").arg(aliveCount());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        stopClock();
        m_isScanning = false;
        m_phase = ScanPhase::idle;
        notifyThrottled(true);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kelzo::scanner
