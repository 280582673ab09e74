#include "core/tools/provisioning/ip_pool_allocator.h"

#include "core/tools/provisioning/ip_address_availability_probe.h"
#include "core/tools/provisioning/provision_job.h"
#include "platform/kelzo_exception.h"

#include <array>

namespace kelzo::provisioning {

struct IpPoolAllocator::State
{
    ProvisionJob &job;
    InUseProbe inUse;
    QSet<QString> claims;
};

namespace poolalloc {

std::array<int, 4> parseStrict(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    std::array<int, 4> out{};
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i) {
        out[size_t(i)] = parts.at(i).toInt(&ok);
        ok = ok && out[size_t(i)] >= 0 && out[size_t(i)] <= 255;
    }
    if (!ok)
        throw KelzoException(QStringLiteral("Invalid IPv4 address in pool: %1").arg(text));
    return out;
}

quint32 valueOf(const std::array<int, 4> &octets)
{
    return (quint32(octets[0]) << 24) | (quint32(octets[1]) << 16) | (quint32(octets[2]) << 8) | quint32(octets[3]);
}

QString textOf(quint32 v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xff).arg((v >> 8) & 0xff).arg(v & 0xff);
}

std::pair<QString, QString> rangeOf(const ProvisionJob &job, DeviceRole role)
{
    return role == DeviceRole::encoder ? std::pair{job.ipPools.encoderStart, job.ipPools.encoderEnd}
                                       : std::pair{job.ipPools.decoderStart, job.ipPools.decoderEnd};
}

} // namespace poolalloc

IpPoolAllocator::IpPoolAllocator(ProvisionJob &job, InUseProbe inUse)
    : m_state(std::shared_ptr<State>(new State{job, std::move(inUse), {}}))
{
    if (!m_state->inUse)
        m_state->inUse = [](QString address) { return IpAddressAvailabilityProbe::isAddressInUse(std::move(address)); };
}

QStringList IpPoolAllocator::poolIps(const ProvisionJob &job, DeviceRole role)
{
    const auto [start, end] = poolalloc::rangeOf(job, role);
    const quint32 first = poolalloc::valueOf(poolalloc::parseStrict(start));
    const quint32 last = poolalloc::valueOf(poolalloc::parseStrict(end));
    const bool gatewayTaken = job.endpointProductLine == EndpointProductLine::kv681;
    QStringList out;
    for (quint64 v = first; v <= last; ++v) {
        const quint32 host = quint32(v) & 0xff;
        if (host == 0 || host == 255 || (gatewayTaken && host == 1))
            continue;
        out.append(poolalloc::textOf(quint32(v)));
    }
    return out;
}

namespace poolalloc {

QSet<QString> held(const ProvisionJob &job, const QSet<QString> &claims, std::optional<int> ignoringPort)
{
    QSet<QString> out = claims;
    for (const DeviceRegistryEntry &e : job.registry) {
        if (ignoringPort && e.port == *ignoringPort)
            continue;
        const bool holds = e.status == ProvisioningStatus::provisioning || e.status == ProvisioningStatus::provisioned ||
                           e.status == ProvisioningStatus::verified;
        if (holds && e.assignedIp && !e.assignedIp->isEmpty())
            out.insert(*e.assignedIp);
    }
    for (const PortLedgerEntry &e : job.portLedger) {
        if (ignoringPort && e.port == *ignoringPort)
            continue;
        const QString ip = e.assignedIp.value_or(QString()).trimmed();
        if (PortLedgerEntry::isDone(e.status) && !ip.isEmpty())
            out.insert(ip);
    }
    return out;
}

} // namespace poolalloc

QSet<QString> IpPoolAllocator::heldIps(std::optional<int> ignoringPort) const
{
    return poolalloc::held(m_state->job, m_state->claims, ignoringPort);
}

QString IpPoolAllocator::peekNextIp(DeviceRole role) const
{
    const QSet<QString> held = heldIps();
    for (const QString &ip : poolIps(m_state->job, role))
        if (!held.contains(ip))
            return ip;
    throw KelzoException(QStringLiteral("IP pool exhausted"));
}

QString IpPoolAllocator::nextIp(DeviceRole role)
{
    const QString ip = peekNextIp(role);
    m_state->claims.insert(ip);
    return ip;
}

namespace poolalloc {

QCoro::Task<QString> claim(std::shared_ptr<IpPoolAllocator::State> state, IpPoolAllocator allocator, DeviceRole role,
                           int port, QString preferred)
{
    ProvisionJob &job = state->job;
    const QSet<QString> held = allocator.heldIps(port);
    QSet<QString> reclaimable(job.reclaimablePoolIps.cbegin(), job.reclaimablePoolIps.cend());
    preferred = preferred.trimmed();
    if (!preferred.isEmpty()) {
        const PortLedgerEntry *own = job.ledgerEntry(port);
        if (own && own->assignedIp.value_or(QString()).trimmed() == preferred)
            reclaimable.insert(preferred);
    }
    const QStringList pool = IpPoolAllocator::poolIps(job, role);
    const QSet<QString> inPool(pool.cbegin(), pool.cend());
    QStringList order;
    if (!preferred.isEmpty())
        order.append(preferred);
    for (const QString &ip : pool)
        if (ip != preferred)
            order.append(ip);
    for (const QString &ip : std::as_const(order)) {
        if (!inPool.contains(ip) || held.contains(ip))
            continue;
        bool taken = reclaimable.contains(ip);
        if (!taken) {
            const bool inUse = co_await state->inUse(ip);
            taken = !inUse;
        }
        if (taken) {
            state->claims.insert(ip);
            job.consumeReclaimablePoolIp(ip);
            co_return ip;
        }
    }
    throw KelzoException(QStringLiteral("IP pool exhausted (no free addresses in range)"));
}

} // namespace poolalloc

QCoro::Task<QString> IpPoolAllocator::claimNextAvailableIp(DeviceRole role, int port, QString preferred)
{
    return poolalloc::claim(m_state, *this, role, port, std::move(preferred));
}

QString IpPoolAllocator::nextMac(int port, DeviceRole role) const
{
    const int roleIndex = role == DeviceRole::encoder ? 0 : 1;
    const quint32 salt = quint32(m_state->job.macSalt) & 0xffff;
    const quint32 v = ((quint32(port) * 10 + quint32(roleIndex) + 1) & 0xffff) ^ salt;
    return QStringLiteral("00:0b:78:00:%1:%2")
        .arg(v >> 8, 2, 16, QLatin1Char('0'))
        .arg(v & 0xff, 2, 16, QLatin1Char('0'));
}

int IpPoolAllocator::provisionedCount(const ProvisionJob &job)
{
    int n = 0;
    for (const DeviceRegistryEntry &e : job.registry)
        if (e.role == DeviceRole::encoder && e.assignedIp && !e.assignedIp->isEmpty())
            ++n;
    return n;
}

QStringList IpPoolAllocator::planCapacityIssues(const ProvisionJob &job)
{
    QStringList out;
    if (job.ipPools.validate())
        return out;
    const QSet<QString> held = poolalloc::held(job, {}, std::nullopt);
    for (const DeviceRole role : {DeviceRole::encoder, DeviceRole::decoder}) {
        const PortPlanRole planRole = role == DeviceRole::encoder ? PortPlanRole::encoder : PortPlanRole::decoder;
        int unfinished = 0;
        for (const PortPlanEntry &e : PortPlan::activePortPlanEntries(job.portPlan))
            if (e.role == planRole && !job.portLedgerDone(e.port))
                ++unfinished;
        if (unfinished == 0)
            continue;
        int free = 0;
        for (const QString &ip : poolIps(job, role))
            if (!held.contains(ip))
                ++free;
        if (free >= unfinished)
            continue;
        const QString name = enumName(role);
        const auto [start, end] = poolalloc::rangeOf(job, role);
        out.append(QStringLiteral("%1 pool %2–%3 has %4 free address%5 but %6 unfinished %1%7 remain (%8 short). "
                                  "Widen the pool, clear done units, or plan fewer %1s.")
                       .arg(name, start, end)
                       .arg(free)
                       .arg(free == 1 ? QString() : QStringLiteral("es"))
                       .arg(unfinished)
                       .arg(unfinished == 1 ? QString() : QStringLiteral("s"))
                       .arg(unfinished - free));
    }
    return out;
}

} // namespace kelzo::provisioning
