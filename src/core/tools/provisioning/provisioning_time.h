#pragma once

// Date-times of the provisioning records: local ISO-8601 text without a zone
// ("2025-03-01T14:05:09.123"); reading takes any ISO-8601 date-time.
#include <QDateTime>
#include <QString>
#include <optional>

namespace kelzo::provisioning {

class ProvisioningTime
{
public:
    static QString toText(const QDateTime &when);
    // None for a text that is not an ISO-8601 date-time.
    static std::optional<QDateTime> fromText(const QString &text);
};

} // namespace kelzo::provisioning
