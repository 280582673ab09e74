#pragma once

// One route: RX channel N of device R takes its audio from TX channel T of
// device S. What the applier sends, presets hold, sheets carry and the diff compares.
#include "core/common/json.h"
#include "core/dante/dante_models.h"

#include <QString>
#include <optional>

namespace kelzo::dante {

struct DanteRouteEntry
{
    QString rxDevice;
    qint64 rxChannelId = 0;
    std::optional<QString> rxChannelName; // informative only
    QString txDevice;
    QString txChannel;

    QString key() const { return rxKey(rxDevice, rxChannelId); }
    // "rx/1 ← tx/ch"
    QString label() const;
    bool isValid() const;

    Json toJson() const;
    // Missing or null members give the defaults; a member of another type throws.
    static DanteRouteEntry fromJson(const Json &object);
    static DanteRouteEntry fromSubscription(const DanteSubscription &subscription);

    bool operator==(const DanteRouteEntry &) const = default;
};

// The current UTC time as ISO 8601 with milliseconds, microseconds when not zero, and "Z".
QString danteTimestampNow();

} // namespace kelzo::dante
