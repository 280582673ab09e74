#include "core/devices/ip694/ip694_schd.h"

#include "core/devices/ip694/ip694_allocate.h"

#include <QtEndian>
#include <cctype>

namespace kelzo::ip694 {

QByteArray Ip694Schd::magic()
{
    return QByteArray("\xFF\xFF" "SCHD", 6);
}

QByteArray Ip694Schd::frame(quint8 type, const QByteArray &body)
{
    QByteArray out = magic();
    out.append(char(0x01));
    out.append(char(type));
    const quint32 length = quint32(12 + body.size() + 2);
    char le[4];
    qToLittleEndian(length, le);
    out.append(le, 4);
    out.append(body);
    out.append("\xFE\xFE", 2);
    return out;
}

QByteArray Ip694Schd::mac6(const QString &channelId)
{
    QString digits;
    for (const QChar c : Ip694Allocate::normalizeChannelId(channelId))
        if (std::isxdigit(c.toLatin1()) && c.unicode() < 128)
            digits.append(c.toLower());
    if (digits.size() < 12)
        digits = digits.leftJustified(12, QLatin1Char('0'));
    return QByteArray::fromHex(digits.left(12).toLatin1());
}

QByteArray Ip694Schd::buildCommand(const QString &channelId, quint8 value)
{
    QByteArray body = mac6(channelId);
    body.append(char(0));
    body.append(char(0));
    body.append(char(value));
    return frame(0x43, body);
}

QList<QByteArray> Ip694Schd::buildResetPair(const QString &channelId)
{
    return {buildCommand(channelId, 7), buildCommand(channelId, 3)};
}

} // namespace kelzo::ip694
