#include "core/layout/exec/transports/udp_frame.h"

#include "core/devices/ip694/zuze_codec.h"
#include "platform/kelzo_exception.h"

namespace kelzo::layout {

std::optional<QString> normalizeUdpFrame(const std::optional<QString> &frame)
{
    if (!frame)
        return std::nullopt;
    const QString name = frame->trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String("none"))
        return std::nullopt;
    return name;
}

QByteArray applyUdpFrame(const QByteArray &bytes, const std::optional<QString> &frame)
{
    const auto name = normalizeUdpFrame(frame);
    if (!name)
        return bytes;
    if (*name == QLatin1String("zuze"))
        return frameZuze(bytes);
    throw KelzoException(QStringLiteral("Unknown UDP frame \"%1\"").arg(*frame));
}

bool payloadStartsWithZuze(const QByteArray &bytes)
{
    return ip694::ZuzeCodec::startsWithMagic(bytes);
}

QByteArray frameZuze(const QByteArray &payload)
{
    if (payloadStartsWithZuze(payload))
        return payload;
    QByteArray body = payload;
    if (body.isEmpty() || body.back() != '\n')
        body.append('\n');
    return ip694::ZuzeCodec::frame(body);
}

} // namespace kelzo::layout
