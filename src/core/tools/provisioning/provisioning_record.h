#pragma once

// Reading the provisioning records: the shared strict record reads, plus what
// only these records have — enumerations stored by name (a name that is not
// known reads as absent) and date-times in the provisioning format.
#include "core/common/json_read.h"
#include "core/tools/provisioning/provisioning_names.h"
#include "core/tools/provisioning/provisioning_time.h"

namespace kelzo::provisioning {

inline constexpr json::StoredRecord kProvisioningRecord{"Provisioning record"};

template <typename E>
std::optional<E> recordEnum(const Json &object, const char *name)
{
    return enumFromName<E>(kProvisioningRecord.optText(object, name));
}

// A text parsed as a date-time; none when absent or not a date-time.
inline std::optional<QDateTime> recordDateTime(const Json &object, const char *name)
{
    const auto text = kProvisioningRecord.optText(object, name);
    if (!text)
        return std::nullopt;
    return ProvisioningTime::fromText(*text);
}

} // namespace kelzo::provisioning
