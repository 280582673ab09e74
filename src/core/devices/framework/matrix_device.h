#pragma once

// The device object of a routing matrix. It keeps the typed state every
// matrix page reads (ports, presets, links, access, reachability), announces
// what a step changed, and guards the two orders that lose a user's change:
// a poll pass that started before a local change never overwrites it, and
// nothing is sent before the device answered once in this session.
//
// A family derives from it, reads its device in `getAllSettings` (the only
// place that sees the device's replies), builds a MatrixState and hands it
// to `publish`. Its actions change the state with `publishLocal`, then send.
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_changes.h"
#include "core/matrix/port_list.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

// What the pages of a matrix show.
struct MatrixState
{
    // In the order the pages list them; `shown` says whether the view
    // options let them through.
    PortList inputs;
    PortList outputs;
    // Every port of the device by its number, management ports too, with its
    // link: what the Status tab lists and draws.
    PortList ports;
    // Stored routings and the one in force.
    PresetList presets;
    // The logged-in account may change the device's setup (roles, accounts, reboot).
    bool admin = false;
    bool operator==(const MatrixState &) const = default;
};

// Options of the pages that the record keeps for the device.
struct MatrixViewOptions
{
    // List every port, not only those whose link is up.
    bool showAll = false;
    // The Status tab's role filter; none lists every role.
    std::optional<PortRole> statusFilter;
    bool operator==(const MatrixViewOptions &) const = default;
};

// The Status tab's role filter as text: "All", "Input", "Output" or "Mgmt",
// and back (anything else is "All").
QString statusFilterText(std::optional<PortRole> filter);
std::optional<PortRole> statusFilterOf(const QString &text);

enum class DeviceReach { unknown, reachable, unreachable };

class MatrixDevice : public DeviceObject, public PolledDevice
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    const MatrixState &state() const { return m_state; }
    const PortList &inputPorts() const { return m_state.inputs; }
    const PortList &outputPorts() const { return m_state.outputs; }
    const PortList &allPorts() const { return m_state.ports; }
    const PresetList &presetList() const { return m_state.presets; }
    bool isAdmin() const { return m_state.admin; }

    const MatrixViewOptions &viewOptions() const { return m_options; }
    // Keeps the options and lets the family show its ports under them.
    void setViewOptions(const MatrixViewOptions &options);

    // Whether the last poll reached the device, and why not.
    DeviceReach reach() const { return m_reach; }
    QString reachProblem() const { return m_reachProblem; }

    // The refresh poll's entry: the family's pass; JSON maps stay the family's.
    Json parsePorts(const Json &settings) override;

Q_SIGNALS:
    // The device could not be reached, or can be again.
    void reachChanged(kelzo::DeviceReach reach);

protected:
    // Puts a state read from the device in place, unless the user changed
    // something since `pass` began (that pass read older state); true when it
    // was taken. Tells the pages what changed.
    struct PollPass
    {
        quint64 localChangesAtStart = 0;
    };
    PollPass beginPollPass() const { return {m_localChanges}; }
    // False once the user changed something after the pass began: what the
    // pass read is older than what the pages show, and must not be kept.
    bool passIsCurrent(const PollPass &pass) const { return pass.localChangesAtStart == m_localChanges; }
    bool publish(const PollPass &pass, MatrixState state);
    // Puts a state the user's own action made in place, at once.
    void publishLocal(MatrixState state);
    // Counts a change the user made (for a family that publishes it later).
    void noteLocalChange() { ++m_localChanges; }
    // Puts a state in place that neither the device nor the user changed
    // (the record read back, the view options applied).
    void show(MatrixState state);
    // The family shows its ports under new options (recomputes `shown`).
    virtual void viewOptionsChanged() {}

    void setReach(DeviceReach reach, const QString &problem = QString());
    // A pass read the device (or there is no device to read: a demo).
    void markAnswered() { m_answered = true; }
    // After a login: the next change must read the device first.
    void forgetAnswer() { m_answered = false; }
    // Reads the device when it has not answered since the login, so an action
    // never sends a routing built from the record's older state. False, with
    // the reach set, when the device cannot be read.
    QCoro::Task<bool> readBeforeSending();

private:
    void put(MatrixState state, DeviceChanges extra);

    MatrixState m_state;
    MatrixViewOptions m_options;
    DeviceReach m_reach = DeviceReach::unknown;
    QString m_reachProblem;
    quint64 m_localChanges = 0;
    bool m_answered = false;
};

} // namespace kelzo
