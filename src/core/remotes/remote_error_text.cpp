/*
 * Turns an error into one sentence for the user by running its text form through an ordered list
 * of word rules, where the first match wins. Errors that come as exceptions enter through
 * friendlyRemoteError, which first asks an HttpError what it saw and otherwise passes the text
 * form to friendlyRemoteErrorText. The order of the rules carries meaning: narrow phrases stand
 * before the broad ones that would also match them. The test for a denied pairing is shared
 * between the wording and describeConnectFailure, which also reports the refusal as a flag.
 */
#include "core/remotes/remote_error_text.h"

#include "core/remotes/remote_error.h"
#include "core/services/http/http_types.h"

#include <QRegularExpression>
#include <initializer_list>

namespace kelzo {

namespace {

// The comparison is case-sensitive, so callers pass text already lowered and words in lower case.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// Expects lowered text. Besides fixed phrases it accepts some pairs of words that mean a denial
// only when they occur together.
bool looksLikeAuthDenial(const QString &lower)
{
    if (containsAny(lower, {"unauthorized", "requires_authentication", "invalid_token", "pairing_denied",
                            "pairing not allowed", "denied", "forbidden", "not allowed", "proof mismatch",
                            "pair-verify signature", "incorrect device identifier"}))
        return true;
    // The two words may stand apart: "token is invalid" counts, though it lacks the phrase
    // "invalid_token".
    if (lower.contains(QLatin1String("token")) && lower.contains(QLatin1String("invalid")))
        return true;
    // The codes count only beside "companion auth error"; a bare "(0x02)" in some other text is no
    // denial.
    if (lower.contains(QLatin1String("companion auth error")) && containsAny(lower, {"(0x02)", "(0x05)"}))
        return true;
    // "rejected" alone is too broad: "pairing rejected" is a denial, "command rejected" is not.
    return lower.contains(QLatin1String("rejected")) && containsAny(lower, {"pair", "auth", "token", "allow"});
}

// Gives a sentence for each failure but none, which returns nothing so that the caller goes on to
// its word rules. The first three cases share the network advice; from silent on, the texts speak
// of a set that took the connection, so they suggest a retry or a wait instead.
std::optional<QString> peerFailureSentence(PeerFailure failure, const QString &brand)
{
    // U+2011 is a non-breaking hyphen, which keeps the word from being split at a line end.
    const QString advice = QStringLiteral(" Check Wi\u2011Fi / subnet and that the TV is on.");
    switch (failure) {
    case PeerFailure::noAnswer:
        return QStringLiteral("Cannot reach ") + brand + QStringLiteral(" at this IP: nothing answers there.") + advice;
    case PeerFailure::refused:
        return QStringLiteral("Cannot reach ") + brand + QStringLiteral(" at this IP: it refused the connection.") + advice;
    case PeerFailure::noRoute:
        return QStringLiteral("Cannot reach ") + brand + QStringLiteral(" at this IP: this computer has no route to it.")
               + advice;
    case PeerFailure::nameNotFound:
        return QStringLiteral("Cannot reach ") + brand
               + QStringLiteral(": its name could not be found on this network. Check the name, or enter the TV's IP "
                                "address instead.");
    case PeerFailure::silent:
        return brand + QStringLiteral(" took the connection but did not answer. Click Retry; if this keeps happening, "
                                      "restart it.");
    case PeerFailure::tooSlow:
        return brand + QStringLiteral(" answered too slowly: its reply was not complete in time. Check the network, "
                                      "then click Retry.");
    case PeerFailure::occupied:
        return brand + QStringLiteral(" is still busy with earlier requests. Wait a moment, then click Retry.");
    case PeerFailure::reset:
        return brand + QStringLiteral(" dropped the connection before it answered. Click Retry; if this keeps "
                                      "happening, restart it.");
    case PeerFailure::none:
        break;
    }
    return std::nullopt;
}

} // namespace

// Each rule returns at once, so moving one changes which sentence a text with several matching
// words gets.
QString friendlyRemoteErrorText(const QString &textForm, bool unsupported, const QString &brandName)
{
    const QString brand = brandName.trimmed().isEmpty() ? QStringLiteral("TV") : brandName;
    // The rules read the whole text; only what is shown of it is cleaned of secrets.
    const QString raw = textForm;
    const QString text = raw.toLower();
    const bool apple = brand.toLower().contains(QLatin1String("apple"));

    if (unsupported)
        return QStringLiteral("That button is not supported on the current ") + brand + QStringLiteral(" connection.");
    // Stands before the failure rules, so that a cancel whose text also mentions a closed
    // connection still reads as a cancel.
    if (containsAny(text, {"pairing cancelled", "pairing canceled"}))
        return QStringLiteral("Pairing cancelled.");
    // These rules must precede looksLikeAuthDenial, which also matches "pairing not allowed",
    // "proof mismatch" and "pair-verify signature" and would give one general sentence for all of
    // them.
    if (apple) {
        if (text.contains(QLatin1String("pairing not allowed"))
            || (text.contains(QLatin1String("companion error")) && text.contains(QLatin1String("not allowed"))))
            return QStringLiteral("Apple TV blocked pairing. On the TV: Settings → AirPlay and HomeKit → Allow Access → "
                                  "Anyone on the Same Network; and Settings → General → Restrictions → Remote App "
                                  "Pairing → Allow. Then click Retry.");
        if (text.contains(QLatin1String("proof mismatch"))
            || (text.contains(QLatin1String("companion auth error")) && text.contains(QLatin1String("(0x02)"))))
            return QStringLiteral("Wrong PIN or Apple TV rejected the code. Check the PIN on screen and click Retry.");
        if (containsAny(text, {"pair-verify signature", "incorrect device identifier", "(0x05)"}))
            return QStringLiteral("Apple TV pairing is no longer valid. Click Re-pair and enter the new PIN on the TV.");
        if (containsAny(text, {"no peer session", "sessionid", "session id"}))
            return QStringLiteral("Apple TV session did not start. Click Retry. If it keeps failing, check AirPlay Allow "
                                  "Access and Remote App Pairing restrictions.");
        // Matched against the raw text to keep the letter case of the captured words. "Bad state:
        // Companion error: Not ready" is shown as "Apple TV: Not ready" followed by the advice; a
        // blank capture falls through to the rules below.
        static const QRegularExpression companion(QStringLiteral("Companion error:\\s*(.+)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = companion.match(raw);
        if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
            return QStringLiteral("Apple TV: ") + remoteTextForShow(match.captured(1).trimmed())
                   + QStringLiteral(". Click Retry, or check AirPlay access / Remote App Pairing restrictions.");
    }
    // Comes before the connection rules: "unauthorized, connection closed" has to lead to pairing
    // again, as a plain retry would meet the same denial.
    if (looksLikeAuthDenial(text)) {
        if (apple)
            return QStringLiteral("Apple TV rejected pairing. Click Re-pair and enter the PIN shown on the TV.");
        return QStringLiteral("The TV denied or revoked access. Click Re-pair, then Allow / Accept on the ") + brand
               + QLatin1Char('.');
    }
    // A set that was not reached, or that took the connection and then kept
    // quiet, is never told to watch for a prompt: where the rules below would
    // give a time-out's or a socket's words, the words say what happened. A
    // transport's own sentence (rule 13) stays as it is.
    const bool socketWords = containsAny(text, {"timeout", "timed out", "disconnected", "closed", "socket",
                                                "connection refused", "network is unreachable", "failed host lookup"});
    const std::optional<QString> told =
        socketWords ? peerFailureSentence(remotePeerFailureText(raw), brand) : std::nullopt;
    if (told)
        return *told;
    // Tested before the closed and socket rules, so "timed out, socket closed" is told as a
    // time-out.
    const bool timedOut = containsAny(text, {"timeout", "timed out"});
    if (timedOut && text.contains(QLatin1String("pin")))
        return QStringLiteral("Timed out waiting for the PIN on the ") + brand
               + QStringLiteral(". Try again while the code is still on screen.");
    if (timedOut) {
        if (apple)
            return QStringLiteral("Timed out talking to the Apple TV. Keep it awake on the same Wi‑Fi and click Retry.");
        return QStringLiteral("Timed out waiting for approval on the ") + brand
               + QStringLiteral(". Keep the TV on, watch for the Allow / Accept prompt, then try again.");
    }
    if (containsAny(text, {"disconnected", "closed"}))
        return QStringLiteral("Connection to ") + brand + QStringLiteral(" closed. Click Retry to reconnect.");
    if (containsAny(text, {"socket", "connection refused", "network is unreachable", "failed host lookup"}))
        return QStringLiteral("Cannot reach ") + brand + QStringLiteral(" at this IP. Check Wi‑Fi / subnet and that the TV is on.");
    // Anchored and case-sensitive, so one leading type name goes and the same word later in the
    // message stays.
    static const QRegularExpression typePrefix(
        QStringLiteral("^(?:Exception|Bad state|StateError|TimeoutException|UnsupportedError):\\s*"));
    QString plain = raw;
    plain.remove(typePrefix);
    plain = plain.trimmed();
    // The TCL transports serve the Google TV kind too: their texts name the
    // set the user has.
    static const QRegularExpression tclName(QStringLiteral("^TCL\\b"));
    if (!brandName.trimmed().isEmpty() && !brand.contains(QLatin1String("TCL"), Qt::CaseInsensitive))
        plain.replace(tclName, brand);
    return remoteTextForShow(plain);
}

QString friendlyRemoteError(const std::exception &error, const QString &brand)
{
    // An HTTP client's error tells what it saw, whatever its message says.
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        // The same fallback as in friendlyRemoteErrorText, needed here because this path returns
        // without going through it.
        const QString shown = brand.trimmed().isEmpty() ? QStringLiteral("TV") : brand;
        if (const std::optional<QString> told = peerFailureSentence(http->peerFailure(), shown))
            return *told;
    }
    return friendlyRemoteErrorText(remoteErrorTextForm(error), isUnsupportedRemoteError(error), brand);
}

// Lowers the text first, as the phrases it is compared with are all in lower case.
bool looksLikePairingAuthFailureText(const QString &textForm)
{
    return looksLikeAuthDenial(textForm.toLower());
}

bool looksLikePairingAuthFailure(const std::exception &error)
{
    return looksLikePairingAuthFailureText(remoteErrorTextForm(error));
}

// The failure must hold an exception, since rethrowing a null pointer is undefined. Rethrowing is
// what gives access to the stored error's real type, which the casts here and in
// friendlyRemoteError depend on.
RemoteConnectFailure describeConnectFailure(const std::exception_ptr &failure, const QString &brand)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        RemoteConnectFailure described{friendlyRemoteError(e, brand), looksLikePairingAuthFailure(e)};
        const auto *remote = dynamic_cast<const RemoteError *>(&e);
        // Only a RemoteError has a detail apart from its message; for other types, and for a blank
        // detail, setsWords stays empty even when the pairing was refused.
        if (described.pairingRefused && remote && !remote->detail().trimmed().isEmpty())
            described.setsWords = remote->detail().trimmed();
        return described;
    } catch (...) {
        return {brand + QStringLiteral(" connection failed"), false};
    }
}

} // namespace kelzo
