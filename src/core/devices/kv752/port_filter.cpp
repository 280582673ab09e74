#include "core/devices/kv752/device.h"

#include "core/devices/kv752/kvy_protocol.h"

#include <QDebug>

namespace kelzo::kv752 {

namespace {

const char *kindOf(PortSide side)
{
    switch (side) {
    case PortSide::inputs: return "inputs";
    case PortSide::outputs: return "outputs";
    case PortSide::scenes: return "scenes";
    case PortSide::videoWalls: return "videoWalls";
    }
    return "inputs";
}

QString headerOf(PortSide side)
{
    const QString kind = QLatin1String(kindOf(side));
    return kind.left(1).toUpper() + kind.mid(1);
}

QString labelOf(PortSide side, const Json &entry, int index)
{
    QString label;
    switch (side) {
    case PortSide::inputs:
    case PortSide::outputs:
        label = textAt(entry, "aliasName").isEmpty() ? textAt(entry, "trueName") : textAt(entry, "aliasName");
        break;
    case PortSide::scenes: label = textAt(entry, "name"); break;
    case PortSide::videoWalls:
        label = textAt(entry, "videoWallName");
        if (label.isEmpty())
            label = QStringLiteral("Video Wall %1").arg(index + 1);
        break;
    }
    return label.isEmpty() ? QStringLiteral("%1 %2").arg(headerOf(side)).arg(index + 1) : label;
}

} // namespace

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    const char *kind = kindOf(side);
    if (!ports.is_object() || !ports.contains(kind) || !ports[kind].is_array()) {
        qInfo().noquote() << QStringLiteral("KV752: no %1 list to filter").arg(QLatin1String(kind));
        return {};
    }
    QList<PortEntry> entries;
    const Json &list = ports[kind];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &entry = list[i];
        if (!entry.is_object()) {
            qInfo().noquote() << QStringLiteral("KV752: %1 entry %2 is not a record").arg(QLatin1String(kind)).arg(i);
            continue;
        }
        const bool shown = !(entry.contains("show") && entry["show"].is_boolean() && !entry["show"].get<bool>());
        entries.append({QString::number(i), labelOf(side, entry, int(i)), shown});
    }
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    const char *kind = kindOf(side);
    bool ok = false;
    const qsizetype index = key.toLongLong(&ok);
    if (!ok || !ports.is_object() || !ports.contains(kind) || !ports[kind].is_array() || index < 0
        || size_t(index) >= ports[kind].size() || !ports[kind][size_t(index)].is_object())
        return;
    ports[kind][size_t(index)]["show"] = shown;
}

} // namespace kelzo::kv752
