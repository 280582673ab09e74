#pragma once

// The values every part of Dante routing shares: a subscription and how sure
// we are of it, a discovered device with its channels, and the TX and RX
// endpoints the routing views list.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::dante {

// Ordered from "nothing known" to "the device confirmed it"; `mismatch` means
// the device contradicted the expectation.
enum class DanteSubConfidence { unknown, sent, replied, verified, mismatch };

namespace DanteSubConfidenceX {
QString name(DanteSubConfidence confidence);
// The value whose name equals the text exactly; anything else is `unknown`.
DanteSubConfidence fromName(const std::optional<QString> &text);
} // namespace DanteSubConfidenceX

// The RX key of a receive channel: device name, "|", channel number.
QString rxKey(const QString &rxDevice, qint64 rxChannelId);

struct DanteSubscription
{
    QString rxDevice;
    qint64 rxChannelId = 0;
    QString txDevice;
    QString txChannel;
    DanteSubConfidence confidence = DanteSubConfidence::unknown;

    QString key() const { return rxKey(rxDevice, rxChannelId); }
    QString label() const { return txDevice + QStringLiteral(" / ") + txChannel; }
    DanteSubscription copyWith(DanteSubConfidence newConfidence) const;
    Json toJson() const;
    // Missing or null members give the defaults; a member of another type throws.
    static DanteSubscription fromJson(const Json &object);

    bool operator==(const DanteSubscription &) const = default;
};

struct DanteChannel
{
    QString name;
    std::optional<qint64> id;
    std::optional<qint64> sampleRate;

    Json toJson() const;
    bool operator==(const DanteChannel &) const = default;
};

// What DanteDiscoveredDevice::copyWith changes; an absent member keeps the value.
struct DanteDeviceChanges
{
    std::optional<int> arcPort = std::nullopt;
    std::optional<QList<DanteChannel>> channels = std::nullopt;
    std::optional<QString> ip = std::nullopt;
    std::optional<bool> manual = std::nullopt;
    std::optional<QString> manufacturer = std::nullopt;
    std::optional<QString> model = std::nullopt;
    std::optional<QString> routerVers = std::nullopt;
};

// What is kept of a device entered by hand: its name and its address (empty when none).
struct DanteManualEntry
{
    QString name;
    QString ip;

    bool operator==(const DanteManualEntry &) const = default;
};

struct DanteDiscoveredDevice
{
    QString name;
    std::optional<QString> ip;
    std::optional<int> arcPort;
    std::optional<QString> routerVers;
    std::optional<QString> manufacturer;
    std::optional<QString> model;
    bool manual = false;
    QList<DanteChannel> channels;

    // Absent arguments keep the current value; the name never changes.
    using Changes = DanteDeviceChanges;
    DanteDiscoveredDevice copyWith(const Changes &changes = {}) const;

    bool hasAddress() const { return ip.has_value() && !ip->isEmpty(); }

    // Only the name and the address of a device entered by hand are kept.
    DanteManualEntry manualEntry() const { return {name, ip.value_or(QString())}; }
    Json toManualJson() const;
    static DanteDiscoveredDevice fromManualJson(const Json &object);

    bool operator==(const DanteDiscoveredDevice &) const = default;
};

struct DanteTxEndpoint
{
    QString deviceName;
    QString channelName;

    QString key() const { return deviceName + QLatin1Char('|') + channelName; }
    bool operator==(const DanteTxEndpoint &) const = default;
};

struct DanteRxEndpoint
{
    DanteDiscoveredDevice device;
    qint64 channelId = 0;
    QString channelName;

    QString key() const { return rxKey(device.name, channelId); }
    QString title() const { return device.name + QStringLiteral(" \u00B7 ") + channelName; }
};

} // namespace kelzo::dante
