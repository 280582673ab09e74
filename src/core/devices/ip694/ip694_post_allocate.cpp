#include "core/devices/ip694/ip694_post_allocate.h"

#include "core/common/error_text.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_polish.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <exception>

namespace kelzo::ip694 {

using namespace std::chrono_literals;

std::optional<QString> Ip694PostAllocate::resolveControlIp(const Ip694UdpClient &client)
{
    const QString chosen = client.bindLocalIp().value_or(QString()).trimmed();
    if (!chosen.isEmpty())
        return chosen;
    const LocalIpv4 cards = client.localIpv4();
    for (const QString &prefix : {client.factorySubnetPrefix(), QStringLiteral("192.168.0."), QStringLiteral("169.254.")})
        if (const auto ip = cards.localIpv4OnPrefix(prefix))
            return ip;
    return std::nullopt;
}

QCoro::Task<Ip694PostAllocateResult> Ip694PostAllocate::run(QString channelId, QString decoderIp,
                                                            Ip694UdpClient client, std::optional<QString> displayName)
{
    const QString channel = Ip694Allocate::normalizeChannelId(channelId);
    decoderIp = decoderIp.trimmed();
    if (channel.isEmpty() || decoderIp.isEmpty())
        co_return Ip694PostAllocateResult{QString(), 0, QStringLiteral("channelId and decoderIp required"), std::nullopt};
    // Without a card on the units' subnet they would be pointed at an address
    // that is not this computer's, so nothing is sent.
    const auto control = resolveControlIp(client);
    if (!control)
        co_return Ip694PostAllocateResult{
            QString(), 0,
            QStringLiteral("No network card of this computer is on %1x, 192.168.0.x or 169.254.x.x. Connect a card to "
                           "the units' network (or choose it as the card for endpoints) and try again.")
                .arg(client.factorySubnetPrefix()),
            std::nullopt};
    const QString controlIp = *control;
    const QString name = displayName.value_or(QString()).trimmed().isEmpty() ? QStringLiteral("Decoder")
                                                                               : displayName->trimmed();

    QCoro::Task<int> registrations = client.ackRegistes(decoderIp, 14s);
    int failures = 0;
    struct Step
    {
        Json command;
        quint16 port;
        bool multicast;
    };
    const QList<Step> steps{
        {Ip694Polish::buildSvripDecoder(controlIp, channel), ports::command, true},
        {Ip694Polish::buildSvripDecoder(controlIp, channel), ports::command, false},
        {Ip694Polish::buildSvripCloudIpc(Ip694Polish::cmdId(), controlIp, channel), ports::cloudIpc, false},
        {Ip694Polish::buildSvripSub(Ip694Polish::cmdId(), channel, decoderIp), ports::sub, false},
        {Ip694Polish::buildNameAndNet(controlIp, channel, decoderIp, name), ports::command, false},
        {Ip694Polish::buildSetRes1080p60(Ip694Polish::cmdId(), channel), ports::command, false},
    };
    for (const Step &step : steps) {
        QString error;
        try {
            if (step.multicast)
                co_await client.sendZuze(step.command, step.port, true);
            else
                co_await client.sendZuze(step.command, step.port, false, decoderIp, ports::postAllocate);
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        if (!error.isEmpty()) {
            ++failures;
            qInfo().noquote() << QStringLiteral("Ip694PostAllocate send :%1 %2: %3")
                                     .arg(step.port)
                                     .arg(QString::fromStdString(step.command.value("cmd", std::string())), error);
        }
        co_await QCoro::sleepFor(50ms);
    }
    const int acks = co_await std::move(registrations);
    qInfo().noquote() << QStringLiteral("Ip694PostAllocate: control=%1 ip=%2 acks=%3 sendFailures=%4")
                             .arg(controlIp, decoderIp)
                             .arg(acks)
                             .arg(failures);
    std::optional<QString> warning;
    if (acks == 0)
        warning = QStringLiteral("No response from %1 — streaming may still be inactive. Check the network interface, or "
                                 "try Enable streaming again. If a controller already owns this unit, skip polish and "
                                 "Apply layouts only. Use Reset & reclaim only for factory/orphan units.")
                      .arg(decoderIp);
    else if (failures > 0)
        warning = QStringLiteral("Some setup steps did not complete — try again");
    co_return Ip694PostAllocateResult{controlIp, acks, std::nullopt, warning};
}

} // namespace kelzo::ip694
