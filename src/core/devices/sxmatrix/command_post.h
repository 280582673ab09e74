#pragma once

// Posting one "#" command body of the binary status dialect, as a form, and
// telling the user what the matrix answered.
#include "core/devices/framework/matrix_capabilities.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo {
class DeviceTransport;
}

namespace kelzo::sxmatrix {

struct SxPost
{
    QString address;
    QString path;
    QString body;
    // Sent as the "Cookie" header when not empty.
    QString cookie;
    // Only a status of 200 counts as taken; else any 2xx.
    bool only200 = false;
    // What the user reads when the matrix answered with another status (`%1`).
    QString refusedText = QStringLiteral("Communication error: the matrix did not take the command (status %1). "
                                         "Check the matrix, then try again.");
};

// Never throws: a failure comes back as the outcome, with what to do.
QCoro::Task<Outcome> postCommandBody(DeviceTransport &transport, SxPost post);

} // namespace kelzo::sxmatrix
