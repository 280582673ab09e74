/*
 * Converts record date-times to and from text, in local time both ways.
 */
#include "core/tools/provisioning/provisioning_time.h"

namespace kelzo::provisioning {

QString ProvisioningTime::toText(const QDateTime &when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> ProvisioningTime::fromText(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text with a zone is converted: 14:05Z becomes 15:05 at UTC+1.
    return parsed.toLocalTime();
}

} // namespace kelzo::provisioning
