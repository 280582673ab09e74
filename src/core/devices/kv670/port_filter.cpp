#include "core/devices/kv670/device.h"

#include "core/devices/kinds/avip_controller/filter_labels.h"
#include "core/devices/kv670/parser.h"

namespace kelzo::kv670 {

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    const auto shown = [](const Json &entry) { return !entry.contains("show") || entry["show"] == Json(true); };
    // The units in no group are offered by the group bar's own option.
    const auto offered = [side](const Json &entry) {
        return side != PortSide::groups || jsonText(entry, "name") != QLatin1String("ungrouped");
    };
    return avip::filterEntries(ports, side, QStringLiteral("KV670: "), shown, offered);
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    Json *entry = avip::filterEntry(ports, side, key);
    if (!entry)
        return;
    (*entry)["show"] = shown;
    keepDemoState();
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
