#pragma once

// The KV-612 (24 ports) and KV-613 (48 ports): an HDMI-over-IP matrix on one
// managed switch, reached through the switch's CGI with an RSA-sealed login.
// Every port carries an encoder (input), a decoder (output) or serves for
// management; the switch keeps four stored routings (modes), one in force.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/kv612/parser.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo {
class SwitchCgiSession;
}

namespace kelzo::kv612 {

class Device : public MatrixDevice,
               public MatrixRouting,
               public PresetRecall,
               public PresetAliases,
               public PortRoles,
               public AccountManagement,
               public Rebootable
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    // Reads the state the record keeps (or the defaults of its model) and
    // shows it; the login and the first poll do it when nobody did.
    void init();
    int portCount() const { return m_portCount; }
    int presetCount() const override { return 4; }
    // The switch answered at least once since this object was made.
    bool loaded() const { return m_loaded; }

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // 1 logged out, 0 refused, -1 no answer.
    QCoro::Task<int> logout();
    // One poll pass: the switch's eight pages, read together.
    QCoro::Task<> getAllSettings() override;
    // The switch's pages into "portnamelist", the modes into "modenamelist".
    void writeStateIntoRecord() override;
    void readStoredFields(StoredFields changed) override;

    // MatrixRouting
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;
    // PresetRecall: the switch's modes 1 to 4.
    QCoro::Task<Outcome> recallPreset(int number) override;
    // PresetAliases
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    // PortRoles
    QCoro::Task<Outcome> setPortRole(MatrixPort port, PortRole role, QString name) override;
    QCoro::Task<Outcome> resetPortRoles() override;
    // AccountManagement
    QList<DeviceAccount> accounts() const override;
    QString loginUser() const override;
    QCoro::Task<Outcome> addAccount(QString name, QString password, int privilege) override;
    QCoro::Task<Outcome> editAccount(QString name, QString password, int privilege) override;
    QCoro::Task<Outcome> deleteAccount(QString name) override;
    // Rebootable
    QCoro::Task<Outcome> reboot() override;

protected:
    void viewOptionsChanged() override;

private:
    Pages pages() const { return Pages(const_cast<Json &>(settings)); }
    // The state of `settings` as the pages show it.
    MatrixState derive() const;
    // Why nothing can be sent to the switch, or empty when it can.
    QString offline();
    // Posts a form; success only on status 200, and only once the switch was read.
    QCoro::Task<Outcome> send(QString path, QByteArray body, int totalMs = 5000, bool withLength = false);
    // Sends a change already drawn from `before`; when the switch does not
    // take it, draws `before` again.
    QCoro::Task<Outcome> sendChange(Json before, QString path, QByteArray body, int totalMs = 5000,
                                    bool withLength = false);
    // Reads the switch first when it has not answered since the login.
    QCoro::Task<Outcome> readyToChange();
    // The routes go to the switch as the whole routing of the mode in force
    // (of mode 1 for a plain user, which then is the one in force).
    QCoro::Task<Outcome> sendRoutes(Feeds feeds);
    QCoro::Task<Outcome> sendAccount(QString path, QString name, QString password, int privilege);
    QCoro::Task<void> storeRecord();
    // The privilege of the account logged in, from the switch's account list; true when it changed.
    bool takePrivilege(Json &from);

    SwitchCgiSession *m_session;
    int m_portCount = 24;
    bool m_initialised = false;
    bool m_loaded = false;
};

} // namespace kelzo::kv612
