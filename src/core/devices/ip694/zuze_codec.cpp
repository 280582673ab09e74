/*
 * Wraps a payload in a 10-byte header on the way out and strips it again on the way in, as
 * stateless functions that need no order of calls.
 */
#include "core/devices/ip694/zuze_codec.h"

#include <QString>

namespace kelzo::ip694 {

QByteArray ZuzeCodec::magic()
{
    return QByteArray("\x6D\x76\x54\x70", 4);
}

bool ZuzeCodec::startsWithMagic(const QByteArray &bytes)
{
    return bytes.startsWith(magic());
}

QByteArray ZuzeCodec::frame(const QByteArray &payload)
{
    // The header counts in its own total: a 300-byte payload gives 310 (0x0136), so lo is 0x36 and
    // hi 0x01.
    const quint16 length = quint16(payload.size() + 10);
    const quint8 lo = quint8(length & 0xFF);
    const quint8 hi = quint8(length >> 8);
    QByteArray out = magic();
    out.reserve(10 + payload.size());
    out.append(char(lo));
    out.append(char(hi));
    out.append(char(0));
    // Makes the header's length and check bytes add up to 0 modulo 256: 0x36 + 0x01 + 0xC9 =
    // 0x100.
    out.append(char(quint8(-(lo + hi))));
    out.append(char(0));
    out.append(char(0));
    out.append(payload);
    return out;
}

QByteArray ZuzeCodec::encode(const Json &command)
{
    return frame(toJsonBytes(command) + '\n');
}

std::optional<Json> ZuzeCodec::tryDecode(const QByteArray &datagram)
{
    // A bare header carries no object, so exactly 10 bytes is refused too.
    if (datagram.size() <= 10 || !startsWithMagic(datagram))
        return std::nullopt;
    // Malformed UTF-8 is replaced, not refused; JSON then decides.
    const QByteArray text = QString::fromUtf8(datagram.constData() + 10, datagram.size() - 10).trimmed().toUtf8();
    if (text.isEmpty())
        return std::nullopt;
    Json parsed = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

bool ZuzeCodec::echoes(const QString &replyCmd, const QString &sent)
{
    // The space keeps "configure" from passing as an echo of "config".
    return !replyCmd.isEmpty() && (replyCmd == sent || replyCmd.startsWith(sent + QLatin1Char(' ')));
}

} // namespace kelzo::ip694
