#pragma once

// The login of an AV-over-IP controller on its telnet session: the session
// may connect again on every login, and a controller that does not greet
// within five seconds is not logged in.
#include "core/devices/framework/device_object.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo {
class LineSession;
}

namespace kelzo::avip {

struct SessionLogin
{
    // The record's address is one the session can reach.
    bool addressValid = false;
    // Logged when no greeting came.
    QString timeoutLog;
    // What the user is told then; "%1" stands for the address.
    QString noGreetingText;
    // The controller at its address for the words of a failed attempt
    // ("The KV-670 at %1"); "%1" stands for the address.
    QString subject = QStringLiteral("The controller at %1");
};

// Logs `device` in on its session, which it owns: a record without a valid
// IPv4 address fails at once and says so; else the session connects unless
// it has greeted already, and without a greeting it is closed and the
// device's login failure says why: the attempt refused, dropped or never
// answered as soon as it failed, else no greeting within five seconds.
QCoro::Task<ConnResult> loginOnSession(DeviceObject &device, LineSession *session, SessionLogin login);

} // namespace kelzo::avip
