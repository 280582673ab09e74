#pragma once

// The endpoints' binary SCHD frames: FF FF "SCHD" 01, a type byte, the
// little-endian 32-bit total length, a body and the end marker FE FE. Over UDP
// they carry the factory reset and reboot commands.
#include <QByteArray>
#include <QList>
#include <QString>

namespace kelzo::ip694 {

class Ip694Schd
{
public:
    // FF FF 53 43 48 44.
    static QByteArray magic();
    // A whole frame of a type around a body: header, body, FE FE.
    static QByteArray frame(quint8 type, const QByteArray &body);
    // The 6 MAC bytes of a channel id: its hexadecimal digits, padded on the
    // right with zeros to 12 or cut to the first 12.
    static QByteArray mac6(const QString &channelId);
    // The 23-byte command frame (type 0x43) for a channel: 7 and 3 make the
    // factory reset pair, 3 alone reboots.
    static QByteArray buildCommand(const QString &channelId, quint8 value);
    // Value 7 first, then value 3.
    static QList<QByteArray> buildResetPair(const QString &channelId);
};

} // namespace kelzo::ip694
