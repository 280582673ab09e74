#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv719/device.h"

#include "core/data/device_data.h"
#include "core/devices/framework/store_record.h"

#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QPointer>
#include <QRegularExpression>

namespace kelzo::kv719 {

namespace {

const QStringList &markerNames()
{
    static const QStringList names{QStringLiteral("adminSingleAccount"), QStringLiteral("adminMultiAccount"),
                                   QStringLiteral("userCustomAccount")};
    return names;
}

} // namespace

QCoro::Task<void> Device::updateUserOperationMode(const Json &from)
{
    QPointer<Device> self(this);
    const QString old = json::memberText(json::at(from, {"options"}), "privilege");
    const Json users = json::arrayAt(from, {"1", json::key(kAccountPath), "data", "users"});
    QString mode = QStringLiteral("none");
    for (const Json &entry : users) {
        const QString name = json::memberText(entry, "user");
        if (markerNames().contains(name))
            mode = name;
    }
    const QString u = recordUser();
    QString level = QStringLiteral("user");
    if (mode == QLatin1String("adminSingleAccount")) {
        if (u == QLatin1String("admin"))
            level = QStringLiteral("admin");
    } else if (mode == QLatin1String("adminMultiAccount")) {
        if (u == QLatin1String("admin") || u.endsWith(QLatin1String("_admin")))
            level = QStringLiteral("admin");
    } else {
        for (const Json &entry : users) {
            if (json::memberText(entry, "user") == u) {
                if (json::memberInt(entry, "priv") == 15)
                    level = QStringLiteral("admin");
                break;
            }
        }
    }
    if (level == old)
        co_return;
    settings["options"]["privilege"] = level;
    kvLog(QStringLiteral("checkUserOperationMode: Changing privilege level from ") + old + QStringLiteral(" to ") + level
          + QStringLiteral(" on basis of ") + mode);
    if (!recordInStore())
        co_return;
    if (storeRecord)
        co_await storeRecord(item);
    else if (store)
        co_await storeDeviceRecord(*this);
}

QCoro::Task<bool> Device::manageAccount(QString action, QString user, QString password, QString priv)
{
    QPointer<Device> self(this);
    const QString address = recordAddress();
    QString path;
    if (action == QLatin1String("add"))
        path = kAccountAddPath;
    else if (action == QLatin1String("edit"))
        path = kAccountEditPath;
    else if (action == QLatin1String("delete"))
        path = kAccountDeletePath;
    else
        co_return false;

    QString body;
    try {
        if (action == QLatin1String("delete")) {
            body = accountDeleteBody(user);
        } else {
            // A password goes to the switch only under its own key.
            QString sealed;
            if (!placeholder(address) && settingsLoaded) {
                const std::optional<QString> withKey = sessionFor(address)->seal(password);
                if (!withKey) {
                    kvLog(QStringLiteral("No encryption key from switch ") + address
                          + QStringLiteral("; the account change is not sent"));
                    co_return false;
                }
                sealed = *withKey;
            }
            body = accountBody(user, sealed, priv);
        }
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("manageAccount error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }

    // The local list changes only once the switch took the change.
    const bool taken = co_await postSetting(body, address, path);
    if (!self || !taken)
        co_return false;
    Json &users = settings["1"][json::key(kAccountPath)]["data"]["users"];
    if (!users.is_array())
        users = Json::array();
    if (action == QLatin1String("add")) {
        users.push_back({{"user", user}, {"priv", priv.toInt()}});
    } else if (action == QLatin1String("delete")) {
        Json kept = Json::array();
        for (const Json &entry : users) {
            if (json::memberText(entry, "user") != user)
                kept.push_back(entry);
        }
        users = std::move(kept);
    } else if (!priv.isEmpty()) {
        for (Json &entry : users) {
            if (json::memberText(entry, "user") == user)
                entry["priv"] = priv.toInt();
        }
    }
    co_return true;
}

QCoro::Task<Outcome> Device::reboot()
{
    QPointer<Device> self(this);
    struct Post
    {
        QString id;
        QCoro::Task<bool> done;
    };
    std::vector<Post> posts;
    for (const Json &entry : switches()) {
        const QString id = QString::number(json::memberInt(entry, "switchId"));
        const QString ip = json::memberText(entry, "ipaddr");
        if (!listed(ip)) {
            kvLog(QStringLiteral("Skipping reboot for switch ") + id + QStringLiteral(" (demo mode or invalid IP)"));
            continue;
        }
        kvLog(QStringLiteral("Rebooting switch ") + id + QStringLiteral(" at ") + ip);
        posts.push_back({id, postSetting(rebootBody(), ip, kRebootPath)});
    }
    // All switches are asked at once; the answer counts only when each took it.
    QStringList refused;
    for (Post &post : posts) {
        if (co_await std::move(post.done)) {
            kvLog(QStringLiteral("Reboot command sent to switch ") + post.id);
        } else {
            kvLog(QStringLiteral("Reboot failed for switch ") + post.id);
            refused << post.id;
        }
    }
    if (refused.isEmpty())
        co_return Outcome::success();
    co_return Outcome::failure(QStringLiteral("switch %1 did not take the request; check that it is reachable and retry")
                                   .arg(refused.join(QStringLiteral(", "))));
}

QList<DeviceAccount> Device::accounts() const
{
    QList<DeviceAccount> list;
    for (const Json &entry : json::arrayAt(settings, {"1", json::key(kAccountPath), "data", "users"}))
        list.append({json::memberText(entry, "user"), int(json::memberInt(entry, "priv", 1))});
    return list;
}

QString Device::loginUser() const
{
    return recordUser();
}

QCoro::Task<Outcome> Device::addAccount(QString name, QString password, int privilege)
{
    return accountChange(QStringLiteral("add"), std::move(name), std::move(password), privilege);
}

QCoro::Task<Outcome> Device::editAccount(QString name, QString password, int privilege)
{
    return accountChange(QStringLiteral("edit"), std::move(name), std::move(password), privilege);
}

QCoro::Task<Outcome> Device::deleteAccount(QString name)
{
    return accountChange(QStringLiteral("delete"), std::move(name), QString(), 0);
}

QCoro::Task<Outcome> Device::accountChange(QString action, QString name, QString password, int privilege)
{
    QPointer<Device> self(this);
    const QString priv = privilege > 0 ? QString::number(privilege) : QString();
    const bool taken = co_await manageAccount(action, name, password, priv);
    if (!self)
        co_return Outcome::failure(QString());
    if (!taken)
        co_return Outcome::failure(sessionFor(recordAddress())->modulus().isEmpty() && action != QLatin1String("delete")
                                       ? QStringLiteral("The switch offered no encryption key, so the password was not "
                                                        "sent. Close the device, open it again to log in, then retry.")
                                       : QStringLiteral("The switch did not take the change; check that it is "
                                                        "reachable and retry."));
    Q_EMIT changed(DeviceChange::status);
    co_return Outcome::success();
}

QCoro::Task<bool> Device::postSetting(QString body, QString ip, QString path)
{
    static const QRegularExpression passwordField(QStringLiteral("(^|&)password=[^&]*"));
    QString shown = body;
    shown.replace(passwordField, QStringLiteral("\\1password="));
    kvLog(QStringLiteral("postSetting: ") + shown + QStringLiteral(", ") + recordAddress());
    if (placeholder(ip))
        co_return true;
    // Before the switches were read there is no session to post with: nothing is sent.
    if (!settingsLoaded)
        co_return false;
    try {
        const SwitchCgiSession::Reply reply = co_await sessionFor(ip)->post(path, body.toUtf8());
        co_return reply.status == 200;
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("postSetting error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

} // namespace kelzo::kv719
