#pragma once

// A matrix over managed switches that route by VLAN membership. It keeps
// the pages read from every switch as one settings map (kept in the record),
// the port map numbered across the switches and the typed input and output
// lists built from it; it logs in to every listed switch, runs the routing
// (every write waits its turn on its command queue) and serves the switch
// list, the port filter and the port editor. A family says how it reads and
// writes one switch: its pages, its forms and its session.
#include "core/common/command_queue.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/kinds/vlan_switch/queued_writes.h"
#include "core/devices/kinds/vlan_switch/switch_list_device.h"
#include "core/devices/kinds/vlan_switch/switch_settings.h"
#include "core/devices/kinds/vlan_switch/switch_vlan_matrix.h"
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <string>

namespace kelzo::vlanswitch {

class RememberedPortChoices;

// An input or an output as the lists keep it.
struct SwitchPortRow
{
    // Its key in the port map, and its global number.
    std::string key;
    int port = 0;
    // The switch it names; 0 for none.
    int switchId = 0;
    // As its label reads: "P<n>" or its name, with "S<id>|" when ids are shown.
    QString name;
    // An output's input; nothing for one that shows none, and for an input.
    std::optional<int> input;
    bool shown = true;
};

// What the shared code says and counts differently per family.
struct SwitchFamilyTraits
{
    QString model;
    // A switch listed without "portCount" has this many.
    int portsPerSwitch = 24;
    // The privilege of options made anew.
    QString freshPrivilege;
    // Why a switch is passed over, as its log lines say it.
    QString skippedSwitch;
    // The write that routes an output, as its log line names it.
    QString routeWriteName;
    // The queue key of an input's VLAN write, before its port number.
    QString inputVlanKey;
    // An input's connected outputs name each label once.
    bool connectedNamesOnce = false;
};

class SwitchMatrixDevice : public SwitchListDevice, public UserLockable, public SwitchVlanMatrix
{
    Q_OBJECT
public:
    // Output -> input, global numbers, handled in this order.
    using Routes = QList<QPair<int, int>>;

    SwitchMatrixDevice(const FamilyServices &context, SwitchFamilyTraits traits);
    ~SwitchMatrixDevice() override;

    int modeCount = 4;
    int portsPerSwitch = 24;
    int managementPortCount = 2;
    QList<SwitchPortRow> inputList;
    QList<SwitchPortRow> outputList;
    QList<int> linkedPorts;
    // Set once the switches were read (or there are none to read).
    bool settingsLoaded = false;
    Json userLockableMap() const override { return m_lockable; }
    CommandQueue *commandQueue() const override { return m_queue; }

    // Model
    void init() override;
    // The switches' pages made to agree with the port map.
    virtual void parseSettings() = 0;
    void updateLists();
    Json &switchSettingsFor(std::optional<int> switchId);
    QString getPortName(const Json &port) const;
    QStringList parseConnectedPorts(int portNumber) const;
    Json parsePresets(const Json &) { return modes; }
    void _ensureOptionsInitialized();
    void writeStateIntoRecord() override;
    void readStoredFields(StoredFields changed) override;

    // Sessions: one per switch, all with the record's account.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    virtual QCoro::Task<ConnResult> _loginToSwitch(QString address, QString user, QString password) = 0;
    // 1 all logged out, 0 one refused, -1 one did not answer.
    QCoro::Task<int> logout() override;

    // Reading
    QCoro::Task<> getAllSettings() override;
    // Reads the port names, which the poll leaves out; false when a switch failed.
    virtual QCoro::Task<bool> fetchPortNames() = 0;

    // Routing. The writes queued are counted in `writes` when it is given.
    QCoro::Task<bool> sendRouting(Routes routes, QueuedWrites *writes = nullptr);
    // Takes outputs off their inputs (VLAN 1).
    bool disconnectOutputs(const QList<int> &outputs, QueuedWrites *writes = nullptr);
    // A route write the switch did not take: the output no longer keeps the
    // input it was given (`input`, none for a disconnect), so the next
    // reading shows what the switch has.
    void routeNotTaken(int output, std::optional<int> input);
    SwitchPortInfo _getSwitchPortInfo(int port);
    // The key of every route write of one output: a later write replaces a
    // waiting one, whether it routes or disconnects.
    static QString membershipKey(int switchId, int output);
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;

    // Port configuration
    virtual QCoro::Task<bool> updatePortName(int port, QString name, std::optional<QString> address = std::nullopt) = 0;
    virtual QCoro::Task<bool> createVlan(QList<int> vlans, std::optional<QString> address = std::nullopt) = 0;
    virtual QCoro::Task<Json> setPortMode(QString name, int port, QString role) = 0;
    void patchPortEntry(const QString &key, const Json &changes);
    virtual void patchInputVlanInSettings(int port, int vlanId, std::optional<int> switchId = std::nullopt) = 0;
    virtual void patchPortDescpInSettings(int port, const QString &descp, std::optional<int> switchId = std::nullopt) = 0;

    // What the pages ask of a switch matrix.
    CommandQueue *writeQueue() const override { return m_queue; }
    QString switchModel() const override { return m_traits.model; }
    int switchPortCount() const override { return portsPerSwitch; }
    QList<SwitchEntry> switchEntries() const override;
    void applySwitchEntries(const QList<SwitchEntry> &entries) override;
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
    QString switchTitle(int switchId) const override;
    QCoro::Task<bool> applyPortName(int port, QString name) override;
    QCoro::Task<bool> applyPortRole(int port, std::optional<PortRole> role, QString name) override;
    QCoro::Task<bool> applyInputVlan(int port, int vlan, QList<int> switchVlans) override;
    void repairInputVlans(QList<QPair<int, int>> inputs) override;
    void portEditsDone() override;

protected:
    // The empty pages of the family's switches and its first options.
    virtual Json defaultSettings() const = 0;
    // A listed switch's pages, as a demo or a switch never read has them.
    virtual void fillSwitchPages(Json &perSwitch, const Json &entry) = 0;
    // A listed switch's address as the family reads it.
    virtual QString switchAddress(const Json &entry) const = 0;
    // Credentials and writes go only to an address this says yes to.
    virtual bool sendsTo(const QString &address) const = 0;
    // A switch without an address yet: nothing is sent to it and a write to
    // it changes only the settings. The demo answers at that address.
    bool placeholder(const QString &address) const;
    // The record's own address.
    virtual QString recordAddress() const;
    // The global numbers of the ports whose link is up.
    virtual QList<int> linkedPortsNow() const = 0;

    // One switch's logout, logged; 1 done, 0 refused, -1 no answer.
    virtual QCoro::Task<int> logoutSwitch(QString address, QString id) = 0;
    enum class SwitchRead { read, failed, passed };
    // Reads one switch's pages into `perSwitch`; `problem` takes why the
    // first switch that failed could not be read, for the user.
    virtual QCoro::Task<SwitchRead> readSwitch(Json &perSwitch, int switchId, QString address, QString &problem) = 0;
    // After every switch was read, into the same settings.
    virtual QCoro::Task<> readAfterSwitches(Json &next);
    // After a reading was put in place, before the lists are built.
    virtual void settingsRead() {}

    // The output's write of its input's VLAN (1 for none) to its switch.
    virtual QCoro::Task<bool> writeOutputVlan(int output, int vlan, QString address) = 0;
    // The VLAN an input's stored pages name; 1 when none is stored.
    virtual int storedInputVlan(int port, int switchId) const = 0;
    // An input's VLAN written to its switch (port editor).
    virtual QCoro::Task<bool> writeInputVlan(int port, int vlan, std::optional<QString> address) = 0;

    int offsetOf(int switchId) const;
    MatrixState derive() const override;

    // A port as its switch's pages describe it.
    struct PagePort
    {
        QString type;
        Json mode;
        std::string descp;
        // An input's VLAN.
        int vlan = 1;
    };
    // The port map built anew from the switches' pages in `source`: each
    // switch's ports (`countOf` of them, see switchSpans) numbered after those
    // before it, `read` describing its port from 0, and what the user chose
    // restored from `remembered`. The spans, for the routes the family adds.
    QList<SwitchSpan> rebuildPortMap(const Json &source, const RememberedPortChoices &remembered,
                                     const std::function<int(const Json &entry, const Json &pages)> &countOf,
                                     bool pagesAreMaps, const std::function<PagePort(const Json &pages, int index)> &read);

    // A switch's pages and the ports of the port map on it.
    struct PortsOnPages
    {
        int switchId = 0;
        int offset = 0;
        Json *pages = nullptr;
        QList<PortOnSwitch> entries;
        // The highest local number among them; -1 for none.
        int highest = -1;
    };
    // What writing the port map back into the pages goes through: every
    // switch the map names whose pages the settings hold; one they lack is
    // logged and passed over.
    QList<PortsOnPages> portsOnPages();
    // After an editor's change: the record stored.
    virtual QCoro::Task<> keepPortEdit();
    // The address of the switch a port's entry names; nothing without one.
    std::optional<QString> editedSwitchAddress(int port) const;

    // The switch last logged in to refused the user name or password.
    bool m_passwordRefused = false;
    CommandQueue *m_queue;
    SwitchFamilyTraits m_traits;

private:
    SwitchPortRow rowOf(const std::string &key, const Json &port) const;

    Json m_lockable;
};

} // namespace kelzo::vlanswitch
