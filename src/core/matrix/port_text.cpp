/*
 * Gives text unchanged, null as an empty string and any other value as its JSON form, so 7 becomes
 * "7".
 */
#include "core/matrix/port_text.h"

namespace kelzo {

QString portText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

} // namespace kelzo
