#pragma once

// One poll of a matrix of the binary status dialect: the status GET with its
// deadline and the reply read into a record. What went wrong is said, never thrown.
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {
class DeviceTransport;
}

namespace kelzo::sxmatrix {

struct SxStatusRead
{
    std::optional<SxStatusRecord> record;
    // The device did not answer: why, and what to do. Empty when it answered.
    QString unreachable;
    // The HTTP status of an answer; only 200 is read.
    int status = 0;
    // An answer of 200 that is no status record: the log line.
    QString unreadable;
};

// How a family asks: by default with the time in the path and no session.
struct SxStatusAsk
{
    // Sent as the "Cookie" header with a JSON content type, and the time
    // left out of the path; an error status then counts as an answer.
    std::optional<QString> session;
};

QCoro::Task<SxStatusRead> readSxStatus(DeviceTransport &transport, const SxDialect &dialect, QString address,
                                       SxStatusAsk ask = {});

} // namespace kelzo::sxmatrix
