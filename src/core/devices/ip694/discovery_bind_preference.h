#pragma once

// The user's choice of network card for the endpoints, kept in the setting
// "discovery_bind_local_ip" (empty or "auto": automatic), and the endpoint
// client made from it.
#include "core/devices/ip694/ip694_udp_client.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {
class AppData;
class NetworkInfo;
} // namespace kelzo

namespace kelzo::ip694 {

class DiscoveryBindPreference
{
public:
    static inline const QString kSettingKey = QStringLiteral("discovery_bind_local_ip");

    DiscoveryBindPreference(AppData &settings, const NetworkInfo *network) : m_settings(settings), m_network(network) {}

    // The stored address while this computer still has it; a stored address
    // that is gone is cleared (automatic choice resumes).
    QCoro::Task<std::optional<QString>> load() const;
    // None stores automatic choice.
    QCoro::Task<void> save(std::optional<QString> ip) const;
    // Reads the setting and the cards afresh on every call.
    QCoro::Task<Ip694UdpClient> createIp694Client() const;

private:
    AppData &m_settings;
    const NetworkInfo *m_network;
};

} // namespace kelzo::ip694
