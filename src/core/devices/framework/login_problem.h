#pragma once

// Why a login failed, told so that the user knows what to do next.
#include "core/common/conn_result.h"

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
};

// A login's result and, when it failed, why.
struct LoginVerdict
{
    ConnResult result = ConnResult::failed;
    LoginProblem problem = LoginProblem::unreachable;
};

// A login the device answered without taking it. Only an answer that is the
// family's own login reply refuses the user name or password; any other (a
// missing login page, a page without the family's login data) shows that the
// address belongs to another kind of device.
LoginVerdict declinedLogin(bool familyAnswer);

// The message for `problem` at `where` (the address, or empty): the cause,
// then what to do. Empty for none.
QString loginProblemMessage(LoginProblem problem, const QString &where = QString());

// Why a matrix at `address` cannot be asked anything yet, or empty when it
// can: no address, or one that is not IPv4 (a demo record needs none).
QString matrixAddressProblem(const QString &address, bool demo);

// What a failed request says about the device: a time-out or no answer.
LoginProblem loginProblemOf(const std::exception &error);

} // namespace kelzo
