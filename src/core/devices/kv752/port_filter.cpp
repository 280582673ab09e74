#include "core/devices/kv752/device.h"

#include "core/devices/kinds/avip_controller/filter_labels.h"

#include <QDebug>

namespace kelzo::kv752 {

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    const char *kind = avip::portListKey(side);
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
        entries.append({QString::number(i), avip::filterLabel(side, entry, int(i)), shown});
    }
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    const char *kind = avip::portListKey(side);
    bool ok = false;
    const qsizetype index = key.toLongLong(&ok);
    if (!ok || !ports.is_object() || !ports.contains(kind) || !ports[kind].is_array() || index < 0
        || size_t(index) >= ports[kind].size() || !ports[kind][size_t(index)].is_object())
        return;
    ports[kind][size_t(index)]["show"] = shown;
}

} // namespace kelzo::kv752
