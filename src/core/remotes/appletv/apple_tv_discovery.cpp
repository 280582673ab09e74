/*
 * Collects Apple TVs that a DNS-SD browse resolves and reports the sorted list after each one.
 * start() opens the browse, onResolved() files each service under its address, and emitDevices()
 * passes the list on until dispose() silences it. browse() wraps this into a single timed search.
 * stop() keeps the devices found so far and allows another start(), while dispose() is final.
 */
#include "core/remotes/appletv/apple_tv_discovery.h"

#include "core/common/error_text.h"
#include "core/common/ipv4_text.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <exception>

namespace kelzo::appletv {

// The browser may be null; start() then throws.
AppleTvDiscovery::AppleTvDiscovery(DnsSdBrowser *browser, QObject *parent) : QObject(parent), m_browser(browser) {}

AppleTvDiscovery::~AppleTvDiscovery()
{
    if (m_browse)
        m_browse->stop();
}

QList<AppleTvDiscoveredDevice> AppleTvDiscovery::devices() const
{
    QList<AppleTvDiscoveredDevice> list = m_devices.values();
    // Names are compared without regard to case, and equal names keep the order the container gave
    // them.
    std::stable_sort(list.begin(), list.end(), [](const AppleTvDiscoveredDevice &a, const AppleTvDiscoveredDevice &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return list;
}

// Prefers IPv4: an IPv6 address followed by an IPv4 one gives the latter. Without any IPv4 the
// first address is used. The single address field counts only when the list is empty.
std::optional<QString> AppleTvDiscovery::firstIp(const DnsSdService &service)
{
    QStringList addresses;
    for (const QHostAddress &address : service.addresses)
        addresses.append(address.toString());
    if (addresses.isEmpty() && !service.address.isNull())
        addresses.append(service.address.toString());
    if (addresses.isEmpty())
        return std::nullopt;
    const auto ipv4 = std::find_if(addresses.cbegin(), addresses.cend(), [](const QString &address) { return isIpv4(address); });
    return ipv4 != addresses.cend() ? *ipv4 : addresses.first();
}

void AppleTvDiscovery::emitDevices()
{
    if (!m_disposed)
        Q_EMIT devicesChanged(devices());
}

void AppleTvDiscovery::onResolved(const DnsSdService &service)
{
    const std::optional<QString> address = firstIp(service);
    if (!address || service.port == 0)
        return;
    // Keyed by address, so a service resolved again replaces its entry instead of adding a second
    // one.
    m_devices.insert(*address, AppleTvDiscoveredDevice{service.name, *address, int(service.port)});
    emitDevices();
}

QCoro::Task<> AppleTvDiscovery::start()
{
    if (m_started || m_disposed)
        co_return;
    // Set before the work starts, so that a repeated call returns at once.
    m_started = true;
    std::exception_ptr failure;
    try {
        if (!m_browser)
            throw KelzoException(QStringLiteral("DNS-SD browsing is not available on this system"));
        m_browse = m_browser->startBrowse({kServiceType});
        connect(m_browse.get(), &DnsSdBrowse::serviceResolved, this,
                [this](const DnsSdService &service) { onResolved(service); });
    } catch (const std::exception &e) {
        const auto *known = dynamic_cast<const KelzoException *>(&e);
        qDebug().noquote() << "AppleTv: discovery could not start -"
                           << (known ? known->message() : errorText(e));
        // Kept for later because C++ allows no co_await inside a catch block. The stop() below
        // resets m_started, so the caller may try again after the error.
        failure = std::current_exception();
    }
    if (failure) {
        co_await stop();
        std::rethrow_exception(failure);
    }
    emitDevices();
}

QCoro::Task<> AppleTvDiscovery::stop()
{
    if (m_browse) {
        // Disconnected before stopping, so no late result reaches onResolved().
        m_browse->disconnect(this);
        m_browse->stop();
        m_browse.reset();
    }
    m_started = false;
    co_return;
}

QCoro::Task<> AppleTvDiscovery::dispose()
{
    co_await stop();
    m_disposed = true;
}

// Also ends a browse that was already running when it was called. After dispose(), start() does
// nothing, but the full duration is still waited out.
QCoro::Task<QList<AppleTvDiscoveredDevice>> AppleTvDiscovery::browse(int duration_ms)
{
    QPointer<AppleTvDiscovery> self(this);
    co_await start();
    if (!self)
        co_return {};
    co_await QCoro::sleepFor(std::chrono::milliseconds(duration_ms));
    // The object may have been deleted during the sleep.
    if (!self)
        co_return {};
    const QList<AppleTvDiscoveredDevice> found = self->devices();
    co_await self->stop();
    co_return found;
}

} // namespace kelzo::appletv
