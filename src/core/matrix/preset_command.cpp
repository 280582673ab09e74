/*
 * Builds preset commands and looks up preset names, turning rows counted from 0 into preset
 * numbers counted from 1.
 */
#include "core/matrix/preset_command.h"

#include "core/matrix/port_text.h"

namespace kelzo {

QString presetCommand(const QString &prefix, int row, const QString &suffix)
{
    return prefix + QString::number(row + 1) + QLatin1Char(' ') + suffix;
}

QString presetName(const Json &modes, int row)
{
    const std::string key = std::to_string(row + 1);
    // Tested from the outside in, so [] is only applied to keys that exist.
    if (!modes.is_object() || !modes.contains(key) || !modes[key].is_object() || !modes[key].contains("name"))
        return QString();
    return portText(modes[key]["name"]);
}

} // namespace kelzo
