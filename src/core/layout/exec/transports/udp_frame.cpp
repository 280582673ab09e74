#include "core/layout/exec/transports/udp_frame.h"

#include "platform/kelzo_exception.h"

namespace kelzo::layout {

namespace {
const char kZuzeMagic[] = {0x6D, 0x76, 0x54, 0x70};
}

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
    return bytes.startsWith(QByteArray(kZuzeMagic, 4));
}

QByteArray frameZuze(const QByteArray &payload)
{
    if (payloadStartsWithZuze(payload))
        return payload;
    QByteArray body = payload;
    if (body.isEmpty() || body.back() != '\n')
        body.append('\n');
    const quint16 length = quint16(body.size() + 10);
    const quint8 lo = quint8(length & 0xFF);
    const quint8 hi = quint8(length >> 8);
    QByteArray frame(kZuzeMagic, 4);
    frame.append(char(lo));
    frame.append(char(hi));
    frame.append(char(0));
    frame.append(char(quint8(-(lo + hi))));
    frame.append(char(0));
    frame.append(char(0));
    return frame + body;
}

} // namespace kelzo::layout
