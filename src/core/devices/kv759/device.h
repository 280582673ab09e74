#pragma once

// The KV-759: a matrix over managed switches of 24 ports with a form-based
// web interface. Every port is an input (VLAN mode 2), an output (0) or a
// plain switch port (1); an output shows the input whose VLAN is its PVID.
// The object keeps what it read of every switch as one settings map (kept in
// the record), the port map numbered across the switches, a session cookie
// per switch in memory only, and queues every routing write on its queue.
#include "core/devices/kinds/vlan_switch/switch_matrix_device.h"
#include "core/services/http/http_types.h"

#include <QHash>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::kv759 {

class Device : public vlanswitch::SwitchMatrixDevice
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    // Per trimmed switch address: "BROSWERLANG=en; SESSIONID=..."; never stored.
    QHash<QString, QString> sessionCookies;
    // Why the last configuration save failed; nothing after one that went.
    std::optional<QString> lastSaveError;
    // A save was asked for that the running one has not covered yet.
    bool saveRequested = false;
    // The switches' own limits for the configuration save.
    struct SaveTimeouts
    {
        std::optional<int> connect_ms;
        int send_ms = 15000;
        int receive_ms = 30000;
    };
    SaveTimeouts saveTimeouts;

    // Model
    void parseSettings() override;
    static Json &_ensureEndpointPortsList(Json &switchSettings, const std::string &endpoint);

    // Sessions
    static QString _normalizeSwitchIp(const Json &value);
    HttpHeaders _getHeaders(const QString &address) const;
    QCoro::Task<ConnResult> _loginToSwitch(QString address, QString user, QString password) override;
    QCoro::Task<bool> _recoverAuthForSwitch(QString address);

    // Reading
    Json parsePorts(const Json &settings) override;
    QCoro::Task<bool> fetchPortConfig();
    QCoro::Task<bool> fetchPortNames() override;

    QCoro::Task<bool> updatePortVlanCfg(int port, int portMode, int pvid, std::optional<QString> switchIp = std::nullopt,
                                        QList<int> taggedVlans = {}, QList<int> untaggedVlans = {});

    // Port configuration
    QCoro::Task<Json> setPortMode(QString name, int port, QString role) override;
    int getTransmitterVlanId(int port) const;
    QCoro::Task<bool> updatePortName(int port, QString name, std::optional<QString> address = std::nullopt) override;
    QCoro::Task<bool> createVlan(QList<int> vlans, std::optional<QString> address = std::nullopt) override;
    void patchInputVlanInSettings(int port, int vlanId, std::optional<int> switchId = std::nullopt) override;
    void patchPortDescpInSettings(int port, const QString &descp, std::optional<int> switchId = std::nullopt) override;
    QCoro::Task<Outcome> saveConfiguration() override;
    // One save at a time; a request made while one runs gets one more pass.
    QCoro::Task<bool> saveConfig();
    QCoro::Task<bool> _saveConfigImpl();
    QCoro::Task<bool> _saveConfigForSwitch(int switchId, QString address);
    QCoro::Task<Outcome> reboot() override;

    // Its lists name every port the filter shows, its poll is quiet and a
    // failed save names its reason alone (`lastSaveError`).
    vlanswitch::SwitchPagesRule pagesRule() const override { return {false, false, false}; }

    // What the port editor asks: a row's type from the entry's "portType",
    // an input's VLAN from its "vlanId"; input VLANs go out as VLAN port forms.
    QList<vlanswitch::EditablePort> editablePorts() override;

Q_SIGNALS:
    // A save run ended with `result`, covering every request up to `covered`.
    void saveRunEnded(bool result, quint64 covered);

protected:
    Json defaultSettings() const override;
    void fillSwitchPages(Json &perSwitch, const Json &entry) override;
    QString switchAddress(const Json &entry) const override;
    // Credentials and writes go only to an address that is a dotted IPv4
    // host (with a port) when it is used; the test address is none.
    bool sendsTo(const QString &address) const override;
    QList<int> linkedPortsNow() const override;
    QCoro::Task<int> logoutSwitch(QString address, QString id) override;
    QCoro::Task<SwitchRead> readSwitch(Json &perSwitch, int switchId, QString address, QString &problem) override;
    QCoro::Task<> readAfterSwitches(Json &next) override;
    QCoro::Task<bool> writeOutputVlan(int output, int vlan, QString address) override;
    int storedInputVlan(int port, int switchId) const override;
    QCoro::Task<bool> writeInputVlan(int port, int vlan, std::optional<QString> address) override;

private:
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
    // The VLAN an input keeps: its stored PVID, else its VLAN text's.
    int inputVlanOf(int port, int switchId) const;
    QByteArray portNameForm(const vlanswitch::SwitchPortInfo &info, const QString &name) const;
    // A demo input read without a VLAN: its switch's table is made to agree.
    void demoInputVlan(std::optional<int> switchId, int local, int vlan);

    bool m_saveRunning = false;
    // Save requests numbered as they come; the last one a finished run covered.
    quint64 m_saveRequests = 0;
    quint64 m_saveCovered = 0;
};

} // namespace kelzo::kv759
