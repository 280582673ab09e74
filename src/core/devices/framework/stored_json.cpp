/*
 * Reads JSON from a record's text field, reporting only text that fails to decode.
 */
#include "core/devices/framework/stored_json.h"

#include "core/common/value_helpers.h"

namespace kelzo {

std::optional<Json> storedJson(const RequiredField<QString> &field, const std::function<void(const QString &why)> &unreadable)
{
    // Checked first, so a stored null gives no value instead of a JSON null.
    if (!field.isSet() || field.get().isEmpty() || field.get() == QLatin1String("null"))
        return std::nullopt;
    try {
        return jsonDecode(field.get());
    } catch (const std::exception &error) {
        unreadable(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace kelzo
