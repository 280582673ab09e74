#pragma once

// The configuration a decoder channel gets after its address allocation: six
// commands while its registrations are answered for 14 s.
#include "core/devices/ip694/ip694_udp_client.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo::ip694 {

struct Ip694PostAllocateResult
{
    // Empty for a refused call.
    QString controlIp;
    int acks = 0;
    // The call was refused; nothing was sent.
    std::optional<QString> error;
    // The sequence ran but is doubtful.
    std::optional<QString> warning;
};

class Ip694PostAllocate
{
public:
    // Never throws.
    static QCoro::Task<Ip694PostAllocateResult> run(QString channelId, QString decoderIp, Ip694UdpClient client,
                                                    std::optional<QString> displayName = std::nullopt);
    // The address the units are told to report to: the chosen card, else a
    // card on the factory, 192.168.0.x or link-local subnet; none when this
    // computer has no such card.
    static std::optional<QString> resolveControlIp(const Ip694UdpClient &client);
};

} // namespace kelzo::ip694
