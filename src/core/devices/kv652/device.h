#pragma once

// A KV-652 (24 ports) or KV-653 (48 ports): one to four PoE managed switches
// that the user treats as one device, read from their web pages and driven
// through their web forms. The record keeps the whole state as JSON: the
// settings (global entry "settings", one entry per switch "1".."4" with its
// address, login and the variables of its pages) in "modenamelist", the port
// map ("1".."N" over all switches, switch 1's ports first) in "portnamelist".
// Switch passwords never go into that JSON: they live in the secret store,
// keyed by the record's id and the switch number.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/family_services.h"
#include "core/devices/kv652/web_session.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>

namespace kelzo {
class SecretStore;
}

namespace kelzo::kv652 {

class RoutingWizard;

// A VLAN's member ports as the VLAN form takes them: two 32-bit words of 8
// lowercase hex digits, bit 0 of `mskLo` port 1, bit 0 of `mskHi` port 33.
struct PortMasks {
    QString mskLo;
    QString mskHi;
};

// One port as the pages show it.
struct PoePort {
    QString key;
    QString switchId;
    int number = 0;
    QString name;
    // "Tx" for an input, "Rx" for an output.
    QString type;
    bool favorite = false;
    bool poeEnabled = false;
    bool powerDraw = false;
    // Inputs are listed for it (an output someone feeds).
    bool fed = false;
};

// One entry of the routing lists: its place in the list and the port it stands for.
struct RoutingEndpoint {
    int position = 0;
    // -1 when the entry names no port.
    int portNumber = -1;
    QString switchId;
};

class Device : public DeviceObject, public PolledDevice
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    int portCount = 24;
    // The port maps of the inputs and outputs, in the order of the global lists.
    QList<Json> inputPorts;
    QList<Json> outputPorts;

    // Builds the state from the record, or the defaults of a new record; once.
    void init();
    // init, then the switch passwords from the secret store; once.
    QCoro::Task<> ready();

    // Logs in to the record's switch with the record's login.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Logs in to every switch with its own address and login.
    QCoro::Task<> loginAllSwitches();
    // Ends the browser session at the record's address.
    QCoro::Task<ConnResult> logout();
    // Warm restart of every switch; true when every switch took it.
    QCoro::Task<bool> reboot();
    // Makes every switch store its running configuration.
    QCoro::Task<> saveConfigurations();

    // One poll pass: each switch logged in once, then its pages read together
    // (the PoE summary only when due, the VLAN page of each input while
    // routing is on). Nothing is read while the poll is held.
    QCoro::Task<> getAllSettings() override;
    // The port map updated from `settings`: PoE state and power per port and,
    // with routing on, each input's outputs from its VLAN's masks.
    Json parsePorts(const Json &settings) override;
    void updateLists();
    // The names of the ports routed to or from `port`, sorted as text.
    QStringList parseConnectedPorts(const Json &port) const;
    QStringList connectedPortsOf(const QString &portKey) const;
    // The next poll reads the PoE summary pages too.
    void markSummaryDue() { m_summaryDue = true; }

    // Switches PoE at one port (1-based) or a list of ports of the switch
    // `switchIndex` (0-based), with each port's stored priority and legacy
    // mode. True when the switch took every request.
    QCoro::Task<bool> setPoe(int port, bool enable, int switchIndex);
    QCoro::Task<bool> batchSetPoe(QList<int> ports, bool enable, int switchIndex);

    // The routing page's selections, by input and output position.
    const QList<int> &selectedInputs() const { return m_selectedInputs; }
    const QList<int> &selectedOutputs() const { return m_selectedOutputs; }

    // Ports outside 1..64 are left out; a repeated port counts once.
    static PortMasks createMask(const QList<int> &portNumbers);
    // Selects the output at `position`, or deselects it when it is selected.
    void toggleOutput(int position);
    // Selects every output, or none when all are selected.
    void selectAllOutputs();
    // Routes the selected outputs to the input at `position`: each output's
    // switch gets the input's VLAN with the output and its link ports added,
    // and the VLAN of the input the output showed before without the output.
    QCoro::Task<> routeSelectedTo(int position);
    // Takes the selected outputs out of the VLANs of the inputs they show, on
    // every switch that holds one of them; inputs and link ports stay members.
    QCoro::Task<> unlinkSelected();

    // Creates the VLAN of every input of `settings` on one switch, one after
    // another 1.5 s apart (a demo takes them at once): with the input's port
    // as its member on the input's own switch, with none elsewhere. One
    // result per input, in order.
    QCoro::Task<QList<bool>> setupSwitchVlans(QString password, QString switchId, QString switchIp, Json settings,
                                              QString username);
    // Whether the switch holds the VLAN of each of its own inputs with the
    // input's port as a member, in the order of the switch's "inputs".
    QCoro::Task<QList<bool>> checkSwitchVlans(Json switchSettings);
    // The same for the wizard's switch n (1-based) as the wizard holds it
    // now; and the VLANs of all the wizard's inputs created on that switch.
    QCoro::Task<QList<bool>> checkSwitchVlans(const RoutingWizard &wizard, int n);
    QCoro::Task<QList<bool>> setupSwitchVlans(const RoutingWizard &wizard, int n);

    // Takes the routing setup of `working` (the switches with their assigned
    // inputs, outputs and link ports): the totals and joined lists, a new port
    // map over all switches (inputs and outputs numbered in port order; names
    // and favourites of ports that stay kept by switch and port number), and
    // default PoE and VLAN pages until the switches are read. The record's
    // fields are written; storing the record is the caller's.
    void applyRoutingSetup(Json working);
    // The wizard's setup taken as above, then the record stored; false when
    // the store did not take it (the setup stays in use).
    QCoro::Task<bool> takeRoutingSetup(const RoutingWizard &wizard);

    // Switches "1".."switchCount" that have an entry.
    QStringList switchIds() const;
    SwitchAccess switchAccess(const QString &switchId) const;
    int switchCount() const;
    bool routingEnabled() const;
    // The keys of `ports` of one switch, in map order.
    QStringList portKeysOf(const QString &switchId) const;
    // Sets one port's PoE in the local picture and the switch's state list.
    void setLocalPoe(const QString &portKey, bool enable);
    // The same for every port of a switch; the port numbers it covers.
    QList<int> setLocalPoeOfSwitch(const QString &switchId, bool enable);

    // The pages' view of the port map.
    QStringList portKeys() const;
    PoePort poePort(const QString &portKey) const;
    // The inputs and outputs of the routing lists, in list order; entries
    // without a position (an output the switches have no port for) are left out.
    QList<RoutingEndpoint> routingInputs() const;
    QList<RoutingEndpoint> routingOutputs() const;
    QStringList favoriteKeysOf(const QString &switchId) const;
    bool anyFavorite() const;
    void toggleFavorite(const QString &portKey);
    void setPortName(const QString &portKey, const QString &name);
    // The ports of the inputs, then the outputs, that a switch has.
    QStringList statusPortKeys() const;
    // The tab the page showed last ("operation", "status", …).
    QString lastViewed() const;
    void setLastViewed(const QString &tab);
    // The tab the page shows ("poe", "routing", "status"; anything else is
    // "poe"), and its index: 0 PoE control, 1 routing, 2 status.
    void setShownTab(const QString &tab);
    int pageIndex() const { return m_pageIndex; }
    bool hasPort(const QString &portKey) const;
    // Whether the port map differs from what the record holds.
    bool portsDifferFromRecord() const;
    // The state written into the record and the record stored; false when
    // the store did not take it. A record the store does not keep (the
    // demo's) keeps its state for the page's run: true, nothing written.
    QCoro::Task<bool> storeState(bool refreshDeviceList = true);

    // The settings JSON as the record keeps it and the ports JSON go into the
    // record; changed passwords go to the secret store. A switch's password
    // leaves the record once the secret store has it.
    void writeStateIntoRecord() override;
    void readStoredFields(StoredFields changed) override;
    static QString secretName(qint64 recordId, const QString &switchId);
    // What the user is to be told of the last password the secret store
    // refused; empty while none was refused.
    QString passwordStoreProblem;

Q_SIGNALS:
    // The secret store refused a switch's password: `text` says so.
    void passwordNotStored(const QString &text);

private:
    Json defaultSettings() const;
    Json defaultPorts() const;
    // The PoE summary page of a switch with `ports` ports, as it reads before
    // the switch is first read: every port on, power within budget.
    static Json defaultPoePage(int ports);
    Json &global();
    const Json &global() const;
    QList<qint64> inputVids() const;
    QCoro::Task<WebReply> post(QString switchId, QString path, QString body);
    QCoro::Task<bool> sendPoe(QString switchId, QList<int> ports, bool enable, QString what);
    void storePasswords();
    QCoro::Task<> keepPassword(QString switchId, QString name, QString password);
    Json *portAt(qint64 position, const char *type);
    Json *portOn(const QString &switchId, qint64 number, const char *type);
    QList<int> linkPortsOf(const QString &switchId) const;
    // The members the stored VLAN page of `vid` on a switch names; false when none is stored.
    bool storedMembers(const QString &switchId, qint64 vid, QList<int> *members) const;
    // Stores the masks as the VLAN page's and gives the body of the VLAN form.
    QString vlanModifyBody(const QString &switchId, qint64 vid, const QList<int> &members);

    QCoro::Task<bool> storeRecord(bool refreshDeviceList);

    FamilyServices m_context;
    int m_pageIndex = 0;
    QList<int> m_selectedInputs;
    QList<int> m_selectedOutputs;
    bool m_initialised = false;
    bool m_secretsLoaded = false;
    // A fresh device reads them on its first pass.
    bool m_summaryDue = true;
    // What the secret store holds for each switch, as far as this object wrote or read it.
    QHash<QString, QString> m_storedPasswords;
    // Passwords handed to the secret store whose write has not ended.
    QHash<QString, QString> m_passwordsBeingStored;
    bool m_storingPasswords = false;
};

} // namespace kelzo::kv652
