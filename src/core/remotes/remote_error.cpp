#include "core/remotes/remote_error.h"

#include "core/common/log.h"
#include "core/services/http/http_types.h"

#include <QRegularExpression>

namespace kelzo {

namespace {

QString remoteTextForm(RemoteErrorKind kind, const QString &message, int waited_ms)
{
    switch (kind) {
    case RemoteErrorKind::plain:
        return QStringLiteral("Exception: ") + message;
    case RemoteErrorKind::state:
        return QStringLiteral("Bad state: ") + message;
    case RemoteErrorKind::unsupported:
        return QStringLiteral("Unsupported operation: ") + message;
    case RemoteErrorKind::timeout: {
        const QString waited = waited_ms % 1000 == 0 ? QString::number(waited_ms / 1000) + QStringLiteral(" s")
                                                     : QString::number(waited_ms) + QStringLiteral(" ms");
        return QStringLiteral("TimeoutException after ") + waited
               + (message.isEmpty() ? QString() : QStringLiteral(": ") + message);
    }
    case RemoteErrorKind::socket:
        return QStringLiteral("SocketException: ") + message;
    case RemoteErrorKind::handshake:
        return QStringLiteral("HandshakeException: ") + message;
    }
    return message;
}

} // namespace

RemoteError::RemoteError(RemoteErrorKind kind, const QString &message, int waited_ms)
    : KelzoException(remoteTextForShow(remoteTextForm(kind, message, waited_ms))), m_kind(kind),
      m_detail(remoteTextForShow(message))
{
}

QString remoteErrorTextForm(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const KelzoException *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

bool isUnsupportedRemoteError(const std::exception &error)
{
    const auto *remote = dynamic_cast<const RemoteError *>(&error);
    return remote && remote->kind() == RemoteErrorKind::unsupported;
}

QString uriForText(const QUrl &uri)
{
    return uri.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

namespace {

// Every address in a text shortened as uriForText does.
QString shortenedAddresses(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("\\b[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]+"));
    QString out;
    qsizetype from = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(from, match.capturedStart() - from);
        // Punctuation of the sentence, and a closing bracket whose opening one
        // stands before the address, are not part of it.
        QString found = match.captured();
        qsizetype end = match.capturedEnd();
        while (!found.isEmpty()) {
            const QChar last = found.back();
            const bool sentence = QStringLiteral(".,;:!?").contains(last);
            const bool unopened = (last == u')' && found.count(u')') > found.count(u'('))
                                  || (last == u']' && found.count(u']') > found.count(u'['));
            if (!sentence && !unopened)
                break;
            found.chop(1);
            --end;
        }
        const QUrl url(found);
        out += url.isValid() ? uriForText(url) : QStringLiteral("***");
        from = end;
    }
    out += text.mid(from);
    return out;
}

} // namespace

QString remoteTextForShow(const QString &text)
{
    return redactSecrets(shortenedAddresses(text));
}

PeerFailure remotePeerFailureText(const QString &textForm)
{
    const QString text = textForm.toLower();
    const auto has = [&text](const char *words) { return text.contains(QLatin1String(words)); };
    static const QRegularExpression hostNotFound(QStringLiteral("\\bhost\\b[^,;()]*\\bnot found\\b"));
    if (has("connection refused"))
        return PeerFailure::refused;
    if (has("failed host lookup") || has("looking up the host") || hostNotFound.match(text).hasMatch())
        return PeerFailure::nameNotFound;
    if (has("network is unreachable") || has("network unreachable"))
        return PeerFailure::noRoute;
    if (has("no connection to the host came free"))
        return PeerFailure::occupied;
    if (has("connection timed out") || has(": nothing answered") || has("socketexception: connection failed")
        || (text.startsWith(QLatin1String("timeoutexception")) && has(": connecting to")))
        return PeerFailure::noAnswer;
    if (has("the reply was not complete"))
        return PeerFailure::tooSlow;
    if (has("receiving timed out") || has("sending timed out") || has("no reply came"))
        return PeerFailure::silent;
    return PeerFailure::none;
}

PeerFailure remotePeerFailure(const std::exception &error)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&error))
        return http->peerFailure();
    return remotePeerFailureText(remoteErrorTextForm(error));
}

bool isUnreachedPeerFailure(PeerFailure failure)
{
    switch (failure) {
    case PeerFailure::noAnswer:
    case PeerFailure::refused:
    case PeerFailure::nameNotFound:
    case PeerFailure::noRoute:
        return true;
    default:
        return false;
    }
}

bool isUnreachedRemoteError(const std::exception &error)
{
    return isUnreachedPeerFailure(remotePeerFailure(error));
}

bool isUnreachedRemoteError(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isUnreachedRemoteError(e);
    } catch (...) {
    }
    return false;
}

RemoteError remoteSocketError(QAbstractSocket::SocketError error, const QString &qtText, const QUrl &where)
{
    QString words;
    RemoteErrorKind kind = RemoteErrorKind::socket;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        words = QStringLiteral("connection refused");
        break;
    case QAbstractSocket::HostNotFoundError:
        words = QStringLiteral("failed host lookup");
        break;
    case QAbstractSocket::SocketTimeoutError:
        words = QStringLiteral("connection timed out");
        break;
    case QAbstractSocket::RemoteHostClosedError:
        words = QStringLiteral("connection closed by the device");
        break;
    case QAbstractSocket::NetworkError:
        words = QStringLiteral("network is unreachable");
        break;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::SslInternalError:
        kind = RemoteErrorKind::handshake;
        words = QStringLiteral("TLS handshake failed");
        break;
    default:
        words = QStringLiteral("connection failed");
        break;
    }
    QString message = words;
    // Qt's handshake texts speak of a closed connection, which would read as the TV hanging up.
    if (kind != RemoteErrorKind::handshake && !qtText.isEmpty() && qtText.compare(words, Qt::CaseInsensitive) != 0)
        message += QStringLiteral(" (") + qtText + QLatin1Char(')');
    if (!where.isEmpty())
        message += QStringLiteral(", uri = ") + uriForText(where);
    return RemoteError(kind, message);
}

} // namespace kelzo
