#pragma once

// The KV-735/736: an HDMI-over-IP matrix over one or more fabric switches
// that answer a JSON CGI without a login. An input is an access port whose
// PVID is its own VLAN, an output a hybrid port whose PVID names the input it
// shows. The object keeps what every switch answered as one settings map
// (the record's "savemodelist"), the port views numbered across the switches
// ("portnamelist"), and the typed state the shared tabs read.
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kinds/vlan_switch/switch_list.h"
#include "core/devices/kinds/vlan_switch/switch_list_device.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace kelzo::fabric {

class Device : public vlanswitch::SwitchListDevice, public PortFiltering, public vlanswitch::SwitchList
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &services);
    ~Device() override;

    int presetCount() const override { return 9; }

    // The state the record keeps, its older layout moved, every listed
    // switch given a block (generated for a placeholder switch) and the
    // views derived. The first read does it when nobody did.
    void init();
    // Reachability only: the switches take no login.
    QCoro::Task<ConnResult> login(DeviceItem record) override;

    // Reads every switch; a caller while a read runs waits for it, then
    // reads anew. False when a switch or a reply could not be used (what it
    // answered before stays), or when the switch list was replaced meanwhile.
    QCoro::Task<bool> readSwitches();
    QCoro::Task<> getAllSettings() override;
    // Replaces the four views of `ports` with those of `settings`.
    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &) const { return modes; }
    // Writes edited entries of `ports` back into the switches' records.
    void parseSettings();
    QStringList parseConnectedPorts(const Json &entry) const;
    void persistLocalState() { writeStateIntoRecord(); }

    // A switch's block: kept when it holds ports (a placeholder switch's
    // regenerated when its size changed), else an empty one, or a generated
    // one for a placeholder switch (no address, or the demo address on a
    // real device). A switch at an address that is not a plain IPv4 one is
    // unusable: it gets an empty block and no ports of its own.
    void ensureSwitchSettings(const QString &ip, int portCount, int switchId);
    // No address, the demo address, or any address of a demo device.
    bool isPlaceholderSwitch(const QString &ip) const;

    // One GET from the named template; true on status 200, and for the demo
    // address of a placeholder switch without a request. Refuses an address
    // the transport does not reach as a bare host (a dotted IPv4 one for a
    // real device); every parameter after it goes out percent-encoded.
    QCoro::Task<bool> sendCommand(QString name, QStringList params);

    QString switchIpForId(int id) const;
    QString switchIpForPort(const Json &entry) const;
    // Moves the blocks of renumbered switches (old id, new id), all taken out
    // before any is put back, so swapped ids exchange their blocks.
    void rekeySwitchSettings(const QList<QPair<int, int>> &moves);
    // Installs an edited list: models resolved, blocks of removed switches
    // dropped, new ones made, the views derived anew.
    void applySwitchList(const Json &entries);

    // An entry of `ports[list]` whose `indexKey` reads as `index`.
    Json *findPort(const char *list, const char *indexKey, int index);
    // The output takes `vlan` as PVID, in its view and in its switch's record.
    void applyOutputRoute(Json &output, int vlan);
    // Copies `fields` into the stored record of that port; false when none.
    bool writeRawPortFields(int switchId, int portNumber, const Json &fields);
    void disconnectOutput(Json &output) { applyOutputRoute(output, 1); }
    // The shown input of the output's VLAN: the one on the output's own
    // switch, else the first; nothing for VLAN 1 or none.
    std::optional<int> routedInputIndex(const Json &output) const;

    // MatrixRouting: one "setPvid" per output to its own switch, one after
    // another, after the change is shown; the poll waits 2 s after each.
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    // Every shown output.
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;
    // Every switch with an address, one after another.
    QCoro::Task<Outcome> reboot() override;

    // PortFiltering: the inputs and outputs by their keys.
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;
    void keepPortFilter() override { persistLocalState(); }

    // SwitchList
    QString switchModel() const override;
    int switchPortCount() const override;
    QList<vlanswitch::SwitchEntry> switchEntries() const override;
    void applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries) override;
    bool hasSwitchAddress() const override;
    // Every model of the table; a stored name resolved into it.
    QList<vlanswitch::SwitchModelChoice> switchModelChoices() const override;
    QString shownModel(const QString &stored) const override;
    // Switch Setup's save, its entries checked: the blocks of renumbered
    // switches moved (old id, new id), the list in place, the record's
    // address following the primary switch, the record stored (not a demo's)
    // and every switch read once. True when every switch was read.
    QCoro::Task<bool> keepSwitchEntries(QList<vlanswitch::SwitchEntry> entries, QList<QPair<int, int>> moves) override;

    // VlanPortEditing: "Input/Output Setup" edits `ports` as they stand
    // and sends nothing until Save (PortConfigSave).
    bool sendsPortEdits() const override { return false; }
    vlanswitch::PortEditingRules portEditingRules() const override;
    QCoro::Task<> readEditablePorts() override { co_return; }
    // Every entry of the four views, by switch and port number.
    QList<vlanswitch::EditablePort> editablePorts() override;
    QString switchTitle(int switchId) const override;
    QCoro::Task<bool> applyPortName(int, QString) override { co_return false; }
    QCoro::Task<bool> applyPortRole(int, std::optional<PortRole>, QString) override { co_return false; }
    QCoro::Task<bool> applyInputVlan(int, int, QList<int>) override { co_return false; }
    void repairInputVlans(QList<QPair<int, int>>) override {}
    void portEditsDone() override {}
    QCoro::Task<vlanswitch::StagedSave> saveStagedPorts(QList<vlanswitch::StagedPort> ports) override;
    CommandQueue *writeQueue() const override { return nullptr; }
    QCoro::Task<Outcome> saveConfiguration() override { co_return Outcome::success(); }

protected:
    MatrixState derive() const override;

private:
    struct ReadTurn;
    QString recordAddress() const;
    // `address` is a bare host (no port, no path) the transport reaches.
    bool reachesSwitch(const QString &address) const;
    void readRecord();
    void _migratePersistedLists();
    QCoro::Task<bool> _fetchAllSettings();
    // Holds the poll for that long after a write, then redraws.
    void delayRefresh(int ms);

    // The view and key of each editable port, in editor order.
    QList<QPair<QString, QString>> m_editedEntries;
    std::shared_ptr<ReadTurn> m_reading;
    // Counts the switch lists put in place, so that a read of an older list
    // neither stores nor shows what it found.
    quint64 m_switchListGeneration = 0;
};

} // namespace kelzo::fabric
