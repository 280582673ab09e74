#pragma once

// Turns the chunks of one connection into text in the command's encoding. It
// keeps the state between chunks, so a character split across two TCP
// segments arrives whole; malformed bytes become U+FFFD.
#include "core/layout/exec/transports/tcp_transport_profile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace kelzo::layout {

class TcpTextDecoder
{
public:
    explicit TcpTextDecoder(TcpPayloadEncoding encoding = TcpPayloadEncoding::utf8);

    QString decode(QByteArrayView chunk);

private:
    TcpPayloadEncoding m_encoding;
    QStringDecoder m_decoder;
};

} // namespace kelzo::layout
