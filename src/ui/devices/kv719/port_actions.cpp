#include "ui/devices/kv719/port_actions.h"

#include "core/common/page_lifecycle.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/switch_cgi.h"

#include <QPointer>

namespace kelzo::kv719 {

namespace {

bool sameSwitch(const Json &a, const Json &b)
{
    return at(a, {"switchId"}) == at(b, {"switchId"});
}

bool samePort(const Json &a, const Json &b, const char *portKey)
{
    return hasValue(a, portKey) && hasValue(b, portKey) && memberInt(a, portKey) == memberInt(b, portKey)
           && sameSwitch(a, b);
}

const Json *findCurrent(const Device &device, const Json &record, const char *portKey)
{
    if (!device.ports.is_object())
        return nullptr;
    for (auto it = device.ports.begin(); it != device.ports.end(); ++it) {
        if (samePort(it.value(), record, portKey))
            return &it.value();
    }
    return nullptr;
}

QList<Json> shown(const Device &device, const QList<Json> &list, const char *portKey)
{
    QList<Json> result;
    for (const Json &record : list) {
        const Json *current = findCurrent(device, record, portKey);
        if (current && at(*current, {"show"}) == Json(false))
            continue;
        result.append(record);
    }
    return result;
}

Json &vlanData(Device &device, int switchId)
{
    return device.settings[key(switchId)][key(kVlanPath)]["data"];
}

} // namespace

QList<Json> getFilteredInputs(const Device &device)
{
    return shown(device, device.inputList, "inPort");
}

QList<Json> getFilteredOutputs(const Device &device)
{
    return shown(device, device.outputList, "outPort");
}

bool isAdmin(const Device &device)
{
    return memberText(at(device.settings, {"options"}), "privilege") == QLatin1String("admin");
}

bool isSingleSwitch(const Device &device)
{
    return arrayAt(device.settings, {"options", "switches"}).size() < 2;
}

int activeMode(const Device &device)
{
    return int(memberInt(at(device.settings, {"1", key(kVlanPath), "data"}), "activemode", 1));
}

int prepareSendMode(Device &device)
{
    if (isAdmin(device))
        return activeMode(device);
    vlanData(device, 1)["activemode"] = 1;
    return 1;
}

Json *currentRecord(Device &device, const Json &record, const char *portKey)
{
    return const_cast<Json *>(findCurrent(device, record, portKey));
}

bool isSelected(const Device &device, const Json &record)
{
    for (const Json &picked : device.selectedOutputs) {
        if (samePort(picked, record, "outPort"))
            return true;
    }
    return false;
}

Json recordOfPort(const Device &device, const MatrixPort &port)
{
    const bool input = port.role == PortRole::Input;
    const char *portKey = input ? "inPort" : "outPort";
    for (const Json &record : input ? device.inputList : device.outputList)
        if (memberInt(record, portKey) == port.port && memberInt(record, "switchId") == port.switchId)
            return record;
    return Json::object();
}

void toggleOutputSelection(Device &device, const Json &output)
{
    if (isSelected(device, output)) {
        device.selectedOutputs.removeIf([&output](const Json &picked) { return samePort(picked, output, "outPort"); });
    } else {
        device.selectedOutputs.append(output);
    }
    device.bumpRefresh();
}

void selectAllOutputs(Device &device)
{
    const bool all = device.selectedOutputs.size() == device.outputList.size();
    device.selectedOutputs.clear();
    if (!all)
        device.selectedOutputs = device.outputList;
    device.bumpRefresh();
}

QCoro::Task<void> routeSelectedOutputsTo(Device *target, Json input)
{
    QPointer<Device> device(target);
    if (!device || device->selectedOutputs.isEmpty())
        co_return;
    delayRefresh(device, 2000);
    if (input.is_object() && input.empty())
        co_return;
    const Json inPort = at(input, {"inPort"});
    for (Json &picked : device->selectedOutputs) {
        picked["input"] = inPort;
        if (Json *current = currentRecord(*device, picked, "outPort"))
            (*current)["input"] = inPort;
    }
    device->parseSettings(device->ports);
    co_await device->sendRouting(prepareSendMode(*device));
    if (!device)
        co_return;
    device->selectedOutputs.clear();
    device->bumpRefresh();
}

QCoro::Task<void> disconnectSelectedOutputs(Device *target)
{
    QPointer<Device> device(target);
    if (!device || device->selectedOutputs.isEmpty())
        co_return;
    delayRefresh(device, 2000);
    for (const Json &picked : std::as_const(device->selectedOutputs)) {
        if (Json *current = currentRecord(*device, picked, "outPort"))
            current->erase("input");
        if (!hasValue(picked, "switchId"))
            continue;
        const std::string id = key(int(memberInt(picked, "switchId")));
        if (!device->settings.contains(id) || !device->settings[id].contains(key(kVlanPath)))
            continue;
        Json &outputs = device->settings[id][key(kVlanPath)]["data"]["outputs"];
        if (!outputs.is_array())
            continue;
        for (Json &entry : outputs) {
            if (hasValue(entry, "outPort") && memberInt(entry, "outPort") == memberInt(picked, "outPort")) {
                entry.erase("input");
                break;
            }
        }
    }
    co_await device->sendRouting(prepareSendMode(*device));
    if (!device)
        co_return;
    device->selectedOutputs.clear();
    device->bumpRefresh();
}

void routeEveryOutputTo(Device &device, int inPort)
{
    for (auto it = device.ports.begin(); it != device.ports.end(); ++it) {
        if (hasValue(it.value(), "outPort"))
            it.value()["input"] = inPort;
    }
    device.parseSettings(device.ports);
    prepareSendMode(device);
    device.sendRouting(activeMode(device));
    device.bumpRefresh();
}

void toggleOutputOfInput(Device &device, Json &output, int inPort)
{
    Json *current = currentRecord(device, output, "outPort");
    if (!current)
        return;
    if (hasValue(*current, "input") && memberInt(*current, "input") == inPort) {
        current->erase("input");
    } else {
        (*current)["input"] = inPort;
        output["input"] = inPort;
    }
    device.parseSettings(device.ports);
    device.sendRouting(prepareSendMode(device));
}

void setOutputInput(Device &device, Json &output, std::optional<int> inPort)
{
    Json *current = currentRecord(device, output, "outPort");
    if (!current)
        return;
    const Json value = inPort ? Json(*inPort) : Json(nullptr);
    (*current)["input"] = value;
    output["input"] = value;
    device.parseSettings(device.ports);
    device.parsePorts(device.settings);
    device.updateLists();
    device.bumpRefresh();
    prepareSendMode(device);
    device.sendRouting(activeMode(device));
}

QString inputStreamUrl(const Device &device, qint64 inPort)
{
    try {
        const Json &value = at(device.settings, {"streams", "input_" + std::to_string(inPort)});
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("KV719: Error getting stream URL: ") + QString::fromUtf8(error.what()));
        return QString();
    }
}

} // namespace kelzo::kv719
