#include "core/tools/network_scanner/target_sweep_catalog.h"

#include "core/devices/fabric/family.h"
#include "core/devices/kv627/family.h"
#include "core/devices/kv661/family.h"
#include "core/devices/kv670/family.h"
#include "core/devices/kv717/family.h"
#include "core/devices/kv758/family.h"
#include "core/devices/kv759/family.h"

namespace kelzo::scanner {

namespace {

const QString kDesignDoc = QStringLiteral("tools-design-doc.md");
const QString kIntegratorDefaults = QStringLiteral("integrator factory defaults");

TargetSweepProfile profile(const char *id, const QString &label, const char *start, const char *end, const QString &hint,
                           QStringList keys, QStringList models, QStringList sources)
{
    return TargetSweepProfile{QString::fromLatin1(id), label, QString::fromLatin1(start), QString::fromLatin1(end), hint,
                              std::move(keys), std::move(models), std::move(sources)};
}

// The encoder and decoder factory addresses of the AV-over-IP endpoint lines,
// the post-factory-reset address and the KV-IP604C controller's two LANs.
QList<TargetSweepProfile> buildAvFactoryProfiles()
{
    const QString ro604EncoderIp = QStringLiteral("192.168.168.55");
    const QString ro604DecoderIp = QStringLiteral("192.168.168.56");
    const QString kv627EncoderIp = QStringLiteral("192.168.1.11");
    const QString kv627DecoderIp = QStringLiteral("192.168.1.12");
    return {
        profile("kv604-605-factory-subnet", QStringLiteral("RO-604 / KV-605 factory subnet"), "192.168.168.1",
                "192.168.168.254",
                QStringLiteral("Set your adapter to a static address on 192.168.168.0/24 (for example 192.168.168.100 / "
                               "255.255.255.0), then connect directly to the device or an isolated bench switch."),
                {ro604EncoderIp, ro604DecoderIp}, {QStringLiteral("604"), QStringLiteral("605")}, {kDesignDoc}),
        profile("kv604-605-key-addresses", QStringLiteral("RO-604 / KV-605 factory IPs only"), "192.168.168.55",
                "192.168.168.56",
                QStringLiteral("Quick sweep of documented encoder/decoder defaults on 192.168.168.0/24."),
                {ro604EncoderIp, ro604DecoderIp}, {QStringLiteral("604"), QStringLiteral("605")}, {kDesignDoc}),
        profile("kv627-628-default-subnet", QStringLiteral("KV-627 / KV-628 default subnet"), "192.168.1.1",
                "192.168.1.254",
                QStringLiteral("Set your adapter to 192.168.1.x on the same link as the devices, or use when the site "
                               "LAN is already 192.168.1.0/24."),
                {kv627EncoderIp, kv627DecoderIp}, {QString(kv627::k627), QStringLiteral("628")}, {kDesignDoc}),
        profile("kv627-628-key-addresses", QStringLiteral("KV-627 / KV-628 factory IPs only"), "192.168.1.11",
                "192.168.1.12",
                QStringLiteral("Quick sweep of documented encoder/decoder defaults. Your adapter must be on "
                               "192.168.1.0/24."),
                {kv627EncoderIp, kv627DecoderIp}, {QString(kv627::k627), QStringLiteral("628")}, {kDesignDoc}),
        profile("kv604-post-factory-reset", QStringLiteral("RO-604 family post-factory-reset IP"), "192.168.168.254",
                "192.168.168.254",
                QStringLiteral("Set your adapter to 192.168.168.0/24 (for example 192.168.168.100). Used after factory "
                               "reset per in-app restore dialog; gateway documented as 192.168.1.1. KV-735/736 use the "
                               "same factory IP — prefer the dedicated switch profile when known."),
                {QStringLiteral("192.168.168.254")}, {QStringLiteral("604"), QStringLiteral("605")}, {}),
        profile("kv-ip604c-lan1", QStringLiteral("KV-IP604C — LAN1 (PoE, recommended)"), "169.254.1.1", "169.254.1.254",
                QStringLiteral("Connect your PC to LAN1 (PoE port). Set a static address on 169.254.0.0/16 (for example "
                               "169.254.1.100 / 255.255.0.0). Factory device IP is 169.254.1.1; gateway 169.254.1.254."),
                {QStringLiteral("169.254.1.1"), QStringLiteral("169.254.1.254")}, {QString(kv670::k670)},
                {kIntegratorDefaults}),
        profile("kv-ip604c-lan1-key", QStringLiteral("KV-IP604C — LAN1 factory IP only"), "169.254.1.1", "169.254.1.1",
                QStringLiteral("Same LAN1 / 169.254.0.0/16 adapter setup as the recommended profile."),
                {QStringLiteral("169.254.1.1"), QStringLiteral("169.254.1.254")}, {QString(kv670::k670)},
                {kIntegratorDefaults}),
        profile("kv-ip604c-lan2", QStringLiteral("KV-IP604C — LAN2 (advanced)"), "192.168.11.1", "192.168.11.254",
                QStringLiteral("Use LAN2 only if you know what you are doing. Set your adapter to 192.168.0.0/16 or an "
                               "address on 192.168.11.x / 255.255.0.0. Factory device IP is 192.168.11.243; gateway "
                               "192.168.11.1."),
                {QStringLiteral("192.168.11.243"), QStringLiteral("192.168.11.1")}, {QString(kv670::k670)},
                {kIntegratorDefaults}),
        profile("kv-ip604c-lan2-key", QStringLiteral("KV-IP604C — LAN2 factory IP only"), "192.168.11.243",
                "192.168.11.243", QStringLiteral("Same LAN2 / 255.255.0.0 adapter setup as the advanced profile."),
                {QStringLiteral("192.168.11.243"), QStringLiteral("192.168.11.1")}, {QString(kv670::k670)},
                {kIntegratorDefaults}),
    };
}

} // namespace

QList<TargetSweepProfile> TargetSweepCatalog::profiles()
{
    static const QList<TargetSweepProfile> avFactory = buildAvFactoryProfiles();
    const QStringList avModels{QString(kv627::k627), QStringLiteral("628"), QStringLiteral("604"),
                               QStringLiteral("605")};
    QList<TargetSweepProfile> out;
    out.append(profile("local-wifi", QStringLiteral("My Wi‑Fi / LAN"), "192.168.1.1", "192.168.1.254",
                       QStringLiteral("Uses your current network connection. Click “Use my Wi‑Fi subnet” to fill the "
                                      "range."),
                       {}, {}, {QStringLiteral("Wi‑Fi address of this computer")}));
    out.append(avFactory);
    out.append(profile("av-provision-encoder-pool", QStringLiteral("AV bulk provisioning — encoder pool"),
                       "192.168.80.10", "192.168.80.200",
                       QStringLiteral("Sweep assigned encoder addresses after bulk provisioning. Your adapter must "
                                      "reach the 192.168.80.0/24 VLAN/subnet used by the job."),
                       {}, avModels, {kDesignDoc}));
    out.append(profile("av-provision-decoder-pool", QStringLiteral("AV bulk provisioning — decoder pool"),
                       "192.168.81.10", "192.168.81.200",
                       QStringLiteral("Sweep assigned decoder addresses after bulk provisioning. Your adapter must "
                                      "reach the 192.168.81.0/24 VLAN/subnet used by the job."),
                       {}, avModels, {kDesignDoc}));
    out.append(profile("kv735-736-factory-ip", QStringLiteral("KV-735 / KV-736 factory IP"), "192.168.168.254",
                       "192.168.168.254",
                       QStringLiteral("Set your adapter to 192.168.168.0/24 (for example 192.168.168.100 / "
                                      "255.255.255.0) and connect to the switch management port."),
                       {QStringLiteral("192.168.168.254")}, {QString(fabric::k735), QString(fabric::k736)},
                       {kIntegratorDefaults}));
    out.append(profile("kv735-736-factory-subnet", QStringLiteral("KV-735 / KV-736 factory subnet"), "192.168.168.1",
                       "192.168.168.254",
                       QStringLiteral("Same 192.168.168.0/24 bench setup as the factory IP profile. Sweeps the full "
                                      "subnet; factory management address is 192.168.168.254."),
                       {QStringLiteral("192.168.168.254")}, {QString(fabric::k735), QString(fabric::k736)},
                       {kIntegratorDefaults}));
    out.append(profile("kv758-759-reference-subnet", QStringLiteral("KV-758 / KV-759 reference lab subnet"),
                       "192.168.10.1", "192.168.10.254",
                       QStringLiteral("Set your adapter to 192.168.10.0/24 when bench-testing KV-NQVR switches. "
                                      "Reference captures use .10 and .11 as device addresses."),
                       {QStringLiteral("192.168.10.10"), QStringLiteral("192.168.10.11")},
                       {QString(kv758::k758), QString(kv759::k759), QString(fabric::k735), QString(fabric::k736)},
                       {}));
    out.append(profile("kv717-reference-subnet", QStringLiteral("KV-717 reference subnet"), "192.168.0.1",
                       "192.168.0.254",
                       QStringLiteral("Set your adapter to 192.168.0.0/24. Demo/settings payloads in the KV-717 driver "
                                      "use 192.168.0.110."),
                       {QStringLiteral("192.168.0.110")}, {QString::fromLatin1(kv717::k717)}, {}));
    out.append(profile("kv661-mx-host", QStringLiteral("KV-661 matrix host reference"), "192.168.0.80", "192.168.0.80",
                       QStringLiteral("Set your adapter to 192.168.0.0/24. KV-661 driver defaults mx_host to "
                                      "192.168.0.80."),
                       {QStringLiteral("192.168.0.80")}, {QString::fromLatin1(kv661::k661)}, {}));
    return out;
}

std::optional<TargetSweepProfile> TargetSweepCatalog::byId(const QString &id)
{
    for (const TargetSweepProfile &p : profiles())
        if (p.id == id)
            return p;
    return std::nullopt;
}

} // namespace kelzo::scanner
