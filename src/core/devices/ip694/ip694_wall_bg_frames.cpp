#include "core/devices/ip694/ip694_wall_bg_frames.h"

#include "core/devices/ip694/ip694_nv12.h"
#include "core/devices/ip694/ip694_schd.h"
#include "platform/kelzo_exception.h"

#include <QString>
#include <QtEndian>
#include <cctype>

namespace kelzo::ip694 {

QByteArray Ip694WallBgFrames::fromHex(const QByteArray &text)
{
    QByteArray digits;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits.append(c);
    if (digits.size() % 2 != 0)
        throw KelzoException(QStringLiteral("odd hex length"));
    return QByteArray::fromHex(digits);
}

QByteArray Ip694WallBgFrames::open()
{
    return fromHex("FFFF 53434844 01 01 12000000 01000000 FEFE");
}

QByteArray Ip694WallBgFrames::announce()
{
    // "bg.png" in a 256-byte field, 0x02, then 3,110,408: width, height and the NV12 bytes.
    QByteArray body = QByteArray("bg.png").leftJustified(256, '\0');
    body.append(char(0x02));
    body.append(fromHex("08762F00"));
    return Ip694Schd::frame(0x03, body);
}

QByteArray Ip694WallBgFrames::dataHeader(quint32 n)
{
    QByteArray out = Ip694Schd::magic();
    out.append(char(0x01));
    out.append(char(0x04));
    char le[4];
    qToLittleEndian(quint32(n + 22), le);
    out.append(le, 4);
    qToLittleEndian(quint32(Ip694Nv12::kWidth), le);
    out.append(le, 4);
    qToLittleEndian(quint32(Ip694Nv12::kHeight), le);
    out.append(le, 4);
    return out;
}

QByteArray Ip694WallBgFrames::trailer()
{
    return QByteArray("\xFE\xFE", 2);
}

QByteArray Ip694WallBgFrames::end()
{
    return fromHex("FFFF 53434844 01 02 0E000000 FEFE");
}

} // namespace kelzo::ip694
