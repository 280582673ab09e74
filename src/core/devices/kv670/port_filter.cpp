#include "core/devices/kv670/device.h"

#include "core/devices/kinds/avip_controller/filter_labels.h"
#include "core/devices/kv670/parser.h"

#include <QDebug>

namespace kelzo::kv670 {

namespace {

Json *entryAt(Json &ports, PortSide side, const QString &key)
{
    const char *list = avip::portListKey(side);
    bool ok = false;
    const qsizetype index = key.toLongLong(&ok);
    if (!ok || index < 0 || !ports.is_object() || !ports.contains(list) || !ports[list].is_array()
        || size_t(index) >= ports[list].size() || !ports[list][size_t(index)].is_object())
        return nullptr;
    return &ports[list][size_t(index)];
}

} // namespace

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    const char *list = avip::portListKey(side);
    if (!ports.is_object() || !ports.contains(list) || !ports[list].is_array()) {
        qInfo().noquote() << QStringLiteral("KV670: no %1 list to filter").arg(QLatin1String(list));
        return {};
    }
    QList<PortEntry> entries;
    const Json &all = ports[list];
    for (size_t i = 0; i < all.size(); ++i) {
        const Json &entry = all[i];
        if (!entry.is_object()) {
            qInfo().noquote() << QStringLiteral("KV670: %1 entry %2 is not a record").arg(QLatin1String(list)).arg(i);
            continue;
        }
        // The units in no group are always offered by the group bar's own option.
        if (side == PortSide::groups && jsonText(entry, "name") == QLatin1String("ungrouped"))
            continue;
        const bool shown = !entry.contains("show") || entry["show"] == Json(true);
        entries.append({QString::number(i), avip::filterLabel(side, entry, int(i)), shown});
    }
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    Json *entry = entryAt(ports, side, key);
    if (!entry)
        return;
    (*entry)["show"] = shown;
    if (side != PortSide::outputs || !ports.contains("groups") || !ports["groups"].is_array())
        return;
    // The decoder's copy in its group follows.
    const Json &groups = entry->contains("group") && (*entry)["group"].is_array() ? (*entry)["group"] : Json::array();
    const QString groupName = !groups.empty() && groups[0].is_object() ? jsonText(groups[0], "name") : QStringLiteral("ungrouped");
    QString name = jsonText(*entry, "aliasName");
    if (name.isEmpty())
        name = jsonText(*entry, "trueName");
    if (Json *group = entryNamed(ports["groups"], "name", groupName))
        if (group->contains("decoders") && (*group)["decoders"].is_array())
            if (Json *member = entryNamed((*group)["decoders"], "aliasName", name))
                (*member)["show"] = shown;
}

} // namespace kelzo::kv670
