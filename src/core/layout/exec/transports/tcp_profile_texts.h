#pragma once

// What commands' "tcpTransportProfile" texts read as, kept by text: a macro
// or an agent that queues one command hundreds of times reads its profile
// once. One per command queue.
#include "core/layout/exec/transports/tcp_transport_profile.h"

#include <QHash>
#include <QString>

namespace kelzo::layout {

class TcpProfileTexts
{
public:
    // Past this many texts all are forgotten, and read afresh when they come again.
    static constexpr qsizetype kLimit = 256;

    const TcpProfileReading &read(const QString &text);
    qsizetype size() const { return m_readings.size(); }

private:
    QHash<QString, TcpProfileReading> m_readings;
};

} // namespace kelzo::layout
