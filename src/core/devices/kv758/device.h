#pragma once

// The KV-758: an HDMI-over-IP matrix over one or more managed switches. Every
// port of every switch is an input, an output or a plain switch port, and an
// output shows an input when it is an untagged PVID member of the input's
// VLAN. The object keeps the pages of all switches as one settings map (kept
// in the record), the port map numbered across the switches, and queues every
// write to a switch on its command queue.
#include "core/common/command_queue.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/kinds/vlan_switch/queued_writes.h"
#include "core/devices/kinds/vlan_switch/switch_settings.h"
#include "core/devices/kinds/vlan_switch/switch_vlan_matrix.h"
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::kv758 {

using vlanswitch::SwitchPortInfo;

class Device : public MatrixDevice,
               public MatrixRouting,
               public Rebootable,
               public UserLockable,
               public vlanswitch::SwitchVlanMatrix,
               public vlanswitch::VlanPortEditing
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    int modeCount = 4;
    int portsPerSwitch = 48;
    int managementPortCount = 2;
    QList<Json> inputList;
    QList<Json> outputList;
    QList<int> linkedPorts;
    // Global port numbers selected on the routing pages, shared by them.
    QList<int> selectedPorts;
    // Set once the switches were read (or there are none to read).
    bool settingsLoaded = false;
    Json userLockableMap() const override { return m_lockable; }
    CommandQueue *commandQueue() const override { return m_queue; }

    // Model
    void init() override;
    void parseSettings();
    void updateLists();
    Json &switchSettingsFor(std::optional<int> switchId);
    static Json &_ensureEndpointPortsList(Json &switchSettings, const QString &endpoint);
    QString getPortName(const Json &port) const;
    QStringList parseConnectedPorts(int portNumber) const;
    QString parsePortMode(const Json &value) const;
    Json parsePresets(const Json &) { return modes; }
    const Json &switches() const;
    void _ensureOptionsInitialized();

    // Sessions: one per switch, all with the record's account.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    QCoro::Task<ConnResult> _loginToSwitch(QString address, QString user, QString password);
    // 1 all logged out, 0 one refused, -1 one did not answer.
    QCoro::Task<int> logout() override;

    // Reading
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &settings) override;
    // Reads the port names, which the poll leaves out; false when a switch failed.
    QCoro::Task<bool> fetchPortNames();
    void writeStateIntoRecord() override;

    // Routing: output -> input, global numbers, handled in this order. The
    // writes queued are counted in `writes` when it is given.
    using Routes = QList<QPair<int, int>>;
    QCoro::Task<bool> sendRouting(Routes routes, vlanswitch::QueuedWrites *writes = nullptr);
    // Takes outputs off their inputs (VLAN 1).
    bool disconnectOutputs(const QList<int> &outputs, vlanswitch::QueuedWrites *writes = nullptr);
    // A membership write the switch did not take: the output no longer keeps
    // the input it was given (`input`, none for a disconnect).
    void routeNotTaken(int output, std::optional<int> input);
    QCoro::Task<bool> updatePortVlanMembership(int port, int vlanId, std::optional<QString> switchIp = std::nullopt);
    SwitchPortInfo _getSwitchPortInfo(int port);
    // The key of every membership write of one output: a later write replaces
    // a waiting one, whether it routes or disconnects.
    static QString membershipKey(int switchId, int output);

    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;

    // Port configuration
    QCoro::Task<Json> setPortMode(QString name, int port, QString role);
    QCoro::Task<bool> updatePortMode(int port, int mode, int pvid, QString address);
    QCoro::Task<bool> updatePortName(int port, QString name, std::optional<QString> address = std::nullopt);
    static QString _extractPortSetting(const Json &value, const QString &fallback);
    QCoro::Task<bool> createVlan(QList<int> vlans, std::optional<QString> address = std::nullopt);
    void patchPortEntry(const QString &key, const Json &changes);
    void patchInputVlanInSettings(int port, int vlanId, std::optional<int> switchId = std::nullopt);
    void patchPortDescpInSettings(int port, const QString &descp, std::optional<int> switchId = std::nullopt);
    QCoro::Task<Outcome> saveConfiguration() override;
    QCoro::Task<Outcome> reboot() override;

    // What the pages ask of a switch matrix.
    CommandQueue *writeQueue() const override { return m_queue; }
    QString switchModel() const override { return QStringLiteral("KV-758"); }
    int switchPortCount() const override { return portsPerSwitch; }
    QList<vlanswitch::SwitchEntry> switchEntries() const override;
    void applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries) override;
    bool hasSwitchAddress() const override;
    bool showsSwitchIds() const override;
    void setShowSwitchIds(bool shown) override;

    // The port filter: inputs or outputs by switch, then port; a flag set
    // here is in the port map at once and in the settings once kept.
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;
    void keepPortFilter() override;

    // What the port editor asks of it.
    bool sendsPortEdits() const override { return true; }
    QCoro::Task<> readEditablePorts() override;
    QList<vlanswitch::EditablePort> editablePorts() override;
    QString switchTitle(int switchId) const override;
    QCoro::Task<bool> applyPortName(int port, QString name) override;
    QCoro::Task<bool> applyPortRole(int port, std::optional<PortRole> role, QString name) override;
    QCoro::Task<bool> applyInputVlan(int port, int vlan, QList<int> switchVlans) override;
    void repairInputVlans(QList<QPair<int, int>> inputs) override;
    void portEditsDone() override;

protected:
    void viewOptionsChanged() override;

private:
    using Reply = SwitchCgiSession::Reply;
    // A switch at `address` is written to and read: it has an address, and
    // not the placeholder of a switch without one, unless the transport
    // answers for every address (the demo's switches).
    bool sendsTo(const QString &address) const;
    bool placeholder(const QString &address) const;
    SwitchCgiSession *sessionFor(const QString &address);
    // A write to a switch: true on status 200. A reply saying the login lapsed
    // logs in once and sends once more.
    QCoro::Task<bool> write(QString address, QString path, QByteArray body, QString contentType, QString what);
    QCoro::Task<Reply> postOnce(QString address, QString path, QByteArray body, QString contentType);
    int offsetOf(int switchId) const;
    MatrixState derive() const;
    // The VLAN a port's stored membership names; 1 when none is stored.
    int storedVlanOf(int port, int switchId) const;
    bool initialised = false;
    void localChange();
    // After an editor's change: the port map anew, and the record stored.
    QCoro::Task<> keepPortEdit();
    std::optional<int> switchOfPort(int port) const;
    // The address of a listed switch; nothing for none or one not listed.
    std::optional<QString> switchAddressOf(std::optional<int> switchId) const;

    CommandQueue *m_queue;
    QHash<QString, SwitchCgiSession *> m_sessions;
    Json m_lockable;
};

} // namespace kelzo::kv758
