#pragma once

// What a stream address is: its kind, whether it may be opened at all, and
// the facts about its host that the previews decide on. All pure.
#include <QString>
#include <optional>

namespace kelzo::streams {

enum class StreamPreviewProtocol { rtsp, rtmp, hls, dash, http, udp, other };

QString protocolName(StreamPreviewProtocol protocol);

namespace StreamPreviewUrlTypes {
StreamPreviewProtocol classify(const QString &url);
bool looksLikeStreamUrl(const QString &url);
} // namespace StreamPreviewUrlTypes

// "Invalid stream URL", "Unsupported stream URL" or none. Only network schemes
// are accepted: stream addresses arrive from layouts, kits and LAN sync, so a
// local scheme could make the engine read files of this machine.
std::optional<QString> streamUrlProblem(const QString &url);

bool isMdnsLocalStreamUrl(const QString &url);
// The open is an exchange with the source over a connection (RTSP, RTMP,
// HTTP, HLS, DASH); a UDP stream or another kind is only read as it comes.
bool opensOverConnection(const QString &url);
bool isMulticastUrl(const QString &url);

// The host to look up before a retry: none for an empty host or an address literal.
std::optional<QString> probeHost(const QString &url);

// An IPv4 address (isIpv4) or an IPv6 one, with or without brackets.
bool isIpAddressLiteral(const QString &host);

// The address with "user:password@" masked, for log lines and shown errors.
QString redactStreamUrl(const QString &text);

} // namespace kelzo::streams
