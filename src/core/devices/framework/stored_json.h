#pragma once

// A family's state as the record keeps it in one of its text fields.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QString>
#include <functional>
#include <optional>

namespace kelzo {

// The field's JSON; nothing when the field is unset, empty or "null", or when
// it cannot be read, which `unreadable` is told (with the reader's reason) so
// the family logs it in its own words.
std::optional<Json> storedJson(const RequiredField<QString> &field, const std::function<void(const QString &why)> &unreadable);

} // namespace kelzo
