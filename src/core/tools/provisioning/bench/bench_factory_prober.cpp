#include "core/tools/provisioning/bench/bench_factory_prober.h"

#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/kv627/provisioning/ip681_telnet_client.h"
#include "core/devices/kv627/provisioning/ip687_http_client.h"
#include "core/tools/provisioning/default_identities.h"


namespace kelzo::provisioning {

using ip694::Ip694Allocate;
using ip694::Ip694ScanCandidate;

namespace {

const QString kIp694Factory = QStringLiteral("192.168.0.200");

QString factoryIpOf(const ProvisionJob &job, DeviceRole role)
{
    return DefaultIdentities::forModel(job.endpointModelFor(role), role).factoryIp;
}

QCoro::Task<std::optional<BenchFactorySettings>> readIp687(const NetworkInfo *network,
                                                           std::chrono::milliseconds timeout, QString ip)
{
    kv627::Ip687HttpClient client(network, timeout);
    const std::optional<kv627::Ip687LanSettings> lan = co_await client.readLanSettings(std::move(ip));
    if (!lan)
        co_return std::nullopt;
    co_return BenchFactorySettings{.ip = lan->ip, .mac = lan->mac};
}

QCoro::Task<QList<Ip694ScanCandidate>> scanIp694(BenchFactoryProber::MakeIp694Client make,
                                                 std::chrono::milliseconds listen)
{
    if (!make)
        co_return {};
    const ip694::Ip694UdpClient client = co_await make();
    co_return co_await client.scan(listen);
}

} // namespace

std::optional<Ip694ScanCandidate> BenchFactoryProber::pickIp694Unit(const QList<Ip694ScanCandidate> &units,
                                                                    const ProvisionJob &job)
{
    for (const Ip694ScanCandidate &c : units) {
        const QString address = c.address.value_or(QString()).trimmed();
        if ((c.isDecoderChannel() || c.isEncoderChannel()) && (address.isEmpty() || address == kIp694Factory))
            return c;
    }
    QSet<QString> held;
    for (const DeviceRegistryEntry &e : job.registry) {
        if (e.status == ProvisioningStatus::failed)
            continue;
        // A provisioned unit's channel id is kept as its assigned MAC.
        if (e.assignedMac && !e.assignedMac->isEmpty())
            held.insert(Ip694Allocate::normalizeChannelId(*e.assignedMac));
    }
    for (const Ip694ScanCandidate &c : units)
        if (!held.contains(Ip694Allocate::normalizeChannelId(c.channelId)))
            return c;
    return std::nullopt;
}

QCoro::Task<BenchFactoryProbe> BenchFactoryProber::probe(ProvisionJob job, Tools tools, bool pollDecoderFactory,
                                                         bool pollEncoderFactory)
{
    BenchFactoryProbe out;
    out.encoderIp = factoryIpOf(job, DeviceRole::encoder);
    out.decoderIp = factoryIpOf(job, DeviceRole::decoder);
    switch (job.endpointProductLine) {
    case EndpointProductLine::kv687: {
        std::optional<QCoro::Task<std::optional<BenchFactorySettings>>> encoder;
        std::optional<QCoro::Task<std::optional<BenchFactorySettings>>> decoder;
        // Both started before either is awaited: the reads run in parallel.
        if (pollEncoderFactory)
            encoder.emplace(readIp687(tools.network, tools.ip687Timeout, out.encoderIp));
        if (pollDecoderFactory)
            decoder.emplace(readIp687(tools.network, tools.ip687Timeout, out.decoderIp));
        if (encoder)
            out.encoderSettings = co_await std::move(*encoder);
        if (decoder)
            out.decoderSettings = co_await std::move(*decoder);
        out.encoderReachable = out.encoderSettings.has_value();
        out.decoderReachable = out.decoderSettings.has_value();
        break;
    }
    case EndpointProductLine::kv681: {
        kv627::Ip681TelnetClient client = kv627::Ip681TelnetClient::forBenchPoll(tools.pacer);
        const kv627::Ip681FactoryProbeResult r = co_await client.probeFactoryEndpointsLight(
            out.decoderIp, out.encoderIp, pollDecoderFactory, pollEncoderFactory);
        out.encoderReachable = pollEncoderFactory && r.encoderReachable;
        out.decoderReachable = pollDecoderFactory && r.decoderReachable;
        if (out.encoderReachable && r.encoder)
            out.encoderSettings = BenchFactorySettings{.ip = r.encoder->ip, .mac = QString()};
        if (out.decoderReachable && r.decoder)
            out.decoderSettings = BenchFactorySettings{.ip = r.decoder->ip, .mac = QString()};
        break;
    }
    case EndpointProductLine::kv763tr: {
        if (!pollEncoderFactory && !pollDecoderFactory)
            break;
        const QList<Ip694ScanCandidate> units = co_await scanIp694(tools.makeIp694Client, tools.ip694ScanListen);
        const std::optional<Ip694ScanCandidate> unit = pickIp694Unit(units, job);
        if (!unit)
            break;
        const QString address = unit->address.value_or(QString()).trimmed();
        const BenchFactorySettings settings{.ip = address.isEmpty() ? kIp694Factory : address,
                                            .mac = Ip694Allocate::normalizeChannelId(unit->channelId)};
        if (pollEncoderFactory) {
            out.encoderReachable = true;
            out.encoderSettings = settings;
        }
        if (pollDecoderFactory) {
            out.decoderReachable = true;
            out.decoderSettings = settings;
        }
        break;
    }
    default:
        break;
    }
    co_return out;
}

QCoro::Task<std::optional<BenchFactorySettings>> BenchFactoryProber::readAssignedLight(ProvisionJob job, Tools tools,
                                                                                       QString ip)
{
    switch (job.endpointProductLine) {
    case EndpointProductLine::kv687: {
        const std::optional<BenchFactorySettings> s = co_await readIp687(tools.network, tools.ip687Timeout, ip);
        if (s && s->ip == ip)
            co_return BenchFactorySettings{.ip = ip, .mac = s->mac};
        co_return std::nullopt;
    }
    case EndpointProductLine::kv681: {
        kv627::Ip681TelnetClient client = kv627::Ip681TelnetClient::forBenchPoll(tools.pacer);
        const std::optional<kv627::Ip681StaticPeek> peek = co_await client.peekStaticConfig(ip);
        if (peek && peek->ip == ip)
            co_return BenchFactorySettings{.ip = ip, .mac = QString()};
        co_return std::nullopt;
    }
    case EndpointProductLine::kv763tr: {
        const QList<Ip694ScanCandidate> units = co_await scanIp694(tools.makeIp694Client, tools.ip694AssignedListen);
        for (const Ip694ScanCandidate &c : units)
            if (c.address.value_or(QString()).trimmed() == ip)
                co_return BenchFactorySettings{.ip = ip, .mac = Ip694Allocate::normalizeChannelId(c.channelId)};
        co_return std::nullopt;
    }
    default:
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<BenchFactorySettings>> BenchFactoryProber::readAssigned(ProvisionJob job, Tools tools,
                                                                                  QString ip)
{
    std::optional<BenchFactorySettings> light = co_await readAssignedLight(job, tools, ip);
    if (light && light->mac.isEmpty() && job.endpointProductLine == EndpointProductLine::kv681) {
        const std::optional<QString> mac = co_await readFactoryMac(job, tools, ip);
        if (mac && !mac->isEmpty())
            light->mac = *mac;
    }
    co_return light;
}

QCoro::Task<bool> BenchFactoryProber::isAssignedLive(ProvisionJob job, Tools tools, QString ip)
{
    const std::optional<BenchFactorySettings> s = co_await readAssignedLight(std::move(job), std::move(tools), ip);
    co_return s && s->ip == ip;
}

QCoro::Task<std::optional<QString>> BenchFactoryProber::readFactoryMac(ProvisionJob job, Tools tools, QString ip)
{
    if (job.endpointProductLine != EndpointProductLine::kv681)
        co_return std::nullopt;
    kv627::Ip681TelnetClientSettings settings;
    settings.port = 9999;
    settings.connectTimeout = std::chrono::milliseconds(4000);
    settings.commandWait = std::chrono::milliseconds(1200);
    settings.commandGap = std::chrono::milliseconds(1000);
    settings.connectSettle = std::chrono::milliseconds(300);
    settings.applyPollDelay = std::chrono::milliseconds(6000);
    settings.applyPollInterval = std::chrono::milliseconds(2000);
    settings.applyPollTimeout = std::chrono::milliseconds(45000);
    settings.closePause = std::chrono::milliseconds(500);
    kv627::Ip681TelnetClient client(tools.pacer, settings);
    co_return co_await client.readMacAddress(std::move(ip));
}

QCoro::Task<std::optional<BenchFactorySettings>> BenchFactoryProber::enrichFactorySettings(
    ProvisionJob job, Tools tools, BenchFactorySettings settings)
{
    if (!settings.mac.isEmpty())
        co_return settings;
    const std::optional<QString> mac = co_await readFactoryMac(std::move(job), std::move(tools), settings.ip);
    if (!mac || mac->isEmpty())
        co_return std::nullopt;
    co_return BenchFactorySettings{.ip = settings.ip, .mac = *mac};
}

} // namespace kelzo::provisioning
