#include "core/tools/provisioning/wizard/av_ui_labels.h"

namespace kelzo::provisioning {

QString AvUiLabels::deviceRoleOr(std::optional<DeviceRole> role, const QString &fallback)
{
    if (!role)
        return fallback;
    return *role == DeviceRole::encoder ? QStringLiteral("Encoder") : QStringLiteral("Decoder");
}

QString AvUiLabels::shortTimestamp(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("MM/dd HH:mm"));
}

} // namespace kelzo::provisioning
