#include "core/devices/kinds/vlan_switch/switch_matrix_device.h"

#include "core/common/json_read.h"
#include "core/devices/framework/login_problem.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::vlanswitch {

using json::key;

namespace {

void switchSessionLog(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace

QCoro::Task<ConnResult> SwitchMatrixDevice::login(DeviceItem record)
{
    QPointer<SwitchMatrixDevice> self(this);
    if (!m_initialised)
        init();
    loginFailure.clear();
    const QString user = record.username.value_or(QString());
    const QString password = record.password.value_or(QString());
    if (user.isEmpty() || password.isEmpty()) {
        loginFailure = loginProblemMessage(LoginProblem::noCredentials);
        co_return ConnResult::nameOrPassError;
    }
    int tried = 0;
    int succeeded = 0;
    int refusedPasswords = 0;
    const Json list = switches();
    for (const Json &entry : list) {
        const QString address = switchAddress(entry);
        if (!sendsTo(address))
            continue;
        const QString id = QString::number(json::memberInt(entry, "switchId"));
        switchSessionLog(QStringLiteral("Attempting login to switch ") + id + QStringLiteral(" at ") + address);
        ++tried;
        m_passwordRefused = false;
        const ConnResult result = co_await _loginToSwitch(address, user, password);
        if (!self)
            co_return ConnResult::failed;
        refusedPasswords += m_passwordRefused ? 1 : 0;
        if (result == ConnResult::success) {
            ++succeeded;
            switchSessionLog(QStringLiteral("Successfully logged into switch ") + id + QStringLiteral(" at ") + address);
        } else {
            switchSessionLog(QStringLiteral("Failed to login to switch ") + id + QStringLiteral(" at ") + address
                             + QStringLiteral(": ") + connResultName(result));
        }
    }
    if (tried == 0) {
        const QString address = (record.ipaddr.isSet() ? record.ipaddr.get() : QString()).trimmed();
        // A matrix added without an address has no switch to log in to yet:
        // its page opens and leads to Switch Management.
        if (address.isEmpty() || placeholder(address)) {
            switchSessionLog(QStringLiteral("No switch has an address yet; nothing to log in to"));
            co_return ConnResult::success;
        }
        // An address the family's switches are never reached at is no login.
        if (!sendsTo(address)) {
            switchSessionLog(QStringLiteral("The record's address ") + address
                             + QStringLiteral(" is not one this matrix's switches are reached at"));
            loginFailure = QStringLiteral("\"%1\" is not a valid IPv4 address. Edit the device and enter the switch's "
                                          "IPv4 address.")
                               .arg(address);
            co_return ConnResult::failed;
        }
        m_passwordRefused = false;
        const ConnResult result = co_await _loginToSwitch(address, user, password);
        if (!self)
            co_return ConnResult::failed;
        if (result == ConnResult::success)
            loginFailure.clear();
        co_return m_passwordRefused ? ConnResult::nameOrPassError : result;
    }
    if (succeeded == 0)
        co_return refusedPasswords == tried ? ConnResult::nameOrPassError : ConnResult::failed;
    // Whatever was read before this login may be older than the switches.
    forgetAnswer();
    loginFailure.clear();
    co_return ConnResult::success;
}

QCoro::Task<int> SwitchMatrixDevice::logout()
{
    QPointer<SwitchMatrixDevice> self(this);
    int result = 1;
    const Json list = switches();
    for (const Json &entry : list) {
        const QString address = switchAddress(entry);
        const QString id = QString::number(json::memberInt(entry, "switchId"));
        if (!sendsTo(address)) {
            switchSessionLog(QStringLiteral("Skipping logout for switch ") + id + QStringLiteral(" (")
                             + m_traits.skippedSwitch + QStringLiteral(")"));
            continue;
        }
        switchSessionLog(QStringLiteral("Logging out from switch ") + id + QStringLiteral(" at ") + address);
        const int one = co_await logoutSwitch(address, id);
        if (one != 1)
            result = one;
        if (!self)
            co_return result;
    }
    switchSessionLog(QStringLiteral("Logout process completed for all switches"));
    co_return result;
}

QCoro::Task<> SwitchMatrixDevice::readAfterSwitches(Json &)
{
    co_return;
}

QCoro::Task<> SwitchMatrixDevice::getAllSettings()
{
    QPointer<SwitchMatrixDevice> self(this);
    if (!m_initialised)
        init();
    const PollPass pass = beginPollPass();
    // The switches are read at their own addresses, whatever the record's
    // (a matrix added from the catalog has none).
    if (!hasSwitchAddress()) {
        parseSettings();
        updateLists();
        settingsLoaded = true;
        pauseTimer = false;
        publish(pass, derive());
        announceSwitchList();
        co_return;
    }

    Json next = settings;
    int read = 0;
    int failed = 0;
    QString problem;
    try {
        const Json list = json::arrayAt(next, {"options", "switches"});
        for (const Json &entry : list) {
            const Json &idValue = json::at(entry, {"switchId"});
            if (!idValue.is_number_integer())
                throw KelzoException(QStringLiteral("a switch of the list has no number"));
            const int s = idValue.get<int>();
            const QString address = switchAddress(entry);
            if (!sendsTo(address)) {
                switchSessionLog(QStringLiteral("Skipping switch %1 (").arg(s) + m_traits.skippedSwitch + QStringLiteral(")"));
                continue;
            }
            if (!next.contains(key(s)) || !next[key(s)].is_object())
                next[key(s)] = Json::object();
            SwitchRead outcome = SwitchRead::failed;
            try {
                outcome = co_await readSwitch(next[key(s)], s, address, problem);
                if (!self)
                    co_return;
            } catch (const std::exception &error) {
                if (!self)
                    co_return;
                switchSessionLog(QStringLiteral("Error fetching settings for switch %1: ").arg(s) + QString::fromUtf8(error.what()));
            }
            if (outcome == SwitchRead::read) {
                ++read;
                switchSessionLog(QStringLiteral("Successfully fetched settings for switch %1").arg(s));
            } else if (outcome == SwitchRead::failed) {
                ++failed;
            }
        }
        co_await readAfterSwitches(next);
        if (!self)
            co_return;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        switchSessionLog(QStringLiteral("Error in getAllSettings: ") + QString::fromUtf8(error.what()));
    }
    if (!passIsCurrent(pass)) {
        switchSessionLog(QStringLiteral("A change was made while the switches were read; this older answer is dropped"));
        co_return;
    }
    settings = std::move(next);
    try {
        ports = parsePorts(settings);
    } catch (const std::exception &error) {
        switchSessionLog(QStringLiteral("Error in getAllSettings: ") + QString::fromUtf8(error.what()));
    }
    settingsRead();
    updateLists();
    settingsLoaded = true;
    if (read == 0 && failed > 0)
        setReach(DeviceReach::unreachable, problem);
    else
        setReach(DeviceReach::reachable);
    publish(pass, derive());
    writeStateIntoRecord();
    announceSwitchList();
}

} // namespace kelzo::vlanswitch
