#pragma once

// What the port editor of a matrix built from managed switches asks of its
// device: every port of every switch with its name, role and, for an input,
// the VLAN that carries it, and the edits that reach the switches. The
// device changes its own state at once, queues the switch writes on its
// write queue and keeps its record; the editor never sees how a switch takes
// them.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/matrix/port_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {
class CommandQueue;
}

namespace kelzo::vlanswitch {

struct EditablePort
{
    // Over every switch, from 0.
    int port = 0;
    // Nothing for a port the device does not place on a switch.
    std::optional<int> switchId;
    // On its switch, from 1.
    int number = 0;
    QString name;
    // Nothing when the switch named a role the program does not know.
    std::optional<PortRole> role = PortRole::management;
    // An input's VLAN; 0 when it has none yet.
    int vlan = 0;
};

// What the switches take, and how edits reach them.
struct PortEditingRules
{
    // A name is empty or letters, digits, "_" and "-" only; otherwise any
    // text of up to maxNameLength characters once trimmed (0: no limit).
    bool namePattern = true;
    int maxNameLength = 0;
    // Inputs carry a VLAN that the editor sets.
    bool editsVlans = true;
    // Each edit goes out as it is typed (after a pause); otherwise every
    // changed port goes out, name and role together, when the user saves.
    bool appliesWhileTyping = true;
    // Every edit stays on the page, checked and marked as it is made, until
    // Save hands the marked ports to the device (saveStagedPorts).
    bool stagesEdits = false;
    // Switches whose last four ports are management and uplink ports; the
    // halves split the ports before them. Otherwise ports 23/24 or 47/48.
    bool lastFourAreUplinks = false;
    // Ports can be trunk ports.
    bool trunkPorts = false;
};

// A port as the staged editor hands it to Save: its edited fields and marks.
struct StagedPort
{
    int port = 0;
    QString alias;
    QString inputId;
    QString type;
    QStringList changedFields;
    QStringList invalidFields;
};

struct StagedSave
{
    enum class Result { saved, savedWithErrors, invalidInputId, invalidInput, noChanges, failed };
    Result result = Result::saved;
    QString error;
    // Ports whose writes did not all go through; they stay marked.
    QList<int> stillMarked;
};

class VlanPortEditing
{
public:
    virtual ~VlanPortEditing() = default;

    // False for a matrix whose edits stay on the page; the demo's switches
    // take them as a switch does.
    virtual bool sendsPortEdits() const = 0;
    virtual PortEditingRules portEditingRules() const { return {}; }
    // Reads the switches, names included, before the editor shows them.
    virtual QCoro::Task<> readEditablePorts() = 0;
    // In port order.
    virtual QList<EditablePort> editablePorts() = 0;
    // "Switch 2 · Lobby · 10.0.0.2"
    virtual QString switchTitle(int switchId) const = 0;

    // Each changes the device's state at once, sends or queues the switch
    // write and stores the record; false when the switch did not take it.
    // Throws when the change cannot be made.
    virtual QCoro::Task<bool> applyPortName(int port, QString name) = 0;
    // No role: the port keeps the one it has and is only renamed.
    virtual QCoro::Task<bool> applyPortRole(int port, std::optional<PortRole> role, QString name) = 0;
    // `switchVlans`: every input VLAN of the port's switch, created first.
    virtual QCoro::Task<bool> applyInputVlan(int port, int vlan, QList<int> switchVlans) = 0;
    // Queues, per switch, the creation of its input VLANs, then every
    // input's membership in its VLAN. (port, VLAN) pairs.
    virtual void repairInputVlans(QList<QPair<int, int>> inputs) = 0;
    // The editor closed: the device takes its edited state as its own.
    virtual void portEditsDone() = 0;

    // The staged editor's Save: every port with its edits; the device checks
    // them, sends the marked ones and keeps the result.
    virtual QCoro::Task<StagedSave> saveStagedPorts(QList<StagedPort> ports)
    {
        Q_UNUSED(ports);
        co_return StagedSave{StagedSave::Result::failed, QStringLiteral("Not supported"), {}};
    }

    virtual CommandQueue *writeQueue() const = 0;
    virtual QCoro::Task<Outcome> saveConfiguration() = 0;
};

} // namespace kelzo::vlanswitch
