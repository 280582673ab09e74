#include "core/layout/exec/transports/tcp_send_result.h"

namespace kelzo::layout {

QString TcpSendResult::buildSuccessMessage() const
{
    if (!success)
        return error.value_or(QStringLiteral("TCP command failed"));
    if (responseExcerpt && !responseExcerpt->isEmpty()) {
        const QString &excerpt = *responseExcerpt;
        const QString shown = excerpt.size() > 200 ? excerpt.left(200) + QStringLiteral("...") : excerpt;
        return QStringLiteral("TCP response (%1 chars): %2").arg(excerpt.size()).arg(shown);
    }
    return QStringLiteral("%1: %2 bytes sent").arg(summary).arg(bytesSent);
}

} // namespace kelzo::layout
