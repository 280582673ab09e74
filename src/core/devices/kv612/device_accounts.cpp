#include "core/devices/kv612/device.h"

#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QPointer>

namespace kelzo::kv612 {

QList<DeviceAccount> Device::accounts() const
{
    return pages().accounts();
}

QCoro::Task<Outcome> Device::addAccount(QString name, QString password, int privilege)
{
    return sendAccount(kAccountAddPath, std::move(name), std::move(password), privilege);
}

QCoro::Task<Outcome> Device::editAccount(QString name, QString password, int privilege)
{
    return sendAccount(kAccountEditPath, std::move(name), std::move(password), privilege);
}

QCoro::Task<Outcome> Device::sendAccount(QString path, QString name, QString password, int privilege)
{
    if (name.isEmpty() || password.isEmpty())
        co_return Outcome::failure(QStringLiteral("An account needs a name and a password."));
    const bool adding = path == kAccountAddPath;
    const std::optional<QString> sealed = m_session->seal(password);
    if (!sealed)
        co_return Outcome::failure(QStringLiteral("The switch offered no encryption key, so the password was not "
                                                  "sent. Close the device, open it again to log in, then retry."));
    const QByteArray body = SwitchCgiSession::formBody({{QStringLiteral("userName"), name},
                                                        {QStringLiteral("password"), *sealed, true},
                                                        {QStringLiteral("confirmPassword"), QString()},
                                                        {QStringLiteral("priv"), QString::number(privilege)}});
    QPointer<Device> self(this);
    const Outcome sent = co_await send(path, body);
    if (self && sent && adding) {
        pages().addAccount(name, privilege);
        publishLocal(derive());
        Q_EMIT changed(DeviceChange::status);
    }
    co_return sent;
}

QCoro::Task<Outcome> Device::deleteAccount(QString name)
{
    QPointer<Device> self(this);
    const QByteArray body = SwitchCgiSession::formBody({{QStringLiteral("user"), name}});
    const Outcome sent = co_await send(kAccountDeletePath, body);
    if (self && sent) {
        pages().removeAccount(name);
        publishLocal(derive());
        Q_EMIT changed(DeviceChange::status);
    }
    co_return sent;
}

QCoro::Task<Outcome> Device::reboot()
{
    co_return co_await send(kRebootPath, QByteArrayLiteral("{\"_ds=1&empty=1&_de=1\":{}}"));
}

} // namespace kelzo::kv612
