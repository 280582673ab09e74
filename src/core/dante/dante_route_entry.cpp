/*
 * Turns a single route into a label or JSON, builds it from JSON or a subscription, and also
 * writes the current UTC time as text. Neither builder checks its result, so a caller that needs a
 * complete route has to ask isValid afterwards.
 */
#include "core/dante/dante_route_entry.h"

#include "core/common/json_read.h"

#include <QDateTime>
#include <chrono>

namespace kelzo::dante {

QString DanteRouteEntry::label() const
{
    return rxDevice + QLatin1Char('/') + QString::number(rxChannelId) + QStringLiteral(" \u2190 ") + txDevice
           + QLatin1Char('/') + txChannel;
}

bool DanteRouteEntry::isValid() const
{
    return !rxDevice.isEmpty() && rxChannelId > 0 && !txDevice.isEmpty() && !txChannel.isEmpty();
}

Json DanteRouteEntry::toJson() const
{
    Json j = Json::object();
    j["rxDevice"] = rxDevice;
    j["rxChannelId"] = rxChannelId;
    if (rxChannelName && !rxChannelName->isEmpty())
        j["rxChannelName"] = *rxChannelName;
    j["txDevice"] = txDevice;
    j["txChannel"] = txChannel;
    return j;
}

DanteRouteEntry DanteRouteEntry::fromJson(const Json &object)
{
    DanteRouteEntry entry;
    entry.rxDevice = json::textMemberOrEmpty(object, "rxDevice");
    // A missing number becomes 0, which isValid refuses.
    entry.rxChannelId = json::wholeNumberMember(object, "rxChannelId", 0);
    entry.rxChannelName = json::optionalTextMember(object, "rxChannelName");
    entry.txDevice = json::textMemberOrEmpty(object, "txDevice");
    entry.txChannel = json::textMemberOrEmpty(object, "txChannel");
    return entry;
}

DanteRouteEntry DanteRouteEntry::fromSubscription(const DanteSubscription &subscription)
{
    // The values are matched to the members by position, so the order of the fields in the struct
    // must stay as it is used here.
    return {subscription.rxDevice, subscription.rxChannelId, std::nullopt, subscription.txDevice,
            subscription.txChannel};
}

QString danteTimestampNow()
{
    using namespace std::chrono;
    const auto now = time_point_cast<microseconds>(system_clock::now());
    const qint64 us = now.time_since_epoch().count();
    const qint64 ms = us / 1000;
    // For 1700000000123456 microseconds this leaves 456, so the text ends in ".123456Z"; a rest of
    // 7 is padded to "007", and a rest of 0 leaves just the milliseconds.
    const int microsOnly = int(us % 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsOnly != 0)
        text += QStringLiteral("%1").arg(microsOnly, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

} // namespace kelzo::dante
