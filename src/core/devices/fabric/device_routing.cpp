/*
 * Routes an input to outputs by giving the output ports the input's PVID, and also reboots the
 * switches and hides or shows ports. A route first waits for a read, then changes the loaded views
 * and the raw replies in settings, and only after that sends one setPvid command per output. The
 * local state therefore shows the route before a switch has confirmed it. The coroutines that go
 * on using the device after a wait check a QPointer first, since it may have been destroyed
 * meanwhile.
 */
#include "core/devices/fabric/device.h"

#include "core/common/ipv4_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/fabric/switch_models.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace kelzo::fabric {

namespace {

// The switches settle before they are read again.
constexpr int kRouteHold_ms = 2000;

void routingLog(const QString &line)
{
    qInfo().noquote() << line;
}

bool shownEntry(const Json &entry)
{
    // Only a literal false hides an entry; any other value of the field leaves it shown.
    return entry.is_object() && json::at(entry, {"show"}) != Json(false);
}

// Where one output's PVID goes.
struct PvidWrite
{
    QString address;
    int port = 0;
};

} // namespace

// Returns the first match as a pointer into ports, or null when the list or the index is not
// there. Use it before ports is rebuilt or a coroutine suspends.
Json *Device::findPort(const char *list, const char *indexKey, int index)
{
    if (!ports.is_object() || !ports.contains(list) || !ports[list].is_object())
        return nullptr;
    for (Json &entry : ports[list])
        if (entry.is_object() && asInt(json::at(entry, {indexKey})) == index)
            return &entry;
    return nullptr;
}

// Writes the VLAN to the view entry and to the raw reply it belongs to, so both agree when
// parseSettings runs afterwards. Without a readable switch id and port number only the view entry
// changes.
void Device::applyOutputRoute(Json &output, int vlan)
{
    output["pvid"] = vlan;
    output["input"] = vlan;
    const std::optional<int> switchId = asInt(json::at(output, {"switchId"}));
    const std::optional<int> port = asInt(json::at(output, {"portNumber"}));
    if (switchId && port)
        writeRawPortFields(*switchId, *port, Json{{"pvid", vlan}});
}

// Merges the fields into the first raw record with this port number and leaves its other fields
// alone. Returns false, creating nothing, when the switch, its port reply or the record is absent.
bool Device::writeRawPortFields(int switchId, int portNumber, const Json &fields)
{
    const std::string block = std::to_string(switchId);
    const std::string path = kPortsPath.toStdString();
    if (!settings.contains(block) || !settings[block].is_object() || !settings[block].contains(path)
        || !settings[block][path].is_object())
        return false;
    Json &reply = settings[block][path];
    if (!reply.contains("ports") || !reply["ports"].is_array())
        return false;
    for (Json &record : reply["ports"]) {
        if (!record.is_object() || asInt(json::at(record, {"portNumber"})) != portNumber)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            record[it.key()] = it.value();
        return true;
    }
    return false;
}

// Finds the shown input that carries the output's VLAN, preferring one on the output's own switch.
// For an output on switch 2 with VLAN 12, and VLAN 12 inputs at index 3 on switch 1 and index 7 on
// switch 2, the result is 7; without the second it is 3. VLAN 1 or no readable VLAN means no
// input.
std::optional<int> Device::routedInputIndex(const Json &output) const
{
    const Json &input = json::at(output, {"input"});
    const std::optional<int> vlan = asInt(input.is_null() ? json::at(output, {"pvid"}) : input);
    if (!vlan || *vlan == 1)
        return std::nullopt;
    const std::optional<int> own = asInt(json::at(output, {"switchId"}));
    std::optional<int> first;
    for (const Json &entry : json::at(ports, {"inputs"})) {
        if (!shownEntry(entry) || asInt(json::at(entry, {"pvid"})) != vlan)
            continue;
        const std::optional<int> index = asInt(json::at(entry, {"inputIndex"}));
        if (asInt(json::at(entry, {"switchId"})) == own)
            return index;
        if (!first)
            first = index;
    }
    return first;
}

void Device::delayRefresh(int ms)
{
    auto hold = std::make_shared<PollHold>(holdPolling());
    // The lambda shares ownership of the hold, which keeps it alive until the timer fires. Passing
    // this as context stops the lambda from running on a destroyed device.
    QTimer::singleShot(ms, this, [this, hold] {
        hold->release();
        announce(DeviceChange::status);
    });
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    const bool read = co_await readBeforeSending();
    if (!self)
        co_return Outcome::failure(QStringLiteral("The device was closed."));
    if (!read)
        co_return Outcome::failure(QStringLiteral("The switches could not be read. Check that they are connected, then try again."));
    // No readable PVID routes as the management VLAN: the output shows nothing.
    int vlan = 1;
    // Without an input the VLAN stays 1, which routedInputIndex reads as nothing routed.
    if (input) {
        const Json *entry = findPort("inputs", "inputIndex", input->port);
        if (!entry)
            co_return Outcome::failure(QStringLiteral("That input is no longer listed. Wait for the next update and try again."));
        vlan = asInt(json::at(*entry, {"pvid"})).value_or(1);
    }
    QList<PvidWrite> writes;
    for (const MatrixPort &port : std::as_const(outputs)) {
        Json *entry = findPort("outputs", "outputIndex", port.port);
        // An output that is no longer listed is skipped and the others are still routed.
        if (!entry)
            continue;
        applyOutputRoute(*entry, vlan);
        // Address and port number are copied now, because the entry pointer cannot be relied on
        // after parseSettings or across the waits below.
        writes.append({switchIpForPort(*entry), asInt(json::at(*entry, {"portNumber"})).value_or(0)});
    }
    if (writes.isEmpty())
        co_return Outcome::success();
    parseSettings();
    localChange();
    // The views, the raw replies and the polling hold are all in place before the first command
    // suspends this coroutine.
    delayRefresh(kRouteHold_ms);
    // A switch that misses a write shows its own state again at the next poll.
    for (const PvidWrite &write : std::as_const(writes)) {
        const QStringList params{write.address, QString::number(write.port), QString::number(vlan)};
        const bool sent = co_await sendCommand(QStringLiteral("setPvid"), params);
        if (!self)
            co_return Outcome::success();
        // A refused write is only logged; the remaining outputs are still sent and the outcome
        // stays a success.
        if (!sent)
            routingLog(QStringLiteral("setPvid: port %1 at \"%2\" did not take VLAN %3").arg(write.port).arg(write.address).arg(vlan));
    }
    co_return Outcome::success();
}

QCoro::Task<Outcome> Device::routeAllOutputs(MatrixPort input)
{
    co_return co_await routeOutputs(shownPorts(outputPorts()), input);
}

QCoro::Task<Outcome> Device::reboot()
{
    QPointer<Device> self(this);
    // The addresses are collected before the first wait, so a change to the switch list during the
    // reboots does not affect the loop.
    QStringList addresses;
    for (const Json &entry : switches()) {
        const QString address = entry.is_object() ? textOrNumber(json::at(entry, {"ipaddr"})) : QString();
        if (!address.isEmpty() && address != kDemoAddress && isDeviceIpv4(address))
            addresses.append(address);
    }
    int sent = 0;
    for (const QString &address : std::as_const(addresses)) {
        const QStringList params{address};
        const bool ok = co_await sendCommand(QStringLiteral("reboot"), params);
        if (!self)
            co_return Outcome::failure(QStringLiteral("The device was closed."));
        if (ok)
            ++sent;
    }
    // Success needs at least one address and every command accepted. Two out of three reports a
    // partial failure; an empty list reports "Reboot failed".
    if (sent > 0 && sent == addresses.size())
        co_return Outcome::success();
    co_return Outcome::failure(sent > 0 ? QStringLiteral("Reboot failed on one or more switches")
                                        : QStringLiteral("Reboot failed"));
}

// Hidden entries are returned too, with their flag, so that a caller can offer to show them again.
QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    QList<PortEntry> entries;
    if (side != PortSide::inputs && side != PortSide::outputs)
        return entries;
    const bool inputs = side == PortSide::inputs;
    const Json &list = json::at(ports, {inputs ? "inputs" : "outputs"});
    if (!list.is_object())
        return entries;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!it.value().is_object())
            continue;
        QString name = textOrNumber(json::at(it.value(), {"portAlias"}));
        // The number is the position in this result, hidden entries included: an unnamed output
        // after two others becomes "Output 3".
        if (name.isEmpty())
            name = (inputs ? QStringLiteral("Input %1") : QStringLiteral("Output %1")).arg(entries.size() + 1);
        entries.append({QString::fromStdString(it.key()), name, shownEntry(it.value())});
    }
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    if (side != PortSide::inputs && side != PortSide::outputs)
        return;
    const char *list = side == PortSide::inputs ? "inputs" : "outputs";
    const std::string entry = key.toStdString();
    // The key is one that filterablePorts handed out; an unknown one is ignored, not added as a
    // new entry.
    if (!ports.is_object() || !ports.contains(list) || !ports[list].contains(entry) || !ports[list][entry].is_object())
        return;
    ports[list][entry]["show"] = shown;
    show(derive());
}

} // namespace kelzo::fabric
