#include "core/devices/ip694/ip694_polish.h"

#include "core/devices/ip694/ip694_allocate.h"

#include <chrono>
#include <initializer_list>
#include <utility>

namespace kelzo::ip694 {

namespace {

QString siblingChannel(const QString &channelId, const QString &suffix)
{
    const QString id = Ip694Allocate::normalizeChannelId(channelId);
    if (id.size() > 4 && id.contains(QLatin1Char('-')))
        return id.chopped(5) + suffix;
    return id;
}

Json config(const QString &channel, std::initializer_list<std::pair<const char *, Json>> params)
{
    Json list = Json::array();
    for (const auto &[key, value] : params)
        list.push_back(Json{{key, value}});
    Json command = Json::object();
    command["cmd"] = "config";
    command["mac"] = channel;
    command["params"] = std::move(list);
    return command;
}

Json withCmdId(Json command, qint64 cmdId)
{
    command["cmd id"] = cmdId;
    return command;
}

} // namespace

QString Ip694Polish::svripDual(const QString &a, const QString &b)
{
    return QStringLiteral("[%1]|[%2]").arg(a, b);
}

QString Ip694Polish::cloudIpcChannelFor(const QString &channelId)
{
    return siblingChannel(channelId, QStringLiteral("00-02"));
}

QString Ip694Polish::subChannelFor(const QString &channelId)
{
    return siblingChannel(channelId, QStringLiteral("00-03"));
}

qint64 Ip694Polish::cmdId()
{
    const auto now_us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return qint64(now_us % 90000) + 10000;
}

Json Ip694Polish::buildSvripDecoder(const QString &controlIp, const QString &channelId)
{
    const QString ip = controlIp.trimmed();
    return config(Ip694Allocate::normalizeChannelId(channelId), {{"additional param/svrip", svripDual(ip, ip)}});
}

Json Ip694Polish::buildSvripCloudIpc(qint64 cmdId, const QString &controlIp, const QString &channelId)
{
    const QString ip = controlIp.trimmed();
    return withCmdId(config(cloudIpcChannelFor(channelId), {{"additional param/svrip", svripDual(ip, ip)}}), cmdId);
}

Json Ip694Polish::buildSvripSub(qint64 cmdId, const QString &channelId, const QString &decoderIp)
{
    const QString ip = decoderIp.trimmed();
    return withCmdId(config(subChannelFor(channelId), {{"additional param/svrip", svripDual(ip, ip)}}), cmdId);
}

Json Ip694Polish::buildNameAndNet(const QString &controlIp, const QString &channelId, const QString &decoderIp,
                                  const QString &name)
{
    const QString control = controlIp.trimmed();
    const QString decoder = decoderIp.trimmed();
    return config(Ip694Allocate::normalizeChannelId(channelId),
                  {{"video channels[0]/name", name},
                   {"additional param/dhcp", 0},
                   {"additional param/ip", QStringLiteral("[%1]:0|112").arg(decoder)},
                   {"additional param/gw", Ip694Allocate::gatewayFor(decoder)},
                   {"additional param/ip2", "[192.168.5.100]:0|120"},
                   {"additional param/gw2", "192.168.5.1"},
                   {"additional param/svrip", svripDual(control, control)}});
}

Json Ip694Polish::buildSetRes1080p60(qint64 cmdId, const QString &channelId)
{
    return withCmdId(config(Ip694Allocate::normalizeChannelId(channelId),
                            {{"video channels[0]/res", "1920*1080|88|148|44|4|36|5|148500|1920|1080"}}),
                     cmdId);
}

Json Ip694Polish::buildRegisteOk(const QString &mac, qint64 cmdId)
{
    Json command = Json::object();
    command["cmd"] = "registe ok";
    command["mac"] = Ip694Allocate::normalizeChannelId(mac);
    command["cmd id"] = cmdId;
    return command;
}

} // namespace kelzo::ip694
