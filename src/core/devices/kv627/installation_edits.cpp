#include "core/devices/kv627/installation_edits.h"

#include "core/common/error_text.h"
#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <climits>
#include <exception>
#include <functional>

namespace kelzo::kv627 {

namespace {

constexpr std::chrono::milliseconds kEntryTimeout{1000};

Json &listOf(Device &device, const QString &type)
{
    const std::string key = type == QLatin1String("tx") ? "tx" : "rx";
    Json &list = device.settings[key];
    if (!list.is_array())
        list = Json::array();
    return list;
}

const Json &readList(const Device &device, const char *key)
{
    static const Json empty = Json::array();
    const auto it = device.settings.find(key);
    return it != device.settings.end() && it->is_array() ? *it : empty;
}

int intOf(const Json &value, int fallback)
{
    return value.is_number_integer() ? value.get<int>() : fallback;
}

bool holdsId(const Json &list, int id)
{
    if (!list.is_array())
        return false;
    return std::any_of(list.begin(), list.end(), [id](const Json &v) { return v.is_number_integer() && v.get<int>() == id; });
}

void removeId(Json &list, int id)
{
    if (!list.is_array())
        return;
    Json kept = Json::array();
    for (const Json &v : list)
        if (!(v.is_number_integer() && v.get<int>() == id))
            kept.push_back(v);
    list = std::move(kept);
}

bool addressTaken(const Device &device, const QString &ip)
{
    for (const char *key : {"rx", "tx"})
        for (const Json &unit : readList(device, key))
            if (unit.is_object() && jsonText(unit, "ip") == ip)
                return true;
    return false;
}

int lastNumber(const QString &ip)
{
    return ip.section(QLatin1Char('.'), 3, 3).toInt();
}

QString prefixOf(const QString &ip)
{
    return ip.section(QLatin1Char('.'), 0, 2) + QLatin1Char('.');
}

int highestId(const Json &list)
{
    int highest = 0;
    for (const Json &unit : list)
        if (unit.is_object())
            highest = std::max(highest, intOf(unit.value("id", Json()), 0));
    return highest;
}

Json newUnit(const QString &ip, const QString &name, int id, const QString &type)
{
    return Json{{"ip", ip},
                {"name", name},
                {"connected", true},
                {"id", id},
                {"type", type},
                {"groupId", -1},
                {"port", 9001},
                {"device_state", 0},
                {"device_stream_type", 0},
                {"device_streaming_mode", 0},
                {"commandGroup", Json::array()}};
}

QueueEntry binaryEntry(const Device &device, const UnitRef &unit, const QString &ip, const QString &caller,
                       const QString &command, const TcpCommandArgs &args = {})
{
    QueueEntry entry;
    entry.ip = ip;
    entry.port = kTcpPort;
    entry.frame = device.generateTCPCommand(command, args);
    entry.caller = caller;
    entry.timeout = kEntryTimeout;
    entry.unit = unit;
    return entry;
}

QueueEntry consoleEntry(const Device &device, const UnitRef &unit, const QString &ip, const QString &caller,
                        const QString &operation, const QStringList &params = {})
{
    QueueEntry entry;
    entry.ip = ip;
    entry.port = kTelnetPort;
    entry.text = device.generateTelnetCommand(operation, params);
    entry.caller = caller;
    entry.timeout = kEntryTimeout;
    entry.unit = unit;
    return entry;
}

// Queues what `build` makes; a command that cannot be built (a name the
// units cannot take) is logged and left out, the others still go.
void queue(Device &device, const std::function<QueueEntry()> &build)
{
    try {
        device.tcpQueue.append(build());
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV627: command not queued: ") + errorText(error);
    }
}

// The group id command for one receiver on the channel of the control mode,
// and in console mode the name after it (the units forget their name on a
// change of group otherwise).
void queueGroupId(Device &device, const Json &receiver, int groupId, const QString &caller, const QString &nameCaller,
                  const QString &fallbackName = QString())
{
    const UnitRef ref = Device::refOf(receiver);
    if (device.telnetMode()) {
        queue(device, [&] { return consoleEntry(device, ref, ref.ip, caller, QStringLiteral("setGroupId"), {QString::number(groupId)}); });
        if (!nameCaller.isEmpty()) {
            QString name = jsonText(receiver, "name");
            if (name.isEmpty())
                name = fallbackName;
            queue(device, [&] { return consoleEntry(device, ref, ref.ip, nameCaller, QStringLiteral("setDeviceName"), {name}); });
        }
    } else {
        TcpCommandArgs args;
        args.groupId = groupId;
        queue(device, [&] { return binaryEntry(device, ref, ref.ip, caller, QStringLiteral("setGroupId"), args); });
    }
}

int groupIdOf(const Json &unit)
{
    return intOf(unit.value("groupId", Json()), -1);
}

Json *groupFor(Device &device, int groupId)
{
    Json &groups = device.settings["groups"];
    if (!groups.is_array())
        return nullptr;
    for (Json &group : groups)
        if (group.is_object() && intOf(group.value("id", Json()), INT_MIN) == groupId)
            return &group;
    return nullptr;
}

std::optional<int> transmitterGroupId(Device &device, const UnitRef &transmitter)
{
    const Json *tx = device.unitFor(transmitter);
    if (!tx)
        return std::nullopt;
    return groupIdOf(*tx);
}

} // namespace

bool hasDefaultName(const Unit &unit)
{
    return unit.name == QLatin1String("IPRX") || unit.name == QLatin1String("IPTX");
}

bool hasDefaultAddress(const Unit &unit)
{
    return (unit.type == QLatin1String("rx") && unit.ip == kDefaultRxAddress)
           || (unit.type == QLatin1String("tx") && unit.ip == kDefaultTxAddress);
}

// --- picking receivers and switching group ids ---

void togglePickedReceiver(Device &device, const UnitRef &ref)
{
    if (device.selectedReceivers.contains(ref))
        device.selectedReceivers.removeAll(ref);
    else
        device.selectedReceivers.append(ref);
    device.announce(DeviceChange::selection);
}

QCoro::Task<> assignPickedReceivers(QPointer<Device> device, UnitRef transmitter)
{
    if (!device || device->selectedReceivers.isEmpty())
        co_return;
    const std::optional<int> groupId = transmitterGroupId(*device, transmitter);
    if (!groupId)
        co_return;
    auto hold = device->holdPolling();
    const QList<UnitRef> picked = device->selectedReceivers;
    for (const UnitRef &ref : picked)
        if (Json *rx = device->unitFor(ref))
            (*rx)["groupId"] = *groupId;
    device->announce(DeviceChange::routes);
    // Without a group id of its own the transmitter gives the receivers nothing to take.
    if (*groupId != -1) {
        for (const UnitRef &ref : picked)
            if (const Json *rx = device->unitFor(ref))
                queueGroupId(*device, *rx, *groupId, QStringLiteral("setGroupId"), QStringLiteral("setDeviceName"));
    }
    device->selectedReceivers.clear();
    device->announce(DeviceChange::selection);
    co_await device->processTcpQueue();
}

QCoro::Task<> switchReceiver(QPointer<Device> device, UnitRef receiver, UnitRef transmitter)
{
    if (!device)
        co_return;
    const std::optional<int> groupId = transmitterGroupId(*device, transmitter);
    Json *rx = device->unitFor(receiver);
    if (!groupId || !rx)
        co_return;
    auto hold = device->holdPolling();
    (*rx)["groupId"] = *groupId;
    device->announce(DeviceChange::routes);
    if (*groupId != -1)
        queueGroupId(*device, *rx, *groupId, QStringLiteral("setGroupId for single"), QString());
    co_await device->processTcpQueue();
}

QCoro::Task<> switchGroup(QPointer<Device> device, int groupId, UnitRef transmitter)
{
    if (!device)
        co_return;
    const std::optional<int> newId = transmitterGroupId(*device, transmitter);
    if (!newId)
        co_return;
    auto hold = device->holdPolling();
    QList<UnitRef> members;
    for (Json &rx : listOf(*device, QStringLiteral("rx")))
        if (rx.is_object() && holdsId(rx.value("commandGroup", Json()), groupId)) {
            rx["groupId"] = *newId;
            members << Device::refOf(rx);
        }
    device->announce(DeviceChange::routes);
    if (*newId != -1) {
        const bool console = device->telnetMode();
        for (const UnitRef &ref : members)
            if (const Json *rx = device->unitFor(ref))
                queueGroupId(*device, *rx, *newId,
                             console ? QStringLiteral("groups_page groupId for group") : QStringLiteral("setGroupId for group"),
                             QStringLiteral("setDeviceName for group UDP fix"), QStringLiteral("Kelzo"));
    }
    co_await device->processTcpQueue();
}

// --- groups ---

void fixDuplicateReceiverIdsInGroups(Device &device)
{
    Json &receivers = listOf(device, QStringLiteral("rx"));
    int counter = 0;
    for (const Json &rx : receivers)
        if (rx.is_object())
            counter = std::max(counter, intOf(rx.value("id", Json()), 0));
    Json &groups = device.settings["groups"];
    if (!groups.is_array())
        return;
    for (Json &group : groups) {
        if (!group.is_object())
            continue;
        if (!group.contains("receivers") || !group["receivers"].is_array())
            group["receivers"] = Json::array();
        QSet<int> met;
        Json &members = group["receivers"];
        for (Json &entry : members) {
            if (!entry.is_number_integer())
                continue;
            const int id = entry.get<int>();
            if (!met.contains(id)) {
                met.insert(id);
                continue;
            }
            ++counter;
            for (Json &rx : receivers)
                if (rx.is_object() && intOf(rx.value("id", Json()), INT_MIN) == id) {
                    rx["id"] = counter;
                    break;
                }
            entry = counter;
            for (Json &other : groups) {
                if (&other == &group || !other.is_object() || !other.contains("receivers") || !other["receivers"].is_array())
                    continue;
                for (Json &otherEntry : other["receivers"])
                    if (otherEntry.is_number_integer() && otherEntry.get<int>() == id) {
                        otherEntry = counter;
                        break;
                    }
            }
        }
    }
}

std::optional<UnitGroup> findGroup(const Device &device, int groupId)
{
    for (const UnitGroup &group : device.groups())
        if (group.id == groupId)
            return group;
    return std::nullopt;
}

int nextGroupId(const Device &device)
{
    const Json &groups = readList(device, "groups");
    if (groups.empty())
        return 0;
    int highest = INT_MIN;
    for (const Json &group : groups)
        if (group.is_object())
            highest = std::max(highest, intOf(group.value("id", Json()), 0));
    return highest == INT_MIN ? 0 : highest + 1;
}

void addGroup(Device &device, const QString &name, const QString &color)
{
    Json groups = readList(device, "groups");
    groups.push_back(Json{{"id", nextGroupId(device)}, {"name", name}, {"color", color}, {"icon", "TV"}, {"receivers", Json::array()}});
    device.settings["groups"] = std::move(groups);
    device.announce(DeviceChange::status);
}

void editGroup(Device &device, int groupId, const QString &name, const std::optional<QString> &color,
               const std::optional<QString> &icon)
{
    Json *group = groupFor(device, groupId);
    if (!group)
        return;
    (*group)["name"] = name;
    if (color)
        (*group)["color"] = *color;
    if (icon)
        (*group)["icon"] = *icon;
    device.announce(DeviceChange::status);
}

QList<int> receiversOfGroup(const Device &device, int groupId)
{
    QList<int> ids;
    for (const Json &rx : readList(device, "rx"))
        if (rx.is_object() && holdsId(rx.value("commandGroup", Json()), groupId))
            ids << intOf(rx.value("id", Json()), 0);
    return ids;
}

void saveReceiverChoice(Device &device, int groupId, const QList<int> &picked)
{
    Json *group = groupFor(device, groupId);
    if (!group)
        return;
    for (Json &rx : listOf(device, QStringLiteral("rx"))) {
        if (!rx.is_object())
            continue;
        if (!rx.contains("commandGroup") || !rx["commandGroup"].is_array())
            rx["commandGroup"] = Json::array();
        if (!group->contains("receivers") || !(*group)["receivers"].is_array())
            (*group)["receivers"] = Json::array();
        Json &members = (*group)["receivers"];
        const int id = intOf(rx.value("id", Json()), 0);
        const bool member = holdsId(rx["commandGroup"], groupId);
        if (picked.contains(id) && !member) {
            rx["commandGroup"].push_back(groupId);
            members.push_back(id);
        } else if (!picked.contains(id) && member) {
            removeId(rx["commandGroup"], groupId);
            removeId(members, id);
        }
    }
    device.announce(DeviceChange::status);
}

void deleteGroup(Device &device, int groupId)
{
    Json kept = Json::array();
    for (const Json &group : readList(device, "groups"))
        if (!(group.is_object() && intOf(group.value("id", Json()), INT_MIN) == groupId))
            kept.push_back(group);
    device.settings["groups"] = std::move(kept);
    for (Json &rx : listOf(device, QStringLiteral("rx")))
        if (rx.is_object() && rx.contains("commandGroup"))
            removeId(rx["commandGroup"], groupId);
    device.announce(DeviceChange::status);
}

// --- adding units ---

QString singleAddressError(const Device &device, const QString &ip)
{
    if (ip.isEmpty() || !isDeviceIpv4(ip))
        return QStringLiteral("Invalid: IP Address");
    if (addressTaken(device, ip))
        return QStringLiteral("Duplicated: IP Address");
    return QString();
}

RangeErrors rangeErrors(const Device &device, const QString &start, const QString &end)
{
    RangeErrors errors;
    errors.start = singleAddressError(device, start);
    errors.end = singleAddressError(device, end);
    const bool bothValid = isDeviceIpv4(start) && isDeviceIpv4(end);
    if (bothValid && errors.start.isEmpty()) {
        // Every address the range would add, with the start's prefix; the last
        // one too, since the end field checks only its own prefix.
        const QString prefix = prefixOf(start);
        for (int n = lastNumber(start); n <= lastNumber(end); ++n)
            if (addressTaken(device, prefix + QString::number(n))) {
                errors.start = QStringLiteral("Duplicated: IP Address");
                break;
            }
    }
    if (bothValid && lastNumber(end) < lastNumber(start)) {
        if (errors.start.isEmpty())
            errors.start = QStringLiteral("Invalid Range");
        if (errors.end.isEmpty())
            errors.end = QStringLiteral("IP < Start");
    }
    return errors;
}

void addSingleUnit(Device &device, const QString &type, const QString &ip)
{
    Json &list = listOf(device, type);
    list.push_back(newUnit(ip, QString(), highestId(list) + 1, type));
    const Json &unit = list.back();
    const QString mode = jsonText(device.settings, "networkControlMode");
    const UnitRef ref = Device::refOf(unit);
    if (mode == QLatin1String("telnet"))
        queue(device, [&] { return consoleEntry(device, ref, ip, QStringLiteral("getDeviceName"), QStringLiteral("getDeviceName")); });
    else if (mode == QLatin1String("tcp"))
        queue(device, [&] { return binaryEntry(device, ref, ip, QStringLiteral("addTxRxSingleGetName"), QStringLiteral("getName")); });
}

void addUnitRange(Device &device, const QString &type, const QString &start, const QString &end)
{
    Json &list = listOf(device, type);
    const int highest = highestId(list);
    const QString prefix = prefixOf(start);
    const QString base = type == QLatin1String("tx") ? QStringLiteral("IPTX") : QStringLiteral("IPRX");
    const int first = lastNumber(start);
    for (int n = first; n <= lastNumber(end); ++n) {
        const QString ip = prefix + QString::number(n);
        list.push_back(newUnit(ip, base + QString::number(list.size() + 1), highest + (n - first) + 1, type));
        const UnitRef ref = Device::refOf(list.back());
        queue(device, [&] { return binaryEntry(device, ref, ip, QStringLiteral("addTxRxMultipleGetName"), QStringLiteral("getName")); });
    }
}

// --- editing units ---

UnitEditErrors checkUnitEdit(const Device &device, const UnitEditForm &form)
{
    UnitEditErrors errors;
    if (form.name.isEmpty())
        errors.name = QStringLiteral("Required: Name");
    else if (form.name.size() > 32)
        errors.name = QStringLiteral("Limit: 32 characters");
    else if (std::any_of(form.name.cbegin(), form.name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() > 0x7E; }))
        errors.name = QStringLiteral("Letters, digits and plain ASCII symbols only");
    if (form.groupId.isEmpty()) {
        errors.groupId = QStringLiteral("Required: Group ID");
    } else {
        // Only digits can be typed; any length above 99 is out of range.
        QString digits = form.groupId;
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        const bool allDigits = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); });
        if (!allDigits || digits.size() > 2)
            errors.groupId = QStringLiteral("Group ID Range: 0-99");
    }
    if (form.debug) {
        if (addressTaken(device, form.ip))
            errors.ip = QStringLiteral("IP already exists");
        else if (form.ip.isEmpty())
            errors.ip = QStringLiteral("Required: IP Address");
        else if (!isDeviceIpv4(form.ip))
            errors.ip = QStringLiteral("Invalid IP Address");
        if (form.subnet.isEmpty())
            errors.subnet = QStringLiteral("Required: Subnet Mask");
        else if (!isDeviceIpv4(form.subnet))
            errors.subnet = QStringLiteral("Invalid Subnet Mask");
        if (form.gateway.isEmpty())
            errors.gateway = QStringLiteral("Required: Gateway");
        else if (form.gateway != QLatin1String("0.0.0.0") && !isDeviceIpv4(form.gateway))
            errors.gateway = QStringLiteral("Invalid Gateway");
    }
    return errors;
}

void saveUnitEdit(Device &device, const UnitRef &ref, const UnitEditForm &form)
{
    Json *unit = device.unitFor(ref);
    if (!unit)
        return;
    const QString oldIp = jsonText(*unit, "ip");
    const int groupId = form.groupId.toInt();
    (*unit)["name"] = form.name;
    (*unit)["groupId"] = groupId;
    qInfo().noquote() << QStringLiteral("KV627: onSaved name ") + form.name;
    qInfo().noquote() << QStringLiteral("KV627: onSaved groupId %1").arg(groupId);
    if (form.debug) {
        (*unit)["subnet"] = form.subnet;
        (*unit)["gateway"] = form.gateway;
    }
    // Here only "tcp" picks the binary channel; anything else the console.
    const bool binary = jsonText(device.settings, "networkControlMode") == QLatin1String("tcp");
    const UnitRef target = Device::refOf(*unit);
    if (form.nameChanged) {
        if (binary) {
            TcpCommandArgs args;
            args.name = form.name;
            queue(device, [&] { return binaryEntry(device, target, oldIp, QStringLiteral("editTxRx setDeviceName"), QStringLiteral("setDeviceName"), args); });
        } else {
            queue(device, [&] { return consoleEntry(device, target, oldIp, QStringLiteral("editTxRx setDeviceName"), QStringLiteral("setDeviceName"), {form.name}); });
        }
    }
    if (form.groupIdChanged) {
        if (binary) {
            TcpCommandArgs args;
            args.groupId = groupId;
            queue(device, [&] { return binaryEntry(device, target, oldIp, QStringLiteral("editTxRx setGroupId"), QStringLiteral("setGroupId"), args); });
        } else {
            queue(device, [&] { return consoleEntry(device, target, oldIp, QStringLiteral("editTxRx setGroupId"), QStringLiteral("setGroupId"), {QString::number(groupId)}); });
            queue(device, [&] { return consoleEntry(device, target, oldIp, QStringLiteral("setGroupId setDeviceName"), QStringLiteral("setDeviceName"), {form.name}); });
        }
    }
    if (form.debug) {
        TcpCommandArgs address;
        address.ip = form.ip;
        address.subnet = form.subnet;
        address.gateway = form.gateway;
        queue(device, [&] { return binaryEntry(device, target, oldIp, QStringLiteral("editTxRx setIp"), QStringLiteral("setIp"), address); });
        queue(device, [&] { return binaryEntry(device, target, oldIp, QStringLiteral("editTxRx setDhcpOff"), QStringLiteral("setDhcpOff")); });
        queue(device, [&] { return binaryEntry(device, target, oldIp, QStringLiteral("editTxRx setIp - reboot"), QStringLiteral("reboot")); });
        queue(device, [&] { return consoleEntry(device, target, oldIp, QStringLiteral("editTxRx setIp - reboot"), QStringLiteral("reboot")); });
    }
    if (!form.name.isEmpty())
        (*unit)["name"] = form.name;
    if (form.debug && !form.ip.isEmpty())
        (*unit)["ip"] = form.ip;
    if (!form.subnet.isEmpty())
        (*unit)["subnet"] = form.subnet;
    if (!form.gateway.isEmpty())
        (*unit)["gateway"] = form.gateway;
}

void deleteUnit(Device &device, const UnitRef &ref)
{
    const Json *unit = device.unitFor(ref);
    if (!unit)
        return;
    const QString ip = jsonText(*unit, "ip");
    const int id = intOf(unit->value("id", Json()), 0);
    Json &list = listOf(device, ref.type);
    Json kept = Json::array();
    for (const Json &other : list)
        if (!(other.is_object() && jsonText(other, "ip") == ip))
            kept.push_back(other);
    list = std::move(kept);
    if (ref.type != QLatin1String("tx")) {
        Json &groups = device.settings["groups"];
        if (groups.is_array())
            for (Json &group : groups)
                if (group.is_object() && group.contains("receivers"))
                    removeId(group["receivers"], id);
    }
    device.selectedReceivers.clear();
    device.announce(DeviceChange::switches | DeviceChange::selection);
}

// --- settings ---

QList<UnitRef> rebootTargets(const Device &device, const QString &target)
{
    QList<UnitRef> targets;
    const auto all = [&](const char *key) {
        for (const Json &unit : readList(device, key))
            if (unit.is_object())
                targets << Device::refOf(unit);
    };
    if (target == QLatin1String("All")) {
        all("rx");
        all("tx");
    } else if (target == QLatin1String("All RX")) {
        all("rx");
    } else if (target == QLatin1String("All TX")) {
        all("tx");
    } else {
        for (const char *key : {"rx", "tx"}) {
            for (const Json &unit : readList(device, key))
                if (unit.is_object() && jsonText(unit, "ip") == target) {
                    targets << Device::refOf(unit);
                    return targets;
                }
        }
    }
    return targets;
}

int queueReboot(Device &device, const QString &target)
{
    const QList<UnitRef> targets = rebootTargets(device, target);
    for (const UnitRef &ref : targets) {
        Json *unit = device.unitFor(ref);
        if (!unit)
            continue;
        (*unit)["connected"] = false;
        queue(device, [&] {
            QueueEntry entry = binaryEntry(device, ref, ref.ip, QString(), QStringLiteral("reboot"));
            return entry;
        });
        queue(device, [&] { return consoleEntry(device, ref, ref.ip, QString(), QStringLiteral("reboot")); });
    }
    return int(targets.size());
}

} // namespace kelzo::kv627
