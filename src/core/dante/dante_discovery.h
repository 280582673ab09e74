#pragma once

// Finds Dante devices by browsing the three service types they advertise and
// merges what each advertisement tells into one device per name. Devices
// entered by hand live in the same list, marked manual, and survive rescans.
#include "core/dante/dante_models.h"
#include "platform/dns_sd.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::dante {

enum class DanteDiscoveryPhase { idle, starting, scanning, stopped, error };

class DanteDiscovery : public QObject
{
    Q_OBJECT
public:
    static inline const QString kArcType = QStringLiteral("_netaudio-arc._udp");
    static inline const QString kChanType = QStringLiteral("_netaudio-chan._udp");
    static inline const QString kCmcType = QStringLiteral("_netaudio-cmc._udp");

    // The browser each start browses through; none (no browsing on this
    // system): start then fails.
    using BrowserSource = std::function<DnsSdBrowser *()>;

    explicit DanteDiscovery(DnsSdBrowser *browser, QObject *parent = nullptr);
    explicit DanteDiscovery(BrowserSource browser, QObject *parent = nullptr);
    ~DanteDiscovery() override;

    // Sorted by name, compared lower-cased.
    QList<DanteDiscoveredDevice> devices() const;
    DanteDiscoveryPhase phase() const { return m_phase; }
    std::optional<QString> error() const { return m_error; }

    // Throws KelzoException when the browsers cannot start (phase error).
    QCoro::Task<> start();
    QCoro::Task<> stop();
    // Forgets every discovered device, keeps the manual ones, and browses anew.
    QCoro::Task<> refresh();
    QCoro::Task<> dispose();

    // An absent address keeps the one already known.
    void upsertManual(const QString &name, const std::optional<QString> &ip);
    void seedManualDevices(const QList<DanteDiscoveredDevice> &devices);
    void remove(const QString &name);

Q_SIGNALS:
    // Each carries the new sorted list; none after dispose.
    void devicesChanged(const QList<kelzo::dante::DanteDiscoveredDevice> &devices);
    // Sent on every phase change call, also when the phase stays the same.
    void phaseChanged(kelzo::dante::DanteDiscoveryPhase phase);

private:
    enum Kind { Arc = 0, Chan = 1, Cmc = 2 };

    void setPhase(DanteDiscoveryPhase phase, std::optional<QString> error = std::nullopt);
    void sendDevices();
    void tearDown();
    void onResolved(Kind kind, const DnsSdService &service);
    void merge(const QString &name, const std::function<DanteDiscoveredDevice(const DanteDiscoveredDevice &)> &update);

    BrowserSource m_browser;
    QMap<QString, DanteDiscoveredDevice> m_devices;
    DanteDiscoveryPhase m_phase = DanteDiscoveryPhase::idle;
    std::optional<QString> m_error;
    std::array<std::unique_ptr<DnsSdBrowse>, 3> m_browses;
    bool m_disposed = false;
};

} // namespace kelzo::dante
