#pragma once

// The errors of the remote clients. Each carries its text form ("Bad state: ",
// "Unsupported operation: ", "TimeoutException after ...") as its message,
// which is what the user-facing wording matches on.
#include "core/common/peer_failure.h"
#include "platform/kelzo_exception.h"

#include <QAbstractSocket>
#include <QString>
#include <QUrl>
#include <exception>

namespace kelzo {

enum class RemoteErrorKind {
    // An error with no kind of its own: "Exception: " + message.
    plain,
    // An operation in the wrong state, or a reply that cannot be used.
    state,
    // A key without a mapping, or an operation the brand lacks.
    unsupported,
    // Waited too long: "TimeoutException after <n> s: " + message.
    timeout,
    // The connection could not be made or was lost.
    socket,
    // The TLS handshake failed, the certificate trust decision among it.
    handshake,
};

class RemoteError : public KelzoException
{
public:
    RemoteError(RemoteErrorKind kind, const QString &message, int waited_ms = 0);
    RemoteErrorKind kind() const { return m_kind; }
    // The message without the kind's words before it: of an error that the
    // set answered with, what the set itself said.
    const QString &detail() const { return m_detail; }

private:
    RemoteErrorKind m_kind;
    QString m_detail;
};

// The text form of any error the remote code catches.
QString remoteErrorTextForm(const std::exception &error);
bool isUnsupportedRemoteError(const std::exception &error);

// The address for an error text or a log line: no user, password, query or fragment.
QString uriForText(const QUrl &uri);
// A text from a remote's code for an error or a log line: its addresses
// shortened and its credentials masked (redactSecrets).
QString remoteTextForShow(const QString &text);

// What the set did, as far as an error of the remote code tells it: an HTTP
// client's error by what it saw, any other by the words of its text form.
PeerFailure remotePeerFailure(const std::exception &error);
PeerFailure remotePeerFailureText(const QString &textForm);

// True when the error says nothing answered at the set's address: the connect
// was refused, timed out, or found no host or route. A set that answered and
// then refused, dropped or failed the exchange does not count.
bool isUnreachedRemoteError(const std::exception &error);
bool isUnreachedRemoteError(const std::exception_ptr &error);
bool isUnreachedPeerFailure(PeerFailure failure);

// A socket failure in the words the user-facing texts match ("connection
// refused", "failed host lookup", "timed out", "closed", "network is
// unreachable"), with Qt's own text after them.
RemoteError remoteSocketError(QAbstractSocket::SocketError error, const QString &qtText, const QUrl &where = QUrl());

} // namespace kelzo
