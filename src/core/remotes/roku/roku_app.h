#pragma once

// One channel (app) as a Roku lists it, and the stored form of a pinned one.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::roku {

struct RokuApp {
    QString id;
    QString name;
    std::optional<QString> version;
    std::optional<QString> type;
    std::optional<QString> subtype;

    // {"id", "name", then "version", "type", "subtype" where the channel has them}.
    Json toJson() const;
    // Nothing for an entry without a non-empty "id" and "name".
    static std::optional<RokuApp> fromJson(const Json &map);

    bool operator==(const RokuApp &other) const = default;
};

// What the device-info query tells of a Roku.
struct RokuDeviceInfo {
    std::optional<QString> model;
    std::optional<QString> name;
    std::optional<QString> serial;
};

} // namespace kelzo::roku
