#pragma once

// The KV-758: an HDMI-over-IP matrix over one or more managed switches. Every
// port of every switch is an input, an output or a plain switch port, and an
// output shows an input when it is an untagged PVID member of the input's
// VLAN. The object keeps the pages of all switches as one settings map (kept
// in the record), the port map numbered across the switches, and queues every
// write to a switch on its command queue.
#include "core/devices/kinds/vlan_switch/switch_matrix_device.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::kv758 {

class Device : public vlanswitch::SwitchMatrixDevice
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    // Model
    void parseSettings() override;
    static Json &_ensureEndpointPortsList(Json &switchSettings, const QString &endpoint);

    // Sessions: one per switch, all with the record's account.
    QCoro::Task<ConnResult> _loginToSwitch(QString address, QString user, QString password) override;

    // Reading
    Json parsePorts(const Json &settings) override;
    QCoro::Task<bool> fetchPortNames() override;

    QCoro::Task<bool> updatePortVlanMembership(int port, int vlanId, std::optional<QString> switchIp = std::nullopt);

    // Port configuration
    QCoro::Task<Json> setPortMode(QString name, int port, QString role) override;
    QCoro::Task<bool> updatePortMode(int port, int mode, int pvid, QString address);
    QCoro::Task<bool> updatePortName(int port, QString name, std::optional<QString> address = std::nullopt) override;
    static QString _extractPortSetting(const Json &value, const QString &fallback);
    QCoro::Task<bool> createVlan(QList<int> vlans, std::optional<QString> address = std::nullopt) override;
    void patchInputVlanInSettings(int port, int vlanId, std::optional<int> switchId = std::nullopt) override;
    void patchPortDescpInSettings(int port, const QString &descp, std::optional<int> switchId = std::nullopt) override;
    QCoro::Task<Outcome> saveConfiguration() override;
    QCoro::Task<Outcome> reboot() override;

    QList<vlanswitch::EditablePort> editablePorts() override;

protected:
    Json defaultSettings() const override;
    void fillSwitchPages(Json &perSwitch, const Json &entry) override;
    QString switchAddress(const Json &entry) const override;
    // A switch at `address` is written to and read: it has an address, and
    // not the placeholder of a switch without one, unless the transport
    // answers for every address (the demo's switches).
    bool sendsTo(const QString &address) const override;
    QString recordAddress() const override;
    QList<int> linkedPortsNow() const override;
    void settingsRead() override;
    QCoro::Task<int> logoutSwitch(QString address, QString id) override;
    QCoro::Task<SwitchRead> readSwitch(Json &perSwitch, int switchId, QString address, QString &problem) override;
    QCoro::Task<bool> writeOutputVlan(int output, int vlan, QString address) override;
    // The VLAN a port's stored membership names; 1 when none is stored.
    int storedInputVlan(int port, int switchId) const override;
    QCoro::Task<bool> writeInputVlan(int port, int vlan, std::optional<QString> address) override;
    QCoro::Task<> keepPortEdit() override;

private:
    using Reply = SwitchCgiSession::Reply;
    SwitchCgiSession *sessionFor(const QString &address);
    // A write to a switch: true on status 200. A reply saying the login lapsed
    // logs in once and sends once more.
    QCoro::Task<bool> write(QString address, QString path, QByteArray body, QString contentType, QString what);
    QCoro::Task<Reply> postOnce(QString address, QString path, QByteArray body, QString contentType);

    QHash<QString, SwitchCgiSession *> m_sessions;
};

} // namespace kelzo::kv758
