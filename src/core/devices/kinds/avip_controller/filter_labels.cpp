#include "core/devices/kinds/avip_controller/filter_labels.h"

namespace kelzo::avip {

namespace {

QString textAt(const Json &entry, const char *key)
{
    if (!entry.is_object() || !entry.contains(key))
        return QString();
    const Json &value = entry[key];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return value.is_number() ? QString::fromStdString(value.dump()) : QString();
}

} // namespace

const char *portListKey(PortSide side)
{
    switch (side) {
    case PortSide::inputs: return "inputs";
    case PortSide::outputs: return "outputs";
    case PortSide::scenes: return "scenes";
    case PortSide::groups: return "groups";
    case PortSide::videoWalls: return "videoWalls";
    }
    return "inputs";
}

QString portListTitle(PortSide side)
{
    const QString key = QLatin1String(portListKey(side));
    return key.left(1).toUpper() + key.mid(1);
}

QString filterLabel(PortSide side, const Json &entry, int index)
{
    QString label;
    switch (side) {
    case PortSide::inputs:
    case PortSide::outputs:
        label = textAt(entry, "aliasName").isEmpty() ? textAt(entry, "trueName") : textAt(entry, "aliasName");
        break;
    case PortSide::scenes:
    case PortSide::groups: label = textAt(entry, "name"); break;
    case PortSide::videoWalls:
        label = textAt(entry, "videoWallName");
        if (label.isEmpty())
            label = QStringLiteral("Video Wall %1").arg(index + 1);
        break;
    }
    return label.isEmpty() ? QStringLiteral("%1 %2").arg(portListTitle(side)).arg(index + 1) : label;
}

} // namespace kelzo::avip
