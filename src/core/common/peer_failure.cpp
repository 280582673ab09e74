/*
 * Sorts socket errors and abandoned connects into the kinds of failure a user can act on, then
 * words each one. The two mapping functions yield only what the socket itself can tell; silent,
 * tooSlow and occupied have to come from a caller that knows how far the exchange got. The kind
 * then selects the sentence, and none gives an empty one.
 */
#include "core/common/peer_failure.h"

namespace kelzo {

PeerFailure peerFailureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return PeerFailure::refused;
    case QAbstractSocket::RemoteHostClosedError:
        return PeerFailure::reset;
    case QAbstractSocket::HostNotFoundError:
        return PeerFailure::nameNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return PeerFailure::noAnswer;
    case QAbstractSocket::NetworkError:
        return PeerFailure::noRoute;
    default:
        // Errors such as a failed TLS handshake end here, and peerFailureText then returns an
        // empty string, so a caller needs its own wording for them.
        return PeerFailure::none;
    }
}

PeerFailure connectGivenUpIn(QAbstractSocket::SocketState state)
{
    // Every state other than the look-up counts as no answer, so the result is meaningful only for
    // a connect that was given up, not for a socket already connected.
    return state == QAbstractSocket::HostLookupState ? PeerFailure::nameNotFound : PeerFailure::noAnswer;
}

// Each kind uses only some of the arguments: subject opens the sentences about a peer that was
// reached, host serves nameNotFound alone, and where serves noAnswer and noRoute.
QString peerFailureText(PeerFailure failure, const QString &subject, const QString &where, const QString &host)
{
    switch (failure) {
    case PeerFailure::none:
        break;
    case PeerFailure::noAnswer:
        // An empty address drops the " at " too, leaving "Nothing answers. Check that...".
        return QStringLiteral("Nothing answers") + (where.isEmpty() ? QString() : QStringLiteral(" at ") + where)
               + QStringLiteral(". Check that the device is on, connected to this network, and that its address is right.");
    case PeerFailure::refused:
        return subject + QStringLiteral(" refused the connection: nothing there takes connections on that port. Check "
                                        "that the address is this device's and that it has finished starting, then try "
                                        "again.");
    case PeerFailure::reset:
        return subject + QStringLiteral(" dropped the connection before it answered. Wait a moment and try again; if "
                                        "this stays, restart the device.");
    case PeerFailure::nameNotFound:
        return QStringLiteral("The name ") + host
               + QStringLiteral(" could not be found on this network. Check the name, or enter the device's IP address "
                                "instead.");
    case PeerFailure::noRoute:
        return QStringLiteral("This computer has no route to ") + where
               + QStringLiteral(". Check that it is connected to the device's network.");
    case PeerFailure::silent:
        return subject + QStringLiteral(" did not answer in time: it took the connection, then sent nothing. Restart "
                                        "the device if this stays, then try again.");
    case PeerFailure::tooSlow:
        return subject + QStringLiteral(" did not answer in time: its reply began but was not complete when the time "
                                        "ran out. Check the network between this computer and the device, then try again.");
    case PeerFailure::occupied:
        return subject + QStringLiteral(" did not answer in time: it was still busy with earlier requests, so this one "
                                        "was not sent. Wait a moment, then try again.");
    }
    // Reached for none, and for a value that has no case above.
    return QString();
}

} // namespace kelzo
