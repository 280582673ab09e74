#pragma once

// One-shot telnet send: answer the server's option negotiation until it goes
// quiet, optionally wait for a ready prompt, send one payload and close.
#include "core/common/telnet_filter.h"

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <optional>

namespace kelzo {

struct TelnetSendOptions
{
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds quietPeriod{400};
    TelnetOptionPolicy policy = TelnetOptionPolicy::defaultPolicy();
    std::chrono::milliseconds readyTimeout{0};
    bool stripAnsi = false;
    std::optional<QString> readyPattern;
    QString label; // who is sending, for the log lines
};

// Never throws; failures are logged, and the answer is true only when the
// connection was made and the bytes were written. A host name is dialled at
// the first of its addresses that takes the connection.
QCoro::Task<bool> sendTelnetOneshot(QString host, quint16 port, QByteArray bytes, TelnetSendOptions options = {});

} // namespace kelzo
