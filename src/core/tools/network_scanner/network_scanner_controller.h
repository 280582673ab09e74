#pragma once

// The state and logic behind the network scanner page: the range and options
// chosen, sweeps with enrichment, the hosts found across sweeps (last-seen and
// stale marks), the user's import choices, imports and the last-scan summary.
// Every change of state ends in changed(), at once or throttled to one per
// 75 ms; dispose() ends the work and silences it.
#include "core/data/product_item.h"
#include "core/tools/network_scanner/device_import.h"
#include "core/tools/network_scanner/host_enrichment_service.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "core/tools/network_scanner/scan_run_options.h"
#include "core/tools/network_scanner/scanned_host.h"
#include "core/tools/network_scanner/scanner_notify_clock.h"
#include "core/tools/network_scanner/target_sweep_profile.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class AppData;
class DeviceData;
class NetworkInfo;
class ProductData;
} // namespace kelzo

namespace kelzo::scanner {

enum class ScanPhase { idle, subnet, enriching };

// The marks that count (ScannedHost::holdsMark) and those of them ready to
// import, taken in one pass so that the two never tell different stories.
struct MarkCounts {
    int marked = 0;
    int importable = 0;
};
enum class ScanResultsFilter { all, alive, managed, inList };

// What is wrong with each end of the range a scan was refused for.
struct RangeFieldErrors {
    std::optional<QString> start;
    std::optional<QString> end;
    bool any() const { return start || end; }
    bool operator==(const RangeFieldErrors &) const = default;
};

// What the controller works with; the page fills it from its application context.
struct NetworkScannerServices {
    DeviceData *devices = nullptr;
    ProductData *catalog = nullptr;
    AppData *settings = nullptr;
    // The computer's addresses; none: the range is never filled from them.
    const NetworkInfo *network = nullptr;
    // Awaited before every sweep, where the system asks for local network access.
    std::function<QCoro::Task<void>()> localNetworkPermission;
    // Replaces the sweep's TCP probe (tests).
    NetworkScanService::Probe probe;
    // Replaces the system resolver's reverse name lookup (tests).
    HostEnrichmentService::ReverseLookup reverseName;
    // Replaces DeviceListImporter over `devices` (tests).
    std::function<QCoro::Task<DeviceImportResult>(QList<DeviceImportDraft>)> importDrafts;
    // The options of a profile; default ScanRunOptions::forProfile.
    std::function<ScanRunOptions(ScanTuningProfile)> runOptions;
    // Default: the steady clock.
    std::shared_ptr<ScannerNotifyClock> clock;
};

class NetworkScannerController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kThrottle_ms = 75;
    static constexpr int kClock_ms = 1000;
    static constexpr int kDrainPoll_ms = 50;

    explicit NetworkScannerController(NetworkScannerServices services, QObject *parent = nullptr);
    ~NetworkScannerController() override;

    // --- state ---
    const QString &startIp() const { return m_startIp; }
    const QString &endIp() const { return m_endIp; }
    const QString &targetProfileId() const { return m_targetProfileId; }
    ScanTuningProfile tuningProfile() const { return m_tuningProfile; }
    bool autoEnrich() const { return m_autoEnrich; }
    const QList<ProductItem> &products() const { return m_products; }
    const QList<ScannedHostPtr> &hosts() const { return m_hosts; }
    ScanResultsFilter filter() const { return m_filter; }
    bool isScanning() const { return m_isScanning; }
    bool isImporting() const { return m_isImporting; }
    ScanPhase phase() const { return m_phase; }
    bool cancelRequested() const { return m_cancelRequested; }
    int progressDone() const { return m_progressDone; }
    int progressTotal() const { return m_progressTotal; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    // Set with the range error of startScan, cleared by an edit of the range.
    const RangeFieldErrors &rangeFieldErrors() const { return m_rangeErrors; }
    bool isDisposed() const { return m_disposed; }

    // --- derived ---
    const QList<ScannedHostPtr> &visibleHosts();
    // Whether the host belongs in visibleHosts under the current filter now.
    bool passesFilter(const ScannedHost &host) const;
    int aliveCount() const;
    int enrichableCount() const;
    bool canEnrichDetails() const;
    int enrichingCount() const;
    int probingCount() const;
    MarkCounts markCounts() const;
    int markedCount() const { return markCounts().marked; }
    int importableCount() const { return markCounts().importable; }
    int staleCount() const;
    QList<DeviceImportPreview> importPreviews() const;
    QStringList switchCandidateIps() const;
    std::chrono::milliseconds scanElapsed() const;
    std::optional<TargetSweepProfile> activeTargetProfile() const;
    std::optional<ProductItem> suggestedProductForHost(const ScannedHost &host) const;
    std::optional<ProductItem> productForHost(const ScannedHost &host) const;
    // A stale host keeps what it showed: it was seen, found over UDP or enriched.
    static bool holdsStaleValue(const ScannedHost &host);

    // --- operations ---
    QCoro::Task<void> initialize();
    void dispose();
    QCoro::Task<void> startScan();
    void cancelScan();
    QCoro::Task<void> enrichDiscoveredHosts();
    // None when nothing was importable. A store error ends the import with its
    // text in errorMessage.
    QCoro::Task<std::optional<DeviceImportResult>> importMarked();

    void selectTargetProfile(const QString &id);
    // No notification of its own.
    void detectLocalSubnet();
    void setStartIp(const QString &text);
    void setEndIp(const QString &text);
    void setScanProfile(ScanTuningProfile profile);
    void setAutoEnrich(bool value);
    void setFilter(ScanResultsFilter filter);

    void toggleManaged(const ScannedHostPtr &host, bool value);
    void setHostProduct(const ScannedHostPtr &host, const ProductItem &product);
    void applySuggestedProduct(const ScannedHostPtr &host);
    void setHostTag(const ScannedHostPtr &host, const QString &tag);
    void setHostCredentials(const ScannedHostPtr &host, std::optional<QString> password,
                            std::optional<QString> username);

    void clearMarks();
    void clearStaleEntries();
    QCoro::Task<void> clearAllResults();
    void dismissError();

    QString stoppedMessage() const;

Q_SIGNALS:
    void changed();

private:
    void notifyNow();
    void notifyThrottled(bool force = false);
    void flush();
    void startClock();
    void stopClock();
    QHash<QString, QString> savedTags() const;
    void applyProbeUpdate(const ScannedHost &reported, const ScanRunOptions &options);
    void scheduleEnrichment(const ScannedHostPtr &host, const ScanRunOptions &options);
    void pumpQueue(const ScanRunOptions &options);
    QCoro::Task<void> runEnrichment(ScannedHostPtr host, ScanRunOptions options);
    QCoro::Task<void> waitForQueueToDrain();
    QCoro::Task<void> batchEnrichment(ScanRunOptions options, EnrichmentTargets which);
    QCoro::Task<void> saveSession();
    QCoro::Task<void> runSweep(QStringList addresses);
    void endRun();
    void restoreUnanswered();
    void reindex();
    ScanRunOptions optionsFor(ScanTuningProfile profile) const;
    void refuseRange();
    void refreshDeviceTags();

    NetworkScannerServices m_services;
    NetworkScanService m_scanService;
    HostEnrichmentService m_enrichment;
    std::shared_ptr<ScannerNotifyClock> m_clock;
    QTimer m_scanClock;
    std::optional<qint64> m_scanStartedAt_ms;
    std::optional<qint64> m_lastNotifyAt_ms;

    // Filled from the computer's own network, else left for the user.
    QString m_startIp;
    QString m_endIp;
    QString m_targetProfileId = QStringLiteral("local-wifi");
    ScanTuningProfile m_tuningProfile = ScanTuningProfile::fast;
    bool m_autoEnrich = true;
    QList<ProductItem> m_products;
    QList<ScannedHostPtr> m_hosts;
    QHash<QString, ScannedHostPtr> m_byIp;
    ScanResultsFilter m_filter = ScanResultsFilter::alive;
    bool m_isScanning = false;
    bool m_isImporting = false;
    ScanPhase m_phase = ScanPhase::idle;
    bool m_cancelRequested = false;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_statusMessage;
    RangeFieldErrors m_rangeErrors;

    QList<ScannedHostPtr> m_visible;
    bool m_visibleValid = false;
    bool m_disposed = false;
    QList<ScannedHostPtr> m_queue;
    int m_activeEnrichments = 0;
    // Grows with every run, so a queued enrichment of an earlier run never
    // counts against a later one.
    int m_run = 0;
    QHash<QString, QString> m_runTags;
    // What each host known before the running sweep showed then, until it
    // answers or fails to in it: a stopped sweep gives the hosts it never
    // reached back what they showed, marks and all.
    struct HostBeforeRun {
        ScannedHostState state;
        std::optional<int> latencyMs;
        bool stale;
    };
    QHash<QString, HostBeforeRun> m_beforeRun;
};

} // namespace kelzo::scanner
