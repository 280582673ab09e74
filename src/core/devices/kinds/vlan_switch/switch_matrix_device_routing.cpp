/*
 * Changes routes and port settings locally first and queues the matching switch writes behind
 * them. A route is set in the port map, carried into the pages by parseSettings(), queued as one
 * write per output and shown without waiting for the switch. When the write is not taken,
 * queuedOutputWrite() calls routeNotTaken() to correct the map. The port editor's apply methods
 * patch, queue and store in the same way, and portEditsDone() brings map, pages and lists together
 * at the end. Queued writes run later, so they carry their values as copies.
 */
#include "core/devices/kinds/vlan_switch/switch_matrix_device.h"

#include "core/common/json_read.h"
#include "core/data/device_data.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kinds/vlan_switch/switch_routing.h"
#include "core/devices/framework/store_record.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::vlanswitch {

using json::key;

namespace {

void switchRoutingLog(const QString &line)
{
    qInfo().noquote() << line;
}

// A queued route write of one output; its arguments live in its own frame.
QCoro::Task<bool> queuedOutputWrite(QPointer<SwitchMatrixDevice> device, int output, std::optional<int> input, int vlan,
                                    QString address, QCoro::Task<bool> (SwitchMatrixDevice::*write)(int, int, QString))
{
    // The device may be gone by the time the queue gets here, and again after the wait below, so
    // the pointer is tested both times.
    if (!device)
        co_return false;
    const bool taken = co_await (device.data()->*write)(output, vlan, address);
    if (!taken && device)
        device->routeNotTaken(output, input);
    co_return taken;
}

} // namespace

QString SwitchMatrixDevice::membershipKey(int switchId, int output)
{
    return routeWriteKey(switchId, output);
}

SwitchPortInfo SwitchMatrixDevice::_getSwitchPortInfo(int port)
{
    _ensureOptionsInitialized();
    // The callback gives an address only when it is neither empty nor a placeholder. What stands
    // in otherwise is up to locatePort(), which also receives the record's own address.
    return locatePort(ports, switches(), port, m_traits.portsPerSwitch, recordAddress(),
                      [this](const Json &entry) -> std::optional<QString> {
                          const QString address = switchAddress(entry);
                          return !address.isEmpty() && !placeholder(address) ? std::optional<QString>(address)
                                                                             : std::nullopt;
                      });
}

QCoro::Task<bool> SwitchMatrixDevice::sendRouting(Routes routes, QueuedWrites *writes)
{
    try {
        // Grouped by switch before the loop below edits the port map, so each switch is looked up
        // once for all its routes.
        const QList<QPair<int, Routes>> bySwitch = routesBySwitch(routes, ports);
        for (const auto &[output, input] : routes) {
            const std::string inputKey = key(input);
            const bool inputExists = ports.contains(inputKey) && ports[inputKey].is_object();
            // An input without a VLAN gets one before any write needs it: the VLAN its switch's
            // pages name, or 1 when it names no switch. If the pages hold 103 for input 3, the
            // outputs routed to it are written with 103.
            if (inputExists && !json::hasValue(ports[inputKey], "vlanId")) {
                const std::optional<int> id = switchIdFrom(json::at(ports[inputKey], {"switchId"}));
                ports[inputKey]["vlanId"] = id ? storedInputVlan(input, *id) : 1;
            }
            const std::string outputKey = key(output);
            // Only a port typed Output takes the input; the map entry of any other port stays as
            // it is.
            if (ports.contains(outputKey) && json::at(ports[outputKey], {"portType"}) == Json("Output"))
                ports[outputKey]["input"] = input;
        }
        parseSettings();
        for (const auto &[switchId, switchRoutes] : bySwitch) {
            // Routes to a switch that is not listed, or whose address may not be sent to, remain
            // local changes without a write.
            const Json *entry = switchEntryOf(switches(), switchId);
            if (!entry)
                continue;
            const QString address = switchAddress(*entry);
            if (!sendsTo(address))
                continue;
            for (const auto &[output, input] : switchRoutes) {
                // Settled now and captured by value, so a later edit of the map does not alter a
                // write already waiting. An input without an entry gives VLAN 1.
                const int vlan = int(json::memberInt(json::at(ports, {key(input)}), "vlanId", 1));
                QPointer<SwitchMatrixDevice> self(this);
                queueWrite(*m_queue, writes, membershipKey(switchId, output),
                           [self, output = output, input = input, vlan, address] {
                               return queuedOutputWrite(self, output, input, vlan, address,
                                                        &SwitchMatrixDevice::writeOutputVlan);
                           });
            }
        }
        updateLists();
        localChange();
        // True means the changes were made and the writes queued, not that a switch took them; a
        // refusal arrives later through routeNotTaken().
        co_return true;
    } catch (const KelzoException &error) {
        switchRoutingLog(error.message());
        co_return false;
    }
}

bool SwitchMatrixDevice::disconnectOutputs(const QList<int> &outputs, QueuedWrites *writes)
{
    // Only the outputs takeOutputsOff() returns get a write; the others asked for are passed over.
    const QList<int> taken = takeOutputsOff(ports, outputs);
    parseSettings();
    for (const int output : taken) {
        const SwitchPortInfo info = _getSwitchPortInfo(output);
        if (!sendsTo(info.switchIp))
            continue;
        QPointer<SwitchMatrixDevice> self(this);
        const QString address = info.switchIp;
        queueWrite(*m_queue, writes, membershipKey(info.switchId, output), [self, output, address] {
            // VLAN 1 with no input is the disconnect; the empty input also tells routeNotTaken()
            // which change failed.
            return queuedOutputWrite(self, output, std::nullopt, 1, address, &SwitchMatrixDevice::writeOutputVlan);
        });
    }
    updateLists();
    localChange();
    return true;
}

void SwitchMatrixDevice::routeNotTaken(int output, std::optional<int> input)
{
    switchRoutingLog(QStringLiteral("The switch did not take the %1 of output %2").arg(m_traits.routeWriteName).arg(output));
    // When forgetRoute() reports no change, the pages and lists are left alone and nothing is
    // redrawn.
    if (!forgetRoute(ports, output, input))
        return;
    parseSettings();
    updateLists();
    localChange();
}

QCoro::Task<Outcome> SwitchMatrixDevice::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    return routeSwitchOutputs(this, std::move(outputs), std::move(input));
}

QCoro::Task<Outcome> SwitchMatrixDevice::routeAllOutputs(MatrixPort input)
{
    co_return co_await routeOutputs(outputPorts(), input);
}

QCoro::Task<> SwitchMatrixDevice::readEditablePorts()
{
    QPointer<SwitchMatrixDevice> self(this);
    // The settings come first and the names after them, in two waits. The device can be deleted
    // during the first, hence the check before the second.
    co_await getAllSettings();
    if (self)
        co_await fetchPortNames();
}

QString SwitchMatrixDevice::switchTitle(int switchId) const
{
    return vlanswitch::switchTitle(switchEntries(), switchId, recordAddress());
}

std::optional<QString> SwitchMatrixDevice::editedSwitchAddress(int port) const
{
    // Nothing comes back for a port without a switch id or with one that is not listed. A listed
    // switch without an address gives an empty string instead, which callers must tell apart from
    // nothing.
    const std::optional<int> switchId = switchIdFrom(json::at(ports, {key(port), "switchId"}));
    if (!switchId)
        return std::nullopt;
    for (const SwitchEntry &entry : switchEntries())
        if (entry.switchId == *switchId)
            return entry.address;
    return std::nullopt;
}

QCoro::Task<> SwitchMatrixDevice::keepPortEdit()
{
    co_await storeDeviceRecord(*this, true);
}

QCoro::Task<bool> SwitchMatrixDevice::applyPortName(int port, QString name)
{
    // Looked up before queueing, so the write goes to the switch the port belonged to when it was
    // edited, even if the list changes while it waits.
    const std::optional<QString> address = editedSwitchAddress(port);
    patchPortDescpInSettings(port, name, switchIdFrom(json::at(ports, {key(port), "switchId"})));
    m_queue->queueCommand(QStringLiteral("updatePortName_") + QString::number(port),
                          [this, port, name, address]() { return updatePortName(port, name, address); });
    co_await keepPortEdit();
    co_return true;
}

QCoro::Task<bool> SwitchMatrixDevice::applyPortRole(int port, std::optional<PortRole> role, QString name)
{
    // No role given means management. Unlike a name, which is patched into the settings, the type
    // and description go into the port map.
    const QString type = typeOfRole(role.value_or(PortRole::management));
    patchPortEntry(QString::number(port), Json{{"portType", type.toStdString()}, {"descp", name.toStdString()}});
    m_queue->queueCommand(QStringLiteral("setPortMode_") + QString::number(port),
                          [this, port, type, name]() -> QCoro::Task<bool> {
                              co_await setPortMode(name, port, type);
                              co_return true;
                          });
    co_await keepPortEdit();
    co_return true;
}

QCoro::Task<bool> SwitchMatrixDevice::applyInputVlan(int port, int vlan, QList<int> switchVlans)
{
    const std::optional<QString> address = editedSwitchAddress(port);
    // The local VLAN changes at once; the record is stored below without waiting for the queued
    // command to finish.
    patchInputVlanInSettings(port, vlan, switchIdFrom(json::at(ports, {key(port), "switchId"})));
    QPointer<SwitchMatrixDevice> self(this);
    m_queue->queueCommand(m_traits.inputVlanKey + QString::number(port),
                          [self, port, vlan, switchVlans, address]() -> QCoro::Task<bool> {
                              if (!self)
                                  co_return false;
                              // Creation and assignment share one command, so no other queued
                              // write comes between them and the VLANs are requested before the
                              // port is put into one.
                              co_await self->createVlan(switchVlans, address);
                              if (!self)
                                  co_return false;
                              co_return co_await self->writeInputVlan(port, vlan, address);
                          });
    co_await keepPortEdit();
    co_return true;
}

void SwitchMatrixDevice::repairInputVlans(QList<QPair<int, int>> inputs)
{
    // Where an input's VLAN lives: its switch, or the record's own address.
    const InputVlanRepair plan = planInputVlanRepair(inputs, [this](int port) {
        const bool onSwitch = switchIdFrom(json::at(ports, {key(port), "switchId"})).has_value();
        return onSwitch ? editedSwitchAddress(port) : std::optional<QString>(recordAddress());
    });
    // Queued ahead of the port writes, so the VLANs are requested before inputs are assigned to
    // them.
    for (const auto &[address, vlans] : plan.creations) {
        m_queue->queueCommand(QStringLiteral("createVlans_switch_") + address,
                              [this, vlans = vlans, address = address]() { return createVlan(vlans, address); });
    }
    // as_const keeps the loop from detaching the Qt list, which would copy it if it is shared. The
    // queue key is the one applyInputVlan() uses for the same port.
    for (const auto &[port, vlan] : std::as_const(inputs)) {
        const std::optional<QString> address = plan.addressOf(port);
        m_queue->queueCommand(m_traits.inputVlanKey + QString::number(port),
                              [this, port = port, vlan = vlan, address]() { return writeInputVlan(port, vlan, address); });
    }
}

void SwitchMatrixDevice::portEditsDone()
{
    // The map goes into the pages before it is read back from them. The other way round, roles
    // that applyPortRole() patched into the map alone would be overwritten by the old pages.
    parseSettings();
    ports = parsePorts(settings);
    updateLists();
    pauseTimer = false;
}

} // namespace kelzo::vlanswitch
