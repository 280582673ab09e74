#pragma once

#include "core/devices/framework/device_object.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/device_changes.h"
#include "core/matrix/port_list.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/kinds/vlan_switch/switch_list.h"
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

namespace kelzo {
class DeviceData;
class SwitchCgiSession;
}

namespace kelzo::kv719 {

// One port of one switch, as Input/Output Setup lists it.
struct SwitchPort
{
    int switchId = 0;
    // From 1 on its switch.
    int number = 0;
    // Over every switch, from 0: the key of its record in the port map.
    int index = 0;
    QString name;
    // "Input", "Output", "Mgmt", or "Unknown" when the switch did not say.
    QString role;
};

// The model of one KV-719 record: the state of all its managed switches as
// they answered ("settings"), the port map and the presets derived from it,
// and every request that reads or changes the switches.
class Device : public MatrixDevice,
               public MatrixRouting,
               public PresetRecall,
               public PresetSource,
               public PresetAliases,
               public AccountManagement,
               public Rebootable,
               public PortFiltering,
               public vlanswitch::SwitchList,
               public vlanswitch::VlanPortEditing
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    int inputCount() const override { return 11; }
    int outputCount() const override { return 11; }
    int presetCount() const override { return 9; }
    int portCount = 24;
    QList<Json> inputList;
    QList<Json> outputList;
    // The key the switch of the last login offered; empty before one.
    QString modulus;
    bool settingsLoaded = false;

    // Saves the record when the privilege level changes: the device's own
    // save unless replaced. The page that shows the device sets `store` (the
    // store of its context), and the device saves its record only then.
    std::function<QCoro::Task<void>(const DeviceItem &)> storeRecord;
    DeviceData *store = nullptr;

    // True while a routing post of any switch is on the wire or waiting.
    bool isProcessing() const;

    // Model
    void init();
    // The lists and the typed state the pages read, from the port map.
    void updateLists();
    // The maps as stored after a save, shown through the lists.
    void readStoredFields(StoredFields changed) override;
    // Derives the typed state again from the settings a page edited; the
    // pages hear what differs.
    void showSettings() { fillTypedLists(); }
    QString getPortName(const Json &port) const;

    // The port filter: its lists, its flags, and the record field it keeps them in.
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &portKey, bool shown) override;
    void keepPortFilter() override;
    static QString parsePortMode(const Json &port);
    Json switches() const;
    // The placeholder address names a switch without an address, unless the
    // transport answers for every address (the demo's switches); `ip` is
    // then read and written.
    bool placeholder(const QString &ip) const;
    bool listed(const QString &ip) const;
    // Fewer than two switches are configured: presets, their names, the
    // accounts and the Status tab belong to such a matrix only.
    bool singleSwitch() const;
    // The switch list: a new list drops what was read from switches no longer listed.
    QString switchModel() const override { return QStringLiteral("KV-719"); }
    int switchPortCount() const override { return 24; }
    QList<vlanswitch::SwitchEntry> switchEntries() const override;
    void applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries) override;
    bool hasSwitchAddress() const override;
    // The preview stream of an input (by its switch-local number); empty when none.
    QString streamAddress(int inPort) const;

    // Login and logout
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    QCoro::Task<int> logout();
    // Through the switch's session: its key, the sealed password, the proof.
    QCoro::Task<ConnResult> _loginToSwitch(QString ip, QString username, QString password,
                                           std::chrono::milliseconds settle = std::chrono::milliseconds::zero());

    // Polling
    QCoro::Task<void> getAllSettings() override;
    Json parsePorts(const Json &from) override;
    Json parsePresets(const Json &from) override;
    Json getPrimarySwitchData() const;

    // Routing: the pages' entries change the port map, then send.
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;
    QCoro::Task<Outcome> recallPreset(int number) override;
    // The mode a routing post is sent with: the primary switch's active mode
    // for an admin; 1 for anyone else, the active mode being set to 1 first.
    int prepareSendMode();
    int activeMode() const;
    // The record of an output in the port map, or nullptr.
    Json *outputRecord(const MatrixPort &output);
    QCoro::Task<bool> sendRouting(int mode);
    Json &parseSettings(const Json &portMap);
    struct Outmaps
    {
        qint64 outmap = 0;
        qint64 outmap2 = 0;
    };
    // With a list: the masks of those switch-local outputs on a switch of
    // switchPorts ports; without: the outputs of the port map fed by inPort.
    Outmaps generateOutmaps(int inPort, const std::optional<QList<int>> &outputs, int switchPorts) const;
    QString setPostStringForSwitch(int mode, int switchId);

    // Port roles and names
    QList<SwitchPort> switchPorts() const;
    // Sends a port's name and role; false when the switch did not take them.
    QCoro::Task<bool> setSwitchPort(QString name, int index, QString role);
    // Keeps the names of ports the switches took in the port map.
    void keepPortNames(const QList<SwitchPort> &ports);
    QCoro::Task<Json> setPortMode(QString descp, int port, QString type);
    int _getLocalPortIndex(int port, int switchId) const;

    // Presets
    QCoro::Task<Json> loadModeOnPressed(int presetIndex, QString address);
    QString setPostString(int mode, int switchId) const;
    // Sends the names of the presets numbered (1 to 8) to every listed switch.
    QCoro::Task<QList<bool>> remoteSetPresetNames(Json presetMap, QList<int> numbers = {1, 2, 3, 4, 5, 6, 7, 8});

    // Accounts, privilege, reboot
    QCoro::Task<void> updateUserOperationMode(const Json &from);
    // The password is the one the user typed: it is encrypted here with the
    // key of the primary switch, and the change is refused without one.
    QCoro::Task<bool> manageAccount(QString action, QString user, QString password = QString(),
                                    QString priv = QString());
    // Completes when every switch has answered: a failure when one refused or failed.
    QCoro::Task<Outcome> reboot() override;
    // The accounts of the primary switch.
    QList<DeviceAccount> accounts() const override;
    QString loginUser() const override;
    int minimumPasswordLength() const override { return 5; }
    QCoro::Task<Outcome> addAccount(QString name, QString password, int privilege) override;
    QCoro::Task<Outcome> editAccount(QString name, QString password, int privilege) override;
    QCoro::Task<Outcome> deleteAccount(QString name) override;
    // The preset names are the switches' own: kept in the record and sent to every switch.
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    // Posts a form to the switch at `ip`; true when it answered 200.
    QCoro::Task<bool> postSetting(QString body, QString ip, QString path);

    // Port queries
    QStringList parseConnectedPorts(const Json &port) const;
    QList<int> filterDevice(const QString &filterMode) const;
    int getPortOffsetForSwitch(int switchId) const;
    QList<bool> setLinkupGraphic() const;
    // Each port's link, by port number over the switches; unknown until a switch said.
    QList<LinkState> linkStates() const;

    // The number of ports of a switch: what it reported, else its entry's.
    int switchPortCount(int switchId) const;

    // What Input/Output Setup asks of it: names and roles, sent together on save.
    bool sendsPortEdits() const override { return true; }
    vlanswitch::PortEditingRules portEditingRules() const override;
    QCoro::Task<> readEditablePorts() override { co_return; }
    QList<vlanswitch::EditablePort> editablePorts() override;
    QString switchTitle(int switchId) const override;
    QCoro::Task<bool> applyPortName(int port, QString name) override;
    QCoro::Task<bool> applyPortRole(int port, std::optional<PortRole> role, QString name) override;
    QCoro::Task<bool> applyInputVlan(int port, int vlan, QList<int> switchVlans) override;
    void repairInputVlans(QList<QPair<int, int>> inputs) override { Q_UNUSED(inputs); }
    void portEditsDone() override;
    CommandQueue *writeQueue() const override { return nullptr; }
    QCoro::Task<Outcome> saveConfiguration() override { co_return Outcome::success(); }

protected:
    void viewOptionsChanged() override;

private:
    void fillTypedLists();
    QCoro::Task<Outcome> accountChange(QString action, QString name, QString password, int privilege);
    SwitchCgiSession *sessionFor(const QString &ip);
    // Why the login at `ip` failed, for the user.
    QString failureText(const QString &ip) const;
    void fillDefaultSettings();
    const Json &rebuildPorts(const Json &from);
    QString recordAddress() const;
    QString recordUser() const;
    QString recordPassword() const;
    QCoro::Task<QList<Json>> fetchAll(QString ip);
    void delayRefresh(int ms);

    QMap<QString, SwitchCgiSession *> m_sessions; // by switch address
    LoginProblem m_loginProblem = LoginProblem::none; // of the last switch tried
    QString m_loginMessage; // what its session said of it
};

} // namespace kelzo::kv719
