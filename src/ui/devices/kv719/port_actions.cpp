/*
 * Looks up port records and carries out the routing gestures shared by the views. Records are
 * matched by port number plus switch, since the picks, the input and output lists and the device's
 * ports hold separate copies. Changes to the picks happen at once and end in bumpRefresh, which
 * tells the views to redraw. Routing is done in coroutines that wait for the device and then turn
 * a reported problem into an exception for the caller.
 */
#include "ui/devices/kv719/port_actions.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/switch_cgi.h"
#include "platform/kelzo_exception.h"

#include <QPointer>

namespace kelzo::kv719 {

namespace {

bool sameSwitch(const Json &a, const Json &b)
{
    return at(a, {"switchId"}) == at(b, {"switchId"});
}

// A record without the port key matches nothing, not even another record without it.
bool samePort(const Json &a, const Json &b, const char *portKey)
{
    return hasValue(a, portKey) && hasValue(b, portKey) && memberInt(a, portKey) == memberInt(b, portKey)
           && sameSwitch(a, b);
}

// Searches the entries of ports one by one. The result points into device.ports, so it must not be
// kept across a change to that object.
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
        // Only an explicit false hides a port; a record with no current counterpart stays in the
        // list. The copy from the list is returned, the current record serves just for the test.
        if (current && at(*current, {"show"}) == Json(false))
            continue;
        result.append(record);
    }
    return result;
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
    // An empty switch list counts as a single switch too.
    return arrayAt(device.settings, {"options", "switches"}).size() < 2;
}

Json *currentRecord(Device &device, const Json &record, const char *portKey)
{
    // Casting const away is sound because the caller passed a non-const device, into which the
    // pointer leads.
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
    // For an input, routeSelectedOutputsTo stops at the missing inPort of this empty object, so a
    // tap on a port that has just vanished routes nothing.
    return Json::object();
}

void toggleOutputSelection(Device &device, const Json &output)
{
    if (isSelected(device, output)) {
        // Matching by port and switch rather than by whole record unpicks an output even when its
        // name or feed changed since it was picked.
        device.selectedOutputs.removeIf([&output](const Json &picked) { return samePort(picked, output, "outPort"); });
    } else {
        device.selectedOutputs.append(output);
    }
    device.bumpRefresh();
}

void selectAllOutputs(Device &device)
{
    // Works as a toggle judged by count: 3 of 8 picked becomes all 8, and 8 of 8 becomes none.
    const bool all = device.selectedOutputs.size() == device.outputList.size();
    device.selectedOutputs.clear();
    if (!all)
        device.selectedOutputs = device.outputList;
    device.bumpRefresh();
}

namespace {

void raiseFailure(const Outcome &outcome)
{
    // A failed outcome without a problem text is not raised, as there would be nothing to tell the
    // user.
    if (!outcome && !outcome.problem.isEmpty())
        throw KelzoException(outcome.problem);
}

} // namespace

QCoro::Task<void> routeSelectedOutputsTo(Device *target, Json input)
{
    // The device may be deleted while the coroutine is suspended, so it is held weakly and tested
    // again after the wait.
    QPointer<Device> device(target);
    if (!device || device->selectedOutputs.isEmpty() || !hasValue(input, "inPort"))
        co_return;
    MatrixPort source;
    source.role = PortRole::Input;
    source.port = int(memberInt(input, "inPort"));
    source.switchId = int(memberInt(input, "switchId"));
    const Outcome outcome = co_await device->routeOutputs(device->selectedPorts(), source);
    if (!device)
        co_return;
    // The picks are cleared before the failure is raised, so they are gone and the views refreshed
    // whether or not the routing worked.
    device->selectedOutputs.clear();
    device->bumpRefresh();
    raiseFailure(outcome);
}

QCoro::Task<void> disconnectSelectedOutputs(Device *target)
{
    QPointer<Device> device(target);
    if (!device || device->selectedOutputs.isEmpty())
        co_return;
    // An empty source stands for no input, which takes the picked outputs off whatever feeds them.
    const Outcome outcome = co_await device->routeOutputs(device->selectedPorts(), std::nullopt);
    if (!device)
        co_return;
    device->selectedOutputs.clear();
    device->bumpRefresh();
    raiseFailure(outcome);
}

QCoro::Task<void> routeEveryOutputTo(Device *target, MatrixPort input)
{
    QPointer<Device> device(target);
    if (!device)
        co_return;
    const Outcome outcome = co_await device->routeAllOutputs(input);
    // The outcome belongs to the coroutine and the device is not used after the wait, so no second
    // test is needed.
    raiseFailure(outcome);
}

QCoro::Task<void> toggleOutputOfInput(Device *target, MatrixPort output, MatrixPort input)
{
    QPointer<Device> device(target);
    if (!device)
        co_return;
    // Stays at -1 when the output is not listed, which equals no real port, so the gesture then
    // connects.
    int feed = -1;
    for (const MatrixPort &current : device->outputPorts())
        if (current.samePort(output))
            feed = current.feed;
    // Named locals: GCC 12 mishandles braced temporaries inside a co_await.
    const PortList outputs{output};
    // With the output on input 3, choosing 3 again disconnects it, while choosing 5 moves it to 5.
    const std::optional<MatrixPort> source = feed == input.port ? std::nullopt : std::optional(input);
    const Outcome outcome = co_await device->routeOutputs(outputs, source);
    raiseFailure(outcome);
}

// Sends the choice as given, without reading the current feed, so repeating it does not toggle.
QCoro::Task<void> setOutputInput(Device *target, MatrixPort output, std::optional<MatrixPort> input)
{
    QPointer<Device> device(target);
    if (!device)
        co_return;
    const PortList outputs{output};
    const Outcome outcome = co_await device->routeOutputs(outputs, input);
    raiseFailure(outcome);
}

QString inputStreamUrl(const Device &device, qint64 inPort)
{
    try {
        // The key uses the number counted from 0: the input shown as P3 has port 2 and reads
        // input_2. An entry that is not a string gives an empty address, and an exception is
        // logged and treated the same way, so callers need handle only the empty case.
        const Json &value = at(device.settings, {"streams", "input_" + std::to_string(inPort)});
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("KV719: Error getting stream URL: ") + QString::fromUtf8(error.what()));
        return QString();
    }
}

} // namespace kelzo::kv719
