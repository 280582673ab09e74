/*
 * Covers the device's identity, its starting state, the hold on its poll and its way to the
 * command line. For a batch, sendBatch puts the login line first, takes the host from the record's
 * address and leaves the exchange to tcpList.
 */
#include "core/devices/kv708/device.h"

#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv708/button_list.h"

#include <QDebug>
#include <QTimer>

namespace kelzo::kv708 {

Device::Device(const FamilyServices &context, QString typeId) : DeviceObject(context), m_typeId(std::move(typeId))
{
    pauseTimer = false;
    ports = Json{{"inputs", Json::array()}, {"outputs", Json::array()}};
}

QString Device::typeId() const
{
    // Looked up at each call, so a record assigned later takes effect; any other id falls back to
    // the constructor's.
    if (item.kvId.isSet() && (item.kvId.get() == QLatin1String(k708) || item.kvId.get() == QLatin1String(k709)))
        return item.kvId.get();
    return m_typeId;
}

void Device::initSettings()
{
    qInfo().noquote() << QStringLiteral("KV708: initSettings");
    settings = defaultSettings();
    ports = parsePorts(settings);
}

Json Device::parsePorts(const Json &settings)
{
    return parseInputs(settings);
}

void Device::delayRefresh(int ms)
{
    if (time)
        pauseTimer = true;
    // Passing `this` as context drops the call if the device is destroyed first.
    QTimer::singleShot(ms, this, [this] {
        pauseTimer = false;
        qInfo().noquote() << QStringLiteral("KV708: delayRefresh timer fired");
        announce(DeviceChange::status);
    });
}

QString Device::address() const
{
    return item.ipaddr.isSet() ? item.ipaddr.get().trimmed() : QString();
}

QString Device::urlOf(const QString &path) const
{
    return DeviceEndpoint::of(address()).url(path);
}

QString Device::loginLine() const
{
    return QStringLiteral("login ") + item.password.value_or(QString());
}

QCoro::Task<Json> Device::sendBatch(QStringList commands)
{
    // The login reply is therefore the first entry of the result; the caller's own replies start
    // at index 1.
    commands.prepend(loginLine());
    co_return co_await tcpList(commands, DeviceEndpoint::of(address()).host, commandPort, batchTiming,
                               std::unique_ptr<QTcpSocket>(transport().lineSocket(nullptr)));
}

} // namespace kelzo::kv708
