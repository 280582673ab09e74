#pragma once

// What a peer did to an exchange that did not complete, told apart the way
// the user can act on it, and the sentence that says so.
#include <QAbstractSocket>
#include <QString>

namespace kelzo {

enum class PeerFailure {
    none,
    noAnswer,     // nothing answered the connect
    refused,      // the connect was refused: nothing takes connections on that port
    reset,        // the peer closed or reset the connection before its answer was complete
    nameNotFound, // the host name was not found, or its look-up got no answer
    noRoute,      // this computer has no way to the address
    silent,       // connected, and nothing came back
    tooSlow,      // an answer began, or stalled, and did not end in time
    occupied,     // earlier requests to the device held every connection to it
};

// The failure a socket error stands for; none for one that says nothing of the peer.
PeerFailure peerFailureOf(QAbstractSocket::SocketError error);

// A connect given up while the socket was in `state`: a look-up that got no
// answer is a name not found, a handshake that got none is no answer.
PeerFailure connectGivenUpIn(QAbstractSocket::SocketState state);

// One sentence of what happened and what to do. `subject` names the device
// at its address ("The KV-670 at 10.0.0.5"), `where` is the address and
// `host` the name or address that was looked up.
QString peerFailureText(PeerFailure failure, const QString &subject, const QString &where, const QString &host);

} // namespace kelzo
