#pragma once

// The KV-759: a matrix over managed switches of 24 ports with a form-based
// web interface. Every port is an input (VLAN mode 2), an output (0) or a
// plain switch port (1); an output shows the input whose VLAN is its PVID.
// The object keeps what it read of every switch as one settings map (kept in
// the record), the port map numbered across the switches, a session cookie
// per switch in memory only, and queues every routing write on its queue.
#include "core/common/command_queue.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/kinds/vlan_switch/queued_writes.h"
#include "core/devices/kinds/vlan_switch/switch_settings.h"
#include "core/devices/kinds/vlan_switch/switch_vlan_matrix.h"
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"
#include "core/services/http/http_types.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::kv759 {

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
    int portsPerSwitch = 24;
    int managementPortCount = 2;
    QList<Json> inputList;
    QList<Json> outputList;
    QList<int> linkedPorts;
    // Per trimmed switch address: "BROSWERLANG=en; SESSIONID=..."; never stored.
    QHash<QString, QString> sessionCookies;
    // Why the last configuration save failed; nothing after one that went.
    std::optional<QString> lastSaveError;
    // A save was asked for that the running one has not covered yet.
    bool saveRequested = false;
    QList<int> selectedPorts;
    bool settingsLoaded = false;
    // The switches' own limits for the configuration save.
    struct SaveTimeouts
    {
        std::optional<int> connect_ms;
        int send_ms = 15000;
        int receive_ms = 30000;
    };
    SaveTimeouts saveTimeouts;
    Json userLockableMap() const override { return m_lockable; }
    CommandQueue *commandQueue() const override { return m_queue; }

    // Model
    void init() override;
    void parseSettings();
    void updateLists();
    Json &switchSettingsFor(std::optional<int> switchId);
    static Json &_ensureEndpointPortsList(Json &switchSettings, const std::string &endpoint);
    QString getPortName(const Json &port) const;
    QStringList parseConnectedPorts(int portNumber) const;
    Json parsePresets(const Json &) { return modes; }
    const Json &switches() const;
    void _ensureOptionsInitialized();
    void writeStateIntoRecord() override;

    // Sessions
    static QString _normalizeSwitchIp(const Json &value);
    HttpHeaders _getHeaders(const QString &address) const;
    QCoro::Task<ConnResult> _loginToSwitch(QString address, QString user, QString password);
    QCoro::Task<bool> _recoverAuthForSwitch(QString address);
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // 1 all logged out, 0 one refused, -1 one did not answer.
    QCoro::Task<int> logout() override;

    // Reading
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &settings) override;
    QCoro::Task<bool> fetchPortConfig();
    QCoro::Task<bool> fetchPortNames();

    // Routing: output -> input, global numbers, handled in this order. The
    // writes queued are counted in `writes` when it is given.
    using Routes = QList<QPair<int, int>>;
    QCoro::Task<bool> sendRouting(Routes routes, vlanswitch::QueuedWrites *writes = nullptr);
    // Takes outputs off their inputs: mode 0, PVID 1, under the route's key.
    bool disconnectOutputs(const QList<int> &outputs, vlanswitch::QueuedWrites *writes = nullptr);
    // A route write the switch did not take: the output no longer keeps the
    // input it was given (`input`, none for a disconnect), so the next
    // reading shows what the switch has.
    void routeNotTaken(int output, std::optional<int> input);
    QCoro::Task<bool> updatePortVlanCfg(int port, int portMode, int pvid, std::optional<QString> switchIp = std::nullopt,
                                        QList<int> taggedVlans = {}, QList<int> untaggedVlans = {});
    SwitchPortInfo _getSwitchPortInfo(int port);
    static QString membershipKey(int switchId, int output);
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;

    // Port configuration
    QCoro::Task<Json> setPortMode(QString name, int port, QString role);
    int getTransmitterVlanId(int port) const;
    QCoro::Task<bool> updatePortName(int port, QString name, std::optional<QString> address = std::nullopt);
    QCoro::Task<bool> createVlan(QList<int> vlans, std::optional<QString> address = std::nullopt);
    void patchPortEntry(const QString &key, const Json &changes);
    void patchInputVlanInSettings(int port, int vlanId, std::optional<int> switchId = std::nullopt);
    void patchPortDescpInSettings(int port, const QString &descp, std::optional<int> switchId = std::nullopt);
    QCoro::Task<Outcome> saveConfiguration() override;
    // One save at a time; a request made while one runs gets one more pass.
    QCoro::Task<bool> saveConfig();
    QCoro::Task<bool> _saveConfigImpl();
    QCoro::Task<bool> _saveConfigForSwitch(int switchId, QString address);
    QCoro::Task<Outcome> reboot() override;

    // What the pages ask of a switch matrix.
    CommandQueue *writeQueue() const override { return m_queue; }
    QString switchModel() const override { return QStringLiteral("KV-759"); }
    int switchPortCount() const override { return portsPerSwitch; }
    QList<vlanswitch::SwitchEntry> switchEntries() const override;
    void applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries) override;
    bool hasSwitchAddress() const override;
    bool showsSwitchIds() const override;
    void setShowSwitchIds(bool shown) override;
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;
    void keepPortFilter() override;
    // Its lists name every port the filter shows, its poll is quiet and a
    // failed save names its reason alone (`lastSaveError`).
    vlanswitch::SwitchPagesRule pagesRule() const override { return {false, false, false}; }

    // What the port editor asks: a row's type from the entry's "portType",
    // an input's VLAN from its "vlanId"; input VLANs go out as VLAN port forms.
    bool sendsPortEdits() const override { return true; }
    QCoro::Task<> readEditablePorts() override;
    QList<vlanswitch::EditablePort> editablePorts() override;
    QString switchTitle(int switchId) const override;
    QCoro::Task<bool> applyPortName(int port, QString name) override;
    QCoro::Task<bool> applyPortRole(int port, std::optional<PortRole> role, QString name) override;
    QCoro::Task<bool> applyInputVlan(int port, int vlan, QList<int> switchVlans) override;
    void repairInputVlans(QList<QPair<int, int>> inputs) override;
    void portEditsDone() override;

Q_SIGNALS:
    // A save run ended with `result`, covering every request up to `covered`.
    void saveRunEnded(bool result, quint64 covered);

protected:
    void viewOptionsChanged() override;

private:
    // Credentials and writes go only to an address that is a dotted IPv4
    // host (with a port) when it is used; the test address is none.
    bool sendsTo(const QString &address) const;
    // A switch without an address yet: nothing is sent to it and a write to
    // it changes only the settings. The demo answers at that address.
    bool placeholder(const QString &address) const;
    int offsetOf(int switchId) const;
    MatrixState derive() const;
    void localChange();
    QCoro::Task<HttpResponse> post(QString address, QString path, QByteArray body, HttpOptions options = {});
    QCoro::Task<HttpResponse> get(QString address, QString path);
    // A form to a switch: true on 200 or 302 that is not a lost session; a
    // lost session is renewed once and the form sent once more.
    QCoro::Task<bool> writeForm(QString address, QString path, QByteArray body, QString what);
    // A read under the renewal rule; nothing when the switch is given up.
    QCoro::Task<std::optional<HttpResponse>> readAuthed(QString address, int switchId, QString what, bool post,
                                                         QString path, QByteArray body);
    QCoro::Task<bool> fetchPortConfigInto(Json *target);
    QCoro::Task<HttpResponse> postSave(QString address);
    int storedPvidOf(int port, int switchId) const;
    // The record's own address, trimmed; empty when it has none.
    QString recordAddress() const;
    // The port's new role in the port map.
    void storeRole(int port, const QString &name, const SwitchPortInfo &info, const QString &role);
    // The VLAN an input keeps: its stored PVID, else its VLAN text's.
    int inputVlanOf(int port, int switchId) const;
    QByteArray portNameForm(const SwitchPortInfo &info, const QString &name) const;
    // The address of the switch a port's entry names; nothing without one.
    std::optional<QString> editedSwitchAddress(int port) const;
    // A demo input read without a VLAN: its switch's table is made to agree.
    void demoInputVlan(std::optional<int> switchId, int local, int vlan);
    QCoro::Task<> keepPortEdit();

    CommandQueue *m_queue;
    // The switch last logged in to answered with its login page.
    bool m_passwordRefused = false;
    Json m_lockable;
    bool m_initialised = false;
    bool m_saveRunning = false;
    // Save requests numbered as they come; the last one a finished run covered.
    quint64 m_saveRequests = 0;
    quint64 m_saveCovered = 0;
};

} // namespace kelzo::kv759
