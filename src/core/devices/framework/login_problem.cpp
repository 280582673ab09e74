/*
 * Sorts a failed login or request into a cause and words it for the user. An exception is split by
 * loginProblemOf, peerFailureOf and httpStatusOf, while a LoginVerdict already carries those three
 * values; both routes meet in messageOf, which prefers words about what the device did and
 * otherwise uses the fixed text of the LoginProblem. The functions keep no state, and
 * matrixAddressProblem needs only the record's address, so it can run before a request.
 */
#include "core/devices/framework/login_problem.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/services/http/http_types.h"

namespace kelzo {

QString loginProblemMessage(LoginProblem problem, const QString &where, int httpStatus)
{
    const QString at = where.isEmpty() ? QString() : QStringLiteral(" at ") + where;
    switch (problem) {
    case LoginProblem::none:
        return QString();
    case LoginProblem::noAddress:
        return QStringLiteral("This device has no IP address. Edit the device and enter its address.");
    case LoginProblem::noCredentials:
        return QStringLiteral("This device has no user name or password. Edit the device and enter the ones of its "
                              "web page.");
    case LoginProblem::wrongPassword:
        return QStringLiteral("The device") + at +
               QStringLiteral(" refused the user name or password. Edit the device and enter the ones of its web page.");
    case LoginProblem::noEncryptionKey:
        return QStringLiteral("The device") + at +
               QStringLiteral(" offered no encryption key, so the password was not sent. Restart the device and try "
                              "again; if this stays, update its firmware.");
    // This overload is told nothing closer about the failure, so it asks for the wording of
    // noAnswer.
    case LoginProblem::unreachable:
        return peerFailureText(PeerFailure::noAnswer, QString(), where, where);
    case LoginProblem::timedOut:
        return QStringLiteral("The device") + at +
               QStringLiteral(" did not answer in time. Check the network between this computer and the device, then "
                              "try again.");
    case LoginProblem::refused:
        return QStringLiteral("The device") + at +
               QStringLiteral(" did not accept the login. Check that the address belongs to this kind of device.");
    case LoginProblem::busy:
        return QStringLiteral("The device") + at + QStringLiteral(" is busy or still starting")
               + (httpStatus > 0 ? QStringLiteral(" (HTTP %1)").arg(httpStatus) : QString())
               + QStringLiteral("; try again in a moment.");
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
    // when a new LoginProblem has no case.
    return QString();
}

namespace {

QString messageOf(LoginProblem problem, PeerFailure failure, const QString &where, int httpStatus)
{
    // A peer failure is worded only for the two problems that mean no usable answer came. For
    // others, such as wrongPassword or busy, the fixed text says more, so it wins even when a peer
    // failure is set.
    const bool told = failure != PeerFailure::none && (problem == LoginProblem::unreachable || problem == LoginProblem::timedOut);
    if (!told)
        return loginProblemMessage(problem, where, httpStatus);
    // `where` may be text that does not parse as an endpoint; it then stands in for the host
    // unchanged.
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(where);
    const QString subject = where.isEmpty() ? QStringLiteral("The device") : QStringLiteral("The device at ") + where;
    return peerFailureText(failure, subject, where, endpoint ? endpoint->host : where);
}

} // namespace

QString loginProblemMessage(const std::exception &error, const QString &where)
{
    return messageOf(loginProblemOf(error), peerFailureOf(error), where, httpStatusOf(error));
}

QString loginProblemMessage(const LoginVerdict &verdict, const QString &where)
{
    return messageOf(verdict.problem, verdict.peerFailure, where, verdict.httpStatus);
}

LoginVerdict declinedLogin(bool familyAnswer)
{
    // The fields not listed keep their defaults, status 0 and PeerFailure::none, so messageOf
    // takes the fixed text for both verdicts.
    if (familyAnswer)
        return {ConnResult::nameOrPassError, LoginProblem::wrongPassword};
    return {ConnResult::failed, LoginProblem::refused};
}

LoginProblem loginProblemOf(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing;
    // those end as unreachable at the bottom.
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        switch (http->kind()) {
        case HttpErrorKind::connectionTimeout:
        case HttpErrorKind::sendTimeout:
        case HttpErrorKind::receiveTimeout:
        case HttpErrorKind::exchangeTimeout:
            return LoginProblem::timedOut;
        // The status travels separately through httpStatusOf: an error holding a 503 reply ends as
        // "The device at ... is busy or still starting (HTTP 503); try again in a moment."
        case HttpErrorKind::badResponse:
            return LoginProblem::busy;
        // Something did answer in these two cases, so the user is told to check the kind of device
        // and not the network.
        case HttpErrorKind::tooManyRedirects:
        case HttpErrorKind::replyTooLarge:
            return LoginProblem::refused;
        default:
            return LoginProblem::unreachable;
        }
    }
    return LoginProblem::unreachable;
}

PeerFailure peerFailureOf(const std::exception &error)
{
    const auto *http = dynamic_cast<const HttpError *>(&error);
    return http ? http->peerFailure() : PeerFailure::none;
}

int httpStatusOf(const std::exception &error)
{
    // An error without a reply has a null response, which is tested before the status is read; the
    // resulting 0 keeps "(HTTP ...)" out of the busy message.
    const auto *http = dynamic_cast<const HttpError *>(&error);
    return http && http->response() ? http->response()->statusCode : 0;
}

QString matrixAddressProblem(const QString &address, bool demo)
{
    if (address.trimmed().isEmpty())
        return loginProblemMessage(LoginProblem::noAddress);
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(address);
    if (!demo && (!endpoint || !isDeviceIpv4(endpoint->host)))
        return QStringLiteral("\"%1\" is not a valid IPv4 address. Edit the device and enter the matrix's address.")
            .arg(address);
    return QString();
}

} // namespace kelzo
