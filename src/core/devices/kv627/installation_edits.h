#pragma once

// What the KV-627 screens do to an installation: picking receivers and
// giving them a transmitter's group id, the groups, adding, editing and
// deleting units, and rebooting them. Each change is made in the device's
// settings; what goes to the units is queued on the device.
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/units.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

namespace kelzo::kv627 {

inline const QString kDefaultTxAddress = QStringLiteral("192.168.1.11");
inline const QString kDefaultRxAddress = QStringLiteral("192.168.1.12");

// The unit still carries its factory name ("IPRX", "IPTX").
bool hasDefaultName(const Unit &unit);
// A receiver at 192.168.1.12 or a transmitter at 192.168.1.11.
bool hasDefaultAddress(const Unit &unit);

// --- picking receivers and switching group ids ---

// Adds the receiver to the pick, or takes it out when it is picked.
void togglePickedReceiver(Device &device, const UnitRef &receiver);
// The picked receivers take the transmitter's group id and are sent it, in
// picking order; the pick is cleared. A transmitter without a group id (-1)
// changes the receivers on screen only.
QCoro::Task<> assignPickedReceivers(QPointer<Device> device, UnitRef transmitter);
// One receiver takes the transmitter's group id.
QCoro::Task<> switchReceiver(QPointer<Device> device, UnitRef receiver, UnitRef transmitter);
// Every receiver whose "commandGroup" holds the group takes the transmitter's group id.
QCoro::Task<> switchGroup(QPointer<Device> device, int groupId, UnitRef transmitter);

// --- groups ---

// Gives every repeated receiver id of a group a fresh id (and the receiver
// that had it, when there is one), so each tile names one receiver.
void fixDuplicateReceiverIdsInGroups(Device &device);
std::optional<UnitGroup> findGroup(const Device &device, int groupId);
int nextGroupId(const Device &device);
void addGroup(Device &device, const QString &name, const QString &color);
// Renames the group and, where given, changes its colour and icon.
void editGroup(Device &device, int groupId, const QString &name, const std::optional<QString> &color,
               const std::optional<QString> &icon);
// The receivers, in list order, whose "commandGroup" holds the group.
QList<int> receiversOfGroup(const Device &device, int groupId);
// Makes the group's members the picked receivers, in both lists that keep them.
void saveReceiverChoice(Device &device, int groupId, const QList<int> &picked);
void deleteGroup(Device &device, int groupId);

// --- adding units ---

struct RangeErrors
{
    QString start;
    QString end;
    bool ok() const { return start.isEmpty() && end.isEmpty(); }
};
QString singleAddressError(const Device &device, const QString &ip);
RangeErrors rangeErrors(const Device &device, const QString &start, const QString &end);
// Adds one unit with an empty name and queues a request for its name on the
// channel of the control mode (nothing without a mode).
void addSingleUnit(Device &device, const QString &type, const QString &ip);
// Adds the units of the range, named IPTX<n>/IPRX<n>, and queues a TCP
// request for each name. The caller runs the queue.
void addUnitRange(Device &device, const QString &type, const QString &start, const QString &end);

// --- editing units ---

struct UnitEditForm
{
    QString name;
    QString groupId;
    QString ip;
    QString subnet;
    QString gateway;
    bool debug = false;
    bool nameChanged = false;
    bool groupIdChanged = false;
};
struct UnitEditErrors
{
    QString name;
    QString groupId;
    QString ip;
    QString subnet;
    QString gateway;
    bool ok() const { return name.isEmpty() && groupId.isEmpty() && ip.isEmpty() && subnet.isEmpty() && gateway.isEmpty(); }
};
UnitEditErrors checkUnitEdit(const Device &device, const UnitEditForm &form);
// Writes a checked form into the unit and queues its commands to the unit's
// old address. The caller runs the queue.
void saveUnitEdit(Device &device, const UnitRef &unit, const UnitEditForm &form);
// Removes the unit (and any other of its list at its address) and its id from every group.
void deleteUnit(Device &device, const UnitRef &unit);

// --- settings ---

// "All", "All RX", "All TX" or one unit's address.
QList<UnitRef> rebootTargets(const Device &device, const QString &target);
// Marks the targets disconnected and queues a binary and a console reboot for each.
int queueReboot(Device &device, const QString &target);

} // namespace kelzo::kv627
