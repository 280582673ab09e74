#pragma once

// An address the operator accepted after a subnet sweep.
#include "core/common/json.h"
#include "core/tools/provisioning/provisioning_models.h"

#include <QDateTime>
#include <optional>

namespace kelzo::provisioning {

struct AcknowledgedBenchHost {
    QString ip;
    std::optional<QString> mac;
    std::optional<DeviceRole> role;
    QDateTime acknowledgedAt;
    std::optional<QString> label;

    Json toJson() const;
    static AcknowledgedBenchHost fromJson(const Json &map);
    bool operator==(const AcknowledgedBenchHost &) const = default;
};

} // namespace kelzo::provisioning
