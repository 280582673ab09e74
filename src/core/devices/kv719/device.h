#pragma once

#include "core/devices/framework/device_object.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/device_changes.h"
#include "core/matrix/port_list.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/framework/login_problem.h"
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace kelzo {
class DeviceData;
class HttpService;
}

namespace kelzo::kv719 {

class SwitchPostQueue;

// One managed switch of the matrix, as Switch Management lists it.
struct SwitchEntry
{
    int switchId = 0;
    QString alias;
    QString address;
    QString model = QStringLiteral("KV-719");
    int portCount = 24;
};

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
               public PortFiltering
{
    Q_OBJECT
public:
    explicit Device(AppContext &context);
    ~Device() override;

    int inputCount() const override { return 11; }
    int outputCount() const override { return 11; }
    int presetCount() const override { return 9; }
    int portCount = 24;
    QList<Json> inputList;
    QList<Json> outputList;
    QString token0;
    QString modulus;
    const QString exponent = QStringLiteral("10001");
    bool settingsLoaded = false;

    // Saves the record when the privilege level changes: the device store's
    // updateDevice unless replaced. The page that shows the device gives the
    // store of its context; without either nothing is saved.
    std::function<QCoro::Task<void>(const DeviceItem &)> storeRecord;
    DeviceData *store = nullptr;

    // True while a routing post of any switch is on the wire or waiting.
    bool isProcessing() const;

    // Model
    void init();
    // The lists and the typed state the pages read, from the port map.
    void updateLists();
    QString getPortName(const Json &port) const;

    // The port filter: its lists, its flags, and the record field it keeps them in.
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &portKey, bool shown) override;
    void keepPortFilter() override;
    static QString parsePortMode(const Json &port);
    Json switches() const;
    bool isDemo() const;
    // Fewer than two switches are configured: presets, their names, the
    // accounts and the Status tab belong to such a matrix only.
    bool singleSwitch() const;
    // The switches, by number; a new list drops what was read from switches no longer listed.
    QList<SwitchEntry> switchList() const;
    void setSwitchList(const QList<SwitchEntry> &entries);
    // The preview stream of an input (by its switch-local number); empty when none.
    QString streamAddress(int inPort) const;

    // Login and logout
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    QCoro::Task<int> logout();
    QCoro::Task<int> getModulus(const DeviceItem &record);
    QCoro::Task<int> sendToken0(const DeviceItem &record);
    QCoro::Task<int> _getModulusForSwitch(QString ip);
    QCoro::Task<int> _sendToken0ToSwitch(QString ip);
    void setStatusInfo(const Json &reply);
    void setToken0(const QString &username, const QString &password);
    QCoro::Task<ConnResult> _loginToSwitch(QString ip, QString username, QString password);
    // Makes the login body with the password sealed under the switch's key;
    // false, with the reason kept, when the switch offered no usable key.
    bool sealPassword(const QString &username, const QString &password);
    // The login of a record without a list of switches, at its own address.
    QCoro::Task<ConnResult> loginAtRecordAddress(DeviceItem record, QString user, QString password);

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
    QCoro::Task<QList<bool>> remoteSetPresetNames(Json presetMap);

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
    QCoro::Task<Outcome> setPresetAliases(QStringList names) override;
    QCoro::Task<bool> postSetting(QString body, QString ip, QString url);

    // Port queries
    QStringList parseConnectedPorts(const Json &port) const;
    QList<int> filterDevice(const QString &filterMode) const;
    int getPortOffsetForSwitch(int switchId) const;
    QList<bool> setLinkupGraphic() const;
    // Each port's link, by port number over the switches; unknown until a switch said.
    QList<LinkState> linkStates() const;

    // The number of ports of a switch: what it reported, else its entry's.
    int switchPortCount(int switchId) const;

protected:
    void viewOptionsChanged() override;

private:
    void fillTypedLists();
    QCoro::Task<Outcome> accountChange(QString action, QString name, QString password, int privilege);
    HttpService &http() const;
    void fillDefaultSettings();
    const Json &rebuildPorts(const Json &from);
    Json defaultVlanReply(int half) const;
    QString recordAddress() const;
    QString recordUser() const;
    QString recordPassword() const;
    QCoro::Task<QList<Json>> fetchAll(QString ip);
    QCoro::Task<bool> postRouting(QString ip, QString body);
    SwitchPostQueue *queueFor(const QString &ip);
    void delayRefresh(int ms);

    QMap<QString, SwitchPostQueue *> m_queues;
    QMap<QString, QString> m_switchModulus; // switch address -> its key
    LoginProblem m_loginProblem = LoginProblem::none; // of the last switch tried
};

} // namespace kelzo::kv719
