#pragma once

// The SCHD frames of a wall background upload over TCP: open, announce (the
// file "bg.png" and the data size), the data frame around the NV12 bytes, end.
#include <QByteArray>

namespace kelzo::ip694 {

class Ip694WallBgFrames
{
public:
    static QByteArray open();
    static QByteArray announce();
    // Header of the data frame for n NV12 bytes: its length counts the
    // header, width and height, the bytes and the trailer (n + 22).
    static QByteArray dataHeader(quint32 n);
    static QByteArray trailer();
    static QByteArray end();
    // Hexadecimal text to bytes, white space ignored; throws KelzoException
    // "odd hex length".
    static QByteArray fromHex(const QByteArray &text);
};

} // namespace kelzo::ip694
