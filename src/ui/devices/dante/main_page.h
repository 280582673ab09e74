#pragma once

// The Dante controller page: a banner with the discovery phase and the ARC
// dialect, the actions menu, the Devices tab (found and manually added
// devices, favourites, a name filter) and the Routing tab, where each receive
// channel is routed to a transmit channel one by one or in bulk runs, with
// route sheets, presets and a last-known snapshot. It owns the Dante device
// it works with; everything it remembers goes through the session store.
#include "core/dante/dante_route_applier.h"
#include "core/dante/dante_route_preset.h"
#include "core/dante/dante_session_store.h"
#include "core/dante/device.h"
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/device_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class BusySpinner;
}

namespace kelzo::dante {

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    using SubMap = DanteSessionStore::SubMap;
    using BulkRun = std::function<QCoro::Task<DanteRouteApplyResult>(DanteRouteApplier::OnProgress,
                                                                     DanteRouteApplier::IsCancelled)>;

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }
    DanteSessionStore &store() const { return *m_store; }

    // What the page shows, for its tests.
    DanteDiscoveryPhase phase() const { return m_phase; }
    const QList<DanteDiscoveredDevice> &devices() const { return m_devices; }
    QList<DanteDiscoveredDevice> filtered() const;
    QString filterText() const { return m_filter; }
    const QSet<QString> &favorites() const { return m_favorites; }
    const SubMap &optimistic() const { return m_optimistic; }
    const SubMap &lastKnown() const { return m_lastKnown; }
    const QList<DanteRoutePreset> &presets() const { return m_presets; }
    DanteProtocolVersion version() const { return m_version; }
    bool versionPinned() const { return m_versionPinned; }
    bool showArcDebug() const { return m_showArcDebug; }
    QString arcDebug(const QString &rxKey) const { return m_arcDebug.value(rxKey); }
    std::optional<QString> bulkProgress() const { return m_bulkProgress; }
    bool bulkStopRequested() const { return m_bulkStop; }
    bool isBusy() const { return !m_busyRows.isEmpty() || m_probing || m_bulkProgress.has_value(); }
    bool isRowBusy(const QString &rxKey) const { return m_busyRows.contains(rxKey); }
    // How many times the manual devices were written to the record.
    int manualDeviceWrites() const { return m_manualWrites; }
    // The banner's second line before the dialect: the discovery's phase, or
    // on the demo that it shows sample devices.
    QString phaseLabel() const;
    bool isDemo() const;
    // The rows of the Routing tab: receive channels of shown devices with an address.
    QList<DanteRxEndpoint> routingRows() const;
    QList<DanteTxEndpoint> routingChoices() const;

    QWidget *banner() const { return m_banner; }
    QPushButton *bulkStopButton() const { return m_stopBulk; }
    QToolButton *addButton() const { return m_add; }

    // The app bar's "Stop": the bulk run stops before its next entry.
    void requestBulkStop();

    QCoro::Task<> _startDiscovery();
    QCoro::Task<> _stopDiscovery();
    QCoro::Task<> _refreshDiscovery();
    QCoro::Task<> _setVersion(DanteProtocolVersion version);
    QCoro::Task<> _probeArcFraming();
    QCoro::Task<> _addManual();
    QCoro::Task<> _removeDevice(DanteDiscoveredDevice device);
    QCoro::Task<> _toggleFavorite(QString name);
    QCoro::Task<> _onFilterChanged(QString text);

    QCoro::Task<> _subscribeRow(DanteRxEndpoint rx, DanteTxEndpoint tx);
    QCoro::Task<> _clearRow(DanteRxEndpoint rx);
    QCoro::Task<> _reverifyRow(DanteRxEndpoint rx);
    QCoro::Task<> _runBulk(bool clearing, QString label, BulkRun run);
    QCoro::Task<> _clearAllVisibleRx();
    QCoro::Task<> _importRoutes();
    QCoro::Task<> _exportRoutes();
    QCoro::Task<> _reapplyCurrentSheet();
    QCoro::Task<> _applyPresetFlow();
    QCoro::Task<> _savePresetFromCurrent();
    QCoro::Task<> _snapshotLastKnown();
    QCoro::Task<> _showDiffVsLastKnown();

    static QString confidenceWord(DanteSubConfidence confidence);
    static QString _formatArcDebug(const std::optional<DanteArcExchangeResult> &write,
                                   const std::optional<DanteArcExchangeResult> &query);

Q_SIGNALS:
    // A row's busy mark came (its first exchange started) or went (its last ended).
    void rowBusyChanged(const QString &rxKey, bool busy);

protected:
    QList<MenuEntry> menuEntries() override;

private:
    void startUp(const DevicePageArguments &arguments);
    void onDevices(const QList<DanteDiscoveredDevice> &devices);
    void _maybeAutoDialect(const QList<DanteDiscoveredDevice> &devices);
    QCoro::Task<> _persistManuals();
    // Through the store the run took before it started; the page, if still there, shows the result.
    static QCoro::Task<> _mergeApplyResult(QPointer<MainPage> self, std::shared_ptr<DanteSessionStore> store,
                                           DanteRouteApplyResult result, bool clearing);
    void _snack(const QString &text);
    void rebuild();
    void updateCountLine();
    void buildBanner();
    void updateBanner();
    // Discovery is starting or scanning, and not the demo's (which never ends).
    bool scanningShown() const;
    void updateAppBar();
    QWidget *makeDevicesTab(QWidget *parent);
    QWidget *makeRoutingTab(QWidget *parent);
    void fillDevices();
    void fillRouting();
    QWidget *deviceCard(const DanteDiscoveredDevice &device, QWidget *parent);
    QWidget *routingRow(const DanteRxEndpoint &row, const QList<DanteTxEndpoint> &choices, QWidget *parent);
    QColor confidenceColor(DanteSubConfidence confidence) const;
    void markRowBusy(const QString &key, bool busy);
    // Confirms with "Cancel" and the given button; any other close is no.
    QCoro::Task<bool> confirm(QString title, QString text, QString yes, bool emphasised);

    std::shared_ptr<Device> m_device;
    std::shared_ptr<DanteSessionStore> m_store;
    QMetaObject::Connection m_devicesEvents;
    QMetaObject::Connection m_phaseEvents;

    QList<DanteDiscoveredDevice> m_devices;
    DanteDiscoveryPhase m_phase = DanteDiscoveryPhase::idle;
    std::optional<QString> m_discoveryError;
    QString m_filter;
    QSet<QString> m_favorites;
    SubMap m_optimistic;
    SubMap m_lastKnown;
    QList<DanteRoutePreset> m_presets;
    DanteProtocolVersion m_version = DanteProtocolVersion::v4_4_1_3;
    bool m_versionPinned = false;
    bool m_showArcDebug = false;
    QMap<QString, QString> m_arcDebug;
    // Each row's operation marks its own key; the same key twice counts twice.
    QMap<QString, int> m_busyRows;
    bool m_probing = false;
    std::optional<QString> m_bulkProgress;
    bool m_bulkStop = false;
    // The manual devices as last written, so unchanged lists are not written again.
    QList<DanteManualEntry> m_storedManuals;
    int m_manualWrites = 0;
    QSet<QString> m_expanded;
    bool m_listsQueued = false;

    QWidget *m_banner = nullptr;
    QWidget *m_bannerIcon = nullptr;
    BusySpinner *m_bannerSpinner = nullptr;
    QLabel *m_bannerLine = nullptr;
    QPushButton *m_bannerButton = nullptr;
    QPushButton *m_stopBulk = nullptr;
    QToolButton *m_add = nullptr;
    QPointer<QWidget> m_devicesList;
    QPointer<QLabel> m_countLine;
    QPointer<QWidget> m_routingHost;
};

} // namespace kelzo::dante
