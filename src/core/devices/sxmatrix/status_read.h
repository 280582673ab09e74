#pragma once

// One poll of a matrix of the binary status dialect: the status GET with its
// deadline and the reply read into a record. What went wrong is said, never thrown.
#include "core/devices/sxmatrix/status_dialect.h"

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

QCoro::Task<SxStatusRead> readSxStatus(DeviceTransport &transport, const SxDialect &dialect, QString address);

} // namespace kelzo::sxmatrix
