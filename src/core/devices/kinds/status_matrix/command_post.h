#pragma once

// Posting one "#" command body of the binary status dialect, as a form, and
// telling the user what the matrix answered.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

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

// How a family's matrix takes a post besides what every post says.
struct SxPostRule
{
    // Where set, the text for that status instead of `refusedText`.
    std::function<QString(int status)> refusedFor;
    // Before the text of a request that got no answer.
    QString problemPrefix = QStringLiteral("Communication error: ");
    // Sent besides the form's content type and the cookie.
    HttpHeaders headers;
    // A unit that is busy drops some posts: a refused one is sent again at
    // once, one that got no answer after a pause, this often in all.
    int attempts = 1;
    // Holds the transport: once it is gone no further attempt is made (a
    // second attempt is made only while it stands).
    QPointer<QObject> owner;
};

// "the matrix refused the command (status %1)", and that a new login may help.
QString refusedAskLogin();
// The same without the advice.
QString refusedWithStatus();

// Never throws: a failure comes back as the outcome, with what to do.
QCoro::Task<Outcome> postCommandBody(DeviceTransport &transport, SxPost post, SxPostRule rule = {});

} // namespace kelzo::sxmatrix
