/*
 * Converts the shared Dante values to and from JSON and makes changed copies of them. Reading is
 * lenient about missing members and unknown confidence names, which fall back to defaults. Of a
 * device only the name and address are written, so a stored device comes back without port or
 * channels.
 */
#include "core/dante/dante_models.h"

#include "core/common/json_read.h"

#include <array>

namespace kelzo::dante {

namespace {

struct ConfidenceName
{
    DanteSubConfidence value;
    const char *name;
};

// Serves both directions, so what name writes fromName can read. Changing a text here makes
// subscriptions stored under the old one load as unknown.
constexpr std::array<ConfidenceName, 5> kConfidenceNames{{
    {DanteSubConfidence::unknown, "unknown"},
    {DanteSubConfidence::sent, "sent"},
    {DanteSubConfidence::replied, "replied"},
    {DanteSubConfidence::verified, "verified"},
    {DanteSubConfidence::mismatch, "mismatch"},
}};

} // namespace

QString DanteSubConfidenceX::name(DanteSubConfidence confidence)
{
    for (const ConfidenceName &entry : kConfidenceNames) {
        if (entry.value == confidence)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("unknown");
}

// The comparison is case-sensitive: "Verified" gives unknown.
DanteSubConfidence DanteSubConfidenceX::fromName(const std::optional<QString> &text)
{
    if (!text)
        return DanteSubConfidence::unknown;
    for (const ConfidenceName &entry : kConfidenceNames) {
        if (*text == QLatin1String(entry.name))
            return entry.value;
    }
    return DanteSubConfidence::unknown;
}

// Channel 3 of "Stage" gives "Stage|3".
QString rxKey(const QString &rxDevice, qint64 rxChannelId)
{
    return rxDevice + QLatin1Char('|') + QString::number(rxChannelId);
}

DanteSubscription DanteSubscription::copyWith(DanteSubConfidence newConfidence) const
{
    DanteSubscription copy = *this;
    copy.confidence = newConfidence;
    return copy;
}

Json DanteSubscription::toJson() const
{
    Json j = Json::object();
    j["rxDevice"] = rxDevice;
    j["rxChannelId"] = rxChannelId;
    j["txDevice"] = txDevice;
    j["txChannel"] = txChannel;
    j["confidence"] = DanteSubConfidenceX::name(confidence);
    return j;
}

// Without a channel number the id becomes 0, which clearRoutes does not accept as a channel.
DanteSubscription DanteSubscription::fromJson(const Json &object)
{
    DanteSubscription s;
    s.rxDevice = json::textMemberOrEmpty(object, "rxDevice");
    s.rxChannelId = json::wholeNumberMember(object, "rxChannelId", 0);
    s.txDevice = json::textMemberOrEmpty(object, "txDevice");
    s.txChannel = json::textMemberOrEmpty(object, "txChannel");
    s.confidence = DanteSubConfidenceX::fromName(json::optionalTextMember(object, "confidence"));
    return s;
}

Json DanteChannel::toJson() const
{
    Json j = Json::object();
    j["name"] = name;
    // Unknown numbers are left out rather than written as null or 0, so a reader can tell them
    // from a real 0.
    if (id)
        j["id"] = *id;
    if (sampleRate)
        j["sampleRate"] = *sampleRate;
    return j;
}

// Since absent means unchanged, a change can set or replace an optional field but cannot take it
// back to none. This lets an advertisement without an address pass its empty optional straight in.
DanteDiscoveredDevice DanteDiscoveredDevice::copyWith(const Changes &changes) const
{
    DanteDiscoveredDevice copy = *this;
    if (changes.arcPort)
        copy.arcPort = changes.arcPort;
    if (changes.channels)
        copy.channels = *changes.channels;
    // QList shares its data until written; detach so the two never share a list.
    copy.channels.detach();
    if (changes.ip)
        copy.ip = changes.ip;
    if (changes.manual)
        copy.manual = *changes.manual;
    if (changes.manufacturer)
        copy.manufacturer = changes.manufacturer;
    if (changes.model)
        copy.model = changes.model;
    if (changes.routerVers)
        copy.routerVers = changes.routerVers;
    return copy;
}

Json DanteDiscoveredDevice::toManualJson() const
{
    Json j = Json::object();
    j["name"] = name;
    // No address is written as empty text and read back as present but empty. hasAddress treats
    // both as none, though the two devices do not compare equal.
    j["ip"] = ip.value_or(QString());
    return j;
}

DanteDiscoveredDevice DanteDiscoveredDevice::fromManualJson(const Json &object)
{
    DanteDiscoveredDevice device;
    device.name = json::textMemberOrEmpty(object, "name");
    device.ip = json::optionalTextMember(object, "ip");
    // Not read from the object: a stored entry is manual by definition, and without the mark a
    // refresh would drop it.
    device.manual = true;
    return device;
}

} // namespace kelzo::dante
