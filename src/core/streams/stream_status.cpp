/*
 * Sorts engine messages and status texts by searching them for known phrases. Messages are turned
 * into a final status, a host failure or a harmless complaint; statuses are judged as retrying,
 * terminal or calm. The functions keep no changing state, and the order of the checks matters
 * because some phrases occur in more than one group.
 */
#include "core/streams/stream_status.h"

#include <QRegularExpression>

namespace kelzo::streams {

namespace {
// The search is case-sensitive, so callers lower the text first and the phrases must be lower
// case.
bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *n : needles)
        if (text.contains(QLatin1String(n)))
            return true;
    return false;
}
} // namespace

bool isPermanentStreamHostError(const QString &message)
{
    const QString m = message.toLower();
    return !m.isEmpty()
        && containsAny(m, {"does not resolve", "name or service not known", "nodename nor servname",
                           "no such host is known", "getaddrinfo failed", "failed to resolve hostname",
                           "temporary failure in name resolution", "unknown host", "host not found"});
}

// Null means that the message gives no final verdict. 410 shares the not-found status with 404,
// and 401 and 403 both count as a failed login.
std::optional<QString> terminalStatusForStreamOpenError(const QString &message)
{
    // The word boundaries keep 404 from matching inside a longer number; a bare 404 without one of
    // these phrases does not match either.
    static const QRegularExpression notFound(
        QStringLiteral("\\b40[4]\\b\\s*:?\\s*not found|server returned 40[4]\\b|\\b410\\b\\s*gone|server returned 410\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression loginFailed(
        QStringLiteral("\\b40[13]\\b\\s*:?\\s*(unauthorized|forbidden)|server returned 40[13]\\b|authorization failed"),
        QRegularExpression::CaseInsensitiveOption);
    const QString m = message.toLower();
    // Host failures are left out first, so no final status is given for them.
    if (m.isEmpty() || isPermanentStreamHostError(m))
        return std::nullopt;
    if (notFound.match(m).hasMatch())
        return StreamStatus::notFound;
    if (loginFailed.match(m).hasMatch())
        return StreamStatus::loginFailed;
    if (containsAny(m, {"protocol not found", "unsupported protocol", "unsupported url scheme"}))
        return StreamStatus::unsupportedUrl;
    if (containsAny(m, {"invalid url", "malformed url"}))
        return StreamStatus::invalidUrl;
    return std::nullopt;
}

namespace StreamPreviewRetryStatus {
bool isRetrying(const QString &status)
{
    const QString s = status.trimmed().toLower();
    return s == StreamStatus::unavailableRetrying.toLower() || s == StreamStatus::unavailableHostNotFound.toLower();
}
} // namespace StreamPreviewRetryStatus

namespace StreamPreviewTerminalStatus {
// Compares the whole status, unlike the phrase searches around it.
bool isCalm(const QString &status)
{
    return status.trimmed().compare(StreamStatus::loginFailed, Qt::CaseInsensitive) == 0;
}
} // namespace StreamPreviewTerminalStatus

bool isTerminalStreamPreviewStatus(const QString &status)
{
    // Must precede the search: both retry texts contain "unavailable" and would otherwise count as
    // terminal.
    if (status.trimmed().isEmpty() || StreamPreviewRetryStatus::isRetrying(status))
        return false;
    const QString s = status.trimmed().toLower();
    return containsAny(s, {"stream error", "unavailable", "timed out", "no stream url", "not found", "login failed",
                           "invalid", "unsupported"});
}

bool isSoftLiveStreamSeekError(const QString &message)
{
    const QString m = message.toLower();
    return containsAny(m, {"cannot seek", "force-seekable"});
}

// Recognises decoder complaints typical of joining a stream midway, before its parameter sets or a
// reference picture have arrived.
bool isSoftUdpMpegTsJoinError(const QString &message)
{
    const QString m = message.toLower();
    if (m.isEmpty())
        return false;
    if (containsAny(m, {"non-existing pps", "non-existing sps"}))
        return true;
    // Catches varied wordings, such as "PPS 0 referenced", that the fixed phrases miss.
    if ((m.contains(QLatin1String("pps")) || m.contains(QLatin1String("sps"))) && m.contains(QLatin1String("referenced")))
        return true;
    return containsAny(m, {"decode_slice_header", "no frame!", "no frame", "error while decoding mb",
                           "cabac_decode_truncated", "mmco: unref short failure", "missing picture in access unit"});
}

} // namespace kelzo::streams
