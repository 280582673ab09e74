/*
 * Holds the display texts of a preview together with the functions that interpret them. The texts
 * are also data: the predicates recognise a status by its words, so rewording one can change
 * whether it is treated as retrying or final.
 */
#pragma once

// The status vocabulary of the stream previews and the reading of engine
// error texts: which failures end a preview and which are retried.
#include <QString>
#include <optional>

namespace kelzo::streams {

namespace StreamStatus {
inline const QString reconnecting = QStringLiteral("Reconnecting…");
// This text and the next are compared whole by isRetrying.
inline const QString unavailableRetrying = QStringLiteral("Stream unavailable · retrying");
inline const QString unavailableHostNotFound = QStringLiteral("Stream unavailable · host not found");
// Without a retry suffix, the word "unavailable" makes this terminal.
inline const QString unavailable = QStringLiteral("Stream unavailable");
inline const QString streamError = QStringLiteral("Stream error");
inline const QString engineUnavailable = QStringLiteral("Video engine unavailable");
inline const QString loginFailed = QStringLiteral("Stream login failed");
inline const QString notFound = QStringLiteral("Stream not found (404)");
inline const QString invalidUrl = QStringLiteral("Invalid stream URL");
inline const QString unsupportedUrl = QStringLiteral("Unsupported stream URL");
// The progress texts from here on contain none of the phrases that mark a terminal status.
inline const QString waitingForFrames = QStringLiteral("Waiting for frames…");
inline const QString waitingForKeyframe = QStringLiteral("Waiting for keyframe…");
inline const QString joiningMulticast = QStringLiteral("Joining multicast…");
inline const QString connecting = QStringLiteral("Connecting…");
} // namespace StreamStatus

// True for name-resolution failures, for which terminalStatusForStreamOpenError returns null.
bool isPermanentStreamHostError(const QString &message);
std::optional<QString> terminalStatusForStreamOpenError(const QString &message);

namespace StreamPreviewRetryStatus {
bool isRetrying(const QString &status);
}
namespace StreamPreviewTerminalStatus {
bool isCalm(const QString &status);
}

// Blank and retrying statuses are not terminal.
bool isTerminalStreamPreviewStatus(const QString &status);
bool isSoftLiveStreamSeekError(const QString &message);
bool isSoftUdpMpegTsJoinError(const QString &message);

} // namespace kelzo::streams
