#pragma once

// The byte and text rules every TCP path shares: payload bytes under a
// profile, the end-of-line rule, text encodings, reply capture and the
// pattern tests of the connection pools.
#include "core/layout/exec/transports/tcp_transport_profile.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::layout {

// Throws LayoutFormatError for hex that is not hexadecimal and KelzoException
// for a character latin1 cannot hold.
QByteArray preparePayload(const TcpTransportProfile &profile, const LayoutCommand &command,
                          std::optional<qint64> devicePort);
QByteArray preparePayloadBytes(const LayoutCommand &command, std::optional<qint64> devicePort);
bool shouldAppendCrlf(const TcpTransportProfile &profile, const LayoutCommand &command,
                      std::optional<qint64> devicePort);
// Empty stays empty, a final CR LF stays, a final LF becomes CR LF, else CR LF is added.
QByteArray maybeAppendCrlf(const QByteArray &bytes);
QByteArray encodePayload(const QString &text, TcpPayloadEncoding encoding);

// The value a capture pattern picks out of a reply, none when nothing matches.
std::optional<QString> applyTcpCapture(const QString &text, const std::optional<QString> &pattern);
// Re-authentication trigger: case-insensitive search, "." not across lines;
// a pattern that is no regular expression is searched as plain text.
bool matchesReauthTrigger(const QString &text, const QString &pattern);
// Wait patterns: like the trigger but "." also matches line ends; empty never matches.
bool matchesPattern(const QString &text, const QString &pattern);

// A tcp command on the telnet port driven as raw TCP.
bool looksLikeMisconfiguredTelnet(const LayoutCommand &command);

} // namespace kelzo::layout
