#include "ui/devices/add_edit/add_edit_page_remote_kinds.h"

#include "ui/app/theme.h"

namespace kelzo {

namespace {

// The non-breaking hyphen of "Wi‑Fi" in the Roku and Apple TV steps.
const QString kWifi = QStringLiteral("Wi\u2011Fi");

} // namespace

QColor RemoteKindLook::accent(const QString &kvId)
{
    static constexpr struct {
        const char *kind;
        quint32 argb;
    } accents[] = {{"-10", 0xFF6C2BD9u}, {"-11", 0xFF1428A0u}, {"-12", 0xFFA50034u}, {"-14", 0xFFE65300u},
                   {"-16", 0xFF1A73E8u}, {"-17", 0xFF555555u}, {"-18", 0xFF1B5E20u}, {"-19", 0xFF00695Cu},
                   {"-20", 0xFF00838Fu}, {"-21", 0xFF1A1A1Au}};
    for (const auto &entry : accents)
        if (kvId == QLatin1String(entry.kind))
            return QColor::fromRgba(entry.argb);
    return colorScheme().primary;
}

QStringList RemoteKindLook::setupSteps(const QString &kvId)
{
    if (kvId == QLatin1String("-10"))
        return {QStringLiteral("Enable Control by mobile apps on the Roku"),
                QStringLiteral("Settings → System → Advanced → Control by mobile apps"),
                QStringLiteral("Use Find on the same %1 (recent + saved devices show first), or enter IP manually").arg(kWifi),
                QStringLiteral("Power On / Off require network reachability (Wake-on-LAN comes later)")};
    if (kvId == QLatin1String("-11"))
        return {QStringLiteral("TV must be on and on the same network"),
                QStringLiteral("Use Find Samsung TVs (recent/saved first), or enter the IP manually"),
                QStringLiteral("On first open, look at the TV and tap Allow when prompted"),
                QStringLiteral("Pairing is saved for next time"),
                QStringLiteral("Use Power On / Off (network standby required for On)")};
    if (kvId == QLatin1String("-12"))
        return {QStringLiteral("TV must be on and on the same network"),
                QStringLiteral("Use Find LG TVs (recent/saved first), or enter the IP manually"),
                QStringLiteral("On first open, look at the TV and tap Accept when prompted"),
                QStringLiteral("Pairing is saved for next time"),
                QStringLiteral("Optional: set MAC + Wake-on-LAN for power-on from standby")};
    if (kvId == QLatin1String("-21"))
        return {QStringLiteral("TV must be on and on the same network"),
                QStringLiteral("Enter the Vizio IP (SmartCast HTTPS on port 7345)"),
                QStringLiteral("On first open, enter the PIN shown on the TV"),
                QStringLiteral("AUTH token and certificate pin are saved for next time"),
                QStringLiteral("Optional: set MAC + Wake-on-LAN for power-on from standby")};
    if (kvId == QLatin1String("-16"))
        return {QStringLiteral("TV or streaming box must be on and on the same Wi-Fi/LAN"),
                QStringLiteral("Compatible with Sony, Hisense, Chromecast with Google TV, Nvidia Shield, Philips, Fire TV "
                               "(ADB), etc."),
                QStringLiteral("Pairs via standard 6-character code shown on screen (no developer mode required)"),
                QStringLiteral("Optional: Enable Network debugging in Developer options for ADB volume/mute/guide/apps"),
                QStringLiteral("Enable Networked Standby / Remote Start in TV settings for network power-on")};
    if (kvId == QLatin1String("-17"))
        return {QStringLiteral("Apple TV must be on and on the same %1/LAN").arg(kWifi),
                QStringLiteral("Settings → AirPlay and HomeKit → Allow Access → Anyone on the Same Network"),
                QStringLiteral("If pairing fails: Settings → General → Restrictions → Remote App Pairing → Allow"),
                QStringLiteral("Use Find Apple TVs (mDNS Companion Link), or enter the IP manually"),
                QStringLiteral("On first open, enter the 4-digit PIN shown on the Apple TV"),
                QStringLiteral("Pairing credentials are saved for next time"),
                QStringLiteral("Wake/Sleep require the Apple TV to stay network-reachable in sleep")};
    if (kvId == QLatin1String("-14"))
        return {QStringLiteral("TV must be on and reachable at this IP (same LAN)"),
                QStringLiteral("Use Find TCL TVs when available, or enter the IP manually"),
                QStringLiteral("Preferred: Google TV Remote (PIN on first pair, no developer mode)"),
                QStringLiteral("Also: Developer options → Network debugging (ADB :5555) — tap Allow once"),
                QStringLiteral("Fallback: TCL LAN remote (TCP 6553) when ATV/ADB unavailable"),
                QStringLiteral("Power On/Off use discrete wake/sleep over ADB/ATV when possible"),
                QStringLiteral("For wake from standby, enable Networked standby / Quick Start on the TV")};
    if (kvId == QLatin1String("-18") || isDecoderModel(kvId))
        return {};
    return {QStringLiteral("Enter the device IP on your local network.")};
}

QString RemoteKindLook::title(const QString &kvId, const QString &modelName)
{
    if (kvId == QLatin1String("-19"))
        return QStringLiteral("VLM-4417 K7LITE");
    if (kvId == QLatin1String("-20"))
        return QStringLiteral("VLM-581 QT4NDI");
    return modelName;
}

bool RemoteKindLook::isDecoderModel(const QString &kvId)
{
    return kvId == QLatin1String("-19") || kvId == QLatin1String("-20");
}

bool RemoteKindLook::pairsByAddress(const QString &kvId)
{
    return QStringList{QStringLiteral("-11"), QStringLiteral("-12"), QStringLiteral("-14"), QStringLiteral("-16"),
                       QStringLiteral("-17"), QStringLiteral("-21")}
        .contains(kvId);
}

bool RemoteKindLook::pinsCertificate(const QString &kvId)
{
    return kvId == QLatin1String("-11") || kvId == QLatin1String("-12") || kvId == QLatin1String("-21");
}

} // namespace kelzo
