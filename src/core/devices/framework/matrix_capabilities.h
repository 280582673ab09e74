#pragma once

// What a matrix family can do, each a capability it offers or not. Shared
// tabs and dialogs ask with `capability<T>(device)` and leave out what the
// family does not have. Every action changes the device's typed state at
// once (the pages see it through `changed`), then sends, and completes with
// what the device answered.
#include "core/devices/framework/capabilities.h"
#include "core/matrix/port_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

// How an action ended. `problem` says, for the user, why it failed and what
// to do; empty when it succeeded.
struct Outcome
{
    bool ok = true;
    QString problem;
    // The device does not do this at all (the demo's device lacks the
    // function): `problem` is shown as it stands, and there is nothing to retry.
    bool refused = false;

    static Outcome success() { return {}; }
    static Outcome failure(QString why) { return {false, std::move(why)}; }
    static Outcome refusal(QString why) { return {false, std::move(why), true}; }
    explicit operator bool() const { return ok; }
};

// Routes outputs to an input.
class MatrixRouting
{
public:
    virtual ~MatrixRouting() = default;
    // `outputs` as the device listed them; no input takes them off their input.
    virtual QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) = 0;
    // The input to every output of the device, shown or not.
    virtual QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) = 0;
};

// Stored routings (presets, modes) the device can switch to.
class PresetRecall
{
public:
    virtual ~PresetRecall() = default;
    // `number` from 1, as in the device's PresetList.
    virtual QCoro::Task<Outcome> recallPreset(int number) = 0;
};

// Preset names by preset number (from 1).
using PresetNames = QMap<int, QString>;

// `names` (one per preset, in preset order) with each given name in its place;
// a number outside the list is left out.
inline QStringList withPresetNames(QStringList names, const PresetNames &given)
{
    for (auto it = given.begin(); it != given.end(); ++it)
        if (it.key() >= 1 && it.key() <= names.size())
            names[it.key() - 1] = it.value();
    return names;
}

// The names presets 1 to `count` take when their names are reset: "Preset1", ...
inline PresetNames defaultPresetNames(int count)
{
    PresetNames names;
    for (int n = 1; n <= count; ++n)
        names.insert(n, QStringLiteral("Preset%1").arg(n));
    return names;
}

// Names of the stored routings, kept in the record; a device that keeps
// names of its own is sent them too.
class PresetAliases
{
public:
    virtual ~PresetAliases() = default;
    // One per preset, in preset order, with the device's own name beside it.
    struct Alias
    {
        int number = 0;
        QString deviceName;
        QString alias;
        bool editable = true;
    };
    virtual QList<Alias> presetAliases() const = 0;
    // Keeps the names the user changed, and only those: every other preset
    // keeps its name as stored now (another writer's rename included) and on
    // the device. Each is written as an edit of the record as stored and,
    // where the device keeps names, sent.
    virtual QCoro::Task<Outcome> setPresetAliases(PresetNames given) = 0;
    // Every preset named as defaultPresetNames says, sent where the device
    // keeps names; the record then keeps no names of its own. The families
    // whose pages offer it have it.
    virtual QCoro::Task<Outcome> resetPresetAliases() { co_return Outcome::refusal(QStringLiteral("These names cannot be reset.")); }
};

// Port roles and names kept by the device itself.
class PortRoles
{
public:
    virtual ~PortRoles() = default;
    virtual QCoro::Task<Outcome> setPortRole(MatrixPort port, PortRole role, QString name) = 0;
    // The device's factory split of roles, with empty names.
    virtual QCoro::Task<Outcome> resetPortRoles() = 0;
};

struct DeviceAccount
{
    QString name;
    // 15: may change the device's setup; 1: may only operate it.
    int privilege = 1;
    bool operator==(const DeviceAccount &) const = default;
};

// The device's own user accounts.
class AccountManagement
{
public:
    virtual ~AccountManagement() = default;
    virtual QList<DeviceAccount> accounts() const = 0;
    // The account this program is logged in with.
    virtual QString loginUser() const = 0;
    virtual int accountLimit() const { return 7; }
    // The fewest characters a password may have; 0: any that is not empty.
    virtual int minimumPasswordLength() const { return 0; }
    // The password as the user typed it: the family protects it for the wire
    // and refuses to send it when it cannot.
    virtual QCoro::Task<Outcome> addAccount(QString name, QString password, int privilege) = 0;
    virtual QCoro::Task<Outcome> editAccount(QString name, QString password, int privilege) = 0;
    virtual QCoro::Task<Outcome> deleteAccount(QString name) = 0;
};

class Rebootable
{
public:
    virtual ~Rebootable() = default;
    // Completes once the device took the request.
    virtual QCoro::Task<Outcome> reboot() = 0;
};

} // namespace kelzo
