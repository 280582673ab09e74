#pragma once

// Short texts the wizard's screens share.
#include "core/tools/provisioning/provisioning_models.h"

#include <QDateTime>
#include <optional>

namespace kelzo::provisioning {

class AvUiLabels
{
public:
    // "Encoder" or "Decoder"; the fallback without a role.
    static QString deviceRoleOr(std::optional<DeviceRole> role, const QString &fallback);
    // Local time as "MM/dd HH:mm".
    static QString shortTimestamp(const QDateTime &time);
};

} // namespace kelzo::provisioning
