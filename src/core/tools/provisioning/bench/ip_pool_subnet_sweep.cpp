#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"

#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/kv627/provisioning/ip681_telnet_client.h"
#include "core/devices/kv627/provisioning/ip687_http_client.h"
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/ip_range.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "core/tools/network_scanner/scanned_host.h"

#include <QRegularExpression>
#include <vector>
#include <algorithm>

namespace kelzo::provisioning {

using kv627::Ip687LansetParser;
using scanner::IpRange;

namespace {

const QString kChannelFactoryIp = QStringLiteral("192.168.0.200");
const QString kChannelScanPrefix = QStringLiteral("192.168.0.");

std::optional<qint64> ipValue(const QString &text)
{
    const auto octets = IpRange::parseOctets(text.trimmed());
    if (!octets)
        return std::nullopt;
    return IpRange::toInt32(*octets);
}

QHash<QString, const DeviceRegistryEntry *> registryByIp(const ProvisionJob &job)
{
    QHash<QString, const DeviceRegistryEntry *> out;
    for (const DeviceRegistryEntry &e : job.registry)
        if (e.assignedIp && !e.assignedIp->isEmpty())
            out.insert(*e.assignedIp, &e);
    return out;
}

bool inRange(const QString &ip, const QString &start, const QString &end)
{
    const auto v = ipValue(ip), s = ipValue(start), e = ipValue(end);
    return v && s && e && *v >= *s && *v <= *e;
}

QCoro::Task<std::optional<kv627::Ip687LanSettings>> readLanOf(const NetworkInfo *network, QString ip)
{
    kv627::Ip687HttpClient client(network, std::chrono::milliseconds(3000));
    co_return co_await client.readLanSettings(std::move(ip));
}

QCoro::Task<std::optional<kv627::Ip687LanSettings>> readConsoleOf(std::shared_ptr<kv627::Ip681TelnetPacer> pacer,
                                                                   QString ip)
{
    kv627::Ip681TelnetClientSettings settings;
    settings.port = 9999;
    settings.connectTimeout = std::chrono::milliseconds(8000);
    settings.commandWait = std::chrono::milliseconds(1200);
    settings.commandGap = std::chrono::milliseconds(1000);
    settings.connectSettle = std::chrono::milliseconds(300);
    settings.applyPollDelay = std::chrono::milliseconds(6000);
    settings.applyPollInterval = std::chrono::milliseconds(2000);
    settings.applyPollTimeout = std::chrono::milliseconds(45000);
    settings.closePause = std::chrono::milliseconds(500);
    kv627::Ip681TelnetClient client(std::move(pacer), settings);
    const std::optional<kv627::Ip681NetworkSettings> net = co_await client.readNetworkSettings(std::move(ip));
    if (!net)
        co_return std::nullopt;
    co_return kv627::Ip687LanSettings{.ip = net->ip, .mask = net->netmask, .mac = net->mac};
}

} // namespace

IpPoolSubnetSweep::IpPoolSubnetSweep(const NetworkInfo *network, std::shared_ptr<kv627::Ip681TelnetPacer> pacer,
                                     MakeIp694Client makeIp694Client)
    : m_network(network), m_makeIp694Client(std::move(makeIp694Client))
{
    identifier.network = network;
    identifier.readLan = [network](QString ip) { return readLanOf(network, std::move(ip)); };
    identifier.readConsole = [pacer](QString ip) { return readConsoleOf(pacer, std::move(ip)); };
}

IpPoolSubnetSweep::~IpPoolSubnetSweep() = default;

bool IpPoolSubnetSweep::compareIp(const QString &a, const QString &b)
{
    const auto va = ipValue(a), vb = ipValue(b);
    if (va && vb)
        return *va < *vb;
    return a < b;
}

QStringList IpPoolSubnetSweep::buildTargetIps(const ProvisionJob &job)
{
    QStringList out;
    for (const auto &[start, end] : {std::pair(job.ipPools.encoderStart, job.ipPools.encoderEnd),
                                     std::pair(job.ipPools.decoderStart, job.ipPools.decoderEnd)})
        if (const auto pool = IpRange::enumerate(start, end))
            out += *pool;
    const EndpointProductLine line = job.endpointProductLine;
    if (EndpointProductLineExt::usesDistinctFactoryIpsPerRole(line))
        out << job.factoryIpFor(DeviceRole::encoder) << job.factoryIpFor(DeviceRole::decoder);
    else if (line == EndpointProductLine::kv763tr)
        out << job.factoryIpFor(DeviceRole::decoder);
    out.removeAll(QString());
    out.removeDuplicates();
    std::sort(out.begin(), out.end(), compareIp);
    return out;
}

IpPoolSweepZone IpPoolSubnetSweep::zoneFor(const QString &ip, const ProvisionJob &job)
{
    const EndpointProductLine line = job.endpointProductLine;
    if (EndpointProductLineExt::usesDistinctFactoryIpsPerRole(line)) {
        if (ip == job.factoryIpFor(DeviceRole::encoder))
            return IpPoolSweepZone::factoryEncoder;
        if (ip == job.factoryIpFor(DeviceRole::decoder))
            return IpPoolSweepZone::factoryDecoder;
    } else if (line == EndpointProductLine::kv763tr) {
        if (ip == job.factoryIpFor(DeviceRole::decoder) || ip == job.factoryIpFor(DeviceRole::encoder))
            return IpPoolSweepZone::factoryDecoder;
    }
    if (inRange(ip, job.ipPools.encoderStart, job.ipPools.encoderEnd))
        return IpPoolSweepZone::encoderPool;
    if (inRange(ip, job.ipPools.decoderStart, job.ipPools.decoderEnd))
        return IpPoolSweepZone::decoderPool;
    return IpPoolSweepZone::encoderPool;
}

QString IpPoolSubnetSweep::mapIp694CandidateToBenchIp(const ip694::Ip694ScanCandidate &candidate,
                                                      const QSet<QString> &targets, const QString &factoryIp)
{
    const QString ip = candidate.address.value_or(QString()).trimmed();
    if (ip.isEmpty() || ip == kChannelFactoryIp || ip == factoryIp || (ip.startsWith(kChannelScanPrefix) && !targets.contains(ip)))
        return factoryIp;
    return ip;
}

Ip687DeviceIdentity IpPoolSubnetSweep::identityFromIp694Candidate(const ip694::Ip694ScanCandidate &candidate,
                                                                  EndpointProductLine line, IpPoolSweepZone zone)
{
    const DeviceRole role = candidate.isEncoderChannel()   ? DeviceRole::encoder
                            : candidate.isDecoderChannel() ? DeviceRole::decoder
                                                           : roleForZone(zone);
    QString mac = candidate.ethMac.value_or(QString()).trimmed();
    if (!mac.isEmpty()) {
        mac = Ip687LansetParser::normalizeMac(mac);
    } else {
        QString hex = ip694::Ip694Allocate::normalizeChannelId(candidate.channelId).toLower();
        hex.remove(QRegularExpression(QStringLiteral("[^0-9a-f]")));
        if (hex.size() >= 12) {
            QStringList pairs;
            for (int i = 0; i < 12; i += 2)
                pairs << hex.mid(i, 2);
            mac = pairs.join(QLatin1Char(':'));
        } else {
            mac = QStringLiteral("00:00:00:00:00:00");
        }
    }
    const QString ip = candidate.address.value_or(QString()).trimmed();
    return {.reading = {.ip = ip.isEmpty() ? QStringLiteral("0.0.0.0") : ip, .mask = QStringLiteral("255.255.255.0"), .mac = mac},
            .role = role,
            .model = EndpointProductLineExt::modelFor(line, role),
            .isFactoryMac = false,
            .isRecognized = true};
}

bool IpPoolSubnetSweep::cancel()
{
    if (!m_activeScan)
        return false;
    m_activeScan->cancel();
    return true;
}

QCoro::Task<IpPoolSweepResult> IpPoolSubnetSweep::run(ProvisionJob job, Identifying onIdentifying, Progress onProgress)
{
    QStringList targets = buildTargetIps(job);
    if (job.endpointProductLine == EndpointProductLine::kv763tr)
        co_return co_await runChannelFirst(std::move(job), std::move(targets), std::move(onIdentifying),
                                           std::move(onProgress));
    co_return co_await runTcp(std::move(job), std::move(targets), std::move(onIdentifying), std::move(onProgress));
}

// The caller keeps the sweep alive while it runs (the wizard makes one per sweep).
QCoro::Task<IpPoolSweepResult> IpPoolSubnetSweep::runTcp(ProvisionJob job, QStringList targets,
                                                         Identifying onIdentifying, Progress onProgress)
{
    IpPoolSweepResult result;
    if (targets.isEmpty())
        co_return result;
    const auto byIp = registryByIp(job);
    auto scan = std::make_shared<scanner::NetworkScanService>();
    m_activeScan = scan;
    QList<scanner::ScannedHostPtr> hosts;
    try {
        scanner::NetworkScanService::ScanArgs args;
        args.concurrency = kConcurrency;
        args.probe = [](QString host) {
            return scanner::HostProbe::probe(std::move(host),
                                             {.ports = {kProbePort}, .timeout_ms = kProbeTimeout_ms,
                                              .parallelPorts = true, .forceTcp = true});
        };
        args.onProgress = onProgress;
        hosts = co_await scan->scan(targets, std::move(args));
    } catch (...) {
        // No late probe result may land once the error is shown.
        scan->cancel();
        m_activeScan.reset();
        throw;
    }
    result.cancelled = scan->cancelled();
    m_activeScan.reset();

    QList<IpPoolSweepEntry> entries;
    for (const scanner::ScannedHostPtr &host : hosts) {
        const DeviceRegistryEntry *reg = byIp.value(host->ip);
        IpPoolSweepEntry e;
        e.ip = host->ip;
        e.zone = zoneFor(host->ip, job);
        e.alive = host->state == scanner::ScannedHostState::alive;
        e.latencyMs = host->latencyMs;
        e.registryRole = reg ? std::optional(reg->role) : std::nullopt;
        e.registryStatus = reg ? std::optional(reg->status) : std::nullopt;
        entries.append(e);
    }
    const EndpointProductLine line = job.endpointProductLine;
    if (line == EndpointProductLine::kv687 || line == EndpointProductLine::kv681) {
        if (onIdentifying)
            onIdentifying();
        const BenchHttpSweepIdentifier ident = identifier;
        const SweepIdentities identities = co_await ident.identifyAliveHosts(entries, line);
        result.entries = Ip687SweepClassifier::apply(entries, job, identities);
        result.httpIdentified = true;
    } else {
        result.entries = Ip687SweepClassifier::apply(entries, job);
    }
    result.sweptAt = QDateTime::currentDateTime();
    result.targetCount = int(targets.size());
    co_return result;
}

QCoro::Task<IpPoolSweepResult> IpPoolSubnetSweep::runChannelFirst(ProvisionJob job, QStringList targets,
                                                                  Identifying onIdentifying, Progress onProgress)
{
    const QSet<QString> targetSet(targets.cbegin(), targets.cend());
    const QString factory = job.factoryIpFor(DeviceRole::decoder);
    const auto byIp = registryByIp(job);
    if (onProgress)
        onProgress(0, 1);
    if (onIdentifying)
        onIdentifying();
    QList<ip694::Ip694ScanCandidate> units;
    if (m_makeIp694Client) {
        const ip694::Ip694UdpClient client = co_await m_makeIp694Client();
        units = co_await client.scan();
    }
    if (onProgress)
        onProgress(1, 1);

    QHash<QString, ip694::Ip694ScanCandidate> byBenchIp;
    for (const ip694::Ip694ScanCandidate &c : units) {
        if (!c.isDecoderChannel() && !c.isEncoderChannel())
            continue;
        const QString benchIp = mapIp694CandidateToBenchIp(c, targetSet, factory);
        if (!byBenchIp.contains(benchIp))
            byBenchIp.insert(benchIp, c);
    }

    QStringList unclaimed;
    for (const DeviceRegistryEntry &e : job.registry)
        if (e.assignedIp && !e.assignedIp->isEmpty() && !byBenchIp.contains(*e.assignedIp)
            && !unclaimed.contains(*e.assignedIp))
            unclaimed << *e.assignedIp;
    QSet<QString> confirmed;
    {
        const ip694::Ip694UdpClient pinger(std::nullopt, kChannelScanPrefix, m_network);
        std::vector<QCoro::Task<bool>> pings;
        for (const QString &ip : unclaimed)
            pings.push_back(pinger.pingReachable(ip, std::chrono::milliseconds(kProbeTimeout_ms)));
        for (size_t i = 0; i < pings.size(); ++i)
            if (co_await std::move(pings[i]))
                confirmed.insert(unclaimed.at(qsizetype(i)));
    }

    QList<IpPoolSweepEntry> entries;
    SweepIdentities identities;
    for (const QString &ip : targets) {
        const DeviceRegistryEntry *reg = byIp.value(ip);
        IpPoolSweepEntry e;
        e.ip = ip;
        e.zone = zoneFor(ip, job);
        const auto unit = byBenchIp.constFind(ip);
        e.alive = unit != byBenchIp.cend() || (reg && confirmed.contains(ip));
        e.registryRole = reg ? std::optional(reg->role) : std::nullopt;
        e.registryStatus = reg ? std::optional(reg->status) : std::nullopt;
        if (unit != byBenchIp.cend())
            e.identity = identityFromIp694Candidate(*unit, job.endpointProductLine, e.zone);
        entries.append(e);
    }
    IpPoolSweepResult result;
    result.entries = Ip687SweepClassifier::apply(entries, job, identities);
    result.sweptAt = QDateTime::currentDateTime();
    result.targetCount = 1;
    result.httpIdentified = true;
    result.ip694Units = units;
    result.channelFirst = true;
    co_return result;
}

} // namespace kelzo::provisioning
