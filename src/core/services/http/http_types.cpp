/*
 * Turns replies and errors into text and classifications other code can use. A reply's body is
 * decoded by way of the same case-blind header lookup that serves other callers, and each error
 * gets its initial peer verdict from its kind alone. Nothing here changes its input or keeps state
 * between calls beyond constant tables.
 */
#include "core/services/http/http_types.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace kelzo {

// Repeated headers yield the earliest entry. A header present with an empty value returns an empty
// array, not nullopt, so callers can tell the two apart.
std::optional<QByteArray> findHeader(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QString HttpResponse::text() const
{
    // The capture stops at a quote, semicolon or whitespace: charset="ISO-8859-1"; x=y gives
    // ISO-8859-1.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(header("Content-Type").value_or(QByteArray())));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        // An unknown charset name leaves the decoder invalid and falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QString httpErrorKindName(HttpErrorKind kind)
{
    // Without a default label, compilers can warn when a new kind has no name here.
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::exchangeTimeout:
        return QStringLiteral("exchangeTimeout");
    case HttpErrorKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpErrorKind::tooManyRedirects:
        return QStringLiteral("tooManyRedirects");
    case HttpErrorKind::replyTooLarge:
        return QStringLiteral("replyTooLarge");
    case HttpErrorKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpErrorKind::cancel:
        return QStringLiteral("cancel");
    case HttpErrorKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

PeerFailure HttpError::defaultPeerFailure(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return PeerFailure::noAnswer;
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        return PeerFailure::silent;
    case HttpErrorKind::exchangeTimeout:
        return PeerFailure::tooSlow;
    // Kinds not listed, connectionError among them, blame nothing on the peer until setPeerFailure
    // says otherwise.
    default:
        return PeerFailure::none;
    }
}

QString describeHeadersForLog(const HttpHeaders &headers)
{
    // Entries must be lower case, because names are lowered before the lookup. An unlisted header
    // is logged with its value, except that Location loses its query: /a?b=1 becomes
    // [/a?(hidden)].
    static const QList<QByteArray> secret = {"cookie", "set-cookie", "authorization", "proxy-authorization",
                                             "www-authenticate", "proxy-authenticate"};
    QStringList parts;
    for (const auto &[name, value] : headers) {
        if (secret.contains(name.toLower()))
            parts.append(QString::fromLatin1(name) + QStringLiteral(" (hidden)"));
        else if (name.toLower() == "location" && value.contains('?'))
            // A redirect target may carry a session in its query.
            parts.append(QString::fromLatin1(name) + QStringLiteral(": [") + QString::fromLatin1(value.left(value.indexOf('?')))
                         + QStringLiteral("?(hidden)]"));
        else
            parts.append(QString::fromLatin1(name) + QStringLiteral(": [") + QString::fromLatin1(value) + QLatin1Char(']'));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace kelzo
