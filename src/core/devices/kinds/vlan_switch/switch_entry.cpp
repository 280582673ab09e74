#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include "core/common/ipv4_text.h"
#include "core/common/json_read.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>

namespace kelzo::vlanswitch {

namespace {

QString textOrNumber(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString();
}

} // namespace

int storedPortCount(const Json &entry, int defaultPortCount)
{
    const Json &count = json::at(entry, {"portCount"});
    if (!count.is_number_integer())
        return defaultPortCount;
    const qint64 n = count.get<qint64>();
    return n >= 1 && n <= kMostSwitchPorts ? int(n) : defaultPortCount;
}

int switchOffset(const QList<SwitchEntry> &switches, int switchId)
{
    int offset = 0;
    for (const SwitchEntry &entry : switches) {
        if (entry.switchId == switchId)
            break;
        offset += entry.portCount;
    }
    return offset;
}

SwitchEntry switchEntryFromJson(const Json &stored, int portCount)
{
    SwitchEntry entry;
    entry.stored = stored.is_object() ? stored : Json::object();
    entry.switchId = switchIdFrom(json::at(entry.stored, {"switchId"}));
    entry.alias = textOrNumber(json::at(entry.stored, {"alias"}));
    entry.address = textOrNumber(json::at(entry.stored, {"ipaddr"}));
    entry.model = json::hasValue(entry.stored, "model") ? textOrNumber(entry.stored["model"]) : QString();
    entry.portCount = storedPortCount(entry.stored, portCount);
    return entry;
}

Json switchEntryToJson(const SwitchEntry &entry)
{
    Json written = entry.stored.is_object() ? entry.stored : Json::object();
    written["alias"] = entry.alias.toStdString();
    written["model"] = entry.model.toStdString();
    written["ipaddr"] = entry.address.toStdString();
    if (entry.switchId)
        written["switchId"] = *entry.switchId;
    written["portCount"] = entry.portCount;
    return written;
}

QList<SwitchEntry> switchEntriesFromJson(const Json &list, int portCount)
{
    QList<SwitchEntry> entries;
    if (list.is_array())
        for (const Json &stored : list)
            entries.append(switchEntryFromJson(stored, portCount));
    return entries;
}

QString switchTitle(const QList<SwitchEntry> &switches, int switchId, const QString &ownAddress)
{
    QStringList details;
    for (const SwitchEntry &entry : switches) {
        if (entry.switchId != switchId)
            continue;
        for (const QString &text : {entry.alias, entry.address})
            if (!text.isEmpty())
                details.append(text);
        break;
    }
    if (details.isEmpty() && switchId == 0 && !ownAddress.isEmpty())
        details.append(ownAddress);
    QString title = QStringLiteral("Switch ") + QString::number(switchId);
    if (!details.isEmpty())
        title += QStringLiteral(" · ") + details.join(QStringLiteral(" · "));
    return title;
}

Json switchEntriesToJson(const QList<SwitchEntry> &entries)
{
    Json list = Json::array();
    for (const SwitchEntry &entry : entries)
        list.push_back(switchEntryToJson(entry));
    return list;
}

QString switchIdText(const SwitchEntry &entry)
{
    return entry.switchId ? QString::number(*entry.switchId) : QString();
}

std::optional<int> switchIdOf(const QString &text, int lowest)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < lowest || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace kelzo::vlanswitch
