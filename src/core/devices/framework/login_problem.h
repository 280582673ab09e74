#pragma once

// Why a login failed, told so that the user knows what to do next.
#include "core/common/conn_result.h"
#include "core/common/peer_failure.h"

#include <QString>
#include <exception>

namespace kelzo {

enum class LoginProblem {
    none,
    noAddress,       // the record names no address
    noCredentials,   // the record has no user name or no password
    wrongPassword,   // the device refused the user name or password
    noEncryptionKey, // the device offered no key to seal the password with
    unreachable,     // nothing answered at the address
    timedOut,        // the device took too long to answer
    refused,         // the device answered, but not as a login expects
    busy,            // the device answered that it is busy or still starting
};

// A login's result and, when it failed, why.
struct LoginVerdict
{
    ConnResult result = ConnResult::failed;
    LoginProblem problem = LoginProblem::unreachable;
    // The HTTP status a busy device answered with (500 or above), or 0.
    int httpStatus = 0;
    // What the device did to a request that failed, when one did.
    PeerFailure peerFailure = PeerFailure::none;
};

// A login the device answered without taking it. Only an answer that is the
// family's own login reply refuses the user name or password; any other (a
// missing login page, a page without the family's login data) shows that the
// address belongs to another kind of device.
LoginVerdict declinedLogin(bool familyAnswer);

// The message for `problem` at `where` (the address, or empty): the cause,
// then what to do. Empty for none. A busy device's message names the HTTP
// status it answered with, when there is one.
QString loginProblemMessage(LoginProblem problem, const QString &where = QString(), int httpStatus = 0);
// The message for a request to `where` that failed with `error`: what the
// device did, when the failure tells it.
QString loginProblemMessage(const std::exception &error, const QString &where);
// The message for a verdict, in the words of what the device did when it
// failed a request.
QString loginProblemMessage(const LoginVerdict &verdict, const QString &where);

// Why a matrix at `address` cannot be asked anything yet, or empty when it
// can: no address, or one that is not IPv4 (a demo record needs none).
QString matrixAddressProblem(const QString &address, bool demo);

// What a failed request says about the device: a time-out, no answer, or a
// status of 500 or above (busy, or still starting).
LoginProblem loginProblemOf(const std::exception &error);
// The status of a failed request's answer, or 0 when none came.
int httpStatusOf(const std::exception &error);
// What the device did to a failed request; none when the failure does not tell.
PeerFailure peerFailureOf(const std::exception &error);

} // namespace kelzo
