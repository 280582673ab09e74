#pragma once

// The outcome of one TCP or telnet send, and the result text a caller sees.
#include <QString>
#include <optional>

namespace kelzo::layout {

struct TcpSendResult
{
    qsizetype bytesSent = 0;
    std::optional<QString> responseExcerpt;
    bool success = false;
    QString summary;
    std::optional<QString> error;

    // The error when unsuccessful; else the reply excerpt (first 200
    // characters) when there is one; else the summary and the byte count.
    QString buildSuccessMessage() const;
};

} // namespace kelzo::layout
