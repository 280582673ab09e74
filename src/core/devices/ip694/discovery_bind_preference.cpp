#include "core/devices/ip694/discovery_bind_preference.h"

#include "core/common/error_text.h"
#include "core/data/app_data.h"
#include "core/devices/ip694/local_ipv4.h"

#include <QDebug>
#include <exception>

namespace kelzo::ip694 {

namespace {

// A write error of the store (a full disk) is logged: the choice then holds
// for this session only.
QCoro::Task<void> store(AppData &settings, std::optional<QString> ip)
{
    QString failure;
    try {
        co_await settings.set(DiscoveryBindPreference::kSettingKey, ip.value_or(QString()).trimmed());
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!failure.isEmpty())
        qInfo().noquote() << QStringLiteral("DiscoveryBindPreference: cannot store the card choice: ") + failure;
}

} // namespace

QCoro::Task<std::optional<QString>> DiscoveryBindPreference::load() const
{
    AppData &settings = m_settings;
    const LocalIpv4 cards(m_network);
    const std::optional<QString> value = co_await settings.get(kSettingKey);
    const QString stored = value.value_or(QString()).trimmed();
    if (stored.isEmpty() || stored.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        co_return std::nullopt;
    if (cards.isLocalIpv4Present(stored))
        co_return stored;
    qInfo().noquote() << QStringLiteral("DiscoveryBindPreference: stale bind %1 — using Auto").arg(stored);
    co_await store(settings, std::nullopt);
    co_return std::nullopt;
}

QCoro::Task<void> DiscoveryBindPreference::save(std::optional<QString> ip) const
{
    co_await store(m_settings, std::move(ip));
}

QCoro::Task<Ip694UdpClient> DiscoveryBindPreference::createIp694Client() const
{
    const NetworkInfo *network = m_network;
    const std::optional<QString> preferred = co_await load();
    const Ip694ClientBind bind = LocalIpv4(network).resolveIp694ClientBind(preferred);
    co_return Ip694UdpClient(bind.bindLocalIp, bind.factorySubnetPrefix, network);
}

} // namespace kelzo::ip694
