#include "core/remotes/remote_error.h"

#include "core/common/log.h"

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

bool isUnreachedRemoteError(const std::exception &error)
{
    const QString text = remoteErrorTextForm(error).toLower();
    if (text.startsWith(QLatin1String("timeoutexception")))
        return text.contains(QLatin1String(": connecting to "));
    for (const char *words : {"connection refused", "failed host lookup", "connection timed out", "network is unreachable",
                              "socketexception: connection failed", ": nothing answered"})
        if (text.contains(QLatin1String(words)))
            return true;
    return false;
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
