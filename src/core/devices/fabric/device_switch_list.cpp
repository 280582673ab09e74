/*
 * Keeps the list of switches a device drives and the per-switch blocks in `settings`, which are
 * keyed by switch id. keepSwitchEntries moves blocks to their new ids, hands the edited list to
 * applySwitchList, updates the item's address, persists and then reads the switches.
 * applySwitchList stores the list under settings["options"], drops the blocks of ids that left and
 * parses the ports again. Small lookups turn ids into addresses and stored names into models.
 */
#include "core/devices/fabric/device.h"

#include "core/common/ipv4_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/fabric/parser.h"
#include "core/devices/fabric/switch_models.h"
#include "core/data/device_data.h"
#include "core/devices/framework/store_record.h"

#include <QPointer>

#include <QSet>
#include <algorithm>

namespace kelzo::fabric {

// The first entry with this id wins; an unknown id gives an empty string, which callers have to
// test for.
QString Device::switchIpForId(int id) const
{
    for (const Json &entry : switches())
        if (entry.is_object() && asInt(json::at(entry, {"switchId"})) == id)
            return textOrNumber(json::at(entry, {"ipaddr"}));
    return QString();
}

QString Device::switchIpForPort(const Json &entry) const
{
    const std::optional<int> id = asInt(json::at(entry, {"switchId"}));
    return id ? switchIpForId(*id) : QString();
}

void Device::rekeySwitchSettings(const QList<QPair<int, int>> &moves)
{
    // Blocks are lifted out first and put back in a second pass, so ids can trade places. With
    // moves 1 to 2 and 2 to 1, renaming directly would overwrite block 2 before it had been moved.
    QList<QPair<int, Json>> aside;
    for (const auto &[from, to] : moves) {
        const std::string key = std::to_string(from);
        if (from == to || !settings.contains(key))
            continue;
        aside.append(qMakePair(to, settings[key]));
        settings.erase(key);
    }
    for (const auto &[to, block] : std::as_const(aside))
        settings[std::to_string(to)] = block;
}

void Device::applySwitchList(const Json &entries)
{
    ++m_switchListGeneration;
    // The old ids are gathered before the new list is stored; the removal further down compares
    // the two sets.
    QSet<int> oldIds;
    for (const Json &entry : switches())
        if (entry.is_object() && entryId(entry) > 0)
            oldIds.insert(entryId(entry));
    Json list = Json::array();
    QList<int> newIds;
    for (const Json &entry : entries) {
        if (!entry.is_object())
            continue;
        Json copy = objectMapFrom(entry);
        // Name, kind and port count are taken from one resolved model, so the three agree whatever
        // the incoming entry said.
        const FabricSwitchModel &model = resolveFabricSwitchModel(textOrNumber(json::at(copy, {"model"})));
        copy["model"] = model.model.toStdString();
        copy["kvId"] = model.kvId.toStdString();
        copy["portCount"] = model.portCount;
        if (const std::optional<int> id = asInt(json::at(copy, {"switchId"})))
            newIds.append(*id);
        list.push_back(std::move(copy));
    }
    if (!settings.contains("options") || !settings["options"].is_object())
        settings["options"] = Json::object();
    settings["options"]["switches"] = list;
    settings["options"]["switchCount"] = list.size();
    // What a removed switch answered goes with it.
    for (const int id : std::as_const(oldIds))
        if (!newIds.contains(id))
            settings.erase(std::to_string(id));
    for (const Json &entry : std::as_const(list))
        if (const std::optional<int> id = asInt(json::at(entry, {"switchId"})))
            ensureSwitchSettings(textOrNumber(json::at(entry, {"ipaddr"})), entryPortCount(entry), *id);
    parsePorts(settings);
    localChange();
}

QCoro::Task<bool> Device::keepSwitchEntries(QList<vlanswitch::SwitchEntry> entries, QList<QPair<int, int>> moves)
{
    // The device can be destroyed while the store request is pending, so `self` is tested after
    // that await before a member is used again.
    QPointer<Device> self(this);
    const bool demo = item.isDemo();
    // Has to run before applySwitchList. If switch 1 becomes 3, its block already sits under 3
    // when id 1 is dropped; the other way round, the block would be erased with the old id.
    rekeySwitchSettings(moves);
    Json list = vlanswitch::switchEntriesToJson(entries);
    // Each switch's record names its model's kind beside the model.
    for (Json &stored : list)
        stored["kvId"] = resolveFabricSwitchModel(QString::fromStdString(stored.value("model", std::string()))).kvId.toStdString();
    applySwitchList(std::move(list));
    if (const std::optional<qsizetype> primary = primarySwitch(switches())) {
        const QString address = textOrNumber(json::at(switches()[size_t(*primary)], {"ipaddr"}));
        // The item follows the primary switch's address, but an empty or demo address leaves it as
        // it was.
        if (!address.isEmpty() && address != kDemoAddress)
            item.ipaddr = address;
    }
    persistLocalState();
    if (!demo && recordInStore()) {
        co_await storeOwnRecord(*this, true);
        if (!self)
            co_return false;
    }
    co_return co_await readSwitches();
}

QString Device::switchModel() const
{
    return defaultModelForKvId(item.kvId.isSet() ? item.kvId.get() : QString());
}

int Device::switchPortCount() const
{
    return resolveFabricSwitchModel(switchModel()).portCount;
}

QList<vlanswitch::SwitchModelChoice> Device::switchModelChoices() const
{
    QList<vlanswitch::SwitchModelChoice> choices;
    for (const FabricSwitchModel &model : fabricSwitchModels())
        choices.append({model.model, model.dropdownLabel(), model.portCount});
    return choices;
}

QString Device::shownModel(const QString &stored) const
{
    return resolveFabricSwitchModel(stored).model;
}

QList<vlanswitch::SwitchEntry> Device::switchEntries() const
{
    QList<vlanswitch::SwitchEntry> entries = vlanswitch::switchEntriesFromJson(switches(), switchPortCount());
    for (vlanswitch::SwitchEntry &entry : entries)
        entry.portCount = entryPortCount(entry.stored);
    return entries;
}

void Device::applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries)
{
    // Unlike keepSwitchEntries, this neither moves blocks between ids nor stores the device's
    // record or reads the switches.
    applySwitchList(vlanswitch::switchEntriesToJson(entries));
    persistLocalState();
}

bool Device::hasSwitchAddress() const
{
    const Json &list = switches();
    return std::any_of(list.begin(), list.end(),
                       [](const Json &entry) { return isDeviceIpv4(textOrNumber(json::at(entry, {"ipaddr"}))); });
}

} // namespace kelzo::fabric
