#pragma once

// Finds Apple TVs on the local network by their Companion service and keeps
// one entry per address with the service name and the Companion port.
// Entries are never removed; a later answer for an address replaces the
// earlier one.
#include "platform/dns_sd.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace kelzo::appletv {

struct AppleTvDiscoveredDevice {
    QString name;
    // The first IPv4 address of the service, or its first address when it has no IPv4 one.
    QString address;
    int port = 0;

    bool operator==(const AppleTvDiscoveredDevice &) const = default;
};

class AppleTvDiscovery : public QObject
{
    Q_OBJECT
public:
    static inline const QString kServiceType = QStringLiteral("_companion-link._tcp");
    // How long the controller browses for a moved port, and the hub's LAN sweep for new devices.
    static constexpr int kPortRefreshBrowse_ms = 2000;
    static constexpr int kSweepBrowse_ms = 3000;

    // browser may be null (no DNS-SD on this system): start then throws.
    explicit AppleTvDiscovery(DnsSdBrowser *browser, QObject *parent = nullptr);
    ~AppleTvDiscovery() override;

    // Throws KelzoException when browsing cannot start; the discovery is then stopped.
    QCoro::Task<> start();
    // Stops browsing; what was found stays.
    QCoro::Task<> stop();
    // Stops browsing; no devicesChanged follows.
    QCoro::Task<> dispose();
    // Browses for the duration and returns what is known then; the caller disposes.
    QCoro::Task<QList<AppleTvDiscoveredDevice>> browse(int duration_ms);

    // Sorted by name, compared lower-cased.
    QList<AppleTvDiscoveredDevice> devices() const;
    bool isStarted() const { return m_started; }


Q_SIGNALS:
    // After every change and once when browsing starts; none after dispose().
    void devicesChanged(const QList<kelzo::appletv::AppleTvDiscoveredDevice> &devices);

private:
    void onResolved(const DnsSdService &service);
    void emitDevices();
    static std::optional<QString> firstIp(const DnsSdService &service);

    DnsSdBrowser *m_browser;
    QMap<QString, AppleTvDiscoveredDevice> m_devices;
    std::unique_ptr<DnsSdBrowse> m_browse;
    bool m_started = false;
    bool m_disposed = false;
};

} // namespace kelzo::appletv

Q_DECLARE_METATYPE(kelzo::appletv::AppleTvDiscoveredDevice)
