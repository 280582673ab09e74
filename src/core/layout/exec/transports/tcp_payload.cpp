#include "core/layout/exec/transports/tcp_payload.h"

#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QRegularExpression>

namespace kelzo::layout {

namespace {

QRegularExpression tcpUserPattern(const QString &pattern, bool dotMatchesAll)
{
    QRegularExpression::PatternOptions options = QRegularExpression::CaseInsensitiveOption;
    if (dotMatchesAll)
        options |= QRegularExpression::DotMatchesEverythingOption;
    return QRegularExpression(pattern, options);
}

bool tcpSearchPattern(const QString &text, const QString &pattern, bool dotMatchesAll)
{
    const QRegularExpression re = tcpUserPattern(pattern, dotMatchesAll);
    if (!re.isValid())
        return text.contains(pattern, Qt::CaseInsensitive);
    return re.match(text).hasMatch();
}

} // namespace

bool shouldAppendCrlf(const TcpTransportProfile &profile, const LayoutCommand &command,
                      std::optional<qint64> devicePort)
{
    if (profile.send.appendCrlfAuto)
        return *profile.send.appendCrlfAuto;
    return command.payloadFormat == PayloadFormat::string && isTelnetStrategy(profile.effectiveStrategy(devicePort));
}

QByteArray maybeAppendCrlf(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.endsWith("\r\n"))
        return bytes;
    if (bytes.endsWith('\n'))
        return bytes.left(bytes.size() - 1) + "\r\n";
    return bytes + "\r\n";
}

QByteArray encodePayload(const QString &text, TcpPayloadEncoding encoding)
{
    switch (encoding) {
    case TcpPayloadEncoding::latin1: {
        QByteArray out;
        out.reserve(text.size());
        for (const QChar c : text) {
            if (c.unicode() > 255)
                throw KelzoException(
                    QStringLiteral("Cannot encode character U+%1 as latin1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            out.append(char(c.unicode()));
        }
        return out;
    }
    case TcpPayloadEncoding::ascii: {
        QByteArray out;
        out.reserve(text.size());
        for (const QChar c : text) {
            if (c.unicode() <= 127)
                out.append(char(c.unicode()));
            else
                qInfo().noquote() << QStringLiteral("encodePayload(ascii): stripped non-ASCII code unit %1").arg(c.unicode());
        }
        return out;
    }
    case TcpPayloadEncoding::utf8:
        break;
    }
    return text.toUtf8();
}

QByteArray preparePayload(const TcpTransportProfile &profile, const LayoutCommand &command,
                          std::optional<qint64> devicePort)
{
    QByteArray bytes;
    if (command.payloadFormat == PayloadFormat::string) {
        const QString text = command.payloadString ? *command.payloadString : LayoutCommand::hexToString(command.payload);
        bytes = encodePayload(text, profile.send.encoding);
    } else {
        bytes = LayoutCommand::hexStringToBytes(command.payload);
    }
    return shouldAppendCrlf(profile, command, devicePort) ? maybeAppendCrlf(bytes) : bytes;
}

QByteArray preparePayloadBytes(const LayoutCommand &command, std::optional<qint64> devicePort)
{
    return preparePayload(TcpTransportProfile::fromCommand(command, devicePort), command, devicePort);
}

std::optional<QString> applyTcpCapture(const QString &text, const std::optional<QString> &pattern)
{
    if (text.isEmpty())
        return std::nullopt;
    if (!pattern || pattern->trimmed().isEmpty())
        return text.trimmed();
    const QRegularExpression re = tcpUserPattern(*pattern, true);
    if (!re.isValid()) {
        if (text.contains(*pattern, Qt::CaseInsensitive))
            return text.trimmed();
        return std::nullopt;
    }
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    if (re.captureCount() >= 1 && match.capturedStart(1) >= 0)
        return match.captured(1);
    return match.captured(0);
}

bool matchesReauthTrigger(const QString &text, const QString &pattern)
{
    return tcpSearchPattern(text, pattern, false);
}

bool matchesPattern(const QString &text, const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    return tcpSearchPattern(text, pattern, true);
}

bool looksLikeMisconfiguredTelnet(const LayoutCommand &command)
{
    if (command.protocol != Protocol::tcp || (command.port && *command.port != 23))
        return false;
    const ConnectionStrategy strategy = effectiveStrategyOf(command, std::nullopt);
    return strategy == ConnectionStrategy::tcpOneshot || strategy == ConnectionStrategy::tcpPersistent;
}

} // namespace kelzo::layout
