#pragma once

// Logging in to a device the way opening it from the home list does, and the
// words a failed login gives the user. The home list's open and the forms'
// Test share them, so both reach the same verdict in the same words.
#include "core/devices/framework/login_switch.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace kelzo {

class ServiceProvider;

struct DeviceLoginOutcome
{
    // The last attempt's result; a success when one attempt succeeded.
    LoginResult login;
    // What the user reads when the login failed: the family's own words when
    // it gave some, else the outcome's message; empty on success.
    QString failure;
    // False when `keepGoing` stopped the attempts before a verdict.
    bool ended = true;
};

// At most two logins of `record` through the dispatch, `retryDelay_ms`
// apart, up to the first success. `keepGoing` is asked before each attempt
// and after the wait between them (its owner may be gone by then); when it
// answers false the attempts stop and the outcome is not ended.
// `beforeAttempt` is told the number of each attempt (0, 1) as it starts.
// A login that raises ends the attempts with "Could not connect: " and why.
// A cancelled `cancel` ends the attempt's requests and connections on the wire.
QCoro::Task<DeviceLoginOutcome> logInAsOpening(ServiceProvider &services, DeviceItem record, int retryDelay_ms,
                                               std::function<bool()> keepGoing,
                                               std::function<void(int attempt)> beforeAttempt = {},
                                               QPointer<HttpCancelToken> cancel = nullptr);

// The words for a failed login: the family's reason, else the result's message.
QString loginFailureText(const LoginResult &login);

} // namespace kelzo
